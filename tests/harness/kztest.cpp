/*
 * Gives GUI tests of a Qt program a controlled world: the program's outside calls (message boxes,
 * clock, started programs, opened links, program end) go to recorders through the seams resetSeams
 * installs, and tests read those back. A test program gets a folder and a PostgreSQL database of
 * its own, made on first use, passed to child processes through environment variables and removed
 * at exit by the process that made them. Input helpers send events and then settle the event loop.
 * Answers to windows that open later wait on one scope object, which resetSeams drops, failing the
 * test for an expected window that never came.
 */
#include "tests/harness/kztest.h"

#include "platform/ini/ini_file.h"
#include "platform/kzdata/kzdata.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_migrate.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_workpanel.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <limits>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kztest {

// ---- message boxes -------------------------------------------------------------------------
QStringList MessageBoxes::texts() const {
    QStringList out;
    for (const auto& b : m_boxes) out << b.text;
    return out;
}
void MessageBoxes::clear() {
    m_boxes.clear();
    m_real = false;
    m_answers.clear();
    m_fn = nullptr;
}
// Records the request and picks an answer in a fixed order: the real box when asked for, then the
// queued answers, then the test's function, and last the button the style marks as default. The
// queue goes first, so a function set beside it is asked only once the queue is empty.
int MessageBoxes::handle(const kz::MessageBoxRequest& r) {
    RecordedBox rec{r.text, r.title, r.style, 0};
    if (m_real) {
        // Kept as a position, not a reference: the real box runs its own event loop, in which
        // further boxes may be recorded or the list cleared. That is also why the position is
        // checked against the size before each later use.
        const size_t at = m_boxes.size();
        rec.shownForReal = true;
        m_boxes.push_back(rec);
        QTimer watch;
        watch.setSingleShot(true);
        QObject::connect(&watch, &QTimer::timeout, [this, at] {
            // Fires only if the box is still up after m_leftUpMs. It marks the record and closes
            // the box itself, since the call below would otherwise wait for an answer without end.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || at >= m_boxes.size()) return;
            m_boxes[at].leftUp = true;
            box->done(QDialog::Rejected);
        });
        watch.start(m_leftUpMs);
        const int answer = kz::seams::showMessageBox(r);
        if (at < m_boxes.size()) m_boxes[at].answer = answer;
        return answer;
    }
    if (!m_answers.empty()) {
        rec.answer = m_answers.front();
        m_answers.pop_front();
    } else if (m_fn) {
        rec.answer = m_fn(r);
    } else {
        // Both tables are indexed by the style's button set, cut to 5 so a larger value stays
        // inside them. Set 4 with the first button as default answers Yes, with the second No; a
        // third default gives Ignore for set 2 and Cancel for the others.
        static const int firsts[] = {kz::mb::Ok, kz::mb::Ok, kz::mb::Abort, kz::mb::Yes, kz::mb::Yes, kz::mb::Retry};
        static const int seconds[] = {kz::mb::Ok, kz::mb::Cancel, kz::mb::Retry, kz::mb::No, kz::mb::No, kz::mb::Cancel};
        const int b = std::min(kz::mb::buttons(r.style), 5);
        const int d = kz::mb::defaultButton(r.style);
        rec.answer = d == 0 ? firsts[b] : d == 1 ? seconds[b] : (b == 2 ? kz::mb::Ignore : kz::mb::Cancel);
    }
    m_boxes.push_back(rec);
    return rec.answer;
}
MessageBoxes& boxes() {
    static MessageBoxes b;
    return b;
}

// ---- clock -----------------------------------------------------------------------------------
namespace {
// An invalid time, which is what a new QDateTime holds, means that no time is fixed and the seam
// gives the real clock.
QDateTime& fixedNow() {
    static QDateTime t;
    return t;
}
}  // namespace
void setNow(const QDateTime& now) { fixedNow() = now; }
void resetClock() { fixedNow() = QDateTime(); }

// ---- programs ------------------------------------------------------------------------------
kz::ProgramRun ProgramRecorder::start(const QString& program, const QStringList& args, bool wait) {
    // Recorded before onStart runs, so the callback gets the entry as stored and can already find
    // it in the list.
    started.push_back({program, args, wait});
    if (onStart) onStart(started.back());
    // A non-zero result stands for a start that failed, so exitStatus plays no part in it.
    // Otherwise exitStatus reaches only a caller that waits: with exitStatus 3, wait gives {0, 3}
    // and no wait gives {0, 0}.
    if (result != 0) return {result};
    return {0, wait ? exitStatus : 0};
}
namespace {
// Shared with the launcher seam. resetSeams puts a new recorder here, so a reference taken from
// programs() must not be kept across a reset.
std::shared_ptr<ProgramRecorder>& recorderPtr() {
    static auto r = std::make_shared<ProgramRecorder>();
    return r;
}
}  // namespace
ProgramRecorder& programs() { return *recorderPtr(); }
// Holds until the next resetSeams, which installs a recorder again.
void useRealPrograms() { kz::seams::setProgramLauncher(nullptr); }
QList<QUrl>& openedUrls() {
    static QList<QUrl> urls;
    return urls;
}

namespace {
// The end seam of the tests: the program's end leaves the test's code as an exception.
[[noreturn]] void endByThrowing(int status) { throw kz::ProgramEnded{status}; }
}  // namespace

// The test's function sees the status first, then the end still leaves by exception, so the code
// that asked for it never goes on. The destructor puts back the plain throwing seam, whatever was
// set before the watch.
ProgramEndWatch::ProgramEndWatch(std::function<void(int status)> seen) {
    kz::seams::setProgramEnd([seen = std::move(seen)](int status) {
        seen(status);
        endByThrowing(status);
    });
}
ProgramEndWatch::~ProgramEndWatch() { kz::seams::setProgramEnd(endByThrowing); }

// Brings every seam back to its test default. Clerk work still pending goes first, so an answer
// meant for the state before the reset cannot run against the new one, and a window still waited
// for is reported now.
void resetSeams() {
    dropPendingClerkWork();
    boxes().clear();
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) { return boxes().handle(r); });
    resetClock();
    // The fixed time is looked up at each call, so setNow and resetClock take effect without
    // installing the seam again.
    kz::seams::setClock([] { return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime(); });
    recorderPtr() = std::make_shared<ProgramRecorder>();
    kz::seams::setProgramLauncher(recorderPtr());
    openedUrls().clear();
    // Answers true without opening anything, so the program goes on as if the link had been
    // opened.
    kz::seams::setUrlOpener([](const QUrl& u) {
        openedUrls().append(u);
        return true;
    });
    kz::seams::setProgramEnd(endByThrowing);
}

// The old count and the number of ends asked so far are taken before the count is set to 1. The
// destructor compares with that number to tell an end asked during this object's life from an
// earlier one.
MainHolds::MainHolds() : m_before(KZ_DISP_MOD::OpenObjectCount), m_endsBefore(kz::seams::programEndsAsked()) {
    KZ_DISP_MOD::OpenObjectCount = 1;
}

MainHolds::~MainHolds() {
    // A program that ended leaves the count where its end found it: at 0 when its last window
    // closed, anywhere when a failure ended it (the end seam's exception then left the test's
    // body). Without an end the count is back at the main object's 1: a count at 0 is a window
    // counted out once too often whose end nobody asked for.
    const int count = KZ_DISP_MOD::OpenObjectCount;
    if (count != 1 && kz::seams::programEndsAsked() == m_endsBefore)
        ADD_FAILURE() << "the open-object count is " << KZ_DISP_MOD::OpenObjectCount
                      << " where the main object's 1 was held, and the program did not end: a window was"
                         " counted in or out other than once";
    KZ_DISP_MOD::OpenObjectCount = static_cast<int16_t>(m_before);
}

// ---- the programs' folder ----------------------------------------------------------------------
QString installedProgramFolder() { return QDir(QStringLiteral(KZ_BIN_DIR)).absolutePath(); }

namespace {
// The folder this test program runs its programs from. A death test's child made by fork has it
// too, and leaves it to the process that made it.
struct OwnProgramFolder {
    QString path;
    pid_t maker = 0;
    ~OwnProgramFolder() {
        // Runs when the static object is destroyed at a normal exit. A killed process never gets
        // here; its folder is swept by a later start in useOwnProgramFolder.
        if (!path.isEmpty() && ::getpid() == maker) QDir(path).removeRecursively();
    }
};
OwnProgramFolder& ownProgramFolder() {
    static OwnProgramFolder folder;
    return folder;
}
}  // namespace

// Does its work once: a recorded path ends later calls at once. A child that takes its parent's
// folder records no path, so its exit removes nothing.
void useOwnProgramFolder() {
    if (!ownProgramFolder().path.isEmpty()) return;
    // A test program started again by itself (the child of one of its tests) runs in its parent's
    // folder, with its parent's INI.
    const QString parents = qEnvironmentVariable(ProgramFolderVariable);
    if (!parents.isEmpty() && QFileInfo(parents).isDir()) {
        kz_stdfu_mod::SetProgramFolder(parents);
        return;
    }
    const QString installed = installedProgramFolder();
    const QString base = QDir::cleanPath(installed + QStringLiteral("/../test-programs"));
    QDir().mkpath(base);
    // A folder is named after the process that made it; one whose process has gone without
    // removing it (a test program killed) goes now.
    for (const QFileInfo& left : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The name is program, process id and random letters, joined by dashes. The id is counted
        // from the end because a program name may hold dashes itself: "a-b-4711-QwErTy" has four
        // parts, and parts[2] is 4711. A name with fewer than three parts, or no number there,
        // gives 0 and is left alone.
        const QStringList parts = left.fileName().split(QLatin1Char('-'));
        const pid_t maker = parts.size() >= 3 ? pid_t(parts[parts.size() - 2].toInt()) : 0;
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means it is
        // gone; a process of another user fails with EPERM, and its folder stays.
        if (maker > 0 && ::kill(maker, 0) != 0 && errno == ESRCH) QDir(left.absoluteFilePath()).removeRecursively();
    }
    QTemporaryDir dir(QStringLiteral("%1/%2-%3-XXXXXX").arg(base, kz_stdfu_mod::ProgramName()).arg(::getpid()));
    if (!dir.isValid()) throw std::runtime_error(("cannot make a program folder under " + base).toStdString());
    // Without this the local QTemporaryDir would remove the folder on return. The static owner
    // recorded below takes over the removal.
    dir.setAutoRemove(false);
    // Open to others as the build's folder is (a test may run a program as another user).
    QFile::setPermissions(dir.path(), QFileInfo(installed).permissions());
    // Recorded before the files go in, so a folder filled only in part has an owner too.
    ownProgramFolder().path = dir.path();
    ownProgramFolder().maker = ::getpid();
    // Linked where the file system lets it (the same file, so a program run from here is the
    // build's own), copied otherwise.
    const QFileInfoList files = QDir(installed).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        // A hard link is the same file, so writing an INI through one would change the INI beside
        // the build's programs. Programs run from here start without one.
        if (f.suffix().compare(QLatin1String("INI"), Qt::CaseInsensitive) == 0) continue;
        if (f.fileName().startsWith(QLatin1String("test_"))) continue;
        const QString to = dir.filePath(f.fileName());
        // link gives 0 on success, so the copy is tried only after it fails, for instance when the
        // two folders lie on different file systems.
        if (::link(QFile::encodeName(f.absoluteFilePath()).constData(), QFile::encodeName(to).constData()) != 0 &&
            !QFile::copy(f.absoluteFilePath(), to))
            throw std::runtime_error(("cannot put " + f.fileName() + " into " + dir.path()).toStdString());
    }
    kz_stdfu_mod::SetProgramFolder(dir.path());
    // Passed on in the environment, so a child started from this process finds the folder in the
    // check at the top of this function.
    qputenv(ProgramFolderVariable, QFile::encodeName(dir.path()));
}

// ---- database --------------------------------------------------------------------------------
namespace {
QString g_dbName;

// Owns its connection. libpq hands back an object even when connecting failed, which holds the
// error text and must be finished as well, so ok() has to be asked before use.
struct PgConn {
    PGconn* c = nullptr;
    explicit PgConn(const QString& db) {
        const QByteArray info = QStringLiteral("dbname=%1").arg(db).toUtf8();
        c = PQconnectdb(info.constData());
    }
    ~PgConn() { if (c) PQfinish(c); }
    bool ok() const { return c && PQstatus(c) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(c)); }
};

// The error text is copied and the result cleared before anything is thrown, so a failing
// statement leaks no result. An empty statement counts as success.
void runOrFail(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    const QString err = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
        throw std::runtime_error(("SQL failed: " + err + "\n" + sql.left(400)).toStdString());
}

// First column of the first row. No row gives a null string; SQL NULL reads as empty text, so a
// caller cannot tell those two apart by isEmpty(). A statement that returns no row set, such as a
// plain UPDATE, throws here.
QString firstValue(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString err = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        throw std::runtime_error(("query failed: " + err + "\n" + sql.left(400)).toStdString());
    }
    QString v = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
}

// Runs at exit, so it reports nothing and gives up quietly when the server is gone. It connects to
// "postgres" because a database cannot be dropped from a session of its own, and FORCE ends
// sessions still open on it, the checker's included.
void dropDatabase() {
    if (g_dbName.isEmpty()) return;
    PgConn admin(QStringLiteral("postgres"));
    if (admin.ok()) {
        PGresult* r = PQexec(admin.c, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(g_dbName).toUtf8());
        PQclear(r);
    }
}

std::unique_ptr<PgConn>& checkConn() {
    static std::unique_ptr<PgConn> c;
    return c;
}
}  // namespace

// Makes the database at the first call and returns the same name afterwards. Only the process that
// created it registers the drop, so a child's exit leaves its parent's database alone.
QString freshDatabase() {
    if (!g_dbName.isEmpty()) return g_dbName;
    // A test program run again as a child of itself (a death test) works on its parent's
    // database, which the parent made and drops.
    if (const QString shared = qEnvironmentVariable(SharedDatabaseVariable); !shared.isEmpty()) {
        // Set before nameDatabaseIn, which comes back to this function through databaseConnInfo
        // and must find the name there, or the two would call each other without end.
        g_dbName = shared;
        nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
        return g_dbName;
    }
    PgConn admin(QStringLiteral("postgres"));
    if (!admin.ok())
        throw std::runtime_error(("no test database server (start it with the README's test command): " +
                                  admin.error()).toStdString());
    // Process id and the last eight digits of the millisecond clock: process 4711 at 1700000012345
    // gives kzt_4711_12345, the remainder having no leading zeros.
    const QString name = QStringLiteral("kzt_%1_%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // template0 is the template that lets encoding and locale differ from the server's own. The C
    // locale makes text sort by bytes, the same on every machine.
    runOrFail(admin.c, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(name));
    // Remembered and registered for dropping as soon as it exists, ahead of the migration, so a
    // migration that throws still leaves it to be dropped at exit.
    g_dbName = name;
    std::atexit(dropDatabase);
    PgConn db(name);
    if (!db.ok()) throw std::runtime_error(db.error().toStdString());
    // The same migration runner as the run command, without demo rows.
    kz::migrate::run(db.c, {QStringLiteral(KZ_SOURCE_DIR "/db/schema"), QString()});
    // Exported only after the migration, so a child that reads the variable finds the tables in
    // place.
    qputenv(SharedDatabaseVariable, name.toUtf8());
    nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
    return name;
}

QString databaseConnInfo() { return QStringLiteral("dbname=%1").arg(freshDatabase()); }

// Writes only when the INI names something else, so calling it before each test costs no more than
// a read while nothing changed.
void nameDatabaseIn(const QString& iniFile) {
    const QString connInfo = databaseConnInfo();
    if (kzplat::readIniString(iniFile, QStringLiteral("Database"), QStringLiteral("ConnInfo"), QString()) == connInfo) return;
    if (!kzplat::writeIniString(iniFile, QStringLiteral("Database"), QStringLiteral("ConnInfo"), connInfo))
        throw std::runtime_error(("cannot name the test database in " + iniFile).toStdString());
}

// The connection the tests check with, apart from the program's own, so it sees only what the
// program has committed. One found broken is replaced; if the new one fails too, the next
// statement on it throws.
static PGconn* checker() {
    freshDatabase();
    if (!checkConn() || !checkConn()->ok()) checkConn() = std::make_unique<PgConn>(g_dbName);
    return checkConn()->c;
}

void exec(const QString& sql) { runOrFail(checker(), sql); }

QString queryValue(const QString& sql) { return firstValue(checker(), sql); }

// No row, NULL or text that is not a number all give 0.
int queryCount(const QString& sql) { return queryValue(sql).toInt(); }

// One TRUNCATE names every table, so foreign keys among them do not stop it. kz_migrations is
// kept, as it records what the migration runner has applied. Sequences are not restarted:
// generated ids go on from where the last test left them.
void truncateAll() {
    const QString tables = queryValue(QStringLiteral(
        "SELECT string_agg(quote_ident(tablename), ',') FROM pg_tables WHERE schemaname = 'public'"
        " AND tablename <> 'kz_migrations'"));
    // With no table the aggregate is NULL, read as empty, and a TRUNCATE without names would be a
    // syntax error.
    if (!tables.isEmpty()) exec(QStringLiteral("TRUNCATE ") + tables);
}

// One line a table, with a digest over its rows as text. Rows are sorted before hashing, so the
// order in which they are stored does not matter, and an empty table has a digest too. Comparing
// two such lists tells which tables changed, not which rows.
QStringList everyRowDigests() {
    QStringList digests;
    const QStringList tables =
        queryValue(QStringLiteral("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables "
                                  "WHERE schemaname = 'public' AND tablename <> 'kz_migrations'"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& table : tables)
        digests << table + QStringLiteral(": ") +
                       queryValue(QStringLiteral("SELECT md5(coalesce(string_agg(t::text, E'\\n' ORDER BY t::text), '')) "
                                                 "FROM %1 t")
                                      .arg(table));
    return digests;
}

// The INI is set first, since a test before this one may have written another database into it.
void DbTest::SetUp() {
    nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
    truncateAll();
}

// A database without the program's schema: no migration runs here. The counter keeps two made
// within the same millisecond apart.
OwnDatabase::OwnDatabase() {
    static int count = 0;
    m_name = QStringLiteral("kzown_%1_%2_%3")
                 .arg(::getpid())
                 .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                 .arg(++count);
    PgConn admin(QStringLiteral("postgres"));
    if (!admin.ok()) throw std::runtime_error(("no test database server: " + admin.error()).toStdString());
    runOrFail(admin.c, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                           .arg(m_name));
    m_conn = PQconnectdb(QStringLiteral("dbname=%1").arg(m_name).toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(m_conn));
}

// The own connection is closed first and FORCE ends any others. Nothing is thrown from here, so a
// failed drop goes unreported.
OwnDatabase::~OwnDatabase() {
    if (m_conn) PQfinish(m_conn);
    PgConn admin(QStringLiteral("postgres"));
    if (admin.ok())
        PQclear(PQexec(admin.c, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name).toUtf8()));
}

void OwnDatabase::exec(const QString& sql) { runOrFail(m_conn, sql); }

QString OwnDatabase::value(const QString& sql) { return firstValue(m_conn, sql); }

// A session of its own on the test database, so its transactions and locks stand against the
// program's as those of a second workstation would.
OtherStation::OtherStation() {
    const QByteArray info = QStringLiteral("dbname=%1").arg(freshDatabase()).toUtf8();
    m_conn = PQconnectdb(info.constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw std::runtime_error(("other station: " + QString::fromUtf8(PQerrorMessage(m_conn))).toStdString());
}

OtherStation::~OtherStation() { PQfinish(m_conn); }

// Listens under the file name libpq looks for in a socket directory on port 5432. The kernel
// completes connections into the listen queue, so a client gets through and then waits for a reply
// that never comes.
SilentServer::SilentServer() {
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_dir.path() + "/.s.PGSQL.5432");
    // One byte less than the field is copied, so the zero-filled structure keeps its closing null.
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_fd, 8) == 0;
}

// The same over TCP. inet_pton takes a numeric address only, so a host name leaves m_ok false, as
// does any later step that fails. SO_REUSEADDR lets the port be bound again while old connections
// on it are still timing out.
SilentServer::SilentServer(const char* ipv4Address, uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    const int one = 1;
    m_ok = m_fd >= 0 && ::inet_pton(AF_INET, ipv4Address, &addr.sin_addr) == 1 &&
           ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
           ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_fd, 8) == 0;
}

SilentServer::~SilentServer() {
    for (const int client : m_clients) ::close(client);
    if (m_fd >= 0) ::close(m_fd);
}

// Counts the clients that still hold their connection. New ones are accepted first, so one that
// connected and hung up between two calls is taken, found closed and not counted. The listening
// socket does not block, so the accept loop ends when the queue is empty.
int SilentServer::clientsOpen() {
    // Taking the connections from the queue changes nothing for their clients: nobody answers.
    for (int client; (client = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
        m_clients.push_back(client);
    std::erase_if(m_clients, [](int client) {
        char drained[512];
        ssize_t n = 0;
        // What the client sent must be read away before its closing shows: read gives 0 only after
        // the last byte. Three clients of which one has hung up therefore leave 2.
        while ((n = ::read(client, drained, sizeof drained)) > 0) {
        }
        // No data for now means that the connection is still open.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        ::close(client);  // the other end closed it (or it failed)
        return true;
    });
    return int(m_clients.size());
}

QString OtherStation::run(const QString& sql) {
    PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const QString failed = (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) ? QString()
                                                                                    : QString::fromLatin1(state ? state : "?????");
    PQclear(r);
    return failed;
}

QString OtherStation::value(const QString& sql) { return firstValue(m_conn, sql); }

namespace {
// A run command writing the programs' INI files while the tests run is no fault of the tests: a
// file counts as theirs when it was removed, or when it was made or changed and names this test
// program's database.
class InstalledIniGuard : public ::testing::Environment {
public:
    void SetUp() override { m_before = iniFiles(); }
    void TearDown() override {
        const std::map<QString, QByteArray> after = iniFiles();
        QStringList written;
        for (const auto& [name, bytes] : m_before)
            if (!after.count(name)) written << name + QStringLiteral(" (removed)");
        for (const auto& [name, bytes] : after) {
            const auto before = m_before.find(name);
            // Unchanged files are passed over. A new or changed one counts only when it holds this
            // run's database name.
            if (before != m_before.end() && before->second == bytes) continue;
            if (!g_dbName.isEmpty() && bytes.contains(g_dbName.toUtf8())) written << name;
        }
        EXPECT_TRUE(written.isEmpty()) << "the tests wrote INI files beside the build's programs in "
                                       << installedProgramFolder().toStdString() << " (the run command's place): "
                                       << written.join(QStringLiteral(", ")).toStdString();
    }

private:
    static std::map<QString, QByteArray> iniFiles() {
        std::map<QString, QByteArray> files;
        const QFileInfoList list = QDir(installedProgramFolder()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& f : list) {
            if (f.suffix().compare(QLatin1String("INI"), Qt::CaseInsensitive) != 0) continue;
            QFile file(f.absoluteFilePath());
            // A file that cannot be read is entered with empty content, so it still counts as
            // present and is not reported as removed.
            files[f.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return files;
    }
    std::map<QString, QByteArray> m_before;
};
}  // namespace

::testing::Environment* installedIniGuard() { return new InstalledIniGuard; }

// ---- widgets -----------------------------------------------------------------------------------
QWidget* topLevel(const QString& objectName) {
    // Hidden windows are passed over, since a closed window may live on under the same name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible()) return w;
    return nullptr;
}

void focus(QWidget* w) {
    if (QWidget* win = w->window()) {
        win->activateWindow();
        QApplication::setActiveWindow(win);
    }
    w->setFocus(Qt::OtherFocusReason);
    settle(1);
}

void typeInto(QWidget* w, const QString& text, bool clearFirst) {
    focus(w);
    if (clearFirst) {
        // Select the whole text the way a user's Ctrl+A would, then erase it; a line edit that
        // already had the focus does not always take the key combination offscreen.
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit)
            if (auto* combo = qobject_cast<QComboBox*>(w)) edit = combo->lineEdit();
        if (edit) edit->selectAll();
        else QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
    }
    QTest::keyClicks(w, text);
    settle(1);
}

// Sends each character as the text of a key event without a known key. keyClicks goes through
// Latin-1, so letters outside it would be lost there.
void typeKeys(QWidget* w, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    settle(1);
}

// The event carries 0x16, the control character Ctrl+V produces, as its text beside the modifier,
// as a keyboard's event would. The clipboard keeps the text afterwards.
void paste(QWidget* w, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    settle(1);
}

void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(w, key, mods);
    settle(1);
}

// A refusal shows in three ways: exactly one beep, the typed text left as it was, and the focus
// still in the box.
void expectTabRefused(QLineEdit* box, const QString& typed) {
    const int beeps = KZ_AXFUN::BeepCount();
    pressKey(box, Qt::Key_Tab);
    EXPECT_EQ(KZ_AXFUN::BeepCount(), beeps + 1);
    EXPECT_EQ(box->text(), typed);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    settle(1);
}

// Unlike click, returns before the widget has seen anything: both events wait in the queue, which
// owns them, until an event loop runs. The release lists no button as held, since that field gives
// the state after the event.
void queueClick(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                                                   Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                                                   Qt::NoModifier));
}

void settle(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        // Sent explicitly because processEvents does not carry out a deleteLater asked for at the
        // same loop level; closed windows would otherwise live on through the test. Even with
        // rounds at 0 the wait for the holds below still runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // What the program's holds let go goes on a piece a round: pending as much as a posted event,
    // it has its turn here however many rounds a slow machine takes, as long as nothing blocks it.
    // The guard is far beyond what any machine takes; past it the test fails, saying so.
    QElapsedTimer limit;
    limit.start();
    while (kz::letGoAndDueNow()) {
        if (limit.elapsed() > 60000) {
            ADD_FAILURE() << "what the program's holds let go never had its turn";
            return;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

namespace {
const char* g_hangWhat = "";
// Runs as a signal handler in the middle of whatever hung, perhaps inside malloc, so it writes
// straight to descriptor 2. _exit skips exit handlers and destructors, which could hang in turn.
void hung(int) {
    const char head[] = "\nHUNG: ";
    ssize_t ignored = ::write(2, head, sizeof head - 1);
    ignored = ::write(2, g_hangWhat, std::strlen(g_hangWhat));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
    // Where it hung: the frames of the call that never returned.
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
    ::_exit(3);
}
}  // namespace

// A process has one alarm and one text, so a second guard would replace the first's time and its
// end would switch both off: hold one at a time. The pointer is kept, not the text, so it must
// outlive the guard.
HangGuard::HangGuard(const char* what, unsigned seconds) {
    g_hangWhat = what;
    std::signal(SIGALRM, hung);
    ::alarm(seconds);
}

HangGuard::~HangGuard() {
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
}

// With fill 0 only the start is written and resize adds the rest as zeros, which is quick even for
// huge sizes. A size below the start's length cuts the start.
bool makeFileOfSize(const QString& path, const QByteArray& start, qint64 bytes, char fill) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(start) != start.size()) return false;
    if (fill != 0) {
        const QByteArray block(64 * 1024, fill);
        // For 100000 bytes after a start of 10, left is 99990: one block of 65536 goes out, then
        // the remaining 34454, and left falls below 0.
        for (qint64 left = bytes - start.size(); left > 0; left -= block.size())
            if (f.write(block.constData(), std::min<qint64>(left, block.size())) < 0) return false;
    }
    return f.resize(bytes);
}

namespace {
// What the scripted clerk is to do later in the running test waits on this object; it goes at the
// test's end and takes those timers with it.
QObject*& clerkWorkScope() {
    static QObject* scope = nullptr;
    return scope;
}
// Made on demand, so work asked for after a drop gets a new scope and is not lost with the old
// one.
QObject* pendingClerkWork() {
    if (!clerkWorkScope()) clerkWorkScope() = new QObject;
    return clerkWorkScope();
}
}  // namespace

// A window a test answers, looked for from the event loop every millisecond.
class ShowPoll : public QObject {
    Q_OBJECT
public:
    // Polling starts at once but the first look comes from the event loop, never from inside the
    // constructor. The limit counts looks, not time: 5000 take about five seconds, longer when the
    // loop is busy.
    ShowPoll(std::function<bool()> isShown, std::function<void()> answer, QString neverShown, int rounds)
        : m_isShown(std::move(isShown)), m_answer(std::move(answer)), m_neverShown(std::move(neverShown)),
          m_roundsLeft(rounds) {
        m_timer.start(1, Qt::PreciseTimer, this);
    }
    bool seen() const { return m_seen; }
    // The test ends (or resets the seams) while it still waits.
    void drop() {
        // A stopped poll has either answered or given up already, so a missing window is reported
        // once at most. An empty text means that nobody minds its absence.
        if (!m_timer.isActive()) return;
        m_timer.stop();
        m_answer = nullptr;
        if (!m_neverShown.isEmpty()) ADD_FAILURE() << m_neverShown.toStdString();
    }

protected:
    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() != m_timer.timerId()) return QObject::timerEvent(e);
        if (m_isShown()) {
            // Stopped before the answer runs, as the answer may open an event loop of its own in
            // which the timer would fire again and answer twice.
            m_timer.stop();
            m_seen = true;
            // Moved into a local, so the function stays alive even if the poll is destroyed while
            // it runs.
            std::function<void()> answer = std::exchange(m_answer, nullptr);
            settled();
            if (answer) asTheClerk(std::move(answer));  // last: the answer may end the watch or the test
        } else if (--m_roundsLeft <= 0) {
            drop();
            settled();
        }
    }

private:
    // A poll of the test's pending work leaves it once it is done (the answer may reset the seams,
    // which drops the pending work); a watch's poll stays with its watch.
    void settled() {
        // Leaving the parent keeps a drop of the scope from deleting the poll inside its own
        // timerEvent, and deleteLater puts its end off until that has returned.
        if (!parent()) return;
        setParent(nullptr);
        deleteLater();
    }

    std::function<bool()> m_isShown;
    std::function<void()> m_answer;
    QString m_neverShown;
    int m_roundsLeft;
    bool m_seen = false;
    QBasicTimer m_timer;
};

// Runs the tests matching filter, disabled ones included, in a new process of this same program.
// It gives up after 120 seconds, leaving exitCode at its initial value; only standard output is
// collected.
ChildRun runAgain(const QString& filter) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The parent's own GTEST_ settings, such as a filter or a shard, would otherwise steer the
    // child. The rest stays, including the variables that share the folder and the database.
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("GTEST_"))) env.remove(name);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + filter});
    ChildRun run;
    const bool ended = child.waitForFinished(120000);
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    if (ended) run.exitCode = child.exitCode();
    return run;
}

void expectOpenObjectCountBackAt(int before) {
    const int after = KZ_DISP_MOD::OpenObjectCount;
    if (after == before) return;
    ADD_FAILURE() << "the open-object count was " << before << " before this test and " << after
                  << " after it: a window was counted in or out other than once";
    // Set back after the failure is noted, so the next test is not blamed for the same window.
    KZ_DISP_MOD::OpenObjectCount = static_cast<int16_t>(before);
}

namespace {
// Qt calls the message handler in whatever thread logs, so the list is touched only under this
// lock.
std::mutex& faultsLock() {
    static std::mutex m;
    return m;
}
QStringList& programFaults() {
    static QStringList faults;
    return faults;
}
QtMessageHandler& handlerBeforeTheWatch() {
    static QtMessageHandler handler = nullptr;
    return handler;
}
// Collects critical messages only and hands every message on to the handler before it. The lock is
// released by then, so that handler may take its time or log itself.
void noteProgramFault(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg) {
        std::lock_guard<std::mutex> lock(faultsLock());
        programFaults() << message;
    }
    if (QtMessageHandler previous = handlerBeforeTheWatch()) previous(type, context, message);
}
}  // namespace

void watchProgramFaults() {
    // Installed once. A second installation would get noteProgramFault back as the previous
    // handler, which would then call itself without end.
    if (!handlerBeforeTheWatch()) handlerBeforeTheWatch() = qInstallMessageHandler(noteProgramFault);
}

// Empties the list as it reads it, so each fault is reported to one caller only.
QStringList takeProgramFaults() {
    std::lock_guard<std::mutex> lock(faultsLock());
    return std::exchange(programFaults(), {});
}

void expectNoProgramFaults() {
    const QStringList faults = takeProgramFaults();
    for (const QString& fault : faults) ADD_FAILURE() << "the program told of a fault of its own: " << fault.toStdString();
}

// Plays a statement's wait for ms milliseconds: meanwhile is queued and runs from the wait's own
// event handling, under an input hold. With ms at 0 the loop is never entered, and meanwhile stays
// queued for a later event loop.
void whileAStatementWaits(std::function<void()> meanwhile, int ms) {
    kz::InputHold hold;
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(meanwhile));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        kz::handleEventsOfAWait();
        QThread::msleep(2);
    }
}

void dropPendingClerkWork() {
    // Taken out of its place first, so anything asked for from here on gets a new scope. The polls
    // are then dropped one by one to report their missing windows; deleting the scope alone would
    // lose them silently, along with its timers.
    QObject* scope = std::exchange(clerkWorkScope(), nullptr);
    if (!scope) return;
    for (ShowPoll* poll : scope->findChildren<ShowPoll*>(Qt::FindDirectChildrenOnly)) poll->drop();
    delete scope;
}

// The timer is bound to the scope, so work not yet due when the seams are reset never runs.
void whenIdle(std::function<void()> fn, int delayMs) {
    QTimer::singleShot(delayMs, pendingClerkWork(), [fn = std::move(fn)]() mutable { asTheClerk(std::move(fn)); });
}

void asTheClerk(std::function<void()> fn) {
    // The clerk's input is read from the event loop; what the runtime's waits read in the middle
    // of work (a statement's wait for the server, the events a step lets run) waits for its end.
    if (kzdata::KZ_DB_WaitsForServer() || kz::eventsReadByAWait()) {
        // Tries again every 5 ms until the wait is over, still bound to the scope. A wait of 12 ms
        // thus puts the work off by about three turns.
        QTimer::singleShot(5, pendingClerkWork(), [fn = std::move(fn)]() mutable { asTheClerk(std::move(fn)); });
        return;
    }
    fn();
}

// The scope owns the poll until it has answered or given up. The caller returns at once, so this
// is called before the step that opens the window.
void whenShownBy(std::function<bool()> isShown, std::function<void()> fn, const QString& neverShown, int rounds) {
    auto* poll = new ShowPoll(std::move(isShown), std::move(fn), neverShown, rounds);
    poll->setParent(pendingClerkWork());
}

void whenShown(const QString& panel, std::function<void()> fn, int rounds) {
    whenShownBy([panel] { return kz::WorkPanel::IsShown(panel); }, std::move(fn),
                QStringLiteral("panel never shown: ") + panel, rounds);
}

// A watch never fails a test: its text is empty and its rounds, at one a millisecond, last for
// over three weeks. The poll has no parent, so settled leaves it alone and the watch can still ask
// it afterwards.
ShowWatch::ShowWatch(const QString& panel, std::function<void()> answer)
    : m_panel(panel),
      m_poll(std::make_unique<ShowPoll>([panel] { return kz::WorkPanel::IsShown(panel); }, std::move(answer), QString(),
                                        std::numeric_limits<int>::max())) {}

// Defined here because deleting the poll needs ShowPoll's full definition.
ShowWatch::~ShowWatch() = default;

// Asks the panel directly as well, since it may have opened after the poll's last look. Once the
// poll has seen it, the answer stays true even when the panel has closed again.
bool ShowWatch::shown() const { return m_poll->seen() || kz::WorkPanel::IsShown(m_panel); }

}  // namespace kztest

#include "kztest.moc"
