#include "runtime/core/kz_typednumber.h"

#include <QStringList>
#include <algorithm>

namespace kz {

namespace {
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

std::optional<QString> withoutThousandsSeparators(const QString& text) {
    if (!text.contains(QLatin1Char(','))) return text;
    const QString t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) ++i;
    const qsizetype wholeStart = i;
    while (i < n && isDigit(t.at(i))) ++i;
    const qsizetype lead = i - wholeStart;
    if (lead < 1 || lead > 3) return std::nullopt;
    // Thousands are never written after a leading zero: "0,500" is a decimal comma (a half),
    // never 500.
    if (t.at(wholeStart) == QLatin1Char('0')) return std::nullopt;
    while (i < n && t.at(i) == QLatin1Char(',')) {
        ++i;
        for (int d = 0; d < 3; ++d, ++i)
            if (i >= n || !isDigit(t.at(i))) return std::nullopt;
    }
    if (i < n && isDigit(t.at(i))) return std::nullopt;  // a fourth digit in a group
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(t.at(i))) ++i;
    }
    if (i != n) return std::nullopt;
    QString plain = t;
    plain.remove(QLatin1Char(','));
    return plain;
}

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

namespace {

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
    // The text as the box shows a value of either sign: first under the positive section (whose
    // own "-" may stand first, as "-0" and "-1234" under "####-###0"), then, for a text that
    // starts with "-", under the negative section (a single section shows a negative value with
    // "-" in front of it).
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

bool isNumberKey(QChar c) {
    return c.unicode() < 32 || isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-');
}

}  // namespace kz
