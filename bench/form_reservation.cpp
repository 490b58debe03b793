// The form reservation with 10,000 free forms and the lowest one held by another station, in one
// run against the plain statement:
//   reservation: PDECPRC25 through the database layer (the taxpayer's turn, the lowest free form
//                not held, its three rows, the commit), the lowest form held the whole time;
//   taking     : its choice of the form alone, in plain libpq: the locking read of the lowest
//                free form not held, its update, the commit;
//   plain      : the plain locking read of every free form (what a reservation read before held
//                forms were passed over), its update of the first, the commit; nothing held,
//                since one held form stops it.
// Each figure is the mean time of one reservation; the forms reserved are put back between rounds.
// A database of its own is made from the schema files on the server of the PG* environment.
//   form_reservation [--smoke] [--forms N] [--reservations N]
#include "bench/bench_db.h"
#include "invoices/form_reservation.h"
#include "runtime/db/kz_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

const char* const Prf = "12.345.678/0001-95";
const char* const Taxpayer = "11.222.333/0001-81";

void putBack(PGconn* c) {
    bench::exec(c, "UPDATE frmtrn01 SET cfc_utiliz = 'NAO' WHERE cfc_utiliz = 'SIM'; DELETE FROM frmtrn02; "
                   "DELETE FROM dectrn07");
    bench::exec(c, "VACUUM ANALYZE frmtrn01");
}

// Milliseconds per call of fn, the best of rounds, the forms put back before each round.
template <typename Fn>
double perCall(PGconn* c, int calls, int rounds, Fn fn) {
    double best = 1e99;
    for (int r = 0; r < rounds; ++r) {
        putBack(c);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < calls; ++i) fn();
        best = std::min(best, t.nsecsElapsed() / 1e6 / calls);
    }
    return best;
}

void rawReserve(PGconn* c, const char* lockingRead) {
    bench::exec(c, "BEGIN");
    PGresult* r = PQexec(c, lockingRead);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0) {
        std::fprintf(stderr, "no form: %s\n", PQresultErrorMessage(r));
        std::exit(2);
    }
    const std::string form = PQgetvalue(r, 0, 3);
    PQclear(r);
    bench::exec(c, std::string("UPDATE FRMTRN01 SET cfc_utiliz = 'SIM' WHERE prf_cod = '") + Prf + "' AND cfc_num = " + form);
    bench::exec(c, "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    int forms = smoke ? 200 : 10000;
    int reservations = smoke ? 10 : 200;
    const int rounds = smoke ? 1 : 5;
    if (const int i = args.indexOf("--forms"); i > 0 && i + 1 < args.size()) forms = args[i + 1].toInt();
    if (const int i = args.indexOf("--reservations"); i > 0 && i + 1 < args.size()) reservations = args[i + 1].toInt();

    bench::SchemaDatabase db;
    PGconn* c = db.conn();
    bench::exec(c, std::string("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('") + Prf + "', 'VALE VERDE')");
    bench::exec(c, std::string("INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) SELECT '") + Prf +
                       "', n, 1, 'NAO', 'NAO' FROM generate_series(1, " + std::to_string(forms) + ") AS n");

    // The other station, holding the lowest free form.
    PGconn* other = bench::connect("");
    bench::exec(other, "BEGIN");
    bench::exec(other, "SELECT 1 FROM frmtrn01 WHERE cfc_num = 1 FOR UPDATE");

    // A warm-up reservation connects the layer and declares its statements.
    putBack(c);
    int32_t form = 0;
    int16_t found = 0;
    PDECPRC25(Prf, Taxpayer, 2026, 3, form, found);
    if (found != 1 || form != 2) {
        std::fprintf(stderr, "the warm-up reserved form %d (found %d), not form 2\n", form, found);
        return 1;
    }
    const double layer = perCall(c, reservations, rounds, [&] {
        PDECPRC25(Prf, Taxpayer, 2026, 3, form, found);
        if (found != 1 || form == 1) std::exit(1);
    });
    const std::string prefix =
        std::string(" SELECT cfc_utiliz, cfc_canc, tdf_cod, cfc_num, prf_cod FROM FRMTRN01 WHERE (prf_cod   = '") + Prf +
        "') AND ((cfc_utiliz = 'NAO') AND (cfc_canc = 'NAO')) ORDER BY prf_cod, cfc_num ";
    const std::string taking = prefix + " LIMIT 1 FOR UPDATE OF FRMTRN01 SKIP LOCKED ";
    const double take = perCall(c, reservations, rounds, [&] { rawReserve(c, taking.c_str()); });
    bench::exec(other, "ROLLBACK");
    const std::string plainRead = prefix + "   FOR UPDATE OF FRMTRN01 ";
    const double plain = perCall(c, reservations, rounds, [&] { rawReserve(c, plainRead.c_str()); });
    PQfinish(other);
    kzdatadc_mod::EndDatabaseLibrary();

    std::printf("form reservation, %d free forms, %d reservations a round, best of %d rounds\n", forms, reservations,
                rounds);
    std::printf("  PDECPRC25 through the layer, form 1 held     : %8.3f ms a reservation\n", layer);
    std::printf("  its choice of the form alone (libpq), held   : %8.3f ms\n", take);
    std::printf("  the plain locking read of every free form    : %8.3f ms (nothing held)\n", plain);
    std::printf("  ratio reservation / plain                    : %8.2fx\n", plain > 0 ? layer / plain : 0.0);
    return 0;
}
