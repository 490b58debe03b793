#pragma once
// A benchmark that meets a message box has gone astray: it says which and ends, instead of
// waiting for a click that never comes.
#include "runtime/core/kz_seams.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

inline void refuseMessageBoxes() {
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) -> int {
        std::fprintf(stderr, "unexpected message box: %s\n", qPrintable(r.text));
        std::exit(8);
    });
}

}  // namespace bench
