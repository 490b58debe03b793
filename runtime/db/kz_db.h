#pragma once
// Central database access: library set-up, lazy connection of "Default", the call-status mapping
// (0 success, 101 no row, 103 row in use, 999 error) with its error action, and the helpers every
// object uses to declare, bind, run and read its statements. The library calls are kzdata::KZ_DB_*.
#include "platform/kzdata/kzdata.h"
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace kzdb {
using namespace kzdata;  // the library's KZ_DB_* calls, for the objects' statement code
}

namespace kzdatadc_mod {

extern int16_t LibraryInitialised;
extern int16_t Connected;
extern int16_t CallStatus;
extern int32_t NativeError;
extern QString DbErrorText;
extern int16_t ErrorAction;
extern int16_t LastStatus;
extern int16_t CursorStatus[400];

// Call statuses and actions. 103: a lock held elsewhere was not granted within the session's lock
// timeout ([Database] LockTimeoutSeconds, default 5); 1: an INSERT met an existing key. Both leave
// the transaction and every other pending write intact.
constexpr int16_t ST_OK = 0, ST_DUPLICATE = 1, ST_NOT_FOUND = 101, ST_IN_USE = 103, ST_ERROR = 999;
constexpr int16_t ACT_NONE = 0, ACT_REPEAT = 1, ACT_ENDED = 2, ACT_PENDING = 3;

int16_t IsStatementDeclared(int16_t connectionId, const QString& cursorId, int16_t& statement);
// For a non-zero code: ends the library and raises 1060 "CS / Error # <code> Module <module>".
void RaiseOnCallError(int16_t code, const QString& module);
// Sends a date as "yyyy-mm-dd"; the empty date (0100-01-01) as "0001-01-01".
int16_t SetDateParameter(int16_t statement, int16_t param, const kz::Date& date, int16_t last);
// Sends a date and time as "yyyy-mm-dd hh:nn:ss"; the empty date, or one before 1899-12-30, as
// "0001-01-01" with the time.
int16_t SetDateTimeParameter(int16_t statement, int16_t param, const kz::Date& value, int16_t last);
// Reads a numeric column exactly into a currency amount (4 decimals; half a ten-thousandth
// rounds away from zero).
int16_t GetColumnCurrency(int16_t statement, int16_t column, kz::Money& value, int16_t& indicator);
int16_t GetColumnSingle(int16_t statement, int16_t column, float& value, int16_t& indicator);
int16_t IsStatementBound(int16_t statement);
void EndDatabaseLibrary();
void CloseConnection();

// The text that stands for the empty date in the database.
inline const char* EmptyDateText() { return "0001-01-01"; }

}  // namespace kzdatadc_mod

namespace kzmdlcon_MOD {

extern int16_t ConnectionId;

// Maps a library return code to a call status and runs the error action once. A database failure
// ends the library and raises error 1060 ("Error code: ..."). The caller repeats its call while
// kzdatadc_mod::ErrorAction asks for it.
int16_t CheckCallStatus(int16_t rc, int16_t connectionId, const QString& cursorFlags, const QString& owner,
                        int16_t unused, int16_t dbms, int16_t retryAllowed);
// The same with retry allowed, repeating the mapping while the action word is set.
int16_t CheckCallStatusWithRetry(int16_t rc, int16_t connectionId, const QString& cursorFlags,
                                 const QString& owner, int16_t unused, int16_t dbms);
// The mapping alone (no error action); cursorIndex 0..399 also keeps the status per cursor.
int16_t MapCallStatus(int16_t rc, int16_t connectionId, const QString& cursorFlags, int16_t dbms,
                      int16_t cursorIndex = -1);
QString ConnectionUser();

}  // namespace kzmdlcon_MOD

namespace kzcsgral_MOD {

void InitDatabaseLibrary();
void EnsureConnected(int16_t connectionId = 0);
// Status 103 with a retry allowed asks for one repeat (MaxInUseRepeats) after the pending window
// events ran; a second 103 in a row is the caller's to handle.
constexpr int MaxInUseRepeats = 1;
void RunErrorAction(int16_t retryAllowed);
int16_t GetCursorStatus(int16_t index);

// Where the connection settings come from: the program's INI, section "Database", key "ConnInfo"
// ("dbname=quorvia user=quorvia" when it is not there or empty).
QString ConnInfoSetting();
// How long a statement waits for a lock held elsewhere, in milliseconds: section "Database", key
// "LockTimeoutSeconds" (whole seconds from 1 to a day; 5 when absent).
int32_t LockTimeoutSetting();
// How long the program waits for the server's answer to a statement, in milliseconds: section
// "Database", key "StatementTimeoutSeconds" (whole seconds from 1 to a day; 120 when absent). Past
// it the statement is cancelled and the program ends with the database message.
int32_t StatementTimeoutSetting();
// At start: a wait that is not a whole number of seconds from 1 to a day (0 would wait without
// limit; a text, a fraction, "nan" are no waits at all), or a statement wait not longer than the
// lock wait (a lock wait would then end the program instead of saying the row is in use), tells
// the user which setting, as written, and where, and ends the program. The two settings above
// read the waits the same way, so a program never takes a wait for its default unless its key is
// absent; only a caller that connects without a program start meets a refused wait, and gets its
// default.
void RequireDatabaseSettings();
// Waits in milliseconds that stand for the INI's while set (std::nullopt reads the INI again),
// taken at the next connect: for a caller that connects without a program start and waits less
// than a second (a test of a lock or statement wait).
void SetLockTimeoutMs(std::optional<int32_t> milliseconds);
void SetStatementTimeoutMs(std::optional<int32_t> milliseconds);

}  // namespace kzcsgral_MOD

namespace kz_CSLIK_mod {

// LIKE pattern of a search text for a field of length fieldLength: the text followed by "%" up to
// the width, the text alone at the width (see the function for the other cases). The text's own
// "%", "_" and "\\" are escaped: a typed character only ever matches itself.
QString PadLikePattern(const QString& text, int fieldLength);
// The text before its first "%", else the trimmed text.
QString LikePrefix(const QString& pattern);

}  // namespace kz_CSLIK_mod
