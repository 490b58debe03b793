#include "runtime/ui/kz_grids.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_idle.h"
#include "runtime/db/kz_scratch.h"

#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

// The new line number of each record, by its rowid: what the renumbering writes.
struct LineNumbers {
    std::vector<int64_t> dense;  // by rowid, -1 for none (rowids are nearly always dense)
    QHash<int64_t, int64_t> sparse;
    int64_t of(int64_t rowid) const {
        if (rowid >= 0 && rowid < static_cast<int64_t>(dense.size())) return dense[static_cast<size_t>(rowid)];
        return sparse.value(rowid, -1);
    }
};

void lineNumberOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* numbers = static_cast<const LineNumbers*>(sqlite3_user_data(ctx));
    const int64_t n = numbers->of(sqlite3_value_int64(argv[0]));
    if (n < 0) sqlite3_result_null(ctx);
    else sqlite3_result_int64(ctx, n);
}

// Numbers the records 0, 1, 2, ... in the order of rowids (from the last with descending): one pass
// over the table in its own order writes the numbers, and the line index is rebuilt afterwards,
// which costs less than keeping it up to date row by row.
void writeLineNumbers(kz::ScratchDb& db, const QString& table, const QString& lineField, const QVector<kz::Bookmark>& rowids,
                      bool descending) {
    const int64_t count = rowids.size();
    kz::Bookmark maxRowid = 0;
    for (kz::Bookmark id : rowids) maxRowid = std::max(maxRowid, id);
    LineNumbers numbers;
    const bool dense = maxRowid <= 4 * count + 1024;
    if (dense) numbers.dense.assign(static_cast<size_t>(maxRowid + 1), -1);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t line = descending ? count - 1 - i : i;
        if (dense) numbers.dense[static_cast<size_t>(rowids[i])] = line;
        else numbers.sparse.insert(rowids[i], line);
    }
    sqlite3* handle = db.sqlite().handle();
    struct Function {
        sqlite3* handle;
        Function(sqlite3* h, LineNumbers* numbers) : handle(h) {
            sqlite3_create_function(handle, "kz_line_number", 1, SQLITE_UTF8, numbers, &lineNumberOf, nullptr, nullptr);
        }
        ~Function() { sqlite3_create_function(handle, "kz_line_number", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr); }
    } function(handle, &numbers);
    kz::ScratchDb::Transaction unit(db);
    const bool lineIndex = db.indexExists(table, QStringLiteral("KZ KEY"));
    try {
        if (lineIndex) db.dropIndex(table, QStringLiteral("KZ KEY"));
        db.execute(QStringLiteral("UPDATE %1 SET %2 = kz_line_number(rowid)").arg(kz::ScratchDb::quote(table), kz::ScratchDb::quote(lineField)));
    } catch (...) {
        if (lineIndex) kz_stdfu_mod::AddIndex(db, table, QStringLiteral("KZ KEY"), lineField, 0, 0);
        throw;
    }
    if (lineIndex) kz_stdfu_mod::AddIndex(db, table, QStringLiteral("KZ KEY"), lineField, 0, 0);
    unit.commit();
}

// A record's place in "ORDER BY field, rowid": NULL first, then numbers by value, then texts,
// then blobs, texts and blobs byte by byte (a shorter one before a longer one it begins), ties
// by rowid.
struct SortKey {
    // A number's value (integer or real, as isInteger says); a text's or blob's first eight
    // bytes, big-endian, zeros after its end.
    union {
        int64_t integer;
        double real;
        uint64_t prefix = 0;
    };
    int64_t rowid = 0;
    uint32_t offset = 0, length = 0;  // a text's or blob's bytes
    uint8_t kind = 0;                 // 0 NULL, 1 number, 2 text, 3 blob
    bool isInteger = false;
};

// An integer against a real number, exactly (a conversion either way may round).
int compareIntegerWithReal(int64_t i, double r) {
    if (r < -9223372036854775808.0) return 1;
    if (r >= 9223372036854775808.0) return -1;
    const auto whole = static_cast<int64_t>(r);
    if (i != whole) return i < whole ? -1 : 1;
    const auto asReal = static_cast<double>(i);
    return asReal < r ? -1 : asReal > r ? 1 : 0;
}

int compareNumbers(const SortKey& a, const SortKey& b) {
    if (a.isInteger && b.isInteger) return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    if (!a.isInteger && !b.isInteger) return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
    return a.isInteger ? compareIntegerWithReal(a.integer, b.real) : -compareIntegerWithReal(b.integer, a.real);
}

// The table's rowids in the order of the field, from one pass over the table sorted in memory:
// SQLite's own sort of a large table costs several times more.
QVector<kz::Bookmark> rowidsInOrder(kz::ScratchDb& db, const QString& table, const QString& field) {
    std::vector<SortKey> keys;
    QByteArray bytes;
    {
        kz::ScratchStatement scan = db.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(field, table));
        while (scan.next()) {
            SortKey k;
            k.rowid = scan.int64(0);
            switch (scan.storage(1)) {
            case SQLITE_INTEGER:
                k.kind = 1;
                k.isInteger = true;
                k.integer = scan.int64(1);
                break;
            case SQLITE_FLOAT:
                k.kind = 1;
                k.real = scan.real(1);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                k.kind = scan.storage(1) == SQLITE_TEXT ? 2 : 3;
                const QByteArrayView v = scan.bytes(1);
                for (qsizetype i = 0; i < 8; ++i)
                    k.prefix = (k.prefix << 8) | (i < v.size() ? static_cast<uint8_t>(v[i]) : 0u);
                k.offset = static_cast<uint32_t>(bytes.size());
                k.length = static_cast<uint32_t>(v.size());
                bytes.append(v);
                break;
            }
            default:
                break;
            }
            keys.push_back(k);
        }
    }
    const char* data = bytes.constData();
    std::sort(keys.begin(), keys.end(), [data](const SortKey& a, const SortKey& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.kind == 1) {
            if (const int c = compareNumbers(a, b)) return c < 0;
        } else if (a.kind > 1) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            if (const int c = std::memcmp(data + a.offset, data + b.offset, std::min(a.length, b.length))) return c < 0;
            if (a.length != b.length) return a.length < b.length;
        }
        return a.rowid < b.rowid;
    });
    QVector<kz::Bookmark> out;
    out.reserve(static_cast<qsizetype>(keys.size()));
    for (const SortKey& k : keys) out.append(k.rowid);
    return out;
}

bool editable(kz::KzDataGrid& g, int c) {
    auto col = g.Columns(c);
    return col.Visible() && !col.Locked();
}

// Switches a grid's painting off for the span of a sort.
struct NoRedraw {
    QPointer<kz::KzDataGrid> grid;
    bool was = true;
    explicit NoRedraw(kz::KzDataGrid* g) : grid(g) {
        if (grid) {
            was = grid->updatesEnabled();
            grid->setUpdatesEnabled(false);
        }
    }
    ~NoRedraw() {
        if (grid) grid->setUpdatesEnabled(was);
    }
};

}  // namespace

// ---- KZSUBOR -----------------------------------------------------------------------------------

void KZSUBOR::SubControl(kz::KzDataGrid* grid) {
    m_grid = grid;
    const int n = grid ? grid->Cols() : 0;
    m_state->indexed = QVector<bool>(n + 1, false);
    m_descending = QVector<bool>(n + 1, false);
}

int16_t KZSUBOR::Reorder(int column, std::optional<int> order) {
    if (column < 0 || column >= m_descending.size()) kz::raiseError(9, QStringLiteral("Subscript out of range"));
    if (order) {
        if (*order == 0) m_descending[column] = false;
        else if (*order == 1) m_descending[column] = true;
        else kz::raiseError(5, QStringLiteral("Invalid procedure call or argument"));
    }
    if (!m_db || !m_db->isOpen() || m_table.isEmpty()) return 0;
    // Line numbers an earlier sort has not written yet are moot once this one writes its own;
    // they are given back when this sort ends without any.
    struct EarlierNumbers {
        kz::ScratchDb* db;
        QString table;
        std::function<void()> work;
        ~EarlierNumbers() {
            if (work && db->isOpen()) db->defer(table, std::move(work));
        }
    } earlier{m_db, m_table, m_db->takeDeferred(m_table)};
    const QString table = kz::ScratchDb::quote(m_table);
    {
        kz::ScratchStatement any = m_db->prepare(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table));
        if (!any.next()) return 0;
    }
    QStringList names;
    {
        kz::ScratchStatement info = m_db->prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.next()) names << info.text(1);
    }
    if (column + 1 >= names.size()) kz::raiseError(9, QStringLiteral("Subscript out of range"));
    const QString fieldName = names[column + 1];
    // A memo is never a sort key.
    const kz::TableDef* def = m_db->tableDef(m_table);
    const kz::FieldDef* fieldDef = def ? def->field(fieldName) : nullptr;
    if (fieldDef && fieldDef->Type == kz::fld::Memo) return 0;

    NoRedraw noRedraw(m_grid);
    // What waits for the program to have shown the sorted rows goes through the grid, so that it
    // is dropped with it.
    QObject* context = m_grid ? static_cast<QObject*>(m_grid.data()) : QCoreApplication::instance();
    if (!m_state->indexed[column]) {
        // An index named after the field, on that field alone, built once the grid shows the
        // sorted rows: this sort reads the column in order as fast without it.
        std::weak_ptr<State> state = m_state;
        kz::ScratchDb* db = m_db;
        const QString table = m_table;
        kz::runAfterPaints(context, [state, db, table, fieldName, column] {
            const auto s = state.lock();
            if (!s || column >= s->indexed.size() || s->indexed[column] || !db->isOpen()) return;
            // Making it empties every statement's place: with a walk under way it is left to the
            // next sort, which reads the column as fast without it.
            if (db->walkUnderWay()) return;
            try {
                if (!db->tableExists(table)) return;
                kz_stdfu_mod::AddIndex(*db, table, fieldName, fieldName, 0, 0);
                s->indexed[column] = true;
            } catch (const kz::KzError&) {
                // the table changed meanwhile: the next sort reads without the index
            }
        });
    }
    const bool descending = m_descending[column];
    m_descending[column] = !descending;

    // The records in the column's order, ties in the order they were added; descending walks
    // the same order from the last record to the first. Each gets its place as line number. The
    // column's index gives the order as it is read; without it the records are sorted here.
    QVector<kz::Bookmark> rowids;
    if (m_state->indexed[column]) {
        kz::ScratchStatement walk = m_db->prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2, rowid")
                                                      .arg(table, kz::ScratchDb::quote(fieldName)));
        while (walk.next()) rowids.append(walk.int64(0));
    } else {
        rowids = rowidsInOrder(*m_db, table, kz::ScratchDb::quote(fieldName));
    }
    earlier.work = nullptr;
    // The grid shows the rows in this order at once; the line numbers are written once it has
    // (or before anything else reads or writes the database).
    m_db->defer(m_table, [db = m_db, tableName = m_table, lineField = names[0], rowids, descending] {
        writeLineNumbers(*db, tableName, lineField, rowids, descending);
    });
    kz::runAfterPaints(context, [db = m_db] {
        try {
            if (db->isOpen()) db->runDeferredBetweenWalks(true);
        } catch (const kz::KzError&) {
            // kept: the next statement on the database does it again and reports the error
        }
    });
    // The grid's next reading of the rows finds them in this order.
    if (m_grid && m_grid->gridModel()->database() == m_db && m_grid->gridModel()->table() == m_table) {
        if (descending) std::reverse(rowids.begin(), rowids.end());
        m_grid->gridModel()->adoptOrder(rowids);
    }
    return 0;
}

// ---- KZ_GRIDS ----------------------------------------------------------------------------------

namespace KZ_GRIDS {

bool IsRowChanged(const QVariant& currentBookmark, const QVariant& previousBookmark, int currentRow,
                  int previousRow, bool flag) {
    if (currentBookmark.isNull() || previousBookmark.isNull())
        return currentRow != previousRow || (currentRow == 0 && flag);
    return currentBookmark.toString() != previousBookmark.toString();
}

void ClassifyClickPosition(kz::KzDataGrid& grid, int16_t& code, int x, int y) {
    const int row = grid.RowContaining(y);
    if (row < 0) return;
    const int col = grid.ColContaining(x);
    if (row < grid.Row() && code == 0) code = 3;
    else if (row == grid.Row() && code == 0 && col >= 0 && col < grid.Col()) code = 2;
}

void FindNextEditableCell(kz::KzDataGrid& grid, int16_t& direction, int& column, int& row, const QStringList& columns) {
    const int cols = grid.Cols();
    const int start = std::max(grid.Col(), 0);
    row = grid.Row();
    column = -1;
    if (direction == 1) {
        for (int c = start; c < cols && column < 0; ++c)
            if (editable(grid, c)) column = c;
        if (column < 0) {
            // On the add row the walk goes on to the line after the one being typed: the grid
            // keeps its add row after the rows (the typed line becomes a row when the cell leaves
            // it), and the listed columns open so that the next line takes its key.
            if (grid.AddNewMode()) {
                for (const QString& name : columns) {
                    const int c = grid.ColumnIndex(name);
                    if (c >= 0) grid.Columns(c).Locked(false);
                }
            }
            for (int c = 0; c < cols && column < 0; ++c)
                if (editable(grid, c)) column = c;
            row = grid.Row() + 1;
        }
    } else if (direction == 2) {
        for (int c = std::min(start, cols - 1); c >= 0 && column < 0; --c)
            if (editable(grid, c)) column = c;
        if (column < 0) {
            if (grid.Row() > 0) {
                for (int c = cols - 1; c >= 0 && column < 0; --c)
                    if (editable(grid, c)) column = c;
                row = grid.Row() - 1;
            } else {
                row = -1;
            }
        }
    }
    direction = 0;
}

void SelectAllText(QLineEdit* control) {
    if (control) control->setSelection(0, static_cast<int>(control->text().size()));
}

void RestoreRowPosition(kz::KzDataGrid& grid, const QVariant& bookmark, int top) {
    grid.Bookmark(bookmark);
    if (top < 0 || grid.Row() < 0) return;
    const int height = std::max(1, grid.RowHeightOf(grid.Row()));
    const int n = qRound(static_cast<double>(grid.RowTop(grid.Row()) - top) / height);
    if (n != 0) grid.Scroll(n);
}

int FindStyleSet(kz::KzDataGrid& grid, const QString& name) {
    for (int i = 0; i < grid.StyleSetCount(); ++i)
        if (grid.StyleSetAt(i)->name == name) return i;
    return grid.StyleSetCount();
}

QVariant GetColumnFontAttribute(kz::KzDataGrid& grid, int column, int attribute) {
    if (grid.Columns(column).StyleSet().isEmpty()) return {};
    const kz::GridStyleSet* s = grid.StyleSets(QStringLiteral("SC%1").arg(column));
    if (!s) return {};
    switch (attribute) {
    case 1: return s->font.family();
    case 2: return s->font.pointSizeF();
    case 3: return s->font.italic();
    case 4: return s->font.bold();
    case 5: return s->font.underline();
    case 6: return s->font.strikeOut();
    default: return {};
    }
}

void SetColumnFontAttribute(kz::KzDataGrid& grid, int column, int attribute, const QVariant& value) {
    const QString name = QStringLiteral("SC%1").arg(column);
    if (grid.Columns(column).StyleSet().isEmpty()) grid.AddStyleSet(name);
    kz::GridStyleSet* s = grid.StyleSets(name);
    if (!s) return;
    s->hasFont = true;
    switch (attribute) {
    case 1: s->font.setFamily(value.toString()); break;
    case 2: s->font.setPointSizeF(value.toDouble()); break;
    case 3: s->font.setItalic(value.toBool()); break;
    case 4: s->font.setBold(value.toBool()); break;
    case 5: s->font.setUnderline(value.toBool()); break;
    case 6: s->font.setStrikeOut(value.toBool()); break;
    default: break;
    }
    grid.Columns(column).StyleSet(name);
}

void SetFontCharset(QWidget*, int) {}

}  // namespace KZ_GRIDS
