#pragma once
// The data grid of every grid window: a QTableView over a table model that reads and writes the
// window's scratch table (field 0 "KZ SF LINE", then one field per grid column).
//
// The model reads rows on demand, a few at a time, by their bookmark (the row's rowid): only the
// bookmarks of the rows are held in memory, in display order, so a table of 100,000 rows opens
// and scrolls without loading them. Three kinds of window sit on it:
//  - lists that load every row into the scratch table, then call ReBind() and read the chosen row;
//  - lists that load pages of rows as the grid scrolls: they give the model a Pager, which the
//    grid asks for more lines when it reaches the last line loaded (or for all of them, Ctrl+End);
//  - editable line grids: the grid keeps the typed cells of the current row as a pending edit and
//    asks the window, through the Events, to add, write or delete rows, with the cancel points
//    before a cell is taken, before a row is written and before the cell moves.
#include <QAbstractTableModel>
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>
#include <memory>

class QLineEdit;

namespace kz {

class ScratchDb;
class ScratchStatement;

using Bookmark = qint64;
constexpr Bookmark NoBookmark = -1;

// A named cell style (the grid's style sets).
struct GridStyleSet {
    QString name;
    QColor foreColor, backColor;
    bool hasFont = false;
    QFont font;
    QPixmap picture;     // shown in the cell (none when null)
    int alignment = -1;  // 0 left, 1 right, 2 centre; -1 the column's own
};

class KzGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Display order of the rows: by "KZ SF LINE" (lists, whose lines are numbered as loaded and
    // renumbered by a sort) or in the order the rows were added (record windows' line grids).
    enum class RowOrder { LineNumber, Insertion };

    explicit KzGridModel(QObject* parent = nullptr);
    ~KzGridModel() override;

    // Binds the scratch table and reads it; no database or an empty name leaves the grid without
    // a table (no rows; nothing is read or written). The grid shows one column per field after
    // the first. A window binds nothing (setTable(nullptr, {})) before it drops its table.
    void setTable(ScratchDb* db, const QString& table, RowOrder order = RowOrder::LineNumber);
    ScratchDb* database() const { return m_db; }
    const QString& table() const { return m_table; }
    bool hasTable() const { return m_db && !m_table.isEmpty(); }
    const QStringList& fields() const { return m_fields; }
    // The field's type (kz::fld::Text, Memo, Currency, ...); -1 when the table's definition is
    // not known.
    int16_t fieldType(int field) const { return m_types.value(field, -1); }

    // Re-reads the table: the rows' order and count; cached rows are dropped.
    void reread();
    // The rows' order as whoever just wrote the line numbers or added the rows knows it: the next
    // reread takes it instead of reading the table, unless the database changed meanwhile.
    void adoptOrder(QVector<Bookmark> order);
    // Shows rows that were added to the table after the rows already shown, without a reset (a
    // page loaded as the grid scrolls). With line-number order, new lines sort after the old. An
    // adopted order that begins with the rows shown gives the new rows without reading the table.
    void appendNewRows();
    // Drops the cached copy of a row changed in the table.
    void invalidate(Bookmark bm);

    int dataRowCount() const { return static_cast<int>(m_order.size()); }
    Bookmark bookmark(int row) const;
    int rowOf(Bookmark bm) const;
    // The stored value of the field behind the column (null for the add row or a NULL field).
    QVariant stored(int row, int column) const;
    // The cell's text: the pending edit's text when the cell was typed, else the stored value as
    // the column shows it.
    QString text(int row, int column) const;

    // Column settings.
    struct Column {
        QString caption;
        bool locked = false;
        int maxLength = 0;       // 0: no limit
        QStringList valueItems;  // a drop-down column's list (its editor is a combo box)
        std::function<QString(const QVariant&)> display;  // stored value -> cell text
        QString styleSet;        // style of the whole column ("" none)
    };
    // A column by index; an index the grid does not have is error 9 ("Subscript out of range").
    Column& column(int c);
    const Column& column(int c) const;
    // Replaces the column table (count and captions); by default one column per field.
    void setColumnCount(int n);

    // The empty row at the end on which a new row is typed.
    void setAllowAddNew(bool on);
    bool allowAddNew() const { return m_allowAddNew; }
    bool isAddRow(int row) const { return m_allowAddNew && row == dataRowCount(); }

    // The pending edit of one row: the typed cells not yet written.
    int editRow() const { return m_editRow; }
    bool rowChanged() const { return m_editRow >= 0 && m_changed; }
    void setRowChanged(bool changed);
    void setCellText(int row, int column, const QString& text);
    // One value per column: the typed text, or null for an untouched cell.
    QVector<QVariant> editBuffer() const { return m_edit; }
    void discardEdit();

    // Paging: the window's loader adds lines to the table when the grid needs more.
    struct Pager {
        std::function<bool()> allLoaded;
        // mode 2: at least rowsAsked more lines; mode 3: every remaining line.
        std::function<void(int mode, int rowsAsked)> load;
    };
    void setPager(Pager pager) { m_pager = std::move(pager); }
    bool hasPager() const { return static_cast<bool>(m_pager.load); }
    void loadMore(int mode, int rowsAsked);

    // Style sets and cell styles.
    QVector<GridStyleSet>& styleSets() { return m_styleSets; }
    const GridStyleSet* styleSet(const QString& name) const;
    void setCellStyle(Bookmark bm, int column, const QString& styleSet);
    QString cellStyle(Bookmark bm, int column) const;

    // The table's rows in display order (the bookmarks), for the grid's own walks.
    const QVector<Bookmark>& order() const { return m_order; }
    // Inserts the bookmark of a row added to the table in front of the add row.
    void appendBookmark(Bookmark bm);
    // Removes a row whose record is gone from the table.
    void removeBookmark(Bookmark bm);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Writes the non-null values of a buffer into the fields of a row (the list windows' write).
    // A typed text that is no value of its field's kind (an amount or a whole number that does
    // not read) writes nothing: false, with the reason in refusal when given. A blank text
    // empties its field.
    bool writeRow(Bookmark bm, const QVector<QVariant>& buffer, QString* refusal = nullptr);
    bool recordExists(Bookmark bm) const;

    // The pending edit as a whole, to put it back after a refused cell.
    struct EditState {
        int row = -1;
        bool changed = false;
        QVector<QVariant> buffer;
    };
    EditState editState() const;
    void restoreEditState(const EditState& state);

    // How many rows the model has fetched from the table so far (to show that it reads on demand).
    qint64 rowsFetched() const { return m_fetched; }

private:
    // Whether the grid still asks for a page as Qt asks: more lines to load, and its last line shown.
    bool pageWanted() const;
    const QVector<QVariant>* fetch(Bookmark bm) const;
    void finalize();
    void readSchema();
    QVector<Bookmark> readOrder(qint64 afterLine, Bookmark afterRowid, bool tail) const;

    ScratchDb* m_db = nullptr;
    QString m_table;
    RowOrder m_orderKind = RowOrder::LineNumber;
    QStringList m_fields;
    QVector<int16_t> m_types;
    QVector<Column> m_columns;
    QVector<Bookmark> m_order;
    QVector<Bookmark> m_adopted;
    qint64 m_adoptedAt = -1;  // the database's change count when the order was adopted
    mutable QHash<Bookmark, int> m_rowOf;  // built when first asked
    mutable bool m_rowOfValid = false;
    mutable QHash<Bookmark, QVector<QVariant>> m_cache;
    mutable std::unique_ptr<ScratchStatement> m_rowStmt;
    mutable qint64 m_fetched = 0;
    bool m_allowAddNew = false;
    int m_editRow = -1;
    bool m_changed = false;
    QVector<QVariant> m_edit;
    Pager m_pager;
    bool m_fetchHeld = false;  // a page Qt asked for waits for the work under way
    QVector<GridStyleSet> m_styleSets;
    QHash<QPair<Bookmark, int>, QString> m_cellStyles;
};

class KzDataGrid;

// A column of the grid, as the windows address it.
class KzGridColumn {
public:
    KzGridColumn(KzDataGrid* grid, int index) : m_grid(grid), m_index(index) {}
    int ColIndex() const { return m_index; }
    // The field behind the column.
    QString DataField() const;
    QString Caption() const;
    void Caption(const QString& text);
    bool Locked() const;
    void Locked(bool flag);
    bool Visible() const;
    void Visible(bool flag);
    int DataWidth() const;
    void DataWidth(int n);
    // The current row's cell: its text (typed, or as shown); setting it edits the current row.
    QString Text() const;
    QVariant Value() const;
    void Value(const QVariant& value);
    // A drop-down column's list.
    QStringList ValueItems() const;
    void ValueItems(const QStringList& items);
    // Applies a style set to the cell of the column in a row (default: the current row).
    void CellStyleSet(const QString& name, int row = -1);
    // The style set of the whole column.
    QString StyleSet() const;
    void StyleSet(const QString& name);

private:
    KzDataGrid* m_grid;
    int m_index;
};

class KzDataGrid : public QTableView {
    Q_OBJECT
public:
    explicit KzDataGrid(QWidget* parent = nullptr);
    ~KzDataGrid() override;

    KzGridModel* gridModel() const { return m_model; }

    // What the window answers. Every member is optional. Each runs as an entry point of the
    // grid's window, under its trap: an error there is reported by the window's trap, the key or
    // click that raised it goes no further, and a cancel point or request that failed refuses
    // (the cell, the row or the move stays as it was; nothing is written).
    struct Events {
        std::function<void()> focusIn;
        // Key down in the grid or in its cell editor; setting key to 0 swallows it.
        std::function<void(int& key, Qt::KeyboardModifiers mods)> keyDown;
        // A character typed while no cell is being edited; setting it to 0 swallows it.
        std::function<void(int& ch)> keyPress;
        std::function<void(int x, int y)> mouseMove;  // pixels of the grid's cell area
        std::function<void(int column)> headClick;
        std::function<void()> dblClick;
        // Cancel points.
        std::function<void(int column, const QString& oldText, bool& cancel)> beforeColUpdate;
        std::function<void(int column)> afterColUpdate;
        std::function<void(bool& cancel)> beforeUpdate;        // before a changed row is written
        std::function<void(bool& cancel)> beforeRowColChange;  // before the current cell moves
        std::function<void(const QVariant& lastBookmark, int lastColumn)> rowColChange;
        std::function<void(bool& cancel)> beforeDelete;
        // Requests. addRequest returns the new row's bookmark (null: nothing is added);
        // writeRequest returns false to keep the row unwritten; deleteRequest deletes the row's
        // record or leaves it. Without a writeRequest the typed cells are stored in the fields.
        std::function<QVariant(const QVector<QVariant>& buffer)> addRequest;
        std::function<bool(const QVector<QVariant>& buffer, const QVariant& bookmark)> writeRequest;
        std::function<void(const QVariant& bookmark)> deleteRequest;
    };
    Events events;

    // The columns.
    int Cols() const;
    KzGridColumn Columns(int index) { return KzGridColumn(this, index); }
    int ColumnIndex(const QString& field) const;

    // The current cell; -1 when the grid has none. Setting them moves the grid (through the
    // cancel points when the move leaves a changed row).
    int Row() const;
    bool Row(int row);
    int Col() const;
    bool Col(int column);
    bool SetCurrentCell(int row, int column);
    // Rows shown, without the add row.
    int Rows() const;
    // The current row's bookmark (null on the add row or with no current row); setting it moves
    // the grid to that row.
    QVariant Bookmark() const;
    bool Bookmark(const QVariant& bm);
    QVariant RowBookmark(int row) const;
    // Whether the current row is the empty add row.
    bool AddNewMode() const;
    // Whether the current row's cells were typed or set since it was last written.
    bool DataChanged() const;
    void DataChanged(bool flag);
    void AllowAddNew(bool on);

    // Re-reads every row from the table (after a load, a sort or a reset); the current cell stays
    // on its row number when it still exists.
    void ReBind();
    // Drops the pending edit and every row shown, then re-reads.
    void Reset();
    // Closes the cell editor, if one is open, without taking what was typed into it; the rows
    // are not read again.
    void CancelCellEdit();
    // Commits the pending edit of the current row (the before-update point and the add or write
    // request). False when it was refused; the row then stays in edit.
    bool Update();
    // Asks the window to delete the selected rows (the current one when none is selected).
    void DeleteSelected();
    QList<QVariant> SelBookmarks() const { return m_selected; }
    void SelBookmarksAdd(const QVariant& bm);
    void SelBookmarksClear() { m_selected.clear(); }
    bool MoveNext();
    bool MoveLast();
    void Refresh();

    // The cell editor while a cell is being edited (null otherwise): the active cell's text with
    // its selection.
    QLineEdit* ActiveCell() const;
    bool EditActive() const { return ActiveCell() != nullptr; }

    // Geometry for the windows' row and click handling (pixels of the cell area).
    int RowTop(int row) const { return rowViewportPosition(row); }
    int RowHeightOf(int row) const { return rowHeight(row); }
    int RowContaining(int y) const { return rowAt(y); }
    int ColContaining(int x) const { return columnAt(x); }
    // Scrolls by n rows (positive: down).
    void Scroll(int rows);
    int FirstVisibleRow() const { return rowAt(0); }

    // Style sets of the grid.
    // Adds a style set; false when one of that name exists.
    bool AddStyleSet(const QString& name);
    GridStyleSet* StyleSets(const QString& name);
    int StyleSetCount() const;
    GridStyleSet* StyleSetAt(int index);

    // How many cells the grid has painted with its own plain-text drawing (to show that it does).
    qint64 plainCellsPainted() const { return m_plainCellsPainted; }
    // How many paints of grids' scroll bars (all grids) came from a picture the style drew before;
    // off, every grid's bars draw themselves at each paint (on by default).
    static qint64 scrollBarPicturesPainted();
    static void useScrollBarPictures(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void updateGeometries() override;

private:
    friend class KzGridColumn;
    friend class KzGridDelegate;
    bool moveTo(int row, int column);
    bool takeEditor(bool& refused);
    bool commitRow();
    void editorKey(QKeyEvent* event, bool& swallow);
    void navigate(int key, Qt::KeyboardModifiers mods);
    void closeEditorNow();
    QString editorText() const;
    void delegateRefresh();
    // Runs a callback of the window under the window's trap; false when an error abandoned it.
    bool raiseEvent(const std::function<void()>& body);
    // A callback with nothing to answer (a focus the window system gave, a current cell the model
    // moved): raised now, or after the wait when it comes due while a statement waits for the
    // server.
    void raiseAfterTheWait(std::function<void()> body);
    // What the view's geometry pass and its children's layout depend on (sizes, header and
    // scroll-bar state). Laying out again with the same values gives the same result.
    std::vector<qint64> geometryInputs() const;

    KzGridModel* m_model;
    QPointer<QWidget> m_editor;
    bool m_editorRefused = false;
    bool m_internalClose = false;
    bool m_moving = false;
    // A click on the current cell opens its editor once the time of a double click has passed;
    // a key typed meanwhile opens it at once, with that key.
    QBasicTimer m_clickedEdit;
    QPersistentModelIndex m_clickedCell;
    bool m_doubleClicked = false;
    // The pointer's last place over the grid while a statement waits, told after the wait.
    std::optional<QPoint> m_moveAfterTheWait;
    // The focus went from the grid into its own cell editor (and has not gone elsewhere since).
    bool m_focusInEditor = false;
    QVariant m_lastBookmark;
    int m_lastCol = -1;
    QList<QVariant> m_selected;
    std::vector<qint64> m_geometryDoneFor;
    std::vector<qint64> m_layoutDoneFor;
    qint64 m_plainCellsPainted = 0;
};

}  // namespace kz
