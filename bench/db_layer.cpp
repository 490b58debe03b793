// Our database layer against raw libpq on the same server, in one run:
//  (a) single-row prepared selects by key; (b) one select of many rows walked by fetch-next
//  (the whole walk of 100,000 rows); (c) the first row of "SELECT ... ORDER BY key" over a table
//  of 1,000,000 rows with no other restriction, against a raw "... LIMIT 1"; (d) the connect.
// Each side reads the same columns into the same kinds of values; best of several rounds.
// Works in the database PGDATABASE names ("postgres" when it names none), on the server of the PG*
// environment. --smoke runs a tiny size.
#include "bench/bench_db.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

PGconn* rawConnect() {
    PGconn* c = PQconnectdb("");
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "raw connect failed: %s\n", PQerrorMessage(c));
        std::exit(2);
    }
    return c;
}

void rawExec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(2);
    }
    PQclear(r);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int selects = smoke ? 200 : 10000;
    const int rows = smoke ? 2000 : 100000;
    const int bigRows = smoke ? 5000 : 1000000;
    const int firsts = smoke ? 20 : 500;
    const int rounds = smoke ? 1 : 15;
    const int connects = smoke ? 5 : 200;
    bench::useDatabase(qEnvironmentVariableIsEmpty("PGDATABASE") ? std::string("postgres") : qgetenv("PGDATABASE").toStdString());

    PGconn* raw = rawConnect();
    const std::string table = "kzbench_" + std::to_string(::getpid());
    rawExec(raw, "CREATE TABLE " + table + " (cod integer PRIMARY KEY, nom varchar(60), val numeric(15,4))");
    rawExec(raw, "INSERT INTO " + table + " SELECT g, 'nome ' || g, g * 1.25 FROM generate_series(1," +
                     std::to_string(rows) + ") g");
    rawExec(raw, "ANALYZE " + table);
    const std::string big = table + "_big";
    rawExec(raw, "CREATE TABLE " + big + " (cod integer PRIMARY KEY, nom varchar(60), val numeric(15,4))");
    rawExec(raw, "INSERT INTO " + big + " SELECT g, 'nome ' || g, g * 1.25 FROM generate_series(1," +
                     std::to_string(bigRows) + ") g");
    rawExec(raw, "ANALYZE " + big);
    rawExec(raw, "BEGIN");

    const std::string one = "SELECT cod, nom, val FROM " + table + " WHERE cod = $1";
    const std::string all = "SELECT cod, nom, val FROM " + table + " ORDER BY cod";
    rawExec(raw, "PREPARE raw_one AS " + one);  // warm the plan cache alike on both sides
    PGresult* p1 = PQprepare(raw, "r1", one.c_str(), 0, nullptr);
    PQclear(p1);
    PGresult* p2 = PQprepare(raw, "r2", all.c_str(), 0, nullptr);
    PQclear(p2);
    const std::string first = "SELECT cod, nom, val FROM " + big + " ORDER BY cod";
    PGresult* p3 = PQprepare(raw, "r3", (first + " LIMIT 1").c_str(), 0, nullptr);
    PQclear(p3);

    kz::Stmt sOne("BENCH", "B001");
    sOne.declare(false, QString::fromStdString("SELECT cod, nom, val FROM " + table + " WHERE cod = ?"));
    kz::Stmt sAll("BENCH", "B002");
    sAll.declare(false, QString::fromStdString("SELECT cod, nom, val FROM " + table + " ORDER BY cod"));
    kz::Stmt sFirst("BENCH", "B003");
    sFirst.declare(false, QString::fromStdString(first));

    long long sink = 0;
    qint64 bestRawA = -1, bestOurA = -1, bestRawB = -1, bestOurB = -1, bestRawC = -1, bestOurC = -1;
    const auto best = [](qint64& b, qint64 v) { if (b < 0 || v < b) b = v; };
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        // (a) raw
        t.start();
        for (int i = 0; i < selects; ++i) {
            const std::string key = std::to_string(i % rows + 1);
            const char* vals[1] = {key.c_str()};
            PGresult* r = PQexecPrepared(raw, "r1", 1, vals, nullptr, nullptr, 0);
            if (PQntuples(r) > 0) {
                sink += std::atol(PQgetvalue(r, 0, 0));
                sink += QString::fromUtf8(PQgetvalue(r, 0, 1)).size();
                sink += std::string(PQgetvalue(r, 0, 2)).size();
            }
            PQclear(r);
        }
        best(bestRawA, t.nsecsElapsed());
        // (a) ours
        t.start();
        for (int i = 0; i < selects; ++i) {
            sOne.setLong(1, i % rows + 1);
            if (sOne.fetchFirst() == 0) {
                sink += sOne.longValue(1);
                sink += sOne.text(2).size();
                sink += sOne.currency(3).raw() != 0;
            }
        }
        best(bestOurA, t.nsecsElapsed());
        // (b) raw
        t.start();
        {
            PGresult* r = PQexecPrepared(raw, "r2", 0, nullptr, nullptr, nullptr, 0);
            const int n = PQntuples(r);
            for (int i = 0; i < n; ++i) {
                sink += std::atol(PQgetvalue(r, i, 0));
                sink += QString::fromUtf8(PQgetvalue(r, i, 1)).size();
                sink += std::string(PQgetvalue(r, i, 2)).size();
            }
            PQclear(r);
        }
        best(bestRawB, t.nsecsElapsed());
        // (b) ours
        t.start();
        for (int16_t st = sAll.fetchFirst(); st == 0; st = sAll.fetchNext()) {
            sink += sAll.longValue(1);
            sink += sAll.text(2).size();
            sink += sAll.currency(3).raw() != 0;
        }
        best(bestOurB, t.nsecsElapsed());
        sAll.release();
        // (c) raw
        t.start();
        for (int i = 0; i < firsts; ++i) {
            PGresult* r = PQexecPrepared(raw, "r3", 0, nullptr, nullptr, nullptr, 0);
            if (PQntuples(r) > 0) {
                sink += std::atol(PQgetvalue(r, 0, 0));
                sink += QString::fromUtf8(PQgetvalue(r, 0, 1)).size();
            }
            PQclear(r);
        }
        best(bestRawC, t.nsecsElapsed());
        // (c) ours
        t.start();
        for (int i = 0; i < firsts; ++i) {
            if (sFirst.fetchFirst() == 0) {
                sink += sFirst.longValue(1);
                sink += sFirst.text(2).size();
            }
        }
        best(bestOurC, t.nsecsElapsed());
        sFirst.release();  // as its window does when it closes
    }
    rawExec(raw, "COMMIT");
    kzdatadc_mod::EndDatabaseLibrary();
    rawExec(raw, "DROP TABLE " + table);
    rawExec(raw, "DROP TABLE " + big);
    PQfinish(raw);

    // (d) the connect, each side the median of many: raw libpq's waiting connect with the session's
    // settings sent after it, against our layer's (its settings read, libpq's connect on a thread
    // of its own while the caller waits, the same session settings).
    const std::string session = "SET idle_in_transaction_session_timeout = 0; SET statement_timeout = 0; "
                                "SET DateStyle = 'ISO, YMD'; SET client_encoding = 'UTF8'; SET lock_timeout = 5000";
    std::vector<qint64> rawConnects, ourConnects;
    kzcsgral_MOD::EnsureConnected();
    for (int i = 0; i < connects; ++i) {
        // Each side's connect comes right after one connection ended, as the other side's does.
        kzdata::KZ_DB_Disconnect(kzmdlcon_MOD::ConnectionId);
        QElapsedTimer t;
        t.start();
        PGconn* c = rawConnect();
        rawExec(c, session);
        rawConnects.push_back(t.nsecsElapsed());
        PQfinish(c);
        t.start();
        const int16_t rc = kzdata::KZ_DB_Connect(QStringLiteral("Default"), kzmdlcon_MOD::ConnectionId);
        ourConnects.push_back(t.nsecsElapsed());
        if (rc != kzdata::RC_OK) {
            std::fprintf(stderr, "connect failed\n");
            return 2;
        }
    }
    kzdatadc_mod::EndDatabaseLibrary();
    const auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const qint64 rawConnect = median(rawConnects), ourConnect = median(ourConnects);

    std::printf("(a) %d single-row prepared selects: raw libpq %.1f ms, our layer %.1f ms, ratio %.3f\n", selects,
                bestRawA / 1e6, bestOurA / 1e6, double(bestOurA) / double(bestRawA));
    std::printf("(b) select of %d rows walked by fetch-next: raw libpq %.1f ms, our layer %.1f ms, ratio %.3f\n", rows,
                bestRawB / 1e6, bestOurB / 1e6, double(bestOurB) / double(bestRawB));
    std::printf("(c) first row of ORDER BY key over %d rows, %d times: raw libpq LIMIT 1 %.2f ms, our layer %.2f ms, "
                "ratio %.3f\n",
                bigRows, firsts, bestRawC / 1e6, bestOurC / 1e6, double(bestOurC) / double(bestRawC));
    std::printf("(d) the connect, median of %d: raw libpq %.2f ms, our layer %.2f ms, ratio %.3f\n", connects,
                rawConnect / 1e6, ourConnect / 1e6, double(ourConnect) / double(rawConnect));
    std::printf("targets: (a) and (b) at most 1.15, (c) at most 3 (checksum %lld)\n", sink);
    return 0;
}
