// Numbers by picture and by width: every window, report and document shows its amounts, codes
// and counts through these, so each case is checked to the character.
#include "runtime/text/kz_stdfu_format.h"
#include "tests/harness/kztest.h"

using namespace kz_stdfu_mod;

namespace {

// Amounts are read from text, not from a double, so all four decimals arrive exactly. The result
// is dereferenced untested: pass only texts that are valid amounts.
kz::Money money(const char* text) { return *kz::Money::fromText(QString::fromLatin1(text)); }

// Halves round away from zero here (0.125 gives 0.13, -0.125 gives -0.13), unlike NumberToText and
// RoundHalfUp below. 2.675 must give 2.68 although the nearest double lies just under it, so
// rounding has to work on the decimal digits, not on the binary value.
TEST(FormatNumber, PicturesOfTheSystem) {
    struct Case { double value; const char* picture; const char* expected; };
    // Sections are for positive, negative and zero values. A negative section supplies its own
    // sign, so "0;(0)" shows -3 as (3); where it is missing or empty, the first section is used
    // with a minus in front. The section is chosen before rounding, so 0.001 shows 0.00 and not
    // the zero text. Literals stay even when the places before them are empty: the dash in "-5678"
    // belongs to the picture and is no sign.
    const Case cases[] = {
        // money
        {1234.5, "###,###,##0.00;-##,###,##0.00", "1,234.50"},
        {-1234.5, "###,###,##0.00;-##,###,##0.00", "-1,234.50"},
        {0, "###,###,##0.00;-##,###,##0.00", "0.00"},
        {0.5, "###,###,##0.00;-##,###,##0.00", "0.50"},
        {999999999.99, "###,###,##0.00;-##,###,##0.00", "999,999,999.99"},
        {1234567890123.0, "###,###,##0.00;-##,###,##0.00", "1,234,567,890,123.00"},
        {0.125, "###,###,##0.00;-##,###,##0.00", "0.13"},
        {2.675, "###,###,##0.00;-##,###,##0.00", "2.68"},
        {-0.125, "###,###,##0.00;-##,###,##0.00", "-0.13"},
        {1234.5, "#,###,##0.00;-####,##0.00", "1,234.50"},
        {1234.5, "###,###,##0.00", "1,234.50"},
        {-1234.5, "###,###,##0.00", "-1,234.50"},
        // rates and other decimals
        {5, "##0.0;-#0.0", "5.0"},
        {2.45, "##0.0;-#0.0", "2.5"},
        {-2.45, "##0.0;-#0.0", "-2.5"},
        {1234.56, "##0.0;-#0.0", "1234.6"},
        {1.23456, "##0.0000;-#0.0000", "1.2346"},
        {12.3456, "#####0.000;-####0.000", "12.346"},
        {-0.5, "0.000;-.000", "-.500"},
        {0.5, "0.000;-.000", "0.500"},
        {-1.5, "0.000;-.000", "-1.500"},
        {0.25, ".0000", ".2500"},
        {12.25, ".0000", "12.2500"},
        // codes with fixed digits and literals
        {12345678, "00000-000;-0000-000", "12345-678"},
        {1234, "00000-000;-0000-000", "00001-234"},
        {0, "00000-000;-0000-000", "00000-000"},
        {-1234, "00000-000;-0000-000", "-0001-234"},
        {123456789, "00000-000", "123456-789"},  // digits beyond the picture join its first digit
        {42, "000000;-00000", "000042"},
        {-42, "000000;-00000", "-00042"},
        {1234567, "000000;-00000", "1234567"},
        {1234567, "0000000;-000000", "1234567"},
        {12, "00000000;-0000000", "00000012"},
        {12345678, "####-###0;-###-###0", "1234-5678"},
        {5678, "####-###0;-###-###0", "-5678"},
        {0, "####-###0", "-0"},
        {7, "#0;-0", "7"},
        {0, "#0;-0", "0"},
        {-7, "#0;-0", "-7"},
        {31, "#0;-0", "31"},
        {5, "00;-0", "05"},
        {2015, "0000;-000", "2015"},
        {7, "0000;-000", "0007"},
        {25, "#########0", "25"},
        {12.6, "#########0", "13"},
        {-5, "#########0", "-5"},
        {0, "0", "0"},
        {0.5, "0", "1"},
        {-0.5, "0", "-1"},
        {2.5, "0", "3"},
        {5, "0.", "5."},
        {0, "#", ""},
        {0.5, "#.##", ".5"},
        {5, "#.##", "5."},
        // sections
        {0, "0.00;-0.00;\"zero\"", "zero"},
        {0.001, "0.00;-0.00;\"zero\"", "0.00"},
        {-3, "0;;zero", "-3"},
        {-3, "0;(0)", "(3)"},
        {5, "\"R$ \"#,##0.00", "R$ 5.00"},
        {5, "\\#0", "#5"},
        {5, "0 \\%", "5 %"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1000, "#,###", "1,000"},
        {100, "#,###", "100"},
        {1234, "00,000.00", "01,234.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " with " << c.picture;
}

TEST(FormatNumber, MoneyAndIntegersAreExact) {
    const QString pic = QStringLiteral("###,###,##0.00;-##,###,##0.00");
    // The two ends of the range of kz::Money have 19 digits, more than a double can hold, so a
    // detour through double would show here.
    EXPECT_EQ(FormatNumber(money("922337203685477.5807"), pic), "922,337,203,685,477.58");
    EXPECT_EQ(FormatNumber(money("-922337203685477.5808"), pic), "-922,337,203,685,477.58");
    EXPECT_EQ(FormatNumber(money("0.005"), pic), "0.01");
    EXPECT_EQ(FormatNumber(money("0.0049"), pic), "0.00");
    EXPECT_EQ(FormatNumber(money("1.005"), pic), "1.01");
    EXPECT_EQ(FormatNumber(money("-0.004"), pic), "-0.00");  // the sign follows the value, as before rounding
    EXPECT_EQ(FormatNumber(money("1.5"), QStringLiteral("##0.0;-#0.0")), "1.5");
    // This is 2 to the power 53 plus 1, the first whole number a double cannot hold; the last
    // digit would become 2 if the integer were converted.
    EXPECT_EQ(FormatNumber(int64_t{9007199254740993}, QStringLiteral("#,##0")), "9,007,199,254,740,993");
    EXPECT_EQ(FormatNumber(int16_t{-42}, QStringLiteral("000000;-00000")), "-00042");
    EXPECT_EQ(FormatNumber(42, QStringLiteral("00000-000")), "00000-042");
}

TEST(FormatNumber, TextValues) {
    struct Case { const char* value; const char* picture; const char* expected; };
    // Text that reads as a number is formatted as one, with outer blanks, grouping commas and
    // exponents accepted. The pictures > and < only change case, accented letters included, which
    // is why these rows are read as UTF-8. Empty text stays empty rather than becoming 0.00.
    const Case cases[] = {
        {"1234.5", "###,###,##0.00", "1,234.50"},
        {" 12 ", "000", "012"},
        {"1,234.5", "0.00", "1234.50"},
        {"-7", "#0;-0", "-7"},
        {"1E3", "0", "1000"},
        {"NF. Serviços", "000", "NF. Serviços"},  // no number: the text as it is
        {"", "0.00", ""},
        {"abc", ">", "ABC"},
        {"ÁguA", "<", "água"},
        {"00123", ">", "00123"},  // a text picture keeps the text
        {"mixed Case", "", "mixed Case"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(QString::fromUtf8(c.value), QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " with " << c.picture;
}

TEST(FormatNumberPadded, RightAlignedToThePictureAndCutToIt) {
    // The width is the length of the picture, ten characters here.
    EXPECT_EQ(FormatNumberPadded(25, QStringLiteral("#########0")), "        25");
    EXPECT_EQ(FormatNumberPadded(-5, QStringLiteral("#########0")), "        -5");
    // Eleven digits do not fit ten places, so the leading 1 is lost: the cut keeps the right end
    // and gives no sign of overflow.
    EXPECT_EQ(FormatNumberPadded(12345678901.0, QStringLiteral("#########0")), "2345678901");
    EXPECT_EQ(FormatNumberPadded(money("1234.5"), QStringLiteral("#,##0.00")), "1,234.50");
}

TEST(NumberToText, WidthDecimalsRoundingAndOverflow) {
    struct Case { double value; int width; int decimals; const char* expected; };
    // Whole digits come first and decimals get what room is left: 123 in width 5 with 3 decimals
    // has space for one, "123.0", and 12.5 in width 3 has none and rounds to " 13". When the whole
    // part does not fit, the field is filled with asterisks; the sign needs a place too, so -123
    // overflows width 3.
    const Case cases[] = {
        {123, 10, 0, "       123"},
        {2.5, 6, 2, "  2.50"},
        {123456, 4, 0, "****"},
        {0.125, 6, 2, "  0.13"},
        {12.5, 3, 2, " 13"},
        {-0.125, 6, 2, " -0.12"},  // half up toward plus infinity
        {-12.5, 4, 1, " -12"},
        {-123, 3, 0, "***"},
        {123, 5, 3, "123.0"},
        {99.96, 4, 1, "100."},     // rounding grew the text: its first characters
        {2014, 10, 0, "      2014"},
        {42, 10, 0, "        42"},
        {0, 3, 0, "  0"},
        {1234.5678, 12, 2, "     1234.57"},
        {1.005, 6, 2, "  1.01"},   // the product is read as a decimal of 15 digits
        {12345678901234.0, 14, 0, "12345678901234"},
        {5, 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberToText(c.value, c.width, c.decimals), QString::fromLatin1(c.expected))
            << c.value << " " << c.width << " " << c.decimals;
    EXPECT_EQ(NumberToText(money("1234567.125"), 12, 2), "  1234567.13");
    EXPECT_EQ(NumberToText(money("-0.125"), 6, 2), " -0.12");
    // Twelve digits fill the width exactly, so the decimals asked for are left out. The next row
    // then rounds its .5 into the last digit, and a thirteenth digit turns the whole field into
    // asterisks.
    EXPECT_EQ(NumberToText(money("123456789012"), 12, 2), "123456789012");
    EXPECT_EQ(NumberToText(money("123456789012.5"), 12, 2), "123456789013");
    EXPECT_EQ(NumberToText(money("1234567890123"), 12, 2), "************");
    EXPECT_EQ(NumberToText(int64_t{2014}, 10, 0), "      2014");
    // Text that is no number comes back as it is, not even padded to the width.
    EXPECT_EQ(NumberToText(QStringLiteral("abc"), 10, 0), "abc");
}

TEST(RoundHalfUpAndTruncate, HalvesGoUpValuesAreCut) {
    struct Case { double value; int decimals; double expected; };
    // A half always goes toward plus infinity, so 2.5 gives 3 but -2.5 gives -2.
    const Case round[] = {
        {0.125, 2, 0.13}, {-0.125, 2, -0.12}, {2.5, 0, 3}, {-2.5, 0, -2}, {1.005, 2, 1.01},
        {1.2345, 3, 1.235}, {0, 2, 0}, {-0.0001, 2, 0}, {123456.785, 2, 123456.79},
        // Negatives more than half a unit past a whole number go to the next one down, from no whole
        // digits or through a carry.
        {-0.7, 0, -1}, {-0.0123, 2, -0.01}, {-9.7, 0, -10}, {-99.51, 0, -100},
    };
    for (const auto& c : round) EXPECT_DOUBLE_EQ(RoundHalfUp(c.value, c.decimals), c.expected) << c.value;
    EXPECT_EQ(RoundHalfUp(money("0.125"), 2), money("0.13"));
    EXPECT_EQ(RoundHalfUp(money("-0.125"), 2), money("-0.12"));
    // Just past the half the value goes down again: -0.1251 is nearer to -0.13, while exactly
    // -0.125 went up to -0.12.
    EXPECT_EQ(RoundHalfUp(money("-0.1251"), 2), money("-0.13"));

    // Cutting goes toward zero for both signs. The sum 0.1 + 0.2 is slightly above 0.3 in binary
    // and must still give a plain 0.3.
    const Case cut[] = {
        {1.239, 2, 1.23}, {-1.239, 2, -1.23}, {0.3, 2, 0.3}, {1.999999, 0, 1}, {-0.001, 2, 0},
        {123456789.129, 2, 123456789.12}, {0.1 + 0.2, 1, 0.3}, {5, 3, 5},
    };
    for (const auto& c : cut) EXPECT_DOUBLE_EQ(Truncate(c.value, c.decimals), c.expected) << c.value;
    // The comparison above takes -0.0 and 0.0 as equal, so the sign is asked for separately: a cut
    // to nothing must not leave a negative zero.
    EXPECT_FALSE(std::signbit(Truncate(-0.001, 2)));
    EXPECT_EQ(Truncate(money("-1.2399"), 2), money("-1.23"));
    EXPECT_EQ(Truncate(money("1.2399"), 0), money("1"));
    // The number of decimals may itself be fractional and is cut, not rounded: 2.9 counts as 2,
    // since 3 would leave 1.239 unchanged.
    EXPECT_DOUBLE_EQ(TruncateValue(1.239, 2.9), 1.23);
}

TEST(ConvertSeparators, BetweenConventions) {
    struct Case { const char* from; const char* to; const char* text; const char* expected; };
    // Each convention is named by its decimal mark, and the other mark then groups the thousands,
    // so a conversion swaps the two. "W" stands for the system convention, and text without
    // separators passes unchanged.
    const Case cases[] = {
        {",", ".", "1.234.567,89", "1,234,567.89"},
        {".", ",", "1,234,567.89", "1.234.567,89"},
        {",", ".", "12,5", "12.5"},
        {".", ",", "12.5", "12,5"},
        {"W", ".", "1,234.50", "1,234.50"},  // the system convention is the "." one
        {".", "W", "1,234.50", "1,234.50"},
        {"W", "W", "1.234,50", "1.234,50"},
        {",", "W", "1.234,50", "1,234.50"},
        {",", ".", "abc", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertSeparators(QString::fromLatin1(c.from), QString::fromLatin1(c.to), QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.expected))
            << c.text;
    EXPECT_EQ(DecimalSeparator(), ".");
}

TEST(NumberReading, LeadingNumbersAndTheirLimits) {
    EXPECT_EQ(TextToInteger("123abc"), 123);
    // Blanks are skipped even between digits, so these three digits join into one number.
    EXPECT_EQ(TextToInteger(" 1 2 3"), 123);
    EXPECT_EQ(TextToInteger("-32768"), -32768);
    // A value beyond 16 bits gives 0 instead of wrapping to a negative number. TextToLong does the
    // same past 2147483647.
    EXPECT_EQ(TextToInteger("32768"), 0);
    EXPECT_EQ(TextToInteger("abc"), 0);
    // Halves go to the even neighbour here, 2.5 to 2 and 3.5 to 4, unlike the other roundings in
    // these tests.
    EXPECT_EQ(TextToInteger("2.5"), 2);
    EXPECT_EQ(TextToInteger("3.5"), 4);
    EXPECT_EQ(TextToLong("2147483647"), 2147483647);
    EXPECT_EQ(TextToLong("2147483648"), 0);
    QString t = QStringLiteral("1.234,5");
    EXPECT_DOUBLE_EQ(TextToNumber(t, QStringLiteral(",")), 1234.5);
    // The call also rewrites its argument into the "." convention, so the caller's text is changed
    // afterwards.
    EXPECT_EQ(t, "1,234.5");
    // The result is a double, so a leading number past the 32-bit range is kept rather than turned
    // into 0.
    EXPECT_DOUBLE_EQ(LeadingNumber(QStringLiteral("12345678909x")), 12345678909.0);
    // An exponent is not part of a leading number: reading stops at the E, whereas FormatNumber
    // takes "1E3" as 1000.
    EXPECT_DOUBLE_EQ(LeadingNumber(QStringLiteral("1E5")), 1);
    // The first argument counts whole digits only, with the decimals added after them: 6 and 2
    // give nine characters. Even 0 whole digits leave one 0 before the point.
    EXPECT_EQ(NumberPicture(10, 0), "#########0");
    EXPECT_EQ(NumberPicture(6, 2), "#####0.00");
    EXPECT_EQ(NumberPicture(0, 1), "0.0");
}

TEST(NaturalText, FifteenDigitsAndExponents) {
    struct Case { double value; const char* expected; };
    // Fifteen significant digits are kept and trailing zeros dropped, which hides the binary error
    // of 0.1 + 0.2. Exponents begin where the whole part needs a sixteenth digit (1e15) and for
    // small values at 0.00001; 0.0001 is still written out. Negative zero loses its sign.
    const Case cases[] = {
        {0, "0"}, {-0.0, "0"}, {1234.5, "1234.5"}, {-0.125, "-0.125"}, {0.0001, "0.0001"}, {0.00001, "1E-05"},
        {1e15, "1E+15"}, {999999999999999.0, "999999999999999"}, {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"},
        {1234567890123456.0, "1.23456789012346E+15"},
    };
    for (const auto& c : cases) EXPECT_EQ(NaturalText(c.value), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(FormatLongText, SlicesOf240) {
    EXPECT_EQ(FormatLongText(QStringLiteral("atividade de serviço"), QStringLiteral(">")), "ATIVIDADE DE SERVIÇO");
    EXPECT_EQ(FormatLongText(QString(), QStringLiteral(">")), "");
    EXPECT_EQ(FormatLongText(QStringLiteral("   "), QStringLiteral(">")), "");
    // 303 characters make a slice of 240 and one of 63. The second holds letters before its
    // blanks, so the closing blanks are kept.
    const QString longText = QString(300, QLatin1Char('a')) + QStringLiteral("   ");
    EXPECT_EQ(FormatLongText(longText, QStringLiteral(">")), QString(300, QLatin1Char('A')) + QStringLiteral("   "));
    // a slice of 240 ends in blanks and the rest is blank: the blanks of the first slice stay
    const QString blanksAfter = QString(230, QLatin1Char('b')) + QString(20, QLatin1Char(' '));
    // Of the 250 characters the first slice takes 230 letters and 10 blanks; the remaining 10
    // blanks form a slice with nothing in it and are dropped, leaving 240.
    EXPECT_EQ(FormatLongText(blanksAfter, QStringLiteral(">")), QString(230, QLatin1Char('B')) + QString(10, QLatin1Char(' ')));
}

}  // namespace
