#pragma once
// Our database-access library over libpq: one connection "Default", statements declared once per
// run under a cursor id (one SQL text per id) and prepared once on the server, parameters sent as
// text and set anew for every run. Calls return 16-bit codes: 0 success, 100 no (more) rows, 1 an
// error whose text and native code are read with KZ_DB_GetFirstConnError.
//
// Reading: the client never holds more than a bounded batch of rows. A plain SELECT runs first as
// itself, capped one row past the first batch, so a key read is one round trip on a cached plan;
// a result larger than that batch is run again through a server-side cursor (NO SCROLL, WITH HOLD)
// and fetched in growing batches. Held cursors survive a commit, so a COMMIT between two fetches
// neither loses nor repeats a row; several statements may be open at once. Statements that lock
// or write (INSERT, UPDATE, DELETE, SELECT ... FOR UPDATE) run whole. A read that its caller walks
// to the end anyway may be marked so (KZ_DB_SetReadToEnd): its first run is capped at the largest
// batch instead of the first, so a few thousand rows cost one round trip.
//
// Transactions: BEGIN is sent with the first statement after a connect or a commit. A statement
// that fails inside a transaction that holds something (a write, a row lock, a read still open
// on a cursor of this transaction) runs inside a savepoint and is rolled back alone; in a
// transaction that holds nothing the transaction is rolled back, which nobody can tell. So a
// lock wait past the session's lock_timeout (native code NATIVE_ROW_IN_USE) and an INSERT that
// meets an existing key (NATIVE_DUPLICATE_KEY) leave the program's other work intact. A
// transaction that holds nothing is ended as soon as the program's event loop is idle, so a
// session that only read holds no locks.
//
// Connection settings follow libpq's conventions: a conninfo text (set with KZ_DB_ConnSetConnData,
// from the program's INI) whose settings come first, and what it leaves out taken from a service
// it or PGSERVICE names and then from the PG* environment; the password comes from libpq's
// password file or PGPASSWORD. The connect is libpq's own, every rule of it kept: the hosts of a
// list and the addresses of a host name are tried in turn, each failing after connect_timeout
// when it accepts the connection and never answers: 10 seconds unless the conninfo or
// PGCONNECT_TIMEOUT gives another, and never longer than the statement timeout (in whole seconds,
// 2 at least, as libpq counts them). The connect as a whole, name lookups included, waits no
// longer than the statement timeout, or one connect_timeout and a second when that is longer.
//
// Waits: every exchange with the server, the connect included, waits for its answer in short
// slices. Past the first slice without the answer the program's wait hooks run between slices
// (the windows paint, timers run), and a statement started from inside them is refused without
// reaching the server (SQL state HY010, native code NATIVE_BUSY): the connection is busy.
#include <QString>
#include <cstdint>

namespace kzdata {

constexpr int16_t RC_OK = 0;
constexpr int16_t RC_NO_DATA = 100;
constexpr int16_t RC_ERROR = 1;
// Native code of a server or connection failure (the mapping reads the text for the kind).
constexpr int32_t NATIVE_FAILURE = -1;
// A lock that was not granted within the session's lock_timeout (SQL state 55P03).
constexpr int32_t NATIVE_ROW_IN_USE = -2;
// An INSERT that met an existing key (SQL state 23505).
constexpr int32_t NATIVE_DUPLICATE_KEY = -3;
// A statement, commit, connect or disconnect started while another exchange waits for the
// server's answer (SQL state HY010): refused, the exchange under way untouched.
constexpr int32_t NATIVE_BUSY = -4;

// What the program does while the connection waits for the server. `waiting` is called between
// the slices of a wait (every few tens of milliseconds), from the first slice that passed without
// the answer on, with the milliseconds the exchange has waited; `waitEnded` once that exchange has
// its answer or failed. `dueWork` runs work the layer does on its own between the program's
// statements (ending a transaction that holds nothing) when it comes due: at once, or later when
// the program's work under way asks it to wait. Any of them may be null.
struct WaitHooks {
    void (*waiting)(int64_t waitedMs) = nullptr;
    void (*waitEnded)() = nullptr;
    void (*dueWork)(void (*work)()) = nullptr;
};
void KZ_DB_SetWaitHooks(const WaitHooks& hooks);
// Whether an exchange waits for the server now, the program's events running between its slices.
bool KZ_DB_WaitsForServer();

int16_t KZ_DB_Init(int16_t& mode);
void KZ_DB_End();

int16_t KZ_DB_Declare_Conn(const QString& name, int16_t kind);
int16_t KZ_DB_ConnSetDriverName(const QString& name, const QString& driver);
int16_t KZ_DB_ConnSetPrompt(const QString& name, int16_t mode);
int16_t KZ_DB_ConnSetIsolation(const QString& name, int16_t level);
int16_t KZ_DB_ConnSetConnData(const QString& name, const QString& conninfo);
int16_t KZ_DB_ConnSetTrnInt(const QString& name, int16_t integrity);
int16_t KZ_DB_ConnSetUserId(const QString& name, const QString& user);
int16_t KZ_DB_ConnSetPassword(const QString& name, const QString& password);
// How long a statement waits for a lock held elsewhere before it fails with NATIVE_ROW_IN_USE
// (the session's lock_timeout, set at connect). 0 waits without limit.
int16_t KZ_DB_ConnSetLockTimeout(const QString& name, int32_t milliseconds);
// How long any exchange waits for the server's answer (default 120 s; above 0). Past it the
// server is asked to cancel the statement, the call fails (SQL state 57014) and the connection is
// given up: a server that went silent fails the call instead of freezing the program. The limit is
// the server's: the cancel goes out at it even while the program is in its events between the
// slices, and past it the exchange goes on while the server goes on answering. A commit
// that got no answer fails with SQL state 08007: the server may still run it, so whether the
// work was committed is not known. The connect waits no longer either (see the top).
int16_t KZ_DB_ConnSetStatementTimeout(const QString& name, int32_t milliseconds);
int16_t KZ_DB_Connect(const QString& name, int16_t& connectionId);
int16_t KZ_DB_Disconnect(int16_t connectionId);
// Commits the open transaction (nothing to do when none is open); the next statement begins
// the next one.
int16_t KZ_DB_ConnCommit(int16_t connectionId);
// Marks: one step of the program's work undone without the rest. A mark is a savepoint the caller
// owns, set with the next statement's round trip (setting one costs no exchange). Marks nest in
// the order they are set: undoing or forgetting one ends every mark set after it, and a commit or
// a rollback ends them all. A mark set while no statement ran since stands for the work to come.
using MarkId = uint64_t;
MarkId KZ_DB_SetMark(int16_t connectionId);
// Whether the mark still stands (not ended by a commit, a rollback or an earlier mark's end).
bool KZ_DB_MarkStands(MarkId mark);
// Whether it stands and no mark standing was set after it.
bool KZ_DB_MarkIsLast(MarkId mark);
// A count of what the connection's statements took over the run (writes, row locks, cursors
// declared): two readings tell whether anything was taken in between.
uint64_t KZ_DB_TakenCount();
// Undoes everything done since the mark (writes, row locks, cursors declared) and ends it; the work
// before it stays. Nothing to do when the mark no longer stands.
int16_t KZ_DB_UndoToMark(int16_t connectionId, MarkId mark);
// Ends the mark, keeping what was done since.
int16_t KZ_DB_ForgetMark(int16_t connectionId, MarkId mark);

// The first error of the connection since the last successful call: message, SQL state and
// native code. Returns 0 when there is one.
int16_t KZ_DB_GetFirstConnError(int16_t connectionId, QString& message, QString& state, int32_t& nativeCode);
QString KZ_DB_ConnUser(int16_t connectionId);

int16_t KZ_DB_StmtIsDef(int16_t connectionId, const QString& cursorId, int16_t& statement);
// Declaring a cursor id that is already declared in the run fails.
int16_t KZ_DB_Declare_StmtEx(int16_t connectionId, const QString& owner, const QString& cursorId,
                             const QString& unused, int16_t writeFlag, int16_t& statement);
// Hands the SQL text over; handing a different text to a statement that has one fails.
int16_t KZ_DB_Set_StmtCmdText(int16_t statement, const QString& sql);
// The SQL text the statement was declared with ("" when none).
QString KZ_DB_StmtCmdText(int16_t statement);
int16_t KZ_DB_StmtIsBound(int16_t statement);

// Bindings record the declared types; values travel as text whatever the type.
int16_t KZ_DB_BindParmCharEx(int16_t statement, int16_t param, int16_t a, int16_t b, int16_t c, int16_t d, int32_t length, int16_t e);
int16_t KZ_DB_BindParmShort(int16_t statement, int16_t param, int16_t a, int16_t b, int16_t digits, int16_t c, int16_t d, int16_t e);
int16_t KZ_DB_BindParmLong(int16_t statement, int16_t param, int16_t a, int16_t b, int16_t digits, int16_t c, int16_t d, int16_t e);
int16_t KZ_DB_BindParmDouble(int16_t statement, int16_t param, int16_t a, int16_t b, int16_t digits, int16_t decimals, int16_t c, int16_t d, int16_t e);
int16_t KZ_DB_BindParmDate(int16_t statement, int16_t param, int16_t a, int16_t b, int16_t c, int16_t d, int16_t e);
int16_t KZ_DB_BindColCharEx(int16_t statement, int16_t column, int16_t a, int32_t length, int16_t b);
int16_t KZ_DB_BindColShort(int16_t statement, int16_t column, int16_t a);
int16_t KZ_DB_BindColLong(int16_t statement, int16_t column, int16_t a);
int16_t KZ_DB_BindColDouble(int16_t statement, int16_t column, int16_t a);
int16_t KZ_DB_BindColDate(int16_t statement, int16_t column, int16_t a);
int16_t KZ_DB_BindColDateTime(int16_t statement, int16_t column, int16_t a);

int16_t KZ_DB_SetStr(int16_t statement, int16_t param, const QString& value, int32_t length, int16_t unused);
int16_t KZ_DB_SetInt(int16_t statement, int16_t param, int16_t value, int16_t unused);
int16_t KZ_DB_SetLong(int16_t statement, int16_t param, int32_t value, int16_t unused);
int16_t KZ_DB_SetDouble(int16_t statement, int16_t param, double value, int16_t unused);
// An exact decimal ("-1234.5678"), for money and other decimals.
int16_t KZ_DB_SetDecimal(int16_t statement, int16_t param, const QString& decimalText, int16_t unused);
int16_t KZ_DB_SetNull(int16_t statement, int16_t param);

// Running a statement needs every parameter of its text set since its last run; the values are
// forgotten after each run (kept only after a lock wait that failed, for the repeat).
int16_t KZ_DB_StmtFetchFirst(int16_t statement);
int16_t KZ_DB_StmtFetchNext(int16_t statement);
// Runs a statement whole (a SELECT given here is read as by KZ_DB_StmtFetchFirst).
int16_t KZ_DB_StmtExecute(int16_t statement);
// Rows the last execution changed.
int32_t KZ_DB_StmtRowCount(int16_t statement);

// Columns of the current row (1-based); the indicator is -1 for NULL, else 0. A text column is
// cut at the bound length (when one was bound) or at maxChars (when > 0).
int16_t KZ_DB_GetColStr(int16_t statement, int16_t column, QString& value, int32_t maxChars, int16_t& indicator);
int16_t KZ_DB_GetColInt(int16_t statement, int16_t column, int16_t& value, int16_t& indicator);
int16_t KZ_DB_GetColLong(int16_t statement, int16_t column, int32_t& value, int16_t& indicator);
int16_t KZ_DB_GetColDouble(int16_t statement, int16_t column, double& value, int16_t& indicator);
// The column's exact text as the server sent it ("" for NULL).
int16_t KZ_DB_GetColRaw(int16_t statement, int16_t column, QString& value, int16_t& indicator);
// The column's text as the server sent it, valid until the next fetch (null for NULL).
int16_t KZ_DB_GetColChars(int16_t statement, int16_t column, const char*& value, int16_t& indicator);
int16_t KZ_DB_ColCount(int16_t statement);

// Both drop the rows the statement holds and close its cursor (with the next round trip).
int16_t KZ_DB_SetClosable(int16_t statement);
int16_t KZ_DB_StmtClose(int16_t statement);
// Marks a read whose caller walks every row (a record's lines loaded into its grid, a sum over
// them): up to a few thousand rows it comes whole in one round trip instead of growing batches
// through a cursor. The client then holds at most that many rows of it; a larger result is read
// through the cursor as usual. The mark stays for the run; a statement that writes ignores it.
int16_t KZ_DB_SetReadToEnd(int16_t statement);

// Rewrites "?" placeholders as $1..$n, leaving quoted literals and identifiers alone.
QString rewritePlaceholders(const QString& sql, int* count = nullptr);

// For tests and benchmarks: how many times SQL text was handed to the server for preparing, how
// many connections were made in this run, and so on.
struct Counters {
    int prepares = 0;
    int connects = 0;
    int declarations = 0;
    int commits = 0;        // commit calls, whether or not a transaction was open
    int roundTrips = 0;     // exchanges with the server after the connect
    int cursors = 0;        // server-side cursors opened
    int largestBatch = 0;   // most rows the client held for one statement at once
};
Counters& counters();

}  // namespace kzdata
