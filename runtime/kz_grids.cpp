/*
 * Sorts the table behind a grid and supplies helpers for cell movement, scroll position and column
 * fonts. A sort moves no records: it rewrites the number in the table's first field, so the new
 * order shows only to a reader that orders by that field. SubControl sizes the per-column flags
 * that Reorder checks and flips, so it has to run first for a grid. The KZ_GRIDS functions hold no
 * state of their own and work on the grid or control passed in.
 */
#include "runtime/kz_grids.h"

#include "runtime/kz_error.h"

#include <QLineEdit>
#include <sqlite3.h>

namespace {

// Doubling inner quotes keeps a name such as a"b one identifier, written "a""b". The copy is
// needed because replace edits in place.
QString quoted(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

void run(sqlite3* db, const QString& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before being freed, and freed before the
        // raise leaves this function.
        const QString text = QString::fromUtf8(msg ? msg : "");
        sqlite3_free(msg);
        kz::raiseError(3000 + sqlite3_errcode(db), text);
    }
}

struct TableInfo {
    QStringList names, types;
};

TableInfo tableInfo(sqlite3* db, const QString& table) {
    TableInfo info;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return info;
    while (sqlite3_step(st) == SQLITE_ROW) {
        info.names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        info.types << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
    }
    sqlite3_finalize(st);
    return info;
}

bool hasRows(sqlite3* db, const QString& table) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(table)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        kz::raiseError(3000 + sqlite3_errcode(db), text);
    }
    const bool any = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return any;
}

bool editable(kz::KzDataGrid& g, int c) {
    auto col = g.Columns(c);
    return col.Visible() && !col.Locked();
}

// Switches a grid's painting off for the span of a sort.
struct NoRedraw {
    // A QPointer turns null if the grid is destroyed meanwhile, so the destructor then leaves it
    // alone.
    QPointer<kz::KzDataGrid> grid;
    bool was = true;
    explicit NoRedraw(kz::KzDataGrid* g) : grid(g) {
        if (grid) {
            was = grid->updatesEnabled();
            grid->setUpdatesEnabled(false);
        }
    }
    ~NoRedraw() {
        // Puts back the earlier state rather than true, so a grid whose painting was already off
        // stays off.
        if (grid) grid->setUpdatesEnabled(was);
    }
};

}  // namespace

// ---- KZSUBOR -----------------------------------------------------------------------------------

void KZSUBOR::SubControl(kz::KzDataGrid* grid) {
    m_grid = grid;
    const int n = grid ? grid->Cols() : 0;
    // One entry more than the grid has columns, so without a grid column 0 still passes the range
    // check in Reorder.
    m_indexed = QVector<bool>(n + 1, false);
    m_descending = QVector<bool>(n + 1, false);
}

// Without an order the remembered direction is used; each sort then flips it for the next call.
// Order 1 thus sorts descending, and a following call without an order sorts ascending. An empty
// table returns before the flip.
int16_t KZSUBOR::Reorder(int column, std::optional<int> order) {
    if (column < 0 || column >= m_descending.size()) kz::raiseError(9, QStringLiteral("Subscript out of range"));
    if (order) {
        if (*order == 0) m_descending[column] = false;
        else if (*order == 1) m_descending[column] = true;
        else kz::raiseError(5, QStringLiteral("Invalid procedure call or argument"));
    }
    if (!m_db || m_table.isEmpty() || !hasRows(m_db, m_table)) return 0;
    const TableInfo info = tableInfo(m_db, m_table);
    // Grid column c is table field c + 1, because field 0 holds the line number being rewritten.
    if (column + 1 >= info.names.size()) kz::raiseError(9, QStringLiteral("Subscript out of range"));
    // A memo is never a sort key.
    if (info.types[column + 1].contains(QLatin1String("MEMO"))) return 0;

    NoRedraw noRedraw(m_grid);
    const QString table = quoted(m_table);
    const QString field = quoted(info.names[column + 1]);
    const QString line = quoted(info.names[0]);
    if (!m_indexed[column]) {
        // Index names are per database in SQLite, so the table's name is part of it.
        run(m_db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                      .arg(quoted(m_table + QLatin1Char(' ') + info.names[column + 1]), table, field));
        m_indexed[column] = true;
    }
    const bool descending = m_descending[column];
    m_descending[column] = !descending;
    // Walk the records in the column's order (ties in the order they were added) and number
    // them from 0; descending walks the same order from the last record to the first.
    const QString dir = descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    run(m_db, QStringLiteral("SAVEPOINT kzsubor"));
    try {
        // With b, a, b in rowids 1, 2, 3, ascending numbers them 1, 0, 2 and descending 1, 2, 0.
        // Rowid takes the same direction as the field, which makes the two orders exact mirrors.
        run(m_db, QStringLiteral("UPDATE %1 SET %2 = o.n FROM (SELECT rowid AS r, row_number() OVER "
                                 "(ORDER BY %3 %4, rowid %4) - 1 AS n FROM %1) AS o WHERE %1.rowid = o.r")
                      .arg(table, line, field, dir));
        run(m_db, QStringLiteral("RELEASE kzsubor"));
    } catch (...) {
        // ROLLBACK TO undoes the numbering but leaves the savepoint open, so RELEASE has to
        // follow.
        sqlite3_exec(m_db, "ROLLBACK TO kzsubor; RELEASE kzsubor", nullptr, nullptr, nullptr);
        throw;
    }
    return 0;
}

// ---- KZ_GRIDS ----------------------------------------------------------------------------------

namespace KZ_GRIDS {

// Bookmarks decide when both are present, whatever the row numbers say. Otherwise the numbers do,
// and the flag makes row 0 count as changed even if it was row 0 before.
bool IsRowChanged(const QVariant& currentBookmark, const QVariant& previousBookmark, int currentRow,
                  int previousRow, bool flag) {
    if (currentBookmark.isNull() || previousBookmark.isNull())
        return currentRow != previousRow || (currentRow == 0 && flag);
    return currentBookmark.toString() != previousBookmark.toString();
}

// Sets 3 for a click above the current row and 2 for one left of the current cell in the same row.
// A code already set, or a click elsewhere, is left as it is.
void ClassifyClickPosition(kz::KzDataGrid& grid, int16_t& code, int x, int y) {
    const int row = grid.RowContaining(y);
    if (row < 0) return;
    const int col = grid.ColContaining(x);
    if (row < grid.Row() && code == 0) code = 3;
    else if (row == grid.Row() && code == 0 && col >= 0 && col < grid.Col()) code = 2;
}

// Direction 1 searches right and 2 left, starting with the current column itself. From row 4, with
// nothing editable to the right, 1 gives the first editable column and row 5. Column stays -1 if
// none is found, and direction is reset to 0 in every case.
void FindNextEditableCell(kz::KzDataGrid& grid, int16_t& direction, int& column, int& row, const QStringList& columns) {
    const int cols = grid.Cols();
    const int start = std::max(grid.Col(), 0);
    row = grid.Row();
    column = -1;
    if (direction == 1) {
        for (int c = start; c < cols && column < 0; ++c)
            if (editable(grid, c)) column = c;
        if (column < 0) {
            if (grid.Row() > grid.Rows()) {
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
                // No row lies above the first, so both row and column come back as -1.
                row = -1;
            }
        }
    }
    direction = 0;
}

void SelectAllText(QLineEdit* control) {
    if (control) control->setSelection(0, static_cast<int>(control->text().size()));
}

// The bookmark is set first because the row and its top are read from the grid afterwards. A row
// at 100 that belongs at 40, with height 20, scrolls by 3.
void RestoreRowPosition(kz::KzDataGrid& grid, const QVariant& bookmark, int top) {
    grid.Bookmark(bookmark);
    if (top < 0 || grid.Row() < 0) return;
    const int height = std::max(1, grid.RowHeightOf(grid.Row()));
    const int n = qRound(static_cast<double>(grid.RowTop(grid.Row()) - top) / height);
    if (n != 0) grid.Scroll(n);
}

// Returns the number of style sets, not -1, when the name is not found.
int FindStyleSet(kz::KzDataGrid& grid, const QString& name) {
    for (int i = 0; i < grid.StyleSetCount(); ++i)
        if (grid.StyleSetAt(i)->name == name) return i;
    return grid.StyleSetCount();
}

// The column's own style set name only tells whether it has one; the font is read from the set
// named after the column, SC4 for column 4.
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
    // Assigned last, so the column uses its SC set and GetColumnFontAttribute no longer finds its
    // name empty.
    grid.Columns(column).StyleSet(name);
}

void SetFontCharset(QWidget*, int) {}

}  // namespace KZ_GRIDS
