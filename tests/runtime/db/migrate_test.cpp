// The schema migrations on a real server: a newer version adds its files to a database in use and
// keeps its rows, a failing file leaves nothing behind, a database made before the record existed
// is adopted, and demo rows go into new databases only.
#include "runtime/db/kz_migrate.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <libpq-fe.h>

namespace {

// KZ_SOURCE_DIR must expand to a string literal, since it is joined to the rest of the path at
// compile time. The tests read the schema files of the source tree, so a file added there takes
// part at once.
const QString kSchema = QStringLiteral(KZ_SOURCE_DIR "/db/schema");
const QString kDemo = QStringLiteral(KZ_SOURCE_DIR "/db/demo");

// Sorts by character code, whatever order QDir lists in. The tests compare whole lists against
// this result, so the order of the names matters as much as the names.
QStringList sqlFiles(const QString& dir) {
    QStringList names = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files);
    std::sort(names.begin(), names.end());
    return names;
}

// One empty database per test, dropped after it.
class Migrations : public ::testing::Test {
protected:
    void exec(const QString& sql) { m_db.exec(sql); }
    QString value(const QString& sql) { return m_db.value(sql); }
    // to_regclass gives NULL for a missing table where a cast to regclass would raise an error, so
    // absence is read as a plain false. An unquoted name is folded to lower case.
    bool tableExists(const QString& table) {
        return value(QStringLiteral("SELECT to_regclass('public.%1') IS NOT NULL").arg(table)) == QLatin1String("t");
    }
    // The names are joined with blanks and split again, so no file name may contain one.
    // SkipEmptyParts turns an empty text into an empty list rather than a list of one empty name.
    QStringList recorded(const QString& how = QStringLiteral("applied")) {
        return value(QStringLiteral("SELECT string_agg(file_name, ' ' ORDER BY file_name) FROM kz_migrations"
                                    " WHERE kind = 'schema' AND how = '%1'")
                         .arg(how))
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    // A schema folder of its own: today's files plus the test's.
    QString schemaWith(const QList<QPair<QString, QString>>& extra) {
        // The folder is the same for each call within a test. An extra file from an earlier call
        // stays there until a later call writes the same name again.
        const QString dir = m_tmp.path() + QStringLiteral("/schema");
        QDir().mkpath(dir);
        for (const QString& f : sqlFiles(kSchema)) {
            // QFile::copy refuses to overwrite, so without this a second call would keep a schema
            // file that the test had changed.
            QFile::remove(dir + QLatin1Char('/') + f);
            QFile::copy(kSchema + QLatin1Char('/') + f, dir + QLatin1Char('/') + f);
        }
        // Written after the copies, so an extra file named like a schema file replaces it.
        for (const auto& [name, text] : extra) write(dir + QLatin1Char('/') + name, text);
        return dir;
    }
    // Returns void because ASSERT_TRUE needs it. A failed open ends only this function, and the
    // caller carries on.
    static void write(const QString& path, const QString& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // What the run command did before the record existed: every file run as it stood.
    void applyWithoutRecord(const QStringList& files, const QString& dir = kSchema) {
        // The files run in the order given, not sorted, so the caller must list a file after those
        // it depends on.
        for (const QString& name : files) {
            QFile f(dir + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            exec(QString::fromUtf8(f.readAll()));
        }
    }

    // Must stay declared before m_conn, which is initialised from it; members are initialised in
    // order of declaration.
    kztest::OwnDatabase m_db;
    PGconn* m_conn = m_db.conn();
    QTemporaryDir m_tmp;
};

const QString kTaxpayer = QStringLiteral(
    "INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('12.345.678/0001-95', '111.444.777-35', 'ROW OF A USER')");

TEST_F(Migrations, NewerVersionRunsOnlyItsNewFileAndKeepsTheRows) {
    const auto first = kz::migrate::run(m_conn, {kSchema, QString()});
    EXPECT_TRUE(first.newDatabase);
    EXPECT_EQ(first.applied, sqlFiles(kSchema));
    EXPECT_TRUE(first.adopted.isEmpty());
    exec(kTaxpayer);

    // The prefix 990 sorts after today's files, so the new file can alter a table that they
    // create.
    const QString newer = schemaWith({{QStringLiteral("990_newer.sql"),
                                       QStringLiteral("ALTER TABLE cadtrn04 ADD COLUMN usr_extra varchar(10) NOT NULL DEFAULT 'x';\n"
                                                      "CREATE TABLE kztest_newer (a integer);\n")}});
    const auto second = kz::migrate::run(m_conn, {newer, kDemo});
    EXPECT_FALSE(second.newDatabase);
    EXPECT_EQ(second.applied, QStringList{QStringLiteral("990_newer.sql")});
    EXPECT_TRUE(second.demo.isEmpty());  // not into a database in use
    EXPECT_TRUE(second.warnings.isEmpty()) << second.warnings.join('\n').toStdString();
    // The row was inserted before the column existed and takes its default, which gives "ROW OF A
    // USER/x".
    EXPECT_EQ(value("SELECT usr_rsocial || '/' || usr_extra FROM cadtrn04"), "ROW OF A USER/x");
    EXPECT_EQ(value("SELECT count(*) FROM webusr"), "0");  // no demo rows crept in
    EXPECT_EQ(recorded(), sqlFiles(newer));

    const auto third = kz::migrate::run(m_conn, {newer, QString()});
    EXPECT_TRUE(third.applied.isEmpty());
    EXPECT_EQ(value("SELECT count(*) FROM cadtrn04"), "1");
}

TEST_F(Migrations, AFileThatFailsLeavesNothingBehindAndIsNotRecorded) {
    struct Case {
        const char* what;
        QString text;
        QString message;  // part of the error
    };
    // Each text begins with statements that work, so that a missing rollback would show. The
    // COMMIT in the second case would make kztest_bad permanent if it reached the server inside
    // the run's transaction. The last value of the third case has 21 characters.
    const QList<Case> cases = {
        {"an error after statements that worked",
         "CREATE TABLE kztest_bad (a integer);\n"
         "INSERT INTO cadtrn04 (prf_cod, usr_cnpj) VALUES ('X', 'FROM A BAD FILE');\n"
         "ALTER TABLE cadtrn04 ADD COLUMN usr_bad integer;\n"
         "SELECT no_such_column FROM kztest_bad;\n",
         "no_such_column"},
        {"a commit of its own",
         "CREATE TABLE kztest_bad (a integer);\n"
         "INSERT INTO cadtrn04 (prf_cod, usr_cnpj) VALUES ('X', 'FROM A BAD FILE');\n"
         "COMMIT;\n"
         "CREATE TABLE kztest_bad2 (a integer);\n",
         "COMMIT"},
        {"a value too long for its column",
         "CREATE TABLE kztest_bad (a integer);\n"
         "INSERT INTO cadtrn04 (prf_cod, usr_cnpj) VALUES ('X', 'FROM A BAD FILE');\n"
         "INSERT INTO cadtrn04 (prf_cod, usr_cnpj) VALUES ('X', '123456789012345678901');\n",
         "too long"},
    };
    // Run once for all cases: each case relies on the one before it having left the database as it
    // was, which the checks at the end of the loop body confirm.
    kz::migrate::run(m_conn, {kSchema, QString()});
    exec(kTaxpayer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = schemaWith({{QStringLiteral("990_bad.sql"), c.text},
                                        {QStringLiteral("995_after.sql"), QStringLiteral("CREATE TABLE kztest_after (a integer);")}});
        try {
            kz::migrate::run(m_conn, {dir, QString()});
            // Does not stop the test, so the state of the database is still checked after a run
            // that wrongly succeeds.
            ADD_FAILURE() << "the run went through";
        } catch (const kz::migrate::Error& e) {
            EXPECT_EQ(e.file, "990_bad.sql");
            EXPECT_TRUE(e.message.contains(c.message)) << e.message.toStdString();
        }
        EXPECT_FALSE(tableExists("kztest_bad"));
        EXPECT_FALSE(tableExists("kztest_bad2"));
        EXPECT_FALSE(tableExists("kztest_after"));  // nothing after the failing file runs
        EXPECT_EQ(value("SELECT count(*) FROM information_schema.columns WHERE column_name = 'usr_bad'"), "0");
        // A row left by a bad file would join the list as ",FROM A BAD FILE", so this checks both
        // that the old row stayed and that no new one came.
        EXPECT_EQ(value("SELECT string_agg(usr_cnpj, ',') FROM cadtrn04"), "111.444.777-35");
        EXPECT_EQ(recorded(), sqlFiles(kSchema));
        // The connection is used again by the next case; a transaction left open or failed would
        // spoil its statements.
        EXPECT_EQ(PQtransactionStatus(m_conn), PQTRANS_IDLE);
    }

    // Once the file is put right, the next run applies it and the one after it.
    const QString fixed = schemaWith({{QStringLiteral("990_bad.sql"), QStringLiteral("CREATE TABLE kztest_bad (a integer);")},
                                      {QStringLiteral("995_after.sql"), QStringLiteral("CREATE TABLE kztest_after (a integer);")}});
    EXPECT_EQ(kz::migrate::run(m_conn, {fixed, QString()}).applied,
              (QStringList{QStringLiteral("990_bad.sql"), QStringLiteral("995_after.sql")}));
}

TEST_F(Migrations, ADatabaseOfThePreviousRunCommandIsAdoptedWithItsRows) {
    // The previous run command ran 000 and 010 and the demo rows, and kept no record.
    applyWithoutRecord({QStringLiteral("000_base.sql"), QStringLiteral("010_adm.sql")});
    applyWithoutRecord({QStringLiteral("010_adm.sql")}, kDemo);
    // Counted before the run, so the test holds however many demo users the file contains.
    const QString users = value("SELECT count(*) FROM webusr");

    const auto r = kz::migrate::run(m_conn, {kSchema, kDemo});
    EXPECT_FALSE(r.newDatabase);
    EXPECT_EQ(r.adopted, (QStringList{QStringLiteral("000_base.sql"), QStringLiteral("010_adm.sql")}));
    // mid(2) skips 000_base.sql and 010_adm.sql, which must therefore stay the first two names in
    // sorted order.
    EXPECT_EQ(r.applied, sqlFiles(kSchema).mid(2));
    EXPECT_TRUE(r.demo.isEmpty());
    EXPECT_EQ(value("SELECT count(*) FROM webusr"), users);
    EXPECT_EQ(recorded(QStringLiteral("adopted")), r.adopted);
    EXPECT_TRUE(tableExists("cadtrn04"));
    // The payment documents' own columns were added to the adopted table.
    EXPECT_EQ(value("SELECT count(*) FROM information_schema.columns WHERE table_name = 'rectrn01'"), "37");
}

TEST_F(Migrations, ADatabaseThatHoldsOnlyPartOfAFileIsLeftAlone) {
    // Only one table of 010_adm.sql is present, and in a shape of its own, so the file can be
    // neither adopted as done nor run as new.
    exec("CREATE TABLE admtrn00 (reg_num smallint PRIMARY KEY, reg_versao varchar(10));"
         "INSERT INTO admtrn00 VALUES (1, '1.0')");
    try {
        kz::migrate::run(m_conn, {kSchema, kDemo});
        ADD_FAILURE() << "the run went through";
    } catch (const kz::migrate::Error& e) {
        EXPECT_EQ(e.file, "010_adm.sql");
    }
    // Not even the record table stays behind, so the refused run leaves no trace that a later run
    // could misread.
    EXPECT_FALSE(tableExists("kz_migrations"));
    EXPECT_FALSE(tableExists("admtrn01"));
    EXPECT_EQ(value("SELECT reg_versao FROM admtrn00"), "1.0");
}

TEST_F(Migrations, DemoRowsLoadOnceIntoANewDatabase) {
    const auto first = kz::migrate::run(m_conn, {kSchema, kDemo});
    EXPECT_TRUE(first.newDatabase);
    EXPECT_EQ(first.demo, sqlFiles(kDemo));
    EXPECT_NE(value("SELECT count(*) FROM webusr"), "0");

    // Loading the demo rows a second time would bring this user back, so a count of 0 below proves
    // that they were not loaded again.
    exec("DELETE FROM webusr WHERE usrw_cod = 3");  // a user's change
    const auto again = kz::migrate::run(m_conn, {kSchema, kDemo});
    EXPECT_TRUE(again.applied.isEmpty());
    EXPECT_TRUE(again.demo.isEmpty());
    EXPECT_EQ(value("SELECT count(*) FROM webusr WHERE usrw_cod = 3"), "0");
}

TEST_F(Migrations, AnEditedLandedFileIsReportedNotRun) {
    kz::migrate::run(m_conn, {kSchema, QString()});
    const QString dir = schemaWith({});
    // The new text would drop a table if it ran, so cadtrn04 still existing shows that the edited
    // file was not executed.
    write(dir + QStringLiteral("/020_registers.sql"), QStringLiteral("DROP TABLE cadtrn04;"));
    const auto r = kz::migrate::run(m_conn, {dir, QString()});
    EXPECT_TRUE(r.applied.isEmpty());
    // ASSERT rather than EXPECT, because the next check reads the first warning and must not run
    // on an empty list.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].startsWith("020_registers.sql"));
    EXPECT_TRUE(tableExists("cadtrn04"));
}

TEST(MigrationFiles, CreatedTablesAreReadFromTheStatementsOnly) {
    // Needs no database, as the function works on text alone. Lower_Me comes back as lower_me, as
    // the server folds unquoted names; public.kept loses its schema; the names in the comment, the
    // quoted text and the dollar-quoted body are passed over.
    EXPECT_EQ(kz::migrate::createdTables("-- CREATE TABLE in_a_comment (a int);\n"
                                         "create table Lower_Me (a int); CREATE TABLE IF NOT EXISTS public.kept (b int);\n"
                                         "INSERT INTO x VALUES ('CREATE TABLE in_a_text');\n"
                                         "DO $$BEGIN EXECUTE 'CREATE TABLE in_a_body (a int)'; END$$;"),
              (QStringList{QStringLiteral("lower_me"), QStringLiteral("kept")}));
}

}  // namespace
