#pragma once
// The one reading of a number the clerk types, for every box, grid cell, work panel field and
// list filter. A number is written in the "." convention: blanks around it, an optional sign in
// front, ASCII digits, at most one "." and, in the whole part, "," between thousands. Anything
// else ("5-", "1.2.3", "--5", ".", "-", digits of other scripts) is no number, and the box
// refuses it as it refuses a decimal comma: never a 0, nor the digits a looser reading happens to
// keep, stored and charged as if the clerk had typed them.
//
// A "," is taken only where it stands between groups of three digits of a whole part that starts
// with 1 to 9; anywhere else ("1500,25", "12,50", "1,5", "0,500") it is a decimal comma typed by
// habit, and the text is no number, never a hundred or a thousand times the amount meant.
#include <QChar>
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

// How a box reads the number typed into it.
struct NumberReading {
    // A box of a whole number: a fraction makes no number of its text ("2.5"; "2.0" is 2).
    bool whole = false;
    // A box whose text is written under a picture with characters of its own (the postal codes'
    // "00000-000;-0000-000", the telephones' "####-###0;-###-###0"): the picture as the box shows
    // values, its negative section included. Empty for a box that takes the number as it is.
    QString picture{};
};

// The number a typed text holds, as a plain text for the clamps: the sign, the digits and the
// decimals, without thousands separators or blanks ("-1500.25"). An empty text, or blanks only,
// is "0". Under a picture the text is walked against the section it is written in (the
// characters under "0" and "." kept, digits under "#", the picture's own characters passed over
// where the text has them) and what is kept is read as above; digits left over after the walk
// ("999887766" under "####-###0", a ninth digit the picture has no place for) make no number.
// std::nullopt when the text is no number (for that box).
std::optional<QString> readTypedNumber(const QString& text, const NumberReading& reading = {});

// What walking a picture's section against a text gives: the characters kept, and how much of
// the text the walk took ("-": the picture's character where the text has it; "0" and ".": any
// character; "#": a digit, an exhausted text counting as one and adding nothing; ",": a
// non-digit of the text, passed over; "\\": nothing).
struct PictureWalk {
    QString kept;
    qsizetype taken = 0;
};
PictureWalk walkPicture(const QString& text, const QString& section);

// Whether a typed character may go into a number box: an ASCII digit, ".", ",", "-" or a
// control character; digits of other scripts are no digits of a number here.
bool isNumberKey(QChar c);

// Whether the text has a "," that is no thousands separator.
inline bool hasStrayComma(const QString& text) { return !withoutThousandsSeparators(text).has_value(); }

}  // namespace kz
