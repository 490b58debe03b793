#include "runtime/ui/kz_grid.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/ui/kz_window.h"

#include <QApplication>
#include <QCache>
#include <QComboBox>
#include <QDataStream>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace kz {

namespace {

QString quoted(const QString& identifier) { return ScratchDb::quote(identifier); }

constexpr int CacheLimit = 4096;
constexpr int PageRowsAsked = 50;

}  // namespace

// ---- KzGridModel -------------------------------------------------------------------------------

KzGridModel::KzGridModel(QObject* parent) : QAbstractTableModel(parent) {}

KzGridModel::~KzGridModel() { finalize(); }

void KzGridModel::finalize() { m_rowStmt.reset(); }

void KzGridModel::setTable(ScratchDb* db, const QString& table, RowOrder order) {
    beginResetModel();
    finalize();
    m_adopted.clear();
    m_adoptedAt = -1;
    m_db = db && db->isOpen() ? db : nullptr;
    m_table = m_db ? table : QString();
    m_orderKind = order;
    m_cache.clear();
    // Cell styles belong to the rows of the table they were set on: another table's rows may
    // have the same bookmarks.
    m_cellStyles.clear();
    m_editRow = -1;
    m_changed = false;
    m_edit.clear();
    readSchema();
    const int n = std::max(0, static_cast<int>(m_fields.size()) - 1);
    m_columns = QVector<Column>(n);
    for (int c = 0; c < n; ++c) {
        m_columns[c].caption = m_fields[c + 1];
        // Money is kept as ten-thousandths: shown as its number until the window gives a picture.
        if (m_types[c + 1] == fld::Currency)
            m_columns[c].display = [](const QVariant& v) { return v.isNull() ? QString() : Money::fromRaw(v.toLongLong()).toText(); };
    }
    m_order.clear();
    m_rowOf.clear();
    m_rowOfValid = false;
    if (hasTable()) m_order = readOrder(0, 0, false);
    endResetModel();
}

void KzGridModel::readSchema() {
    m_fields.clear();
    m_types.clear();
    if (!hasTable()) return;
    try {
        ScratchStatement st = m_db->prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_table)));
        const TableDef* def = m_db->tableDef(m_table);
        while (st.next()) {
            const QString name = st.text(1);
            const FieldDef* f = def ? def->field(name) : nullptr;
            m_fields << name;
            m_types << (f ? f->Type : int16_t(-1));
        }
    } catch (const KzError&) {
        m_fields.clear();
        m_types.clear();
    }
    if (m_fields.isEmpty()) m_table.clear();
}

QVector<Bookmark> KzGridModel::readOrder(qint64 afterLine, Bookmark afterRowid, bool tail) const {
    QVector<Bookmark> out;
    if (!hasTable() || m_fields.isEmpty()) return out;
    const QString t = quoted(m_table);
    const QString line = quoted(m_fields[0]);
    QString sql;
    if (m_orderKind == RowOrder::Insertion) {
        sql = QStringLiteral("SELECT rowid FROM %1 %2 ORDER BY rowid").arg(t, tail ? QStringLiteral("WHERE rowid > ?2") : QString());
    } else {
        sql = QStringLiteral("SELECT rowid FROM %1 %2 ORDER BY %3, rowid")
                  .arg(t, tail ? QStringLiteral("WHERE (%1, rowid) > (?1, ?2)").arg(line) : QString(), line);
    }
    try {
        ScratchStatement st = m_db->prepare(sql);
        if (tail) {
            if (m_orderKind == RowOrder::LineNumber) st.bind(1, static_cast<int64_t>(afterLine));
            st.bind(2, static_cast<int64_t>(afterRowid));
        }
        while (st.next()) out.append(st.int64(0));
    } catch (const KzError&) {
        // A table that is gone has no rows.
    }
    return out;
}

void KzGridModel::adoptOrder(QVector<Bookmark> order) {
    if (!hasTable()) return;
    m_adopted = std::move(order);
    m_adoptedAt = sqlite3_total_changes64(m_db->sqlite().handle());
}

void KzGridModel::reread() {
    beginResetModel();
    m_cache.clear();
    m_editRow = -1;
    m_changed = false;
    m_edit.clear();
    if (hasTable() && m_adoptedAt >= 0 && sqlite3_total_changes64(m_db->sqlite().handle()) == m_adoptedAt)
        m_order = std::move(m_adopted);
    else
        m_order = readOrder(0, 0, false);
    m_adopted.clear();
    m_adoptedAt = -1;
    m_rowOf.clear();
    m_rowOfValid = false;
    endResetModel();
}

void KzGridModel::appendNewRows() {
    if (!hasTable()) return;
    // An adopted order that goes on from the rows shown names the new ones.
    if (m_adoptedAt >= 0 && sqlite3_total_changes64(m_db->sqlite().handle()) == m_adoptedAt && m_adopted.size() > m_order.size() &&
        std::equal(m_order.cbegin(), m_order.cend(), m_adopted.cbegin())) {
        const int first = dataRowCount();
        beginInsertRows({}, first, static_cast<int>(m_adopted.size()) - 1);
        for (qsizetype i = m_order.size(); i < m_adopted.size(); ++i) {
            if (m_rowOfValid) m_rowOf.insert(m_adopted[i], static_cast<int>(m_order.size()));
            m_order.append(m_adopted[i]);
        }
        m_adopted.clear();
        m_adoptedAt = -1;
        endInsertRows();
        return;
    }
    if (m_order.isEmpty()) {
        const QVector<Bookmark> all = readOrder(0, 0, false);
        if (all.isEmpty()) return;
        beginInsertRows({}, 0, static_cast<int>(all.size()) - 1);
        m_order = all;
        m_rowOfValid = false;
        endInsertRows();
        return;
    }
    const Bookmark last = m_order.last();
    // The last row's line number as the table has it now (a sort may have written it since the
    // row was read).
    qint64 lastLine = 0;
    try {
        ScratchStatement st = m_db->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(quoted(m_fields[0]), quoted(m_table)));
        st.bind(1, static_cast<int64_t>(last));
        if (st.next()) lastLine = st.int64(0);
    } catch (const KzError&) {
        return;
    }
    const QVector<Bookmark> more = readOrder(lastLine, last, true);
    if (more.isEmpty()) return;
    const int first = dataRowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (Bookmark bm : more) {
        if (m_rowOfValid) m_rowOf.insert(bm, static_cast<int>(m_order.size()));
        m_order.append(bm);
    }
    endInsertRows();
}

void KzGridModel::appendBookmark(Bookmark bm) {
    const int row = dataRowCount();
    beginInsertRows({}, row, row);
    m_order.append(bm);
    if (m_rowOfValid) m_rowOf.insert(bm, row);
    endInsertRows();
}

void KzGridModel::removeBookmark(Bookmark bm) {
    const int row = rowOf(bm);
    if (row < 0) return;
    if (m_editRow == row) discardEdit();
    beginRemoveRows({}, row, row);
    m_order.remove(row);
    m_cache.remove(bm);
    m_rowOf.clear();
    m_rowOfValid = false;
    if (m_editRow > row) --m_editRow;
    endRemoveRows();
}

void KzGridModel::invalidate(Bookmark bm) {
    m_cache.remove(bm);
    const int row = rowOf(bm);
    if (row >= 0 && !m_columns.isEmpty()) Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Bookmark KzGridModel::bookmark(int row) const {
    return row >= 0 && row < m_order.size() ? m_order[row] : NoBookmark;
}

int KzGridModel::rowOf(Bookmark bm) const {
    if (!m_rowOfValid) {
        m_rowOf.clear();
        m_rowOf.reserve(m_order.size());
        for (int i = 0; i < m_order.size(); ++i) m_rowOf.insert(m_order[i], i);
        m_rowOfValid = true;
    }
    return m_rowOf.value(bm, -1);
}

const QVector<QVariant>* KzGridModel::fetch(Bookmark bm) const {
    auto it = m_cache.constFind(bm);
    if (it != m_cache.constEnd()) return &it.value();
    if (!hasTable() || m_fields.isEmpty()) return nullptr;
    QVector<QVariant> row(m_fields.size());
    try {
        if (!m_rowStmt) {
            // The row's fields as they are now, without its line number: the grid shows the
            // columns, and a sort may write the line numbers after the rows are shown.
            QStringList cols{QStringLiteral("NULL")};
            for (qsizetype f = 1; f < m_fields.size(); ++f) cols << quoted(m_fields[f]);
            m_rowStmt = std::make_unique<ScratchStatement>(m_db->prepareNoWait(
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QLatin1String(", ")), quoted(m_table))));
        }
        m_rowStmt->reset();
        m_rowStmt->bind(1, static_cast<int64_t>(bm));
        if (!m_rowStmt->next()) {
            m_rowStmt->reset();
            return nullptr;
        }
        for (int i = 0; i < row.size(); ++i) row[i] = m_rowStmt->value(i);
        m_rowStmt->reset();
    } catch (const KzError&) {
        // A table gone from under the grid reads as no row.
        m_rowStmt.reset();
        return nullptr;
    }
    ++m_fetched;
    if (m_cache.size() >= CacheLimit) m_cache.clear();
    return &m_cache.insert(bm, row).value();
}

QVariant KzGridModel::stored(int row, int column) const {
    if (column < 0 || column >= m_columns.size()) return {};
    const QVector<QVariant>* r = fetch(bookmark(row));
    return r && column + 1 < r->size() ? r->at(column + 1) : QVariant();
}

QString KzGridModel::text(int row, int column) const {
    if (column < 0 || column >= m_columns.size() || row < 0) return {};
    if (row == m_editRow && column < m_edit.size() && !m_edit[column].isNull()) return m_edit[column].toString();
    if (isAddRow(row)) return {};
    const QVariant v = stored(row, column);
    if (m_columns[column].display) {
        // The cell is asked for while the grid paints, where no error may surface: a value the
        // window's picture cannot show is shown as it is stored.
        try {
            return m_columns[column].display(v);
        } catch (const KzError&) {
        }
    }
    return v.isNull() ? QString() : v.toString();
}

KzGridModel::Column& KzGridModel::column(int c) {
    if (c < 0 || c >= m_columns.size()) raiseError(9, QStringLiteral("Subscript out of range"));
    return m_columns[c];
}

const KzGridModel::Column& KzGridModel::column(int c) const {
    if (c < 0 || c >= m_columns.size()) raiseError(9, QStringLiteral("Subscript out of range"));
    return m_columns[c];
}

void KzGridModel::setColumnCount(int n) {
    beginResetModel();
    m_columns.resize(std::max(n, 0));
    endResetModel();
}

void KzGridModel::setAllowAddNew(bool on) {
    if (on == m_allowAddNew) return;
    const int row = dataRowCount();
    if (on) {
        beginInsertRows({}, row, row);
        m_allowAddNew = true;
        endInsertRows();
    } else {
        if (m_editRow == row) discardEdit();
        beginRemoveRows({}, row, row);
        m_allowAddNew = false;
        endRemoveRows();
    }
}

void KzGridModel::setRowChanged(bool changed) {
    if (m_editRow < 0) return;
    m_changed = changed;
}

void KzGridModel::setCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size()) return;
    if (row != m_editRow) {
        const int old = m_editRow;
        m_editRow = row;
        m_edit = QVector<QVariant>(m_columns.size());
        if (old >= 0 && old < rowCount()) Q_EMIT dataChanged(index(old, 0), index(old, columnCount() - 1));
    }
    m_edit[column] = text;
    m_changed = true;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void KzGridModel::discardEdit() {
    const int row = m_editRow;
    m_editRow = -1;
    m_changed = false;
    m_edit.clear();
    if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void KzGridModel::loadMore(int mode, int rowsAsked) {
    if (!m_pager.load || (m_pager.allLoaded && m_pager.allLoaded())) return;
    // The window's loader runs when the grid scrolls, also from inside Qt's own fetching: under the
    // window's trap, so that its errors are reported and the lines read so far stay.
    KzWindow::runTrappedIn(qobject_cast<QWidget*>(parent()), [&] { m_pager.load(mode, rowsAsked); });
    appendNewRows();
}

bool KzGridModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !m_pager.load) return false;
    return !(m_pager.allLoaded && m_pager.allLoaded());
}

void KzGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    loadMore(2, PageRowsAsked);
}

const GridStyleSet* KzGridModel::styleSet(const QString& name) const {
    for (const auto& s : m_styleSets)
        if (s.name == name) return &s;
    return nullptr;
}

void KzGridModel::setCellStyle(Bookmark bm, int column, const QString& name) {
    m_cellStyles.insert(qMakePair(bm, column), name);
    const int row = bm == NoBookmark && m_allowAddNew ? dataRowCount() : rowOf(bm);
    if (row >= 0 && column >= 0 && column < m_columns.size()) Q_EMIT dataChanged(index(row, column), index(row, column));
}

QString KzGridModel::cellStyle(Bookmark bm, int column) const {
    return m_cellStyles.value(qMakePair(bm, column));
}

int KzGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : dataRowCount() + (m_allowAddNew ? 1 : 0);
}

int KzGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant KzGridModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid()) return {};
    const int row = idx.row(), col = idx.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(row, col);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::DecorationRole:
    case Qt::TextAlignmentRole:
    case Qt::FontRole: {
        QString name = cellStyle(isAddRow(row) ? NoBookmark : bookmark(row), col);
        if (name.isEmpty()) name = m_columns[col].styleSet;
        const GridStyleSet* s = name.isEmpty() ? nullptr : styleSet(name);
        if (!s) return {};
        if (role == Qt::ForegroundRole) return s->foreColor.isValid() ? QVariant(s->foreColor) : QVariant();
        if (role == Qt::BackgroundRole) return s->backColor.isValid() ? QVariant(s->backColor) : QVariant();
        if (role == Qt::DecorationRole) return s->picture.isNull() ? QVariant() : QVariant(s->picture);
        if (role == Qt::TextAlignmentRole) {
            if (s->alignment == 1) return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
            if (s->alignment == 2) return QVariant(int(Qt::AlignCenter));
            return s->alignment == 0 ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter)) : QVariant();
        }
        return s->hasFont ? QVariant(s->font) : QVariant();
    }
    default:
        return {};
    }
}

QVariant KzGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < m_columns.size() ? m_columns[section].caption : QString();
    if (isAddRow(section)) return QStringLiteral("*");
    return section == m_editRow && m_changed ? QStringLiteral("\u270e") : QString();
}

Qt::ItemFlags KzGridModel::flags(const QModelIndex& idx) const {
    if (!idx.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_columns[idx.column()].locked) f |= Qt::ItemIsEditable;
    return f;
}

bool KzGridModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
    if (!idx.isValid() || role != Qt::EditRole) return false;
    setCellText(idx.row(), idx.column(), value.toString());
    return true;
}

namespace {

// A typed amount in the "." convention, with "," only between groups of three digits: "12,50" is
// no amount (a decimal comma would otherwise be read as a thousands separator, a hundred times
// the value typed).
std::optional<Money> typedAmount(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    const QStringList groups = whole.split(QLatin1Char(','));
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3) return std::nullopt;
    return Money::fromText(t);
}

}  // namespace

bool KzGridModel::writeRow(Bookmark bm, const QVector<QVariant>& buffer, QString* refusal) {
    if (!hasTable() || bm == NoBookmark) return false;
    QStringList sets;
    QVector<QVariant> values;
    for (int c = 0; c < buffer.size() && c + 1 < m_fields.size(); ++c) {
        if (buffer[c].isNull()) continue;
        sets << quoted(m_fields[c + 1]) + QStringLiteral(" = ?");
        // A typed cell goes into its field as the field keeps it; an emptied cell empties the
        // field, and a text that is no value of the field's kind refuses the whole row.
        const QString text = buffer[c].toString();
        const bool blank = text.trimmed().isEmpty();
        bool ok = true;
        switch (m_types[c + 1]) {
        case fld::Currency: {
            const auto money = blank ? std::nullopt : typedAmount(text);
            ok = blank || money.has_value();
            values << (money ? QVariant::fromValue<qint64>(money->raw()) : QVariant());
            break;
        }
        case fld::Integer:
        case fld::Long: {
            const qint64 n = blank ? 0 : text.trimmed().toLongLong(&ok);
            if (ok && m_types[c + 1] == fld::Integer && (n < INT16_MIN || n > INT16_MAX)) ok = false;
            if (ok && (n < INT32_MIN || n > INT32_MAX)) ok = false;
            values << (blank || !ok ? QVariant() : QVariant::fromValue<qint64>(n));
            break;
        }
        default:
            values << text;
        }
        if (!ok) {
            if (refusal) {
                const QString caption = c < m_columns.size() ? m_columns[c].caption : m_fields[c + 1];
                *refusal = QStringLiteral("Valor inválido em %1: \"%2\"").arg(caption, text.trimmed());
            }
            return false;
        }
    }
    if (sets.isEmpty()) return true;
    try {
        ScratchStatement st =
            m_db->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_table), sets.join(QLatin1String(", "))));
        int i = 1;
        for (const QVariant& v : values) st.bind(i++, v);
        st.bind(i, static_cast<int64_t>(bm));
        st.execute();
    } catch (const KzError&) {
        m_cache.remove(bm);
        return false;
    }
    m_cache.remove(bm);
    return true;
}

bool KzGridModel::recordExists(Bookmark bm) const {
    if (!hasTable()) return false;
    try {
        ScratchStatement st = m_db->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(quoted(m_table)));
        st.bind(1, static_cast<int64_t>(bm));
        return st.next();
    } catch (const KzError&) {
        return false;
    }
}

KzGridModel::EditState KzGridModel::editState() const { return {m_editRow, m_changed, m_edit}; }

void KzGridModel::restoreEditState(const EditState& s) {
    m_editRow = s.row;
    m_changed = s.changed;
    m_edit = s.buffer;
    if (s.row >= 0 && s.row < rowCount() && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(s.row, 0), index(s.row, columnCount() - 1));
}

// ---- the cell editor ---------------------------------------------------------------------------

class KzGridDelegate : public QStyledItemDelegate {
public:
    explicit KzGridDelegate(KzDataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const KzGridModel::Column& col = m_grid->gridModel()->column(index.column());
        QWidget* editor = nullptr;
        QLineEdit* line = nullptr;
        if (!col.valueItems.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(col.valueItems);
            line = combo->lineEdit();
            editor = combo;
        } else {
            line = new QLineEdit(parent);
            line->setFrame(false);
            editor = line;
        }
        if (col.maxLength > 0) line->setMaxLength(col.maxLength);
        editor->installEventFilter(const_cast<KzGridDelegate*>(this));
        if (line != editor) line->installEventFilter(const_cast<KzGridDelegate*>(this));
        m_grid->m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = m_grid->gridModel()->text(index.row(), index.column());
        if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setEditText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
    }

    // The grid takes the typed text itself, through its cancel point.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (paintPlainCell(painter, opt, style)) {
            ++m_grid->m_plainCellsPainted;
            return;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            bool swallow = false;
            m_grid->editorKey(static_cast<QKeyEvent*>(event), swallow);
            return swallow;
        }
        if (event->type() == QEvent::FocusOut && obj == m_grid->m_editor) {
            // Focus gone out of the grid (not to the grid itself, whose click moves the cell, nor to
            // the editor's own popup): the typed text is taken as a move would take it.
            QWidget* to = QApplication::focusWidget();
            if (!QApplication::activePopupWidget() && to && to != m_grid && !m_grid->isAncestorOf(to)) {
                m_grid->m_focusInEditor = false;
                bool refused = false;
                m_grid->takeEditor(refused);
            }
        }
        return false;
    }

private:
    // The item style lays a cell's text out three times (to size it, to see whether it must be
    // elided, to draw it), which is most of what painting a screenful of lines costs. A plain cell
    // (not selected, focused or edited, no picture or check box) whose text fits on its one line
    // is drawn here from one layout made with the same options, line width, position, pen and
    // clip as the style's, in the style's order, so that it looks exactly the same. Anything else,
    // and every style but the one whose drawing this follows, is left to the style.
    static bool paintPlainCell(QPainter* p, const QStyleOptionViewItem& opt, QStyle* style) {
        if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return false;
        if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing)) return false;
        if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                            QStyleOptionViewItem::WrapText))
            return false;
        if (!(opt.features & QStyleOptionViewItem::HasDisplay) || opt.text.isEmpty()) return false;
        if (opt.decorationPosition != QStyleOptionViewItem::Left && opt.decorationPosition != QStyleOptionViewItem::Right)
            return false;
        for (const QChar ch : opt.text)
            if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
                return false;

        const QWidget* widget = opt.widget;
        const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
        const PlainLine* line = plainLine(opt, textRect.width());
        if (!line) return false;
        const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, line->size, textRect);

        p->save();
        p->setClipRegion(p->hasClipping() ? (p->clipRegion() & opt.rect) : QRegion(opt.rect));
        style->proxy()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, widget);
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
        p->setPen(opt.palette.color(group, QPalette::Text));
        line->layout->draw(p, QPointF(textRect.x(), layoutRect.top()));
        p->restore();
        return true;
    }

    // A cell text laid out on its one line, as wide as the cell's text rectangle.
    struct PlainLine {
        std::unique_ptr<QTextLayout> layout;
        QSize size;  // of the layout's bounding rectangle
    };

    // The line of a cell's text when it fits, else null. A grid shows the same texts in the same
    // columns again at every repaint, scroll and opening (codes, rates, amounts), and laying a
    // text out (shaping it) is most of what drawing it costs: each line is made once and kept,
    // under everything its layout depends on (text, font, width, alignment, direction).
    static const PlainLine* plainLine(const QStyleOptionViewItem& opt, int width) {
        // Kept to the program's end and never destroyed: a layout holds font engines, which must
        // not outlive the application's font cache.
        static auto* lines = new QCache<QString, PlainLine>(4096);
        static auto* lastFont = new QFont;
        static auto* lastFontKey = new QString;
        if (lastFontKey->isEmpty() || !(opt.font == *lastFont)) {
            *lastFont = opt.font;
            *lastFontKey = opt.font.key();
        }
        const QString key = *lastFontKey + QLatin1Char('|') + QString::number(width) + QLatin1Char('|') +
                            QString::number(int(opt.displayAlignment)) + QLatin1Char('|') +
                            QString::number(int(opt.direction)) + QLatin1Char('|') + opt.text;
        if (const PlainLine* known = lines->object(key)) return known->size.isValid() ? known : nullptr;

        auto* made = new PlainLine;
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        made->layout = std::make_unique<QTextLayout>(opt.text, opt.font);
        QTextLayout& layout = *made->layout;
        layout.setTextOption(textOption);
        // The glyphs shaped to measure the line are the ones drawn: kept, not shaped again.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        bool fits = line.isValid();
        if (fits) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            fits = !layout.createLine().isValid();
        }
        layout.endLayout();
        fits = fits && line.textStart() == 0 && line.textLength() == opt.text.size() && line.naturalTextWidth() <= width;
        // An invalid size marks a text that does not fit; the style draws it.
        made->size = fits ? layout.boundingRect().size().toSize() : QSize();
        if (!fits) made->layout.reset();
        lines->insert(key, made);
        return fits ? made : nullptr;
    }

    KzDataGrid* m_grid;
};

// ---- the headers ----------------------------------------------------------------------------

namespace {

// A section's size depends only on its label, the font, the style and the sort mark (no model
// role other than the label is given here). Qt sizes a header by measuring its sections again
// after every reset of the model and every row inserted or removed (the first and last hundred row
// selectors, every column heading), and each measure lays the label's text out: each label is
// measured once per header, and once per process for headers that draw with the application's
// own style, since every grid of a window shows the same headings at each opening.
class GridHeader : public QHeaderView {
public:
    GridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QAbstractItemModel* m = model();
        if (!m || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const QString label = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        // The header's own font and style change events come after its viewport's, where Qt
        // measures the sections again: the measures are checked against what they were made for.
        if (m_sortMarkShown != isSortIndicatorShown() || m_style != style() || m_font != font()) {
            m_sizes.clear();
            m_sortMarkShown = isSortIndicatorShown();
            m_style = style();
            m_font = font();
        }
        auto found = m_sizes.constFind(label);
        if (found == m_sizes.constEnd()) found = m_sizes.insert(label, measure(logicalIndex, label));
        return *found;
    }

private:
    QSize measure(int logicalIndex, const QString& label) const {
        // A style sheet or a style of the header's own may size sections by rules of their own.
        if (style() != QApplication::style() || testAttribute(Qt::WA_StyleSheet))
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        static QHash<QString, QSize> known;
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|")
                                .arg(int(orientation()))
                                .arg(int(isSortIndicatorShown()))
                                .arg(int(defaultAlignment()))
                                .arg(int(textElideMode()))
                                .arg(logicalDpiX())
                                .arg(logicalDpiY())
                                .arg(reinterpret_cast<quintptr>(style()))
                                .arg(style()->name()) +
                            font().key() + QLatin1Char('|') + label;
        auto found = known.constFind(key);
        if (found != known.constEnd()) return *found;
        if (known.size() >= 4096) known.clear();
        return *known.insert(key, QHeaderView::sectionSizeFromContents(logicalIndex));
    }

    mutable QHash<QString, QSize> m_sizes;
    mutable bool m_sortMarkShown = false;
    mutable const QStyle* m_style = nullptr;
    mutable QFont m_font;
};

}  // namespace

// ---- the scroll bars -----------------------------------------------------------------------------

namespace {

// Fusion draws a scroll bar from gradients and full-length lines, and the raster engine hands
// every fill taller than about a hundred lines to its worker threads: the grid's two bars cost as
// much as a screenful of cells at each paint, though they look the same at every opening of a
// window. A bar at rest (not pressed, no part under the pointer) whose look was drawn before is
// drawn by the style into a picture, kept under everything its style option and the style read
// (state, geometry, range and position, palette, font, the background colour of the view it
// belongs to), and painted from the picture afterwards. A picture with any pixel not fully opaque is not used, so what is
// shown is always exactly what the style's drawing would leave on the screen.
class ScrollBarPictures : public QObject {
public:
    explicit ScrollBarPictures(QObject* parent) : QObject(parent) {}

    void watch(QScrollBar* bar) {
        bar->installEventFilter(this);
        m_bars.insert(bar, BarState{});
    }

    // How many paints were taken from a kept picture (to show that they are), and whether
    // pictures are used at all (off: every paint is the bar's own).
    static qint64& picturesPainted() {
        static qint64 count = 0;
        return count;
    }
    static bool& used() {
        static bool on = true;
        return on;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto found = m_bars.find(object);
        if (found == m_bars.end()) return false;
        auto* bar = static_cast<QScrollBar*>(object);
        BarState& state = *found;
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave: {
            // The part under the pointer, found as the bar finds it for its own drawing.
            QStyleOptionSlider opt = barOption(bar);
            state.hover = bar->style()->hitTestComplexControl(
                QStyle::CC_ScrollBar, &opt, static_cast<QHoverEvent*>(event)->position().toPoint(), bar);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            state.pressed = true;
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & ~mouse->button())) state.pressed = false;
            break;
        }
        case QEvent::Paint:
            if (state.pressed || state.hover != QStyle::SC_None) break;
            return paintFromPicture(bar);
        default:
            break;
        }
        return false;
    }

private:
    struct BarState {
        QStyle::SubControl hover = QStyle::SC_None;
        bool pressed = false;
    };

    // The bar's option as it makes it itself to draw at rest.
    static QStyleOptionSlider barOption(const QScrollBar* bar) {
        struct Opener : QScrollBar {
            using QScrollBar::initStyleOption;
        };
        QStyleOptionSlider opt;
        (bar->*(&Opener::initStyleOption))(&opt);
        opt.subControls = QStyle::SC_All;
        return opt;
    }

    static bool paintFromPicture(QScrollBar* bar) {
        if (!used()) return false;
        QStyle* style = bar->style();
        if (style != QApplication::style() || bar->testAttribute(Qt::WA_StyleSheet) ||
            style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            return false;
        const QStyleOptionSlider opt = barOption(bar);
        const qreal ratio = bar->devicePixelRatioF();
        // The style takes the bar's background from the view around it.
        const QWidget* view = bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr;
        QByteArray key;
        {
            QDataStream out(&key, QIODevice::WriteOnly);
            out << quintptr(style) << style->name() << qint32(opt.state) << qint32(opt.direction) << opt.rect
                << qint32(opt.orientation) << opt.minimum << opt.maximum << opt.sliderPosition << opt.sliderValue
                << opt.singleStep << opt.pageStep << opt.upsideDown << qint32(opt.subControls)
                << qint32(opt.activeSubControls) << opt.palette << bar->font().key() << opt.fontMetrics.fontDpi()
                << ratio << qint32(bar->foregroundRole()) << qint32(bar->backgroundRole()) << bar->layoutDirection()
                << (view ? view->palette().color(QPalette::Base) : QColor());
        }
        // A picture is made for a look drawn before: a bar scrolled through many positions draws
        // each new one itself, as it would without pictures.
        static QHash<QByteArray, QImage> pictures;
        static QSet<QByteArray> seen;
        auto found = pictures.constFind(key);
        if (found == pictures.constEnd()) {
            if (!seen.contains(key)) {
                if (seen.size() >= 1024) seen.clear();
                seen.insert(key);
                return false;
            }
            if (pictures.size() >= 64) pictures.clear();
            found = pictures.insert(key, drawPicture(bar, opt, ratio));
        }
        // Not fully opaque: the style's drawing blends with what lies under the bar.
        if (found->isNull()) return false;
        QPainter p(bar);
        p.drawImage(QPointF(0, 0), *found);
        ++picturesPainted();
        return true;
    }

    static QImage drawPicture(QScrollBar* bar, const QStyleOptionSlider& opt, qreal ratio) {
        const QSize size = opt.rect.size() * ratio;
        if (size.isEmpty() || opt.rect.topLeft() != QPoint(0, 0)) return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            // The painter starts as a painter opened on the bar would.
            QPainter p(&image);
            const QPalette& palette = bar->palette();
            p.setPen(QPen(palette.brush(bar->foregroundRole()), 1));
            p.setBackground(palette.brush(bar->backgroundRole()));
            p.setFont(QFont(bar->font(), &image));
            p.setLayoutDirection(bar->layoutDirection());
            bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, bar);
        }
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 255) return {};
        }
        return image.convertToFormat(QImage::Format_RGB32);
    }

    QHash<QObject*, BarState> m_bars;
};

}  // namespace

qint64 KzDataGrid::scrollBarPicturesPainted() { return ScrollBarPictures::picturesPainted(); }
void KzDataGrid::useScrollBarPictures(bool on) { ScrollBarPictures::used() = on; }

// ---- KzDataGrid --------------------------------------------------------------------------------

KzDataGrid::KzDataGrid(QWidget* parent) : QTableView(parent), m_model(new KzGridModel(this)) {
    {
        // As the view's own headers are made.
        auto* rows = new GridHeader(Qt::Vertical, this);
        rows->setSectionsClickable(true);
        rows->setHighlightSections(true);
        setVerticalHeader(rows);
        auto* heads = new GridHeader(Qt::Horizontal, this);
        heads->setSectionsClickable(true);
        heads->setHighlightSections(true);
        setHorizontalHeader(heads);
    }
    setModel(m_model);
    setItemDelegate(new KzGridDelegate(this));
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
    auto* pictures = new ScrollBarPictures(this);
    pictures->watch(horizontalScrollBar());
    pictures->watch(verticalScrollBar());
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
    m_internalClose = true;
    QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
    m_internalClose = false;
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
        raiseEvent([&] { events.rowColChange(lastBm, lastCol); });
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
    return QTableView::edit(index, trigger, event);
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
        const int c = Col() + (key == Qt::Key_Tab ? 1 : -1);
        if (Row() >= 0 && c >= 0 && c < Cols()) {
            moveTo(Row(), c);
        } else {
            // Past the last (first) column Tab leaves the grid, as it does every control.
            bool refused = false;
            if (!takeEditor(refused)) return;
            if (key == Qt::Key_Tab) focusNextChild();
            else focusPreviousChild();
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
    if (key == Qt::Key_Escape && m_model->editRow() >= 0) {
        m_model->discardEdit();
        event->accept();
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
        raiseEvent([&] { events.mouseMove(p.x(), p.y()); });
    }
    QTableView::mouseMoveEvent(event);
}

void KzDataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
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
    if (events.focusIn) raiseEvent([&] { events.focusIn(); });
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

void KzDataGrid::delegateRefresh() {
    if (m_editor) itemDelegate()->setEditorData(m_editor, currentIndex());
}

}  // namespace kz
