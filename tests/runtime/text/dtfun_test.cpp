// Date functions: database texts, dates from parts, dates by picture, arithmetic.
#include "runtime/text/kzdtfun_mod.h"
#include "tests/harness/kztest.h"

using namespace kzdtfun_mod;

namespace {

// The result of fromYmd is dereferenced with no test, so pass only parts that form a real day. The
// year is taken as it stands: ymd(100, 1, 1) means the year 100, with none of the two-digit window
// that MakeDate applies.
kz::Date ymd(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) { return *kz::Date::fromYmd(y, m, d, hh, nn, ss); }
// Day number 0 is a value of its own, not the empty date kz::Date(), which stands for 1 January
// 100 at midnight.
const kz::Date zero = kz::Date::fromDayNumber(0);

TEST(DbTextToDate, DatabaseTexts) {
    struct Case { const char* text; kz::Date expected; };
    // Years below 100 go through a window (0039 gives 2039, 0050 gives 1950), but 0001-01-01
    // stands for no date and must not become 2001. 29 February of a common year moves on to 1
    // March, while 30 February and 31 April give the empty date. A time after the date is ignored
    // here.
    const Case cases[] = {
        {"2005-01-05", ymd(2005, 1, 5)},
        {"2005-01-05 10:30:00", ymd(2005, 1, 5)},
        {"0001-01-01", kz::Date()},
        {"0100-01-01", kz::Date()},
        {"2005-02-30", kz::Date()},
        {"2005-02-29", ymd(2005, 3, 1)},
        {"2004-02-29", ymd(2004, 2, 29)},
        {"2005-04-31", kz::Date()},
        {"abcdefghij", kz::Date()},  // its parts read as 0
        {"", kz::Date()},
        {"0039-05-06", ymd(2039, 5, 6)},
        {"0050-05-06", ymd(1950, 5, 6)},
        {"0099-01-01", ymd(1999, 1, 1)},
        {"0500-01-01", ymd(500, 1, 1)},
        {"-005-01-01", zero},  // a year the calendar cannot hold: the date value 0
        {"9999-12-31", ymd(9999, 12, 31)},
    };
    for (const auto& c : cases) EXPECT_EQ(DbTextToDate(QString::fromLatin1(c.text)), c.expected) << c.text;

    struct TimeCase { const char* text; kz::Date expected; };
    // The same texts read with their time. A fraction of a second is dropped, and 0001-01-01 with
    // a time keeps that time on 1 January 100, the day of the empty date.
    const TimeCase times[] = {
        {"2005-01-05 10:30:15", ymd(2005, 1, 5, 10, 30, 15)},
        {"2005-01-05 10:30:15.123456", ymd(2005, 1, 5, 10, 30, 15)},
        {"2005-01-05", ymd(2005, 1, 5)},
        {"0001-01-01 06:00:00", ymd(100, 1, 1, 6)},
        {"2005-01-05 23:59:59", ymd(2005, 1, 5, 23, 59, 59)},
        {"2005-01-05 24:00:00", ymd(2005, 1, 6)},  // a time beyond the day carries into the next
        {"-005-01-01 00:00:00", zero},
    };
    for (const auto& c : times) EXPECT_EQ(DbTextToDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
    // On a day before day 0 the time is a fraction counted away from zero: six hours on day
    // -657434 give -657434.25, not -657433.75.
    EXPECT_DOUBLE_EQ(DbTextToDateTime(QStringLiteral("0001-01-01 06:00:00")).serial(), -657434.25);

    // The compact form has no separators, so its parts are found by position: four characters of
    // year, two of month, two of day.
    EXPECT_EQ(DbCompactTextToDate(QStringLiteral("20050105")), ymd(2005, 1, 5));
    EXPECT_EQ(DbCompactTextToDate(QStringLiteral("20050230")), kz::Date());
    EXPECT_EQ(DbCompactTextToDate(QStringLiteral("99999999")), kz::Date());  // month 99
    // The minus sign takes one of the four year positions, so this splits into -005, 01 and 01 and
    // ends like the separated text above.
    EXPECT_EQ(DbCompactTextToDate(QStringLiteral("-0050101")), zero);
    EXPECT_EQ(DbCompactTextToDateTime(QStringLiteral("20050105103015")), ymd(2005, 1, 5, 10, 30, 15));
}

TEST(MakeDate, PartsWindowAndRefusals) {
    struct Case { int y, m, d; kz::Date expected; };
    // The window turns at 40: 39 gives 2039 and 40 gives 1940. 1 January 100 comes back as the
    // empty date because both are the same value. 1900 is no leap year, so its 29 February moves
    // to 1 March as in 2005.
    const Case cases[] = {
        {39, 1, 1, ymd(2039, 1, 1)}, {40, 1, 1, ymd(1940, 1, 1)}, {0, 1, 1, ymd(2000, 1, 1)}, {99, 12, 31, ymd(1999, 12, 31)},
        {100, 1, 1, kz::Date()}, {2005, 2, 29, ymd(2005, 3, 1)}, {2004, 2, 29, ymd(2004, 2, 29)}, {2005, 2, 30, kz::Date()},
        {2005, 4, 31, kz::Date()}, {2005, 6, 31, kz::Date()}, {2005, 9, 31, kz::Date()}, {2005, 11, 31, kz::Date()},
        {2005, 12, 31, ymd(2005, 12, 31)}, {2005, 0, 1, kz::Date()}, {2005, 1, 0, kz::Date()}, {2005, 13, 1, kz::Date()},
        {2005, 1, 32, kz::Date()}, {2005, -1, 5, kz::Date()}, {1900, 2, 29, ymd(1900, 3, 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeDate(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
    // Given as numbers, a year outside the calendar throws, where the database texts quietly give
    // day 0. A negative year is not put through the window either.
    EXPECT_THROW(MakeDate(10000, 1, 1), kz::KzError);
    EXPECT_THROW(MakeDate(-5, 1, 1), kz::KzError);
    EXPECT_EQ(MakeDateTime(2005, 1, 5, 10, 30, 0), ymd(2005, 1, 5, 10, 30));
    EXPECT_DOUBLE_EQ(MakeDateTime(100, 1, 1, 6, 0, 0).serial(), -657434.25);
    EXPECT_EQ(DateOnly(ymd(2005, 1, 5, 10, 30)), ymd(2005, 1, 5));
    EXPECT_EQ(DateOnly(kz::Date()), kz::Date());
}

TEST(FormatDate, TheEmptyDateAndPictures) {
    // The four formatters differ on the empty date: FormatDate leaves a date picture empty but
    // still writes a time as 00:00, FormatDateOrBlank writes nothing even for a time,
    // FormatDateOr100 writes the day itself, and FormatDateOrPicture keeps the separators between
    // blanks.
    EXPECT_EQ(FormatDate(kz::Date(), QStringLiteral("dd/mm/yyyy")), "");
    EXPECT_EQ(FormatDate(kz::Date(), QStringLiteral("hh:nn")), "00:00");
    EXPECT_EQ(FormatDate(ymd(2005, 1, 5), QStringLiteral("dd/mm/yyyy")), "05/01/2005");
    EXPECT_EQ(FormatDate(ymd(1500, 3, 15), QStringLiteral("dd/mm/yyyy")), "15/03/1500");
    EXPECT_EQ(FormatDateOr100(kz::Date(), QStringLiteral("dd/mm/yyyy")), "01/01/100");
    EXPECT_EQ(FormatDateOr100(ymd(2005, 1, 5), QStringLiteral("dd/mm/yy")), "05/01/05");
    EXPECT_EQ(FormatDateOrBlank(kz::Date(), QStringLiteral("hh:nn")), "");
    EXPECT_EQ(FormatDateOrPicture(kz::Date(), QStringLiteral("dd/mm/yyyy")), "  /  /    ");
    EXPECT_EQ(FormatDateOrPicture(ymd(2005, 1, 5), QStringLiteral("dd/mm/yyyy")), "05/01/2005");
    // Only the day, month and year letters turn into blanks. The five blanks before hh are four
    // for yyyy and the one that parts date from time.
    EXPECT_EQ(PictureBlank(QStringLiteral("dd/mm/yyyy hh:nn")), "  /  /     hh:nn");
    EXPECT_EQ(DateToCompactText(ymd(2005, 1, 5)), "20050105");
    EXPECT_EQ(DateToCompactText(kz::Date()), "");
    // The clock is set first because StampText reads the current time; the single-digit hour,
    // minute and second show that each part is filled to two digits.
    kztest::setNow(QDateTime(QDate(2015, 3, 7), QTime(9, 5, 3)));
    EXPECT_EQ(StampText(), "20150307090503");
    // The empty date has month 0, yet the same day at six o'clock counts as a real date and has
    // month 1.
    EXPECT_EQ(MonthOf(kz::Date()), 0);
    EXPECT_EQ(MonthOf(ymd(100, 1, 1, 6)), 1);
    EXPECT_EQ(MonthOf(ymd(2005, 7, 5)), 7);
}

TEST(AddToDate, Intervals) {
    struct Case { const char* interval; double n; kz::Date from; kz::Date expected; };
    // Months, quarters and years keep the day where the target month has it and otherwise take its
    // last day: 31 January plus one month is 28 or 29 February. The interval letter may be in
    // either case, as "M" shows, and the empty date stays empty whatever is added.
    const Case cases[] = {
        {"d", 1, ymd(2005, 12, 31), ymd(2006, 1, 1)},
        {"d", -1, ymd(2005, 3, 1), ymd(2005, 2, 28)},
        {"d", 90, ymd(2015, 1, 10), ymd(2015, 4, 10)},
        {"m", 1, ymd(2005, 1, 31), ymd(2005, 2, 28)},
        {"m", 1, ymd(2004, 1, 31), ymd(2004, 2, 29)},
        {"m", -1, ymd(2005, 1, 15), ymd(2004, 12, 15)},
        {"M", 12, ymd(2005, 1, 15), ymd(2006, 1, 15)},
        {"yyyy", 1, ymd(2004, 2, 29), ymd(2005, 2, 28)},
        {"q", 1, ymd(2005, 11, 30), ymd(2006, 2, 28)},
        {"ww", 2, ymd(2005, 1, 1), ymd(2005, 1, 15)},
        {"h", 25, ymd(2005, 1, 1), ymd(2005, 1, 2, 1)},
        {"n", -1, ymd(2005, 1, 1), ymd(2004, 12, 31, 23, 59)},
        {"s", 61, ymd(2005, 1, 1), ymd(2005, 1, 1, 0, 1, 1)},
        {"d", 1.5, ymd(2005, 1, 1), ymd(2005, 1, 3)},  // rounded to a whole number, halves to even
        {"d", 2.5, ymd(2005, 1, 1), ymd(2005, 1, 3)},
        {"d", 5, kz::Date(), kz::Date()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddToDate(QString::fromLatin1(c.interval), c.n, c.from), c.expected)
            << c.interval << " " << c.n << " " << c.from.toIsoText().toStdString();
    // An unknown interval throws, and so does a result past the calendar: 2005 plus 9000 is the
    // year 11005.
    EXPECT_THROW(AddToDate(QStringLiteral("x"), 1, ymd(2005, 1, 1)), kz::KzError);
    EXPECT_THROW(AddToDate(QStringLiteral("yyyy"), 9000, ymd(2005, 1, 1)), kz::KzError);
    EXPECT_EQ(AddToDateTime(QStringLiteral("h"), 2, ymd(2005, 1, 1, 23)), ymd(2005, 1, 2, 1));
    // The end of a month is its last second, not midnight of its last day, so times during that
    // day still fall inside the month.
    EXPECT_EQ(EndOfMonth(ymd(2005, 2, 10)), ymd(2005, 2, 28, 23, 59, 59));
    EXPECT_EQ(EndOfMonth(ymd(2004, 12, 31)), ymd(2004, 12, 31, 23, 59, 59));
    EXPECT_EQ(EndOfMonth(kz::Date()), kz::Date());
}

TEST(DateTimeParts, SerialHelpersAndComparison) {
    // A time on a modern date is returned whole; on day 0 or in 1800 the date is discarded and the
    // time moves to 1 January 100.
    EXPECT_EQ(TimeOnEmptyDate(ymd(2005, 1, 1, 6)), ymd(2005, 1, 1, 6));
    EXPECT_EQ(TimeOnEmptyDate(kz::Date::fromDayNumber(0, 6 * 3600)), ymd(100, 1, 1, 6));
    EXPECT_EQ(TimeOnEmptyDate(ymd(1800, 1, 1, 6)), ymd(100, 1, 1, 6));
    // This goes the other way: a time on 1 January 100 moves to day 0, and the empty date becomes
    // day 0 itself.
    EXPECT_EQ(TimeOnly(zero), zero);
    EXPECT_EQ(TimeOnly(kz::Date()), zero);
    EXPECT_EQ(TimeOnly(ymd(2005, 1, 1, 6)), ymd(2005, 1, 1, 6));
    EXPECT_EQ(TimeOnly(ymd(100, 1, 1, 6)), kz::Date::fromDayNumber(0, 6 * 3600));

    struct Case { kz::Date a; const char* op; kz::Date b; bool expected; };
    // Both times lie before day 0, where serials fall as the day goes on: six o'clock is
    // -657434.25 and seven about -657434.29. Comparing raw serials would put them in the wrong
    // order.
    const kz::Date early = ymd(100, 1, 1, 6), late = ymd(100, 1, 1, 7);
    const Case cases[] = {
        {early, "<", late, true}, {late, ">", early, true}, {early, " <= ", early, true}, {early, "=", late, false},
        {early, "<>", late, true}, {ymd(2005, 1, 1), ">=", ymd(2004, 1, 1), true}, {early, "=>", late, false},
        {early, "!=", late, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareDates(c.a, QString::fromLatin1(c.op), c.b), c.expected) << c.op;
}

TEST(DateTimePictures, CodesSplitAndFormat) {
    struct Case { const char* picture; int dateCode, timeCode; const char* datePic; const char* timePic; int dateOut, timeOut; };
    // With both codes 0 the picture is split as written. Otherwise the codes choose the parts:
    // date code 10 or 3 widens yy to yyyy, time code 5 gives hh:nn, and a date code of 0 beside a
    // time code leaves no date part. The codes come back as lengths, so 3 returns as 10 for
    // yyyy/mm/dd, but -1 stays -1.
    const Case cases[] = {
        {"dd/mm/yyyy hh:nn:ss", 0, 0, "dd/mm/yyyy", "hh:nn:ss", 10, 8},
        {"dd/mm/yy", 10, 5, "dd/mm/yyyy", "hh:nn", 10, 5},
        {"yy/mm/dd", 3, 2, "yyyy/mm/dd", "hh", 10, 2},
        {"dd/mm/yy", 8, 0, "dd/mm/yy", "", 8, 0},
        {"dd/mm/yy", -1, -1, "dd/mm/yy", "", -1, -1},
        {"dd/mm/yyyy", 0, 7, "", "hh:nn:ss", 0, 8},
        {"dd/mm/yyyy hh:nn", 10, 8, "dd/mm/yyyy", "hh:nn", 10, 8},
    };
    for (const auto& c : cases) {
        // The split writes back into the codes, so each row needs its own variables, of the exact
        // type the references take.
        int16_t dc = static_cast<int16_t>(c.dateCode), tc = static_cast<int16_t>(c.timeCode);
        QString picture = QString::fromLatin1(c.picture), dp, tp;
        SplitDateTimePicture(kz::Date(), dc, tc, picture, dp, tp);
        EXPECT_EQ(dp, QString::fromLatin1(c.datePic)) << c.picture;
        EXPECT_EQ(tp, QString::fromLatin1(c.timePic)) << c.picture;
        EXPECT_EQ(dc, c.dateOut) << c.picture;
        EXPECT_EQ(tc, c.timeOut) << c.picture;
    }
    QString picture = QStringLiteral("dd/mm/yy");
    EXPECT_EQ(FormatDateTimeCodes(ymd(2005, 1, 5, 14, 7), 10, 5, picture), "05/01/2005 14:07");
    // The caller's picture is replaced by the one really used, which is why it is set again before
    // every further call.
    EXPECT_EQ(picture, "dd/mm/yyyy hh:nn");
    picture = QStringLiteral("dd/mm/yy");
    EXPECT_EQ(FormatDateTimeCodes(kz::Date(), 10, 5, picture), "");
    picture = QStringLiteral("dd/mm/yy");
    // The date part turns blank but the time is still written; FormatDateTimeCodes above drops
    // both.
    EXPECT_EQ(FormatDateTimeBlankDate(kz::Date(), 10, 5, picture), "  /  /     00:00");
    picture = QStringLiteral("dd/mm/yy");
    EXPECT_EQ(FormatDateTimeBlankDate(kz::Date(), 0, 5, picture), "00:00");
    picture = QStringLiteral("dd/mm/yy");
    EXPECT_EQ(FormatDateTimeBlankDate(ymd(2005, 1, 5, 14, 7), 10, 5, picture), "05/01/2005 14:07");
}

}  // namespace
