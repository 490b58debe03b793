#include "runtime/db/kz_db.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/db/kz_stmt.h"
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <libpq-fe.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

using kztest::boxes;

namespace {

class Database : public kztest::DbTest {
protected:
    void SetUp() override {
        kztest::DbTest::SetUp();
        kztest::exec("CREATE TABLE IF NOT EXISTS kzt_item (cod integer PRIMARY KEY, nom varchar(20), val numeric(15,4), dat date)");
        kztest::exec("TRUNCATE kzt_item");
    }
    void TearDown() override {
        // Leave no open transaction behind for the next test's truncation.
        kzdatadc_mod::EndDatabaseLibrary();
    }
};

// A password file (the owner's alone, as libpq wants it) in folder that gives every role a wrong
// password. Returns its path.
QString wrongPasswordFile(const QTemporaryDir& folder) {
    QFile file(folder.filePath("wrong.pgpass"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("*:*:*:*:not-the-password\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.fileName();
}

// A fresh cursor id per use, so each test declares its own statements.
QString cursorId(const char* base) {
    static int n = 0;
    return QStringLiteral("%1_%2").arg(base).arg(++n);
}

TEST_F(Database, FirstStatementConnectsAndLaterOnesReuseTheConnection) {
    kzdatadc_mod::EndDatabaseLibrary();
    const int before = kzdata::counters().connects;
    kz::Stmt a("TEST", cursorId("T1"));
    a.declare(false, "SELECT 1");
    EXPECT_EQ(a.fetchFirst(), 0);
    kz::Stmt b("TEST", cursorId("T2"));
    b.declare(false, "SELECT 2");
    EXPECT_EQ(b.fetchFirst(), 0);
    EXPECT_EQ(b.longValue(1), 2);
    EXPECT_EQ(kzdata::counters().connects, before + 1);
    EXPECT_EQ(kzdatadc_mod::Connected, -1);
}

TEST_F(Database, StatementsAreDeclaredOncePerRunAndPreparedOnce) {
    const QString id = cursorId("T00155");
    const int declarations = kzdata::counters().declarations;
    const int prepares = kzdata::counters().prepares;
    int sqlBuilt = 0;
    for (int opening = 0; opening < 3; ++opening) {  // the same window opened three times
        kz::Stmt s("TTEST", id);
        const bool declaredNow = s.declare(false, [&] {
            ++sqlBuilt;
            return QStringLiteral("SELECT nom FROM kzt_item WHERE cod = ?");
        });
        EXPECT_EQ(declaredNow, opening == 0);
        for (int run = 0; run < 2; ++run) {
            s.setLong(1, run);
            EXPECT_EQ(s.fetchFirst(), 101);
        }
        s.release();
    }
    EXPECT_EQ(sqlBuilt, 1);
    EXPECT_EQ(kzdata::counters().declarations, declarations + 1);
    EXPECT_EQ(kzdata::counters().prepares, prepares + 1);
}

TEST_F(Database, FetchWalksEveryRowThenReports101WithoutRaising) {
    kztest::exec("INSERT INTO kzt_item (cod, nom) VALUES (1,'um'),(2,'dois'),(3,'tres')");
    kz::Stmt s("TEST", cursorId("W1"));
    s.declare(false, "SELECT cod, nom FROM kzt_item WHERE cod >= ? ORDER BY cod");
    s.setLong(1, 2);
    QStringList seen;
    for (int16_t st = s.fetchFirst(); st == 0; st = s.fetchNext()) seen << s.text(2);
    EXPECT_EQ(seen, (QStringList{"dois", "tres"}));
    EXPECT_EQ(kzdatadc_mod::CallStatus, 101);
    EXPECT_EQ(s.fetchNext(), 101);  // asking again past the end stays at 101
    s.setLong(1, 99);
    EXPECT_EQ(s.fetchFirst(), 101);
    EXPECT_EQ(kzdatadc_mod::ErrorAction, 0);
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(Database, TextIsOnlyEverAParameter) {
    kz::Stmt s("TEST", cursorId("P1"));
    s.declare(false, "SELECT ?::text, length(?), 'literal ? stays'");
    const QStringList values = {"O'Brien", "100% \\ 'x' \"y\" ; DROP TABLE kzt_item; --", "ação ç É", "", "?"};
    for (const QString& v : values) {
        s.setText(1, v).setText(2, v);
        ASSERT_EQ(s.fetchFirst(), 0);
        EXPECT_EQ(s.text(1), v);
        EXPECT_EQ(s.longValue(2), v.size());
        EXPECT_EQ(s.text(3), "literal ? stays");
    }
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM pg_tables WHERE tablename = 'kzt_item'"), 1);
}

TEST_F(Database, DatesTravelAsIsoTextAndTheEmptyDateAsYearOne) {
    kz::Stmt s("TEST", cursorId("D1"));
    s.declare(false, "SELECT ?::text, ?::date");
    struct Case { kz::Date date; const char* text; };
    const Case cases[] = {{kz::Date(), "0001-01-01"},
                          {*kz::Date::fromYmd(2014, 8, 19), "2014-08-19"},
                          {*kz::Date::fromYmd(2014, 8, 19, 13, 45), "2014-08-19"},  // a date parameter drops the time
                          {*kz::Date::fromYmd(2000, 2, 29), "2000-02-29"},
                          {*kz::Date::fromYmd(999, 12, 31), "0999-12-31"}};
    for (const auto& c : cases) {
        s.setDate(1, c.date).setDate(2, c.date);
        ASSERT_EQ(s.fetchFirst(), 0);
        EXPECT_EQ(s.text(1), c.text);
        // Read back, the year-one date is the empty date again.
        EXPECT_EQ(s.date(2), c.date.dateOnly());
    }
    kz::Stmt t("TEST", cursorId("D2"));
    t.declare(false, "SELECT ?::text");
    struct DtCase { kz::Date value; const char* text; };
    const DtCase dts[] = {{*kz::Date::fromYmd(2014, 8, 19, 7, 5, 9), "2014-08-19 07:05:09"},
                          {kz::Date(), "0001-01-01 00:00:00"},
                          {*kz::Date::fromYmd(1899, 12, 29, 10, 0, 0), "0001-01-01 10:00:00"}};
    for (const auto& c : dts) {
        kzdatadc_mod::SetDateTimeParameter(t.handle(), 1, c.value, 0);
        ASSERT_EQ(t.fetchFirst(), 0);
        EXPECT_EQ(t.text(1), c.text);
    }
}

TEST_F(Database, CurrencyColumnsAreExactToTheTenThousandth) {
    kztest::exec("INSERT INTO kzt_item (cod, val) VALUES (1, 12345678901.2345), (2, -0.0001), (3, 0), (4, NULL), (5, 19.9)");
    kz::Stmt s("TEST", cursorId("C1"));
    s.declare(false, "SELECT val, ?::numeric(20,6) FROM kzt_item WHERE cod = ?");
    const int64_t expected[] = {123456789012345LL, -1, 0, 0, 199000};
    for (int cod = 1; cod <= 5; ++cod) {
        s.setDecimal(1, "0.00005").setLong(2, cod);
        ASSERT_EQ(s.fetchFirst(), 0);
        EXPECT_EQ(s.currency(1).raw(), expected[cod - 1]) << cod;
        EXPECT_EQ(s.currency(2).raw(), 1);  // half a ten-thousandth rounds up
    }
    kz::Stmt w("TEST", cursorId("C2"));
    w.declare(true, "UPDATE kzt_item SET val = ? WHERE cod = 3");
    w.setCurrency(1, kz::Money::fromRaw(-123456789));
    w.execute();
    EXPECT_EQ(w.rowCount(), 1);
    kz::CommitWork();
    EXPECT_EQ(kztest::queryValue("SELECT val FROM kzt_item WHERE cod = 3"), "-12345.6789");
}

// A whole number is read from a column's text as the C library reads it, whatever the text: the
// server's integers of every size and sign, and the texts of other columns read as numbers.
TEST_F(Database, WholeNumbersAreReadFromAnyColumnAsTheCLibraryReadsThem) {
    kz::Stmt s("TEST", cursorId("N1"));
    s.declare(false, "SELECT ?::text");
    for (const char* text : {"0", "7", "-7", "32767", "-32768", "65537", "123456789", "-123456789", "2147483647",
                             "-2147483648", "9999999999", "007", "-0", "12.7", "-12.7", " 42", "+5", "-", "", "1e3", "4x"}) {
        SCOPED_TRACE(text);
        s.setText(1, QString::fromLatin1(text));
        ASSERT_EQ(s.fetchFirst(), 0);
        EXPECT_EQ(s.shortValue(1), static_cast<int16_t>(std::atoi(text)));
        EXPECT_EQ(s.longValue(1), static_cast<int32_t>(std::atol(text)));
    }
    kz::Stmt n("TEST", cursorId("N2"));
    n.declare(false, "SELECT (-32768)::int2, 2147483647::int4, (-2147483648)::int4");
    ASSERT_EQ(n.fetchFirst(), 0);
    EXPECT_EQ(n.shortValue(1), -32768);
    EXPECT_EQ(n.longValue(2), 2147483647);
    EXPECT_EQ(n.longValue(3), INT32_MIN);
}

TEST_F(Database, MissingTableIsError999AndEndsTheProgramThroughTheHandler) {
    kz::Stmt s("TCADTRN99", cursorId("T9"));
    s.declare(false, "SELECT x FROM no_such_table");
    try {
        s.fetchFirst();
        FAIL() << "no error raised";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), 1060);
        EXPECT_TRUE(e.description().startsWith("Error code: -1 in 0 Text is: 'ERROR: relation \"no_such_table\" does not exist\r\n42P01\r\nNative Code: -1'."))
            << e.description().toStdString();
    }
    EXPECT_EQ(kzdatadc_mod::CallStatus, 999);
    EXPECT_EQ(kzdatadc_mod::ErrorAction, 2);
    EXPECT_EQ(kzdatadc_mod::LibraryInitialised, 0);
    EXPECT_EQ(kzdatadc_mod::Connected, 0);

    // In a window's event, the trap shows the text and the program ends.
    kz::Stmt t("TCADTRN99", cursorId("T9"));
    EXPECT_PROGRAM_ENDS(kz::trap([&] {
        t.declare(false, "SELECT x FROM no_such_table");
        t.fetchFirst();
    }));
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.contains("does not exist"));
}

TEST_F(Database, AMissingTableIsToleratedOnlyForCursorsMarkedSo) {
    kz::Stmt s("TEST", cursorId("F1"));
    s.declare(false, "SELECT x FROM no_such_table_either");
    const int16_t rc = kzdata::KZ_DB_StmtFetchFirst(s.handle());
    EXPECT_EQ(kzmdlcon_MOD::CheckCallStatus(rc, kzmdlcon_MOD::ConnectionId, "FNF", "TEST", 0, 7, 0), 999);
    EXPECT_EQ(kzdatadc_mod::ErrorAction, 0);
    EXPECT_EQ(kzdatadc_mod::LibraryInitialised, -1);
}

TEST(StatusMapping, LibraryCodesMapToStatusesAndActions) {
    struct Case { int16_t rc; int16_t status; int16_t action; int32_t native; };
    const Case cases[] = {{0, 0, 0, 0}, {7, 0, 0, 0}, {100, 101, 3, 0}, {-1, 999, 3, 0}, {110, 999, 3, 0}, {42, 999, 3, 42}};
    for (const auto& c : cases) {
        EXPECT_EQ(kzmdlcon_MOD::MapCallStatus(c.rc, 1, QString(), 7), c.status) << c.rc;
        EXPECT_EQ(kzdatadc_mod::ErrorAction, c.action) << c.rc;
        EXPECT_EQ(kzdatadc_mod::NativeError, c.native) << c.rc;
        EXPECT_EQ(kzdatadc_mod::LastStatus, c.status);
    }
    // Other database kinds map nothing.
    EXPECT_EQ(kzmdlcon_MOD::MapCallStatus(42, 1, QString(), 3), 0);
    EXPECT_EQ(kzmdlcon_MOD::MapCallStatus(100, 1, QString(), 7, 12), 101);
    EXPECT_EQ(kzcsgral_MOD::GetCursorStatus(12), 101);
    EXPECT_EQ(kzcsgral_MOD::GetCursorStatus(400), -1);
    EXPECT_EQ(kzmdlcon_MOD::MapCallStatus(0, 1, QString(), 7, 400), -3);
    // A status-101 check raises nothing and asks for nothing.
    EXPECT_EQ(kzmdlcon_MOD::CheckCallStatus(100, 1, QString(), "X", 0, 7, 1), 101);
    EXPECT_EQ(kzdatadc_mod::ErrorAction, 0);
}

TEST_F(Database, WritesStayUncommittedUntilACommitAndAFailureCommitsNothing) {
    kz::Stmt ins("TEST", cursorId("I1"));
    ins.declare(true, "INSERT INTO kzt_item (cod, nom) VALUES (?, ?)");
    ins.setLong(1, 1).setText(2, "first");
    ins.execute();
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM kzt_item"), 0);  // another session sees nothing yet
    kz::CommitWork();
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM kzt_item"), 1);

    // After the commit the next write waits for the next commit point, and a program that ends
    // on a database error leaves it unwritten.
    ins.setLong(1, 2).setText(2, "second");
    ins.execute();
    try {
        ins.setLong(1, 2).setText(2, "again");
        ins.execute();
        ADD_FAILURE() << "a duplicate key passed";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), kz::err::RowExists);  // undone alone: the program goes on
    }
    EXPECT_EQ(kzdatadc_mod::LibraryInitialised, -1);
    kz::Stmt broken("TEST", cursorId("I2"));
    broken.declare(false, "SELECT x FROM no_such_table");
    EXPECT_THROW(broken.fetchFirst(), kz::KzError);  // error 1060: the library ends
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM kzt_item"), 1);
    EXPECT_EQ(kztest::queryValue("SELECT nom FROM kzt_item"), "first");
}

TEST_F(Database, AnUnreachableServerIsError1060WithTheServerText) {
    kzdatadc_mod::EndDatabaseLibrary();
    const QByteArray host = qgetenv("PGHOST");
    qputenv("PGHOST", "/nonexistent-socket-dir");
    try {
        kz::Stmt s("TEST", cursorId("U1"));
        s.declare(false, "SELECT 1");
        ADD_FAILURE() << "connected to nothing";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), 1060);
        EXPECT_TRUE(e.description().startsWith("Error code: -1 in 0 Text is: '")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("08001"));
    }
    qputenv("PGHOST", host);
    EXPECT_EQ(kzdatadc_mod::Connected, 0);
}

// The program works on the server, database and role its INI's ConnInfo names, with the password
// file it names, whatever a PG* variable left in the environment says; the environment gives only
// what ConnInfo leaves out, as libpq takes them, and so does a service file that ConnInfo or the
// environment names: the system's own role is added only where neither names a role. An INI
// without ConnInfo, or with an empty one, names the system's own database and role, which the
// environment does not change either.
TEST_F(Database, TheIniNamesTheConnectionAndTheEnvironmentGivesOnlyWhatItLeavesOut) {
    const QString db = kztest::freshDatabase();
    const QString host = qEnvironmentVariable("PGHOST");
    const QString user = qEnvironmentVariable("PGUSER");
    const QString passfile = qEnvironmentVariable("PGPASSFILE");
    ASSERT_FALSE(host.isEmpty() || user.isEmpty() || passfile.isEmpty()) << "run under the test command's cluster";
    QTemporaryDir dir;
    const QString wrongPassword = wrongPasswordFile(dir);
    const QString named = QStringLiteral("host='%1' dbname=%2 user=%3 passfile='%4'").arg(host, db, user, passfile);
    const QString withoutDatabase = QStringLiteral("host='%1' user=%2 passfile='%3'").arg(host, user, passfile);
    // A service that names the database and the role, and one that names the database only.
    const QString services = dir.filePath("pg_service.conf");
    {
        QFile file(services);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[kzt_role]\ndbname=%1\nuser=%2\n[kzt_database]\ndbname=%1\n").arg(db, user).toUtf8());
    }
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    struct Case {
        const char* what;
        // set for the connect; a null value unsets the variable
        std::vector<std::pair<const char*, QString>> environment;
        std::optional<QString> connInfo;  // nothing: the INI has no ConnInfo
        QString reached;  // "database role" it works on, or what its refusal says
    };
    const Case cases[] = {
        {"another database", {{"PGDATABASE", "postgres"}}, named, db + " " + user},
        {"another server", {{"PGHOST", "/nonexistent-socket-dir"}}, named, db + " " + user},
        {"another role", {{"PGUSER", "kzt_no_such_role"}}, named, db + " " + user},
        {"a password file with a wrong password", {{"PGPASSFILE", wrongPassword}}, named, db + " " + user},
        {"the database left out", {{"PGDATABASE", "postgres"}}, withoutDatabase, "postgres " + user},
        // The system's own role, refused by the test cluster, not the environment's.
        {"no ConnInfo at all", {{"PGDATABASE", db}, {"PGPASSFILE", wrongPassword}}, std::nullopt,
         "password authentication failed for user \"quorvia\""},
        {"an empty ConnInfo", {{"PGDATABASE", db}, {"PGPASSFILE", wrongPassword}}, QString(""),
         "password authentication failed for user \"quorvia\""},
        {"a service of ConnInfo that names the role", {{"PGSERVICEFILE", services}, {"PGUSER", QString()}},
         QStringLiteral("service=kzt_role"), db + " " + user},
        {"a service of the environment that names the role",
         {{"PGSERVICEFILE", services}, {"PGSERVICE", "kzt_role"}, {"PGUSER", QString()}},
         QStringLiteral("connect_timeout=5"), db + " " + user},
        {"a service that names no role, the environment one", {{"PGSERVICEFILE", services}},
         QStringLiteral("service=kzt_database"), db + " " + user},
        // Nor the system's own: with a service the service file names the role, else libpq's
        // default, the login name.
        {"a service that names no role, and no environment's",
         {{"PGSERVICEFILE", services}, {"PGUSER", QString()}, {"PGPASSFILE", wrongPassword}},
         QStringLiteral("service=kzt_database"),
         QStringLiteral("password authentication failed for user \"%1\"").arg(QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kzdatadc_mod::EndDatabaseLibrary();
        if (c.connInfo) {
            ASSERT_TRUE(kzplat::writeIniString(ini, "Database", "ConnInfo", *c.connInfo));
        } else {
            QFile::remove(ini);
        }
        std::vector<std::optional<QByteArray>> saved;
        for (const auto& [variable, value] : c.environment) {
            saved.push_back(qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt);
            if (value.isNull()) qunsetenv(variable);
            else qputenv(variable, value.toUtf8());
        }
        QString reached;
        try {
            kz::Stmt s("TEST", cursorId("E1"));
            s.declare(false, "SELECT current_database() || ' ' || current_user");
            if (s.fetchFirst() == 0) reached = s.text(1);
        } catch (const kz::KzError& e) {
            reached = e.description();
        }
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) qputenv(c.environment[i].first, *saved[i]);
            else qunsetenv(c.environment[i].first);
        }
        if (c.reached.contains("password"))
            EXPECT_TRUE(reached.contains(c.reached)) << reached.toStdString();
        else
            EXPECT_EQ(reached.toStdString(), c.reached.toStdString());
    }
    kzdatadc_mod::EndDatabaseLibrary();
    QFile::remove(ini);
}

// The database server lets nobody in on the strength of being a local user: a connection to the
// socket without the role's password is refused, and so is one with a wrong password, for the
// superuser as for anyone. The password file that names the password is private, and so is the
// socket folder.
TEST_F(Database, ALocalConnectionWithoutThePasswordIsRefused) {
    QTemporaryDir dir;
    const QString wrongPassword = wrongPasswordFile(dir);
    const QString passfile = qEnvironmentVariable("PGPASSFILE");
    const QString db = kztest::freshDatabase();
    struct Case {
        const char* what;
        QString conninfo;
        bool admitted;
    };
    const Case cases[] = {
        {"no password", QStringLiteral("dbname=%1 passfile=%2").arg(db, dir.filePath("none.pgpass")), false},
        {"wrong password", QStringLiteral("dbname=%1 passfile=%2").arg(db, wrongPassword), false},
        {"no password, to the server's own database", QStringLiteral("dbname=postgres passfile=/dev/null"), false},
        {"the harness's password file", QStringLiteral("dbname=%1").arg(db), true},
    };
    const QByteArray savedPassword = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    for (const Case& c : cases) {
        PGconn* conn = PQconnectdb(c.conninfo.toUtf8().constData());
        EXPECT_EQ(PQstatus(conn) == CONNECTION_OK, c.admitted) << c.what << ": " << PQerrorMessage(conn);
        if (!c.admitted) {
            const QString why = QString::fromUtf8(PQerrorMessage(conn));
            EXPECT_TRUE(why.contains("password")) << c.what << ": " << why.toStdString();
        }
        PQfinish(conn);
    }
    if (!savedPassword.isEmpty()) qputenv("PGPASSWORD", savedPassword);

    // The program's own connection gets in with the same password file.
    kz::Stmt s("TEST", cursorId("A1"));
    s.declare(false, "SELECT auth_method FROM pg_hba_file_rules WHERE auth_method <> 'scram-sha-256'");
    EXPECT_EQ(s.fetchFirst(), 101) << "every rule asks for the password";

    ASSERT_FALSE(passfile.isEmpty());
    EXPECT_EQ(QFileInfo(passfile).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0)
        << "the password file is its owner's alone";
    const QFileInfo socketFolder(qEnvironmentVariable("PGHOST"));
    EXPECT_EQ(socketFolder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::WriteOther | QFile::ExeOther), 0)
        << "only the server's owner reaches the socket";
}

TEST(LikePattern, PadsOrCutsToTheFieldLength) {
    struct Case { const char* text; int len; const char* pattern; };
    const Case cases[] = {{"AB", 6, "AB%%%%"}, {"", 3, "%%%"}, {"   ", 2, "%%"}, {"ABCDEF", 6, "ABCDEF"},
                          {"ABCDE", 6, "ABCDE%"}, {"ABCDEFGH", 6, "ABCDEFG%"}, {" AB ", 4, "AB%%"}, {"A", 3, "A%%"},
                          // one short of the width keeps every character: a single letter in a
                          // width of 2 must not become a lone "%" that matches every row
                          {"A", 2, "A%"}, {"ABC", 4, "ABC%"},
                          // typed wildcards and the escape character match themselves
                          {"50%", 6, "50\\%%%%"}, {"A_B", 3, "A\\_B"}, {"C:\\", 4, "C:\\\\%"}};
    for (const auto& c : cases) EXPECT_EQ(kz_CSLIK_mod::PadLikePattern(c.text, c.len), c.pattern) << c.text << "/" << c.len;
    EXPECT_EQ(kz_CSLIK_mod::LikePrefix("AB%%"), "AB");
    EXPECT_EQ(kz_CSLIK_mod::LikePrefix(" AB "), "AB");
}

TEST(Placeholders, QuestionMarksOutsideQuotesBecomeNumberedParameters) {
    int n = 0;
    EXPECT_EQ(kzdata::rewritePlaceholders("SELECT a FROM t WHERE b = ? AND c = '?' AND \"d?\" = ?", &n),
              "SELECT a FROM t WHERE b = $1 AND c = '?' AND \"d?\" = $2");
    EXPECT_EQ(n, 2);
}

TEST(Placeholders, WritingAndLockingTextsAreToldFromReads) {
    const struct {
        const char* sql;
        bool write;
    } cases[] = {{" insert into x values (?)", true},
                 {"UPDATE t SET a = ?", true},
                 {"\n delete FROM t WHERE k = ?", true},
                 {"SELECT a FROM t WHERE k = ?  FOR UPDATE OF t ", true},
                 {"select a from t where k = ? for update of t", true},
                 {"SELECT a FROM t WHERE k = ? FOR\n  UPDATE", true},
                 {"SELECT a FROM t WHERE k = ? FOR UPDATE   OF ADMTRN01 ", true},
                 {"SELECT a FROM t", false},
                 {"SELECT updated, update_count FROM t", false},
                 {"SELECT a FROM t WHERE b = 'FOR UPDATE'", false},
                 {"SELECT a FROM t FOR UPDATE OF", false},
                 {"SELECT a FROM t FOR SHARE", false}};
    for (const auto& c : cases) EXPECT_EQ(kz::isWriteStatement(QString::fromLatin1(c.sql)), c.write) << c.sql;
}

}  // namespace

#include "runtime/db/kz_db_mod.h"
#include "tests/harness/unprivileged.h"

#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

TEST(LocalDatabase, OpensOnceReadOnlyRefusesWritesAndCloseEmpties) {
    QTemporaryDir dir;
    const QString file = dir.filePath("local.db");
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE t (a INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    std::unique_ptr<kzplat::SqliteDb> db;
    kz_db_mod::OpenLocalDatabase(db, "  " + file + "  ", false, true);
    ASSERT_TRUE(db && db->isOpen());
    auto* first = db.get();
    kz_db_mod::OpenLocalDatabase(db, file, false, false);  // already holds one: unchanged
    EXPECT_EQ(db.get(), first);
    EXPECT_NE(db->exec("INSERT INTO t VALUES (1)"), 0);
    kz_db_mod::CloseLocalDatabase(db);
    EXPECT_EQ(db, nullptr);
    EXPECT_THROW(kz_db_mod::OpenLocalDatabase(db, dir.filePath("missing.db"), false, false), kz::KzError);
    EXPECT_EQ(db, nullptr);
}

// A local database file that cannot be opened is told with SQLite's own reason for it, in the
// box the run-time error shows the clerk; a database never opened (or closed since) says so in
// Portuguese. No English stand-in takes the place of the reason.
TEST(LocalDatabase, AFileThatCannotBeOpenedIsToldWithSqlitesOwnReason) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString shut = dir.filePath("fechada"), readOnly = dir.filePath("somente-leitura");
    const QString real = dir.filePath("real.db");
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(real.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE t (a INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    ASSERT_TRUE(QDir().mkdir(shut) && QFile::copy(real, shut + "/local.db"));
    ASSERT_EQ(::chmod(QFile::encodeName(shut).constData(), 0700), 0);  // root's alone
    ASSERT_TRUE(QDir().mkdir(readOnly) && kztest::giveToNobody(readOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0500), 0);  // the clerk's, not writable
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.db")));
    struct Case {
        const char* what;
        QString file;
    };
    const Case cases[] = {
        {"a file in a folder the clerk may not enter", shut + "/local.db"},
        {"a file not there, in a folder the clerk may not write", readOnly + "/local.db"},
        {"a symbolic link", dir.filePath("link.db")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::AsNobody clerk;
        ASSERT_TRUE(clerk.ok());
        boxes().clear();
        std::unique_ptr<kzplat::SqliteDb> db;
        EXPECT_EQ(kz::trap([&] { kz_db_mod::OpenLocalDatabase(db, c.file, false, false); }), 3044);
        EXPECT_EQ(db, nullptr);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, "Error No.  3044 : '" + c.file + "' isn't a valid path or file. unable to open database file");
    }
    // The failed open's reason stays with the database object until it is opened or closed again.
    kzplat::SqliteDb db;
    EXPECT_EQ(db.errorText(), QStringLiteral("o banco de dados não está aberto"));
    EXPECT_NE(db.open(dir.filePath("missing.db")), SQLITE_OK);
    EXPECT_EQ(db.errorText(), QStringLiteral("unable to open database file"));
    EXPECT_EQ(db.errorCode() & 0xff, SQLITE_CANTOPEN);
    db.close();
    EXPECT_EQ(db.exec("SELECT 1"), SQLITE_MISUSE);
    EXPECT_EQ(db.errorText(), QStringLiteral("o banco de dados não está aberto"));
    ASSERT_EQ(db.open(real), SQLITE_OK);
    EXPECT_NE(db.exec("SELECT * FROM nothing_here"), SQLITE_OK);
    EXPECT_EQ(db.errorText(), QStringLiteral("no such table: nothing_here"));
}

}  // namespace
