#pragma once
// What the tests of the clerk's input held while the program works share: a window with one box,
// a watch over a message box the keys never reach, and the middle of work that reads the keys.
#include "runtime/core/kz_inputhold.h"
#include "tests/harness/kztest.h"
#include "tests/harness/type_ahead.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace inputhold {

using kztest::TypeAhead;

// A window of its own with one box, shown and made the active one (as the window system makes a
// window the clerk works in), beside the others, so that a click aimed at it reaches it.
struct BoxWindow {
    QWidget window;
    QLineEdit* box;
    explicit BoxWindow(const char* name) : box(new QLineEdit(&window)) {
        static int placed = 0;
        window.setObjectName(name);
        window.setGeometry(20 + 240 * (placed % 4), 40 + 120 * (placed / 4 % 4), 200, 60);
        ++placed;
    }
    void showActive() {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        kztest::settle(2);
    }
};

// A message box still up after a while is closed, noted in what happened: a box the keys typed
// ahead never reached would keep the test waiting.
struct BoxWatch {
    QStringList& happened;
    QTimer timer;
    explicit BoxWatch(QStringList& h) : happened(h) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                happened << "the box was still up";
                box->close();
            }
        });
        timer.start(3000);
    }
};

// The events run from the middle of work until every piece the clerk sent has been read: by the
// events a command lets run (a pump of its own), or by a statement's wait for the server.
inline void readInAPump(const TypeAhead& clerk) {
    while (!clerk.allRead()) {
        kz::handlePendingEvents();
        QThread::msleep(2);
    }
}
inline void readInAStatementsWait(const TypeAhead& clerk) {
    while (!clerk.allRead()) kztest::whileAStatementWaits([] {}, 30);
}

}  // namespace inputhold
