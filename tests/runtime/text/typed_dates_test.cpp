// Dates typed into fields, read by the field's picture, and month and weekday names.
#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"
#include "tests/harness/kztest.h"

using namespace kz_stdfu_mod;

namespace {

kz::Date ymd(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) { return *kz::Date::fromYmd(y, m, d, hh, nn, ss); }

struct Typed {
    const char* text;
    const char* picture;
    kz::Date expected;  // the empty date for a rejection
    int error;
};

TEST(TextToDate, TypedDatesByPicture) {
    const kz::Date empty;
    const Typed cases[] = {
        {"1/2/15", "dd/mm/yy", ymd(2015, 2, 1), 0},
        {"01/02/15", "dd/mm/yy", ymd(2015, 2, 1), 0},
        {"01/02/45", "dd/mm/yy", ymd(1945, 2, 1), 0},
        {"01/02/39", "dd/mm/yy", ymd(2039, 2, 1), 0},
        {"01/02/40", "dd/mm/yy", ymd(1940, 2, 1), 0},
        {"01/02/00", "dd/mm/yy", ymd(2000, 2, 1), 0},
        {"010215", "dd/mm/yy", ymd(2015, 2, 1), 0},
        {"01/02/2015", "dd/mm/yy", empty, -1},   // four-digit year into a two-digit field
        {"31/02/15", "dd/mm/yy", empty, -1},
        {"29/02/15", "dd/mm/yy", empty, -1},
        {"29/02/16", "dd/mm/yy", ymd(2016, 2, 29), 0},
        {"", "dd/mm/yy", empty, 0},
        {"  ", "dd/mm/yyyy", empty, 0},
        {"//", "dd/mm/yy", empty, 0},
        {" / / ", "dd/mm/yyyy", empty, 0},
        {"1/2/2015", "dd/mm/yyyy", ymd(2015, 2, 1), 0},
        {"01/02/2015", "dd/mm/yyyy", ymd(2015, 2, 1), 0},
        {"01-02-2015", "dd/mm/yyyy", ymd(2015, 2, 1), 0},
        {"01.02.2015", "DD/MM/YYYY", ymd(2015, 2, 1), 0},
        {" 01 / 02 / 2015 ", "dd/mm/yyyy", ymd(2015, 2, 1), 0},
        {"01022015", "dd/mm/yyyy", ymd(2015, 2, 1), 0},
        {"32/01/2015", "dd/mm/yyyy", empty, -1},
        {"00/01/2015", "dd/mm/yyyy", empty, -1},
        {"15/13/2015", "dd/mm/yyyy", empty, -1},
        {"29/02/2015", "dd/mm/yyyy", empty, -1},
        {"29/02/2000", "dd/mm/yyyy", ymd(2000, 2, 29), 0},
        {"29/02/1900", "dd/mm/yyyy", empty, -1},
        {"31/04/2015", "dd/mm/yyyy", empty, -1},
        {"01/01/0100", "dd/mm/yyyy", empty, 0},        // the empty date typed in full
        {"15/03/1500", "dd/mm/yyyy", ymd(1500, 3, 15), 0},
        {"01/02/15", "dd/mm/yyyy", ymd(2015, 2, 1), 0},  // a short year in a long field widens too
        {"ab/cd/efgh", "dd/mm/yyyy", empty, -1},
        {"abc", "dd/mm/yyyy", empty, -1},
        {"5", "dd/mm/yyyy", empty, -1},
        {"2015/02/01", "yyyy/mm/dd", ymd(2015, 2, 1), 0},
        {"02/01/2015", "mm/dd/yyyy", ymd(2015, 2, 1), 0},
        {"01/02/2015 13:45", "dd/mm/yyyy hh:nn", ymd(2015, 2, 1, 13, 45), 0},
        {"01/02/2015 01:45 PM", "dd/mm/yyyy hh:nn", ymd(2015, 2, 1, 13, 45), 0},
        {"01/02/2015 12:10 AM", "dd/mm/yyyy hh:nn", ymd(2015, 2, 1, 0, 10), 0},
        {"01/02/2015 24:00", "dd/mm/yyyy hh:nn", empty, -1},
        {"01/02/2015 10:60", "dd/mm/yyyy hh:nn", empty, -1},
        {"10:30:15", "hh:nn:ss", kz::Date::fromDayNumber(0, 10 * 3600 + 30 * 60 + 15), 0},
    };
    for (const auto& c : cases) {
        int16_t error = 99;
        const kz::Date d = TextToDate(QString::fromLatin1(c.text), QString::fromLatin1(c.picture), kz::Date(), error);
        EXPECT_EQ(d, c.expected) << '"' << c.text << "\" with " << c.picture << " gave " << d.toIsoText().toStdString();
        EXPECT_EQ(error, c.error) << '"' << c.text << "\" with " << c.picture;
    }
}

// A day, month or year holding anything but the digits 0-9 is no date, as 31/02 is none: never the
// date its leading digits would make. What is typed around them stays as it was read.
TEST(TextToDate, ADayMonthOrYearOfOtherThanDigitsIsNoDate) {
    const kz::Date empty;
    struct Case { QString text; const char* picture; kz::Date expected; int error; };
    const Case cases[] = {
        {"15/02/2O26", "dd/mm/yyyy", empty, -1},  // a letter O, not 2002
        {"1A/03/2027", "dd/mm/yyyy", empty, -1},  // not 1 March
        {"1a/02/2015", "dd/mm/yyyy", empty, -1},
        {"15/O2/2026", "dd/mm/yyyy", empty, -1},
        {"15/02/202O", "dd/mm/yyyy", empty, -1},  // not the year 202
        {"15/02/26x", "dd/mm/yyyy", empty, -1},
        {"1l/02/26", "dd/mm/yy", empty, -1},
        {"+1/02/2026", "dd/mm/yyyy", empty, -1},
        {"2O26/02/15", "yyyy/mm/dd", empty, -1},
        // Digits of other scripts count as letters here.
        {QString::fromUtf8("1\u0665/02/2026"), "dd/mm/yyyy", empty, -1},  // Arabic-Indic five
        {QString::fromUtf8("15/02/202\u0666"), "dd/mm/yyyy", empty, -1},  // Arabic-Indic six
        {QString::fromUtf8("\u0661\u0665/\u0660\u0662/\u0662\u0660\u0662\u0666"), "dd/mm/yyyy", empty, -1},
        {QString::fromUtf8("15/02/\uFF12\uFF10\uFF12\uFF16"), "dd/mm/yyyy", empty, -1},  // full-width
        {QString::fromUtf8("15/02/2\u09E6\u09E8\u09EC"), "dd/mm/yyyy", empty, -1},        // Bengali
        // What was read before is read the same.
        {"1/1/26", "dd/mm/yyyy", ymd(2026, 1, 1), 0},
        {"15-02-2026", "dd/mm/yyyy", ymd(2026, 2, 15), 0},
        {"15.02.2026", "dd/mm/yyyy", ymd(2026, 2, 15), 0},
        {"15 02 2026", "dd/mm/yyyy", ymd(2026, 2, 15), 0},
        {" 1 / 3 / 2027 ", "dd/mm/yyyy", ymd(2027, 3, 1), 0},
        {"15/02/2026", "dd/mm/yyyy", ymd(2026, 2, 15), 0},
        {"", "dd/mm/yyyy", empty, 0},
        {"//", "dd/mm/yyyy", empty, 0},
        {"31/02/2026", "dd/mm/yyyy", empty, -1},
    };
    for (const auto& c : cases) {
        int16_t error = 99;
        const kz::Date d = TextToDate(c.text, QString::fromLatin1(c.picture), kz::Date(), error);
        EXPECT_EQ(d, c.expected) << '"' << c.text.toStdString() << "\" with " << c.picture << " gave " << d.toIsoText().toStdString();
        EXPECT_EQ(error, c.error) << '"' << c.text.toStdString() << "\" with " << c.picture;
    }
}

// A date is a day, a month and a year, nothing more and nothing less: with separators three parts,
// the day and the month of one or two digits and the year of one, two or four (one or two where
// the picture's year has two); without them six or eight digits. A digit too many, or a part left
// out, is no date: read by the places of the picture it would move every later part and make
// another date without a word.
TEST(TextToDate, ADateIsADayAMonthAndAYearAndNothingElse) {
    const kz::Date empty;
    const Typed cases[] = {
        {"151/2/2027", "dd/mm/yyyy", empty, -1},  // a third digit in the day, not 2202-10-15
        {"1/122/2027", "dd/mm/yyyy", empty, -1},  // in the month, not 2202-12-01
        {"15/2/20271", "dd/mm/yyyy", empty, -1},  // a fifth digit in the year, not 2027-02-15
        {"15/2/2026x", "dd/mm/yyyy", empty, -1},
        {"15/02/202", "dd/mm/yyyy", empty, -1},   // three digits in the year, not 0202-02-15
        {"15/02", "dd/mm/yyyy", empty, -1},       // no year, not 2000-02-15
        {"15/02/", "dd/mm/yyyy", empty, -1},
        {"/15/02/2026", "dd/mm/yyyy", empty, -1},
        {"15//02/2026", "dd/mm/yyyy", empty, -1},
        {"15/02/2026/", "dd/mm/yyyy", empty, -1},
        {"15/02/20/26", "dd/mm/yyyy", empty, -1},
        {"015/02/2026", "dd/mm/yyyy", empty, -1},
        {"15/02/2026 10:30", "dd/mm/yyyy", empty, -1},
        {"15:02:2026", "dd/mm/yyyy", empty, -1},
        {"15022", "dd/mm/yyyy", empty, -1},
        {"1502202", "dd/mm/yyyy", empty, -1},
        {"150220261", "dd/mm/yyyy", empty, -1},
        {"15/02/202", "dd/mm/yy", empty, -1},
        {"15/2/2027", "dd/mm/yy", empty, -1},  // a four-digit year where the picture's has two
        {"15022027", "dd/mm/yy", empty, -1},
        {"2027/02/151", "yyyy/mm/dd", empty, -1},
        {"151/2/2027 10:30", "dd/mm/yyyy hh:nn", empty, -1},
        {"15/02 10:30", "dd/mm/yyyy hh:nn", empty, -1},
        // What was a date stays the same date.
        {"1/1/26", "dd/mm/yyyy", ymd(2026, 1, 1), 0},
        {"1/1/5", "dd/mm/yyyy", ymd(2005, 1, 1), 0},
        {"15/2/27", "dd/mm/yy", ymd(2027, 2, 15), 0},
        {"15/2/7", "dd/mm/yy", ymd(2007, 2, 15), 0},
        {"15022027", "dd/mm/yyyy", ymd(2027, 2, 15), 0},
        {"150227", "dd/mm/yyyy", ymd(2027, 2, 15), 0},
        {"150227", "dd/mm/yy", ymd(2027, 2, 15), 0},
        {"150240", "dd/mm/yyyy", ymd(1940, 2, 15), 0},
        {"15 02 2027", "dd/mm/yyyy", ymd(2027, 2, 15), 0},
        {"1 5/0 2/20 27", "dd/mm/yyyy", ymd(2027, 2, 15), 0},  // blanks are removed first
        {"15-2.2027", "dd/mm/yyyy", ymd(2027, 2, 15), 0},
        {"20270215", "yyyy/mm/dd", ymd(2027, 2, 15), 0},
        {"2/15/2027", "mm/dd/yyyy", ymd(2027, 2, 15), 0},
        {"15/2/2027 9:05", "dd/mm/yyyy hh:nn", ymd(2027, 2, 15, 9, 5), 0},
        {"15/2/2027", "dd/mm/yyyy hh:nn", ymd(2027, 2, 15), 0},
        {"31/02/2026", "dd/mm/yyyy", empty, -1},
        {"", "dd/mm/yyyy", empty, 0},
        {"/ /", "dd/mm/yyyy", empty, 0},
    };
    for (const auto& c : cases) {
        int16_t error = 99;
        const kz::Date d = TextToDate(QString::fromLatin1(c.text), QString::fromLatin1(c.picture), kz::Date(), error);
        EXPECT_EQ(d, c.expected) << '"' << c.text << "\" with " << c.picture << " gave " << d.toIsoText().toStdString();
        EXPECT_EQ(error, c.error) << '"' << c.text << "\" with " << c.picture;
    }
}

TEST(TextToDate, TheReferenceDateKeepsItsCentury) {
    struct Case { const char* text; kz::Date reference; kz::Date expected; };
    const Case cases[] = {
        {"15/03/30", ymd(1930, 3, 15), ymd(1930, 3, 15)},
        {"15/03/30", ymd(1830, 3, 15), ymd(1830, 3, 15)},
        {"15/03/30", ymd(1930, 3, 16), ymd(2030, 3, 15)},  // another day: the window of years
        {"15/03/30", ymd(1931, 3, 15), ymd(2030, 3, 15)},
        {"15/03/30", kz::Date(), ymd(2030, 3, 15)},
        {"15/03/1930", ymd(2030, 3, 15), ymd(1930, 3, 15)},  // four digits are never replaced
    };
    for (const auto& c : cases) {
        int16_t error = 99;
        const QString picture = QString::fromLatin1(c.text).size() > 8 ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yy");
        EXPECT_EQ(TextToDate(QString::fromLatin1(c.text), picture, c.reference, error), c.expected)
            << c.text << " against " << c.reference.toIsoText().toStdString();
        EXPECT_EQ(error, 0);
    }
}

TEST(TextToDateAuto, ThePictureFollowsTheText) {
    struct Case { const char* text; const char* picture; kz::Date expected; int error; };
    const Case cases[] = {
        {"01/02/2015", "dd/mm/yy", ymd(2015, 2, 1), 0},
        {"1-2-15", "dd/mm/yy", ymd(2015, 2, 1), 0},
        {"10:30", "dd/mm/yyyy", kz::Date::fromDayNumber(0, 10 * 3600 + 30 * 60), 0},
        {"10:30:15", "dd/mm/yyyy", kz::Date::fromDayNumber(0, 10 * 3600 + 30 * 60 + 15), 0},
        {"10 PM", "dd/mm/yyyy", kz::Date::fromDayNumber(0, 22 * 3600), 0},
        {"01/02/2015 xyz", "dd/mm/yyyy hh:nn", ymd(2015, 2, 1), 0},
        {"01/02/2015 10:30", "dd/mm/yyyy hh:nn", ymd(2015, 2, 1, 10, 30), 0},
        {"31/02/2015", "dd/mm/yyyy", kz::Date(), -1},
        {"151/2/2027", "dd/mm/yyyy", kz::Date(), -1},
        {"15/02", "dd/mm/yyyy", kz::Date(), -1},
        {"15/2/20271", "dd/mm/yy", kz::Date(), -1},  // widened, and still a digit too many
        {"15/02/202", "dd/mm/yy", kz::Date(), -1},
        {"15/2/2026x", "dd/mm/yyyy", kz::Date(), -1},
    };
    for (const auto& c : cases) {
        int16_t error = 99;
        EXPECT_EQ(TextToDateAuto(QString::fromLatin1(c.text), QString::fromLatin1(c.picture), error), c.expected) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(IsDateText(QString::fromLatin1(c.text), QString::fromLatin1(c.picture)), c.error == 0) << c.text;
    }
    EXPECT_EQ(TimePictureOf("12:5"), "hh:nn");
    EXPECT_EQ(TimePictureOf("1:2:3"), "hh:nn:ss");
    EXPECT_EQ(TimePictureOf("07"), "hh");
    EXPECT_EQ(TimePictureOf("07am"), "hh");
    EXPECT_EQ(TimePictureOf("07 pm"), "hh");
    EXPECT_EQ(TimePictureOf("7"), "");
    EXPECT_EQ(TimePictureOf("01/02"), "");
}

TEST(MonthOrDayName, TablesByLanguage) {
    struct Case { int kind; kz::Date date; const char* language; const char* expected; };
    const Case cases[] = {
        {0, ymd(2015, 3, 10), "por", "Março"},
        {2, ymd(2015, 1, 10), "POR", "Janeiro"},
        {2, ymd(2015, 12, 10), "POR", "Dezembro"},
        {1, ymd(2005, 1, 5), "por", "Quarta feira"},
        {1, ymd(2005, 1, 8), "por", "Sabado"},
        {1, ymd(2005, 1, 4), "POR", "Terça feira"},
        {1, ymd(2005, 1, 2), "xx", "Sunday"},
        {0, ymd(2005, 5, 2), "", "May"},
        {1, ymd(2005, 1, 3), "ita", "Lunedí"},
        {0, ymd(2005, 9, 3), "SPA", "Setiembre"},
        {1, ymd(2005, 1, 5), "spa", "Miércoles"},
        {0, ymd(2005, 12, 3), "chs", "十二月"},
        {1, ymd(2005, 1, 2), "CHT", "星期日"},
    };
    for (const auto& c : cases) {
        QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(MonthOrDayName(static_cast<int16_t>(c.kind), c.date, language), QString::fromUtf8(c.expected)) << c.expected;
        EXPECT_EQ(language, QString::fromLatin1(c.language).toUpper());
    }
    QString language = QStringLiteral("por");
    EXPECT_EQ(MonthOrDayName(0, kz::Date(), language), "");
    EXPECT_EQ(language, "por");  // the empty date returns before the language is touched
}

TEST(StandardDates, NowTextAndWholeYears) {
    kztest::setNow(QDateTime(QDate(2015, 3, 7), QTime(9, 5, 3)));
    EXPECT_EQ(NowText(), "2015-03-07 09:05:03");
    EXPECT_EQ(WholeYearsBetween(ymd(1980, 3, 7), ymd(2015, 3, 7)), 35);
    EXPECT_EQ(WholeYearsBetween(ymd(1980, 3, 8), ymd(2015, 3, 7)), 34);
    EXPECT_EQ(WholeYearsBetween(ymd(2000, 2, 29), ymd(2015, 2, 28)), 14);
    EXPECT_EQ(WholeYearsBetween(ymd(2000, 2, 29), ymd(2015, 3, 1)), 15);
    EXPECT_EQ(WholeYearsBetween(ymd(2015, 1, 1), ymd(2015, 12, 31)), 0);
}

TEST(FormatDatePictures, TokensOfTheDatePictures) {
    const kz::Date d = ymd(2005, 1, 5, 14, 7, 9);
    struct Case { const char* picture; const char* expected; };
    const Case cases[] = {
        {"dd/mm/yyyy", "05/01/2005"}, {"dd/mm/yy", "05/01/05"}, {"d/m/yyyy", "5/1/2005"},
        {"yyyymmdd", "20050105"}, {"yyyymmddhhnnss", "20050105140709"}, {"yyyy-MM-dd hh\\:nn\\:ss", "2005-01-05 14:07:09"},
        {"hh:nn", "14:07"}, {"hh:mm", "14:07"}, {"h:n:s", "14:7:9"}, {"hh:nn AM/PM", "02:07 PM"}, {"h a/p", "2 p"},
        {"DD/MM/YYYY", "05/01/2005"}, {"\"dia\" d", "dia 5"}, {"y", "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(d, QString::fromLatin1(c.picture)), QString::fromLatin1(c.expected)) << c.picture;
    EXPECT_EQ(Format(kz::Date(), QStringLiteral("dd/mm/yyyy")), "01/01/100");
    EXPECT_EQ(Format(ymd(100, 1, 1, 0, 0), QStringLiteral("hh:nn")), "00:00");
}

}  // namespace
