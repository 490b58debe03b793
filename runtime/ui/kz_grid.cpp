// The data grid: the view over the grid's model, moving its current cell through the window's
// cancel points, taking a typed cell and writing a changed row, its keys, mouse and focus, and
// its columns. The model, the cell editor, and the headers and scroll bars live beside it in
// kz_grid_*.cpp.
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_grid_internal.h"

#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_seams.h"
#include "runtime/ui/kz_window.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace kz {

using namespace grid;

// ---- KzDataGrid --------------------------------------------------------------------------------

KzDataGrid::KzDataGrid(QWidget* parent) : QTableView(parent), m_model(new KzGridModel(this)) {
    {
        // As the view's own headers are made.
        QHeaderView* rows = newHeader(Qt::Vertical, this);
        rows->setSectionsClickable(true);
        rows->setHighlightSections(true);
        setVerticalHeader(rows);
        QHeaderView* heads = newHeader(Qt::Horizontal, this);
        heads->setSectionsClickable(true);
        heads->setHighlightSections(true);
        setHorizontalHeader(heads);
    }
    setModel(m_model);
    setItemDelegate(newCellEditor(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (events.headClick) raiseEvent([&] { events.headClick(column); });
    });
    keepScrollBarPictures(this);
}

KzDataGrid::~KzDataGrid() = default;

int KzDataGrid::Cols() const { return m_model->columnCount(); }

int KzDataGrid::ColumnIndex(const QString& field) const {
    for (int c = 0; c < Cols(); ++c)
        if (c + 1 < m_model->fields().size() && m_model->fields()[c + 1].compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int KzDataGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
int KzDataGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
bool KzDataGrid::Row(int row) { return moveTo(row, std::max(Col(), 0)); }
bool KzDataGrid::Col(int column) { return moveTo(std::max(Row(), 0), column); }
bool KzDataGrid::SetCurrentCell(int row, int column) { return moveTo(row, column); }
int KzDataGrid::Rows() const { return m_model->dataRowCount(); }

QVariant KzDataGrid::RowBookmark(int row) const {
    const kz::Bookmark bm = m_model->bookmark(row);
    return bm == NoBookmark ? QVariant() : QVariant(static_cast<qlonglong>(bm));
}

QVariant KzDataGrid::Bookmark() const { return RowBookmark(Row()); }

bool KzDataGrid::Bookmark(const QVariant& bm) {
    if (bm.isNull()) return false;
    const int row = m_model->rowOf(bm.toLongLong());
    return row >= 0 && moveTo(row, std::max(Col(), 0));
}

bool KzDataGrid::AddNewMode() const { return Row() >= 0 && m_model->isAddRow(Row()); }

bool KzDataGrid::DataChanged() const { return m_model->rowChanged() && m_model->editRow() == Row(); }

void KzDataGrid::DataChanged(bool flag) {
    if (m_model->editRow() == Row()) m_model->setRowChanged(flag);
}

void KzDataGrid::AllowAddNew(bool on) { m_model->setAllowAddNew(on); }

void KzDataGrid::closeEditorNow() {
    if (!m_editor) return;
    QWidget* ed = m_editor;
    m_editor = nullptr;
    m_editorRefused = false;
    // The editor that has its window's focus hands it to the grid, also in a window that is not
    // the active one now (the clerk's click on another window, read while the cell's check waited
    // for the server, has made that one the active one already): the grid keeps its window's
    // focus, as it does when the check answers at once.
    QWidget* const windowsFocus = window()->focusWidget();
    const bool editorHadTheFocus = windowsFocus && (windowsFocus == ed || ed->isAncestorOf(windowsFocus));
    m_internalClose = true;
    QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
    m_internalClose = false;
    if (editorHadTheFocus && window()->focusWidget() != this && isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
}

void KzDataGrid::ReBind() {
    closeEditorNow();
    const int row = Row(), col = Col();
    m_selected.clear();
    m_moving = true;
    m_model->reread();
    if (row >= 0 && m_model->rowCount() > 0) {
        const QModelIndex idx = m_model->index(std::min(row, m_model->rowCount() - 1), std::max(col, 0));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    }
    m_moving = false;
}

void KzDataGrid::CancelCellEdit() { closeEditorNow(); }

void KzDataGrid::Reset() {
    closeEditorNow();
    m_selected.clear();
    m_moving = true;
    m_model->reread();
    m_moving = false;
}

QString KzDataGrid::editorText() const {
    if (auto* combo = qobject_cast<QComboBox*>(m_editor)) return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(m_editor)) return line->text();
    return {};
}

QLineEdit* KzDataGrid::ActiveCell() const {
    if (auto* combo = qobject_cast<QComboBox*>(m_editor)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(m_editor);
}

bool KzDataGrid::takeEditor(bool& refused) {
    refused = false;
    if (!m_editor) return true;
    // The window's checks of the cell do not run in the middle of a statement's wait for the
    // server: the cell is not taken, and its editor stays open with what was typed.
    if (insideAWait()) {
        refused = true;
        return false;
    }
    const int row = Row(), col = Col();
    const QString typed = editorText();
    const QString old = m_model->text(row, col);
    if (typed == old) {
        closeEditorNow();
        return true;
    }
    // The new text is the cell's while the window looks at it; a refusal puts the old one back
    // and leaves the typed text in the open editor.
    const KzGridModel::EditState before = m_model->editState();
    m_model->setCellText(row, col, typed);
    bool cancel = false;
    if (events.beforeColUpdate && !raiseEvent([&] { events.beforeColUpdate(col, old, cancel); })) cancel = true;
    if (cancel) {
        m_model->restoreEditState(before);
        m_editorRefused = true;
        refused = true;
        return false;
    }
    closeEditorNow();
    if (events.afterColUpdate) raiseEvent([&] { events.afterColUpdate(col); });
    return true;
}

bool KzDataGrid::commitRow() {
    if (m_model->editRow() < 0) return true;
    if (!m_model->rowChanged()) {
        m_model->discardEdit();
        return true;
    }
    bool cancel = false;
    if (events.beforeUpdate && !raiseEvent([&] { events.beforeUpdate(cancel); })) cancel = true;
    if (cancel) return false;
    if (!m_model->rowChanged()) {  // the window dropped the change
        m_model->discardEdit();
        return true;
    }
    const int row = m_model->editRow();
    const QVector<QVariant> buffer = m_model->editBuffer();
    if (m_model->isAddRow(row)) {
        if (!events.addRequest) {
            m_model->discardEdit();
            return true;
        }
        QVariant bm;
        raiseEvent([&] { bm = events.addRequest(buffer); });
        if (bm.isNull()) return false;
        const int col = std::max(Col(), 0);
        const bool onRow = Row() == row;
        m_model->discardEdit();
        m_moving = true;
        m_model->appendBookmark(bm.toLongLong());
        if (onRow) selectionModel()->setCurrentIndex(m_model->index(row, col), QItemSelectionModel::ClearAndSelect);
        m_moving = false;
        m_lastBookmark = RowBookmark(Row());
        return true;
    }
    const QVariant bm = RowBookmark(row);
    bool ok = false;
    if (events.writeRequest) {
        raiseEvent([&] { ok = events.writeRequest(buffer, bm); });
    } else {
        QString refusal;
        ok = m_model->writeRow(bm.toLongLong(), buffer, &refusal);
        if (!refusal.isEmpty()) seams::messageBox(refusal, QString(), mb::OkOnly | mb::Exclamation);
    }
    if (!ok) return false;
    m_model->discardEdit();
    m_model->invalidate(bm.toLongLong());
    return true;
}

bool KzDataGrid::moveTo(int row, int column) {
    if (row < 0 || column < 0 || row >= m_model->rowCount() || column >= Cols()) return false;
    if (row == Row() && column == Col()) return true;
    bool refused = false;
    const bool taken = takeEditor(refused);
    bool cancel = false;
    if (events.beforeRowColChange && !raiseEvent([&] { events.beforeRowColChange(cancel); })) cancel = true;
    if (!taken || cancel) return false;
    if (row != Row() && m_model->editRow() >= 0 && m_model->editRow() != row) {
        const kz::Bookmark target = m_model->isAddRow(row) ? NoBookmark : m_model->bookmark(row);
        const bool targetIsAddRow = m_model->isAddRow(row);
        if (!commitRow()) return false;
        // An added row shifts the add row down by one.
        row = targetIsAddRow ? m_model->dataRowCount() : m_model->rowOf(target);
        if (row < 0) return false;
    }
    const QVariant lastBm = m_lastBookmark;
    const int lastCol = m_lastCol;
    m_moving = true;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
    m_moving = false;
    m_lastBookmark = Bookmark();
    m_lastCol = Col();
    if (events.rowColChange) raiseEvent([&] { events.rowColChange(lastBm, lastCol); });
    return true;
}

void KzDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_moving) return;
    const QVariant lastBm = m_lastBookmark;
    const int lastCol = m_lastCol;
    m_lastBookmark = Bookmark();
    m_lastCol = Col();
    if (current != previous && current.isValid() && events.rowColChange)
        raiseAfterTheWait([this, lastBm, lastCol] {
            if (events.rowColChange) events.rowColChange(lastBm, lastCol);
        });
}

bool KzDataGrid::Update() {
    bool refused = false;
    if (!takeEditor(refused)) return false;
    return commitRow();
}

void KzDataGrid::SelBookmarksAdd(const QVariant& bm) {
    if (!bm.isNull() && !m_selected.contains(bm)) m_selected.append(bm);
}

void KzDataGrid::DeleteSelected() {
    QList<QVariant> rows = m_selected;
    if (rows.isEmpty() && Row() >= 0 && !AddNewMode()) rows << Bookmark();
    if (rows.isEmpty()) return;
    bool cancel = false;
    if (events.beforeDelete && !raiseEvent([&] { events.beforeDelete(cancel); })) cancel = true;
    if (cancel) return;
    closeEditorNow();
    for (const QVariant& bm : rows) {
        if (m_model->editRow() == m_model->rowOf(bm.toLongLong())) m_model->discardEdit();
        if (events.deleteRequest) raiseEvent([&] { events.deleteRequest(bm); });
        // The row goes from the grid only when its record went from the table.
        if (!m_model->recordExists(bm.toLongLong())) {
            m_moving = true;
            m_model->removeBookmark(bm.toLongLong());
            m_moving = false;
        }
    }
    m_selected.clear();
    m_lastBookmark = Bookmark();
    m_lastCol = Col();
}

bool KzDataGrid::MoveNext() {
    if (Row() + 1 >= m_model->rowCount()) m_model->loadMore(2, PageRowsAsked);
    return Row() + 1 < m_model->rowCount() && moveTo(Row() + 1, std::max(Col(), 0));
}

bool KzDataGrid::MoveLast() {
    m_model->loadMore(3, 0);
    const int last = m_model->dataRowCount() - 1;
    return last >= 0 && moveTo(last, std::max(Col(), 0));
}

void KzDataGrid::Refresh() { viewport()->update(); }

void KzDataGrid::Scroll(int rows) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + rows);
}

bool KzDataGrid::AddStyleSet(const QString& name) {
    if (m_model->styleSet(name)) return false;
    GridStyleSet s;
    s.name = name;
    s.font = font();
    m_model->styleSets().append(s);
    return true;
}

GridStyleSet* KzDataGrid::StyleSets(const QString& name) {
    for (auto& s : m_model->styleSets())
        if (s.name == name) return &s;
    return nullptr;
}

int KzDataGrid::StyleSetCount() const { return static_cast<int>(m_model->styleSets().size()); }

GridStyleSet* KzDataGrid::StyleSetAt(int index) {
    auto& sets = m_model->styleSets();
    return index >= 0 && index < sets.size() ? &sets[index] : nullptr;
}

std::vector<qint64> KzDataGrid::geometryInputs() const {
    std::vector<qint64> in;
    in.reserve(64);
    const auto size = [&in](const QSize& s) {
        in.push_back(s.width());
        in.push_back(s.height());
    };
    size(this->size());
    in.push_back(frameWidth());
    const QMargins m = viewportMargins();
    for (int v : {m.left(), m.top(), m.right(), m.bottom()}) in.push_back(v);
    in.push_back(layoutDirection());
    in.push_back(reinterpret_cast<qint64>(style()));
    in.push_back(reinterpret_cast<qint64>(cornerWidget()));
    in.push_back(verticalScrollMode());
    in.push_back(horizontalScrollMode());
    for (const QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        in.push_back(h->isHidden());
        size(h->sizeHint());
        in.push_back(h->count());
        in.push_back(h->hiddenSectionCount());
        in.push_back(h->length());
        in.push_back(h->offset());
        in.push_back(h->defaultSectionSize());
    }
    // Scrolling per item depends on each column's width, not only on the total.
    for (int c = 0; c < horizontalHeader()->count(); ++c) in.push_back(horizontalHeader()->sectionSize(c));
    for (const QScrollBar* b : {horizontalScrollBar(), verticalScrollBar()}) {
        in.push_back(b->isHidden());
        in.push_back(b->minimum());
        in.push_back(b->maximum());
        in.push_back(b->pageStep());
        size(b->sizeHint());
    }
    in.push_back(horizontalScrollBarPolicy());
    in.push_back(verticalScrollBarPolicy());
    return in;
}

// Qt's view lays its scroll bars out again at every geometry pass and layout request, and each
// such layout restacks both scroll bars, which repaints them in full. Item views ask for these
// passes at nearly every key, editor open or close and row insert, when usually nothing they
// depend on has changed; then the pass is skipped (the editor and fetch-more work still runs).
void KzDataGrid::updateGeometries() {
    std::vector<qint64> in = geometryInputs();
    if (in == m_geometryDoneFor) {
        QAbstractItemView::updateGeometries();
        return;
    }
    QTableView::updateGeometries();
    m_geometryDoneFor = geometryInputs();
}

bool KzDataGrid::event(QEvent* event) {
    if (event->type() != QEvent::LayoutRequest) return QTableView::event(event);
    std::vector<qint64> in = geometryInputs();
    if (in == m_layoutDoneFor) return true;
    const bool done = QTableView::event(event);
    m_layoutDoneFor = geometryInputs();
    return done;
}

bool KzDataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (m_editor && index != currentIndex()) return false;
    if (trigger == SelectedClicked) {
        // The release of the second click of a double click is no click of its own.
        if (std::exchange(m_doubleClicked, false)) return false;
        if (!(editTriggers() & SelectedClicked) || !(index.flags() & Qt::ItemIsEditable) || m_editor) return false;
        // The editor waits to see whether a double click comes; the view's own wait would drop a
        // key typed meanwhile (the first digit of what the clerk typed at once after the click).
        m_clickedCell = index;
        m_clickedEdit.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    if (trigger != NoEditTriggers) m_clickedEdit.stop();
    return QTableView::edit(index, trigger, event);
}

void KzDataGrid::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_clickedEdit.timerId()) {
        QTableView::timerEvent(event);
        return;
    }
    m_clickedEdit.stop();
    if (!m_editor && m_clickedCell.isValid() && m_clickedCell == currentIndex())
        QTableView::edit(currentIndex(), EditKeyPressed, nullptr);
}

void KzDataGrid::commitData(QWidget*) {}

void KzDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_internalClose) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Closed by the view itself (focus moved, the model reset): take the text as a move would.
    if (editor == m_editor) {
        bool refused = false;
        if (!takeEditor(refused)) return;
    }
}

namespace {
// The cell a navigation key leads to; -1 row for none.
QPoint target(const KzDataGrid* g, int key, Qt::KeyboardModifiers mods, int rows, int cols, int page) {
    const int r = std::max(g->Row(), 0), c = std::max(g->Col(), 0);
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up: return {c, r - 1};
    case Qt::Key_Down: return {c, r + 1};
    case Qt::Key_Left: return {c - 1, r};
    case Qt::Key_Right: return {c + 1, r};
    case Qt::Key_PageUp: return {c, std::max(r - page, 0)};
    case Qt::Key_PageDown: return {c, std::min(r + page, rows - 1)};
    case Qt::Key_Home: return ctrl ? QPoint(c, 0) : QPoint(0, r);
    case Qt::Key_End: return ctrl ? QPoint(c, rows - 1) : QPoint(cols - 1, r);
    default: return {-1, -1};
    }
}
bool isNavigation(int key) {
    switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}
}  // namespace

void KzDataGrid::navigate(int key, Qt::KeyboardModifiers mods) {
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // The next column shown: a hidden column is no stop of Tab.
        const int step = key == Qt::Key_Tab ? 1 : -1;
        int c = Col() + step;
        while (c >= 0 && c < Cols() && isColumnHidden(c)) c += step;
        if (Row() >= 0 && c >= 0 && c < Cols()) {
            moveTo(Row(), c);
        } else {
            // Past the last (first) column Tab leaves the grid, as it does every control. The
            // focus chain is asked past the item view: a view that moves by Tab answers a focus
            // move by sending itself Tab again, which would come straight back here.
            bool refused = false;
            if (!takeEditor(refused)) return;
            QWidget::focusNextPrevChild(key == Qt::Key_Tab);
        }
        return;
    }
    if (key == Qt::Key_End && (mods & Qt::ControlModifier)) m_model->loadMore(3, 0);
    if (key == Qt::Key_Down && Row() + 1 >= m_model->rowCount()) m_model->loadMore(2, PageRowsAsked);
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
    if (key == Qt::Key_PageDown && Row() + page >= m_model->rowCount()) m_model->loadMore(2, page + PageRowsAsked);
    const QPoint t = target(this, key, mods, m_model->rowCount(), Cols(), page);
    if (t.y() >= 0 && t.x() >= 0) moveTo(t.y(), t.x());
}

void KzDataGrid::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (events.keyDown) {
        // A key whose handling failed goes no further.
        if (!raiseEvent([&] { events.keyDown(key, event->modifiers()); })) key = 0;
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (isNavigation(key)) {
        navigate(key, event->modifiers());
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Esc drops the changes of the row being edited; with none to drop it is the window's, as
        // from any other control (its "Fechar").
        if (m_model->editRow() >= 0) {
            m_model->discardEdit();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && events.keyPress) {
        int ch = text.at(0).unicode();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) ch = 13;
        if (!raiseEvent([&] { events.keyPress(ch); })) ch = 0;
        if (ch == 0) {
            event->accept();
            return;
        }
        if (ch == 13 || ch == 27 || ch == 8) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void KzDataGrid::editorKey(QKeyEvent* event, bool& swallow) {
    int key = event->key();
    if (events.keyDown) {
        if (!raiseEvent([&] { events.keyDown(key, event->modifiers()); })) key = 0;
        if (key == 0) {
            swallow = true;
            return;
        }
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        swallow = true;
        navigate(key, event->modifiers());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        swallow = true;
        bool refused = false;
        takeEditor(refused);
        return;
    }
    case Qt::Key_Escape:
        swallow = true;
        closeEditorNow();
        setFocus();
        return;
    default:
        swallow = false;
    }
}

void KzDataGrid::mousePressEvent(QMouseEvent* event) {
    m_doubleClicked = false;
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && idx != currentIndex()) {
        if (!moveTo(idx.row(), idx.column())) {
            event->accept();
            return;
        }
    }
    m_moving = true;
    QTableView::mousePressEvent(event);
    m_moving = false;
}

void KzDataGrid::mouseMoveEvent(QMouseEvent* event) {
    if (events.mouseMove) {
        const QPoint p = event->position().toPoint();
        if (insideAWait()) {
            // The pointer crossing the grid while a statement waits for the server (the clerk on
            // the way to another window) is told after the wait, its last place only: where the
            // pointer is is all the event tells.
            const bool told = m_moveAfterTheWait.has_value();
            m_moveAfterTheWait = p;
            if (!told)
                raiseAfterTheWait([this] {
                    const std::optional<QPoint> at = std::exchange(m_moveAfterTheWait, std::nullopt);
                    // A pointer that has left the grid since was told so as it left.
                    if (at && events.mouseMove && viewport()->underMouse()) events.mouseMove(at->x(), at->y());
                });
        } else {
            raiseEvent([&] { events.mouseMove(p.x(), p.y()); });
        }
    }
    QTableView::mouseMoveEvent(event);
}

void KzDataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    m_clickedEdit.stop();
    m_doubleClicked = true;
    if (events.dblClick && indexAt(event->position().toPoint()).isValid()) {
        raiseEvent([&] { events.dblClick(); });
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// The focus going into the grid's own cell editor and back changes how the current cell looks and
// nothing else: only that cell is repainted, not the whole grid and the window behind it at every
// cell edited (the view's own handlers repaint everything).
void KzDataGrid::focusInEvent(QFocusEvent* event) {
    m_moving = true;
    const QModelIndex current = currentIndex();
    if (m_focusInEditor && current.isValid()) {
        setAttribute(Qt::WA_InputMethodEnabled, bool(current.flags() & Qt::ItemIsEditable));
        viewport()->update(visualRect(current));
    } else {
        QTableView::focusInEvent(event);
    }
    m_focusInEditor = false;
    m_moving = false;
    m_lastBookmark = Bookmark();
    m_lastCol = Col();
    if (events.focusIn)
        raiseAfterTheWait([this] {
            if (events.focusIn) events.focusIn();
        });
}

void KzDataGrid::focusOutEvent(QFocusEvent* event) {
    QWidget* to = QApplication::focusWidget();
    const QModelIndex current = currentIndex();
    m_focusInEditor = to && to != this && isAncestorOf(to) && current.isValid();
    if (m_focusInEditor) {
        viewport()->update(visualRect(current));
        return;
    }
    QTableView::focusOutEvent(event);
}

// ---- KzGridColumn ------------------------------------------------------------------------------

// Every member checks the index the column was taken with, through the model's column().
QString KzGridColumn::DataField() const {
    m_grid->gridModel()->column(m_index);
    const QStringList& f = m_grid->gridModel()->fields();
    return m_index + 1 < f.size() ? f[m_index + 1] : QString();
}
QString KzGridColumn::Caption() const { return m_grid->gridModel()->column(m_index).caption; }
void KzGridColumn::Caption(const QString& text) {
    m_grid->gridModel()->column(m_index).caption = text;
    Q_EMIT m_grid->gridModel()->headerDataChanged(Qt::Horizontal, m_index, m_index);
}
bool KzGridColumn::Locked() const { return m_grid->gridModel()->column(m_index).locked; }
void KzGridColumn::Locked(bool flag) { m_grid->gridModel()->column(m_index).locked = flag; }
bool KzGridColumn::Visible() const {
    m_grid->gridModel()->column(m_index);
    return !m_grid->isColumnHidden(m_index);
}
void KzGridColumn::Visible(bool flag) {
    m_grid->gridModel()->column(m_index);
    m_grid->setColumnHidden(m_index, !flag);
}
int KzGridColumn::DataWidth() const { return m_grid->gridModel()->column(m_index).maxLength; }
void KzGridColumn::DataWidth(int n) { m_grid->gridModel()->column(m_index).maxLength = n; }
QString KzGridColumn::Text() const {
    m_grid->gridModel()->column(m_index);
    return m_grid->gridModel()->text(m_grid->Row(), m_index);
}
QVariant KzGridColumn::Value() const {
    if (m_grid->Row() < 0) return {};
    return Text();
}
void KzGridColumn::Value(const QVariant& value) {
    m_grid->gridModel()->column(m_index);
    const int row = m_grid->Row();
    if (row < 0) return;
    m_grid->gridModel()->setCellText(row, m_index, value.isNull() ? QString() : value.toString());
    if (m_grid->m_editor && m_grid->Col() == m_index) m_grid->delegateRefresh();
}
QStringList KzGridColumn::ValueItems() const { return m_grid->gridModel()->column(m_index).valueItems; }
void KzGridColumn::ValueItems(const QStringList& items) { m_grid->gridModel()->column(m_index).valueItems = items; }
void KzGridColumn::CellStyleSet(const QString& name, int row) {
    m_grid->gridModel()->column(m_index);
    if (row < 0) row = m_grid->Row();
    if (row < 0) return;
    KzGridModel* m = m_grid->gridModel();
    m->setCellStyle(m->isAddRow(row) ? NoBookmark : m->bookmark(row), m_index, name);
}
QString KzGridColumn::StyleSet() const { return m_grid->gridModel()->column(m_index).styleSet; }
void KzGridColumn::StyleSet(const QString& name) {
    m_grid->gridModel()->column(m_index).styleSet = name;
    m_grid->viewport()->update();
}

bool KzDataGrid::raiseEvent(const std::function<void()>& body) {
    return KzWindow::runTrappedIn(this, body) == 0;
}

void KzDataGrid::raiseAfterTheWait(std::function<void()> body) {
    runAfterTheWait(this, [this, body = std::move(body)] { raiseEvent(body); });
}

void KzDataGrid::delegateRefresh() {
    if (m_editor) itemDelegate()->setEditorData(m_editor, currentIndex());
}

}  // namespace kz
