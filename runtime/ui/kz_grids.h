#pragma once
// Grid helpers of the windows with editable line grids (KZ_GRIDS) and the grid reorder class
// (KZSUBOR), which sorts a grid's scratch table by a column by renumbering its "KZ SF LINE".
#include "runtime/ui/kz_grid.h"

#include <QPointer>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <memory>
#include <optional>

class QLineEdit;
class QWidget;
namespace kz {
class ScratchDb;
}

// Sorts the lines of a grid's scratch table by the column whose heading was clicked: the first
// click on a column ascending, the next descending, and so on, each column with its own state;
// the lines are renumbered 0, 1, 2, ... in the new order. Line counts are full-width integers, so
// a table of any size can be sorted. The grid is handed the new order at once; the numbers (and
// the line index, rebuilt after them) are written once the grid has shown the sorted rows, or
// before anything else reads or writes the scratch database, whichever comes first. Each sorted
// column gets an index on the table, built then too after its first sort, so that the next sorts
// of it read in order instead of sorting again.
class KZSUBOR {
public:
    // The grid whose headings are clicked; sizes the per-column flags to its columns.
    void SubControl(kz::KzDataGrid* grid);
    // The scratch database and the table in it.
    void SubBase(kz::ScratchDb* db) { m_db = db; }
    void SubTName(const QString& table) { m_table = table; }

    // Renumbers the table's lines in the order of the column (field column + 1). With an order,
    // 0 sorts ascending and 1 descending; any other order is error 5. An empty table or a memo
    // column changes nothing. The window then makes the grid read its rows again (ReBind).
    int16_t Reorder(int column, std::optional<int> order = std::nullopt);

    // Whether the column's next sort runs descending.
    bool descendingNext(int column) const { return column >= 0 && column < m_descending.size() && m_descending[column]; }
    // Whether the column has its index on the table yet.
    bool indexed(int column) const { return column >= 0 && column < m_state->indexed.size() && m_state->indexed[column]; }

private:
    // What a deferred index build may still find after the object is gone.
    struct State {
        QVector<bool> indexed;
    };
    QPointer<kz::KzDataGrid> m_grid;
    kz::ScratchDb* m_db = nullptr;
    QString m_table;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QVector<bool> m_descending;
};

namespace KZ_GRIDS {

// Whether the grid's row changed between two cell moves: with a null bookmark, by the row numbers
// (or row 0 with the flag set); otherwise by the bookmarks compared as texts.
bool IsRowChanged(const QVariant& currentBookmark, const QVariant& previousBookmark, int currentRow,
                  int previousRow, bool flag);

// Raises a move direction of 0 from the pointer's position (pixels of the cell area): a row above
// the current one gives 3, a column left of the current one in the current row gives 2.
void ClassifyClickPosition(kz::KzDataGrid& grid, int16_t& code, int x, int y);

// The next (direction 1) or previous (direction 2) editable cell from the current one; column -1
// when none. The direction is reset to 0. columns: the input columns a new row unlocks.
void FindNextEditableCell(kz::KzDataGrid& grid, int16_t& direction, int& column, int& row,
                          const QStringList& columns);

// Selects the whole text of the control (the grid's active cell), when there is one.
void SelectAllText(QLineEdit* control);

// Puts the grid on the bookmark and, with top >= 0, scrolls so that the row stands top pixels
// from the top of the cell area, as it stood before a refresh.
void RestoreRowPosition(kz::KzDataGrid& grid, const QVariant& bookmark, int top);

// The index of the style set of that name; the count when none.
int FindStyleSet(kz::KzDataGrid& grid, const QString& name);
// Font attributes of a column's own style set "SC<column>": 1 name, 2 size, 3 italic, 4 bold,
// 5 underline, 6 strike-through.
QVariant GetColumnFontAttribute(kz::KzDataGrid& grid, int column, int attribute);
void SetColumnFontAttribute(kz::KzDataGrid& grid, int column, int attribute, const QVariant& value);
// Character sets are a thing of the past in UTF-8: kept for its callers, does nothing.
void SetFontCharset(QWidget* control, int charset);

}  // namespace KZ_GRIDS
