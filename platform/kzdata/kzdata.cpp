#include "platform/kzdata/kzdata.h"

#include <QByteArray>
#include <QHash>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <vector>

namespace kzdata {
namespace {

struct ConnError {
    bool present = false;
    QString message;
    QString state;
    int32_t native = 0;
};

struct Statement {
    QString owner;
    QString cursorId;
    bool write = false;
    QString sql;                 // as handed over, with "?"
    std::string serverName;      // name of the prepared statement on the server ("" until prepared)
    int paramCount = 0;
    std::vector<std::string> values;
    std::vector<bool> nulls;
    std::vector<int32_t> colLength;  // bound text length per column (0: none)
    bool bound = false;
    PGresult* result = nullptr;
    int row = -1;
    int ntuples = 0;  // of result, kept to spare a library call per cell
    int nfields = 0;
    int32_t rowCount = 0;
    ~Statement() { dropResult(); }
    void dropResult() {
        if (result) PQclear(result);
        result = nullptr;
        row = -1;
        ntuples = nfields = 0;
    }
    void takeResult(PGresult* r) {
        dropResult();
        result = r;
        row = 0;
        ntuples = PQntuples(r);
        nfields = PQnfields(r);
    }
};

struct State {
    bool initialised = false;
    bool declared = false;
    QString conninfo;
    QString user;
    QString password;
    PGconn* conn = nullptr;
    ConnError error;
    std::vector<std::unique_ptr<Statement>> statements;  // handle = index + 1
    QHash<QString, int16_t> byCursor;
    int nextServerName = 0;
};

State& st() {
    static State s;
    return s;
}

Counters g_counters;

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

int16_t failFromResult(const PGresult* r) {
    const char* sev = PQresultErrorField(r, PG_DIAG_SEVERITY);
    const char* prim = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    QString msg;
    if (prim) msg = QString::fromUtf8(sev ? sev : "ERROR") + QStringLiteral(": ") + QString::fromUtf8(prim);
    else msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(st().conn)).trimmed();
    return fail(msg, QString::fromLatin1(code ? code : "08006"));
}

bool connectionUsable() { return st().conn && PQstatus(st().conn) == CONNECTION_OK; }

// Runs a command without parameters; false (and the error kept) when it failed.
bool simple(const char* sql) {
    PGresult* r = PQexec(st().conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) failFromResult(r);
    PQclear(r);
    return ok;
}

// The conninfo with every keyword dropped whose PG* environment variable is set, so the
// environment wins over the INI as libpq users expect.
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
    bool hasUser = false;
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
        out += QByteArray(o->keyword) + "=" + quote(o->val) + " ";
    }
    if (!hasUser && qgetenv("PGUSER").isEmpty() && !s.user.isEmpty()) out += "user=" + quote(s.user.toUtf8().constData()) + " ";
    if (!s.password.isEmpty() && qgetenv("PGPASSWORD").isEmpty())
        out += "password=" + quote(s.password.toUtf8().constData()) + " ";
    PQconninfoFree(opts);
    if (defs) PQconninfoFree(defs);
    return out;
}

bool ensurePrepared(Statement* s) {
    if (!s->serverName.empty()) return true;
    int count = 0;
    const QByteArray text = rewritePlaceholders(s->sql, &count).toUtf8();
    const std::string name = "kz" + std::to_string(++st().nextServerName);
    PGresult* r = PQprepare(st().conn, name.c_str(), text.constData(), 0, nullptr);
    ++g_counters.prepares;
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) failFromResult(r);
    PQclear(r);
    if (!ok) return false;
    s->serverName = name;
    s->paramCount = count;
    if (int(s->values.size()) < count) {
        s->values.resize(count);
        s->nulls.resize(count, false);
    }
    return true;
}

PGresult* run(Statement* s) {
    if (!connectionUsable()) {
        fail(QString::fromUtf8(st().conn ? PQerrorMessage(st().conn) : "no connection").trimmed(), QStringLiteral("08003"));
        return nullptr;
    }
    if (!ensurePrepared(s)) return nullptr;
    std::vector<const char*> vals(s->paramCount);
    for (int i = 0; i < s->paramCount; ++i) vals[i] = s->nulls[i] ? nullptr : s->values[i].c_str();
    PGresult* r = PQexecPrepared(st().conn, s->serverName.c_str(), s->paramCount, vals.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        failFromResult(r);
        PQclear(r);
        return nullptr;
    }
    return r;
}

int16_t setValue(int16_t h, int16_t param, std::string value, bool isNull = false) {
    Statement* s = stmt(h);
    if (!s || param < 1) return fail(QStringLiteral("invalid statement or parameter"), QStringLiteral("HY000"), 0);
    if (int(s->values.size()) < param) {
        s->values.resize(param);
        s->nulls.resize(param, false);
    }
    s->values[param - 1] = std::move(value);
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
    s.byCursor.clear();
    s.statements.clear();
    if (s.conn) PQfinish(s.conn);  // an open transaction is rolled back by the server
    s.conn = nullptr;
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

int16_t KZ_DB_Connect(const QString&, int16_t& connectionId) {
    auto& s = st();
    clearError();
    if (s.conn) {
        PQfinish(s.conn);
        s.conn = nullptr;
    }
    const QByteArray info = effectiveConninfo();
    s.conn = PQconnectdb(info.constData());
    ++g_counters.connects;
    if (PQstatus(s.conn) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(s.conn)).trimmed();
        PQfinish(s.conn);
        s.conn = nullptr;
        return fail(msg, QStringLiteral("08001"));
    }
    PQsetClientEncoding(s.conn, "UTF8");
    if (!simple("SET idle_in_transaction_session_timeout = 0; SET statement_timeout = 0; "
                "SET DateStyle = 'ISO, YMD'; SET client_encoding = 'UTF8'") ||
        !simple("BEGIN ISOLATION LEVEL READ COMMITTED")) {
        PQfinish(s.conn);
        s.conn = nullptr;
        return RC_ERROR;
    }
    connectionId = 1;
    return RC_OK;
}

int16_t KZ_DB_Disconnect(int16_t) {
    auto& s = st();
    clearError();
    if (s.conn) PQfinish(s.conn);
    s.conn = nullptr;
    s.byCursor.clear();
    s.statements.clear();
    return RC_OK;
}

int16_t KZ_DB_ConnCommit(int16_t) {
    clearError();
    if (!connectionUsable()) return fail(QStringLiteral("no connection to the database server"), QStringLiteral("08003"));
    if (!simple("COMMIT")) return RC_ERROR;
    ++g_counters.commits;
    if (!simple("BEGIN ISOLATION LEVEL READ COMMITTED")) return RC_ERROR;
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
    if (!connectionUsable()) return fail(QStringLiteral("no connection to the database server"), QStringLiteral("08003"));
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
    Statement* s = stmt(h);
    if (!s) return RC_ERROR;
    s->sql = sql;
    s->serverName.clear();
    return RC_OK;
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
    PGresult* r = run(s);
    if (!r) return RC_ERROR;
    s->takeResult(r);
    return s->ntuples > 0 ? RC_OK : RC_NO_DATA;
}

int16_t KZ_DB_StmtFetchNext(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    if (!s->result) return RC_NO_DATA;
    if (s->row < s->ntuples) ++s->row;
    return s->row < s->ntuples ? RC_OK : RC_NO_DATA;
}

int16_t KZ_DB_StmtExecute(int16_t h) {
    clearError();
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    PGresult* r = run(s);
    if (!r) return RC_ERROR;
    const char* n = PQcmdTuples(r);
    s->rowCount = (n && *n) ? std::atoi(n) : 0;
    s->takeResult(r);
    return RC_OK;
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
    Statement* s = stmt(h);
    if (!s) return fail(QStringLiteral("invalid statement handle"), QStringLiteral("HY000"), 0);
    s->dropResult();
    return RC_OK;
}

int16_t KZ_DB_StmtClose(int16_t h) { return KZ_DB_SetClosable(h); }

}  // namespace kzdata
