#pragma once
// What the parts of the database layer share and nothing outside it uses: the connection's state
// with its statements, transactions and marks, the errors kept for the caller, the round trip of
// several commands, and the opening and settling of a round trip in the transaction. Only
// platform/kzdata's .cpp files include it.
#include "platform/kzdata/kzdata.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <cstdint>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kzdata::internal {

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

struct ConnError {
    bool present = false;
    QString message;
    QString state;
    int32_t native = 0;
    bool unanswered = false;  // the server did not answer within the statement timeout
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
    int64_t connectBoundMs = 0;           // the longest wait for a connect, as the connection's settings gave it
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
    // An exchange waits for the server between slices, the program's events running: the
    // connection is busy, and nothing else may start on it.
    bool exchanging = false;
    bool idleEndAfterExchange = false;  // the idle end came due meanwhile
    // The savepoint's two commands are prepared on the server once per connection: they go with
    // every statement of a transaction that holds something.
    bool savepointSetPrepared = false;
    bool savepointReleasePrepared = false;
    // A savepoint set before a plain read stays set over the plain reads that follow it, so that
    // a run of look-ups costs one savepoint, not one each: undoing back to it undoes nothing but
    // reads. Anything else (a write, a locking read, a cursor, a cursor's close) ends it first.
    bool readSpan = false;
};

inline State& st() {
    static State s;
    return s;
}

extern Counters g_counters;
extern WaitHooks g_waitHooks;

inline Statement* stmt(int16_t h) {
    auto& s = st();
    if (h < 1 || h > int(s.statements.size())) return nullptr;
    return s.statements[h - 1].get();
}

inline void clearError() {
    auto& e = st().error;
    if (e.present) e = ConnError{};
}

// ---- errors (kzdata.cpp) ----------------------------------------------------------------------

// Keeps an error for the caller; RC_ERROR.
int16_t fail(const QString& message, const QString& state, int32_t native = NATIVE_FAILURE);
// Keeps the error of a failed command. A lock wait that ran out and an INSERT that met an
// existing key get native codes of their own; the caller's status check maps them.
int16_t failFromResult(const PGresult* r, bool insert = false);
bool connectionUsable();
int16_t notConnected();

// ---- waits (kzdata_roundtrip.cpp) -------------------------------------------------------------

// The wait for the server's answers of one exchange (or of the connect), bounded by `limitMs`.
// The socket is waited on in slices; from the first slice without the answer on, the program's
// wait hooks run between slices and the connection counts as busy until the exchange ends. A
// fast exchange costs no more than the clock.
//
// The limit counts the server's time, never the program's own: the time the wait spends on the
// socket with nothing to read, and a stretch in the program's events only when nothing of the
// answer waits at its end (what came meanwhile would still be there, as the program reads nothing
// while away; and a server that has filled the connection was waiting for the program, not the
// other way round). The exchange is timed out once that time reaches the limit with nothing of
// the answer waiting. While the program is in its events (which may open a loop of their own and
// stay there for long), the exchange's watch judges so from a thread of its own, with what is left
// of the limit when the program went away, and asks the server to cancel. So an answer that comes
// in pieces after a long stretch in the events is read whole as long as the server's own time,
// its pauses between the pieces with it, stays within the limit: no piece gets a grace of its own.
class AnswerWait {
public:
    explicit AnswerWait(int64_t limitMs) : m_limitMs(limitMs) { m_clock.start(); }
    // May throw what the program's events throw while it waits for a cancel request to arrive.
    ~AnswerWait() noexcept(false);
    AnswerWait(const AnswerWait&) = delete;
    AnswerWait& operator=(const AnswerWait&) = delete;
    int64_t limitMs() const { return m_limitMs; }

    enum Outcome { Ready, TimedOut, Failed };
    // Waits until the socket has what `events` asks (POLLIN, POLLOUT) or time is up.
    Outcome socket(PGconn* c, short events);
    // The same on any descriptor (the connect waits on the one its thread signals); `watched` is
    // the connection whose statement the limit cancels, none for the connect.
    Outcome descriptor(int fd, short events, PGconn* watched = nullptr);

    // The server was found silent: it is asked to cancel what it runs (once for the exchange),
    // from a thread of its own, as the request waits for the server too.
    void cancelOnServer(PGconn* c);
    // Whether the server was asked to cancel this exchange's statement.
    bool cancelSent() const;

private:
    void runHooks(PGconn* c, int64_t waited);

    int64_t m_limitMs;
    int64_t m_counted = 0;  // the server's time so far, against m_limitMs
    int64_t m_nextHooks = SliceMs;
    QElapsedTimer m_clock;
    bool m_hooked = false;
    int m_exceptions = 0;
    uint64_t m_watch = 0;  // the watch over the exchange while the program is in its events

public:
    static constexpr int64_t SliceMs = 25;
};

// ---- the watch over an exchange's limit (kzdata_watch.cpp) ------------------------------------

// One thread of the program watches the exchange under way while the program is in its events,
// and asks the server to cancel it once what was left of the limit has gone by in the events with
// nothing of the answer waiting. Only an exchange that waits past its first slice is watched.
// Every call is from the window thread.
namespace watch {
// Watches the exchange on the connection; 0 when it cannot be watched (no cancel request can be
// made for the connection).
uint64_t begin(PGconn* c);
// The program goes to its events, `leftMs` of the server's time left of the limit.
void away(uint64_t watch, int64_t leftMs);
// The program is back on the socket.
void back(uint64_t watch);
// Asks the server to cancel the exchange now, unless that was asked already.
void cancelNow(uint64_t watch);
bool cancelSent(uint64_t watch);
// A cancel request on its way, sent from a thread of its own (libpq's cancel connects and waits
// for the server without a bound). Whichever of that thread and the window thread lets go of it
// last frees it.
struct CancelRequest {
    CancelRequest();
    ~CancelRequest();
    CancelRequest(const CancelRequest&) = delete;
    CancelRequest& operator=(const CancelRequest&) = delete;
    int taken = -1;  // an eventfd the thread signals once the server took the request in, or it failed
};
// Ends the watch: the cancel request sent for the exchange, if one was.
std::shared_ptr<const CancelRequest> end(uint64_t watch);
}  // namespace watch

// Whether an exchange waits for the server now. When one does, the call that asks is refused: the
// error (NATIVE_BUSY) is kept and true returned.
bool refuseWhileBusy();
inline bool busyRefused() { return st().exchanging && refuseWhileBusy(); }

// ---- round trips (kzdata_roundtrip.cpp) -------------------------------------------------------

// Runs a text of commands without parameters (several may go at once) and gives its last result;
// null when the server did not answer in time or the connection failed (the error is kept).
PGresult* execText(const char* sql);
// Runs a command without parameters outside an exchange; false (and the error kept) when it failed.
bool simple(const char* sql);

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

// ---- transactions (kzdata_transactions.cpp) ---------------------------------------------------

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

// `plainRead`: the statement is a plain read run whole, which may share the reads' savepoint.
Opening open(RoundTrip& rt, bool statement, bool plainRead = false);
void closeSavepoint(RoundTrip& rt, const Opening& o);
// Takes in what the opening commands did.
void settle(const RoundTrip& rt, const Opening& o);
// After a statement failed: undoes it alone when it ran in a savepoint, else rolls back the
// transaction, which then held nothing.
void recover(const RoundTrip& rt, const Opening& o);
// A finished statement's cursor, closed with the next round trip.
void queueClose(Statement* s);
// A transaction that holds nothing ends when the program's event loop has nothing else to do.
void armIdleEnd();

}  // namespace kzdata::internal
