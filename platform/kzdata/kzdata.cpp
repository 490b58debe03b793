#include "platform/kzdata/kzdata.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace kzdata {
namespace {

// A read runs first as itself, capped at PlainLimit + 1 rows: a result that fits is complete in
// one round trip on a cached plan. A larger one is read through a cursor: FirstFetch rows with
// the DECLARE (about a page of a list), then batches BatchGrowth times larger each, up to about
// BatchBytes of row data and never more than MaxBatch rows, so a long walk costs few round trips
// and the client holds little. (Batches that stay well under the allocator's trim threshold are
// also the fastest to walk: their memory is reused instead of handed back and faulted in again.)
// A read that its caller walks to the end anyway (marked with KZ_DB_SetReadToEnd) is capped at
// MaxBatch rows instead: up to that many it comes whole in one round trip, where a cursor would
// cost a DECLARE, its plan and a fetch per batch; past it, it goes through the cursor as any other.
constexpr int PlainLimit = 100;
constexpr int FirstFetch = 32;
constexpr int BatchGrowth = 4;
constexpr int MaxBatch = 4096;
constexpr int BatchBytes = 96 * 1024;
constexpr int DefaultConnectTimeoutSeconds = 10;
const char* const Savepoint = "kz_sp";
const char* const SavepointSet = "kz_sp_set";
const char* const SavepointRelease = "kz_sp_release";

struct ConnError {
    bool present = false;
    QString message;
    QString state;
    int32_t native = 0;
};

// A plain SELECT reads in batches; anything that writes or locks runs whole.
enum class Kind { Read, Whole };

struct Statement {
    QString owner;
    QString cursorId;
    bool write = false;
    bool hasText = false;
    QString sql;                 // as handed over, with "?"
    QString misuse;              // why the statement cannot run (reported at its first use)
    Kind kind = Kind::Whole;
    bool insert = false;
    bool large = false;          // once gave more than a batch: reads through a cursor from then on
    bool toEnd = false;          // its caller reads every row: capped at MaxBatch, not PlainLimit
    QByteArray text;             // the SQL with $1..$n
    std::string plainName;       // prepared on the server: the text (capped for a read), "" before
    std::string declareName;     // prepared DECLARE of the statement's cursor, "" before
    std::string cursorName;
    int paramCount = 0;
    std::vector<std::string> values;
    std::vector<char> given;     // set since the last run
    std::vector<char> nulls;
    std::vector<int32_t> colLength;  // bound text length per column (0: none)
    bool bound = false;
    PGresult* result = nullptr;  // the batch the client holds
    int row = -1;
    int ntuples = 0;  // of result, kept to spare a library call per cell
    int nfields = 0;
    int32_t rowCount = 0;
    bool cursorOpen = false;     // the cursor exists on the server
    bool cursorDone = true;      // it has no more rows to give
    uint64_t cursorTxn = 0;      // the transaction that declared it
    uint64_t cursorTaken = 0;    // the connection's taken count when it was declared
    int nextBatch = FirstFetch;

    ~Statement() { dropResult(); }
    void dropResult() {
        if (result) PQclear(result);
        result = nullptr;
        row = -1;
        ntuples = nfields = 0;
    }
    void takeResult(PGresult* r);
};

struct PendingClose {
    std::string cursor;
    uint64_t txn = 0;
};

// A mark of the caller's: a savepoint, sent with the next statement's round trip.
struct MarkEntry {
    MarkId id = 0;
    bool sent = false;
    bool writesBefore = false;  // the transaction held writes or locks before it
    uint64_t takenBefore = 0;
};

struct State {
    bool initialised = false;
    bool declared = false;
    QString conninfo;
    QString user;
    QString password;
    int32_t lockTimeoutMs = 5000;
    int32_t statementTimeoutMs = 120000;  // the longest wait for the server's answer
    PGconn* conn = nullptr;
    bool broken = false;  // the connection failed in the middle of an exchange
    ConnError error;
    std::vector<std::unique_ptr<Statement>> statements;  // handle = index + 1
    QHash<QString, int16_t> byCursor;
    int nextServerName = 0;
    bool inTxn = false;
    uint64_t txnSerial = 0;  // counts the transactions begun
    bool txnWrites = false;  // the open transaction wrote or locked rows
    // What the connection's statements took (writes, row locks, cursors declared), counted over
    // the run: two readings tell whether anything was taken in between.
    uint64_t taken = 0;
    std::vector<MarkEntry> marks;  // the marks standing, oldest first
    MarkId nextMark = 0;
    std::vector<MarkId> pendingReleases;  // marks to release with the next round trip
    std::vector<PendingClose> pendingCloses;  // cursors to close with the next round trip
    bool idleArmed = false;
    // The savepoint's two commands are prepared on the server once per connection: they go with
    // every statement of a transaction that holds something.
    bool savepointSetPrepared = false;
    bool savepointReleasePrepared = false;
    // A savepoint set before a plain read stays set over the plain reads that follow it, so that
    // a run of look-ups costs one savepoint, not one each: undoing back to it undoes nothing but
    // reads. Anything else (a write, a locking read, a cursor, a cursor's close) ends it first.
    bool readSpan = false;
};

State& st() {
    static State s;
    return s;
}

Counters g_counters;

void Statement::takeResult(PGresult* r) {
    dropResult();
    result = r;
    row = 0;
    ntuples = PQntuples(r);
    nfields = PQnfields(r);
    g_counters.largestBatch = std::max(g_counters.largestBatch, ntuples);
}

Statement* stmt(int16_t h) {
    auto& s = st();
    if (h < 1 || h > int(s.statements.size())) return nullptr;
    return s.statements[h - 1].get();
}

void clearError() {
    auto& e = st().error;
    if (e.present) e = ConnError{};
}

int16_t fail(const QString& message, const QString& state, int32_t native = NATIVE_FAILURE) {
    auto& e = st().error;
    e.present = true;
    e.message = message;
    e.state = state;
    e.native = native;
    return RC_ERROR;
}

// Keeps the error of a failed command. A lock wait that ran out and an INSERT that met an
// existing key get native codes of their own; the caller's status check maps them.
int16_t failFromResult(const PGresult* r, bool insert = false) {
    const char* sev = PQresultErrorField(r, PG_DIAG_SEVERITY);
    const char* prim = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    QString msg;
    if (prim) msg = QString::fromUtf8(sev ? sev : "ERROR") + QStringLiteral(": ") + QString::fromUtf8(prim);
    else msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(st().conn)).trimmed();
    const QString state = QString::fromLatin1(code ? code : "08006");
    int32_t native = NATIVE_FAILURE;
    if (state == QLatin1String("55P03")) native = NATIVE_ROW_IN_USE;
    else if (state == QLatin1String("23505") && insert) native = NATIVE_DUPLICATE_KEY;
    return fail(msg, state, native);
}

bool connectionUsable() { return st().conn && !st().broken && PQstatus(st().conn) == CONNECTION_OK; }

int16_t notConnected() {
    const auto& s = st();
    const QString why = s.conn ? QString::fromUtf8(PQerrorMessage(s.conn)).trimmed() : QString();
    return fail(why.isEmpty() ? QStringLiteral("no connection to the database server") : why, QStringLiteral("08003"));
}

// ---- waiting for the server -------------------------------------------------------------------

// Every wait for the server's answer is bounded by the statement timeout: a server that stops
// answering (a stopped server process, a network gone quiet) must not freeze the program. The
// connection is non-blocking; each exchange sends, then waits on the socket until its results
// are in or the time is up. Past it the server is asked to cancel the statement and the exchange
// fails; the caller's status check then ends the program, which commits nothing.
class Deadline {
public:
    explicit Deadline(int32_t ms) : m_ms(ms) { m_clock.start(); }
    int32_t ms() const { return m_ms; }
    int remaining() const { return int(std::max<qint64>(0, m_ms - m_clock.elapsed())); }

private:
    int32_t m_ms;
    QElapsedTimer m_clock;
};

enum class Wait { Ready, TimedOut, Failed };

// Waits until the socket has something to read (or room to write, when asked) or time is up.
Wait waitSocket(PGconn* c, bool forWrite, const Deadline& d) {
    const int fd = PQsocket(c);
    if (fd < 0) return Wait::Failed;
    pollfd p{fd, short(POLLIN | (forWrite ? POLLOUT : 0)), 0};
    for (;;) {
        const int left = d.remaining();
        if (left <= 0) return Wait::TimedOut;
        const int n = ::poll(&p, 1, left);
        if (n > 0) return Wait::Ready;
        if (n < 0 && errno != EINTR) return Wait::Failed;
    }
}

// Waits until what was sent has left and the next result can be taken without blocking.
Wait awaitResult(PGconn* c, const Deadline& d) {
    for (;;) {
        const int flushed = PQflush(c);
        if (flushed < 0) return Wait::Failed;
        if (flushed == 0 && !PQisBusy(c)) return Wait::Ready;
        const Wait w = waitSocket(c, flushed == 1, d);
        if (w != Wait::Ready) return w;
        if (!PQconsumeInput(c)) return Wait::Failed;
    }
}

// The exchange is out of step: nothing more can run on this connection.
bool connectionLost() {
    auto& s = st();
    fail(QString::fromUtf8(PQerrorMessage(s.conn)).trimmed(), QStringLiteral("08006"));
    s.broken = true;
    return false;
}

// The server did not answer in time: it is asked to cancel what it runs, and the connection is
// given up. The request goes from a thread of its own, as it waits for the server too.
bool answerTimedOut(const Deadline& d) {
    auto& s = st();
    if (PGcancel* cancel = PQgetCancel(s.conn)) {
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }).detach();
    }
    fail(QStringLiteral("the database server did not answer within %1 seconds; the statement was cancelled")
             .arg(d.ms() / 1000.0),
         QStringLiteral("57014"));
    s.broken = true;
    return false;
}

// The next result of the exchange (null once a command's results are all taken). False when the
// server did not answer in time or the connection failed (the error is kept).
bool nextResult(PGconn* c, const Deadline& d, PGresult** out) {
    *out = nullptr;
    switch (awaitResult(c, d)) {
    case Wait::Ready:
        *out = PQgetResult(c);
        return true;
    case Wait::TimedOut:
        return answerTimedOut(d);
    case Wait::Failed:
        break;
    }
    return connectionLost();
}

// Takes a command's results and keeps the last one (a failure ends them); null when the wait
// failed.
PGresult* lastResult(PGconn* c, const Deadline& d) {
    PGresult* last = nullptr;
    for (;;) {
        PGresult* r = nullptr;
        if (!nextResult(c, d, &r)) {
            if (last) PQclear(last);
            return nullptr;
        }
        if (!r) return last;
        if (last) PQclear(last);
        last = r;
    }
}

// Runs a text of commands without parameters (several may go at once) and gives its last result;
// null when the server did not answer in time or the connection failed (the error is kept).
PGresult* execText(const char* sql) {
    PGconn* c = st().conn;
    const Deadline d(st().statementTimeoutMs);
    if (!PQsendQuery(c, sql)) {
        connectionLost();
        return nullptr;
    }
    return lastResult(c, d);
}

// Runs a command without parameters outside an exchange; false (and the error kept) when it failed.
bool simple(const char* sql) {
    PGresult* r = execText(sql);
    ++g_counters.roundTrips;
    if (!r) return false;
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) failFromResult(r);
    PQclear(r);
    return ok;
}

// ---- one round trip: several commands sent at once, one result each ---------------------------

class RoundTrip {
public:
    RoundTrip() = default;
    RoundTrip(const RoundTrip&) = delete;
    RoundTrip& operator=(const RoundTrip&) = delete;
    ~RoundTrip() {
        for (PGresult* r : m_results)
            if (r) PQclear(r);
    }

    int text(std::string sql) { return add({Command::Text, std::move(sql), {}, nullptr}); }
    int prepare(std::string name, const QByteArray& sql) {
        return add({Command::Prepare, sql.toStdString(), std::move(name), nullptr});
    }
    int prepared(std::string name, const Statement* params) {
        return add({Command::Prepared, {}, std::move(name), params});
    }

    // Sends the commands and a sync, and collects one result per command. False when the
    // connection failed on the way (the error is kept; no result is usable then).
    bool run();

    bool ok(int i) const {
        if (i < 0 || i >= int(m_results.size()) || !m_results[i]) return false;
        const auto status = PQresultStatus(m_results[i]);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    // The first command that failed (the later ones were skipped), -1 when none did.
    int failed() const {
        for (int i = 0; i < int(m_results.size()); ++i)
            if (!ok(i)) return i;
        return -1;
    }
    const PGresult* result(int i) const { return m_results[i]; }
    PGresult* take(int i) {
        PGresult* r = m_results[i];
        m_results[i] = nullptr;
        return r;
    }

private:
    struct Command {
        enum Type { Text, Prepare, Prepared } type;
        std::string sql;
        std::string name;
        const Statement* params;
    };
    int add(Command c) {
        m_commands.push_back(std::move(c));
        m_results.push_back(nullptr);
        return int(m_commands.size()) - 1;
    }
    bool lost();
    std::vector<Command> m_commands;
    std::vector<PGresult*> m_results;
};

bool RoundTrip::lost() { return connectionLost(); }

std::vector<const char*> parameterValues(const Statement* p) {
    if (!p) return {};
    std::vector<const char*> values(p->paramCount);
    for (int i = 0; i < p->paramCount; ++i) values[i] = p->nulls[i] ? nullptr : p->values[i].c_str();
    return values;
}

bool RoundTrip::run() {
    PGconn* c = st().conn;
    ++g_counters.roundTrips;
    const Deadline deadline(st().statementTimeoutMs);
    if (m_commands.size() == 1 && m_commands[0].type != Command::Prepare) {
        // The most common exchange, a statement alone, goes without the pipeline's extra steps.
        const Command& cmd = m_commands[0];
        int sent = 0;
        if (cmd.type == Command::Prepared) {
            const std::vector<const char*> values = parameterValues(cmd.params);
            sent = PQsendQueryPrepared(c, cmd.name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
        } else {
            sent = PQsendQueryParams(c, cmd.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        }
        if (!sent) return lost();
        m_results[0] = lastResult(c, deadline);
        if (st().broken) return false;
        if (!m_results[0] || PQstatus(c) != CONNECTION_OK) return lost();
        return true;
    }
    if (PQenterPipelineMode(c) != 1) return lost();
    for (const Command& cmd : m_commands) {
        int sent = 0;
        switch (cmd.type) {
        case Command::Text:
            sent = PQsendQueryParams(c, cmd.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            break;
        case Command::Prepare:
            sent = PQsendPrepare(c, cmd.name.c_str(), cmd.sql.c_str(), 0, nullptr);
            ++g_counters.prepares;
            break;
        case Command::Prepared: {
            const std::vector<const char*> values = parameterValues(cmd.params);
            sent = PQsendQueryPrepared(c, cmd.name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
            break;
        }
        }
        if (!sent) return lost();
    }
    if (PQpipelineSync(c) != 1) return lost();
    for (size_t i = 0; i < m_commands.size(); ++i) {
        PGresult* r = nullptr;
        if (!nextResult(c, deadline, &r)) return false;
        if (!r) return lost();
        m_results[i] = r;
        // A command's results end with a null.
        for (PGresult* extra = nullptr;;) {
            if (!nextResult(c, deadline, &extra)) return false;
            if (!extra) break;
            PQclear(extra);
        }
    }
    PGresult* sync = nullptr;
    if (!nextResult(c, deadline, &sync)) return false;
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    if (sync) PQclear(sync);
    if (!synced || PQexitPipelineMode(c) != 1) return lost();
    return true;
}

// ---- transactions -------------------------------------------------------------------------------

bool hasOpenRead() {
    const auto& s = st();
    for (const auto& p : s.statements)
        if (p->cursorOpen && !p->cursorDone && p->cursorTxn == s.txnSerial) return true;
    return false;
}

// Whether the open transaction holds what a rollback would lose: a write, a row lock, or a read
// still open on a cursor that this transaction declared.
bool holdsSomething() { return st().inTxn && (st().txnWrites || hasOpenRead()); }

void queueClose(Statement* s) {
    if (!s->cursorOpen) return;
    st().pendingCloses.push_back({s->cursorName, s->cursorTxn});
    s->cursorOpen = false;
    s->cursorDone = true;
}

// What a round trip starts with: BEGIN when a statement opens the transaction, the closes of
// finished cursors, and a savepoint when the statement must be undoable alone.
struct Opening {
    int begin = -1;
    int spanEnd = -1;  // the release of the reads' savepoint, when this round trip ends it
    std::vector<std::pair<int, PendingClose>> closes;
    int savepoint = -1;
    bool opensSpan = false;  // the savepoint set here stays set for the reads that follow
    bool inSpan = false;     // a plain read under the reads' savepoint already set
    int setPrepare = -1;     // the savepoint's commands prepared in this round trip
    int releasePrepare = -1;
    std::vector<std::pair<int, MarkId>> marks;  // the marks' savepoints set in this round trip
};

std::string markName(MarkId id) { return "kz_mark" + std::to_string(id); }

// `plainRead`: the statement is a plain read run whole, which may share the reads' savepoint.
Opening open(RoundTrip& rt, bool statement, bool plainRead = false) {
    auto& s = st();
    Opening o;
    if (statement && !s.inTxn) o.begin = rt.text("BEGIN ISOLATION LEVEL READ COMMITTED");
    const bool undoable = statement && s.inTxn && holdsSomething();
    const bool marking = statement && std::any_of(s.marks.begin(), s.marks.end(), [](const MarkEntry& m) { return !m.sent; });
    // The reads' savepoint was set after every mark that was sent: it ends before a mark is set
    // or released, which would otherwise end it unseen.
    const bool staysInSpan = s.readSpan && undoable && plainRead && s.pendingCloses.empty() && !marking &&
                             s.pendingReleases.empty();
    if (s.readSpan && !staysInSpan && (statement || !s.pendingCloses.empty() || !s.pendingReleases.empty())) {
        o.spanEnd = s.savepointReleasePrepared ? rt.prepared(SavepointRelease, nullptr)
                                               : rt.text(std::string("RELEASE SAVEPOINT ") + Savepoint);
    }
    for (const PendingClose& c : s.pendingCloses) o.closes.push_back({rt.text("CLOSE " + c.cursor), c});
    s.pendingCloses.clear();
    if (s.inTxn)
        for (MarkId id : s.pendingReleases) rt.text("RELEASE SAVEPOINT " + markName(id));
    s.pendingReleases.clear();
    if (marking)
        for (const MarkEntry& m : s.marks)
            if (!m.sent) o.marks.push_back({rt.text("SAVEPOINT " + markName(m.id)), m.id});
    if (staysInSpan) {
        o.inSpan = true;
    } else if (undoable) {
        if (!s.savepointSetPrepared) o.setPrepare = rt.prepare(SavepointSet, QByteArray("SAVEPOINT ") + Savepoint);
        if (!s.savepointReleasePrepared)
            o.releasePrepare = rt.prepare(SavepointRelease, QByteArray("RELEASE SAVEPOINT ") + Savepoint);
        o.savepoint = rt.prepared(SavepointSet, nullptr);
        o.opensSpan = plainRead;
    }
    return o;
}

void closeSavepoint(RoundTrip& rt, const Opening& o) {
    if (o.savepoint >= 0 && !o.opensSpan) rt.prepared(SavepointRelease, nullptr);
}

// Takes in what the opening commands did.
void settle(const RoundTrip& rt, const Opening& o) {
    auto& s = st();
    // A prepared statement outlives the transaction, whatever became of the rest of the round trip.
    if (o.setPrepare >= 0 && rt.ok(o.setPrepare)) s.savepointSetPrepared = true;
    if (o.releasePrepare >= 0 && rt.ok(o.releasePrepare)) s.savepointReleasePrepared = true;
    if (o.spanEnd >= 0) s.readSpan = false;
    if (o.opensSpan && rt.ok(o.savepoint)) s.readSpan = true;
    if (o.begin >= 0 && rt.ok(o.begin)) {
        s.inTxn = true;
        ++s.txnSerial;
        s.txnWrites = false;
    }
    for (const auto& [index, id] : o.marks) {
        auto m = std::find_if(s.marks.begin(), s.marks.end(), [id = id](const MarkEntry& e) { return e.id == id; });
        if (m == s.marks.end()) continue;
        if (rt.ok(index)) m->sent = true;
        else s.marks.erase(m, s.marks.end());  // not set: it and the marks after it stand for nothing
    }
    for (const auto& [index, close] : o.closes)
        if (!rt.ok(index) && PQresultStatus(rt.result(index)) == PGRES_PIPELINE_ABORTED) s.pendingCloses.push_back(close);
}

void transactionEnded(bool committed) {
    auto& s = st();
    if (!committed) {
        // Cursors of a rolled-back transaction are gone (their rows, when finished, are all held).
        for (auto& p : s.statements)
            if (p->cursorOpen && p->cursorTxn == s.txnSerial) {
                p->cursorOpen = false;
                p->cursorDone = true;
            }
        std::erase_if(s.pendingCloses, [&](const PendingClose& c) { return c.txn == s.txnSerial; });
    }
    s.inTxn = false;
    s.txnWrites = false;
    s.readSpan = false;
    // A mark not sent yet belongs to no transaction: it stands for the next one.
    std::erase_if(s.marks, [](const MarkEntry& m) { return m.sent; });
    s.pendingReleases.clear();
}

void quiet(const char* sql) {
    PGresult* r = execText(sql);
    ++g_counters.roundTrips;
    PQclear(r);
}

// After a statement failed: undoes it alone when it ran in a savepoint, else rolls back the
// transaction, which then held nothing.
void recover(const RoundTrip& rt, const Opening& o) {
    auto& s = st();
    if (!s.inTxn || !connectionUsable()) return;
    if (o.inSpan || (o.savepoint >= 0 && rt.ok(o.savepoint))) {
        // Back to before the statement, or to before the reads that shared the savepoint with it.
        quiet("ROLLBACK TO SAVEPOINT kz_sp; RELEASE SAVEPOINT kz_sp");
        s.readSpan = false;
        return;
    }
    quiet("ROLLBACK");
    transactionEnded(false);
}

// Ends a transaction that holds nothing, and closes the cursors that wait to be closed (a held
// cursor keeps what it had left to give on the server until then).
void endIdleTransaction() {
    auto& s = st();
    s.idleArmed = false;
    if (!connectionUsable()) return;
    const bool end = s.inTxn && !holdsSomething();
    if (!end && s.pendingCloses.empty()) return;
    RoundTrip rt;
    const Opening o = open(rt, false);
    const int commit = end ? rt.text("COMMIT") : -1;
    if (!rt.run()) return;  // the next statement reports the lost connection
    settle(rt, o);
    if (end) transactionEnded(rt.ok(commit));
}

// A transaction that holds nothing ends when the program's event loop has nothing else to do.
void armIdleEnd() {
    auto& s = st();
    if (s.idleArmed || (!s.inTxn && s.pendingCloses.empty()) || !QCoreApplication::instance()) return;
    s.idleArmed = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { endIdleTransaction(); });
}

// ---- statements -------------------------------------------------------------------------------

// The SQL text upper-cased with quoted literals, quoted names and comments blanked out.
QString codeOnly(const QString& sql) {
    QString out = sql.toUpper();
    QChar quote;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('-') && i + 1 < out.size() && out[i + 1] == QLatin1Char('-')) {
            while (i < out.size() && out[i] != QLatin1Char('\n')) out[i++] = QLatin1Char(' ');
        }
    }
    return out;
}

void classify(Statement* s) {
    const QString code = codeOnly(s->sql);
    QString lead = code.trimmed();
    while (lead.startsWith(QLatin1Char('('))) lead = lead.mid(1).trimmed();
    static const QRegularExpression locking(QStringLiteral("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY\\s+UPDATE|KEY\\s+SHARE)"));
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"));
    static const QRegularExpression select(QStringLiteral("^SELECT\\b"));
    static const QRegularExpression insert(QStringLiteral("^INSERT\\b"));
    const bool read = !s->write && select.match(lead).hasMatch() && !locking.match(code).hasMatch() &&
                      !into.match(code).hasMatch();
    s->kind = read ? Kind::Read : Kind::Whole;
    s->insert = insert.match(lead).hasMatch();
}

std::string newServerName(const char* prefix) { return prefix + std::to_string(++st().nextServerName); }

// A statement that may not run: a misused declaration, or a parameter not set for this run.
bool readyToRun(Statement* s) {
    if (!s->misuse.isEmpty()) {
        fail(s->misuse, QStringLiteral("HY000"));
        return false;
    }
    if (!s->hasText) {
        fail(QStringLiteral("cursor %1 has no SQL text").arg(s->cursorId), QStringLiteral("HY000"));
        return false;
    }
    for (int i = 0; i < s->paramCount; ++i)
        if (!s->given[i]) {
            fail(QStringLiteral("parameter %1 of cursor %2 was not set for this run").arg(i + 1).arg(s->cursorId),
                 QStringLiteral("07002"));
            return false;
        }
    return connectionUsable() || notConnected() == RC_OK;
}

// Parameters are set anew for every run; after a lock wait that ran out they stay for the repeat.
void ranWith(Statement* s, bool keepParameters = false) {
    if (!keepParameters) std::fill(s->given.begin(), s->given.end(), 0);
}

int16_t statementFailed(const RoundTrip& rt, const Opening& o, Statement* s) {
    const int index = rt.failed();
    failFromResult(rt.result(index), s->insert);
    const uint64_t txn = st().txnSerial;
    recover(rt, o);
    // A cursor declared by the failed exchange went with it.
    if (s->cursorOpen && s->cursorTxn == txn) {
        s->cursorOpen = false;
        s->cursorDone = true;
    }
    ranWith(s, st().error.native == NATIVE_ROW_IN_USE);
    return RC_ERROR;
}

int plainLimit(const Statement* s) { return s->toEnd ? MaxBatch : PlainLimit; }

// Runs a statement whole: everything that writes or locks (and a read capped at a batch).
int16_t runWhole(Statement* s, bool capped) {
    auto& state = st();
    RoundTrip rt;
    const Opening o = open(rt, true, capped && s->kind == Kind::Read);
    std::string name = s->plainName;
    int prepare = -1;
    if (name.empty()) {
        name = newServerName("kz");
        const QByteArray text =
            capped ? "SELECT * FROM (\n" + s->text + "\n) AS kz_q LIMIT " + QByteArray::number(plainLimit(s) + 1) : s->text;
        prepare = rt.prepare(name, text);
    }
    const int run = rt.prepared(name, s);
    closeSavepoint(rt, o);
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    if (prepare >= 0 && rt.ok(prepare)) s->plainName = name;
    if (rt.failed() >= 0) return statementFailed(rt, o, s);
    PGresult* r = rt.take(run);
    const char* n = PQcmdTuples(r);
    s->rowCount = (n && *n) ? std::atoi(n) : 0;
    s->takeResult(r);
    if (s->kind == Kind::Whole) {
        state.txnWrites = true;
        ++state.taken;
    }
    ranWith(s);
    return RC_OK;
}

// The size of the batch after one of `last` rows, from the width of the rows just fetched.
int nextBatchSize(const Statement* s, int last) {
    int rowBytes = 0;
    if (s->ntuples > 0)
        for (int f = 0; f < s->nfields; ++f) rowBytes += PQgetlength(s->result, 0, f) + 17;  // value, NUL, slot
    const int byWidth = rowBytes > 0 ? BatchBytes / rowBytes : MaxBatch;
    return std::max(FirstFetch, std::min({last * BatchGrowth, byWidth, MaxBatch}));
}

// Reads through the statement's own cursor, held over commits, with the first batch in the same
// round trip as the DECLARE.
int16_t runCursor(Statement* s) {
    auto& state = st();
    queueClose(s);  // a cursor still open from the last run goes first
    RoundTrip rt;
    const Opening o = open(rt, true);
    if (s->cursorName.empty()) s->cursorName = newServerName("kzc");
    std::string name = s->declareName;
    int prepare = -1;
    if (name.empty()) {
        name = newServerName("kzd");
        prepare = rt.prepare(name, "DECLARE " + QByteArray::fromStdString(s->cursorName) +
                                       " NO SCROLL CURSOR WITH HOLD FOR\n" + s->text);
    }
    const int declare = rt.prepared(name, s);
    const int fetch = rt.text("FETCH FORWARD " + std::to_string(FirstFetch) + " FROM " + s->cursorName);
    closeSavepoint(rt, o);
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    if (prepare >= 0 && rt.ok(prepare)) s->declareName = name;
    if (rt.ok(declare)) {
        s->cursorOpen = true;
        s->cursorDone = false;
        s->cursorTxn = state.txnSerial;
        s->cursorTaken = ++state.taken;
        ++g_counters.cursors;
    }
    if (rt.failed() >= 0) return statementFailed(rt, o, s);
    s->takeResult(rt.take(fetch));
    s->rowCount = s->ntuples;
    s->nextBatch = nextBatchSize(s, FirstFetch);
    if (s->ntuples < FirstFetch) queueClose(s);
    ranWith(s);
    return RC_OK;
}

// A read: first as itself, capped one row past a batch (one round trip on a cached plan); a
// result larger than that is discarded unread and read through a cursor, now and from then on.
int16_t runRead(Statement* s) {
    if (!s->large) {
        const int16_t rc = runWhole(s, true);
        if (rc != RC_OK || s->ntuples <= plainLimit(s)) return rc;
        s->dropResult();
        s->large = true;
        for (int i = 0; i < s->paramCount; ++i) s->given[i] = 1;  // the same run, through the cursor
    }
    return runCursor(s);
}

int16_t fetchMore(Statement* s) {
    RoundTrip rt;
    const Opening o = open(rt, false);
    const int batch = s->nextBatch;
    const int fetch = rt.text("FETCH FORWARD " + std::to_string(batch) + " FROM " + s->cursorName);
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    if (!rt.ok(fetch)) {
        failFromResult(rt.result(rt.failed()));
        return RC_ERROR;
    }
    s->takeResult(rt.take(fetch));
    s->nextBatch = nextBatchSize(s, batch);
    if (s->ntuples < batch) queueClose(s);
    return s->ntuples > 0 ? RC_OK : RC_NO_DATA;
}

// The conninfo with every keyword dropped whose PG* environment variable is set, so the
// environment wins over the INI as libpq users expect, and with the connect timeout.
QByteArray effectiveConninfo() {
    auto& s = st();
    char* err = nullptr;
    const QByteArray given = s.conninfo.toUtf8();
    PQconninfoOption* opts = PQconninfoParse(given.constData(), &err);
    if (!opts) {
        if (err) PQfreemem(err);
        return given;
    }
    PQconninfoOption* defs = PQconndefaults();
    QHash<QString, QString> envOf;
    for (PQconninfoOption* d = defs; d && d->keyword; ++d)
        if (d->envvar) envOf.insert(QString::fromLatin1(d->keyword), QString::fromLatin1(d->envvar));
    QByteArray out;
    bool hasUser = false, hasTimeout = false;
    const auto quote = [](const char* v) {
        QByteArray q(v);
        q.replace("\\", "\\\\").replace("'", "\\'");
        return "'" + q + "'";
    };
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val) continue;
        const QString key = QString::fromLatin1(o->keyword);
        const QString env = envOf.value(key);
        if (!env.isEmpty() && !qgetenv(env.toLatin1().constData()).isEmpty()) continue;
        if (key == QLatin1String("user")) hasUser = true;
        if (key == QLatin1String("connect_timeout")) hasTimeout = true;
        out += QByteArray(o->keyword) + "=" + quote(o->val) + " ";
    }
    if (!hasUser && qgetenv("PGUSER").isEmpty() && !s.user.isEmpty()) out += "user=" + quote(s.user.toUtf8().constData()) + " ";
    if (!s.password.isEmpty() && qgetenv("PGPASSWORD").isEmpty())
        out += "password=" + quote(s.password.toUtf8().constData()) + " ";
    // Without a timeout a server that accepts and never answers would hold the program forever.
    if (!hasTimeout && qgetenv("PGCONNECT_TIMEOUT").isEmpty())
        out += "connect_timeout=" + QByteArray::number(DefaultConnectTimeoutSeconds) + " ";
    PQconninfoFree(opts);
    if (defs) PQconninfoFree(defs);
    return out;
}

int16_t setValue(int16_t h, int16_t param, std::string value, bool isNull = false) {
    Statement* s = stmt(h);
    if (!s || param < 1) return fail(QStringLiteral("invalid statement or parameter"), QStringLiteral("HY000"), 0);
    if (int(s->values.size()) < param) {
        s->values.resize(param);
        s->given.resize(param, 0);
        s->nulls.resize(param, 0);
    }
    s->values[param - 1] = std::move(value);
    s->given[param - 1] = 1;
    s->nulls[param - 1] = isNull;
    return RC_OK;
}

const char* cell(int16_t h, int16_t column, int16_t& indicator, int16_t* rc) {
    Statement* s = stmt(h);
    indicator = 0;
    if (!s || !s->result || s->row < 0 || s->row >= s->ntuples || column < 1 || column > s->nfields) {
        *rc = RC_NO_DATA;
        indicator = -1;
        return nullptr;
    }
    *rc = RC_OK;
    if (PQgetisnull(s->result, s->row, column - 1)) {
        indicator = -1;
        return nullptr;
    }
    return PQgetvalue(s->result, s->row, column - 1);
}

int16_t bindCol(int16_t h, int16_t column, int32_t length) {
    Statement* s = stmt(h);
    if (!s || column < 1) return RC_ERROR;
    if (int(s->colLength.size()) < column) s->colLength.resize(column, 0);
    s->colLength[column - 1] = length;
    s->bound = true;
    return RC_OK;
}

int16_t bindParm(int16_t h) { return stmt(h) ? RC_OK : RC_ERROR; }

void forgetConnection() {
    auto& s = st();
    s.byCursor.clear();
    s.statements.clear();
    if (s.conn) PQfinish(s.conn);  // an open transaction is rolled back by the server
    s.conn = nullptr;
    s.broken = false;
    s.inTxn = false;
    s.txnWrites = false;
    s.pendingCloses.clear();
    s.marks.clear();
    s.pendingReleases.clear();
    s.savepointSetPrepared = s.savepointReleasePrepared = false;
    s.readSpan = false;
}

}  // namespace

Counters& counters() { return g_counters; }

QString rewritePlaceholders(const QString& sql, int* count) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    if (count) *count = n;
    return out;
}

int16_t KZ_DB_Init(int16_t& mode) {
    auto& s = st();
    s.initialised = true;
    mode = 1;
    return RC_OK;
}

void KZ_DB_End() {
    auto& s = st();
    forgetConnection();
    s.declared = false;
    s.initialised = false;
}

int16_t KZ_DB_Declare_Conn(const QString& name, int16_t) {
    st().declared = (name == QLatin1String("Default"));
    return st().declared ? RC_OK : RC_ERROR;
}
int16_t KZ_DB_ConnSetDriverName(const QString&, const QString&) { return RC_OK; }
int16_t KZ_DB_ConnSetPrompt(const QString&, int16_t) { return RC_OK; }
int16_t KZ_DB_ConnSetIsolation(const QString&, int16_t) { return RC_OK; }
int16_t KZ_DB_ConnSetConnData(const QString&, const QString& conninfo) {
    st().conninfo = conninfo;
    return RC_OK;
}
int16_t KZ_DB_ConnSetTrnInt(const QString&, int16_t) { return RC_OK; }
int16_t KZ_DB_ConnSetUserId(const QString&, const QString& user) {
    st().user = user;
    return RC_OK;
}
int16_t KZ_DB_ConnSetPassword(const QString&, const QString& password) {
    st().password = password;
    return RC_OK;
}
int16_t KZ_DB_ConnSetLockTimeout(const QString&, int32_t milliseconds) {
    if (milliseconds < 0) return RC_ERROR;
    st().lockTimeoutMs = milliseconds;
    return RC_OK;
}
int16_t KZ_DB_ConnSetStatementTimeout(const QString&, int32_t milliseconds) {
    if (milliseconds <= 0) return RC_ERROR;
    st().statementTimeoutMs = milliseconds;
    return RC_OK;
}

int16_t KZ_DB_Connect(const QString&, int16_t& connectionId) {
    auto& s = st();
    clearError();
    forgetConnection();
    const QByteArray info = effectiveConninfo();
    s.conn = PQconnectdb(info.constData());
    ++g_counters.connects;
    if (PQstatus(s.conn) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(s.conn)).trimmed();
        PQfinish(s.conn);
        s.conn = nullptr;
        return fail(msg, QStringLiteral("08001"));
    }
    // Every exchange from here on waits for the server on its own terms, never longer than the
    // statement timeout (the SET below gives libpq the client encoding too).
    PQsetnonblocking(s.conn, 1);
    // The transaction begins with the first statement, not here.
    const std::string settings = "SET idle_in_transaction_session_timeout = 0; SET statement_timeout = 0; "
                                 "SET DateStyle = 'ISO, YMD'; SET client_encoding = 'UTF8'; SET lock_timeout = " +
                                 std::to_string(s.lockTimeoutMs);
    if (!simple(settings.c_str())) {
        PQfinish(s.conn);
        s.conn = nullptr;
        return RC_ERROR;
    }
    connectionId = 1;
    return RC_OK;
}

int16_t KZ_DB_Disconnect(int16_t) {
    clearError();
    forgetConnection();
    return RC_OK;
}

int16_t KZ_DB_ConnCommit(int16_t) {
    auto& s = st();
    clearError();
    ++g_counters.commits;
    if (!connectionUsable()) return notConnected();
    if (!s.inTxn) return RC_OK;  // nothing was begun since the last commit
    RoundTrip rt;
    const Opening o = open(rt, false);
    const int commit = rt.text("COMMIT");
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    bool committed = rt.ok(commit);
    if (!committed) {
        failFromResult(rt.result(rt.failed()));  // the server has rolled it back
    } else if (std::strcmp(PQcmdStatus(const_cast<PGresult*>(rt.result(commit))), "ROLLBACK") == 0) {
        // A transaction that an earlier failure aborted answers COMMIT with a rollback: that is
        // no commit, whatever the caller did since.
        committed = false;
        fail(QStringLiteral("the transaction had failed and was rolled back, nothing was committed"),
             QStringLiteral("25P02"));
    }
    transactionEnded(committed);
    return committed ? RC_OK : RC_ERROR;
}

MarkId KZ_DB_SetMark(int16_t) {
    auto& s = st();
    const MarkId id = ++s.nextMark;
    s.marks.push_back({id, false, s.inTxn && s.txnWrites, s.taken});
    return id;
}

bool KZ_DB_MarkStands(MarkId mark) {
    const auto& s = st();
    return mark != 0 && std::any_of(s.marks.begin(), s.marks.end(), [&](const MarkEntry& m) { return m.id == mark; });
}

bool KZ_DB_MarkIsLast(MarkId mark) {
    const auto& s = st();
    return mark != 0 && !s.marks.empty() && s.marks.back().id == mark;
}

uint64_t KZ_DB_TakenCount() { return st().taken; }

int16_t KZ_DB_UndoToMark(int16_t, MarkId mark) {
    auto& s = st();
    clearError();
    const auto m = std::find_if(s.marks.begin(), s.marks.end(), [&](const MarkEntry& e) { return e.id == mark; });
    if (m == s.marks.end()) return RC_OK;
    const MarkEntry undone = *m;
    s.marks.erase(m, s.marks.end());
    if (!undone.sent) return RC_OK;  // nothing ran since it was set
    if (!connectionUsable()) return notConnected();
    RoundTrip rt;
    const Opening o = open(rt, false);
    const std::string name = markName(undone.id);
    const int back = rt.text("ROLLBACK TO SAVEPOINT " + name);
    const int release = rt.text("RELEASE SAVEPOINT " + name);
    if (!rt.run()) return RC_ERROR;
    settle(rt, o);
    if (!rt.ok(back) || !rt.ok(release)) return failFromResult(rt.result(rt.failed()));
    // The reads' savepoint, if one was set, came after the mark and went with it; so did the
    // cursors declared since, and the writes and locks taken since.
    s.readSpan = false;
    for (auto& p : s.statements)
        if (p->cursorOpen && p->cursorTxn == s.txnSerial && p->cursorTaken > undone.takenBefore) {
            p->cursorOpen = false;
            p->cursorDone = true;
        }
    s.txnWrites = undone.writesBefore;
    armIdleEnd();
    return RC_OK;
}

int16_t KZ_DB_ForgetMark(int16_t, MarkId mark) {
    auto& s = st();
    const auto m = std::find_if(s.marks.begin(), s.marks.end(), [&](const MarkEntry& e) { return e.id == mark; });
    if (m == s.marks.end()) return RC_OK;
    // The savepoint goes with the next round trip; the marks set after it go with it.
    if (m->sent) s.pendingReleases.push_back(m->id);
    s.marks.erase(m, s.marks.end());
    return RC_OK;
}

int16_t KZ_DB_GetFirstConnError(int16_t, QString& message, QString& state, int32_t& nativeCode) {
    const auto& e = st().error;
    message = e.message;
    state = e.state;
    nativeCode = e.native;
    return e.present ? RC_OK : RC_NO_DATA;
}

QString KZ_DB_ConnUser(int16_t) {
    return st().conn ? QString::fromUtf8(PQuser(st().conn)) : QString();
}

int16_t KZ_DB_StmtIsDef(int16_t, const QString& cursorId, int16_t& statement) {
    auto it = st().byCursor.constFind(cursorId);
    if (it == st().byCursor.constEnd()) return 0;
    statement = it.value();
    return 1;
}

int16_t KZ_DB_Declare_StmtEx(int16_t, const QString& owner, const QString& cursorId, const QString&,
                             int16_t writeFlag, int16_t& statement) {
    auto& s = st();
    clearError();
    if (!connectionUsable()) return notConnected();
    // One SQL text per cursor id and run: a second declaration is a fault of the program.
    if (s.byCursor.contains(cursorId))
        return fail(QStringLiteral("cursor %1 is already declared in this run").arg(cursorId), QStringLiteral("HY000"));
    auto rec = std::make_unique<Statement>();
    rec->owner = owner;
    rec->cursorId = cursorId;
    rec->write = writeFlag != 0;
    s.statements.push_back(std::move(rec));
    statement = static_cast<int16_t>(s.statements.size());
    s.byCursor.insert(cursorId, statement);
    ++g_counters.declarations;
    return RC_OK;
}

int16_t KZ_DB_Set_StmtCmdText(int16_t h, const QString& sql) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    if (s->hasText) {
        if (s->sql == sql) return RC_OK;
        // Callers need not check this call: the statement then refuses to run, saying why.
        s->misuse = QStringLiteral("cursor %1 is declared in this run with another SQL text: %2").arg(s->cursorId, s->sql);
        return fail(s->misuse, QStringLiteral("HY000"));
    }
    s->sql = sql;
    s->hasText = true;
    int count = 0;
    s->text = rewritePlaceholders(sql, &count).toUtf8();
    s->paramCount = count;
    if (int(s->values.size()) < count) {
        s->values.resize(count);
        s->given.resize(count, 0);
        s->nulls.resize(count, 0);
    }
    classify(s);
    return RC_OK;
}

QString KZ_DB_StmtCmdText(int16_t h) {
    const Statement* s = stmt(h);
    return s ? s->sql : QString();
}

int16_t KZ_DB_StmtIsBound(int16_t h) {
    Statement* s = stmt(h);
    return s && s->bound ? 1 : 0;
}

int16_t KZ_DB_BindParmCharEx(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int32_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmShort(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmLong(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmDouble(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindParmDate(int16_t h, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return bindParm(h); }
int16_t KZ_DB_BindColCharEx(int16_t h, int16_t column, int16_t, int32_t length, int16_t) { return bindCol(h, column, length); }
int16_t KZ_DB_BindColShort(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColLong(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColDouble(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColDate(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }
int16_t KZ_DB_BindColDateTime(int16_t h, int16_t column, int16_t) { return bindCol(h, column, 0); }

int16_t KZ_DB_SetStr(int16_t h, int16_t param, const QString& value, int32_t, int16_t) {
    return setValue(h, param, value.toStdString());
}
int16_t KZ_DB_SetInt(int16_t h, int16_t param, int16_t value, int16_t) { return setValue(h, param, std::to_string(value)); }
int16_t KZ_DB_SetLong(int16_t h, int16_t param, int32_t value, int16_t) { return setValue(h, param, std::to_string(value)); }
int16_t KZ_DB_SetDouble(int16_t h, int16_t param, double value, int16_t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return setValue(h, param, buf);
}
int16_t KZ_DB_SetDecimal(int16_t h, int16_t param, const QString& decimalText, int16_t) {
    return setValue(h, param, decimalText.trimmed().toStdString());
}
int16_t KZ_DB_SetNull(int16_t h, int16_t param) { return setValue(h, param, std::string(), true); }

int16_t KZ_DB_StmtFetchFirst(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    s->dropResult();
    if (!readyToRun(s)) return RC_ERROR;
    const int16_t rc = s->kind == Kind::Read ? runRead(s) : runWhole(s, false);
    armIdleEnd();
    if (rc != RC_OK) return rc;
    return s->ntuples > 0 ? RC_OK : RC_NO_DATA;
}

int16_t KZ_DB_StmtFetchNext(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    if (!s->result) return RC_NO_DATA;
    if (s->row + 1 < s->ntuples) {
        ++s->row;
        return RC_OK;
    }
    s->row = s->ntuples;  // past the last row held
    if (!s->cursorOpen || s->cursorDone) return RC_NO_DATA;
    if (!connectionUsable()) return notConnected();
    const int16_t rc = fetchMore(s);
    armIdleEnd();
    return rc;
}

int16_t KZ_DB_StmtExecute(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    s->dropResult();
    if (!readyToRun(s)) return RC_ERROR;
    const int16_t rc = s->kind == Kind::Read ? runRead(s) : runWhole(s, false);
    armIdleEnd();
    return rc;
}

int32_t KZ_DB_StmtRowCount(int16_t h) {
    Statement* s = stmt(h);
    return s ? s->rowCount : 0;
}

int16_t KZ_DB_GetColStr(int16_t h, int16_t column, QString& value, int32_t maxChars, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? QString::fromUtf8(v) : QString();
    if (!v) return rc;
    Statement* s = stmt(h);
    int32_t limit = maxChars;
    if (limit <= 0 && s && column >= 1 && column <= int(s->colLength.size())) limit = s->colLength[column - 1];
    if (limit > 0 && value.size() > limit) value.truncate(limit);
    return rc;
}

int16_t KZ_DB_GetColRaw(int16_t h, int16_t column, QString& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? QString::fromUtf8(v) : QString();
    return rc;
}

int16_t KZ_DB_GetColChars(int16_t h, int16_t column, const char*& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    value = cell(h, column, indicator, &rc);
    return rc;
}

int16_t KZ_DB_GetColInt(int16_t h, int16_t column, int16_t& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? static_cast<int16_t>(std::atoi(v)) : 0;
    return rc;
}

int16_t KZ_DB_GetColLong(int16_t h, int16_t column, int32_t& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? static_cast<int32_t>(std::atol(v)) : 0;
    return rc;
}

int16_t KZ_DB_GetColDouble(int16_t h, int16_t column, double& value, int16_t& indicator) {
    int16_t rc = RC_OK;
    const char* v = cell(h, column, indicator, &rc);
    value = v ? std::strtod(v, nullptr) : 0.0;
    return rc;
}

int16_t KZ_DB_ColCount(int16_t h) {
    Statement* s = stmt(h);
    return s && s->result ? static_cast<int16_t>(PQnfields(s->result)) : 0;
}

int16_t KZ_DB_SetClosable(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    s->dropResult();
    queueClose(s);
    armIdleEnd();
    return RC_OK;
}

int16_t KZ_DB_StmtClose(int16_t h) { return KZ_DB_SetClosable(h); }

int16_t KZ_DB_SetReadToEnd(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    if (s->toEnd || s->kind != Kind::Read) return RC_OK;
    // Its capped text is prepared anew with the higher cap; whether it is large is found again.
    s->toEnd = true;
    s->plainName.clear();
    s->large = false;
    return RC_OK;
}

}  // namespace kzdata
