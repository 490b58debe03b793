#pragma once
// The two ports of the record-window machine: the view it shows its values in and takes typed
// text from (the window's widgets, or a test's stand-in), and the way it runs its statements
// (the database layer, or a test's script in front of it).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtGlobal>
#include <cstdint>

namespace kz {

class Stmt;
class ScratchDb;

class RecordView {
public:
    virtual ~RecordView() = default;

    // Controls by object name.
    virtual QString text(const QString& control) const = 0;
    virtual void setText(const QString& control, const QString& text) = 0;
    // A drop-down list: the key at the chosen position (null when none), and choosing by key
    // (an absent key leaves nothing chosen).
    virtual QVariant comboKey(const QString& control) const = 0;
    virtual void selectComboKey(const QString& control, const QVariant& key) = 0;
    virtual void setLocked(const QString& control, bool locked) = 0;
    virtual bool isLocked(const QString& control) const = 0;
    virtual void setControlEnabled(const QString& control, bool enabled) = 0;
    // Whether the control takes input (a view that disables nothing: always).
    virtual bool isControlEnabled(const QString& control) const {
        Q_UNUSED(control);
        return true;
    }
    virtual void selectAllText(const QString& control) = 0;

    // Focus: the control itself when it can take it, else a nearby one; the first of the list
    // that can take it; the control that has it ("" none).
    virtual void focusControl(const QString& control) = 0;
    virtual void focusFirstAvailable(const QStringList& controls) = 0;
    virtual QString activeControl() const = 0;

    // The frame's own controls.
    virtual void showMode(const QString& mode) = 0;
    virtual void setProgramLabel(const QString& label) = 0;
    virtual void setDeleteEnabled(bool enabled) = 0;
    virtual bool isDeleteEnabled() const = 0;
    // "Selecionar" and the navigation buttons (a two-level window turns them off in its lines).
    virtual void setNavigationEnabled(bool enabled) = 0;
    // A short notice in the status bar ("Done" after a row was processed; "" clears it). A
    // window without a status bar shows nothing.
    virtual void showNotice(const QString& text) { Q_UNUSED(text); }

    // The calculator over a field: the number it gives back (the value when cancelled).
    virtual double calculator(const QString& control, double value) = 0;
    // The month calendar over a date field: the date text it gives back ("dd/mm/yyyy").
    virtual QString calendar(const QString& control, const QString& text) { return text; }
    // Lets pending window events run (while a step holds the clerk's input, that is held for
    // the step's end).
    virtual void pumpEvents() = 0;
    // After a procedure or a modal window: the window takes the focus back when it is enabled
    // and another window is active.
    virtual void takeFocusBack() = 0;
};

// The line grid of a two-level window: an editable grid over the lines' scratch table (the runtime's
// data grid, or a test's stand-in). Rows count from 0; the add row follows the rows. "Current" is
// the grid's current cell.
class LineGridView {
public:
    virtual ~LineGridView() = default;

    // Reads the scratch table again: the rows' order and count (the current cell stays on its row
    // number when it still exists); reset first drops the pending edit and every row shown.
    virtual void reread() = 0;
    virtual void reset() = 0;
    // The rows' order (their bookmarks) as whoever just wrote the table knows it: the next reread
    // or reset takes it instead of reading the table, unless the table changed meanwhile.
    virtual void adoptOrder(QVector<qint64> bookmarks) { Q_UNUSED(bookmarks); }
    virtual int row() const = 0;
    virtual int col() const = 0;
    virtual int rows() const = 0;  // without the add row
    virtual int cols() const = 0;
    virtual bool setCurrentCell(int row, int column) = 0;
    virtual bool isAddRow() const = 0;
    // The current row's bookmark (the scratch record's rowid); null on the add row.
    virtual QVariant bookmark() const = 0;
    // Whether the current row's cells were typed or set since it was last stored.
    virtual bool rowChanged() const = 0;
    virtual void setRowChanged(bool changed) = 0;
    // The current row's cells.
    virtual QString cellText(int column) const = 0;
    virtual void setCellText(int column, const QString& text) = 0;
    virtual bool isColumnLocked(int column) const = 0;
    virtual void setColumnLocked(int column, bool locked) = 0;
    // Stores the current row's pending edit (the before-update point, then the add or write
    // request); false when it was refused.
    virtual bool update() = 0;
    // Asks for the deletion of the selected rows, the current one when none is selected.
    virtual void deleteSelected() = 0;
    virtual bool isEnabled() const = 0;
    virtual void focus() = 0;
    virtual void selectAllText() = 0;
    // Raises a direction of 0 from the pointer's place: a row above gives 3, a column to the left
    // in the current row 2.
    virtual void classifyClick(int16_t& direction, int x, int y) = 0;
    // Columns that take typing (visible and not locked).
    virtual int firstEditableColumn() = 0;  // -1 none
    virtual void seekEditableColumn() = 0;
    virtual void seekPreviousEditableColumn(int start) = 0;
    virtual bool isLastEditableColumn() = 0;
    // Tab to the next control, as the key would.
    virtual void pressTab() = 0;
    virtual bool moveNext() = 0;
    virtual bool moveLast() = 0;
    // The current row's cell of the column drawn blue on white.
    virtual void setCodeStyle(int column) = 0;
    // A column whose drop-down list is read from a table: a key's caption, a caption's key.
    virtual QString listCaption(int column, const QVariant& key) const = 0;
    virtual QVariant listKey(int column, const QString& caption) const = 0;
};

// Runs the machine's statements. Record windows read their status without retry, so that a row
// in use (103) and a duplicate key (1) come back to them.
class RecordDb {
public:
    virtual ~RecordDb() = default;
    virtual int16_t fetchFirst(Stmt& statement);
    virtual int16_t fetchNext(Stmt& statement);
    virtual int16_t execute(Stmt& statement);
    // Commits the connection (nothing when there is none).
    virtual void commit();
    // How many commits the connection has made in this run.
    virtual int commitCount() const;
};

}  // namespace kz
