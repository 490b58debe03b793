#pragma once
// Money: a signed 64-bit count of ten-thousandths (four decimals), never a double. It travels to
// and from text exactly, so amounts read from the database or typed into a field keep every
// digit they have.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace kz {

// A typed number's text with its thousands separators taken out, when every "," of it stands
// where one may: blanks around it, an optional sign, 1 to 3 digits the first of which is no 0,
// then groups of exactly three digits each after a ",", then optionally "." and decimals
// ("1,500.25", "-12,345", "1,500,000.00"). A text without "," comes back as it is ("0.500" and
// "0" are plain numbers; whatever else it holds is for the reader to judge).
// std::nullopt when a "," stands anywhere else ("1500,25", "12,50", "1,5", "0,500"): a decimal
// comma typed by habit makes the text no number, never a hundred or a thousand times the amount
// meant.
std::optional<QString> withoutThousandsSeparators(const QString& text);

class Money {
public:
    static constexpr int64_t Scale = 10000;
    static constexpr int Decimals = 4;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths) { return Money(tenThousandths); }
    // A whole number of units; std::nullopt when it does not fit.
    static std::optional<Money> fromUnits(int64_t units);

    // Reads a decimal text in the "." convention: blanks around it, an optional sign, digits with
    // optional "," between groups of three (kz::withoutThousandsSeparators: "12,50" is no amount),
    // an optional "." and decimals. Decimals beyond the fourth round to the nearest, a half to the
    // even neighbour (as the currency conversion does). Anything else, an empty text or a value
    // out of range gives std::nullopt.
    static std::optional<Money> fromText(const QString& text);
    // The currency conversion of a double: rounded to four decimals, halves to even; std::nullopt
    // for a value out of range or not a number.
    static std::optional<Money> fromDouble(double value);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // The whole units, cut toward zero.
    constexpr int64_t units() const { return m_raw / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // The natural text: "." before the decimals, no trailing zeros, no point for a whole
    // amount: "1234.5", "-0.125", "0".
    QString toText() const;
    // Exactly four decimals: "1234.5000"; the form the database takes.
    QString toFixedText() const;

    // Cut toward zero to that many decimals (0 to 4).
    Money truncated(int decimals) const;

    constexpr Money operator-() const { return Money(-m_raw); }
    constexpr Money operator+(Money o) const { return Money(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return Money(m_raw - o.m_raw); }
    constexpr Money& operator+=(Money o) { m_raw += o.m_raw; return *this; }
    constexpr Money& operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr Money operator*(int64_t n) const { return Money(m_raw * n); }

    friend constexpr auto operator<=>(const Money&, const Money&) = default;
    friend constexpr bool operator==(const Money&, const Money&) = default;

private:
    constexpr explicit Money(int64_t raw) : m_raw(raw) {}
    int64_t m_raw = 0;
};

}  // namespace kz
