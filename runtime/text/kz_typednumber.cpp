#include "runtime/text/kz_typednumber.h"

#include "runtime/text/kz_stdfu_format.h"

#include <QStringList>
#include <algorithm>

namespace kz {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// What walking a picture's section against a text gives: the characters kept, and how much of
// the text the walk took ("-": the picture's character where the text has it; "0" and ".": any
// character; "#": a digit, an exhausted text counting as one and adding nothing; ",": a
// non-digit of the text, passed over; "\\": nothing).
struct PictureWalk {
    QString kept;
    qsizetype taken = 0;
};

PictureWalk walkPicture(const QString& text, const QString& section) {
    PictureWalk walk;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    for (const QChar pc : section) {
        const QChar tc = pos < n ? text.at(pos) : QChar();
        if (pc == QLatin1Char('0') || pc == QLatin1Char('.')) {
            if (pos < n) walk.kept += tc;
            ++pos;
        } else if (pc == QLatin1Char('#')) {
            if (pos >= n) {
                ++pos;
            } else if (isDigit(tc)) {
                walk.kept += tc;
                ++pos;
            }
        } else if (pc == QLatin1Char(',')) {
            if (!isDigit(tc)) ++pos;
        } else if (pc == QLatin1Char('\\')) {
            // a literal follows; the marker itself matches nothing
        } else if (pos < n && tc == pc) {
            ++pos;
        }
    }
    walk.taken = std::min(pos, n);
    return walk;
}

// Digits alone, an optional sign in front.
bool isPlainDigits(const QString& t) {
    const qsizetype sign = !t.isEmpty() && (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) ? 1 : 0;
    return t.size() > sign && std::all_of(t.begin() + sign, t.end(), isDigit);
}

// A plain number: an optional sign, digits, at most one "." with digits after it, at least one
// digit in all; a whole one has no decimal but 0.
bool isPlainNumber(const QString& t, bool whole) {
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) ++i;
    int digits = 0;
    for (; i < n && isDigit(t.at(i)); ++i) ++digits;
    if (i < n && t.at(i) == QLatin1Char('.')) {
        for (++i; i < n && isDigit(t.at(i)); ++i) {
            if (whole && t.at(i) != QLatin1Char('0')) return false;
            ++digits;
        }
    }
    return i == n && digits > 0;
}

// The number the text holds as the picture's walk reads it: first under the positive section
// (whose own "-" may stand first, as "-0" and "-1234" under "####-###0"), then, for a text that
// starts with "-", under the negative section (a single section shows a negative value with "-"
// in front of it).
std::optional<QString> walkedNumber(const QString& t, const NumberReading& reading) {
    const QStringList sections = reading.picture.split(QLatin1Char(';'));
    const PictureWalk positive = walkPicture(t, sections.at(0));
    if (positive.taken == t.size() && isPlainNumber(positive.kept, reading.whole)) return positive.kept;
    if (t.startsWith(QLatin1Char('-'))) {
        const QString section = sections.size() > 1 && !sections.at(1).isEmpty() ? sections.at(1) : QLatin1Char('-') + sections.at(0);
        const PictureWalk negative = walkPicture(t, section);
        const QString number = QLatin1Char('-') + negative.kept;
        if (negative.taken == t.size() && isPlainNumber(number, reading.whole)) return number;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> readTypedNumber(const QString& text, const NumberReading& reading) {
    const std::optional<QString> plain = withoutThousandsSeparators(text);
    if (!plain) return std::nullopt;
    const QString t = plain->trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    if (reading.picture.isEmpty()) {
        if (!isPlainNumber(t, reading.whole)) return std::nullopt;
        return t;
    }
    const std::optional<QString> number = walkedNumber(t, reading);
    // Written neither as plain digits nor as the box shows the number: the picture's characters
    // stand where the box never puts them ("5-", "12-3"), and the text is a typo, not that number.
    if (!number || !(isPlainDigits(t) || kz_stdfu_mod::FormatNumber(*number, reading.picture) == t)) return std::nullopt;
    return number;
}

double heldNumber(const QString& text, const NumberReading& reading) {
    const std::optional<QString> number = readTypedNumber(text, reading);
    return number ? number->toDouble() : 0.0;
}

bool isNumberKey(QChar c) {
    return c.unicode() < 32 || isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-');
}

}  // namespace kz
