#pragma once
// The two-level record window: a header row (level 1) and its lines (level 2) in an editable grid
// over a scratch table, on the one-level machine. Level 0 is no level: before the start and while
// the window closes.
//
// Entering the grid validates the header fields not validated yet and runs the header's Confirm
// processing: the rules and the header's INSERT or UPDATE. Each line added or deleted in the grid
// is written at once. Nothing is committed then: the header and its lines stay in the open
// transaction until the focus goes back to the header or the window closes at level 2, which
// commits (with the window's after-commit step). A header delete (its lines first) commits at
// once, or deletes nothing when any of its statements fails. A header whose write failed keeps the
// window at level 1; a line whose write failed is not shown as saved.
//
// The grid's events come in through the entry points below, in the order the runtime's data grid
// raises them: the focus, keys, the pointer, the cancel points before a cell is taken, before a
// row is stored and before the cell moves, the move itself, and the add, write and delete
// requests. Each line lives in three places: the line values of the machine, the cells of the
// grid's current row and a record of the scratch table; the transfers between them follow the
// description's columns.
#include "runtime/frames/kz_recordmachine.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <string>

namespace kz {

class ScratchDb;
class ScratchInsert;
class ScratchBatchInsert;

// The scratch table of the lines: "KZ SF LINE" (the line's number when it was loaded; none for a
// line added through the grid), then one field per grid column, in the order of the columns.
class LineTable {
public:
    explicit LineTable(const LineDesc& desc);
    ~LineTable();
    // Creates the table under a random name ("" after the failures the runtime reports).
    void create();
    void drop();
    bool exists() const { return !m_name.isEmpty(); }
    const QString& name() const { return m_name; }
    ScratchDb* database() const;

    void clear();
    // The line values of a row into a new record; returns its bookmark. number < 0: none.
    qint64 append(const RecordMachine& m, qint64 number);
    // A load of the lines: the table as it starts empty, then the rows appended with
    // appendLoaded, written to the table many at a time (they are there after flushLoaded(); their
    // bookmarks follow one another in the order appended). When the table still holds exactly
    // what the last load wrote (nothing has written to the scratch database since), it is not
    // emptied: the rows read as they are there already are left as they are, and the table is
    // written from the first row that differs on. Either way it ends as an emptied table that
    // took every row would.
    void beginLoad();
    void appendLoaded(const RecordMachine& m, qint64 number);
    void flushLoaded();
    // The bookmarks of the rows of the load since it began, in their order (only those of a
    // load that wrote every row; taking them starts the list again).
    QVector<qint64> takeLoadedBookmarks();
    void update(const RecordMachine& m, qint64 bookmark);
    // The record's fields into the line values (an empty field gives the empty value).
    bool read(RecordMachine& m, qint64 bookmark);
    void remove(qint64 bookmark);
    qint64 rowCount() const;

private:
    const LineDesc& m_desc;
    QString m_name;
    template <typename Insert>
    void setRow(Insert& ins, const RecordMachine& m, qint64 number);

    // The rows of the last load not written yet because the table holds them already: those
    // left over once the rows read differ from them, or the load ends, go.
    void endMatching();
    // Nothing known of what the table holds: the next load empties it.
    void forgetLoaded();

    std::unique_ptr<ScratchInsert> m_insert;      // prepared once
    std::unique_ptr<ScratchBatchInsert> m_batch;  // a load's rows
    QVector<int> m_valueIndexes;                  // the position of each column's value
    // What the last load wrote, row after row: the columns' values (one row after the other), the
    // line numbers (-1 for none) and the rows' bookmarks; m_loadedAt is the scratch database's
    // count of changed rows once the table held exactly those rows (-1: unknown).
    QVector<Value> m_loaded;
    QVector<qint64> m_loadedNumbers, m_loadedBookmarks;
    qint64 m_loadedAt = -1;
    int m_matched = -1;  // during a load: the rows found in the table as they were read (-1: writing)
};

class TwoLevelMachine : public RecordMachine {
public:
    TwoLevelMachine(const RecordDesc& desc, RecordView& view, RecordDb& db);
    ~TwoLevelMachine() override;

    // The grid the window shows the lines in; set before the display method's start.
    void setGrid(LineGridView* grid) { m_grid = grid; }
    LineGridView* grid() const { return m_grid; }
    LineTable& lineTable() { return m_table; }
    const LineDesc& lineDesc() const { return desc().lines; }

    // ---- state -----------------------------------------------------------------------------------
    QString lineMode() const { return m_lineMode; }
    void setLineMode(const QString& mode) { m_lineMode = mode; }
    void setMode(const QString& mode) { m_mode = mode; }
    bool levelChanging() const { return m_levelChanging; }
    bool processRunning() const { return m_processRunning; }
    bool linesLoaded() const { return m_linesLoaded; }
    bool lastValidation() const { return m_lastValidation; }
    int16_t moveDirection() const { return m_direction; }
    void setMoveDirection(int16_t direction) { m_direction = direction; }
    // While the display method builds the window the grid's events do nothing.
    void setInitialising(bool on) { m_initialising = on; }
    // The row of the line table a statement of the lines read last, by column.
    Value lineBuffer(const QString& column) const;

    // ---- the display method ------------------------------------------------------------------------
    // Creates the lines' scratch table (before the start).
    void createLineTable();
    void memberReset() override;
    void levelStart() override;

    // ---- the one-level machine's steps, for two levels -----------------------------------------------
    bool setLevel(int level) override;
    bool confirmProcess(const QString& mode) override;
    bool deleteRows() override;
    void Kz_Enter_exec() override;
    void confirmGotFocus() override;
    void deleteClicked() override;
    bool queryUnload() override;
    void unloading() override;

    // ---- the grid's events ------------------------------------------------------------------------------
    void gridGotFocus();
    // Key down; setting key to 0 swallows it.
    void gridKeyDown(int& key, Qt::KeyboardModifiers mods);
    // A character typed while no cell is edited; setting it to 0 swallows it.
    void gridKeyPress(int& ch);
    void gridMouseMove(int x, int y);
    void gridMouseLeft();
    void beforeColUpdate(int column, bool& cancel);
    void beforeUpdate(bool& cancel);
    void beforeRowColChange(bool& cancel);
    void rowColChange(const QVariant& lastBookmark, int lastColumn);
    QVariant addRequest(const QVector<QVariant>& buffer);
    bool writeRequest(const QVector<QVariant>& buffer, const QVariant& bookmark);
    void deleteRequest(const QVariant& bookmark);
    // Right button over a cell of a calculator column.
    void cellCalculator(int column);

    // ---- the line level's steps, for the hooks --------------------------------------------------------
    // MV of the lines: 1 first, 2 next, 5 the line at or after the line key. 0 a line of the header
    // was read (its values taken, the window's line read run), 101 none.
    int16_t lineNavigate(int operation);
    // The lines of the shown header into the scratch table and the grid.
    void loadLines();
    // The current row's mode: "UPD" on a row that exists, "INS" on the add row.
    void rowMode();
    // VL of the lines: fields from..upTo, each checked while below limit; the values are shown in
    // the row at the end. A number cell of those fields whose text is no number (a "," that is no
    // thousands separator) stops it first, with a beep: nothing is checked or shown, and the cell
    // keeps its text.
    bool validateLine(int row, int from, int upTo, int limit);
    bool validateLineField(int row, int field);
    // GV: validates the line up to the field that starts at the column (none: the last result).
    bool validateToColumn(int column, bool reset);
    // PR of the lines: the question or the delete checks, then the write.
    bool lineProcess(const QString& mode);
    // WR of the lines by the mode; false when it failed.
    bool writeLine();
    // The lock read of the line by its key (into the line buffer); its status.
    int16_t lockLine();
    void blankLine();
    void lineEntry();
    // Transfers of the current line: values into the row's cells, the row's cells into the values.
    void putLineToGrid();
    void lineFromGrid();
    // A value as its column shows it, and a cell's text as the value.
    QString cellText(int column) const;
    // A value of the column as its cell shows it; a field of the scratch table as the value.
    QString textOf(int column, const Value& value) const;
    Value storedValue(int column, const QVariant& stored) const;
    QString storedText(int column, const QVariant& stored) const { return textOf(column, storedValue(column, stored)); }
    void setCell(int column, const Value& value);
    Value cellValue(int column, const QString& text) const;
    // The first number cell of the current row, among the columns of the line fields from..upTo,
    // whose text is no number for it; -1 when none.
    int refusedCell(int from, int upTo) const;
    // The usual check of a line's key column (the first key value of the line), as a line field's
    // check: the key taken from its cell, the line read for update (on the add row a line the
    // header has already is refused with "Ja existe o registro"; a line another station holds with
    // "O registro esta sendo utilizado"), then the item lookup, which must find the key; its values
    // are shown in the row and the next line field to validate becomes 2.
    bool checkLineKey(int row);
    // The item lookup of the current line key: its status (0 found, 101 none).
    int16_t readLineItem();
    // Back to a row of the grid after a refused line: the grid focused on that row's key column.
    void backToGridRow(int row);

protected:
    void linesLoad() override;

private:
    // A line's key was read: its item, then the window's own line read.
    void lineRead();
    // The fetch of lineNavigate (a line of the header into the line buffer), and the line taken
    // from the buffer into the values with its read.
    int16_t lineFetch(int operation);
    void takeLine();
    int16_t fetchLine(const StatementDesc& desc, bool first);
    // The line buffer's value of a name; none when no statement of the lines has read it.
    const Value* bufferedLine(const QString& name) const;
    void copyLineBufferToValues();
    bool headerOfBuffer() const;
    void enterLines();
    bool leaveLines();
    // The lines of the header being deleted, each read with its lock; false (the step's failure
    // noted) when one is held elsewhere or its delete failed.
    bool deleteHeaderLines();
    void showButtons();
    void classify();
    void takeCells(const QVector<QVariant>& buffer);
    int columnOfValue(const QString& value) const;
    void focusGrid();

    LineGridView* m_grid = nullptr;
    LineTable m_table;
    // The line buffer, by the position of each value: a load reads thousands of lines into it.
    struct LineBuffer {
        QVector<Value> values;
        QVector<bool> read;  // whether a statement of the lines has read the value
    };
    LineBuffer m_lineBuffer;
    // A line statement's columns, looked up by name once per statement rather than at every line
    // fetched, and its cursor, which the fetches of the next lines use as it is.
    struct ColumnSlot {
        int index = 0;
        ValueType type = ValueType::Text;
        int size = 0;
        // A text column's last value and the bytes it was made of: the header's key columns
        // repeat on every line, and the same bytes give the same text.
        std::string lastBytes;  // its room kept from line to line
        QString lastText;
        bool known = false;
        // Lines whose bytes differed from the line before, since the first fetch; a column that
        // differs twice (the item's own texts) is no longer compared until the next first fetch.
        int changes = 0;
        bool changing = false;
    };
    struct LineStatement {
        Stmt* statement = nullptr;
        bool resolved = false;
        QVector<ColumnSlot> columns;
        // Its status in m_status, good while the status table's layout is the one noted.
        int16_t* status = nullptr;
        quint64 statusLayout = 0;
    };
    QHash<const StatementDesc*, LineStatement> m_lineStatements;
    const StatementDesc* m_lastLineDesc = nullptr;
    LineStatement* m_lastLine = nullptr;
    qsizetype m_lastLineCount = 0;
    // The positions of the header key and of the line values.
    QVector<int> m_headerKeyIndexes, m_lineValueIndexes;
    // The texts of each header key position last found alike in the line buffer and the values,
    // held so that the same two texts again need no comparing.
    mutable QVector<std::pair<QString, QString>> m_headerKeyAlike;
    QString m_lineMode;
    bool m_levelChanging = false;
    bool m_processRunning = false;
    bool m_initialising = false;
    bool m_linesLoaded = false;
    qint64 m_lineCounter = -1;
    bool m_lineGuard = false;
    bool m_lastValidation = true;
    bool m_cellRefused = false;
    bool m_keyHandling = false;
    bool m_keyDownGuard = false;
    bool m_lineReadForUpdate = false;
    bool m_pointerKnown = false;
    int m_pointerX = 0, m_pointerY = 0;
    int16_t m_direction = 1;
    int m_rememberedRow = -1;

};

}  // namespace kz
