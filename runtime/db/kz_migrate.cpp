/*
 * Brings a PostgreSQL database up to date by running the SQL files of a folder in name order and
 * recording each in kz_migrations. A run reads the folders, takes a database-wide lock, makes the
 * record table if it is missing, and then applies the schema files that have no record. Each file
 * shares one transaction with its record, so the table tells what a later run may skip. A database
 * that has tables but no record is first matched against the files' CREATE TABLE statements.
 * Failures travel as Error, and the lock is given back on the way out.
 */
#include "runtime/db/kz_migrate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <libpq-fe.h>

namespace kz::migrate {

// The text reads "file: message", or the message alone when no file is concerned, as with a failed
// BEGIN.
Error::Error(const QString& f, const QString& m)
    : std::runtime_error((f.isEmpty() ? m : f + ": " + m).toStdString()), file(f), message(m) {}

namespace {

// Two runs against one database (two run commands started at once) take turns.
constexpr const char* kLockKey = "7021964129";

struct SqlFile {
    QString name;
    QString text;
    QString sha256;
};

QList<SqlFile> readFolder(const QString& dir) {
    QList<SqlFile> files;
    // An empty path means no folder is wanted; a path that is given but missing is an error.
    if (dir.isEmpty()) return files;
    QDir d(dir);
    if (!d.exists()) throw Error(dir, QStringLiteral("folder not found"));
    QStringList names = d.entryList({QStringLiteral("*.sql")}, QDir::Files);
    // This is also the order of execution: "10_a.sql" sorts before "2_a.sql", so numbered names
    // need leading zeros.
    std::sort(names.begin(), names.end());  // plain character order, whatever the locale
    for (const QString& name : names) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) throw Error(name, QStringLiteral("cannot read the file"));
        // The hash covers the raw bytes, so even a changed line ending counts as a change.
        const QByteArray bytes = f.readAll();
        files.append({name, QString::fromUtf8(bytes),
                      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())});
    }
    return files;
}

// The text with comments, string literals and dollar-quoted bodies blanked out, so that what is
// left are the statements' own words.
QString statementWords(const QString& sql) {
    QString s = sql;
    // The closing tag must equal the opening one, so a $$ inside a $fn$ body does not end it.
    static const QRegularExpression dollar(QStringLiteral("\\$([A-Za-z_]*)\\$.*?\\$\\1\\$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    static const QRegularExpression lineComment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression blockComment(QStringLiteral("/\\*.*?\\*/"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    s.replace(lineComment, QStringLiteral(" "));
    s.replace(blockComment, QStringLiteral(" "));
    s.replace(dollar, QStringLiteral("''"));
    s.replace(quoted, QStringLiteral("''"));
    return s;
}

// A file must not end the transaction it runs in, or a failure further down would leave it half
// applied.
QString transactionControl(const QString& sql) {
    static const QRegularExpression control(
        QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|END|ABORT|START\\s+TRANSACTION|PREPARE\\s+TRANSACTION)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Splitting at semicolons works because bodies and literals are already blanked: a BEGIN
    // inside a $$ function body is not seen. Only a statement's first word counts, so "CREATE
    // TABLE t (a int); commit" yields COMMIT.
    for (const QString& statement : statementWords(sql).split(QLatin1Char(';'))) {
        const auto m = control.match(statement);
        if (m.hasMatch()) return m.captured(1).toUpper();
    }
    return {};
}

// Borrows the connection and never closes it. Failed statements throw Error, except in rollback().
class Session {
public:
    explicit Session(PGconn* c) : m_c(c) {}

    // Runs sql; a failure throws Error naming file.
    void command(const QString& sql, const QString& file = {}) { clear(run(sql, file)); }

    // Takes the first column of each row; a NULL arrives as an empty string.
    QStringList column(const QString& sql) {
        PGresult* r = run(sql, {});
        QStringList values;
        for (int i = 0; i < PQntuples(r); ++i) values << QString::fromUtf8(PQgetvalue(r, i, 0));
        clear(r);
        return values;
    }

    // A repeated key would keep the last row's value; the primary key of kz_migrations rules that
    // out for names of one kind.
    QHash<QString, QString> pairs(const QString& sql) {
        PGresult* r = run(sql, {});
        QHash<QString, QString> values;
        for (int i = 0; i < PQntuples(r); ++i)
            values.insert(QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)));
        clear(r);
        return values;
    }

    void record(const QString& kind, const SqlFile& f, const QString& how) {
        // These byte arrays must live until the call returns, since values holds only pointers
        // into them.
        const QByteArray k = kind.toUtf8(), n = f.name.toUtf8(), s = f.sha256.toUtf8(), h = how.toUtf8();
        const char* values[] = {k.constData(), n.constData(), s.constData(), h.constData()};
        PGresult* r = PQexecParams(m_c,
                                   "INSERT INTO kz_migrations (kind, file_name, sha256, how) VALUES ($1, $2, $3, $4)",
                                   4, nullptr, values, nullptr, nullptr, 0);
        // On failure check() frees the result before it throws, so the PQclear below runs only on
        // success.
        check(r, f.name);
        PQclear(r);
    }

    // Runs one file and its record in one transaction: all of it, or nothing.
    void applyFile(const QString& kind, const SqlFile& f) {
        // Refused before BEGIN, so there is nothing to undo.
        const QString control = transactionControl(f.text);
        if (!control.isEmpty())
            throw Error(f.name, QStringLiteral("holds %1: a file runs inside the transaction of its record and "
                                               "must not end it").arg(control));
        command(QStringLiteral("BEGIN"));
        try {
            command(f.text, f.name);
            // Asks the server's own state, whatever the word check found: anything but an open,
            // healthy transaction stops the run before a record is written.
            if (PQtransactionStatus(m_c) != PQTRANS_INTRANS)
                throw Error(f.name, QStringLiteral("ended the transaction it runs in"));
            record(kind, f, QStringLiteral("applied"));
            // Deferred constraints are checked only at COMMIT, so this too can fail because of the
            // file and carries its name.
            command(QStringLiteral("COMMIT"), f.name);
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Ignores the result and throws nothing, which lets catch blocks and the Unlock destructor
    // call it. It does nothing when no transaction is open.
    void rollback() {
        if (PQtransactionStatus(m_c) != PQTRANS_IDLE) PQclear(PQexec(m_c, "ROLLBACK"));
    }

private:
    // PQexec accepts many statements in one string, stops at the first failure and returns the
    // last result, so a whole file goes through in one call. The caller must clear the returned
    // result.
    PGresult* run(const QString& sql, const QString& file) {
        PGresult* r = PQexec(m_c, sql.toUtf8().constData());
        check(r, file);
        return r;
    }
    void check(PGresult* r, const QString& file) {
        const auto st = PQresultStatus(r);
        // An empty query counts as success, so a file holding only comments is applied and
        // recorded.
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
        // libpq returns a null result when it could not make one; the connection then holds the
        // message.
        QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_c)).trimmed();
        if (message.isEmpty()) message = QString::fromUtf8(PQerrorMessage(m_c)).trimmed();
        PQclear(r);
        throw Error(file, message);
    }
    static void clear(PGresult* r) { PQclear(r); }

    PGconn* m_c;
};

// Which leading schema files a database made without the migration table already holds: every
// file up to the last one whose tables are all present. Anything else present is an
// inconsistency that stops the run.
QList<SqlFile> filesToAdopt(const QList<SqlFile>& files, const QSet<QString>& existing) {
    enum class Has { NoTables, All, None, Part };
    QList<Has> has;
    int last = -1;
    for (int i = 0; i < files.size(); ++i) {
        const QStringList tables = createdTables(files[i].text);
        int present = 0;
        for (const QString& t : tables) present += existing.contains(t) ? 1 : 0;
        // The empty case must come first: with no tables, 0 present of 0 would count as All and
        // move last forward.
        const Has h = tables.isEmpty()            ? Has::NoTables
                      : present == tables.size() ? Has::All
                      : present == 0             ? Has::None
                                                 : Has::Part;
        has.append(h);
        if (h == Has::All) last = i;
    }
    QList<SqlFile> adopted;
    for (int i = 0; i < files.size(); ++i) {
        // Checked for files after the last complete one too, since running such a file would meet
        // tables that already exist.
        if (has[i] == Has::Part)
            throw Error(files[i].name, QStringLiteral("only some of its tables exist in this database, which has no "
                                                      "record of the files applied to it; nothing was changed"));
        if (i <= last && has[i] == Has::None)
            throw Error(files[i].name, QStringLiteral("its tables are missing although those of later files exist, "
                                                      "in a database without a record of the files applied to it; "
                                                      "nothing was changed"));
        if (i <= last) adopted.append(files[i]);
    }
    return adopted;
}

}  // namespace

// Unquoted names are lowered as PostgreSQL folds them, and quoted ones keep their case, so both
// compare directly with pg_tables: public.Orders gives orders, "Orders" stays Orders.
QStringList createdTables(const QString& sql) {
    static const QRegularExpression create(
        QStringLiteral("\\bCREATE\\s+(?:UNLOGGED\\s+)?TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(?:public\\.)?"
                       "(?:\"([^\"]+)\"|([A-Za-z_][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    auto it = create.globalMatch(statementWords(sql));
    while (it.hasNext()) {
        const auto m = it.next();
        tables << (m.captured(1).isEmpty() ? m.captured(2).toLower() : m.captured(1));
    }
    return tables;
}

// Needs an open, idle connection. When a file fails, those before it stay applied and recorded,
// and the next run resumes at the failed one.
Result run(pg_conn* conn, const Options& opts) {
    if (!conn || PQstatus(conn) != CONNECTION_OK) throw Error({}, QStringLiteral("no database connection"));
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        throw Error({}, QStringLiteral("the connection has a transaction open"));
    // Read before the database is touched, so a missing folder or unreadable file stops the run
    // with nothing changed.
    const QList<SqlFile> schema = readFolder(opts.schemaDir);
    const QList<SqlFile> demo = readFolder(opts.demoDir);

    Session db(conn);
    Result result;
    db.command(QStringLiteral("SET client_min_messages = warning"));
    // Waits for the other run to finish. The lock belongs to the session, so the COMMITs and
    // ROLLBACKs below do not release it; the record must be read after this point to include the
    // other run's work.
    db.command(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(QLatin1String(kLockKey)));
    // Rolls back first because an aborted transaction would refuse the unlock statement. Errors
    // are swallowed, since a throw from a destructor during unwinding would end the program.
    struct Unlock {
        Session& db;
        ~Unlock() {
            db.rollback();
            try {
                db.command(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(QLatin1String(kLockKey)));
            } catch (...) {
            }
        }
    } unlock{db};

    // to_regclass gives NULL for an unknown table instead of failing, and a boolean arrives as "t"
    // or "f".
    const bool recorded = db.column(QStringLiteral("SELECT to_regclass('public.kz_migrations') IS NOT NULL")).value(0) ==
                          QLatin1String("t");
    if (!recorded) {
        const QStringList tables =
            db.column(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'"));
        result.newDatabase = tables.isEmpty();
        const QList<SqlFile> adopted =
            result.newDatabase ? QList<SqlFile>{} : filesToAdopt(schema, QSet<QString>(tables.begin(), tables.end()));
        // The table and the adopted records commit together. An empty table left behind by a
        // failure would make the next run skip adoption and run every file against existing
        // tables.
        db.command(QStringLiteral("BEGIN"));
        try {
            db.command(QStringLiteral(
                "CREATE TABLE kz_migrations ("
                " kind       varchar(6)   NOT NULL,"  // 'schema' or 'demo'
                " file_name  varchar(200) NOT NULL,"
                " sha256     char(64)     NOT NULL,"  // of the file as it ran
                " how        varchar(7)   NOT NULL,"  // 'applied', or 'adopted' (found present)
                " applied_at timestamp with time zone NOT NULL DEFAULT now(),"
                " PRIMARY KEY (kind, file_name))"));
            for (const SqlFile& f : adopted) {
                db.record(QStringLiteral("schema"), f, QStringLiteral("adopted"));
                result.adopted << f.name;
            }
            db.command(QStringLiteral("COMMIT"));
        } catch (...) {
            db.rollback();
            throw;
        }
    }

    // Read after adoption, so adopted files count as done.
    const QHash<QString, QString> done =
        db.pairs(QStringLiteral("SELECT file_name, sha256 FROM kz_migrations WHERE kind = 'schema'"));
    QSet<QString> inFolder;
    for (const SqlFile& f : schema) {
        inFolder.insert(f.name);
        const auto it = done.constFind(f.name);
        if (it == done.constEnd()) continue;
        // A changed file only warns; its record keeps the hash of the text that ran, so the
        // warning returns on each run while they differ.
        if (it.value() != f.sha256)
            result.warnings << QStringLiteral("%1 was changed after it was applied to this database; the change "
                                              "did not run (a change to the schema goes into a new file)")
                                   .arg(f.name);
    }
    for (auto it = done.constBegin(); it != done.constEnd(); ++it)
        if (!inFolder.contains(it.key()))
            result.warnings << QStringLiteral("%1 was applied to this database but is not in the schema folder")
                                   .arg(it.key());

    for (const SqlFile& f : schema) {
        if (done.contains(f.name)) continue;
        db.applyFile(QStringLiteral("schema"), f);
        result.applied << f.name;
    }
    // Demo files run only when this run found no tables in the public schema, and after all schema
    // files, whose tables they can then use.
    if (result.newDatabase) {
        for (const SqlFile& f : demo) {
            db.applyFile(QStringLiteral("demo"), f);
            result.demo << f.name;
        }
    }
    return result;
}

}  // namespace kz::migrate
