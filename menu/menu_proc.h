#pragma once
// Small pieces the procedures and panels of the main menu share.
#include <QString>

namespace menuproc {

// The text without its trailing blanks (the right-trim of the stored fixed-width texts).
inline QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

}  // namespace menuproc
