// While the program waits for the server (a row another station holds and its repeat, a slow
// statement, a commit, the connect), the windows stay alive: they paint, timers run, a busy cursor
// shows after a moment and goes with the wait, and a click the clerk gives meanwhile runs once,
// after the wait. Nothing else starts on the busy connection: a statement started from the events
// run meanwhile fails loudly without touching the wait, and work that needs the database waits
// for the work under way, the end of an idle transaction included.
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "tests/harness/kztest.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>
#include <set>
#include <vector>

using kztest::boxes;

namespace {

class ServerWaits : public kztest::DbTest {
protected:
    static void SetUpTestSuite() {
        kztest::freshDatabase();
        kztest::exec("CREATE TABLE IF NOT EXISTS kzt_wait (cod integer PRIMARY KEY, nom varchar(20))");
        // A commit that takes a second: a check deferred to the commit that sleeps.
        kztest::exec("CREATE TABLE IF NOT EXISTS kzt_slow_commit (cod integer)");
        kztest::exec("CREATE OR REPLACE FUNCTION kzt_sleep_a_second() RETURNS trigger AS "
                     "$$ BEGIN PERFORM pg_sleep(1); RETURN NULL; END $$ LANGUAGE plpgsql");
        kztest::exec("DROP TRIGGER IF EXISTS kzt_slow ON kzt_slow_commit");
        kztest::exec("CREATE CONSTRAINT TRIGGER kzt_slow AFTER INSERT ON kzt_slow_commit DEFERRABLE INITIALLY DEFERRED "
                     "FOR EACH ROW EXECUTE FUNCTION kzt_sleep_a_second()");
        // A row of 40 kB: a result of many rows comes in many pieces. The first waits for the
        // gate (an advisory lock another station holds, waited for however long), every 20th
        // for a pause of the server's.
        kztest::exec("CREATE OR REPLACE FUNCTION kzt_piece(g integer, pause float8) RETURNS text AS $$ BEGIN "
                     "IF g = 1 THEN PERFORM pg_advisory_xact_lock_shared(4711); END IF; "
                     "IF g % 20 = 0 THEN PERFORM pg_sleep(pause); END IF; "
                     "RETURN repeat('x', 40000); END $$ LANGUAGE plpgsql VOLATILE SET lock_timeout = 0");
        writeSettings();
    }
    // The program's INI: the test database and a lock wait of one second.
    static void writeSettings() {
        QFile::remove(kz_stdfu_mod::ProgramIniFile());
        kztest::nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
        kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "LockTimeoutSeconds", "1");
    }
    static void TearDownTestSuite() { QFile::remove(kz_stdfu_mod::ProgramIniFile()); }
    void SetUp() override {
        kztest::DbTest::SetUp();
        kztest::exec("INSERT INTO kzt_wait VALUES (1, 'um'), (2, 'dois')");
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }

    static QString nom(int cod) {
        return kztest::queryValue(QStringLiteral("SELECT nom FROM kzt_wait WHERE cod = %1").arg(cod));
    }
};

// The statement limit of the tests that wait past it, on a connection made for it.
class StatementLimit {
public:
    explicit StatementLimit(int milliseconds) {
        kzdatadc_mod::EndDatabaseLibrary();
        kzcsgral_MOD::SetStatementTimeoutMs(milliseconds);
        kzcsgral_MOD::EnsureConnected();
    }
    ~StatementLimit() {
        kzdatadc_mod::EndDatabaseLibrary();
        kzcsgral_MOD::SetStatementTimeoutMs(std::nullopt);
    }
};

// A loop of the program's own (a window's modal loop) that the events of a wait open and that
// lasts `ms`, so that the wait's slices stop meanwhile. `during` runs from inside it after `at` ms.
void openALoopOfItsOwn(QObject* context, int after, int ms, std::function<void()> during = {}, int at = 0) {
    QTimer::singleShot(after, Qt::PreciseTimer, context, [ms, during = std::move(during), at] {
        QEventLoop loop;
        if (during) QTimer::singleShot(at, Qt::PreciseTimer, &loop, during);
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    });
}

QString cursorId(const char* base) {
    static int n = 0;
    return QStringLiteral("%1_%2").arg(base).arg(++n);
}


class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// What a window of the program sees while a call runs: a timer's ticks (when, and the mouse
// pointer then), its paints, and a click on its button queued by the first tick.
class Witness {
public:
    Witness() {
        m_window.resize(120, 60);
        m_button = new QPushButton(QStringLiteral("Confirmar"), &m_window);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++clicks; });
        m_window.show();
        kztest::settle();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            ticks.push_back({m_clock.elapsed(), cursor && cursor->shape() == Qt::WaitCursor});
            if (ticks.size() == 1) kztest::queueClick(m_button);
            m_window.update();
        });
    }
    void run(const std::function<void()>& call) {
        ticks.clear();
        clicks = 0;
        const int paintsBefore = m_window.paints;
        m_clock.start();
        m_timer.start();
        call();
        m_timer.stop();
        took = m_clock.elapsed();
        paints = m_window.paints - paintsBefore;
        clicksDuringTheCall = clicks;
    }
    // The longest stretch without a tick, from the call's start to its end.
    qint64 longestStill() const {
        qint64 last = 0, longest = 0;
        for (const Tick& t : ticks) {
            longest = std::max(longest, t.at - last);
            last = t.at;
        }
        return std::max(longest, took - last);
    }
    // Whether every tick in [from, to) saw the busy pointer (busy) or none did (!busy), and there
    // was at least one.
    bool pointerBetween(qint64 from, qint64 to, bool busy) const {
        int seen = 0;
        for (const Tick& t : ticks) {
            if (t.at < from || t.at >= to) continue;
            ++seen;
            if (t.busy != busy) return false;
        }
        return seen > 0;
    }

    struct Tick {
        qint64 at;
        bool busy;
    };
    std::vector<Tick> ticks;
    qint64 took = 0;
    int paints = 0;
    int clicks = 0;
    int clicksDuringTheCall = 0;

private:
    PaintCounter m_window;
    QPushButton* m_button = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

TEST_F(ServerWaits, EveryWaitForTheServerKeepsTheWindowsAliveAndTheClerksClickForAfterIt) {
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> call;
        int lasts;  // at least, in milliseconds
    };
    kztest::OtherStation holder;
    kztest::SilentServer silent;
    ASSERT_TRUE(silent.ok());
    const QByteArray host = qgetenv("PGHOST");
    const Case cases[] = {
        {"a row another station holds, and its repeat",
         [&] {
             ASSERT_EQ(holder.run("BEGIN"), "");
             ASSERT_EQ(holder.run("UPDATE kzt_wait SET nom = 'held' WHERE cod = 1"), "");
         },
         [] {
             kz::Stmt s("TEST", cursorId("H"));
             s.declare(true, "UPDATE kzt_wait SET nom = 'mine' WHERE cod = ?");
             s.setLong(1, 1);
             EXPECT_EQ(s.tryExecute(), 103);
         },
         2000},
        {"a slow statement", {},
         [] {
             kz::Stmt s("TEST", cursorId("S"));
             s.declare(false, "SELECT 'slept' FROM pg_sleep(1)");
             ASSERT_EQ(s.fetchFirst(), 0);
             EXPECT_EQ(s.text(1).toStdString(), "slept");
         },
         1000},
        {"a commit",
         [] {
             kz::Stmt s("TEST", cursorId("C"));
             s.declare(true, "INSERT INTO kzt_slow_commit VALUES (?)");
             s.setLong(1, 1);
             ASSERT_EQ(s.tryExecute(), 0);
         },
         [] { kz::CommitWork(); }, 1000},
        {"the connect to a server that never answers",
         [&] {
             kzdatadc_mod::EndDatabaseLibrary();
             kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "ConnInfo", "dbname=quorvia connect_timeout=2");
             qputenv("PGHOST", QFile::encodeName(silent.folder()));
         },
         [&] {
             EXPECT_PROGRAM_ENDS(kz::trap([] {
                 kz::Stmt s("TEST", cursorId("N"));
                 s.declare(false, "SELECT 1");
             }));
             qputenv("PGHOST", host);
             writeSettings();
         },
         2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kzcsgral_MOD::EnsureConnected();
        if (c.before) c.before();
        Witness witness;
        witness.run(c.call);
        EXPECT_GE(witness.took, c.lasts - 100);
        EXPECT_LT(witness.longestStill(), 400) << "took " << witness.took;
        EXPECT_GE(witness.paints, 2);
        EXPECT_TRUE(witness.pointerBetween(0, 200, false)) << "a busy pointer at once";
        EXPECT_TRUE(witness.pointerBetween(500, 900, true)) << "no busy pointer after a moment";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer outlived the wait";
        EXPECT_EQ(witness.clicksDuringTheCall, 0) << "the clerk's click ran in the middle of the call";
        kztest::settle();
        EXPECT_EQ(witness.clicks, 1);
        holder.run("ROLLBACK");
        kz::CommitWork();
    }
}

// A statement started from the events run during a wait (a timer of the program) never reaches
// the busy connection: it fails loudly through its caller's trap (a fault of the program, shown,
// the program going on), and the wait's own statement gets its answer. Work that needs the
// database and comes due meanwhile (a window's posted work, the end of a transaction that holds
// nothing) runs once the wait has ended.
TEST_F(ServerWaits, AStatementStartedWhileAnotherWaitsIsRefusedAndDueWorkRunsAfterTheWait) {
    QWidget window;
    window.show();
    kztest::settle();
    kz::Stmt who("TEST", cursorId("P"));
    who.declare(false, "SELECT pg_backend_pid()");
    ASSERT_EQ(who.fetchFirst(), 0);  // a read: its transaction ends once the program is idle
    const int pid = who.longValue(1);

    QStringList seen;
    int16_t refused = 0;
    QTimer::singleShot(100, &window, [&] {
        refused = kz::trap([] {
            kz::Stmt s("TEST", cursorId("T"));
            s.declare(false, "SELECT 1");
            s.fetchFirst();
        });
        seen << QStringLiteral("timer");
        kz::runUnlessHeld(&window, [&] {
            kz::Stmt s("TEST", cursorId("W"));
            s.declare(false, "SELECT 2");
            EXPECT_EQ(s.fetchFirst(), 0);
            seen << QStringLiteral("work read %1").arg(s.longValue(1));
        });
    });
    // The refusal's message opens no box inside the wait (its loop would stop the wait's slices):
    // it is told after the wait, in its order.
    bool toldDuringTheWait = false;
    boxes().answerWith([&](const kz::MessageBoxRequest& box) {
        toldDuringTheWait = toldDuringTheWait || kzdata::KZ_DB_WaitsForServer();
        seen << QStringLiteral("told: %1").arg(box.text.contains("while another waits for the database server's answer"));
        return kz::mb::Ok;
    });
    kz::Stmt slow("TEST", cursorId("S"));
    slow.declare(false, "SELECT 'slept' FROM pg_sleep(0.6)");
    ASSERT_EQ(slow.fetchFirst(), 0);
    EXPECT_EQ(slow.text(1).toStdString(), "slept");
    seen << QStringLiteral("statement returned");

    EXPECT_EQ(seen.join(", ").toStdString(), "timer, statement returned");
    EXPECT_EQ(refused, kz::err::InvalidCall);
    EXPECT_EQ(kztest::takeProgramFaults(),
              QStringList{"kzdata: a statement was started while another waits for the server's answer; it was refused"});
    EXPECT_EQ(kzdatadc_mod::Connected, -1) << "the connection went with the refused statement";

    kztest::settle();
    EXPECT_EQ(seen.join(", ").toStdString(), "timer, statement returned, told: 1, work read 2");
    EXPECT_FALSE(toldDuringTheWait);
    EXPECT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(kztest::queryValue(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid)), "idle")
        << "the transaction that only read was not ended after the wait";
}

// The statement's limit holds whatever the events run during its wait do: when they open a loop of
// their own that outlasts the limit, the server is asked at the limit to cancel the statement (it
// no longer runs just after it), not when the loop ends; the program then ends with its database
// message, as for any statement past its limit.
TEST_F(ServerWaits, AStatementPastItsLimitIsCancelledAtTheLimitWhileTheEventsRunALoopOfTheirOwn) {
    constexpr int LimitMs = 1500;
    StatementLimit limit(LimitMs);
    QWidget window;
    window.show();
    kztest::settle();
    kz::Stmt who("TEST", cursorId("P"));
    who.declare(false, "SELECT pg_backend_pid()");
    ASSERT_EQ(who.fetchFirst(), 0);
    const int pid = who.longValue(1);

    QString serverAfterTheLimit;
    openALoopOfItsOwn(&window, 100, LimitMs + 1500, [&] {
        serverAfterTheLimit = kztest::queryValue(
            QStringLiteral("SELECT state || ': ' || query FROM pg_stat_activity WHERE pid = %1").arg(pid));
    }, LimitMs + 300 - 100);
    QElapsedTimer clock;
    clock.start();
    EXPECT_PROGRAM_ENDS(kz::trap([] {
        kz::Stmt s("TEST", cursorId("S"));
        s.declare(false, "SELECT 'slept' FROM pg_sleep(8)");
        s.fetchFirst();
    }));
    EXPECT_GE(clock.elapsed(), LimitMs + 1500) << "the loop of the events did not run to its end";
    EXPECT_TRUE(serverAfterTheLimit.startsWith("idle")) << serverAfterTheLimit.toStdString();
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.contains("não respondeu em 1.5 segundos; o comando foi cancelado"))
        << boxes().last().text.toStdString();
    EXPECT_EQ(kzdatadc_mod::Connected, 0);
}

// Time the program spends in its own events is not the server's, nor is the time a server that has
// filled the connection waits for the program to read. The answer's first pieces come while a loop
// of the events outlasts the limit; the rest, held back by the program until the loop ends, come
// after it with pauses of the server's longer than a slice of the program's wait. Pauses that keep
// the server's own time within the limit are the server answering: the answer is read whole. A
// pause longer than what is left of the limit is a server gone silent: the statement is cancelled.
TEST_F(ServerWaits, AnAnswerInManyPiecesIsReadWholeAfterTheEventsOutlastTheLimit) {
    constexpr int LimitMs = 1500, LoopMs = LimitMs + 1000;
    struct Case {
        const char* what;
        const char* pause;  // in seconds, before rows 20, 40 and 60
        bool readWhole;
    };
    const Case cases[] = {
        {"pauses of a tenth of a second, four slices each", "0.1", true},
        {"a pause longer than the limit", "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatementLimit limit(LimitMs);
        kz::Stmt who("TEST", cursorId("P"));
        who.declare(false, "SELECT pg_backend_pid()");
        ASSERT_EQ(who.fetchFirst(), 0);
        const int pid = who.longValue(1);
        // The gate keeps the answer back until the loop has begun.
        kztest::OtherStation gate;
        ASSERT_EQ(gate.run("SELECT pg_advisory_lock(4711)"), "");
        QWidget window;
        window.show();
        kztest::settle();
        QString serverAtTheLoopsEnd;
        openALoopOfItsOwn(&window, 100, LoopMs, [&] {
            // What the server does as the loop ends, looked at inside the loop however long the
            // gate takes to open.
            QTimer::singleShot(LoopMs - 200, Qt::PreciseTimer, &window, [&] {
                serverAtTheLoopsEnd = kztest::queryValue(
                    QStringLiteral("SELECT wait_event FROM pg_stat_activity WHERE pid = %1").arg(pid));
            });
            gate.run("SELECT pg_advisory_unlock(4711)");
        });
        int rows = 0, last = 0, width = 0;
        bool ended = false;
        int16_t trapped = -1;
        QElapsedTimer clock;
        clock.start();
        try {
            trapped = kz::trap([&] {
                kz::Stmt s("TEST", cursorId("M"));
                s.declare(false, "SELECT g, kzt_piece(g, ?) FROM generate_series(1, 60) g");
                s.setText(1, c.pause);
                for (int16_t status = s.fetchFirst(); status == 0; status = s.fetchNext()) {
                    ++rows;
                    last = s.longValue(1);
                    width = int(s.text(2).size());
                }
            });
        } catch (const kz::ProgramEnded&) {
            ended = true;
        }
        EXPECT_GE(clock.elapsed(), LoopMs) << "the loop of the events did not run to its end";
        EXPECT_EQ(serverAtTheLoopsEnd, "ClientWrite")
            << "the server was not waiting for the program to read when the loop ended: the later pieces did not come after it";
        EXPECT_EQ(ended, !c.readWhole);
        if (c.readWhole) {
            EXPECT_EQ(trapped, 0);
            EXPECT_EQ(rows, 60);
            EXPECT_EQ(last, 60);
            EXPECT_EQ(width, 40000);
            EXPECT_TRUE(boxes().boxes().empty()) << boxes().last().text.toStdString();
        } else {
            EXPECT_EQ(rows, 0);
            ASSERT_EQ(boxes().boxes().size(), 1u);
            EXPECT_TRUE(boxes().last().text.contains("não respondeu em 1.5 segundos; o comando foi cancelado"))
                << boxes().last().text.toStdString();
            EXPECT_EQ(kzdatadc_mod::Connected, 0);
        }
        boxes().clear();
    }
}

// The statement's limit passes while the events run a loop of their own, so the server is asked
// to cancel it; but the request's connect never gets an answer (the network dropped just then:
// here the connection's socket leads to a server that never answers from then on), while the
// statement's answer comes whole. The answer is read, and the wait for the request to reach the
// server is a wait as any other, the windows alive, that gives up within the connect's bound (the
// statement limit here, or two seconds a connect and one more). The request may still reach the
// server later, where it would cancel the next statement: the connection is given up, and the
// next statement ends the program with its database message.
TEST_F(ServerWaits, TheWaitForACancelThatNeverArrivesKeepsTheWindowsAliveAndEndsWithinTheConnectsBound) {
    constexpr int LimitMs = 1500, ConnectBoundMs = 3000, LoopEndsAtMs = LimitMs + 900;
    const QString port = qEnvironmentVariableIsEmpty("PGPORT") ? QStringLiteral("5432") : qEnvironmentVariable("PGPORT");
    QTemporaryDir network;
    const QString socket = network.filePath(".s.PGSQL." + port);
    ASSERT_TRUE(QFile::link(qEnvironmentVariable("PGHOST") + "/.s.PGSQL." + port, socket));
    // The password file names the server's own folder: the password goes with the settings.
    QFile passwords(qEnvironmentVariable("PGPASSFILE"));
    ASSERT_TRUE(passwords.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(passwords.readLine().trimmed().split(':').last());
    kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "ConnInfo",
                           QStringLiteral("host=%1 port=%2 password=%3 %4")
                               .arg(network.path(), port, password, kztest::databaseConnInfo()));
    StatementLimit limit(LimitMs);
    kztest::SilentServer silent;
    ASSERT_TRUE(silent.ok());
    ASSERT_TRUE(QFile::remove(socket));
    ASSERT_TRUE(QFile::link(silent.folder() + "/.s.PGSQL.5432", socket));

    QObject context;
    openALoopOfItsOwn(&context, 100, LoopEndsAtMs - 100);
    Witness witness;
    QString answer;
    int16_t trapped = -1;
    {
        kztest::HangGuard guard("the wait for a cancel that never arrives", 20);
        witness.run([&] {
            trapped = kz::trap([&] {
                kz::Stmt s("TEST", cursorId("A"));
                s.declare(false, "SELECT 'slept' FROM pg_sleep(1.8)");
                if (s.fetchFirst() == 0) answer = s.text(1);
            });
        });
    }
    EXPECT_EQ(trapped, 0);
    EXPECT_EQ(answer, "slept");
    EXPECT_EQ(silent.clientsOpen(), 1) << "the cancel request was not sent, or reached someone";
    EXPECT_GE(witness.took, LoopEndsAtMs + ConnectBoundMs - 100);
    EXPECT_LT(witness.took, LoopEndsAtMs + ConnectBoundMs + 1000);
    EXPECT_LT(witness.longestStill(), 400) << "the windows froze in the wait for the cancel";
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().last().text.toStdString();

    EXPECT_PROGRAM_ENDS(kz::trap([] {
        kz::Stmt s("TEST", cursorId("N"));
        s.declare(false, "SELECT 1");
        s.fetchFirst();
    }));
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.contains("sem conexão com o servidor de banco de dados"))
        << boxes().last().text.toStdString();
}

// The repeats of a statement that met a row in use are its own: a statement that the events run
// during the repeat's wait start (refused, the connection busy) leaves the count alone, so the
// waiting statement gets its one repeat and then 103, as without it.
TEST_F(ServerWaits, AStatementRefusedDuringARepeatLeavesTheWaitingStatementsRepeats) {
    kztest::OtherStation holder;
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("UPDATE kzt_wait SET nom = 'held' WHERE cod = 1"), "");
    QWidget window;
    window.show();
    kztest::settle();
    for (const bool startSomethingMeanwhile : {false, true}) {
        SCOPED_TRACE(startSomethingMeanwhile ? "a statement started during the waits" : "nothing started meanwhile");
        // The exchanges that waited for the row: each is a try of the statement.
        std::set<int> tries;
        QElapsedTimer clock;
        QTimer ticker;
        ticker.setInterval(100);
        QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
            if (!kzdata::KZ_DB_WaitsForServer()) return;
            tries.insert(kzdata::counters().roundTrips);
            // Bounded, so that a repeat that never ends fails the test instead of hanging it.
            if (!startSomethingMeanwhile || clock.elapsed() > 4000) return;
            kz::trap([] {
                kz::Stmt s("TEST", cursorId("T"));
                s.declare(false, "SELECT 1");
                s.fetchFirst();
            });
        });
        kz::Stmt s("TEST", cursorId("U"));
        s.declare(true, "UPDATE kzt_wait SET nom = 'mine' WHERE cod = ?");  // connected here
        s.setLong(1, 1);
        clock.start();
        ticker.start();
        EXPECT_EQ(s.tryExecute(), 103);
        ticker.stop();
        EXPECT_EQ(tries.size(), 1u + kzcsgral_MOD::MaxInUseRepeats);
        kztest::settle();
        // Each statement started meanwhile was refused, and said so as a fault of the program.
        const QStringList faults = kztest::takeProgramFaults();
        EXPECT_EQ(faults.isEmpty(), !startSomethingMeanwhile);
        for (const QString& fault : faults) EXPECT_TRUE(fault.contains("was started while another waits")) << fault.toStdString();
    }
}

// The program's wait for a row another station holds, for as long as a test asks, on a connection
// made for it (the settings' own wait again at the end).
struct LockWait {
    explicit LockWait(int ms) {
        kzdatadc_mod::EndDatabaseLibrary();
        kzcsgral_MOD::SetLockTimeoutMs(ms);
        kzcsgral_MOD::EnsureConnected();
    }
    ~LockWait() {
        kzdatadc_mod::EndDatabaseLibrary();
        kzcsgral_MOD::SetLockTimeoutMs(std::nullopt);
    }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
};

// Row 1 of kzt_wait held by another station until it lets it go (or goes), and the program's wait
// for a held row as long as asked.
struct RowHeldElsewhere {
    explicit RowHeldElsewhere(int lockWaitMs) : lockWait(lockWaitMs) {
        EXPECT_EQ(holder.run("BEGIN"), "");
        EXPECT_EQ(holder.run("SELECT nom FROM kzt_wait WHERE cod = 1 FOR UPDATE"), "");
    }
    LockWait lockWait;
    kztest::OtherStation holder;
};

// The pause before the one repeat of a statement that met a row in use is part of the statement's
// wait. A window's work with nothing to answer that comes due then (as a focus or an activation the
// window system gives brings it) waits for the statement: it never runs on the connection between
// the statement's two tries, where nothing would refuse it.
TEST_F(ServerWaits, WorkThatComesDueInThePauseBeforeARepeatRunsAfterTheStatement) {
    RowHeldElsewhere held(200);
    ASSERT_FALSE(HasFailure());
    QWidget window;
    window.show();
    kztest::settle();
    QStringList seen;
    bool calling = false;
    // Each time the program runs its events; the work comes due the first time they run while the
    // statement is under way but not waiting for the server: the pause between its tries.
    QTimer due;
    due.setInterval(0);
    QObject::connect(&due, &QTimer::timeout, &window, [&] {
        if (!calling || kzdata::KZ_DB_WaitsForServer()) return;
        due.stop();
        seen << QStringLiteral("due");
        kz::runAfterTheWait(&window, [&] {
            kz::Stmt s("TEST", cursorId("W"));
            s.declare(false, "SELECT nom FROM kzt_wait WHERE cod = ?");
            s.setLong(1, 2);
            EXPECT_EQ(s.fetchFirst(), 0);
            seen << QStringLiteral("work read ") + s.text(1);
        });
    });
    kz::Stmt s("TEST", cursorId("U"));
    s.declare(true, "SELECT nom FROM kzt_wait WHERE cod = ? FOR UPDATE OF kzt_wait");
    s.setLong(1, 1);
    due.start();
    calling = true;
    const int16_t status = s.tryFetchFirst();
    calling = false;
    seen << QStringLiteral("statement returned %1").arg(status);
    kztest::settle();
    EXPECT_EQ(seen.join(", ").toStdString(), "due, statement returned 103, work read dois");
    held.holder.run("ROLLBACK");
    kz::CommitWork();
}

// How many override cursors are stacked now (the stack is put back as it was).
int stackedPointers() {
    std::vector<QCursor> stacked;
    while (const QCursor* c = QGuiApplication::overrideCursor()) {
        stacked.push_back(*c);
        QGuiApplication::restoreOverrideCursor();
    }
    for (auto c = stacked.rbegin(); c != stacked.rend(); ++c) QGuiApplication::setOverrideCursor(*c);
    return int(stacked.size());
}

// The mouse pointer has one owner: the busy pointer of a wait and the program's own pointer, set
// meanwhile as a window does when it becomes active (its saved pointer back), make one pointer,
// never one stacked on the other, busy while the wait lasts; after the wait it is the program's.
TEST_F(ServerWaits, TheBusyPointerOfAWaitAndTheProgramsOwnPointerAreOnePointer) {
    using namespace KZ_AXFUN;
    struct Case {
        const char* what;
        int16_t before;  // the program's pointer when the statement starts
        int16_t saved;   // the one the window's activation during the wait sets
    };
    const Case cases[] = {
        {"the program busy, a window activated during the wait gives back the normal pointer", Hourglass,
         DefaultPointer},
        {"the program idle, a window activated during the wait gives back a busy pointer", DefaultPointer, Hourglass},
    };
    const int16_t savedBefore = SavedMousePointer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedMousePointer = c.saved;
        SetMousePointer(c.before);
        // The statement waits for a row another station holds, until that station lets it go: a
        // wait as long as the test needs, however slow the machine.
        RowHeldElsewhere held(60000);
        ASSERT_FALSE(HasFailure());
        QWidget window;
        window.show();
        kztest::settle();
        // Since the wait's first events: past the moment its busy pointer shows, the window is
        // activated; a few looks at the pointer later the row is let go.
        QElapsedTimer waited;
        QTimer ticker;
        ticker.setInterval(20);
        int mostStacked = 0, looksAfterTheActivation = 0;
        bool activated = false, busyAfterTheActivation = true;
        QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
            if (!kzdata::KZ_DB_WaitsForServer()) return;
            if (!waited.isValid()) waited.start();
            mostStacked = std::max(mostStacked, stackedPointers());
            if (activated) {
                const QCursor* shown = QGuiApplication::overrideCursor();
                busyAfterTheActivation = busyAfterTheActivation && shown && shown->shape() == Qt::WaitCursor;
                if (++looksAfterTheActivation == 5) held.holder.run("ROLLBACK");
            } else if (waited.elapsed() >= 500) {
                SetMousePointer(SavedMousePointer);
                activated = true;
            }
        });
        ticker.start();
        kz::Stmt s("TEST", cursorId("S"));
        s.declare(true, "SELECT nom FROM kzt_wait WHERE cod = 1 FOR UPDATE OF kzt_wait");
        ASSERT_EQ(s.fetchFirst(), 0);
        ticker.stop();
        kz::CommitWork();
        EXPECT_TRUE(activated);
        EXPECT_EQ(mostStacked, 1) << "more than one pointer was stacked during the wait";
        EXPECT_TRUE(busyAfterTheActivation) << "the pointer was not busy for the rest of the wait";
        const bool programBusy = GetMousePointer() == Hourglass;
        EXPECT_EQ(GetMousePointer(), c.saved);
        EXPECT_EQ(stackedPointers(), programBusy ? 1 : 0) << "the pointer after the wait is not the program's";
        if (const QCursor* shown = QGuiApplication::overrideCursor()) {
            EXPECT_EQ(shown->shape(), Qt::WaitCursor);
        }
        SetMousePointer(DefaultPointer);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    SavedMousePointer = savedBefore;
}

// A step that read, then let the events due run (as its repeat of a row in use does), still
// stands: the end of the transaction that holds nothing yet, due meanwhile, waits for the step,
// so the step's failure undoes what it wrote after.
TEST_F(ServerWaits, TheEndOfAnIdleTransactionWaitsForTheStepUnderWay) {
    {
        kz::WorkStep step;
        kz::Stmt read("TEST", cursorId("R"));
        read.declare(false, "SELECT nom FROM kzt_wait WHERE cod = 1");
        ASSERT_EQ(read.fetchFirst(), 0);
        kz::handlePendingEvents();
        kz::Stmt write("TEST", cursorId("U"));
        write.declare(true, "UPDATE kzt_wait SET nom = 'half' WHERE cod = 2");
        ASSERT_EQ(write.tryExecute(), 0);
        // The step goes without keep(): it failed.
    }
    kz::CommitWork();
    kztest::settle();
    EXPECT_EQ(nom(2), "dois") << "the failed step's write was committed";
}

}  // namespace
