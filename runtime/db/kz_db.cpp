#include "runtime/db/kz_db.h"

#include "platform/ini/ini_file.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>
#include <optional>

using namespace kzdata;

namespace kzdatadc_mod {

int16_t LibraryInitialised = 0;
int16_t Connected = 0;
int16_t CallStatus = 0;
int32_t NativeError = 0;
QString DbErrorText;
int16_t ErrorAction = 0;
int16_t LastStatus = 0;
int16_t CursorStatus[400] = {};

int16_t IsStatementDeclared(int16_t connectionId, const QString& cursorId, int16_t& statement) {
    return KZ_DB_StmtIsDef(connectionId, cursorId, statement) != 0 ? -1 : 0;
}

void EndDatabaseLibrary() {
    if (LibraryInitialised) KZ_DB_End();
    LibraryInitialised = 0;
    Connected = 0;
}

void RaiseOnCallError(int16_t code, const QString& module) {
    if (code == 0) return;
    EndDatabaseLibrary();
    kz::raiseError(kz::err::Database, QStringLiteral("CS / Error # %1 Module %2").arg(code).arg(module));
}

int16_t SetDateParameter(int16_t statement, int16_t param, const kz::Date& date, int16_t last) {
    return KZ_DB_SetStr(statement, param, date.dateOnly().toDbText(), 10, last);
}

int16_t SetDateTimeParameter(int16_t statement, int16_t param, const kz::Date& value, int16_t last) {
    const QString time = value.time().toString(QStringLiteral("HH:mm:ss"));
    const QString day = (value.isEmpty() || value.dateOnly().isEmpty() || value.date() < QDate(1899, 12, 30))
                            ? QString::fromLatin1(EmptyDateText())
                            : value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return KZ_DB_SetStr(statement, param, day + QLatin1Char(' ') + time, 19, last);
}

int16_t GetColumnCurrency(int16_t statement, int16_t column, kz::Money& value, int16_t& indicator) {
    const char* v = nullptr;
    const int16_t rc = KZ_DB_GetColChars(statement, column, v, indicator);
    if (rc != RC_OK || !v) return rc;
    // Exact decimal text to ten-thousandths, half a ten-thousandth rounding away from zero.
    const char* p = v;
    while (*p == ' ') ++p;
    const bool neg = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t whole = 0, frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    for (; *p >= '0' && *p <= '9'; ++p) whole = whole * 10 + (*p - '0');
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            if (fracDigits < 4) frac = frac * 10 + (*p - '0');
            else if (fracDigits == 4) roundUp = *p >= '5';
            ++fracDigits;
        }
    }
    if (*p == 'e' || *p == 'E') {  // only a float column sends an exponent
        value = kz::Money::fromRaw(static_cast<int64_t>(std::llround(std::strtod(v, nullptr) * 10000.0)));
        return rc;
    }
    for (int i = std::min(fracDigits, 4); i < 4; ++i) frac *= 10;
    const int64_t abs = whole * 10000 + frac + (roundUp ? 1 : 0);
    value = kz::Money::fromRaw(neg ? -abs : abs);
    return rc;
}

int16_t GetColumnSingle(int16_t statement, int16_t column, float& value, int16_t& indicator) {
    double d = 0;
    const int16_t rc = KZ_DB_GetColDouble(statement, column, d, indicator);
    value = static_cast<float>(d);
    return rc;
}

int16_t IsStatementBound(int16_t statement) { return KZ_DB_StmtIsBound(statement) != 0 ? -1 : 0; }

void CloseConnection() {
    if (!Connected) return;
    do {
        const int16_t rc = KZ_DB_Disconnect(kzmdlcon_MOD::ConnectionId);
        kzmdlcon_MOD::CheckCallStatusWithRetry(rc, kzmdlcon_MOD::ConnectionId, QString(), QString(), 0, 7);
    } while (ErrorAction == ACT_REPEAT);
    Connected = 0;
}

}  // namespace kzdatadc_mod

namespace kzmdlcon_MOD {

int16_t ConnectionId = -1;

int16_t MapCallStatus(int16_t rc, int16_t connectionId, const QString& cursorFlags, int16_t dbms, int16_t cursorIndex) {
    using namespace kzdatadc_mod;
    CallStatus = 0;
    NativeError = 0;
    ErrorAction = 0;
    if (!DbErrorText.isEmpty()) DbErrorText.clear();
    if (rc == 0 && dbms == 7 && cursorIndex < 0) {  // the common case, kept cheap for fetch loops
        LastStatus = 0;
        return 0;
    }
    int32_t code = rc;
    if (rc == RC_ERROR) {
        QString message, state;
        int32_t native = 0;
        KZ_DB_GetFirstConnError(connectionId, message, state, native);
        NativeError = native;
        DbErrorText = message + QStringLiteral("\r\n") + state.trimmed() + QStringLiteral("\r\nNative Code: ") +
                      QString::number(native);
        code = native;
    }
    if (rc == RC_ERROR && NativeError == 0) {
        CallStatus = ST_ERROR;
        ErrorAction = ACT_PENDING;
    } else if (dbms == 7) {
        if (code == 0 || code == 7) {
            CallStatus = ST_OK;
        } else if (code == 100) {
            CallStatus = ST_NOT_FOUND;
            ErrorAction = ACT_PENDING;
        } else if (rc == RC_ERROR && code == NATIVE_ROW_IN_USE) {
            CallStatus = ST_IN_USE;
            ErrorAction = ACT_PENDING;
        } else if (rc == RC_ERROR && code == NATIVE_DUPLICATE_KEY) {
            CallStatus = ST_DUPLICATE;
            ErrorAction = ACT_PENDING;
        } else if (code == -1 || code == 110) {
            const QString t = DbErrorText.toLower();
            const bool missing = ((t.contains(QLatin1String("table")) || t.contains(QLatin1String("relation"))) &&
                                  t.contains(QLatin1String("not exist"))) ||
                                 (t.contains(QLatin1String("index")) &&
                                  (t.contains(QLatin1String("not exist")) || t.contains(QLatin1String("nonexistent"))));
            CallStatus = ST_ERROR;
            ErrorAction = (missing && cursorFlags.contains(QLatin1String("FNF"))) ? ACT_NONE : ACT_PENDING;
        } else {
            CallStatus = ST_ERROR;
            ErrorAction = ACT_PENDING;
            NativeError = code;
        }
    }
    LastStatus = CallStatus;
    if (cursorIndex >= 0) {
        if (cursorIndex > 399) return -3;
        CursorStatus[cursorIndex] = CallStatus;
    }
    return CallStatus;
}

int16_t CheckCallStatus(int16_t rc, int16_t connectionId, const QString& cursorFlags, const QString&, int16_t,
                        int16_t dbms, int16_t retryAllowed) {
    const int16_t status = MapCallStatus(rc, connectionId, cursorFlags, dbms);
    kzcsgral_MOD::RunErrorAction(retryAllowed);
    return status;
}

int16_t CheckCallStatusWithRetry(int16_t rc, int16_t connectionId, const QString& cursorFlags, const QString& owner,
                                 int16_t unused, int16_t dbms) {
    int16_t status = 0;
    do {
        status = MapCallStatus(rc, connectionId, cursorFlags, dbms);
        kzcsgral_MOD::RunErrorAction(1);
    } while (kzdatadc_mod::ErrorAction == kzdatadc_mod::ACT_REPEAT && status != kzdatadc_mod::ST_IN_USE);
    // A repeat can only be asked for a row in use, which this server's mapping never reports;
    // the caller itself repeats its library call in that case.
    return status;
}

QString ConnectionUser() { return KZ_DB_ConnUser(ConnectionId).left(254).trimmed(); }

}  // namespace kzmdlcon_MOD

namespace kzcsgral_MOD {

namespace {
// Repeats asked in a row for a row in use.
int InUseRepeats = 0;
}  // namespace

QString ConnInfoSetting() {
    // An empty ConnInfo names nothing, as a missing one: both are the system's own database and
    // role, not whatever PGDATABASE happens to say.
    const QString systemOwn = QStringLiteral("dbname=quorvia user=quorvia");
    const QString given = kzplat::readIniString(kz_stdfu_mod::ProgramIniFile(), QStringLiteral("Database"),
                                                QStringLiteral("ConnInfo"), systemOwn);
    return given.trimmed().isEmpty() ? systemOwn : given;
}

namespace {

const QString LockTimeoutKey = QStringLiteral("LockTimeoutSeconds");
const QString StatementTimeoutKey = QStringLiteral("StatementTimeoutSeconds");
constexpr int64_t DefaultLockTimeoutSeconds = 5;
constexpr int64_t DefaultStatementTimeoutSeconds = 120;
constexpr int64_t SecondsInADay = 86400;

// The waits a caller set in milliseconds, which stand for the INI's while set.
std::optional<int32_t> GivenLockTimeoutMs;
std::optional<int32_t> GivenStatementTimeoutMs;

// A wait of section [Database] as the INI writes it (blanks around it dropped); nothing when the
// key is not there. A line holds no line end, so a line end stands for "not there".
std::optional<QString> waitText(const QString& key) {
    const QString absent = QStringLiteral("\n");
    const QString text = kzplat::readIniString(kz_stdfu_mod::ProgramIniFile(), QStringLiteral("Database"), key, absent);
    if (text == absent) return std::nullopt;
    return text.trimmed();
}

// Whole seconds as written: digits, with a sign at most. Anything else (a fraction, a decimal
// comma, an exponent, a word, nothing) is none.
std::optional<int64_t> wholeSeconds(const QString& text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = negative || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    if (digits.isEmpty()) return std::nullopt;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    // More digits than a count of seconds ever needs: far beyond any limit, whatever they say.
    const int64_t n = digits.size() > 12 ? int64_t(1) << 50 : digits.toLongLong();
    return negative ? -n : n;
}

// A wait of section [Database] as the INI gives it: a whole number of seconds from 1 to a day, or
// the default when the key is not there. Anything else is refused, with the reason in words that
// quote it.
struct Wait {
    int64_t seconds;
    QString written;  // as written, or the default's seconds when the key is not there
    QString refusal;  // empty when the wait is taken
};

Wait readWait(const QString& key, int64_t defaultSeconds) {
    Wait wait{defaultSeconds, QString::number(defaultSeconds), QString()};
    const auto text = waitText(key);
    if (!text) return wait;
    wait.written = *text;
    const auto whole = wholeSeconds(*text);
    if (!whole)
        wait.refusal = QStringLiteral("%1 é \"%2\", que não é um número inteiro de segundos").arg(key, *text);
    else if (*whole < 1)
        wait.refusal = QStringLiteral("%1 é %2, e a espera deve ser de pelo menos 1 segundo (0 esperaria sem limite)")
                           .arg(key, *text);
    else if (*whole > SecondsInADay)
        wait.refusal = QStringLiteral("%1 é \"%2\", mais que um dia (%3 segundos)").arg(key, *text).arg(SecondsInADay);
    else
        wait.seconds = *whole;
    return wait;
}

// The wait in milliseconds: the one a caller set, else the INI's. A program never starts with a
// refused wait; a caller that connects without a program start gets the default for one.
int32_t waitMilliseconds(const std::optional<int32_t>& given, const QString& key, int64_t defaultSeconds) {
    if (given) return *given;
    const Wait wait = readWait(key, defaultSeconds);
    return static_cast<int32_t>((wait.refusal.isEmpty() ? wait.seconds : defaultSeconds) * 1000);
}

}  // namespace

int32_t LockTimeoutSetting() { return waitMilliseconds(GivenLockTimeoutMs, LockTimeoutKey, DefaultLockTimeoutSeconds); }

int32_t StatementTimeoutSetting() {
    return waitMilliseconds(GivenStatementTimeoutMs, StatementTimeoutKey, DefaultStatementTimeoutSeconds);
}

void SetLockTimeoutMs(std::optional<int32_t> milliseconds) { GivenLockTimeoutMs = milliseconds; }

void SetStatementTimeoutMs(std::optional<int32_t> milliseconds) { GivenStatementTimeoutMs = milliseconds; }

void RequireDatabaseSettings() {
    const Wait lock = readWait(LockTimeoutKey, DefaultLockTimeoutSeconds);
    const Wait statement = readWait(StatementTimeoutKey, DefaultStatementTimeoutSeconds);
    QString problem = !lock.refusal.isEmpty() ? lock.refusal : statement.refusal;
    if (problem.isEmpty() && statement.seconds <= lock.seconds)
        problem = QStringLiteral("%1 (%2 segundos) deve ser maior que %3 (%4 segundos)")
                      .arg(StatementTimeoutKey, statement.written, LockTimeoutKey, lock.written);
    if (problem.isEmpty()) return;
    kz::seams::messageBox(QStringLiteral("O programa não pode ser iniciado: na seção [Database] de %1, %2.")
                              .arg(kz_stdfu_mod::ProgramIniFile(), problem),
                          QString(), kz::mb::OkOnly | kz::mb::Critical);
    kz::seams::endProgram(1);
}

namespace {

// While the connection waits for the server (a row another station holds, a slow statement, a
// commit, the connect), the windows stay alive: from the wait's first slice on, the program's
// events run between slices with the clerk's input held, and after a moment the busy pointer shows
// until the wait ends. Work that needs the database and comes due meanwhile waits for the work
// under way; a message an error raised meanwhile would show is told after the wait.
constexpr int64_t BusyCursorAfterMs = 300;

struct ServerWait {
    kz::InputHold hold;
    bool pointerShown = false;
};

std::optional<ServerWait>& serverWait() {
    static std::optional<ServerWait> wait;
    return wait;
}

void serverWaiting(int64_t waitedMs) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    auto& wait = serverWait();
    if (!wait) wait.emplace();
    if (!wait->pointerShown && waitedMs >= BusyCursorAfterMs) {
        KZ_AXFUN::ShowWaitPointer(true);
        wait->pointerShown = true;
    }
    kz::handleEventsOfAWait();
}

void serverWaitEnded() {
    auto& wait = serverWait();
    if (!wait) return;
    if (wait->pointerShown) KZ_AXFUN::ShowWaitPointer(false);
    wait.reset();
}

void databaseWorkDue(void (*work)()) { kz::runUnlessHeld(QCoreApplication::instance(), work); }

}  // namespace

void InitDatabaseLibrary() {
    using namespace kzdatadc_mod;
    if (LibraryInitialised) return;
    KZ_DB_SetWaitHooks({serverWaiting, serverWaitEnded, databaseWorkDue});
    int16_t mode = 1;
    const int16_t rc = KZ_DB_Init(mode);
    kzmdlcon_MOD::ConnectionId = -1;
    if (rc != 0) kz::raiseError(kz::err::LibraryInit, QStringLiteral("Unable to initialize C/S DLL"));
    LibraryInitialised = -1;
    LastStatus = 0;
    auto& hooks = kz::endHooks();
    if (!hooks.endDatabaseLibrary) hooks.endDatabaseLibrary = [] { kzdatadc_mod::EndDatabaseLibrary(); };
}

void EnsureConnected(int16_t) {
    using namespace kzdatadc_mod;
    InitDatabaseLibrary();
    if (Connected) return;
    const QString name = QStringLiteral("Default");
    RaiseOnCallError(KZ_DB_Declare_Conn(name, 1), QString());
    RaiseOnCallError(KZ_DB_ConnSetDriverName(name, QStringLiteral("PostgreSQL ANSI")), QString());
    RaiseOnCallError(KZ_DB_ConnSetPrompt(name, 3), QString());
    RaiseOnCallError(KZ_DB_ConnSetIsolation(name, 2), QString());
    RaiseOnCallError(KZ_DB_ConnSetConnData(name, ConnInfoSetting()), QString());
    RaiseOnCallError(KZ_DB_ConnSetTrnInt(name, 1), QString());
    RaiseOnCallError(KZ_DB_ConnSetUserId(name, QStringLiteral("quorvia")), QString());
    // The password is never part of the program: libpq takes it from its password file or PGPASSWORD.
    RaiseOnCallError(KZ_DB_ConnSetPassword(name, QString()), QString());
    RaiseOnCallError(KZ_DB_ConnSetLockTimeout(name, LockTimeoutSetting()), QString());
    RaiseOnCallError(KZ_DB_ConnSetStatementTimeout(name, StatementTimeoutSetting()), QString());
    int16_t rc = 0;
    do {
        rc = KZ_DB_Connect(name, kzmdlcon_MOD::ConnectionId);
        kzmdlcon_MOD::CheckCallStatus(rc, kzmdlcon_MOD::ConnectionId, QString(), QString(), 0, 7, 1);
    } while (ErrorAction == ACT_REPEAT);
    Connected = -1;
}

void RunErrorAction(int16_t retryAllowed) {
    using namespace kzdatadc_mod;
    // The repeats are those of the statement that met the row in use. A call made by the events run
    // while a statement waits for the server (refused, the connection busy) is none of its business.
    if (CallStatus != ST_IN_USE && !KZ_DB_WaitsForServer()) InUseRepeats = 0;
    if (ErrorAction == ACT_PENDING) {
        ErrorAction = ACT_NONE;
        if (CallStatus == 1 || CallStatus == ST_NOT_FOUND) return;
        if (CallStatus == ST_IN_USE) {
            // The lock wait already took the session's lock timeout: one more try, after the
            // events due have run, then the caller gets 103 for its own branch. The pause is part
            // of the statement's wait: the clerk's input is held and no window's work runs
            // meanwhile, since a command of another window run here (a Confirm that commits)
            // would make the caller's work so far permanent, half done.
            if (retryAllowed && InUseRepeats < MaxInUseRepeats) {
                ++InUseRepeats;
                ErrorAction = ACT_REPEAT;
                kz::InputHold untilTheRepeat;
                kz::handleEventsOfAWait();
            } else {
                InUseRepeats = 0;
            }
            return;
        }
        const QString native = NativeError >= 0 ? QStringLiteral(" %1").arg(NativeError) : QString::number(NativeError);
        const QString description = QStringLiteral("Error code: ") + native + QStringLiteral(" in 0 Text is: '") +
                                    DbErrorText + QStringLiteral("'.");
        if (NativeError == NATIVE_BUSY) {
            // A fault of the program: a statement started from the events run while another waits
            // for the server. The caller fails with the message; the connection and the wait
            // under way go on.
            ErrorAction = ACT_NONE;
            kz::raiseError(kz::err::InvalidCall, description);
        }
        EndDatabaseLibrary();
        ErrorAction = ACT_ENDED;
        kz::raiseError(kz::err::Database, description);
    }
}

int16_t GetCursorStatus(int16_t index) {
    if (index < 0 || index > 399) return -1;
    return kzdatadc_mod::CursorStatus[index];
}

}  // namespace kzcsgral_MOD

namespace kz_CSLIK_mod {

QString PadLikePattern(const QString& text, int fieldLength) {
    // Typed characters match themselves: "%", "_" and the escape "\\" are escaped, so the only
    // wildcards of the pattern are the ones added here.
    const auto literal = [](const QString& s) {
        QString out;
        out.reserve(s.size() + 4);
        for (const QChar ch : s) {
            if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\')) out += QLatin1Char('\\');
            out += ch;
        }
        return out;
    };
    const QString t = text.trimmed();
    const int n = static_cast<int>(t.size()), L = fieldLength;
    if (n == 0) return QString(std::max(L, 0), QLatin1Char('%'));
    if (n <= L - 2) return literal(t) + QString(L - n, QLatin1Char('%'));
    if (n == L) return literal(t);
    // One short of the width: every typed character and one "%"; longer than the width: all
    // but the last, and one "%".
    if (n == L - 1) return literal(t) + QLatin1Char('%');
    return literal(t.left(n - 1)) + QLatin1Char('%');
}

QString LikePrefix(const QString& pattern) {
    const int p = pattern.indexOf(QLatin1Char('%'));
    return p >= 0 ? pattern.left(p) : pattern.trimmed();
}

}  // namespace kz_CSLIK_mod
