#pragma once
// Driving list windows: act on a list once it is shown, read its grid, press its buttons.
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_grid.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>

namespace kztest {

// Runs act on the list of that name as soon as it is shown (its start has run).
inline void whenListShown(const QString& name, std::function<void(kz::ListWindow&)> act) {
    whenShown(name, [name, act = std::move(act)] {
        if (kz::ListWindow* w = kz::ListWindow::Find(name)) act(*w);
        else ADD_FAILURE() << name.toStdString() << " is shown but is no list";
    });
}

template <typename T = QWidget>
T* control(kz::ListWindow& w, const char* name) {
    T* c = find<T>(&w, name);
    EXPECT_TRUE(c) << "no control " << name << " in " << w.objectName().toStdString();
    return c;
}

inline void press(kz::ListWindow& w, const char* button) { click(control<QPushButton>(w, button)); }

// Picks the entry of a drop-down list by its caption, as a user's click does.
inline void pickEntry(kz::ListWindow& w, const char* list, const QString& caption) {
    auto* box = control<QComboBox>(w, list);
    focus(box);
    box->setCurrentIndex(box->findText(caption));
    Q_EMIT box->activated(box->currentIndex());
    settle();
}

// The texts of one grid column, line by line.
inline QStringList gridColumn(kz::ListWindow& w, int c) {
    QStringList out;
    for (int r = 0; r < w.grid()->Rows(); ++r) out << w.grid()->gridModel()->text(r, c);
    return out;
}

inline QStringList gridCaptions(kz::ListWindow& w) {
    QStringList out;
    for (int c = 0; c < w.grid()->Cols(); ++c) out << w.grid()->gridModel()->column(c).caption;
    return out;
}

inline void clickHeading(kz::ListWindow& w, int c) {
    QHeaderView* h = w.grid()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 5, 5));
    settle();
}

}  // namespace kztest
