// The texts the print programs send to the printer: accents, the filter of the printer's
// character set, the centring family, and the numeric readers of the value store.
#include "printprograms/common/print_text.h"
#include "printprograms/common/value_readers.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/core/kz_error.h"
#include "runtime/app/kz_pp_var.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QString filtered(const QString& text) {
    QString t = text;
    PP_FILTRAALFANUMBERPLUS(t, t);  // in place, as the print programs call it
    return t;
}

TEST(PrintText, AccentsAndTheFilter) {
    struct Case { QString text; QString accentsOff; QString filtered; };
    const Case cases[] = {
        {u("São João"), u("Sao Joao"), u("Sao Joao")},
        {u("AÇÚCAR ÊXITO ÔNIBUS Ã Õ Â Í Ó É Á"), u("ACUCAR EXITO ONIBUS A O A I O E A"), u("ACUCAR EXITO ONIBUS A O A I O E A")},
        {u("Nº 12"), u("Nº 12"), u("N 12")},
        // letters the table does not cover stay, and the filter drops them
        {u("à è ü ñ"), u("à è ü ñ"), u("   ")},
        {u("d'Ávila [x] ^~ \"q\" ª°"), u("d'Avila [x] ^~ \"q\" ª°"), u("dAvila x  q ")},
        // a grave accent comes out as a blank; the kept signs stay
        {u("a`b !@#$%&*()_+-={}:;<>?,./\\|"), u("a`b !@#$%&*()_+-={}:;<>?,./\\|"), u("a b !@#$%&*()_+-={}:;<>?,./\\|")},
        // leading, trailing and repeated blanks survive
        {u("   dois  espaços   "), u("   dois  espacos   "), u("   dois  espacos   ")},
        {u("tab\there\r\n"), u("tab\there\r\n"), u("tabhere")},
    };
    for (const auto& c : cases) {
        QString t = c.text;
        PP_RETIRAACENTOS{t};
        EXPECT_EQ(t, c.accentsOff);
        EXPECT_EQ(filtered(c.text), c.filtered);
    }
    // Only the first 254 characters are read.
    EXPECT_EQ(filtered(QString(300, QLatin1Char('x'))), QString(254, QLatin1Char('x')));
    EXPECT_EQ(filtered(QString(253, QLatin1Char('x')) + u("ãb")), QString(253, QLatin1Char('x')) + u("a"));
}

template <typename Centre>
QString centre(const QString& text) {
    QString t = text;
    Centre{t};
    return t;
}

TEST(PrintText, CentringFamily) {
    const QString x118(118, QLatin1Char('x')), x119(119, QLatin1Char('x')), x200(200, QLatin1Char('y'));
    struct Case { QString got; QString expected; };
    const Case cases[] = {
        {centre<PP_PADC_120>(""), QString(120, QLatin1Char(' '))},
        {centre<PP_PADC_120>(x118), " " + x118 + " "},
        {centre<PP_PADC_120>(x119), x119 + " "},
        {centre<PP_PADC_120>(x200), QString(119, QLatin1Char('y')) + " "},
        {centre<PP_PADC_120>("  ab  "), QString(59, QLatin1Char(' ')) + "ab" + QString(59, QLatin1Char(' '))},
        {centre<PP_PADC_100>("abc"), QString(48, QLatin1Char(' ')) + "abc" + QString(49, QLatin1Char(' '))},
        {centre<PP_PADC_80>(QString(79, QLatin1Char('z'))), QString(79, QLatin1Char('z')) + " "},
        {centre<PP_PADC_80>("a|b"), QString(38, QLatin1Char(' ')) + "a b" + QString(39, QLatin1Char(' '))},
        // PP_PADC_60 cuts at 60 and gives 61 characters
        {centre<PP_PADC_60>(QString(55, QLatin1Char('n'))), "   " + QString(55, QLatin1Char('n')) + "   "},
        {centre<PP_PADC_60>(QString(70, QLatin1Char('n'))), QString(60, QLatin1Char('n')) + " "},
        {centre<PP_PADC_60>("|"), QString(61, QLatin1Char(' '))},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);

    // Filtering a centred line keeps its length when nothing is dropped, so it stays centred.
    const QString line = centre<PP_PADC_120>(u("Rua das Flores, 12 - Centro"));
    EXPECT_EQ(filtered(line), line);
    EXPECT_EQ(filtered(centre<PP_PADC_100>(u("Nº 1"))).size(), 99);
}

// ---- numeric readers of the value store -------------------------------------------------------------

class NumberReaders : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        KZCryptS::SetKeys(QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"), QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90"));
    }
    void TearDown() override {
        QDir::setCurrent(m_saved);
        KZCryptS::ClearKeys();
    }
    QTemporaryDir m_dir;
    QString m_saved;
};

TEST_F(NumberReaders, StoredTextsAsNumbers) {
    struct Case { QString stored; int16_t short16; int32_t long32; };
    const Case cases[] = {
        {"42", 42, 42},     {"007", 7, 7},          {"12.5", 12, 12},      {"13.5", 14, 14},
        {"-3", -3, -3},     {"  8 ", 8, 8},         {"abc", 0, 0},         {"5abc", 5, 5},
        {"32767", 32767, 32767}, {"-32768", -32768, -32768},
    };
    for (const auto& c : cases) {
        PP_VARPUT(QStringLiteral("sysImpTipo"), c.stored);
        int16_t s = 99;
        int32_t l = 99;
        PP_VARGETN3(QStringLiteral("sysImpTipo"), s);
        PP_VARGETN6(QStringLiteral("SYSIMPTIPO"), l);  // the name's case does not matter
        EXPECT_EQ(s, c.short16) << c.stored.toStdString();
        EXPECT_EQ(l, c.long32) << c.stored.toStdString();
    }
    PP_VARPUTN6(QStringLiteral("sysReImp2"), 2147483647);
    int32_t l = 0;
    PP_VARGETN6(QStringLiteral("sysReImp2"), l);
    EXPECT_EQ(l, 2147483647);
}

TEST_F(NumberReaders, NoValueKeepsTheCallersNumberAndOverflowIsAnError) {
    int16_t s = 77;
    int32_t l = 77;
    PP_VARGETN3(QStringLiteral("sysNada"), s);
    PP_VARGETN6(QStringLiteral("sysNada"), l);
    EXPECT_EQ(s, 77);
    EXPECT_EQ(l, 77);
    // A file that is there but does not decipher is no value either.
    QFile f(QStringLiteral("VRXSYSNADA.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<SYSNADAS><SYSNADA>bm90IGEgdmFsdWU=</SYSNADA></SYSNADAS>");
    f.close();
    PP_VARGETN3(QStringLiteral("sysNada"), s);
    EXPECT_EQ(s, 77);

    PP_VARPUT(QStringLiteral("sysImpTipo"), QStringLiteral("32768"));
    try {
        PP_VARGETN3(QStringLiteral("sysImpTipo"), s);
        FAIL() << "a number beyond 16 bits must not pass";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(s, 77);
    PP_VARGETN6(QStringLiteral("sysImpTipo"), l);
    EXPECT_EQ(l, 32768);
    PP_VARPUT(QStringLiteral("sysImpTipo"), QStringLiteral("2147483648"));
    EXPECT_THROW(PP_VARGETN6(QStringLiteral("sysImpTipo"), l), kz::KzError);
}

}  // namespace
