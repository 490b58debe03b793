// Two stations on one database: a row the other holds (status 103 after the lock timeout), a key
// the other inserted (status 1, or 103 while it is uncommitted), each undone alone with the rest of
// the transaction intact; a session that only read holds nothing once idle; a server that accepts
// the connection and never answers, and one that stops answering after it.
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "tests/harness/kztest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

using kztest::boxes;

namespace {

constexpr int LockTimeoutMs = 300;

class Transactions : public kztest::DbTest {
protected:
    static void SetUpTestSuite() {
        kztest::freshDatabase();
        kztest::exec("CREATE TABLE IF NOT EXISTS kzt_row (cod integer PRIMARY KEY, nom varchar(20))");
        // A short lock timeout, so that the waits of these tests stay short.
        kzcsgral_MOD::SetLockTimeoutMs(LockTimeoutMs);
        writeSettings();
    }
    // The program's INI as these tests start from: the test database and nothing else.
    static void writeSettings() {
        QFile::remove(kz_stdfu_mod::ProgramIniFile());
        kztest::nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
    }
    static void TearDownTestSuite() {
        kzcsgral_MOD::SetLockTimeoutMs(std::nullopt);
        kzcsgral_MOD::SetStatementTimeoutMs(std::nullopt);
        QFile::remove(kz_stdfu_mod::ProgramIniFile());
    }
    void SetUp() override {
        kztest::DbTest::SetUp();
        kztest::exec("INSERT INTO kzt_row VALUES (1, 'um'), (2, 'dois'), (3, 'tres')");
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }

    static QString nom(int cod) {
        return kztest::queryValue(QStringLiteral("SELECT nom FROM kzt_row WHERE cod = %1").arg(cod));
    }
};

QString cursorId(const char* base) {
    static int n = 0;
    return QStringLiteral("%1_%2").arg(base).arg(++n);
}

// This program's own pending work: a row inserted and not yet committed.
void insertPending(int cod, const QString& name) {
    kz::Stmt ins("TEST", cursorId("I"));
    ins.declare(true, "INSERT INTO kzt_row (cod, nom) VALUES (?, ?)");
    ins.setLong(1, cod).setText(2, name);
    ASSERT_EQ(ins.tryExecute(), 0);
}

struct LockCase {
    const char* what;
    const char* sql;
    bool read;
};
const LockCase HeldRowCases[] = {
    {"read for update", "SELECT cod, nom FROM kzt_row WHERE cod = ? FOR UPDATE OF kzt_row", true},
    {"update", "UPDATE kzt_row SET nom = 'mine' WHERE cod = ?", false},
    {"delete", "DELETE FROM kzt_row WHERE cod = ?", false},
};

TEST_F(Transactions, ARowHeldElsewhereGives103AfterTheTimeoutAndBothSidesKeepTheirWork) {
    for (const LockCase& c : HeldRowCases) {
        SCOPED_TRACE(c.what);
        kztest::exec("DELETE FROM kzt_row WHERE cod >= 10");
        kztest::exec("UPDATE kzt_row SET nom = 'um' WHERE cod = 1");
        kztest::OtherStation holder;
        ASSERT_EQ(holder.run("BEGIN"), "");
        ASSERT_EQ(holder.run("UPDATE kzt_row SET nom = 'held' WHERE cod = 1"), "");

        insertPending(10, "pending");
        kz::Stmt s("TEST", cursorId("H"));
        s.declare(!c.read, c.sql);
        s.setLong(1, 1);
        QElapsedTimer clock;
        clock.start();
        const int16_t status = c.read ? s.tryFetchFirst() : s.tryExecute();
        EXPECT_EQ(status, 103);
        EXPECT_EQ(kzdatadc_mod::ErrorAction, 0);
        // One wait of the timeout, one repeat after the windows' events.
        EXPECT_GE(clock.elapsed(), LockTimeoutMs * 2 - 50);
        EXPECT_LT(clock.elapsed(), LockTimeoutMs * 2 + 3000);
        EXPECT_EQ(kzdatadc_mod::LibraryInitialised, -1) << "never an end of the program";

        // This program's transaction goes on: more work, then the commit keeps all of it.
        kz::Stmt more("TEST", cursorId("U"));
        more.declare(true, "UPDATE kzt_row SET nom = 'mine too' WHERE cod = 2");
        EXPECT_EQ(more.tryExecute(), 0);
        kz::CommitWork();
        EXPECT_EQ(nom(10), "pending");
        EXPECT_EQ(nom(2), "mine too");
        // The holder's work is untouched and commits.
        ASSERT_EQ(holder.run("COMMIT"), "");
        EXPECT_EQ(nom(1), "held");

        // Released, the same statement goes through.
        s.setLong(1, 1);
        EXPECT_EQ(c.read ? s.tryFetchFirst() : s.tryExecute(), 0);
        kz::CommitWork();
        kztest::exec("INSERT INTO kzt_row VALUES (1, 'um') ON CONFLICT DO NOTHING");
        kztest::exec("UPDATE kzt_row SET nom = 'dois' WHERE cod = 2");
    }
}

// During the waits for a held row and between them the windows paint and their timers run, but a
// click the clerk queued meanwhile (another window's "Confirmar", which commits the connection's
// work) is held and runs only once the statement has returned to its caller: never in the
// caller's middle.
TEST_F(Transactions, AClickQueuedDuringTheWaitForAHeldRowRunsOnlyAfterTheStatement) {
    kztest::OtherStation holder;
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("UPDATE kzt_row SET nom = 'held' WHERE cod = 1"), "");
    insertPending(10, "pending");
    QWidget window;
    auto* confirm = new QPushButton(QStringLiteral("Confirmar"), &window);
    window.show();
    kztest::settle();
    QStringList seen;
    QObject::connect(confirm, &QPushButton::clicked, [&] {
        seen << QStringLiteral("click");
        kz::CommitWork();
    });
    QTimer::singleShot(10, &window, [&] { seen << QStringLiteral("timer"); });
    kztest::queueClick(confirm);

    kz::Stmt s("TEST", cursorId("Q"));
    s.declare(true, "UPDATE kzt_row SET nom = 'mine' WHERE cod = ?");
    s.setLong(1, 1);
    EXPECT_EQ(s.tryExecute(), 103);
    seen << QStringLiteral("statement returned");
    EXPECT_EQ(seen.join(", ").toStdString(), "timer, statement returned");
    EXPECT_EQ(nom(10), "") << "nothing committed during the wait";
    kztest::settle();
    EXPECT_EQ(seen.join(", ").toStdString(), "timer, statement returned, click");
    EXPECT_EQ(nom(10), "pending");
    ASSERT_EQ(holder.run("ROLLBACK"), "");
}

// A caller with no branch of its own for 103 or 1: the runtime says why and the calling method
// fails (its trap shows the text); the program and the rest of its transaction go on.
TEST_F(Transactions, CallersWithoutABranchShowTheMessageAndTheStatementFails) {
    kztest::OtherStation holder;
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("SELECT 1 FROM kzt_row WHERE cod = 1 FOR UPDATE"), "");
    insertPending(10, "pending");

    struct Case {
        const char* what;
        std::function<void()> run;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {"read for update of a held row",
         [] {
             kz::Stmt s("TEST", cursorId("R"));
             s.declare(true, "SELECT nom FROM kzt_row WHERE cod = ? FOR UPDATE OF kzt_row");
             s.setLong(1, 1);
             s.fetchFirst();
         },
         kz::err::RowInUse, "O registro esta sendo utilizado"},
        {"update of a held row",
         [] {
             kz::Stmt s("TEST", cursorId("W"));
             s.declare(true, "UPDATE kzt_row SET nom = 'x' WHERE cod = ?");
             s.setLong(1, 1);
             s.execute();
         },
         kz::err::RowInUse, "O registro esta sendo utilizado"},
        {"insert of an existing key",
         [] {
             kz::Stmt s("TEST", cursorId("D"));
             s.declare(true, "INSERT INTO kzt_row (cod, nom) VALUES (?, 'dup')");
             s.setLong(1, 2);
             s.execute();
         },
         kz::err::RowExists, "Ja existe o registro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        bool wentOn = false;
        int16_t handled = 0;
        EXPECT_PROGRAM_GOES_ON(handled = kz::trap([&] {
            c.run();
            wentOn = true;
        }));
        EXPECT_FALSE(wentOn) << "the method must not go on as if the statement had run";
        EXPECT_EQ(handled, c.error);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, c.text);
    }
    kz::CommitWork();
    EXPECT_EQ(nom(10), "pending");
    EXPECT_EQ(nom(2), "dois");
    ASSERT_EQ(holder.run("ROLLBACK"), "");
    EXPECT_EQ(nom(1), "um");
}

TEST_F(Transactions, AnInsertOfAKeyInsertedElsewhere) {
    struct Case {
        const char* what;
        bool otherCommits;
        bool pendingFirst;  // whether this program has work of its own in the transaction
        int16_t status;
    };
    const Case cases[] = {
        {"committed there, first statement here", true, false, 1},
        {"committed there, with work pending here", true, true, 1},
        {"not yet committed there", false, true, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::exec("DELETE FROM kzt_row WHERE cod >= 10");
        kztest::OtherStation other;
        if (!c.otherCommits) {
            ASSERT_EQ(other.run("BEGIN"), "");
        }
        ASSERT_EQ(other.run("INSERT INTO kzt_row VALUES (20, 'theirs')"), "");
        if (c.pendingFirst) insertPending(10, "pending");

        kz::Stmt ins("TEST", cursorId("N"));
        ins.declare(true, "INSERT INTO kzt_row (cod, nom) VALUES (?, ?)");
        ins.setLong(1, 20).setText(2, "mine");
        EXPECT_EQ(ins.tryExecute(), c.status);
        // Undone alone: the next statement runs, the commit keeps what was pending.
        ins.setLong(1, 21).setText(2, "next");
        EXPECT_EQ(ins.tryExecute(), 0);
        kz::CommitWork();
        EXPECT_EQ(nom(21), "next");
        EXPECT_EQ(nom(10), c.pendingFirst ? "pending" : "");
        if (!c.otherCommits) {
            ASSERT_EQ(other.run("COMMIT"), "");
        }
        EXPECT_EQ(nom(20), "theirs");
    }
}

// A plain read that meets a table locked elsewhere gives 103 in a transaction holding work and is
// undone alone, on every connection (the savepoint's commands are prepared once per connection).
TEST_F(Transactions, AReadOfATableLockedElsewhereIsUndoneAloneOnEveryConnection) {
    kztest::exec("CREATE TABLE IF NOT EXISTS kzt_locked (cod integer)");
    kztest::OtherStation holder;
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("LOCK TABLE kzt_locked IN ACCESS EXCLUSIVE MODE"), "");
    for (int connection = 1; connection <= 2; ++connection) {
        SCOPED_TRACE(connection);
        kztest::exec("DELETE FROM kzt_row WHERE cod >= 10");
        insertPending(10, "pending");
        insertPending(11, "second");  // the first statement in a savepoint on this connection
        kz::Stmt read("TEST", cursorId("F"));
        read.declare(false, "SELECT cod FROM kzt_locked WHERE cod = ?");
        read.setLong(1, 1);
        EXPECT_EQ(read.tryFetchFirst(), 103);
        insertPending(12, "after");
        kz::CommitWork();
        EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM kzt_row WHERE cod IN (10, 11, 12)"), 3);
        kzdatadc_mod::EndDatabaseLibrary();
    }
    ASSERT_EQ(holder.run("ROLLBACK"), "");
}

// Plain reads that follow one another in a transaction holding work share one savepoint. A read
// that fails among them is still undone alone: the work before it and a cursor declared before it
// stay, the reads and writes after it run, and the commit keeps everything.
TEST_F(Transactions, AFailedReadAmongOthersIsUndoneAloneWithTheWorkAndCursorsBeforeIt) {
    kztest::exec("CREATE TABLE IF NOT EXISTS kzt_locked (cod integer)");
    kztest::exec("INSERT INTO kzt_row SELECT g, 'n' FROM generate_series(100, 400) g");
    kztest::OtherStation holder;
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("LOCK TABLE kzt_locked IN ACCESS EXCLUSIVE MODE"), "");
    insertPending(10, "pending");
    kz::Stmt look("TEST", cursorId("R"));
    look.declare(false, "SELECT nom FROM kzt_row WHERE cod = ?");
    const auto lookUp = [&](int cod) {
        look.setLong(1, cod);
        EXPECT_EQ(look.tryFetchFirst(), 0) << cod;
        return look.trimmed(1);
    };
    EXPECT_EQ(lookUp(1), "um");
    // A long read through a cursor, left half-way.
    kz::Stmt walk("TEST", cursorId("C"));
    walk.declare(false, "SELECT cod FROM kzt_row WHERE cod >= 100 ORDER BY cod");
    ASSERT_EQ(walk.tryFetchFirst(), 0);
    EXPECT_EQ(walk.longValue(1), 100);
    EXPECT_EQ(lookUp(2), "dois");
    EXPECT_EQ(lookUp(10), "pending");
    kz::Stmt locked("TEST", cursorId("F"));
    locked.declare(false, "SELECT cod FROM kzt_locked WHERE cod = ?");
    locked.setLong(1, 1);
    EXPECT_EQ(locked.tryFetchFirst(), 103);
    // The transaction goes on: the same look-ups, the cursor to its end, more work.
    EXPECT_EQ(lookUp(3), "tres");
    EXPECT_EQ(lookUp(10), "pending");
    int walked = 1, last = 100;
    while (kzdata::KZ_DB_StmtFetchNext(walk.handle()) == kzdata::RC_OK) {
        ++walked;
        last = walk.longValue(1);
    }
    EXPECT_EQ(walked, 301);
    EXPECT_EQ(last, 400);
    insertPending(11, "after");
    EXPECT_EQ(lookUp(11), "after");
    kz::CommitWork();
    EXPECT_EQ(nom(10), "pending");
    EXPECT_EQ(nom(11), "after");
    ASSERT_EQ(holder.run("ROLLBACK"), "");
}

// A failure the caller passes over (here a fetch that fails half-way through a read, its status
// not checked) leaves the transaction failed: the commit that follows must not pass for one.
TEST_F(Transactions, ACommitAfterAFailedTransactionIsNoCommit) {
    kztest::exec("INSERT INTO kzt_row SELECT g, 'n' FROM generate_series(100, 400) g");
    insertPending(10, "pending");
    kz::Stmt read("TEST", cursorId("Z"));
    read.declare(false, "SELECT cod, 1 / (cod - 300) FROM kzt_row WHERE cod >= 100 ORDER BY cod");
    ASSERT_EQ(read.fetchFirst(), 0);
    int16_t rc = kzdata::RC_OK;
    while (rc == kzdata::RC_OK) rc = kzdata::KZ_DB_StmtFetchNext(read.handle());
    ASSERT_EQ(rc, kzdata::RC_ERROR) << "the division by zero at row 300";
    try {
        kz::CommitWork();
        ADD_FAILURE() << "a rolled-back transaction passed for committed";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), kz::err::Database);
        EXPECT_TRUE(e.description().contains("nothing was committed")) << e.description().toStdString();
    }
    EXPECT_EQ(nom(10), "");
}

// What another session sees of this program's: its state and the locks it holds.
struct Session {
    QString pid;
    QString state() const {
        return kztest::queryValue("SELECT state FROM pg_stat_activity WHERE pid = " + pid);
    }
    int tableLocks() const {
        return kztest::queryCount("SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                                  "WHERE l.pid = " + pid + " AND c.relname = 'kzt_row'");
    }
};

TEST_F(Transactions, ASessionThatOnlyReadHoldsNothingOnceIdle) {
    kz::Stmt who("TEST", cursorId("P"));
    who.declare(false, "SELECT pg_backend_pid()");
    who.fetchFirst();
    const Session session{QString::number(who.longValue(1))};
    kz::CommitWork();
    EXPECT_EQ(session.state(), "idle");

    kz::Stmt read("TEST", cursorId("K"));
    read.declare(false, "SELECT nom FROM kzt_row WHERE cod = ?");
    kz::Stmt write("TEST", cursorId("W"));
    write.declare(true, "UPDATE kzt_row SET nom = ? WHERE cod = ?");
    kz::Stmt lock("TEST", cursorId("L"));
    lock.declare(true, "SELECT nom FROM kzt_row WHERE cod = ? FOR UPDATE OF kzt_row");
    kztest::exec("INSERT INTO kzt_row SELECT g, 'n' FROM generate_series(100, 1000) g");
    kz::Stmt walk("TEST", cursorId("A"));
    walk.declare(false, "SELECT cod FROM kzt_row ORDER BY cod");

    // Key reads: a transaction that the next idle moment ends, taking its table locks along.
    read.setLong(1, 1);
    ASSERT_EQ(read.fetchFirst(), 0);
    EXPECT_EQ(session.state(), "idle in transaction");
    EXPECT_GT(session.tableLocks(), 0);
    kztest::settle();
    EXPECT_EQ(session.state(), "idle");
    EXPECT_EQ(session.tableLocks(), 0);
    EXPECT_EQ(read.trimmed(1), "um");

    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case holding[] = {
        {"a write", [&] { write.setText(1, "w").setLong(2, 2); write.execute(); }},
        {"a row lock", [&] { lock.setLong(1, 3); lock.fetchFirst(); }},
        {"a read still open", [&] { walk.fetchFirst(); }},
    };
    for (const Case& c : holding) {
        SCOPED_TRACE(c.what);
        c.run();
        read.setLong(1, 1);
        read.fetchFirst();
        kztest::settle();
        EXPECT_EQ(session.state(), "idle in transaction") << "kept to the commit point";
        kz::CommitWork();
        EXPECT_EQ(session.state(), "idle") << "the commit begins nothing";
    }
    // A read walked to its end, or released, holds nothing either.
    walk.fetchFirst();
    walk.release();
    kztest::settle();
    EXPECT_EQ(session.state(), "idle");
    kz::CommitWork();
    EXPECT_EQ(nom(2), "w");
}


// A server that accepts the connection and never answers fails the connect after libpq's
// connect_timeout: the one the settings or PGCONNECT_TIMEOUT give when it is shorter than the
// statement wait, else the statement wait (libpq waits 2 seconds at least, counted in whole
// seconds). Without one libpq would wait 10 seconds; with 0, without end.
TEST_F(Transactions, AServerThatNeverAnswersFailsTheConnectWithinTheStatementWait) {
    struct Case {
        const char* what;
        const char* statementWait;   // StatementTimeoutSeconds, nullptr for the default (120)
        const char* connectTimeout;  // connect_timeout of ConnInfo, nullptr for none
        const char* environment;     // PGCONNECT_TIMEOUT, nullptr for none
        int waitSeconds;             // the longest the connect may take
    };
    const Case cases[] = {
        {"the settings' own, shorter", nullptr, "2", nullptr, 2},
        {"none given", "2", nullptr, nullptr, 2},
        {"the settings' own, longer", "2", "30", nullptr, 2},
        {"the settings' own, without end", "2", "0", nullptr, 2},
        {"the environment's, longer", "2", nullptr, "30", 2},
        {"the environment's, shorter", "3", nullptr, "2", 2},
    };
    kztest::SilentServer silent;
    ASSERT_TRUE(silent.ok());
    const QByteArray host = qgetenv("PGHOST");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kzdatadc_mod::EndDatabaseLibrary();
        writeSettings();
        if (c.statementWait)
            kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "StatementTimeoutSeconds", c.statementWait);
        kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "ConnInfo",
                               QStringLiteral("dbname=quorvia") +
                                   (c.connectTimeout ? QStringLiteral(" connect_timeout=%1").arg(c.connectTimeout) : QString()));
        qputenv("PGHOST", QFile::encodeName(silent.folder()));
        if (c.environment) qputenv("PGCONNECT_TIMEOUT", c.environment);
        QElapsedTimer clock;
        clock.start();
        boxes().clear();
        {
            kztest::HangGuard guard(c.what, 15);
            EXPECT_PROGRAM_ENDS(kz::trap([] {
                kz::Stmt s("TEST", cursorId("C"));
                s.declare(false, "SELECT 1");
            }));
        }
        const qint64 waited = clock.elapsed();
        qputenv("PGHOST", host);
        qunsetenv("PGCONNECT_TIMEOUT");
        EXPECT_GE(waited, c.waitSeconds * 1000 - 1100);
        EXPECT_LT(waited, c.waitSeconds * 1000 + 1500);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().last().text.startsWith("Error code: -1 in 0 Text is: '")) << boxes().last().text.toStdString();
        EXPECT_TRUE(boxes().last().text.contains("timeout")) << boxes().last().text.toStdString();
        EXPECT_EQ(kzdatadc_mod::Connected, 0);
    }
    writeSettings();
}

// The server process of the program's connection, stopped (SIGSTOP) as a server that goes silent
// is, and let go again at the latest after `limit`, so that a program that waits without limit
// fails the test instead of hanging it.
class StoppedServerProcess {
public:
    StoppedServerProcess(pid_t pid, std::chrono::milliseconds limit) : m_pid(pid) {
        m_stopped = ::kill(pid, SIGSTOP) == 0;
        m_watch = std::thread([this, limit] {
            const auto until = std::chrono::steady_clock::now() + limit;
            while (!m_done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::kill(m_pid, SIGCONT);
        });
    }
    ~StoppedServerProcess() { resume(); }
    bool stopped() const { return m_stopped; }
    void resume() {
        m_done = true;
        if (m_watch.joinable()) m_watch.join();
    }
    // Waits until the server process has gone (its transaction with it).
    bool gone() const {
        for (int i = 0; i < 500; ++i) {
            if (kztest::queryCount(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(m_pid)) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    pid_t m_pid;
    bool m_stopped = false;
    std::atomic<bool> m_done{false};
    std::thread m_watch;
};

// A server that stops answering after the connection was made (seen under a list's page load):
// the program waits no longer than StatementTimeoutSeconds for its answer, then shows the database
// message and ends. A read or a write that was not answered leaves nothing of the open transaction
// committed. A COMMIT that was not answered may still be run when the server goes on (here it is):
// the message says that whether the work was kept is not known, and that the record is to be
// checked.
TEST_F(Transactions, AServerThatStopsAnsweringEndsTheProgramWithinTheStatementWait) {
    constexpr int WaitMs = 1500;
    struct Case {
        const char* what;
        std::function<void()> step;
        const char* says;     // what the message says
        const char* pending;  // row 20 once the server went on
    };
    const Case cases[] = {
        {"a read", [] {
             kz::Stmt s("TEST", cursorId("S"));
             s.declare(false, "SELECT nom FROM kzt_row WHERE cod = 2");
             s.fetchFirst();
         }, "did not answer within 1.5 seconds; the statement was cancelled", ""},
        {"a write", [] {
             kz::Stmt s("TEST", cursorId("S"));
             s.declare(true, "UPDATE kzt_row SET nom = 'late' WHERE cod = 3");
             s.execute();
         }, "did not answer within 1.5 seconds; the statement was cancelled", ""},
        {"the commit", [] { kz::CommitWork(); },
         "did not answer the commit within 1.5 seconds: the work may or may not have been committed; check the "
         "record before entering it again", "pending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::exec("DELETE FROM kzt_row WHERE cod = 20");
        kzcsgral_MOD::SetStatementTimeoutMs(WaitMs);
        kzdatadc_mod::EndDatabaseLibrary();
        insertPending(20, "pending");
        kz::Stmt who("TEST", cursorId("P"));
        who.declare(false, "SELECT pg_backend_pid()");
        ASSERT_EQ(who.fetchFirst(), 0);
        const pid_t pid = who.longValue(1);

        StoppedServerProcess server(pid, std::chrono::milliseconds(WaitMs + 10000));
        ASSERT_TRUE(server.stopped());
        boxes().clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_PROGRAM_ENDS(kz::trap(c.step));
        const qint64 waited = clock.elapsed();
        server.resume();
        EXPECT_GE(waited, WaitMs - 50);
        EXPECT_LT(waited, WaitMs + 5000);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().last().text.contains(c.says)) << boxes().last().text.toStdString();
        EXPECT_EQ(kzdatadc_mod::Connected, 0);

        ASSERT_TRUE(server.gone());
        EXPECT_EQ(nom(20), c.pending);
        EXPECT_EQ(nom(3), "tres");
    }
    kzcsgral_MOD::SetStatementTimeoutMs(std::nullopt);
}

}  // namespace

// ---- marks: one step undone, the rest of the work kept -----------------------------------------

class Marks : public Transactions {
protected:
    // Whether another station can lock the row at once.
    static bool lockableElsewhere(int cod) {
        kztest::OtherStation other;
        other.run("BEGIN");
        return other.run(QStringLiteral("SELECT 1 FROM kzt_row WHERE cod = %1 FOR UPDATE NOWAIT").arg(cod)).isEmpty();
    }
    static void lockRow(kz::Stmt& lock, int cod) {
        lock.setLong(1, cod);
        ASSERT_EQ(lock.tryFetchFirst(), 0) << cod;
    }
};

TEST_F(Marks, UndoingReleasesTheRowLocksAndWritesSinceAndKeepsTheWorkBefore) {
    kz::Stmt lock("TEST", cursorId("L"));
    lock.declare(true, "SELECT nom FROM kzt_row WHERE cod = ? FOR UPDATE OF kzt_row");
    kz::Stmt write("TEST", cursorId("W"));
    write.declare(true, "UPDATE kzt_row SET nom = ? WHERE cod = ?");
    kz::Stmt look("TEST", cursorId("R"));
    look.declare(false, "SELECT nom FROM kzt_row WHERE cod = ?");

    // Each situation the mark meets: no transaction yet, one that holds a write, one in the middle
    // of a run of plain reads sharing their savepoint.
    struct Case {
        const char* what;
        std::function<void()> before;
        const char* pending;  // what the work before the mark left in row 20
    };
    const Case cases[] = {
        {"first in its transaction", [] {}, ""},
        {"after a pending write", [] { insertPending(20, "pending"); }, "pending"},
        {"among plain reads", [&] {
             insertPending(20, "pending");
             for (int cod : {1, 2, 3}) {
                 look.setLong(1, cod);
                 ASSERT_EQ(look.tryFetchFirst(), 0);
             }
         }, "pending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::exec("DELETE FROM kzt_row WHERE cod = 20");
        c.before();
        kz::WorkMark mark;
        mark.set();
        lockRow(lock, 2);
        mark.takenMark();
        look.setLong(1, 3);
        ASSERT_EQ(look.tryFetchFirst(), 0);
        EXPECT_TRUE(mark.stands());
        EXPECT_TRUE(mark.nothingTakenSince()) << "a plain read takes nothing";
        EXPECT_FALSE(lockableElsewhere(2));
        mark.undo();
        EXPECT_FALSE(mark.stands());
        EXPECT_TRUE(lockableElsewhere(2)) << "the lock went with the mark";
        // A step of several writes, undone as one.
        kz::WorkStep step;
        write.setText(1, "a").setLong(2, 1);
        write.execute();
        write.setText(1, "b").setLong(2, 3);
        write.execute();
        step.undo();
        // The connection goes on: reads, the commit, and the work from before the marks is there.
        look.setLong(1, 1);
        ASSERT_EQ(look.tryFetchFirst(), 0);
        EXPECT_EQ(look.trimmed(1), "um");
        kz::CommitWork();
        EXPECT_EQ(nom(1), "um");
        EXPECT_EQ(nom(3), "tres");
        EXPECT_EQ(nom(20), c.pending);
    }
}

// A step whose first statement is refused while the transaction holds nothing yet (a row another
// station holds, an existing key) goes on, as a step that retries or takes another road does: what
// it writes afterwards is still its own, and undoing the step undoes it.
TEST_F(Marks, AStepRefusedAtItsFirstStatementStillUndoesWhatItWritesAfter) {
    kz::Stmt write("TEST", cursorId("W"));
    write.declare(true, "UPDATE kzt_row SET nom = ? WHERE cod = ?");
    kz::Stmt lock("TEST", cursorId("L"));
    lock.declare(true, "SELECT nom FROM kzt_row WHERE cod = ? FOR UPDATE OF kzt_row");
    kz::Stmt ins("TEST", cursorId("I"));
    ins.declare(true, "INSERT INTO kzt_row (cod, nom) VALUES (?, ?)");
    struct Case {
        const char* what;
        std::function<int16_t()> refused;
        int16_t status;
    };
    const Case cases[] = {
        {"a row another station holds",
         [&] {
             lock.setLong(1, 3);
             return lock.tryFetchFirst();
         },
         103},
        {"an existing key",
         [&] {
             ins.setLong(1, 2).setText(2, "again");
             return ins.tryExecute();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::exec("UPDATE kzt_row SET nom = 'um' WHERE cod = 1");
        kz::CommitWork();
        kztest::OtherStation holder;
        ASSERT_EQ(holder.run("BEGIN"), "");
        ASSERT_EQ(holder.run("SELECT 1 FROM kzt_row WHERE cod = 3 FOR UPDATE"), "");
        {
            kz::WorkStep step;
            EXPECT_EQ(c.refused(), c.status);
            write.setText(1, "written by the step").setLong(2, 1);
            write.execute();
            step.undo();
        }
        kz::CommitWork();
        EXPECT_EQ(nom(1), "um");
    }
}

TEST_F(Marks, AStepThatRaisesIsUndoneAndOneThatIsKeptStays) {
    kz::Stmt write("TEST", cursorId("W"));
    write.declare(true, "UPDATE kzt_row SET nom = ? WHERE cod = ?");
    insertPending(30, "before");
    try {
        kz::WorkStep step;
        write.setText(1, "x").setLong(2, 1);
        write.execute();
        throw kz::KzError(1050, "Ja existe o registro");
    } catch (const kz::KzError&) {
    }
    {
        kz::WorkStep step;
        write.setText(1, "y").setLong(2, 2);
        write.execute();
        step.keep();
    }
    kz::CommitWork();
    EXPECT_EQ(nom(1), "um");
    EXPECT_EQ(nom(2), "y");
    EXPECT_EQ(nom(30), "before");
}

TEST_F(Marks, LaterMarksEndWithAnEarlierOneAndACommitEndsThemAll) {
    kz::Stmt lock("TEST", cursorId("L"));
    lock.declare(true, "SELECT nom FROM kzt_row WHERE cod = ? FOR UPDATE OF kzt_row");
    kz::WorkMark first, second;
    first.set();
    lockRow(lock, 1);
    first.takenMark();
    second.set();
    lockRow(lock, 2);
    EXPECT_FALSE(first.nothingTakenSince()) << "another window took a lock since";
    first.undo();
    EXPECT_FALSE(second.stands());
    second.undo();  // nothing left to undo
    EXPECT_TRUE(lockableElsewhere(1));
    EXPECT_TRUE(lockableElsewhere(2));

    first.set();
    lockRow(lock, 3);
    kz::CommitWork();
    EXPECT_FALSE(first.stands());
    first.undo();
    EXPECT_TRUE(lockableElsewhere(3));
    // A mark set again while the last one stands and is the latest ends it, keeping its lock.
    first.set();
    lockRow(lock, 1);
    first.set();
    lockRow(lock, 2);
    first.undo();
    EXPECT_FALSE(lockableElsewhere(1));
    EXPECT_TRUE(lockableElsewhere(2));
    kz::CommitWork();
    EXPECT_TRUE(lockableElsewhere(1));
}

TEST_F(Marks, ACursorDeclaredSinceTheMarkGoesWithItAndOneBeforeItWalksOn) {
    kztest::exec("INSERT INTO kzt_row SELECT g, 'n' FROM generate_series(100, 700) g");
    insertPending(40, "pending");
    kz::Stmt before("TEST", cursorId("B"));
    before.declare(false, "SELECT cod FROM kzt_row WHERE cod >= 100 ORDER BY cod");
    ASSERT_EQ(before.tryFetchFirst(), 0);
    kz::WorkMark mark;
    mark.set();
    kz::Stmt since("TEST", cursorId("S"));
    since.declare(false, "SELECT cod FROM kzt_row WHERE cod >= 100 ORDER BY cod DESC");
    ASSERT_EQ(since.tryFetchFirst(), 0);
    EXPECT_FALSE(mark.nothingTakenSince());
    mark.undo();
    int walked = 1;
    while (kzdata::KZ_DB_StmtFetchNext(before.handle()) == kzdata::RC_OK) ++walked;
    EXPECT_EQ(walked, 601);
    // The rows of the undone cursor that the client held are still read; then it has no more.
    while (kzdata::KZ_DB_StmtFetchNext(since.handle()) == kzdata::RC_OK) {
    }
    since.release();
    kz::CommitWork();
    EXPECT_EQ(nom(40), "pending");
}
