/*
 * Converts amounts between text, doubles or whole units and a 64-bit count of ten-thousandths,
 * giving no value rather than a wrapped one when the input does not fit. Typed text first passes
 * the comma check, then is read digit by digit in 128-bit integers, so none of it goes through
 * floating point. Doubles are scaled and rounded in to-nearest mode. On the way out, the short
 * text is the four-decimal text with its tail trimmed.
 */
#include "runtime/core/kz_money.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace kz {

namespace {
constexpr int64_t MaxRaw = std::numeric_limits<int64_t>::max();
constexpr int64_t MinRaw = std::numeric_limits<int64_t>::min();

// ASCII digits only: QChar::isDigit also accepts the digits of other scripts, for which
// subtracting '0' in fromText would give a wrong value.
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
        // Each "," must bring three digits: "12,50" runs out at the third and is refused.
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

std::optional<Money> Money::fromUnits(int64_t units) {
    if (units > MaxRaw / Scale || units < MinRaw / Scale) return std::nullopt;
    return Money(units * Scale);
}

std::optional<Money> Money::fromText(const QString& text) {
    const std::optional<QString> plain = withoutThousandsSeparators(text);
    if (!plain) return std::nullopt;
    // A text without "," comes back untrimmed, so blanks can still be there.
    const QString t = plain->trimmed();
    int i = 0;
    const int n = static_cast<int>(t.size());
    bool negative = false;
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    __int128 value = 0;  // in ten-thousandths, before the sign
    int digits = 0;
    // 2^63, one above MaxRaw, since the most negative amount has that magnitude. Testing against
    // it after each whole digit also keeps the 128-bit value from overflowing on a long text.
    const __int128 limit = static_cast<__int128>(MaxRaw) + 1;
    for (; i < n; ++i) {
        const QChar c = t.at(i);
        if (isDigit(c)) {
            value = value * 10 + (c.unicode() - '0');
            if (value * Scale > limit) return std::nullopt;
            ++digits;
        } else {
            break;
        }
    }
    value *= Scale;
    int decimals = 0;
    int roundDigit = -1;   // the fifth decimal
    bool beyondNonZero = false;  // any non-zero decimal after the fifth
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        for (; i < n && isDigit(t.at(i)); ++i) {
            const int d = t.at(i).unicode() - '0';
            if (decimals < Decimals) {
                static constexpr int64_t weight[] = {1000, 100, 10, 1};
                value += static_cast<__int128>(d) * weight[decimals];
            } else if (decimals == Decimals) {
                roundDigit = d;
            } else if (d != 0) {
                beyondNonZero = true;
            }
            ++decimals;
            ++digits;
        }
    }
    if (i != n || digits == 0) return std::nullopt;
    // Half to even: "0.00005" stays 0, "0.00015" goes from 1 to 2, and "0.000051" lies above the
    // half, so it becomes 1.
    if (roundDigit > 5 || (roundDigit == 5 && (beyondNonZero || (value % 2) != 0))) value += 1;
    if (negative) value = -value;
    if (value > MaxRaw || value < MinRaw) return std::nullopt;
    return Money(static_cast<int64_t>(value));
}

std::optional<Money> Money::fromDouble(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double scaled = v * static_cast<double>(Scale);
    // The bound is 2^63, which a double holds exactly: it is too large for int64_t while -2^63
    // fits, hence >= on one side and < on the other.
    if (scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18) return std::nullopt;
    // nearbyint rounds in the current mode, which is to-nearest with halves to even.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(scaled);
    std::fesetround(saved);
    return Money(static_cast<int64_t>(r));
}

QString Money::toFixedText() const {
    const bool neg = m_raw < 0;
    // Adding 1 before negating keeps the minimum from overflowing: -5 gives 4, then 5.
    const uint64_t a = neg ? static_cast<uint64_t>(-(m_raw + 1)) + 1 : static_cast<uint64_t>(m_raw);
    QString s = QString::number(a / Scale) + QLatin1Char('.') +
                QString::number(a % Scale).rightJustified(Decimals, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + s : s;
}

QString Money::toText() const {
    QString s = toFixedText();
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

Money Money::truncated(int decimals) const {
    if (decimals >= Decimals) return *this;
    if (decimals < 0) decimals = 0;
    // Indexed by the decimals kept: 123456 (12.3456) at 2 is divided and multiplied by 100, giving
    // 123400.
    static constexpr int64_t step[] = {10000, 1000, 100, 10};
    return Money(m_raw / step[decimals] * step[decimals]);
}

}  // namespace kz
