#include "runtime/core/kz_typednumber.h"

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

}  // namespace kz
