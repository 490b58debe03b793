#pragma once
// A throwaway database for a benchmark: created on the server of the PG* environment, given the
// system's schema (db/schema, in name order), dropped at the end.
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <unistd.h>

namespace bench {

inline PGconn* connect(const std::string& conninfo) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "connect failed: %s\n", PQerrorMessage(c));
        std::exit(2);
    }
    return c;
}

inline void exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%.200s: %s\n", sql.c_str(), PQresultErrorMessage(r));
        std::exit(2);
    }
    PQclear(r);
}

// Names the database for both sides of a benchmark: the system's connection takes it from this
// program's INI (section Database, key ConnInfo) as every program of the system does, the
// benchmark's own libpq connections from PGDATABASE; the server, role and password file come from
// the PG* environment of scripts/with-pg.sh. The runs the benchmark starts of itself read the same.
inline void useDatabase(const std::string& name) {
    qputenv("PGDATABASE", QByteArray::fromStdString(name));
    if (!kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), QStringLiteral("Database"), QStringLiteral("ConnInfo"),
                                QStringLiteral("dbname=") + QString::fromStdString(name))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(kz_stdfu_mod::ProgramIniFile()));
        std::exit(2);
    }
}

class SchemaDatabase {
public:
    SchemaDatabase() : m_name("kzbench_" + std::to_string(::getpid())) {
        PGconn* admin = connect("dbname=postgres");
        exec(admin, "CREATE DATABASE " + m_name + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
        PQfinish(admin);
        useDatabase(m_name);
        m_conn = connect("");
        const QDir dir(QStringLiteral(KZ_SOURCE_DIR "/db/schema"));
        for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            file.open(QIODevice::ReadOnly);
            exec(m_conn, file.readAll().toStdString());
        }
    }
    ~SchemaDatabase() {
        PQfinish(m_conn);
        PGconn* admin = connect("dbname=postgres");
        exec(admin, "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
        PQfinish(admin);
    }
    PGconn* conn() const { return m_conn; }

private:
    std::string m_name;
    PGconn* m_conn = nullptr;
};

}  // namespace bench
