#pragma once
// Date functions: dates read from the central database's text, dates built from their parts,
// dates shown by picture, and date arithmetic. The empty date (0100-01-01) is what a missing
// date reads as; a text that cannot be read at all gives the date value 0 (1899-12-30), which
// differs from it.
#include "runtime/core/kz_date.h"

#include <QString>
#include <cstdint>

namespace kzdtfun_mod {

// "yyyy-mm-dd" (the first 10 characters; "0001-01-01" is the empty date) -> the date, by MakeDate.
kz::Date DbTextToDate(const QString& text);
// "yyyy-mm-dd hh:nn:ss" (the first 19 characters) -> the date and time, by MakeDateTime.
kz::Date DbTextToDateTime(const QString& text);
// "yyyymmdd" and "yyyymmddhhnnss" -> the date (and time); 0 (1899-12-30) on any error.
kz::Date DbCompactTextToDate(const QString& text);
kz::Date DbCompactTextToDateTime(const QString& text);

// The date of year, month and day: the empty date for a day or month of 0 or less, a day above
// 31, a month above 12, a day above 29 in February or above 30 in April, June, September or
// November. A year 0-39 is 2000-2039, 40-99 is 1940-1999. 29 February of a year that is no leap
// year rolls over to 1 March. A year outside 100-9999 raises error 5.
kz::Date MakeDate(int year, int month, int day);
// MakeDate with that time of day.
kz::Date MakeDateTime(int year, int month, int day, int hour, int minute, int second);
// The date without its time, rebuilt by MakeDate.
kz::Date DateOnly(const kz::Date& value);

// "" for the empty date unless the picture begins with "hh"; otherwise the value by the picture.
QString FormatDate(const kz::Date& value, const QString& picture);
// "01/01/100" for the empty date, else the value by the picture.
QString FormatDateOr100(const kz::Date& value, const QString& picture);
// "" for the empty date, else the value by the picture.
QString FormatDateOrBlank(const kz::Date& value, const QString& picture);
// FormatDateOrBlank, or the picture with its "y", "m" and "d" blanked when that is "".
QString FormatDateOrPicture(const kz::Date& value, const QString& picture);
// The picture with every "y", "m" and "d" replaced by a blank.
QString PictureBlank(const QString& picture);
// FormatDate with "yyyymmdd".
QString DateToCompactText(const kz::Date& value);
// The clock's date and time as "yyyymmddhhnnss".
QString StampText();

// The month 1-12; 0 for the empty date.
int MonthOf(const kz::Date& value);

// The date moved by number intervals: "yyyy" years, "q" quarters, "m" months, "y", "d" and "w"
// days, "ww" weeks, "h" hours, "n" minutes, "s" seconds (the number rounded to a whole one,
// a month's day kept or cut to the month's end). The empty date stays the empty date.
// An unknown interval, or a result outside the years 100-9999, raises error 5.
kz::Date AddToDate(const QString& interval, double number, const kz::Date& value);
kz::Date AddToDateTime(const QString& interval, double number, const kz::Date& value);
// The last day of the value's month at 23:59:59; the empty date stays the empty date.
kz::Date EndOfMonth(const kz::Date& value);

// The value when its serial is 1 or more; otherwise its time of day on the empty date.
kz::Date TimeOnEmptyDate(const kz::Date& value);
// 0 for 0 and the empty date; the value when its serial is positive; otherwise its time of day
// on day 0.
kz::Date TimeOnly(const kz::Date& value);

// True when a op b holds, for ">", "<", "=", ">=", "<=", "<>" (the operator trimmed); the
// comparison is chronological, times on days before 1899-12-30 included. Any other operator
// gives false.
bool CompareDates(const kz::Date& a, const QString& op, const kz::Date& b);

// Cuts the picture at its first "hh" into a date part and a time part (both right-trimmed)
// and settles them by the codes: codes 0 and 0 become 10 and 8; date code -1 or 8 keeps the
// date part, 0 gives "", any other becomes 10 and widens a "yy" year to "yyyy"; an empty time
// part comes from the time code (0 "", 2 "hh", 5 "hh:nn", 8 "hh:nn:ss", -1 "", any other 8
// with "hh:nn:ss").
void SplitDateTimePicture(const kz::Date& value, int16_t& dateCode, int16_t& timeCode, QString& picture,
                          QString& datePicture, QString& timePicture);
// The picture becomes the date and time parts joined by a blank; "" for the empty date, else the
// value by it.
QString FormatDateTimeCodes(const kz::Date& value, int16_t dateCode, int16_t timeCode, QString& picture);
// The same, but the empty date shows its blanked date part, a blank and the time.
QString FormatDateTimeBlankDate(const kz::Date& value, int16_t dateCode, int16_t timeCode, QString& picture);

}  // namespace kzdtfun_mod
