// kzdbmigrate: brings a central database up to the schema files (and, into a new database, the
// demo rows). The run command calls it before it starts the program.
//   kzdbmigrate --schema db/schema [--demo db/demo] CONNINFO
#include "runtime/db/kz_migrate.h"

#include <QString>
#include <cstdio>
#include <libpq-fe.h>

namespace {
// Returns 2 so that main can pass it on as the exit status, apart from the 1 it gives when
// connecting or migrating fails.
int usage() {
    std::fputs("usage: kzdbmigrate --schema DIR [--demo DIR] CONNINFO\n", stderr);
    return 2;
}
void say(const char* what, const QStringList& files) {
    for (const QString& f : files) std::printf("%s %s\n", what, f.toUtf8().constData());
}
}  // namespace

int main(int argc, char** argv) {
    kz::migrate::Options opts;
    QString conninfo;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // An option given last, without its directory, fails this test and, as it starts with
        // "--", the next one too, so it ends in usage(). A second CONNINFO does the same.
        if ((a == QLatin1String("--schema") || a == QLatin1String("--demo")) && i + 1 < argc)
            (a == QLatin1String("--schema") ? opts.schemaDir : opts.demoDir) = QString::fromLocal8Bit(argv[++i]);
        else if (conninfo.isEmpty() && !a.startsWith(QLatin1String("--")))
            conninfo = a;
        else
            return usage();
    }
    if (opts.schemaDir.isEmpty() || conninfo.isEmpty()) return usage();

    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "kzdbmigrate: %s", PQerrorMessage(conn));
        // libpq hands back a connection object even when connecting failed, and it must still be
        // freed. Its error text already ends in a newline, so the format above adds none.
        PQfinish(conn);
        return 1;
    }
    int rc = 0;
    try {
        const kz::migrate::Result r = kz::migrate::run(conn, opts);
        say("adopted", r.adopted);
        say("applied", r.applied);
        say("demo rows", r.demo);
        for (const QString& w : r.warnings) std::fprintf(stderr, "kzdbmigrate: warning: %s\n", w.toUtf8().constData());
        // Said only when --demo was given and an existing database had schema files applied; a run
        // that changes nothing stays quiet.
        if (!r.newDatabase && !opts.demoDir.isEmpty() && !r.applied.isEmpty())
            std::printf("(demo rows load into a new database only)\n");
    } catch (const kz::migrate::Error& e) {
        std::fprintf(stderr, "kzdbmigrate: %s\n", e.what());
        // Only sets the status, so a failed migration still reaches PQfinish below.
        rc = 1;
    }
    PQfinish(conn);
    return rc;
}
