// The database layer over libpq: one connection to the central database with its settings, and
// the errors kept for the caller. Its round trips and waits, transactions and marks, and
// statements live beside it in kzdata_*.cpp.
#include "platform/kzdata/kzdata.h"
#include "platform/kzdata/kzdata_internal.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <poll.h>

namespace kzdata {

namespace internal {

Counters g_counters;

int16_t fail(const QString& message, const QString& state, int32_t native) {
    auto& e = st().error;
    e.present = true;
    e.message = message;
    e.state = state;
    e.native = native;
    e.unanswered = false;
    return RC_ERROR;
}

int16_t failFromResult(const PGresult* r, bool insert) {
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

}  // namespace internal

using namespace internal;

namespace {

constexpr int DefaultConnectTimeoutSeconds = 10;

// libpq's connect timeout as it reads it: whole seconds, 0 (or less) waiting without end. A text
// it cannot read is left to it, to refuse.
std::optional<int> connectTimeoutOf(const QByteArray& text) {
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(seconds) : std::nullopt;
}

// The conninfo as given: what it names is what the connection uses, and libpq fills only what it
// leaves out, from the PG* environment and then its own defaults. Added to it are the user set on
// the connection (when neither the conninfo nor PGUSER gives one), the password set on the
// connection (unless PGPASSWORD gives one) and the connect timeout: the conninfo's, else
// PGCONNECT_TIMEOUT's, else 10 seconds, but never a longer wait than the statement timeout (whole
// seconds, 2 at least: libpq's own shortest).
QByteArray effectiveConninfo() {
    auto& s = st();
    char* err = nullptr;
    const QByteArray given = s.conninfo.toUtf8();
    PQconninfoOption* opts = PQconninfoParse(given.constData(), &err);
    if (!opts) {
        if (err) PQfreemem(err);
        return given;
    }
    QByteArray out;
    bool hasUser = false;
    std::optional<QByteArray> givenTimeout;
    const auto quote = [](const char* v) {
        QByteArray q(v);
        q.replace("\\", "\\\\").replace("'", "\\'");
        return "'" + q + "'";
    };
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val) continue;
        const QByteArray key(o->keyword);
        if (key == "user") hasUser = true;
        if (key == "connect_timeout") {
            givenTimeout = QByteArray(o->val);
            continue;
        }
        out += key + "=" + quote(o->val) + " ";
    }
    if (const QByteArray env = qgetenv("PGCONNECT_TIMEOUT"); !givenTimeout && !env.isEmpty()) givenTimeout = env;
    if (!hasUser && qgetenv("PGUSER").isEmpty() && !s.user.isEmpty()) out += "user=" + quote(s.user.toUtf8().constData()) + " ";
    if (!s.password.isEmpty() && qgetenv("PGPASSWORD").isEmpty())
        out += "password=" + quote(s.password.toUtf8().constData()) + " ";
    // Without a timeout a server that accepts and never answers would hold the program forever;
    // with one longer than the statement timeout, longer than any statement may wait.
    const int longest = std::max(2, int((int64_t(s.statementTimeoutMs) + 999) / 1000));
    std::optional<int> timeout = givenTimeout ? connectTimeoutOf(*givenTimeout) : DefaultConnectTimeoutSeconds;
    if (timeout && (*timeout <= 0 || *timeout > longest)) timeout = longest;
    if (timeout) out += "connect_timeout=" + QByteArray::number(*timeout) + " ";
    else out += "connect_timeout=" + quote(givenTimeout->constData()) + " ";
    PQconninfoFree(opts);
    return out;
}

// libpq's connect timeout in milliseconds as its own waiting connect reads it from the settings
// in use: whole seconds, none when 0 or less, 2 seconds at the shortest. False (and why) when the
// text is no whole number, which libpq refuses so.
bool connectTimeoutMs(PGconn* c, int64_t* ms, QString* why) {
    *ms = std::numeric_limits<int64_t>::max() / 2;
    PQconninfoOption* options = PQconninfo(c);
    std::optional<QByteArray> text;
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        if (o->val && std::strcmp(o->keyword, "connect_timeout") == 0) text = QByteArray(o->val);
    if (options) PQconninfoFree(options);
    if (!text || text->trimmed().isEmpty()) return true;
    const std::optional<int> seconds = connectTimeoutOf(*text);
    if (!seconds) {
        *why = QStringLiteral("invalid integer value \"%1\" for connection option \"connect_timeout\"")
                   .arg(QString::fromUtf8(*text));
        return false;
    }
    if (*seconds > 0) *ms = int64_t(std::max(*seconds, 2)) * 1000;
    return true;
}

// Brings a connection begun with PQconnectStart to its end, waiting on its socket in slices as
// every exchange does (the windows stay alive meanwhile) and no longer than the connect timeout.
// False (and why) when it failed.
bool awaitConnection(PGconn* c, QString* why) {
    int64_t limitMs = 0;
    if (!connectTimeoutMs(c, &limitMs, why)) return false;
    AnswerWait wait(limitMs);
    // Just begun, the connection waits as if it had asked to write.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    for (;;) {
        if (polling == PGRES_POLLING_OK) return true;
        if (polling == PGRES_POLLING_FAILED || PQstatus(c) == CONNECTION_BAD) {
            *why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
            return false;
        }
        switch (wait.socket(c, polling == PGRES_POLLING_READING ? POLLIN : POLLOUT)) {
        case AnswerWait::Ready:
            break;
        case AnswerWait::TimedOut:
            *why = QStringLiteral("timeout expired: the database server did not answer the connection within %1 seconds")
                       .arg(limitMs / 1000);
            return false;
        case AnswerWait::Failed:
            *why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
            if (why->isEmpty()) *why = QStringLiteral("the connection to the database server failed");
            return false;
        }
        polling = PQconnectPoll(c);
    }
}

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

void KZ_DB_SetWaitHooks(const WaitHooks& hooks) { g_waitHooks = hooks; }

bool KZ_DB_WaitsForServer() { return st().exchanging; }

int16_t KZ_DB_Init(int16_t& mode) {
    auto& s = st();
    s.initialised = true;
    mode = 1;
    return RC_OK;
}

void KZ_DB_End() {
    auto& s = st();
    if (busyRefused()) return;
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
    if (busyRefused()) return RC_ERROR;
    forgetConnection();
    const QByteArray info = effectiveConninfo();
    std::unique_ptr<PGconn, void (*)(PGconn*)> connecting(PQconnectStart(info.constData()), PQfinish);
    ++g_counters.connects;
    if (!connecting) return fail(QStringLiteral("out of memory"), QStringLiteral("08001"));
    QString why;
    if (!awaitConnection(connecting.get(), &why)) return fail(why, QStringLiteral("08001"));
    s.conn = connecting.release();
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
    if (busyRefused()) return RC_ERROR;
    forgetConnection();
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

}  // namespace kzdata
