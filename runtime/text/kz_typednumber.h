#pragma once
// The one reading of a number the clerk types, for every box, grid cell, work panel field, list
// filter and calculator. A number is written in the "." convention: blanks around it, an optional
// sign in front, ASCII digits, at most one "." and, in the whole part, "," between thousands
// (kz::withoutThousandsSeparators). Anything else ("5-", "1.2.3", "--5", ".", "-", digits of
// other scripts, a decimal comma) is no number, and the box refuses it: never a 0, nor the digits
// a looser reading happens to keep, stored and charged as if the clerk had typed them.
#include "runtime/core/kz_money.h"

#include <QChar>
#include <QString>
#include <optional>

namespace kz {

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
// is "0". Under a picture the text is a number only written as plain digits (an optional sign in
// front) or exactly as the box shows the number it reads as ("12345-678", "1234-5678", "-0"): it
// is walked against the section it is written in (the characters under "0" and "." kept, digits
// under "#", the picture's own characters passed over where the text has them) and what is kept
// is read as above; digits left over after the walk ("999887766" under "####-###0", a ninth digit
// the picture has no place for) and the picture's characters anywhere the box never shows them
// ("5-", "12-3" under "####-###0") make no number.
// std::nullopt when the text is no number (for that box).
std::optional<QString> readTypedNumber(const QString& text, const NumberReading& reading = {});

// The number a box holds for a calculator to start from: its text read as above, 0 when the text
// is no number.
double heldNumber(const QString& text, const NumberReading& reading = {});

// Whether a typed character may go into a number box: an ASCII digit, ".", ",", "-" or a
// control character; digits of other scripts are no digits of a number here.
bool isNumberKey(QChar c);

}  // namespace kz
