#pragma once
// The test harness: scripted seams (message boxes, clock, started programs, web pages, program
// end), a fresh central database per test program, and helpers that drive real widgets offscreen.
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_seams.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct pg_conn;  // libpq's connection

namespace kztest {

// ---- message boxes -------------------------------------------------------------------------
struct RecordedBox {
    QString text;
    QString title;
    int style = 0;
    int answer = 0;
    bool shownForReal = false;
    bool leftUp = false;  // shown for real and never answered: closed by the watch
    int buttons() const { return kz::mb::buttons(style); }
    int icon() const { return kz::mb::icon(style); }
};

// Records every box and answers it: with the next scripted answer, or else with a callback, or
// else with the box's default button.
class MessageBoxes {
public:
    void answer(int answer) { m_answers.push_back(answer); }
    void answerWith(std::function<int(const kz::MessageBoxRequest&)> fn) { m_fn = std::move(fn); }
    // The boxes from now on are the program's own, shown for real and answered by the clerk's
    // keys and clicks (still recorded); one left unanswered for leftUpMs is closed and noted as
    // left up, so that a box the clerk's input never reached does not keep the test waiting.
    void showForReal(bool real, int leftUpMs = 4000) {
        m_real = real;
        m_leftUpMs = leftUpMs;
    }
    const std::vector<RecordedBox>& boxes() const { return m_boxes; }
    QStringList texts() const;
    const RecordedBox& last() const { return m_boxes.back(); }
    void clear();
    int handle(const kz::MessageBoxRequest& r);

private:
    std::vector<RecordedBox> m_boxes;
    bool m_real = false;
    int m_leftUpMs = 4000;
    std::deque<int> m_answers;
    std::function<int(const kz::MessageBoxRequest&)> m_fn;
};
MessageBoxes& boxes();

// ---- clock -----------------------------------------------------------------------------------
void setNow(const QDateTime& now);
void resetClock();

// ---- started programs and opened pages -----------------------------------------------------
struct StartedProgram {
    QString program;
    QStringList args;
    bool wait = false;
};
class ProgramRecorder : public kz::ProgramLauncher {
public:
    kz::ProgramRun start(const QString& program, const QStringList& args, bool wait) override;
    std::vector<StartedProgram> started;
    int result = 0;      // the start's error code (0: the program started)
    int exitStatus = 0;  // what a program waited for ends with (onStart may change it)
    std::function<void(const StartedProgram&)> onStart;
};
ProgramRecorder& programs();
// Lets programs really start (for tests of the process hand-off) until the next test.
void useRealPrograms();
QList<QUrl>& openedUrls();

// ---- objects called by name ------------------------------------------------------------------
// Puts a stand-in under name in one of the registries of objects called by name (a search, a
// window a panel opens) for as long as it lives, then gives back what was registered there
// before: a test never leaves the next one without the real object. Without fn, nothing is
// registered under the name meanwhile.
template <typename Registry>
class StandIn {
public:
    explicit StandIn(const QString& name, typename Registry::Fn fn = {}) : m_name(name) {
        if (const auto* registered = Registry::find(name)) m_registered = *registered;
        if (fn) Registry::add(name, std::move(fn));
        else Registry::remove(name);
    }
    ~StandIn() {
        if (m_registered) Registry::add(m_name, std::move(m_registered));
        else Registry::remove(m_name);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    QString m_name;
    typename Registry::Fn m_registered;
};

// The stand-ins a test puts, each giving back what it took the place of when they go (the last
// first): a test leaves every registry as it found it, whatever order the tests run in.
class StandIns {
public:
    StandIns() = default;
    ~StandIns() {
        while (!m_all.empty()) m_all.pop_back();
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;
    template <typename Registry>
    void put(const QString& name, typename Registry::Fn fn = {}) {
        m_all.push_back(std::make_shared<StandIn<Registry>>(name, std::move(fn)));
    }

private:
    std::vector<std::shared_ptr<void>> m_all;
};

// ---- program end -----------------------------------------------------------------------------
// The end seam throws kz::ProgramEnded; these expect or refuse it.
#define EXPECT_PROGRAM_ENDS(statement) EXPECT_THROW(statement, ::kz::ProgramEnded)
#define EXPECT_PROGRAM_GOES_ON(statement) EXPECT_NO_THROW(statement)
// While it lives, each end the program asks for is first shown to seen (its status, the program
// as the end finds it), then ends as the end seam ends it; when it goes, the end seam is the
// harness's alone again, so that an end asked for later (a tear-down closing the windows a test
// left) never reaches what seen held.
class ProgramEndWatch {
public:
    explicit ProgramEndWatch(std::function<void(int status)> seen);
    ~ProgramEndWatch();
    ProgramEndWatch(const ProgramEndWatch&) = delete;
    ProgramEndWatch& operator=(const ProgramEndWatch&) = delete;
};

// ---- the programs' folder ----------------------------------------------------------------------
// A test program runs the system's programs from a folder of its own, never from the build's
// program folder: a program reads its INI beside itself and starts the programs beside it, and
// the INI files of the build's folder are the run command's (a demo running meanwhile would
// start its print programs on the tests' database). Before the tests the test main links every
// file of the build's program folder (the programs, the helper programs of tests/tools, the help
// pages; not the INI files nor the other test programs) into a fresh folder under the build
// folder and makes it the program's folder (kz_stdfu_mod::ProgramFolder): this program's own
// INI, the programs kz_stdfu_mod::ResolveProgram finds and the INI files the tests write for them
// lie there, and the folder goes when the test program ends.
//
// The build's program folder (whose INI files the run command writes).
QString installedProgramFolder();
// Makes the folder and names it the program's folder (the test main calls it once). The test
// program started again by itself (a child one of its tests starts) finds the folder in the
// environment variable below and runs in it too.
void useOwnProgramFolder();
inline constexpr char ProgramFolderVariable[] = "KZTEST_PROGRAM_FOLDER";
// A gtest environment that fails the run when this test program wrote into the INI files of the
// build's program folder: removed one, or made or changed one so that it names this program's
// database (the test main adds it).
::testing::Environment* installedIniGuard();

// ---- central database ------------------------------------------------------------------------
// Creates (once per test program) a fresh database with the schema migrations of db/schema (no
// demo rows), names it in the program's INI and returns its name. Fails the test when no server
// is reachable. A death test's child (the program run again by itself) uses its parent's
// database, named in the environment variable below.
QString freshDatabase();
inline constexpr char SharedDatabaseVariable[] = "KZTEST_DATABASE";
// The test database as an INI's ConnInfo names it: by its name, the server, role and password
// file coming from the PG* environment of the test command's cluster.
QString databaseConnInfo();
// Names the test database in an INI (section Database, key ConnInfo): the program's own, or that
// of a program a test starts. Writes only when the INI names another.
void nameDatabaseIn(const QString& iniFile);
// Runs SQL on the test database outside the program's connection (setup and checks).
void exec(const QString& sql);
// The first column of the first row of a query, as text ("" when no row).
QString queryValue(const QString& sql);
int queryCount(const QString& sql);

// A gtest fixture for tests that use the central database: a fresh database for the program,
// named in its INI again and every table emptied before each test.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
};
// Empties every table of the test database (the migrations' record excepted).
void truncateAll();
// What every table of the test database holds (the migrations' record excepted), one digest of
// its rows a table: equal lists, nothing stored changed.
QStringList everyRowDigests();

// An empty database of its own (UTF8, C collation), dropped when the object goes: for tests that
// run the schema migrations themselves. exec and value throw on an SQL error.
class OwnDatabase {
public:
    OwnDatabase();
    ~OwnDatabase();
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;
    pg_conn* conn() const { return m_conn; }
    void exec(const QString& sql);
    // The first column of the first row ("" when no row).
    QString value(const QString& sql);

private:
    QString m_name;
    pg_conn* m_conn = nullptr;
};

// Another station on the test database: a connection of its own, apart from the program's, for
// what two clerks do at once (a row one of them holds, a key the other inserted). It runs in
// autocommit until "BEGIN"; what is still open when it goes is rolled back.
class OtherStation {
public:
    OtherStation();
    ~OtherStation();
    OtherStation(const OtherStation&) = delete;
    OtherStation& operator=(const OtherStation&) = delete;
    // Runs SQL: "" when it succeeded, else the SQL state of the failure.
    QString run(const QString& sql);
    // The first column of the first row ("" when none); throws on an SQL error.
    QString value(const QString& sql);

private:
    ::pg_conn* m_conn = nullptr;
};

// A "server" that takes connections into its queue and never answers them: on the unix socket of
// a folder of its own (named as PGHOST, the folder of the socket), or on a TCP address and port.
class SilentServer {
public:
    SilentServer();
    SilentServer(const char* ipv4Address, uint16_t port);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool ok() const { return m_ok; }
    QString folder() const { return m_dir.path(); }
    // How many of the connections it was given are still open at the other end.
    int clientsOpen();

private:
    QTemporaryDir m_dir;
    int m_fd = -1;
    bool m_ok = false;
    std::vector<int> m_clients;
};

// ---- widgets -----------------------------------------------------------------------------------
template <typename T = QWidget>
T* find(QWidget* root, const QString& objectName) {
    T* w = root->findChild<T*>(objectName);
    if (!w && root->objectName() == objectName) w = qobject_cast<T*>(root);
    return w;
}
// The top-level window with that object name, if one is visible.
QWidget* topLevel(const QString& objectName);
// Focuses the widget, replaces its text by typing it.
void typeInto(QWidget* w, const QString& text, bool clearFirst = true);
void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Presses Tab in a box holding a text it must refuse: one beep, and the text and the focus stay.
void expectTabRefused(QLineEdit* box, const QString& typed);
// Types text into the focused widget as a keyboard of any script does, each character a key
// press and release carrying it (QTest's key clicks know only the Latin-1 keys).
void typeKeys(QWidget* w, const QString& text);
// Pastes text over the widget's selection with Ctrl+V as the window system sends it (the key
// carrying its control character).
void paste(QWidget* w, const QString& text);
void click(QWidget* w);
// A click of the clerk on the widget's middle, queued for the event loop as the window system
// queues one: it runs when the events are next handled.
void queueClick(QWidget* w);
void focus(QWidget* w);
// Processes pending events (posted events, deferred deletes, zero timers), and then what the
// program's holds let go and is due (the clerk's input, a window's work from its load), however
// many rounds a slow machine takes, unless a message box stands in its way.
void settle(int rounds = 3);
// Runs fn as soon as the event loop is running again (inside a modal wait), e.g. to close or
// drive a modal window that the code under test opens. What a test scripted this way and that
// has not run when the test ends is dropped then: it never runs in the next test.
void whenIdle(std::function<void()> fn, int delayMs = 0);
// Runs fn as the clerk's own action: now, or, while a statement waits for the server or another of
// the runtime's waits runs the events in the middle of work (the clerk's input held meanwhile),
// once the program is back at its event loop.
void asTheClerk(std::function<void()> fn);

// ---- windows a test answers ----------------------------------------------------------------------
// Runs fn as the clerk as soon as the panel of that object name is shown (kz::WorkPanel::IsShown,
// checked from the event loop every millisecond), e.g. to drive a modal window that the code under
// test opens. The answer belongs to the test that asked for it: when the panel has not shown
// within `rounds` rounds of the event loop, or when the test ends (or resets the seams) first, the
// test fails with "panel never shown: <name>" and fn is dropped. It never runs on a window that
// did not show, nor in a later test.
void whenShown(const QString& panel, std::function<void()> fn, int rounds = 5000);
// The same for any window: fn runs once isShown() holds; the test fails with neverShown when it
// does not within the rounds or the test (no failure when neverShown is empty).
void whenShownBy(std::function<bool()> isShown, std::function<void()> fn, const QString& neverShown, int rounds);
// For a test that means a panel NOT to show: watches, while it lives, whether the panel of that
// object name shows, and answers it with fn if it does (so that a window shown by a fault does not
// hold the test in its modal wait). It never fails the test by itself: the test asks shown().
class ShowPoll;
class ShowWatch {
public:
    explicit ShowWatch(const QString& panel, std::function<void()> answer = {});
    ~ShowWatch();
    ShowWatch(const ShowWatch&) = delete;
    ShowWatch& operator=(const ShowWatch&) = delete;
    // Whether the panel showed since the watch began, or is shown now.
    bool shown() const;

private:
    QString m_panel;
    std::unique_ptr<ShowPoll> m_poll;
};

// ---- the open-object counter ---------------------------------------------------------------------
// While it lives, the counter holds the 1 the program's main object holds while its main window is
// open, so that a test's windows open and close beside it and closing them ends nothing. When it
// goes (a fixture's member goes after the tear-down) the count must be back at that 1 (every
// window the test loaded has unloaded, once), unless the test ended the program; the count is
// then given back as it was found.
class MainHolds {
public:
    MainHolds();
    ~MainHolds();
    MainHolds(const MainHolds&) = delete;
    MainHolds& operator=(const MainHolds&) = delete;

private:
    int m_before;
    int m_endsBefore;
};

// Runs this test program again, in a process of its own, with the tests (the disabled ones
// included) the gtest filter names, each once, in their order: for a test of what the harness does
// across tests. Gives what it printed and its exit code (-1 when it did not end in two minutes).
struct ChildRun {
    QString output;
    int exitCode = -1;
};
ChildRun runAgain(const QString& filter);

// Resets every seam to its scripted state; the test main calls it before each test.
void resetSeams();
// The program's open-object counter must be where it was before the test once the test (its
// tear-down included) has ended: every window it loaded has unloaded once, and only once. The
// test main takes the count before each test and checks it after, failing the test that moved it
// and putting the count back for the next one.
void expectOpenObjectCountBackAt(int before);
// Drops what whenIdle, asTheClerk and whenShown still hold for later, failing the running test
// for each window it waited for in vain; the test main calls it after each test.
void dropPendingClerkWork();

// ---- a statement's wait for the server ----------------------------------------------------------
// Runs the program's events for `ms` as they run while a statement waits for the server's answer
// (the clerk's input held, every window's work after the wait), with `meanwhile` run from them
// first: what the window system, a timer or a model does during such a wait, without a server.
// The work held meanwhile runs once the program is back at its events (settle()).
void whileAStatementWaits(std::function<void()> meanwhile, int ms = 60);

// ---- faults the program tells of itself --------------------------------------------------------
// What the program says aloud is a fault of its own (a critical message: a statement started while
// another waits for the server, a window's work asked for during such a wait) never passes
// unseen: the test main watches for them from the start, and each one still there at a test's end
// fails that test. A test that provokes one on purpose takes it and checks it.
void watchProgramFaults();
QStringList takeProgramFaults();
void expectNoProgramFaults();

// ---- calls that must answer at once ------------------------------------------------------------
// While it lives, a call that hangs (an open that waits for a FIFO's writer, a read without end)
// ends the test program after `seconds`, saying what hung, instead of holding the run forever.
class HangGuard {
public:
    HangGuard(const char* what, unsigned seconds = 10);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

// Makes a file of exactly `bytes` bytes that begins with `start`; the rest is `fill` (written)
// or, with fill 0, a hole the file system keeps without disk space.
bool makeFileOfSize(const QString& path, const QByteArray& start, qint64 bytes, char fill = 0);

}  // namespace kztest
