/*
 * Converts between digit pairs and font characters, and turns a text into dark bars. A running
 * position moves past bars and spaces alike, but only bars are stored, so gaps exist just as
 * differences between left edges.
 */
#include "platform/report/i2of5.h"

namespace kzreport::i2of5 {
namespace {

// Narrow (0) and wide (1) elements of each digit.
constexpr bool Pattern[10][5] = {
    {0, 0, 1, 1, 0}, {1, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {1, 1, 0, 0, 0}, {0, 0, 1, 0, 1},
    {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 0},
};

constexpr char16_t HighPairs[8] = {0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1};

}  // namespace

int pairOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 35 && u <= 126) return u - 35;
    for (int i = 0; i < 8; ++i)
        if (HighPairs[i] == u) return 92 + i;
    // Start and stop land here too, which is why layout() tests for them first.
    return -1;
}

QChar charOf(int pair) {
    if (pair >= 0 && pair <= 91) return QChar(char16_t(35 + pair));
    if (pair >= 92 && pair <= 99) return QChar(HighPairs[pair - 92]);
    return QChar();
}

Bars layout(const QString& text, double wide) {
    Bars out;
    double x = 0;
    auto bar = [&](double w) {
        out.bars.push_back({x, w});
        x += w;
    };
    auto space = [&](double w) { x += w; };
    for (QChar c : text) {
        if (c == QLatin1Char('!')) {
            bar(1), space(1), bar(1), space(1);
        } else if (c == QLatin1Char('"')) {
            bar(wide), space(1), bar(1);
        } else if (const int pair = pairOf(c); pair >= 0) {
            const bool* bars = Pattern[pair / 10];
            const bool* spaces = Pattern[pair % 10];
            // Tens digit in the bars, units digit in the spaces between them. With wide 3, each
            // digit takes 3 + 2 * 3 = 9 modules, a pair 18.
            for (int i = 0; i < 5; ++i) {
                bar(bars[i] ? wide : 1);
                space(spaces[i] ? wide : 1);
            }
        }
    }
    out.width = x;
    return out;
}

}  // namespace kzreport::i2of5
