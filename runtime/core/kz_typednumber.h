#pragma once
// The one reading of "," in a number the clerk types, for every box and grid cell: numbers are
// written in the "." convention, so a "," is only ever a thousands separator. It is taken only
// where it stands between groups of three digits of a whole part that starts with 1 to 9;
// anywhere else ("1500,25", "12,50", "1,5", "0,500") it is a decimal comma typed by habit, and
// the text is no number, never a hundred or a thousand times the amount meant.
#include <QString>
#include <optional>

namespace kz {

// The text with its thousands separators taken out, when every "," of it stands where one may:
// blanks around it, an optional sign, 1 to 3 digits the first of which is no 0, then groups of
// exactly three digits each after a ",", then optionally "." and decimals ("1,500.25",
// "-12,345", "1,500,000.00"). A text without "," comes back as it is ("0.500" and "0" are plain
// numbers; whatever else it holds is for the reader to judge).
// std::nullopt when a "," stands anywhere else: such a text is no number.
std::optional<QString> withoutThousandsSeparators(const QString& text);

// Whether the text has a "," that is no thousands separator.
inline bool hasStrayComma(const QString& text) { return !withoutThousandsSeparators(text).has_value(); }

}  // namespace kz
