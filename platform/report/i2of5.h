#pragma once
// Interleaved 2 of 5 bars for the texts of the reports' bar-code font: "!" is the start pattern,
// the double quote the stop pattern, and every other character one pair of digits (00 to 91 at
// the character codes 35 to 126, 92 to 99 at "Ä", "Å", "Ç", "É", "Ñ", "Ö", "Ü", "á").
#include <QChar>
#include <QString>
#include <vector>

namespace kzreport::i2of5 {

// The digit pair a character stands for (0..99), or -1 for any other character.
int pairOf(QChar c);
// The character that stands for a digit pair (0..99).
QChar charOf(int pair);

// One dark bar: its left edge and width, in narrow modules from the text's left edge.
struct Bar {
    double x;
    double width;
};
struct Bars {
    std::vector<Bar> bars;
    double width = 0;  // the whole text's width in narrow modules
};

// The bars of a text, a wide element being wide times the narrow one. Characters that are not
// start, stop or a pair draw nothing.
Bars layout(const QString& text, double wide = 3.0);

}  // namespace kzreport::i2of5
