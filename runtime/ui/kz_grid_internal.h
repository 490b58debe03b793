#pragma once
// What the parts of the data grid share and nothing outside them uses: the lines a scroll asks
// the window's loader for, and the headers, scroll-bar pictures and cell editor the view is put
// together from. Only the grid's .cpp files include it.
#include <QtGlobal>

class QAbstractScrollArea;
class QHeaderView;
class QStyledItemDelegate;
class QWidget;

namespace kz {

class KzDataGrid;

namespace grid {

// The lines a scroll past the last one loaded asks the window's loader for.
inline constexpr int PageRowsAsked = 50;

// A header that measures each of its labels once (kz_grid_bars.cpp).
QHeaderView* newHeader(Qt::Orientation orientation, QWidget* parent);
// The view's two scroll bars drawn at rest from kept pictures (kz_grid_bars.cpp).
void keepScrollBarPictures(QAbstractScrollArea* view);
// The grid's cell editor, which also draws its plain cells (kz_grid_editor.cpp).
QStyledItemDelegate* newCellEditor(KzDataGrid* grid);

}  // namespace grid

}  // namespace kz
