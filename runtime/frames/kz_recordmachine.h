#pragma once
// The record-window machine: one row of a table on the screen, in the modes "INS" (a new key),
// "UPD" (a row read by its key or shown by the navigation), "DLT" (a delete under way) and "DSP"
// (display only). Fields are validated one after the other as the focus moves forward past
// them; the key field's check reads the row for update (its lock lasts until the next commit, or
// until the window closes);
// Confirm checks the remaining fields, applies the rules, writes, commits and shows what comes
// next; "Eliminar" asks the deletion checks and the user before it deletes; the navigation
// buttons move through the rows that share the window's fixed key. A Confirm's write and a delete
// are each all or nothing: when one fails, what it wrote is undone, nothing is committed and the
// window stays on the row as it is stored; an update first makes sure the row is still the one
// the window showed.
//
// The machine knows no widgets: it talks to a RecordView (the window's widgets, or a test's
// stand-in) and runs its statements through a RecordDb. Everything a window has of its own is
// in its RecordDesc: values, controls, statements, rules, deletion checks and hooks. A one-level
// window is a description; the two-level windows (a header and its lines in a grid) derive from the
// machine and override the level switch, the Confirm action and processing, the Confirm
// button's focus, the delete command, the commit step and the close and unload, which are
// virtual for that reason.
#include "runtime/frames/kz_recorddesc.h"
#include "runtime/frames/kz_recordview.h"
#include "runtime/core/kz_error.h"
#include "runtime/db/kz_stmt.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kz {

class RecordMachine {
public:
    RecordMachine(const RecordDesc& desc, RecordView& view, RecordDb& db);
    virtual ~RecordMachine();
    RecordMachine(const RecordMachine&) = delete;
    RecordMachine& operator=(const RecordMachine&) = delete;

    const RecordDesc& desc() const { return m_desc; }
    RecordView& view() { return m_view; }
    RecordDb& db() { return m_db; }

    // ---- values --------------------------------------------------------------------------------
    bool hasValue(const QString& name) const { return m_index.contains(name); }
    const ValueDesc& valueDesc(const QString& name) const;
    const Value& value(const QString& name) const;
    QString text(const QString& name) const;
    int16_t shortValue(const QString& name) const;
    int32_t longValue(const QString& name) const;
    Money money(const QString& name) const;
    Date date(const QString& name) const;
    void setValue(const QString& name, const Value& value);
    // The values by position, for what runs at every line of a load: the position of a name
    // (raised when there is no such value), then the value there. A position is the same for
    // every machine of one description.
    int valueIndex(const QString& name) const;
    const Value& valueAt(int index) const { return m_values[index]; }
    int32_t longAt(int index) const;
    Money moneyAt(int index) const;
    void setValueAt(int index, const Value& value);
    // The same for an amount (formulas that run at every line of a load set many).
    void setMoneyAt(int index, Money amount) {
        if (auto* held = std::get_if<Money>(&m_values[index])) *held = amount;
        else setValueAt(index, amount);
    }
    // The last row a statement of the level's table read (the fetch buffer), by column.
    const Value& buffer(const QString& column) const;
    QString access() const { return m_access; }

    // ---- state ---------------------------------------------------------------------------------
    QString mode() const { return m_mode; }
    QString levelMode() const { return m_levelMode; }
    int level() const { return m_level; }
    int nextToValidate() const { return m_nextToValidate; }
    // The field the validation runs up to: the one that has the focus (n + 1: Confirm).
    int target() const { return m_target; }
    void setNextToValidate(int field) { m_nextToValidate = field; }
    int inputField() const { return m_inputField; }
    bool rowChanged() const { return m_rowChanged; }
    bool readForUpdate() const { return m_readForUpdate; }
    // Whether the last insert, update or delete of the row went through: false after one the
    // database refused (a key another station saved first, a row held elsewhere), so that what
    // follows only a saved row (a receipt's print offer after the commit) can tell.
    bool lastWriteWent() const { return m_lastWriteWent; }
    bool isShown() const { return m_shown; }
    bool closeRequested() const { return m_closeRequested; }
    // The window closes once the event under way has ended (a step that has finished its work).
    void requestClose() { m_closeRequested = true; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    bool childOpen() const { return m_childOpen; }
    bool focusSuppressed() const { return m_focusSuppressed; }
    bool dateError() const { return m_dateError; }
    // A read for update found the row held by another station (consumed by a two-level window's
    // failed entry into its lines).
    bool rowInUse() const { return m_rowInUse; }
    void setRowInUse(bool inUse) { m_rowInUse = inUse; }
    QString programLabel() const { return m_programLabel; }
    int16_t lastStatus(const QString& cursorId) const { return m_status.value(cursorId, -1); }
    int fieldCount() const { return int(m_desc.fields.size()); }
    // The field number of a control (0 when it is no field).
    int fieldNumber(const QString& control) const;
    const ControlDesc* control(const QString& name) const;

    // ---- the display method's steps --------------------------------------------------------------
    // kz_Init_all: every value empty, statements not run yet, then kz_declare_cur (the key read
    // and the lookups; the other statements are declared where they are first used).
    virtual void memberReset();
    // The display method's parameters: the code of its fixed key (the municipality) and the
    // access level; or the values of RecordDesc::parameterValues in order.
    void setParameters(const QString& code, const QString& access);
    void setParameters(const QVector<Value>& parameters, const QString& access);
    void markShown() { m_shown = true; }
    // UP: level 1 in mode "INS", the start event, the mode and the constants.
    virtual void levelStart();

    // ---- entry points of the window's events -----------------------------------------------------
    void fieldGotFocus(int field);
    void fieldLostFocus(int field);
    void comboClicked(int field);
    virtual void confirmGotFocus();
    void confirmClicked() { Kz_Enter_exec(); }
    virtual void deleteClicked();
    // Navigation buttons: 1 first, 2 next, 3 previous, 4 last.
    void navigateClicked(int operation);
    void selectClicked();
    void reportClicked();
    // F4, the calculator and the calendar of a field, and a button of the window's own: what they
    // choose goes only into a field that takes typing (not locked, not disabled).
    void f4Pressed(int field);
    void calculatorRequested(int field);
    void calendarRequested(int field);
    void buttonClicked(int button);
    bool takesTyping(const QString& control) const;
    // A picture of RecordDesc::pictures was clicked.
    void pictureClicked(int picture);
    // QueryUnload: true lets the window close (close requested), false keeps it open.
    virtual bool queryUnload();
    // Unload: the rows the key reads locked are let go (see releaseKeyLocks), and the statements
    // declared with the key read are released.
    virtual void unloading();

    // The command entry of the standard menu and toolbar: 0 previous, 1 next, 2 first, 3 last,
    // 4 refresh (nothing), 5 select, 6 delete, 7 Confirm.
    virtual void KZMoveMnu(int16_t index);
    // The Confirm action: validates every field not validated yet, then the Confirm processing.
    virtual void Kz_Enter_exec();

    // ---- the machine's steps, for hooks and derived machines ---------------------------------------
    // SL: sets the level (1 restores the mode from the level mode); false refuses.
    virtual bool setLevel(int level);
    // Read back: the text of the field last entered into its value, limited and shown again. A
    // text that is no number for a number box (a "," that is no thousands separator) is refused
    // with a beep: the box keeps its text and gets the focus back, its value stays as it was,
    // and false comes back: what the caller was about to do with the values is for after the clerk
    // mends the text.
    [[nodiscard]] bool readBack();
    // VL: validates the fields from..upTo-1, stopping at the first invalid one. The box being
    // typed in is read back first, and the range starts at its field when that is earlier (but
    // for the key box read back unchanged); a box whose text is refused stops it at once.
    bool validateRange(int from, int upTo);
    // VF: one field's check.
    bool validateField(int field);
    bool keyCheck();
    void rowLoad(bool copy, bool display);
    void applyLocks();
    void constantsLoad();
    // MV: 1 first, 2 next, 3 previous, 4 last, 5 the key as it is (or the next above it), 6 the
    // row after a deleted one. 0 when a row was found and shown, 101 when not.
    int16_t navigate(int operation);
    bool deleteRequest(bool display);
    // PR: the Confirm processing in a mode.
    virtual bool confirmProcess(const QString& mode);
    // Its first steps in mode "DLT": the refusal of the window, the row read again as it is
    // stored (without a lock), the delete request showing it, the deletion checks and the
    // question; false (after showing that row again in mode "UPD") when the delete does not go
    // ahead.
    bool deleteApproved();
    // Its first step in modes "INS" and "UPD": the window's question, when it has one; false
    // when it is answered No.
    bool processApproved();
    // Then the rules in order; the first that fails shows its
    // message and gives false.
    bool rulesPass();
    bool deleteStep();
    // The Confirm processing's first steps by the mode: the delete's approval, or the question and
    // the rules; false when it goes no further.
    bool confirmApproved();
    // The Confirm processing up to the row's write: the mode taken and shown, its approval, then
    // the write or the delete step by the mode; false when it went no further or did not go through.
    bool confirmStep(const QString& mode);
    // Before an insert or update: the row's lock taken again and the row compared (an update),
    // then the amounts against their columns. False (said why) when nothing is to be written now.
    bool writeApproved();
    // The Confirm's insert or update with the window's after-write step, and the delete with the
    // window's after-delete step, each as one step (see runStep); false when it did not go through.
    bool writeStep();
    bool deleteAllStep();
    // What the delete step deletes: the row (a two-level window: its lines first).
    virtual bool deleteRows();
    // WR: inserts, updates or deletes the row by the mode; false when it failed (the failure is
    // told when the step that runs it ends, or at once outside one).
    bool writeRow();
    virtual void commitStep();
    // PE: the after-write display of a level whose Confirm does not show it itself.
    void afterWriteDisplay();
    // DS, BL: values into the controls; values (but the fixed key) to empty.
    void display();
    void blank();
    void show(const QString& control);
    void showMode();

    // ---- amounts ---------------------------------------------------------------------------------
    // Whether the amounts of these values fit: one shown in a box of money (a control or a line
    // column) what the box shows whole, the bound a typed amount is cut to (size less one
    // integer digit of the value's numeric(size, decimals), a negative one digit less again),
    // unless the row as read holds it already; another its column. Each amount is rounded to its
    // decimals as the server rounds it. The first that does not fit, in the window's order of
    // its boxes, is refused with a message that names its box, and its field gets the focus.
    bool amountsFit(const QStringList& values);
    // What names a value to the clerk: its control's label (a box without one: the label of the
    // column of boxes it stands in), else its line column's caption, else its name.
    QString captionOf(const QString& value) const;

    // ---- services for hooks ---------------------------------------------------------------------
    // Runs a read statement: parameters from the values, first row, columns into the values
    // (texts right-trimmed). Returns the status (0 a row, 101 none).
    int16_t lookup(const StatementDesc& statement);
    // A refused field: its focus handling again when it has the focus, then the focus on it.
    void refuse(const QString& control);
    int message(const QString& text, int style);
    // A procedure called by the window: the window takes the focus back afterwards.
    void callProcedure(const std::function<void()>& call);
    // A modal window called by the window: the window refuses to close meanwhile.
    void callWindow(const std::function<void()>& call);
    void focusFirstAvailable();
    // The warning of an after-field step: the message (information) and the focus back on the
    // control. The same warning for the same situation (the values it is about) is given once:
    // leaving the field again unchanged does not repeat it, so a warning never holds the cursor
    // in its field. False when it was not repeated.
    bool warnOnce(const QString& control, const QString& text, const QString& situation, bool focusBack = true);

protected:
    // A row was shown (loaded, or blanked for a new key): a two-level window loads its lines.
    virtual void linesLoad() {}
    // The statement of a description, declared on first use.
    Stmt& statement(const StatementDesc& desc);
    // The description's parameters, numbered from first + 1.
    void bindParameters(Stmt& statement, const StatementDesc& desc, int first = 0);
    void readColumns(Stmt& statement, const StatementDesc& desc, bool intoBuffer);
    int16_t fetchFirst(const StatementDesc& desc, bool intoBuffer);
    int16_t fetchNext(const StatementDesc& desc, bool intoBuffer);
    // The status of a statement's last call, kept for lastStatus(). Every write of m_status goes
    // through here (or clears it), so that m_statusLayout tells when a key was added or the table
    // emptied: a reference to a status stays good as long as the layout number has not moved.
    void noteStatus(const QString& cursorId, int16_t status);
    int16_t execute(const StatementDesc& desc);
    void copyBufferToValues();
    bool bufferOfFixedKey() const;
    // -1, 0, 1: the typed key of the fetch buffer against the typed key values.
    int compareBufferKey() const;
    bool keyDiffersFromBuffer() const;
    void setTypedKeyEmpty();
    // The row of the typed key read without a lock (a row in use is still shown); false when
    // there is none (the fetch buffer then holds the typed key, its other columns undefined).
    bool readRowUnlocked();
    // The navigation statement limited to the last row, or to the rows above the current key.
    StatementDesc boundedNavigation(bool last) const;
    // Before an update: when the window may have lost the row's lock (a commit of the connection
    // since the key read, or no lock taken since the row was shown), the lock is taken again and
    // the row compared with what the window showed. Unchanged: true. Changed: the stored row is
    // shown, said so. Gone: said so, the typed values stay for a new row. In use: said so.
    bool relockForUpdate();
    // At the close: the row locks of the key reads go, and no window's open work is lost. When
    // nothing was written, locked or opened on the connection since the key reads, the work goes
    // back to the mark set before them (PostgreSQL lets the locks taken since go; the work of
    // before stays pending); otherwise, while a lock is still held, the connection commits, as
    // any window's commit would.
    void releaseKeyLocks();
    // Whether a row lock that a read of the key took is still held (no commit since).
    bool holdsKeyLock() const;
    // Whether the row just read into the fetch buffer is the one the window showed.
    bool sameAsShown() const;
    // Whether the window shows a stored row and its key is still the one in the key fields.
    bool showsRowOfKey() const;
    // The row the window showed is gone: the typed values stay, to be written as a new row by the
    // next "Confirmar" (where the window writes new rows at all).
    void keepTypedAsNew();
    // After a step that failed and was undone: the row as it is stored, read again with its lock
    // (held elsewhere: shown as read without one; gone: the typed values kept for a new row).
    void showStoredRow();
    // After a Confirm's write or a delete that failed: the window stays on the record (as typed,
    // or as stored), nothing moves on.
    void afterFailedWrite();
    void afterFailedDelete();

    // ---- steps -----------------------------------------------------------------------------------
    // One step that may write several statements (a Confirm's write with what its hooks write, a
    // delete with its lines) runs all or nothing: body says whether it went through. When it did
    // not, or raised an error, what it wrote is undone, then failed runs (the window shows what is
    // stored), then the clerk is told the failing statement's message. Nothing is shown to the
    // clerk while the step is open, so no other window runs meanwhile: everything taken on the
    // connection during the step is the step's own.
    bool runStep(const std::function<bool()>& body, const std::function<void()>& failed);
    // A statement of the step failed: its message, told when the step ends (at once outside one).
    void fail(const QString& message);
    void fail(const KzError& error);
    // A write's status that refuses it (a duplicate key, a row in use): the failure noted, true.
    bool writeRefused(int16_t status);
    bool runFieldCheck(int field);
    QString valueText(const ControlDesc& control) const;
    // Whether the box's text is still the one the machine showed for the value (cut to the box).
    bool showsValue(const ControlDesc& control, const QString& text) const;
    // The place of the box of money that shows a value in the window's order of its controls
    // (then its line columns); -1 when none does.
    int amountBox(const QString& value) const;
    // The text into the control's value; false (with a beep, nothing changed) when it is no
    // number for a number box.
    bool readControl(const ControlDesc& control, const QString& text);

    const RecordDesc& m_desc;
    RecordView& m_view;
    RecordDb& m_db;

    QVector<ValueDesc> m_valueDescs;
    int m_headerValues = 0;  // the values before the line values
    QHash<QString, int> m_index;
    QVector<Value> m_values;
    QVector<Value> m_buffer;
    QHash<QString, std::shared_ptr<Stmt>> m_statements;
    // Whether each statement writes, read from its text once (every fetch of a load asks).
    QHash<QString, bool> m_writes;
    QHash<QString, int16_t> m_status;
    quint64 m_statusLayout = 0;

    QString m_access;
    QString m_mode, m_levelMode;
    QString m_programLabel;
    int m_level = 0;
    int m_nextToValidate = 1;
    QString m_lastWarning;  // control, text and situation of the last after-field warning
    int m_target = 0;      // the field the validation runs up to (n + 1: Confirm)
    int m_inputField = 0;  // the field whose text is still to be read back
    bool m_rowChanged = false;
    bool m_readForUpdate = false;
    bool m_lastWriteWent = false;
    int m_commitsAtKeyRead = 0;
    // The work before the key reads: set before a key read unless it stands with nothing taken
    // since (the locks of consecutive key reads then lie behind one mark).
    WorkMark m_keyMark;
    int m_keyLockCommits = -1;      // the commit count when a key read last locked a row (-1 none)
    bool m_lockBeforeMark = false;  // a row lock was held already when the mark was set
    // The row the window last showed as read (its columns), and whether it was read without its
    // lock because another station held it; empty when the window shows no stored row.
    QVector<Value> m_shownRow;
    bool m_shownUnlocked = false;
    // The clerk was told that row is gone on the way to the Confirm button: the window stays on it
    // until the next step, which keeps the typed values for a new row without telling it again.
    bool m_goneTold = false;
    // The rows the last execute() changed.
    int32_t m_rowsChanged = 0;
    // The step under way and what its failure will tell.
    struct Step;
    Step* m_step = nullptr;
    bool m_failedGone = false;
    bool m_shown = false;
    bool m_closeRequested = false;
    bool m_busy = false;
    bool m_childOpen = false;
    bool m_focusSuppressed = false;
    bool m_dateError = false;
    bool m_rowInUse = false;
    bool m_rangeGuard = false;
    bool m_confirmGuard = false;
    QVector<bool> m_fieldGuards;
};

}  // namespace kz
