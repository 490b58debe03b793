#pragma once
// Numbers and texts by picture, numbers to fixed-width text, and the number conversions of the
// standard functions. Numbers are always written with "." as the decimal point and "," between
// thousands, whatever the system's locale: the "Windows settings" convention "W" of the callers
// is the "." convention.
//
// Number pictures: up to three sections split by ";" (positive and zero; negative; zero). A
// single section shows a negative value with "-" in front; a second section is used for
// negative values as written, without a sign of its own. In a section, "0" is a digit that always
// shows, "#" a digit that shows only when significant, the first "." the decimal point, a ","
// among the integer digits asks for "," between thousands; every other character, a character
// after "\" and text in double quotes show as they are. Values round half away from zero to the
// picture's decimals; integer digits beyond the picture's show at its first digit.
// Text pictures (no digit and no point in them): ">" upper-cases, "<" lower-cases.
// Date pictures: d dd m mm yy yyyy h hh n nn s ss (m after h is minutes), in either case;
// "AM/PM" and "A/P" make the hours 12-hour; other characters show as they are. A year shows
// without leading zeros (0100-01-01 shows its year as 100).
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"

#include <QString>
#include <concepts>
#include <cstdint>

namespace kz_stdfu_mod {

// The picture formatter. A text that reads as a number is formatted as that number; any other
// text goes through the text picture (">"/"<") or stays as it is.
QString Format(double value, const QString& picture);
QString Format(int64_t value, const QString& picture);
QString Format(kz::Money value, const QString& picture);
QString Format(const QString& value, const QString& picture);
QString Format(const kz::Date& value, const QString& picture);
template <std::integral T>
QString Format(T value, const QString& picture) { return Format(static_cast<int64_t>(value), picture); }

// Format, then the separators of the "W" convention turned into the "." convention.
QString FormatNumber(double value, const QString& picture);
QString FormatNumber(int64_t value, const QString& picture);
QString FormatNumber(kz::Money value, const QString& picture);
QString FormatNumber(const QString& value, const QString& picture);
template <std::integral T>
QString FormatNumber(T value, const QString& picture) { return FormatNumber(static_cast<int64_t>(value), picture); }

// FormatNumber, right-aligned with blanks to the picture's length (cut to its rightmost
// characters when longer).
QString FormatNumberPadded(double value, const QString& picture);
QString FormatNumberPadded(int64_t value, const QString& picture);
QString FormatNumberPadded(kz::Money value, const QString& picture);
template <std::integral T>
QString FormatNumberPadded(T value, const QString& picture) { return FormatNumberPadded(static_cast<int64_t>(value), picture); }

// The value in exactly width characters, right-aligned, with decimals decimals (fewer when they
// do not fit), rounded half up; width asterisks when the integer part does not fit. A text
// value is returned unchanged.
QString NumberToText(double value, int16_t width, int16_t decimals);
QString NumberToText(int64_t value, int16_t width, int16_t decimals);
QString NumberToText(kz::Money value, int16_t width, int16_t decimals);
QString NumberToText(const QString& value, int16_t width, int16_t decimals);
template <std::integral T>
QString NumberToText(T value, int16_t width, int16_t decimals) { return NumberToText(static_cast<int64_t>(value), width, decimals); }
// The same without the separator conversion (the conventions coincide here).
QString NumberToTextLocal(double value, int16_t width, int16_t decimals);
QString NumberToTextLocal(kz::Money value, int16_t width, int16_t decimals);

// Converts a number text between separator conventions: "." (decimal ".", thousands ","), ","
// (decimal ",", thousands ".") and "W" (the system's, here the "." convention).
QString ConvertSeparators(const QString& from, const QString& to, const QString& text);
// The decimal separator of the "W" convention: ".".
QString DecimalSeparator();

// floor(value x 10^d + 0.5) / 10^d, the product read as a decimal of 15 significant digits:
// halves go toward plus infinity (0.125 -> 0.13, -0.125 -> -0.12).
double RoundHalfUp(double value, int decimals);
kz::Money RoundHalfUp(kz::Money value, int decimals);

// The value cut (not rounded) to d decimals.
double Truncate(double value, int16_t decimals);
kz::Money Truncate(kz::Money value, int16_t decimals);
double TruncateValue(double value, double decimals);

// digits - 1 "#", then "0", or "0." and decimals "0".
QString NumberPicture(int digits, int decimals);

// The leading number of the text (blanks skipped, a sign, digits, one "."), rounded to an
// integer (halves to even); 0 when there is none or it does not fit.
int16_t TextToInteger(const QString& text);
int32_t TextToLong(const QString& text);
// Converts text from the convention of decimalSeparator ("." or ",") to the "." convention,
// in place, and reads it as a number (thousands separators allowed), or else its leading
// number; 0 when there is none.
double TextToNumber(QString& text, const QString& decimalSeparator);
// The leading number of the text: blanks skipped, an optional sign, digits and one "."; reading
// stops at any other character. 0 when there is none.
double LeadingNumber(const QString& text);

// The text formatted with a text picture in slices of 240 characters.
QString FormatLongText(const QString& text, const QString& picture);

// A number's natural text: up to 15 significant digits, no trailing zeros, "E" notation for
// exponents from 15 up and below -4 ("0.0001", "1E-05", "1E+15").
QString NaturalText(double value);

}  // namespace kz_stdfu_mod
