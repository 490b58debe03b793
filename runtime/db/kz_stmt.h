#pragma once
// One statement of an object, in the life cycle every object follows: declared once per run under
// its cursor id (the SQL text is handed over only the first time), parameters set before each use,
// fetched or executed with the status checked after every call, released when the owner unloads.
// A database failure raises error 1060 through the status check; "no row" is status 101.
//
// Reads stream: a key read or the first rows of a large table cost one round trip, the client
// holds a bounded batch, several statements may be open at once and a commit between two fetches
// neither loses nor repeats a row. Statements that write or lock (FOR UPDATE) run whole.
#include "runtime/core/kz_inputhold.h"
#include "runtime/db/kz_db.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

namespace kz {

class Stmt {
public:
    Stmt(QString owner, QString cursorId) : m_owner(std::move(owner)), m_cursor(std::move(cursorId)) {}

    // Connects on first use and declares the statement unless the cursor id is declared already;
    // sql() is called only then. Returns true when the statement was declared by this call.
    bool declare(bool write, const std::function<QString()>& sql);
    // The same with the text at hand: a cursor id already declared in the run with another text is
    // a fault of the program, raised at once (error 5), so a statement never runs someone else's SQL.
    bool declare(bool write, const QString& sql);
    bool isDeclared() const { return m_handle > 0; }
    int16_t handle() const { return m_handle; }
    const QString& cursorId() const { return m_cursor; }
    const QString& owner() const { return m_owner; }

    // Parameters, numbered from 1. Every parameter is set anew before each run: one left unset
    // fails the run (error 1060), it never runs with the last run's value.
    Stmt& setText(int n, const QString& value);
    Stmt& setShort(int n, int16_t value);
    Stmt& setLong(int n, int32_t value);
    Stmt& setDouble(int n, double value);
    Stmt& setDecimal(int n, const QString& exactDecimal);
    Stmt& setCurrency(int n, const kz::Money& value);
    Stmt& setDate(int n, const kz::Date& date);

    // Status 0 (a row) or 101 (none); failures end in error 1060. For callers without a branch of
    // their own: a row held elsewhere past the lock timeout shows "O registro esta sendo utilizado"
    // through the trap (error 1103) and fails the calling method, the transaction intact.
    int16_t fetchFirst();
    int16_t fetchNext();
    // Status 0; failures end in error 1060. A row in use fails the method as above (1103); an
    // INSERT that meets an existing key fails it with "Ja existe o registro" (error 1050).
    int16_t execute();

    // For callers with their own branches: the status as checked, 0 (a row / done), 1 (an INSERT
    // met an existing key), 101 (no row) or 103 (row in use, after one repeat with the windows'
    // paints and timers run in between, the clerk's input held). Nothing is raised for these;
    // the statement was undone alone.
    int16_t tryFetchFirst();
    int16_t tryExecute();
    int32_t rowCount() const;

    // Columns of the current row, numbered from 1. Texts are cut at maxChars when it is above 0.
    QString text(int col, int maxChars = 0) const;
    // The same, right-trimmed.
    QString trimmed(int col, int maxChars = 0) const;
    int16_t shortValue(int col) const;
    int32_t longValue(int col) const;
    double doubleValue(int col) const;
    kz::Money currency(int col) const;
    // A date column; NULL and "0001-01-01" give the empty date.
    kz::Date date(int col) const;
    bool isNull(int col) const;

    // The caller reads every row of each run (a record's lines loaded, a sum over them): up to a
    // few thousand rows then come in one round trip instead of growing batches. Declare first.
    Stmt& readToEnd();

    // Releases the cursor after use (only while connected); the declaration stays for the run.
    void release();

private:
    int16_t check(int16_t rc, bool retry);
    // Runs a library call on the statement, checked, repeated while the error action asks.
    int16_t call(int16_t (*libraryCall)(int16_t));
    QString m_owner;
    QString m_cursor;
    int16_t m_handle = -1;
};

// Makes everything written on the connection permanent (nothing when not connected).
void CommitWork();

// A point in the program's open work that one step of one window can go back to: undoing it
// undoes what was written, locked or opened on the connection since (every later mark ends with
// it), and keeps the work of before. A commit ends it. Setting one costs no exchange.
class WorkMark {
public:
    WorkMark() = default;
    WorkMark(const WorkMark&) = delete;
    WorkMark& operator=(const WorkMark&) = delete;
    // Sets the mark here (connecting when needed); a mark it held before ends, its work kept.
    void set();
    // Still standing: nothing committed, rolled back or undone past it since it was set.
    bool stands() const;
    // Nothing was written, locked or opened on the connection since takenMark() was called.
    void takenMark();
    bool nothingTakenSince() const;
    // Undoes the work since the mark and ends it (nothing when it no longer stands).
    void undo();
    // Ends the mark, the work since kept.
    void forget();

private:
    uint64_t m_id = 0;
    uint64_t m_taken = 0;
};

// One step that writes several statements (a header and its lines, the lines of a delete): all or
// nothing. What the step did is undone when it goes without keep(), also when a failure raised
// an error through it; the work of earlier steps stays. While the step is open the clerk's input
// is held (no other window's command runs in its middle); it runs once the step is kept or undone.
class WorkStep {
public:
    WorkStep() { m_mark.set(); }
    ~WorkStep();
    WorkStep(const WorkStep&) = delete;
    WorkStep& operator=(const WorkStep&) = delete;
    void keep();
    void undo();

private:
    InputHold m_hold;
    WorkMark m_mark;
    bool m_done = false;
};

// Whether a SQL text writes: INSERT, UPDATE, DELETE, or a SELECT ending in FOR UPDATE OF a table.
bool isWriteStatement(const QString& sql);

}  // namespace kz
