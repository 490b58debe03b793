#pragma once
// Schema migrations of the central database. The files of the schema folder run once each, in
// name order, each in its own transaction together with its record in the table kz_migrations, so
// a newer version adds its files to an existing database in place and a file that fails leaves
// nothing behind. Demo rows load once, into a database that was empty when the run began.
//
// A database made before the migration table existed (its tables created file by file without a
// record) is adopted: the leading files whose tables are all present are recorded as they stand,
// the rest run as usual. A file whose tables are only partly there stops the run: nothing is
// dropped, and someone has to look.
//
// Used by the run command (through the small kzdbmigrate tool) and by the test harness.
#include <QString>
#include <QStringList>
#include <stdexcept>

struct pg_conn;

namespace kz::migrate {

// The table that records the files; kept out of the application's tables.
inline constexpr const char* kTable = "kz_migrations";

struct Options {
    QString schemaDir;  // the *.sql files of the schema, applied in name order
    QString demoDir;    // the *.sql files of demo rows; empty: never load demo rows
};

struct Result {
    bool newDatabase = false;  // no table at all when the run began
    QStringList adopted;       // files recorded as already present (adoption)
    QStringList applied;       // schema files run now, in order
    QStringList demo;          // demo files loaded now, in order
    QStringList warnings;      // e.g. a recorded file that was edited afterwards
};

// A failed run: which file, and the server's message. The failing file's transaction was rolled
// back and it is not recorded; files before it stay applied, files after it did not run.
class Error : public std::runtime_error {
public:
    Error(const QString& file, const QString& message);
    QString file;
    QString message;
};

// Brings the database behind conn up to the files of opts (see the top of this header). The
// connection must be idle (no open transaction). Throws Error.
Result run(pg_conn* conn, const Options& opts);

// The tables a file creates (CREATE TABLE names, lower case), as adoption checks them.
QStringList createdTables(const QString& sql);

}  // namespace kz::migrate
