#pragma once
// The clerk at a record window's line grid: the record whose lines it holds brought to the screen,
// and a cell of a line opened for typing as the clerk opens it, with clicks.
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "tests/harness/kztest.h"
#include "tests/menu/window_entries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <optional>

namespace windowentries {

inline QPoint cellCentre(kz::KzDataGrid* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// A record window's lines come with its record: the clerk brings the last one (">|") to the
// screen first.
inline void showARecord(QWidget* window) {
    if (!qobject_cast<kz::RecordWindow*>(window)) return;
    auto* last = window->findChild<QPushButton*>(QStringLiteral("Btn_last1"));
    if (!last || !last->isVisible() || !last->isEnabled()) return;
    activate(window);
    kztest::click(last);
    kztest::settle(2);
}

// The line grid's cell, in use: the clerk clicks the cell, and clicks it again to open its
// editor, in the first column that takes typing.
inline bool editCell(QWidget* window, kz::KzDataGrid* grid, bool newLine) {
    const QPointer<kz::KzDataGrid> g(grid);
    showARecord(window);
    if (!g || !shown(window) || !g->isEnabled()) return false;
    const int row = newLine ? g->Rows() : 0;
    if ((newLine && !g->gridModel()->allowAddNew()) || (!newLine && g->Rows() == 0)) return false;
    // A line's cells open to typing as the line becomes the current one (its key may stay locked).
    std::optional<int> column = KZ_AXFUN::FirstEditableColumn(*g);
    for (int step = 0; step < 2 && column; ++step) {
        g->scrollTo(g->model()->index(row, *column));
        activate(window);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, row, *column));
        kztest::settle(2);
        if (!g || !shown(window) || g->Row() != row) return false;
        column = KZ_AXFUN::FirstEditableColumn(*g);
        if (column && g->Col() == *column) break;
    }
    if (!column || g->Col() != *column) return false;
    // A click on the current cell opens its editor once the time of a double click has passed.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, row, *column));
    QElapsedTimer waited;
    waited.start();
    while (g && shown(window) && !g->EditActive() && waited.elapsed() < 10 * QApplication::doubleClickInterval())
        kztest::settle(1);
    return g && g->EditActive();
}

}  // namespace windowentries
