/*
 * Reads fixed-position database text into dates, rebuilds and shifts dates, and turns them back
 * into text by picture. The text readers cut out numbers with part and pass them to MakeDate or
 * MakeDateTime; an error raised on that path is caught there and becomes day 0, while direct
 * callers of MakeDate and AddToDate receive error 5 themselves. The formatting functions differ in
 * what they give for the empty date and leave other values to kz_stdfu_mod::Format.
 * SplitDateTimePicture settles picture and codes for the two code-driven formatters, which write
 * the joined picture back into their caller's variable.
 */
#include "runtime/text/kzdtfun_mod.h"

#include "runtime/core/kz_error.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kz_strf_mod.h"

#include <cmath>

namespace kzdtfun_mod {

namespace {
constexpr int SecondsPerDay = 86400;

[[noreturn]] void invalidCall() { kz::raiseError(5, QStringLiteral("Invalid procedure call or argument")); }

// Positions count from 1, as in the layouts: in "yyyy-mm-dd" the month starts at 6 and the day at
// 9. A position past the end of a short text makes mid() return an empty text, not an error.
int part(const QString& text, int from, int length) {
    return static_cast<int>(kz_stdfu_mod::LeadingNumber(text.mid(from - 1, length)));
}

bool inRange(const kz::Date& d) { return d.year() >= kz::Date::MinYear && d.year() <= kz::Date::MaxYear; }
}  // namespace

kz::Date MakeDate(int year, int month, int day) {
    // Day and month are judged before the year, so a zero or impossible day gives the empty date
    // even when the year would raise error 5.
    if (day <= 0 || month <= 0 || day > 31 || month > 12) return kz::Date();
    if (month == 2 && day > 29) return kz::Date();
    if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return kz::Date();
    // 39 becomes 2039 and 40 becomes 1940. A negative year is left alone here and fails the range
    // check below.
    if (year >= 0 && year <= 99) year += year <= 39 ? 2000 : 1900;
    if (year < kz::Date::MinYear || year > kz::Date::MaxYear) invalidCall();
    // After the checks above, only 29 February of a common year can still fail here. 2023-02-29
    // then becomes 28 February plus 29 - 28 = 1 day, 1 March 2023.
    if (const auto d = kz::Date::fromYmd(year, month, day)) return *d;
    // 29 February of a year that is no leap year: the day after the 28th.
    return kz::Date::fromYmd(year, month, 28)->addDays(day - 28);
}

kz::Date MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
    const kz::Date d = MakeDate(year, month, day);
    // Summed in 64 bits, because a large hour times 3600 would overflow an int.
    const int64_t t = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    if (t >= 0 && t < SecondsPerDay) return d.withTime(static_cast<int32_t>(t));
    // A time beyond one day counts in the serial form: added from day 0 on, subtracted before it.
    const double serialTime = static_cast<double>(t) / SecondsPerDay;
    // Hour 25 on 2 January 2024 is t = 90000, or 1.0417 days; serial 45293 becomes 45294.0417,
    // which is 01:00 on 3 January.
    return kz::Date::fromSerial(d.serial() >= 0 ? d.serial() + serialTime : d.serial() - serialTime);
}

kz::Date DateOnly(const kz::Date& value) { return MakeDate(value.year(), value.month(), value.day()); }

kz::Date DbTextToDate(const QString& text) {
    QString t = text.left(10);
    // Year 1 would fall into MakeDate's 0-39 range and come out as 2001, so the text of the empty
    // date is rewritten to year 100 first.
    if (t == QLatin1String("0001-01-01")) t = QStringLiteral("0100-01-01");
    try {
        return MakeDate(part(t, 1, 4), part(t, 6, 2), part(t, 9, 2));
    } catch (const kz::KzError&) {
        // Reached only when something raised. A month of 13 raises nothing: MakeDate answers it
        // with the empty date.
        return kz::Date::fromDayNumber(0);
    }
}

kz::Date DbTextToDateTime(const QString& text) {
    QString t = text.left(19);
    // Only the date's ten characters are exchanged, so a time behind them is still read.
    if (t.startsWith(QLatin1String("0001-01-01"))) t.replace(0, 10, QStringLiteral("0100-01-01"));
    try {
        return MakeDateTime(part(t, 1, 4), part(t, 6, 2), part(t, 9, 2), part(t, 12, 2), part(t, 15, 2), part(t, 18, 2));
    } catch (const kz::KzError&) {
        return kz::Date::fromDayNumber(0);
    }
}

kz::Date DbCompactTextToDate(const QString& text) {
    try {
        return MakeDate(part(text, 1, 4), part(text, 5, 2), part(text, 7, 2));
    } catch (const kz::KzError&) {
        return kz::Date::fromDayNumber(0);
    }
}

kz::Date DbCompactTextToDateTime(const QString& text) {
    const QString t = text.left(20);
    try {
        return MakeDateTime(part(t, 1, 4), part(t, 5, 2), part(t, 7, 2), part(t, 9, 2), part(t, 11, 2), part(t, 13, 2));
    } catch (const kz::KzError&) {
        return kz::Date::fromDayNumber(0);
    }
}

QString FormatDate(const kz::Date& value, const QString& picture) {
    if (value.isEmpty() && !picture.startsWith(QLatin1String("hh"))) return QString();
    return kz_stdfu_mod::Format(value, picture);
}

QString FormatDateOr100(const kz::Date& value, const QString& picture) {
    return value.isEmpty() ? QStringLiteral("01/01/100") : kz_stdfu_mod::Format(value, picture);
}

QString FormatDateOrBlank(const kz::Date& value, const QString& picture) {
    return value.isEmpty() ? QString() : kz_stdfu_mod::Format(value, picture);
}

QString FormatDateOrPicture(const kz::Date& value, const QString& picture) {
    // The fallback depends on the text, not on the date: a value that Format renders as "" shows
    // the blanked picture too.
    const QString t = FormatDateOrBlank(value, picture);
    return t.isEmpty() ? PictureBlank(picture) : t;
}

QString PictureBlank(const QString& picture) {
    // Separators survive, which keeps the shape of an empty input field: "dd/mm/yyyy" keeps its
    // two slashes, with blanks around them.
    QString p = kz_strf_mod::ReplaceChars(picture, QStringLiteral("y"), QStringLiteral(" "));
    p = kz_strf_mod::ReplaceChars(p, QStringLiteral("m"), QStringLiteral(" "));
    return kz_strf_mod::ReplaceChars(p, QStringLiteral("d"), QStringLiteral(" "));
}

QString DateToCompactText(const kz::Date& value) { return FormatDate(value, QStringLiteral("yyyymmdd")); }

QString StampText() { return FormatDate(kz::Date::now(), QStringLiteral("yyyymmddhhnnss")); }

int MonthOf(const kz::Date& value) { return value.isEmpty() ? 0 : value.month(); }

kz::Date AddToDate(const QString& interval, double number, const kz::Date& value) {
    // The empty date returns before number and interval are looked at, so even an unknown interval
    // raises nothing for it.
    if (value.isEmpty()) return kz::Date();
    // Casting NaN or a huge double to int64_t is undefined. The limit also keeps the products
    // below small: 1e9 hours are 3.6e12 seconds.
    if (!std::isfinite(number) || std::fabs(number) > 1e9) invalidCall();
    // Under the default rounding mode halves go to the even number: 2.5 moves by 2, 3.5 by 4.
    const auto n = static_cast<int64_t>(std::nearbyint(number));
    const QString i = interval.trimmed().toLower();
    kz::Date r;
    if (i == QLatin1String("yyyy")) r = value.addMonths(n * 12);
    else if (i == QLatin1String("q")) r = value.addMonths(n * 3);
    else if (i == QLatin1String("m")) r = value.addMonths(n);
    else if (i == QLatin1String("y") || i == QLatin1String("d") || i == QLatin1String("w")) r = value.addDays(n);
    else if (i == QLatin1String("ww")) r = value.addDays(n * 7);
    else if (i == QLatin1String("h")) r = value.addSeconds(n * 3600);
    else if (i == QLatin1String("n")) r = value.addSeconds(n * 60);
    else if (i == QLatin1String("s")) r = value.addSeconds(n);
    else invalidCall();
    if (!inRange(r)) invalidCall();
    return r;
}

kz::Date AddToDateTime(const QString& interval, double number, const kz::Date& value) {
    return AddToDate(interval, number, value);
}

kz::Date EndOfMonth(const kz::Date& value) {
    if (value.isEmpty()) return kz::Date();
    // Starting from the 1st means the month step has no day to cut: 31 January 2024 goes to 1
    // January, 1 February, then back to 31 January.
    const kz::Date first = *kz::Date::fromYmd(value.year(), value.month(), 1);
    return first.addMonths(1).addDays(-1).withTime(SecondsPerDay - 1);
}

kz::Date TimeOnEmptyDate(const kz::Date& value) {
    // Serial 0.5, noon on day 0, becomes noon on the empty date. Negative serials lose their day
    // here as well.
    if (value.serial() >= 1) return value;
    return kz::Date().withTime(value.secondsOfDay());
}

kz::Date TimeOnly(const kz::Date& value) {
    if (value.serial() == 0 || value.isEmpty()) return kz::Date::fromDayNumber(0);
    // A positive value comes back whole, its day included. Below zero only the time is kept:
    // serial -1.25, 06:00 on 1899-12-29, becomes 06:00 on day 0.
    if (value.serial() > 0) return value;
    return kz::Date::fromDayNumber(0, value.secondsOfDay());
}

bool CompareDates(const kz::Date& a, const QString& op, const kz::Date& b) {
    const QString o = op.trimmed();
    if (o == QLatin1String(">")) return a > b;
    if (o == QLatin1String("<")) return a < b;
    if (o == QLatin1String("=")) return a == b;
    if (o == QLatin1String(">=")) return a >= b;
    if (o == QLatin1String("<=")) return a <= b;
    if (o == QLatin1String("<>")) return a != b;
    return false;
}

namespace {
QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}
}  // namespace

// The codes are read and written back, while picture is only read here. "dd/mm/yy hh:nn" with
// codes 10 and 5 is cut at index 9 and leaves "dd/mm/yyyy" and "hh:nn".
void SplitDateTimePicture(const kz::Date&, int16_t& dateCode, int16_t& timeCode, QString& picture,
                          QString& datePicture, QString& timePicture) {
    const qsizetype hh = picture.indexOf(QLatin1String("hh"));
    datePicture = rtrim(hh < 0 ? picture : picture.left(hh));
    timePicture = rtrim(hh < 0 ? QString() : picture.mid(hh));
    if (dateCode == 0 && timeCode == 0) {
        dateCode = 10;
        timeCode = 8;
    }
    if (dateCode == 0) {
        datePicture.clear();
    } else if (dateCode != -1 && dateCode != 8) {
        dateCode = 10;
        // A year that has four digits already stays as it is.
        if (!datePicture.contains(QLatin1String("yyyy"))) {
            // "yy/mm/dd" grows at the front into "yyyy/mm/dd", "dd/mm/yy" at the end into
            // "dd/mm/yyyy".
            if (datePicture.startsWith(QLatin1String("yy"))) datePicture.prepend(QStringLiteral("yy"));
            else datePicture.append(QStringLiteral("yy"));
        }
    }
    // A time part written in the picture wins over the time code, which then stays as passed.
    if (timePicture.isEmpty()) {
        switch (timeCode) {
        case 0:
        case -1:
            break;
        case 2:
            timePicture = QStringLiteral("hh");
            break;
        case 5:
            timePicture = QStringLiteral("hh:nn");
            break;
        case 8:
            timePicture = QStringLiteral("hh:nn:ss");
            break;
        default:
            timeCode = 8;
            timePicture = QStringLiteral("hh:nn:ss");
        }
    }
}

QString FormatDateTimeCodes(const kz::Date& value, int16_t dateCode, int16_t timeCode, QString& picture) {
    QString datePicture, timePicture;
    SplitDateTimePicture(value, dateCode, timeCode, picture, datePicture, timePicture);
    // Trimming removes the joining blank when one part is empty. The caller's picture is set
    // before the empty-date test, so it changes even when "" is returned.
    picture = (datePicture + QLatin1Char(' ') + timePicture).trimmed();
    if (value.isEmpty()) return QString();
    return kz_stdfu_mod::Format(value, picture);
}

QString FormatDateTimeBlankDate(const kz::Date& value, int16_t dateCode, int16_t timeCode, QString& picture) {
    QString datePicture, timePicture;
    SplitDateTimePicture(value, dateCode, timeCode, picture, datePicture, timePicture);
    picture = (datePicture + QLatin1Char(' ') + timePicture).trimmed();
    if (!value.isEmpty()) return kz_stdfu_mod::Format(value, picture);
    // The time is formatted by its own picture, because the full one would print the empty date's
    // year 100.
    const QString time = kz_stdfu_mod::Format(value, timePicture);
    if (datePicture.isEmpty()) return time;
    return PictureBlank(datePicture) + QLatin1Char(' ') + time;
}

}  // namespace kzdtfun_mod
