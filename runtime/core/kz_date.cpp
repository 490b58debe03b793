/*
 * Converts between calendar dates, serial numbers and text by way of one pair: a day count and the
 * seconds since midnight. QDate does the calendar work on Julian days, shifted by SerialEpochJd so
 * that 1899-12-30 is day 0. Month steps and text output unpack the day through date(), while day
 * and second steps are plain arithmetic on the pair.
 */
#include "runtime/core/kz_date.h"

#include "runtime/core/kz_seams.h"

#include <cmath>

namespace kz {

namespace {
// Julian day of 1899-12-30, day 0 of the serial count.
constexpr qint64 SerialEpochJd = 2415019;
constexpr int32_t SecondsPerDay = 86400;

QString pad(int value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }
}  // namespace

std::optional<Date> Date::fromYmd(int year, int month, int day, int hour, int minute, int second) {
    const QDate d(year, month, day);
    if (!d.isValid() || year == 0) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    return Date(static_cast<int32_t>(d.toJulianDay() - SerialEpochJd), hour * 3600 + minute * 60 + second);
}

Date Date::fromQDate(const QDate& date, const QTime& time) {
    if (!date.isValid()) return Date();
    const int secs = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
    return Date(static_cast<int32_t>(date.toJulianDay() - SerialEpochJd), secs);
}

Date Date::fromDayNumber(int32_t day, int32_t secondsOfDay) {
    // The remainder keeps the sign of its left side, so -1 becomes 86399 below; the day stays as
    // given, where addSeconds would move it back.
    int32_t s = secondsOfDay % SecondsPerDay;
    if (s < 0) s += SecondsPerDay;
    return Date(day, s);
}

Date Date::fromSerial(double serial) {
    // Cutting towards zero keeps the fraction as time after midnight on negative days too:
    // -657434.25 gives day -657434 and 21600 seconds, 06:00.
    double whole = std::trunc(serial);
    double frac = std::fabs(serial - whole);
    auto secs = static_cast<int64_t>(std::llround(frac * SecondsPerDay));
    if (secs >= SecondsPerDay) {  // a fraction that rounds to a whole day
        secs = 0;
        whole += serial < 0 ? -1 : 1;
    }
    return Date(static_cast<int32_t>(whole), static_cast<int32_t>(secs));
}

Date Date::today() { return fromQDate(seams::today()); }

Date Date::now() {
    const QDateTime n = seams::now();
    return fromQDate(n.date(), n.time());
}

QDate Date::date() const { return QDate::fromJulianDay(SerialEpochJd + m_day); }

QTime Date::time() const { return QTime(0, 0).addSecs(m_secs); }

// Qt counts Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
int Date::weekday() const { return date().dayOfWeek() % 7 + 1; }

double Date::serial() const {
    const double t = static_cast<double>(m_secs) / SecondsPerDay;
    return m_day >= 0 ? m_day + t : m_day - t;
}

Date Date::addDays(int64_t days) const { return Date(static_cast<int32_t>(m_day + days), m_secs); }

Date Date::addSeconds(int64_t seconds) const {
    // The product needs 64 bits: 657434 days of 86400 seconds overflow 32. One second before day 0
    // is -1, which divides into day 0 and -1 seconds, corrected below to day -1 and 86399.
    const int64_t total = static_cast<int64_t>(m_day) * SecondsPerDay + m_secs + seconds;
    int64_t day = total / SecondsPerDay;
    int64_t secs = total % SecondsPerDay;
    if (secs < 0) {
        secs += SecondsPerDay;
        --day;
    }
    return Date(static_cast<int32_t>(day), static_cast<int32_t>(secs));
}

Date Date::addMonths(int64_t months) const {
    const QDate d = date();
    // Months are counted from year 0, so 2024-01 less one month is 24288 - 1 = 24287, which splits
    // into year 2023 and remainder 11, December.
    const int64_t index = static_cast<int64_t>(d.year()) * 12 + (d.month() - 1) + months;
    const int year = static_cast<int>(index / 12 - (index % 12 < 0 ? 1 : 0));
    const int month = static_cast<int>(((index % 12) + 12) % 12) + 1;
    const QDate first(year, month, 1);
    const int day = std::min(d.day(), first.daysInMonth());
    // fromQDate sets midnight here, so the time of day is put back.
    return fromQDate(QDate(year, month, day)).withTime(m_secs);
}

QString Date::toIsoText() const {
    const QDate d = date();
    QString s = pad(d.year(), 4) + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2);
    if (m_secs != 0)
        s += QLatin1Char(' ') + pad(hour(), 2) + QLatin1Char(':') + pad(minute(), 2) + QLatin1Char(':') + pad(second(), 2);
    return s;
}

std::optional<Date> Date::fromIsoText(const QString& text) {
    // Takes ASCII digits alone, so a sign or blank fails. It does not check bounds itself, which
    // is why the length test must come before the first call.
    const auto digits = [&](int from, int n, int& out) {
        out = 0;
        for (int i = from; i < from + n; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
            out = out * 10 + (c.unicode() - '0');
        }
        return true;
    };
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    int y, m, d, hh = 0, nn = 0, ss = 0;
    if (!digits(0, 4, y) || text.at(4) != QLatin1Char('-') || !digits(5, 2, m) || text.at(7) != QLatin1Char('-') ||
        !digits(8, 2, d))
        return std::nullopt;
    if (text.size() == 19) {
        if (text.at(10) != QLatin1Char(' ') || !digits(11, 2, hh) || text.at(13) != QLatin1Char(':') ||
            !digits(14, 2, nn) || text.at(16) != QLatin1Char(':') || !digits(17, 2, ss))
            return std::nullopt;
    }
    return fromYmd(y, m, d, hh, nn, ss);
}

QString Date::toDbText() const {
    // Tests the day alone, unlike isEmpty, so an empty day with a time also becomes 0001-01-01.
    if (m_day == EmptyDay) return QStringLiteral("0001-01-01");
    return toIsoText().left(10);
}

QString Date::toDbDateTimeText() const {
    const QString day = m_day == EmptyDay ? QStringLiteral("0001-01-01") : toIsoText().left(10);
    return day + QLatin1Char(' ') + pad(hour(), 2) + QLatin1Char(':') + pad(minute(), 2) + QLatin1Char(':') +
           pad(second(), 2);
}

}  // namespace kz
