// The database layer over libpq: one connection to the central database with its settings, and
// the errors kept for the caller. Its round trips and waits, transactions and marks, and
// statements live beside it in kzdata_*.cpp.
#include "platform/kzdata/kzdata.h"
#include "platform/kzdata/kzdata_internal.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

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
    return fail(why.isEmpty() ? QStringLiteral("sem conexão com o servidor de banco de dados") : why,
                QStringLiteral("08003"));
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

// What the connect hands libpq, and how long it waits for one host or address.
struct ConnectSettings {
    QByteArray conninfo;
    int64_t attemptMs = 0;  // 0 when libpq refuses the timeout given
};

// The conninfo as given: what it names is what the connection uses, and libpq fills only what it
// leaves out, from a service file it names, the PG* environment (a service PGSERVICE names
// included) and then its own defaults. Added to it are the user set on the connection (when
// neither the conninfo nor PGUSER gives one, and no service is named: the service file then names
// the user, or libpq's default stands, as for any client of libpq), the password set on the
// connection (unless PGPASSWORD gives one) and the connect timeout for each host and address: the
// conninfo's, else PGCONNECT_TIMEOUT's, else 10 seconds, but never a longer wait than the
// statement timeout (whole seconds, 2 at least: libpq's own shortest).
ConnectSettings effectiveConninfo() {
    auto& s = st();
    char* err = nullptr;
    const QByteArray given = s.conninfo.toUtf8();
    PQconninfoOption* opts = PQconninfoParse(given.constData(), &err);
    if (!opts) {
        if (err) PQfreemem(err);
        return {given, 0};
    }
    QByteArray out;
    bool hasUser = false;
    bool service = !qgetenv("PGSERVICE").isEmpty();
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
        if (key == "service") service = true;
        if (key == "connect_timeout") {
            givenTimeout = QByteArray(o->val);
            continue;
        }
        out += key + "=" + quote(o->val) + " ";
    }
    PQconninfoFree(opts);
    if (const QByteArray env = qgetenv("PGCONNECT_TIMEOUT"); !givenTimeout && !env.isEmpty()) givenTimeout = env;
    if (!hasUser && !service && qgetenv("PGUSER").isEmpty() && !s.user.isEmpty())
        out += "user=" + quote(s.user.toUtf8().constData()) + " ";
    if (!s.password.isEmpty() && qgetenv("PGPASSWORD").isEmpty())
        out += "password=" + quote(s.password.toUtf8().constData()) + " ";
    // Without a timeout a server that accepts and never answers would hold the connect forever;
    // with one longer than the statement timeout, longer than any statement may wait.
    const int longest = std::max(2, int((int64_t(s.statementTimeoutMs) + 999) / 1000));
    std::optional<int> timeout = givenTimeout ? connectTimeoutOf(*givenTimeout) : DefaultConnectTimeoutSeconds;
    if (timeout && (*timeout <= 0 || *timeout > longest)) timeout = longest;
    if (timeout) out += "connect_timeout=" + QByteArray::number(*timeout) + " ";
    else out += "connect_timeout=" + quote(givenTimeout->constData()) + " ";
    return {out, timeout ? int64_t(std::max(*timeout, 2)) * 1000 : 0};
}

// The hosts a connect goes to as its settings name them, for the message of a connect that ran
// out of time: the conninfo's, else the environment's, else those of the service named.
QString hostsNamed(const QByteArray& conninfo) {
    QStringList named;
    QString service = qEnvironmentVariable("PGSERVICE");
    if (PQconninfoOption* opts = PQconninfoParse(conninfo.constData(), nullptr)) {
        for (PQconninfoOption* o = opts; o->keyword; ++o) {
            if (!o->val) continue;
            const QByteArray key(o->keyword);
            if (key == "host" || key == "hostaddr" || key == "port")
                named << QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(key), QString::fromUtf8(o->val));
            if (key == "service") service = QString::fromUtf8(o->val);
        }
        PQconninfoFree(opts);
    }
    if (!named.isEmpty()) return named.join(QLatin1Char(' '));
    for (const char* variable : {"PGHOST", "PGHOSTADDR", "PGPORT"})
        if (const QString value = qEnvironmentVariable(variable); !value.isEmpty())
            named << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(variable), value);
    if (!service.isEmpty()) named << QStringLiteral("service \"%1\"").arg(service);
    return named.isEmpty() ? QStringLiteral("o servidor padrão da libpq") : named.join(QLatin1Char(' '));
}

// The connect runs libpq's own waiting connect on a thread of its own, which keeps every rule of
// libpq's: the hosts of a list and the addresses of a host name each in turn, connect_timeout for
// each of them, the session attributes asked for, service and password files, and the lookup of
// the names, which no other call of libpq's bounds or lets wait without blocking. The program's
// thread meanwhile waits for the thread's end in slices as every exchange does, the windows alive,
// and takes the connection over when it is made. A connect that goes on past its bound is left to
// its thread, which frees the connection when libpq gives up: whichever of the two lets go of
// this last frees what it holds. The thread touches nothing else of the layer's.
struct ConnectThread {
    QByteArray conninfo;
    int done = -1;  // an eventfd the thread signals once the connection is made or failed
    std::mutex lock;
    PGconn* conn = nullptr;  // the thread's result, until taken
    bool finished = false;

    ~ConnectThread() {
        if (conn) PQfinish(conn);
        if (done >= 0) ::close(done);
    }
};

// The bound of a whole connect: the statement timeout, but never less than one host's or
// address's connect timeout and a second more, so that libpq alone reports what ended the wait on
// a single host.
int64_t connectBoundMs(const ConnectSettings& settings) {
    return std::max<int64_t>(st().statementTimeoutMs, settings.attemptMs + 1000);
}

// Connects as the settings say, the whole connect bounded. Null (and why) when it failed.
PGconn* connectWaiting(const ConnectSettings& settings, QString* why) {
    auto job = std::make_shared<ConnectThread>();
    job->conninfo = settings.conninfo;
    job->done = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (job->done < 0) {
        *why = QStringLiteral("não foi possível iniciar a conexão: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    try {
        std::thread([job] {
            PGconn* made = PQconnectdb(job->conninfo.constData());
            {
                std::lock_guard<std::mutex> hold(job->lock);
                job->conn = made;
                job->finished = true;
            }
            const uint64_t one = 1;
            (void)!::write(job->done, &one, sizeof one);
        }).detach();
    } catch (const std::system_error& e) {
        *why = QStringLiteral("não foi possível iniciar a conexão: %1").arg(QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
    const int64_t boundMs = connectBoundMs(settings);
    AnswerWait wait(boundMs);
    for (;;) {
        const AnswerWait::Outcome outcome = wait.descriptor(job->done, POLLIN);
        std::lock_guard<std::mutex> hold(job->lock);
        if (job->finished) {
            PGconn* made = std::exchange(job->conn, nullptr);
            if (!made) *why = QStringLiteral("memória insuficiente");
            else if (PQstatus(made) != CONNECTION_OK) *why = QString::fromUtf8(PQerrorMessage(made)).trimmed();
            else return made;
            if (made) PQfinish(made);
            return nullptr;
        }
        if (outcome == AnswerWait::TimedOut) {
            *why = QStringLiteral("tempo esgotado: nenhuma conexão com o servidor de banco de dados em %1 "
                                  "segundos (%2)")
                       .arg(double(boundMs) / 1000)
                       .arg(hostsNamed(settings.conninfo));
            return nullptr;
        }
        if (outcome == AnswerWait::Failed) {
            *why = QStringLiteral("a espera pela conexão falhou: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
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
    ++g_counters.connects;
    QString why;
    const ConnectSettings connectSettings = effectiveConninfo();
    s.connectBoundMs = connectBoundMs(connectSettings);
    s.conn = connectWaiting(connectSettings, &why);
    if (!s.conn) return fail(why, QStringLiteral("08001"));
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
