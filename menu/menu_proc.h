#pragma once
// Small pieces the procedures and panels of the main menu share.
#include "runtime/kz_axfun.h"

#include <QString>

namespace menuproc {

// The end every procedure shares: the mouse pointer goes back to the one saved at program start.
inline void EndProcedure() { KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer); }

// The text without its trailing blanks.
inline QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

}  // namespace menuproc
