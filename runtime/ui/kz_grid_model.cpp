// The data grid's model: the rows of the window's scratch table in their order, read a row at a
// time and kept in a cache, the pending edit of one row, the style sets, the pager that loads
// more lines as the grid scrolls, and a typed row written back into its fields.
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_grid_internal.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/text/kz_typednumber.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/ui/kz_window.h"

#include <QAbstractItemView>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace kz {

using namespace grid;

namespace {

QString quoted(const QString& identifier) { return ScratchDb::quote(identifier); }

constexpr int CacheLimit = 4096;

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
    // Asked by a scroll while a statement waits for the server: the page is read after the wait.
    if (kz::insideAWait()) {
        kz::runAfterTheWait(this, [this, mode, rowsAsked] { loadMore(mode, rowsAsked); });
        return;
    }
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
    if (parent.isValid() || m_fetchHeld) return;
    // Qt asks from its own timers and layouts, also while a statement waits for the server (the
    // window's own load among them) or a step holds the clerk's input: the page's statement then
    // waits for that work to end, and runs only when the grid still shows its last line, as Qt
    // asks for a page.
    m_fetchHeld = true;
    kz::runUnlessHeld(this, [this] {
        m_fetchHeld = false;
        if (pageWanted()) loadMore(2, PageRowsAsked);
    });
}

bool KzGridModel::pageWanted() const {
    if (!canFetchMore({})) return false;
    const auto* view = qobject_cast<const QAbstractItemView*>(QObject::parent());
    const int last = rowCount() - 1;
    if (!view || last < 0) return true;
    return view->viewport()->rect().intersects(view->visualRect(index(last, 0)));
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
            const auto money = blank ? std::nullopt : Money::fromText(text);
            ok = blank || money.has_value();
            values << (money ? QVariant::fromValue<qint64>(money->raw()) : QVariant());
            break;
        }
        case fld::Integer:
        case fld::Long: {
            // Read as every typed number is; a whole number may carry a zero fraction ("2.00", and
            // ".0", which is 0).
            const std::optional<QString> number = kz::readTypedNumber(text, {.whole = true});
            qint64 n = 0;
            if (!blank) {
                const std::optional<Money> whole = number ? Money::fromText(*number) : std::nullopt;
                ok = whole.has_value();
                if (ok) n = whole->units();
            }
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

}  // namespace kz
