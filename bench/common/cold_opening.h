#pragma once
// A cold child's one timed opening (see bench::coldChild): our side after the runtime has made its
// connection, the hand-written side after its own libpq connection, so that neither counts the
// connect. ours calls shown() the moment its window is shown and painted (before it closes it).
#include "bench/bench_db.h"
#include "bench/common/measure.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"

#include <functional>

namespace bench {

inline int timeColdOpening(const ColdChild& cold, const std::function<void(const std::function<void()>& shown)>& ours,
                           const std::function<void(PGconn*)>& plain) {
    KZ_DISP_MOD::OpenObjectCount = 1;  // a main window's count: closing the window ends nothing
    QElapsedTimer t;
    if (cold.side == QLatin1String("ours")) {
        kzcsgral_MOD::EnsureConnected(0);
        double ms = -1;
        t.start();
        ours([&] { ms = msSince(t); });
        kzdatadc_mod::EndDatabaseLibrary();
        if (ms < 0) return 1;
        printCold(ms);
        return 0;
    }
    PGconn* c = connect("");
    t.start();
    plain(c);
    printCold(msSince(t));
    PQfinish(c);
    return 0;
}

}  // namespace bench
