// The database layer's transactions and marks: a transaction begins with the first statement
// and ends with a commit, or by itself once it holds nothing; a statement that must be undoable
// alone runs in a savepoint; a caller's mark is a savepoint its work can go back to.
#include "platform/kzdata/kzdata_internal.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace kzdata {

namespace internal {

namespace {

const char* const Savepoint = "kz_sp";
const char* const SavepointSet = "kz_sp_set";
const char* const SavepointRelease = "kz_sp_release";

bool hasOpenRead() {
    const auto& s = st();
    for (const auto& p : s.statements)
        if (p->cursorOpen && !p->cursorDone && p->cursorTxn == s.txnSerial) return true;
    return false;
}

// Whether the open transaction holds what a rollback would lose: a write, a row lock, or a read
// still open on a cursor that this transaction declared.
bool holdsSomething() { return st().inTxn && (st().txnWrites || hasOpenRead()); }

std::string markName(MarkId id) { return "kz_mark" + std::to_string(id); }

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
    if (committed) {
        // A commit ends every mark it took in: its work is kept. A mark not sent yet belongs to no
        // transaction: it stands for the next one.
        std::erase_if(s.marks, [](const MarkEntry& m) { return m.sent; });
    } else {
        // Rolled back wholly: nothing since a mark is left, so each mark stands for the start of
        // the next transaction. Its work goes on there (a step whose first statement was refused
        // retries or takes another road), and going back to the mark must still undo it.
        for (MarkEntry& m : s.marks) {
            m.sent = false;
            m.writesBefore = false;
        }
    }
    s.pendingReleases.clear();
}

void quiet(const char* sql) {
    PGresult* r = execText(sql);
    ++g_counters.roundTrips;
    PQclear(r);
}

// Ends a transaction that holds nothing, and closes the cursors that wait to be closed (a held
// cursor keeps what it had left to give on the server until then).
void endIdleTransaction() {
    auto& s = st();
    s.idleArmed = false;
    if (s.exchanging) {
        // It came due while an exchange waits: it runs once that has ended.
        s.idleEndAfterExchange = true;
        return;
    }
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

}  // namespace

void queueClose(Statement* s) {
    if (!s->cursorOpen) return;
    st().pendingCloses.push_back({s->cursorName, s->cursorTxn});
    s->cursorOpen = false;
    s->cursorDone = true;
}

Opening open(RoundTrip& rt, bool statement, bool plainRead) {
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

void armIdleEnd() {
    auto& s = st();
    if (s.idleArmed || (!s.inTxn && s.pendingCloses.empty()) || !QCoreApplication::instance()) return;
    s.idleArmed = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (g_waitHooks.dueWork) g_waitHooks.dueWork(endIdleTransaction);
        else endIdleTransaction();
    });
}

}  // namespace internal

using namespace internal;

int16_t KZ_DB_ConnCommit(int16_t) {
    auto& s = st();
    clearError();
    if (busyRefused()) return RC_ERROR;
    ++g_counters.commits;
    if (!connectionUsable()) return notConnected();
    if (!s.inTxn) return RC_OK;  // nothing was begun since the last commit
    RoundTrip rt;
    const Opening o = open(rt, false);
    const int commit = rt.text("COMMIT");
    if (!rt.run()) {
        // The COMMIT went out and its answer did not come: a server that was only slow or stopped
        // may run it yet, so nobody can say whether the work was kept (SQL state 08007).
        if (s.error.unanswered)
            fail(QStringLiteral("o servidor de banco de dados não respondeu à gravação (COMMIT) em %1 segundos: "
                                "o trabalho pode ter sido gravado ou não; confira o registro antes de digitá-lo "
                                "de novo")
                     .arg(s.statementTimeoutMs / 1000.0),
                 QStringLiteral("08007"));
        return RC_ERROR;
    }
    settle(rt, o);
    bool committed = rt.ok(commit);
    if (!committed) {
        failFromResult(rt.result(rt.failed()));  // the server has rolled it back
    } else if (std::strcmp(PQcmdStatus(const_cast<PGresult*>(rt.result(commit))), "ROLLBACK") == 0) {
        // A transaction that an earlier failure aborted answers COMMIT with a rollback: that is
        // no commit, whatever the caller did since.
        committed = false;
        fail(QStringLiteral("a transação tinha falhado e foi desfeita; nada foi gravado"),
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
    if (busyRefused()) return RC_ERROR;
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

}  // namespace kzdata
