// The database layer's exchanges with the server: every wait for an answer bounded by the
// statement timeout and waited in slices with the program's wait hooks between them, and the
// round trip that sends several commands at once and takes one result each.
#include "platform/kzdata/kzdata_internal.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <poll.h>
#include <thread>

namespace kzdata::internal {

WaitHooks g_waitHooks;

bool refuseWhileBusy() {
    qCritical("kzdata: a statement was started while another waits for the server's answer; it was refused");
    fail(QStringLiteral("a statement was started while another waits for the database server's answer"),
         QStringLiteral("HY010"), NATIVE_BUSY);
    return true;
}

// Every wait for the server's answer is bounded: a server that stops answering (a stopped server
// process, a network gone quiet) must not freeze the program. The connection is non-blocking; each
// exchange sends, then waits on the socket until its results are in or the time is up. Past it
// the server is asked to cancel the statement and the exchange fails; the caller's status check
// then ends the program, whose open transaction the server rolls back. Only a COMMIT already sent
// may still be run by a server that goes on: the commit says so itself.
//
// The socket is waited on in slices, and the program's wait hooks run between them once a slice
// has passed without the answer, so that the windows stay alive through a long wait. The limit
// counts the server's time only (see AnswerWait). What the hooks run may keep the window thread
// away for long (a loop of its own); meanwhile the exchange's watch keeps the limit.
AnswerWait::~AnswerWait() noexcept(false) {
    if (!m_hooked) return;
    auto& s = st();
    // An exception from the program's events left the exchange unfinished: nothing more can run
    // on the connection.
    if (std::uncaught_exceptions() > m_exceptions) s.broken = true;
    struct Ended {  // the exchange ends, whatever the events run in the wait below throw
        ~Ended() {
            auto& s = st();
            s.exchanging = false;
            if (g_waitHooks.waitEnded) g_waitHooks.waitEnded();
            if (s.idleEndAfterExchange) {
                s.idleEndAfterExchange = false;
                armIdleEnd();
            }
        }
    } ended;
    const std::shared_ptr<const watch::CancelRequest> cancel = watch::end(std::exchange(m_watch, 0));
    if (!cancel || s.broken) return;
    // The server was asked to cancel the statement and its answer came whole after all: the
    // request must reach the server before the connection's next statement, which it would
    // cancel. The server that has just answered takes it in at once, unless the network dropped
    // meanwhile; the request's connect then waits for the system to give up on it. So the wait
    // for it is a wait as any other, the windows alive, and gives up when a connect would: a
    // request that has not arrived by then may still arrive, and the connection is given up. Its
    // time is counted afresh against that bound.
    s.broken = true;
    m_limitMs = s.connectBoundMs;
    m_counted = 0;
    if (cancel->taken >= 0 && descriptor(cancel->taken, POLLIN) == Ready) s.broken = false;
}

void AnswerWait::runHooks(PGconn* c, int64_t waited) {
    if (!m_hooked) {
        m_hooked = true;
        m_exceptions = std::uncaught_exceptions();
        st().exchanging = true;
        // Only an exchange on a connection made is watched: a connect has nothing to cancel yet.
        if (c && PQstatus(c) == CONNECTION_OK) m_watch = watch::begin(c);
    }
    struct Away {
        uint64_t watch;
        Away(uint64_t w, int64_t leftMs) : watch(w) { watch::away(watch, leftMs); }
        ~Away() { watch::back(watch); }
    } away(m_watch, m_limitMs - m_counted);
    g_waitHooks.waiting(waited);
    m_nextHooks = m_clock.elapsed() + SliceMs;
}

AnswerWait::Outcome AnswerWait::socket(PGconn* c, short events) {
    const int fd = PQsocket(c);
    if (fd < 0) return Failed;
    return descriptor(fd, events, c);
}

AnswerWait::Outcome AnswerWait::descriptor(int fd, short events, PGconn* watched) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int64_t waited = m_clock.elapsed();
        const int64_t left = m_limitMs - m_counted;
        const bool hooks = g_waitHooks.waiting != nullptr;
        if (left > 0 && hooks && waited >= m_nextHooks) {
            runHooks(watched, waited);
            // The stretch in the events was the server's time only if nothing of its answer waits
            // at its end: what came meanwhile waits for the program, which read nothing, and a
            // server that filled the connection waited for the program too.
            pollfd end = p;
            if (::poll(&end, 1, 0) == 0) m_counted += m_clock.elapsed() - waited;
            continue;
        }
        // Once the server's time is used up, only an answer already waiting goes on.
        const int64_t slice = left <= 0 ? 0 : hooks ? std::min(left, m_nextHooks - waited) : left;
        const int n = ::poll(&p, 1, int(std::min<int64_t>(slice, 1 << 30)));
        m_counted += m_clock.elapsed() - waited;
        if (n > 0) return Ready;
        if (n < 0 && errno != EINTR) return Failed;
        if (n == 0 && left <= 0) return TimedOut;
    }
}

void AnswerWait::cancelOnServer(PGconn* c) {
    if (m_watch != 0) {
        watch::cancelNow(m_watch);
        return;
    }
    if (PGcancel* cancel = PQgetCancel(c)) {
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }).detach();
    }
}

bool AnswerWait::cancelSent() const { return watch::cancelSent(m_watch); }

namespace {

using Wait = AnswerWait::Outcome;

// Waits until what was sent has left and the next result can be taken without blocking.
Wait awaitResult(PGconn* c, AnswerWait& w) {
    for (;;) {
        const int flushed = PQflush(c);
        if (flushed < 0) return Wait::Failed;
        if (flushed == 0 && !PQisBusy(c)) return Wait::Ready;
        const Wait r = w.socket(c, short(POLLIN | (flushed == 1 ? POLLOUT : 0)));
        if (r != Wait::Ready) return r;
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
// given up.
bool answerTimedOut(PGconn* c, AnswerWait& w) {
    auto& s = st();
    w.cancelOnServer(c);
    fail(QStringLiteral("o servidor de banco de dados não respondeu em %1 segundos; o comando foi cancelado")
             .arg(w.limitMs() / 1000.0),
         QStringLiteral("57014"));
    s.error.unanswered = true;
    s.broken = true;
    return false;
}

// Whether a result is the server's cancel of the statement.
bool cancelledByTheServer(const PGresult* r) {
    if (!r || PQresultStatus(r) != PGRES_FATAL_ERROR) return false;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return state && std::strcmp(state, "57014") == 0;
}

// The next result of the exchange (null once a command's results are all taken). False when the
// server did not answer in time or the connection failed (the error is kept). A statement the
// server cancelled because it was asked to, past the limit, did not answer in time either; one
// the server finished before the request came counts as answered.
bool nextResult(PGconn* c, AnswerWait& w, PGresult** out) {
    *out = nullptr;
    switch (awaitResult(c, w)) {
    case Wait::Ready:
        *out = PQgetResult(c);
        if (cancelledByTheServer(*out) && w.cancelSent()) {
            PQclear(*out);
            *out = nullptr;
            return answerTimedOut(c, w);
        }
        return true;
    case Wait::TimedOut:
        return answerTimedOut(c, w);
    case Wait::Failed:
        break;
    }
    return connectionLost();
}

// Takes a command's results and keeps the last one (a failure ends them); null when the wait
// failed.
PGresult* lastResult(PGconn* c, AnswerWait& w) {
    PGresult* last = nullptr;
    for (;;) {
        PGresult* r = nullptr;
        if (!nextResult(c, w, &r)) {
            if (last) PQclear(last);
            return nullptr;
        }
        if (!r) return last;
        if (last) PQclear(last);
        last = r;
    }
}

std::vector<const char*> parameterValues(const Statement* p) {
    if (!p) return {};
    std::vector<const char*> values(p->paramCount);
    for (int i = 0; i < p->paramCount; ++i) values[i] = p->nulls[i] ? nullptr : p->values[i].c_str();
    return values;
}

}  // namespace

PGresult* execText(const char* sql) {
    if (busyRefused()) return nullptr;
    PGconn* c = st().conn;
    AnswerWait wait(st().statementTimeoutMs);
    if (!PQsendQuery(c, sql)) {
        connectionLost();
        return nullptr;
    }
    return lastResult(c, wait);
}

bool simple(const char* sql) {
    PGresult* r = execText(sql);
    ++g_counters.roundTrips;
    if (!r) return false;
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) failFromResult(r);
    PQclear(r);
    return ok;
}

bool RoundTrip::lost() { return connectionLost(); }

bool RoundTrip::run() {
    if (busyRefused()) return false;
    PGconn* c = st().conn;
    ++g_counters.roundTrips;
    AnswerWait wait(st().statementTimeoutMs);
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
        m_results[0] = lastResult(c, wait);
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
        if (!nextResult(c, wait, &r)) return false;
        if (!r) return lost();
        m_results[i] = r;
        // A command's results end with a null.
        for (PGresult* extra = nullptr;;) {
            if (!nextResult(c, wait, &extra)) return false;
            if (!extra) break;
            PQclear(extra);
        }
    }
    PGresult* sync = nullptr;
    if (!nextResult(c, wait, &sync)) return false;
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    if (sync) PQclear(sync);
    if (!synced || PQexitPipelineMode(c) != 1) return lost();
    return true;
}

}  // namespace kzdata::internal
