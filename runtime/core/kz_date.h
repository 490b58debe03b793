#pragma once
// The date of the whole system: a calendar day with an optional time of day.
//
// The empty date 0100-01-01 (no time) is an ordinary, explicit value: it is what a date variable
// holds before anything is put into it, what an empty or rejected date text gives, and what the
// database's "0001-01-01" stands for in memory. A default-constructed Date is the empty date.
//
// Dates also have a serial form, kept for the few places that count with it: the days since
// 1899-12-30 with the time as a fraction. For a day before 1899-12-30 the count is negative and
// the time is subtracted, so 0100-01-01 at 06:00 is -657434.25.
#include <QDate>
#include <QString>
#include <QTime>
#include <compare>
#include <cstdint>
#include <optional>

namespace kz {

class Date {
public:
    // Serial day number of the empty date 0100-01-01.
    static constexpr int32_t EmptyDay = -657434;
    // The first and last year a date of the system may have.
    static constexpr int MinYear = 100;
    static constexpr int MaxYear = 9999;

    constexpr Date() = default;
    static constexpr Date empty() { return Date(); }

    // The calendar date with that time; an impossible day, month or time gives std::nullopt.
    static std::optional<Date> fromYmd(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // An invalid QDate gives the empty date; an invalid time counts as midnight.
    static Date fromQDate(const QDate& date, const QTime& time = QTime(0, 0));
    static Date fromDayNumber(int32_t day, int32_t secondsOfDay = 0);
    // From the serial form (days since 1899-12-30, time as fraction, negative convention).
    static Date fromSerial(double serial);

    // Today (time 00:00) and now, from the program's clock.
    static Date today();
    static Date now();

    bool isEmpty() const { return m_day == EmptyDay && m_secs == 0; }

    QDate date() const;
    QTime time() const;
    int year() const { return date().year(); }
    int month() const { return date().month(); }
    int day() const { return date().day(); }
    int hour() const { return m_secs / 3600; }
    int minute() const { return (m_secs / 60) % 60; }
    int second() const { return m_secs % 60; }
    // Sunday 1 to Saturday 7.
    int weekday() const;
    bool hasTime() const { return m_secs != 0; }

    int32_t dayNumber() const { return m_day; }
    int32_t secondsOfDay() const { return m_secs; }
    double serial() const;

    Date dateOnly() const { return fromDayNumber(m_day); }
    Date withTime(int32_t secondsOfDay) const { return fromDayNumber(m_day, secondsOfDay); }
    Date addDays(int64_t days) const;
    Date addSeconds(int64_t seconds) const;
    // Moves by whole months; a day beyond the new month's end becomes its last day.
    Date addMonths(int64_t months) const;

    // "yyyy-mm-dd", with " hh:nn:ss" when the time is not midnight; years below 1000 are padded
    // to four digits. The form in which the scratch database keeps dates.
    QString toIsoText() const;
    // Reads "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" exactly; anything else gives std::nullopt.
    static std::optional<Date> fromIsoText(const QString& text);
    // The date as the central database takes it: "yyyy-mm-dd", the empty date as "0001-01-01".
    QString toDbText() const;
    // The date and time for the database: "yyyy-mm-dd hh:nn:ss", the empty day as "0001-01-01".
    QString toDbDateTimeText() const;

    // Chronological order.
    friend constexpr auto operator<=>(const Date&, const Date&) = default;
    friend constexpr bool operator==(const Date&, const Date&) = default;

private:
    constexpr Date(int32_t day, int32_t secs) : m_day(day), m_secs(secs) {}
    int32_t m_day = EmptyDay;  // days since 1899-12-30
    int32_t m_secs = 0;        // seconds since midnight, 0..86399
};

}  // namespace kz
