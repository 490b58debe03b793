#pragma once
// Dates typed into fields, read by the field's picture; month and weekday names by language.
#include "runtime/core/kz_date.h"

#include <QString>
#include <cstdint>

namespace kz_stdfu_mod {

// Reads a typed date (and time) by a picture of the tokens DD, MM, YYYY or YY, HH, NN, SS in
// any case; other characters of the picture are separators, and its date comes before its time.
// The date is a day, a month and a year in the picture's order, blanks not counting: with the
// separators "/", "-" or "." exactly three parts of the digits 0-9, the day and the month of one
// or two, the year of one, two or four (one or two under "yy"); without separators six digits, or
// eight under "yyyy". A two-digit year 00-39 is 2000-2039 and 40-99 is 1940-1999, unless reference
// (not the empty date) has the same day, month and last two year digits: its year is kept. Under
// a picture with a time, the text's time follows its date after a blank and is read by the places
// of the picture's tokens, each part of one character with a "0" in front.
// An empty text, or one of separators only, gives the empty date with error 0; a text that is no
// such date, no valid date (31/02), or a time out of range gives the empty date with error -1.
kz::Date TextToDate(const QString& text, const QString& picture, const kz::Date& reference, int16_t& error);

// TextToDate without a reference date, the picture first adapted to the text: a short text that
// looks like a time takes a time picture; a longer one whose part after its first blank is no
// time has the picture and itself cut there; a year of three or more digits widens "yy" to "yyyy".
kz::Date TextToDateAuto(const QString& text, const QString& picture, int16_t& error);
// "hh:nn:ss", "hh:nn" or "hh" when the text looks like such a time, else "".
QString TimePictureOf(const QString& text);
// True when TextToDateAuto reads the text without an error.
bool IsDateText(const QString& text, const QString& picture);

// Kind 1: the weekday's name; any other kind: the month's name. Languages "POR", "ITA", "SPA",
// "CHS"/"CHT"; any other is English. The language is upper-cased in place. The empty date gives "".
QString MonthOrDayName(int16_t kind, const kz::Date& date, QString& language);

// The clock's date and time as "yyyy-mm-dd hh:nn:ss".
QString NowText();

// Whole years from one date to the other: the year boundaries between them, less one when the
// anniversary in the last year falls after the end date.
int WholeYearsBetween(const kz::Date& from, const kz::Date& to);

}  // namespace kz_stdfu_mod
