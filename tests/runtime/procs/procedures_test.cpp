// The shared procedures: CNPJ/CPF check and mask, zero padding, date layouts, dates in words and
// the letters-and-digits filter; and the end every procedure call shares.
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/procs/pp_cnpjcpf.h"
#include "runtime/procs/pp_textdate.h"
#include "tests/harness/kztest.h"

namespace {

kz::Date ymd(int y, int m, int d) { return *kz::Date::fromYmd(y, m, d); }

TEST(PP_CNPJCPF, ValidityAndKind) {
    struct Case { const char* text; int invalid; const char* kind; };
    const Case cases[] = {
        {"123.456.789-09", 0, "CPF"},
        {"12345678909", 0, "CPF"},
        {"123.456.789-00", 1, "CPF"},
        {"111.111.111-11", 0, "CPF"},   // one repeated digit whose check digits fit
        {"111.111.111-12", 1, "CPF"},
        {"00000000000", 0, "CPF"},       // all zeros always fit
        {"00000000001", 1, "CPF"},
        {"01234567890", 0, "CPF"},
        {"98765432100", 0, "CPF"},
        {"12345678909x", 0, "CPF"},      // lower case dropped before the length test
        {" 123 456 789 09 ", 0, "CPF"},
        {"12ABC345678", 1, "CPF"},
        {"11.222.333/0001-81", 0, "CNPJ"},
        {"11222333000181", 0, "CNPJ"},
        {"11222333000182", 1, "CNPJ"},
        {"04.252.011/0001-10", 0, "CNPJ"},
        {"00000000000000", 0, "CNPJ"},
        {"11111111111111", 1, "CNPJ"},
        {"22222222222222", 1, "CNPJ"},
        {"00000000000191", 0, "CNPJ"},   // five leading zeros: tested as a CPF on the last 11 digits
        {"00000123456789", 1, "CNPJ"},
        {"00012345678909", 0, "CNPJ"},   // 11 significant digits: a CNPJ, failing that a CPF
        {"", 1, ""},
        {"   ", 1, ""},
        {"..-", 1, ""},
        {"00", 1, ""},
        {"1234567890", 1, ""},
        {"123456789012", 1, ""},
        {"1234567890123", 1, ""},
        {"123456789012345", 1, ""},
        {"abcdefghijk", 1, ""},
    };
    for (const auto& c : cases) {
        int16_t invalid = 7;
        QString kind = QStringLiteral("was");
        PP_CNPJCPF(QString::fromLatin1(c.text), invalid, kind);
        EXPECT_EQ(invalid, c.invalid) << '"' << c.text << '"';
        EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << '"' << c.text << '"';
    }
}

TEST(PP_CNPJCPF, TheTextZeroIsValidAndKeepsTheKind) {
    for (const char* zero : {"0", " 0 ", "  0"}) {
        int16_t invalid = 1;
        QString kind = QStringLiteral("CNPJ");
        PP_CNPJCPF(QString::fromLatin1(zero), invalid, kind);
        EXPECT_EQ(invalid, 0) << zero;
        EXPECT_EQ(kind, "CNPJ") << zero;
    }
}

// A code with capital letters is checked, never read as a number (up to its first letter it read
// as 0, and passed): a company number may carry letters in its first twelve places, each valued at
// its character code less 48, its two check digits digits under the same weights and modulo 11; a
// personal number has digits only. Lower-case letters are dropped with the punctuation, as always.
// Codes of digits keep their results, and every valid code keeps its mask.
TEST(PP_CNPJCPF, ACodeWithLettersIsCheckedNeverReadAsZero) {
    struct Case { const char* text; int invalid; const char* kind; const char* masked; };
    const Case cases[] = {
        // digits only, as before
        {"11222333000181", 0, "CNPJ", "11.222.333/0001-81"},
        {"11222333000182", 1, "CNPJ", ""},
        {"00000000000191", 0, "CNPJ", "00.000.000/0001-91"},
        {"12345678909", 0, "CPF", "123.456.789-09"},
        // letters only, or read as 0 before
        {"QWERTYUIOPASDF", 1, "CNPJ", ""},
        {"QW.ERT.YUI/OPAS-DF", 1, "CNPJ", ""},
        {"ABCDEFGHIJKLMN", 1, "CNPJ", ""},
        {"00000000000ABC", 1, "CNPJ", ""},
        {"A0000000000000", 1, "CNPJ", ""},
        // valid company numbers with letters, bare and masked
        {"12ABC34501DE35", 0, "CNPJ", "12.ABC.345/01DE-35"},
        {"12.ABC.345/01DE-35", 0, "CNPJ", "12.ABC.345/01DE-35"},
        {"ABCDEFGHIJKL80", 0, "CNPJ", "AB.CDE.FGH/IJKL-80"},
        {"Z9Y8X7W6V5U429", 0, "CNPJ", "Z9.Y8X.7W6/V5U4-29"},
        {"12ABC34501DE35x", 0, "CNPJ", "12.ABC.345/01DE-35"},
        // mistyped: a check digit, a letter, two characters swapped
        {"12ABC34501DE36", 1, "CNPJ", ""},
        {"12ABC34501DE45", 1, "CNPJ", ""},
        {"12ABC34501DF35", 1, "CNPJ", ""},
        {"21ABC34501DE35", 1, "CNPJ", ""},
        {"12ACB34501DE35", 1, "CNPJ", ""},
        // letters where the check digits stand
        {"12ABC34501DE3A", 1, "CNPJ", ""},
        {"12ABC34501DEAB", 1, "CNPJ", ""},
        {"1122233300018A", 1, "CNPJ", ""},
        // lower case is dropped: what remains is too short
        {"12abc34501de35", 1, "", ""},
        // eleven characters with a letter: never a CPF
        {"ABCDEFGHIJK", 1, "CPF", ""},
        {"A0000000000", 1, "CPF", ""},
        {"1234567890A", 1, "CPF", ""},
        {"123.456.789-0X", 1, "CPF", ""},
    };
    for (const auto& c : cases) {
        int16_t invalid = 7;
        QString kind = QStringLiteral("was");
        PP_CNPJCPF(QString::fromLatin1(c.text), invalid, kind);
        EXPECT_EQ(invalid, c.invalid) << '"' << c.text << '"';
        EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << '"' << c.text << '"';
        if (invalid == 0) {
            QString masked;
            PP_MASKCNPJCPF(QString::fromLatin1(c.text), masked);
            EXPECT_EQ(masked, QString::fromLatin1(c.masked)) << '"' << c.text << '"';
        }
    }
}

TEST(PP_MASKCNPJCPF, Layouts) {
    struct Case { const char* text; const char* masked; };
    const Case cases[] = {
        {"12345678909", "123.456.789-09"},
        {"123.456.789-09", "123.456.789-09"},
        {"11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"", "..-"},
        {"12345", "123.45.-"},
        {"1234567890123", "123.456.789-01"},   // 13 characters: the CPF layout, the rest dropped
        {"123456789012345", "123.456.789-01"},
        {"ab12", "12..-"},
    };
    for (const auto& c : cases) {
        QString masked = QStringLiteral("old");
        PP_MASKCNPJCPF(QString::fromLatin1(c.text), masked);
        EXPECT_EQ(masked, QString::fromLatin1(c.masked)) << c.text;
    }
}

TEST(PP_STRZERO, DigitsPaddedWithZeros) {
    struct Case { int64_t n; int length; const char* text; };
    const Case cases[] = {
        {25, 6, "000025"}, {1234567, 4, "1234567"}, {-5, 4, "00-5"}, {12345678901, 11, "02345678901"},
        {0, 3, "000"}, {2015, 4, "2015"}, {7, 2, "07"}, {42, 0, "42"}, {1234, 7, "0001234"},
    };
    for (const auto& c : cases) {
        QString t;
        PP_STRZERO(c.n, static_cast<int16_t>(c.length), t);
        EXPECT_EQ(t, QString::fromLatin1(c.text)) << c.n;
    }
    QString t;
    PP_STRZERO(*kz::Money::fromText(QStringLiteral("12.6")), 3, t);
    EXPECT_EQ(t, "013");
    PP_STRZERO(*kz::Money::fromText(QStringLiteral("12.5")), 3, t);
    EXPECT_EQ(t, "013");
    PP_STRZERO(*kz::Money::fromText(QStringLiteral("-0.4")), 3, t);
    EXPECT_EQ(t, "0-0");
    PP_STRZERO(int16_t{6}, 2, t);
    EXPECT_EQ(t, "06");
}

TEST(PP_DTOC, Layouts) {
    const kz::Date d = ymd(2005, 1, 5);
    const char* expected[] = {nullptr, "050105", "05012005", "05/01/05", "05/01/2005", "050105", "20050105", "05/01/05", "2005/01/05"};
    for (int layout = 1; layout <= 8; ++layout) {
        QString t = QStringLiteral("old");
        PP_DTOC(d, t, static_cast<int16_t>(layout));
        EXPECT_EQ(t, QString::fromLatin1(expected[layout])) << layout;
    }
    QString t = QStringLiteral("old");
    PP_DTOC(d, t, 9);
    EXPECT_EQ(t, "old");
    PP_DTOC(d, t, 0);
    EXPECT_EQ(t, "old");
    for (int layout : {1, 4, 6, 9}) {
        t = QStringLiteral("old");
        PP_DTOC(kz::Date(), t, static_cast<int16_t>(layout));
        EXPECT_EQ(t, "") << layout;
    }
    PP_DTOC(ymd(1999, 12, 31), t, 5);
    EXPECT_EQ(t, "991231");
    PP_DTOC(ymd(2015, 11, 30), t, 7);
    EXPECT_EQ(t, "15/11/30");
}

TEST(PP_DATAEXTENSO, DatesInWords) {
    struct Case { kz::Date date; int flag; const char* text; };
    const Case cases[] = {
        {ymd(2005, 1, 5), 0, "5 de Janeiro de 2005"},
        {ymd(2005, 1, 5), 1, "Quarta feira, 5 de Janeiro de 2005"},
        {ymd(2005, 1, 5), 2, "5 de Janeiro de 2005"},
        {ymd(2015, 3, 21), 1, "Sabado, 21 de Março de 2015"},
        {ymd(2015, 3, 24), 1, "Terça feira, 24 de Março de 2015"},
        {kz::Date(), 0, "1 de de 100"},
    };
    for (const auto& c : cases) {
        QString t;
        PP_DATAEXTENSO(c.date, t, static_cast<int16_t>(c.flag));
        EXPECT_EQ(t, QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(PP_FILTRAALFANUMBER, LettersAndDigitsOfTheFirst100) {
    struct Case { QString text; QString filtered; };
    const Case cases[] = {
        {QStringLiteral("12.345.678/0001-90"), QStringLiteral("12345678000190")},
        {QStringLiteral("ab12CD"), QStringLiteral("12CD")},
        {QStringLiteral("AÇÃO 1"), QStringLiteral("AO1")},
        {QStringLiteral("WXYZ"), QStringLiteral("WXYZ")},
        {QString(), QString()},
        {QStringLiteral("  - / .  "), QString()},
        {QString(150, QLatin1Char('7')), QString(100, QLatin1Char('7'))},
        {QString(99, QLatin1Char(' ')) + QStringLiteral("12"), QStringLiteral("1")},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("old");
        PP_FILTRAALFANUMBER(c.text, out);
        EXPECT_EQ(out, c.filtered) << c.text.toStdString();
    }
}

TEST(ProcedurePattern, EveryCallEndsWithTheProgramsMousePointer) {
    const int16_t saved = KZ_AXFUN::SavedMousePointer;
    KZ_AXFUN::SavedMousePointer = KZ_AXFUN::DefaultPointer;
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::Hourglass);
    QString t;
    PP_STRZERO(int64_t{1}, 2, t);
    EXPECT_EQ(KZ_AXFUN::GetMousePointer(), KZ_AXFUN::DefaultPointer);
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::Hourglass);
    int16_t invalid = 0;
    QString kind;
    PP_CNPJCPF(QStringLiteral("0"), invalid, kind);  // also when it ends early
    EXPECT_EQ(KZ_AXFUN::GetMousePointer(), KZ_AXFUN::DefaultPointer);
    KZ_AXFUN::SavedMousePointer = saved;
}

}  // namespace
