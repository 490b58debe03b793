// The date and money types every module keeps its values in.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"
#include "runtime/text/kz_typednumber.h"
#include "tests/harness/kztest.h"

namespace {

using kz::Date;
using kz::Money;

Date ymd(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) { return *Date::fromYmd(y, m, d, hh, nn, ss); }

TEST(Date, TheEmptyDateIsTheDefaultAndAnOrdinaryDay) {
    const Date e;
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(e, ymd(100, 1, 1));
    EXPECT_EQ(e.dayNumber(), -657434);
    EXPECT_DOUBLE_EQ(e.serial(), -657434.0);
    EXPECT_EQ(e.year(), 100);
    EXPECT_EQ(e.toIsoText(), "0100-01-01");
    EXPECT_EQ(e.toDbText(), "0001-01-01");
    EXPECT_FALSE(ymd(100, 1, 1, 6).isEmpty());  // a time on that day is no longer the empty date
    EXPECT_FALSE(Date::fromSerial(0).isEmpty());
}

TEST(Date, SerialFormWithTheNegativeConvention) {
    struct Case { Date date; double serial; };
    const Case cases[] = {
        {ymd(1899, 12, 30), 0},
        {ymd(1899, 12, 31), 1},
        {ymd(1899, 12, 29), -1},
        {ymd(1900, 1, 1, 12), 2.5},
        {ymd(100, 1, 1, 6), -657434.25},
        {ymd(1899, 12, 29, 6), -1.25},
        {ymd(2005, 1, 5), 38357},
        {ymd(9999, 12, 31), 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.date.serial(), c.serial) << c.date.toIsoText().toStdString();
        EXPECT_EQ(Date::fromSerial(c.serial), c.date) << c.serial;
    }
    EXPECT_EQ(Date::fromSerial(-0.25), ymd(1899, 12, 30, 6));
}

TEST(Date, PartsArithmeticAndOrder) {
    const Date d = ymd(2005, 1, 5, 13, 45, 10);
    EXPECT_EQ(d.weekday(), 4);  // Wednesday; Sunday is 1
    EXPECT_EQ(ymd(2005, 1, 2).weekday(), 1);
    EXPECT_EQ(d.hour(), 13);
    EXPECT_EQ(d.minute(), 45);
    EXPECT_EQ(d.second(), 10);
    EXPECT_EQ(d.dateOnly(), ymd(2005, 1, 5));
    EXPECT_EQ(ymd(2005, 1, 31).addMonths(1), ymd(2005, 2, 28));
    EXPECT_EQ(ymd(2004, 1, 31).addMonths(1), ymd(2004, 2, 29));
    EXPECT_EQ(ymd(2005, 3, 15).addMonths(-15), ymd(2003, 12, 15));
    EXPECT_EQ(ymd(2005, 12, 31, 23, 59, 59).addSeconds(1), ymd(2006, 1, 1));
    EXPECT_EQ(ymd(2005, 1, 1).addSeconds(-1), ymd(2004, 12, 31, 23, 59, 59));
    EXPECT_LT(ymd(100, 1, 1), ymd(100, 1, 1, 6));  // chronological, whatever the serial's sign
    EXPECT_LT(ymd(1899, 12, 29, 6), ymd(1899, 12, 29, 7));
    EXPECT_LT(Date(), ymd(2005, 1, 1));
    EXPECT_FALSE(Date::fromYmd(2005, 2, 29));
    EXPECT_FALSE(Date::fromYmd(2005, 13, 1));
    EXPECT_FALSE(Date::fromYmd(2005, 1, 1, 24));
}

TEST(Date, IsoTextBothWays) {
    EXPECT_EQ(ymd(2005, 1, 5).toIsoText(), "2005-01-05");
    EXPECT_EQ(ymd(2005, 1, 5, 8, 3, 9).toIsoText(), "2005-01-05 08:03:09");
    EXPECT_EQ(ymd(2005, 1, 5, 8, 3, 9).toDbDateTimeText(), "2005-01-05 08:03:09");
    EXPECT_EQ(ymd(100, 1, 1, 6).toDbDateTimeText(), "0001-01-01 06:00:00");
    EXPECT_EQ(Date::fromIsoText("2005-01-05"), ymd(2005, 1, 5));
    EXPECT_EQ(Date::fromIsoText("2005-01-05 08:03:09"), ymd(2005, 1, 5, 8, 3, 9));
    for (const char* bad : {"", "2005-1-5", "2005-02-30", "2005/01/05", "abcd-ef-gh", "2005-01-05 25:00:00", "2005-01-05T08:03:09"})
        EXPECT_FALSE(Date::fromIsoText(QString::fromLatin1(bad))) << bad;
}

TEST(Date, TodayAndNowFollowTheClock) {
    kztest::setNow(QDateTime(QDate(2015, 3, 7), QTime(10, 30, 5)));
    EXPECT_EQ(Date::today(), ymd(2015, 3, 7));
    EXPECT_EQ(Date::now(), ymd(2015, 3, 7, 10, 30, 5));
}

TEST(Money, TextInIsExact) {
    struct Case { const char* text; int64_t raw; };
    const Case good[] = {
        {"0", 0}, {"1234.5", 12345000}, {"-0.125", -1250}, {" 1,000,000,000.00 ", 10000000000000}, {".5", 5000},
        {"5.", 50000}, {"+7", 70000}, {"0.00005", 0}, {"0.00015", 2}, {"0.000150001", 2}, {"0.00025", 2},
        {"-0.00015", -2}, {"922337203685477.5807", INT64_MAX}, {"-922337203685477.5808", INT64_MIN},
        {"12345678.12345678", 123456781235},
    };
    for (const auto& c : good) {
        const auto m = Money::fromText(QString::fromLatin1(c.text));
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->raw(), c.raw) << c.text;
    }
    for (const char* bad : {"", " ", "-", ".", "abc", "1.2.3", "1,2,", ",1", "12a", "1 000", "922337203685477.5808",
                            "99999999999999999999", "1e3"})
        EXPECT_FALSE(Money::fromText(QString::fromLatin1(bad))) << bad;
}

// A "," is a thousands separator only between groups of three digits before the point; a
// decimal comma typed by habit makes the text no amount, never a hundred times the one meant.
TEST(Money, ACommaIsOnlyEverAThousandsSeparator) {
    struct Case { const char* text; const char* amount; };  // nullptr: no amount
    const Case cases[] = {
        {"1500,25", nullptr}, {"3,0", nullptr}, {"1,5", nullptr}, {"12,50", nullptr}, {"1234,567", nullptr},
        {"1,5000", nullptr}, {"1,50.25", nullptr}, {"1.500,25", nullptr}, {"1,,500", nullptr}, {",500", nullptr},
        {"1,500,", nullptr}, {"-,500", nullptr}, {"1,500.2,5", nullptr}, {"1, 500", nullptr},
        // Thousands are never written after a leading zero: "0,500" is a decimal comma, never 500.
        {"0,500", nullptr}, {"00,500", nullptr}, {"000,125", nullptr}, {"0,050", nullptr}, {"-0,500", nullptr},
        {"+0,500", nullptr}, {" 0,500 ", nullptr}, {"0,500.25", nullptr}, {"01,500", nullptr},
        {"1,500.25", "1500.25"}, {"1,500,000.00", "1500000"}, {"1500.25", "1500.25"}, {"-12,345", "-12345"},
        {"+999,999.5", "999999.5"}, {" 1,234 ", "1234"}, {"1,500.", "1500"}, {"1,500", "1500"},
        {"-1,500", "-1500"}, {"10,500", "10500"}, {"100,005", "100005"}, {"0.500", "0.5"}, {"0", "0"},
        {"-0.5", "-0.5"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const auto m = Money::fromText(text);
        if (!c.amount) {
            EXPECT_FALSE(m) << c.text << " read as " << m->toText().toStdString();
            EXPECT_FALSE(kz::readTypedNumber(text)) << c.text;
        } else {
            ASSERT_TRUE(m) << c.text;
            EXPECT_EQ(m->toText(), c.amount) << c.text;
            EXPECT_TRUE(kz::readTypedNumber(text)) << c.text;
        }
    }
}

// One reading of a typed number for every box: a sign in front, ASCII digits, one "." and the
// thousands commas; anything else is no number (refused by the box), never 0 nor the digits a
// looser reading keeps. A whole-number box takes no fraction; an empty text is 0.
TEST(TypedNumber, WhatIsANumberForADecimalAndForAWholeNumberBox) {
    struct Case { const char* text; const char* decimal; const char* whole; };  // nullptr: no number
    const Case cases[] = {
        {"", "0", "0"}, {"   ", "0", "0"}, {"5", "5", "5"}, {" -12 ", "-12", "-12"}, {"+7", "+7", "+7"},
        {"1,500.25", "1500.25", nullptr}, {"1,500", "1500", "1500"}, {"2.5", "2.5", nullptr}, {"2.0", "2.0", "2.0"},
        {"2.", "2.", "2."}, {".5", ".5", nullptr}, {"-0", "-0", "-0"}, {"0.500", "0.500", nullptr},
        {"5-", nullptr, nullptr}, {"2-", nullptr, nullptr}, {"20-", nullptr, nullptr}, {"5301-", nullptr, nullptr},
        {"1.2.3", nullptr, nullptr}, {"--5", nullptr, nullptr}, {"+-5", nullptr, nullptr}, {".", nullptr, nullptr},
        {"-", nullptr, nullptr}, {"+", nullptr, nullptr}, {"-.", nullptr, nullptr}, {"1-2", nullptr, nullptr},
        {"5 5", nullptr, nullptr}, {"- 5", nullptr, nullptr}, {"1e5", nullptr, nullptr}, {"0x1F", nullptr, nullptr},
        {"inf", nullptr, nullptr}, {"12,50", nullptr, nullptr}, {"0,500", nullptr, nullptr},
        {"\u0661\u0662\u0663", nullptr, nullptr}, {"1\u0662", nullptr, nullptr}, {"\uff15", nullptr, nullptr},
        {"\u0967\u0968", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto decimal = kz::readTypedNumber(text);
        const auto whole = kz::readTypedNumber(text, {.whole = true});
        EXPECT_EQ(decimal.has_value(), c.decimal != nullptr) << c.text;
        if (decimal && c.decimal) {
            EXPECT_EQ(*decimal, c.decimal) << c.text;
        }
        EXPECT_EQ(whole.has_value(), c.whole != nullptr) << c.text;
        if (whole && c.whole) {
            EXPECT_EQ(*whole, c.whole) << c.text;
        }
        // The amount the money boxes take is the one the reading gives, and no number is no amount.
        if (!text.trimmed().isEmpty()) {
            const auto m = Money::fromText(text);
            EXPECT_EQ(m.has_value(), decimal.has_value()) << c.text;
            if (m && decimal) {
                EXPECT_EQ(*m, *Money::fromText(*decimal)) << c.text;
            }
        }
    }
}

// A masked box's text is walked against its picture; digits the picture has no place for ("a
// ninth digit of a mobile") make no number, as does anything the walk keeps that is no number. A
// text is a number there only written as plain digits or exactly as the box shows the number it
// reads as: the picture's own characters anywhere else ("5-", "12-3") make it no number, never
// the digits around them.
TEST(TypedNumber, UnderAPictureNothingIsLeftOverAndEachSignReadsBack) {
    const QString phone = QStringLiteral("####-###0;-###-###0"), postal = QStringLiteral("00000-000;-0000-000");
    struct Case { const QString& picture; const char* text; const char* number; };  // nullptr: no number
    const Case cases[] = {
        {phone, "9998-8776", "99988776"}, {phone, "99988776", "99988776"}, {phone, "3606-0498", "36060498"},
        {phone, "999887766", nullptr}, {phone, "988776655", nullptr}, {phone, "9998-87766", nullptr},
        {phone, "9998-8776-", nullptr}, {phone, "9998-877a", nullptr}, {phone, "9998.8776", nullptr},
        {phone, "1.5", nullptr}, {phone, "", "0"},
        // What the box shows for 0, 1234, 12345, -5 and -12345.
        {phone, "-0", "0"}, {phone, "-1234", "1234"}, {phone, "1-2345", "12345"}, {phone, "--5", "-5"},
        {phone, "-1-2345", "-12345"},
        {postal, "89990-220", "89990220"}, {postal, "89990220", "89990220"}, {postal, "01234-567", "01234567"},
        {postal, "00000-000", "00000000"}, {postal, "1,234", "1234"}, {postal, "-1234-567", "-1234567"},
        {postal, "-0000-005", "-0000005"}, {postal, "-5", "-5"}, {postal, "899902201", nullptr},
        {postal, "8999-0220", nullptr}, {postal, "89990-2205", nullptr}, {postal, "1.5", nullptr},
        {postal, "89990-22-", nullptr}, {postal, "5-", nullptr},
        // The picture's own characters where the box never shows them.
        {phone, "5-", nullptr}, {phone, "12-3", nullptr}, {phone, "-5-", nullptr}, {phone, "12-345", nullptr},
        {phone, "0001-2345", nullptr}, {phone, "5", "5"}, {phone, "-12345", "-12345"}, {phone, " 1234-5678 ", "12345678"},
        {postal, "12345-6", nullptr}, {postal, "1-2", nullptr}, {postal, "2.0", nullptr}, {postal, "-5-", nullptr},
        {postal, "-0", "-0"}, {postal, "12345678", "12345678"}, {postal, "abcde-fgh", nullptr},
        {phone, "123-4567", "1234567"},
    };
    for (const Case& c : cases) {
        const auto number = kz::readTypedNumber(QString::fromUtf8(c.text), {.whole = true, .picture = c.picture});
        EXPECT_EQ(number.has_value(), c.number != nullptr) << c.text << " under " << c.picture.toStdString();
        if (number && c.number) {
            EXPECT_EQ(*number, c.number) << c.text;
        }
    }
}

// The keys a number box lets through: ASCII digits, the signs of a number and control keys.
TEST(TypedNumber, OnlyASCIIDigitsAreKeysOfANumber) {
    for (const QChar c : QStringLiteral("0123456789.,-\b\t\r\x16")) EXPECT_TRUE(kz::isNumberKey(c)) << int(c.unicode());
    for (const QChar c : QString::fromUtf8("a+ e/\u0661\u0669\uff15\u0967\u00b2\u00bd")) EXPECT_FALSE(kz::isNumberKey(c)) << int(c.unicode());
}

TEST(Money, TextOutDoublesAndCutting) {
    EXPECT_EQ(Money::fromRaw(12345000).toText(), "1234.5");
    EXPECT_EQ(Money::fromRaw(-1250).toText(), "-0.125");
    EXPECT_EQ(Money::fromRaw(0).toText(), "0");
    EXPECT_EQ(Money::fromRaw(50000).toText(), "5");
    EXPECT_EQ(Money::fromRaw(12345000).toFixedText(), "1234.5000");
    EXPECT_EQ(Money::fromRaw(-1).toFixedText(), "-0.0001");
    EXPECT_EQ(Money::fromRaw(INT64_MIN).toFixedText(), "-922337203685477.5808");
    EXPECT_EQ(Money::fromDouble(0.1)->raw(), 1000);
    EXPECT_EQ(Money::fromDouble(1234.56785)->raw(), 12345678);  // the half goes to the even neighbour
    EXPECT_EQ(Money::fromDouble(-2.00005)->raw(), -20000);
    EXPECT_FALSE(Money::fromDouble(1e300));
    EXPECT_FALSE(Money::fromDouble(std::nan("")));
    EXPECT_EQ(Money::fromRaw(-12399).truncated(2), Money::fromRaw(-12300));
    EXPECT_EQ(Money::fromRaw(12399).truncated(0), Money::fromRaw(10000));
    EXPECT_EQ(*Money::fromUnits(3) + Money::fromRaw(5), Money::fromRaw(30005));
    EXPECT_FALSE(Money::fromUnits(INT64_MAX / 1000));
}

}  // namespace
