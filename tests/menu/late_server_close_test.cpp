// A record window closed with a cell of its line grid being typed into, against a database server
// that answers late (each answer held some 50 ms, as across a town's network), while the clerk
// activates another window of the program during the close's waits (the activation is not held as
// a click is): no box, the window closes whole, and nothing of the line typed is written.
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_grid.h"
#include "platform/ini/ini_file.h"
#include "platform/kzdata/kzdata.h"
#include "tests/harness/kztest.h"
#include "tests/harness/late_server.h"
#include "tests/harness/panels.h"
#include "tests/menu/line_grid.h"
#include "tests/menu/window_entries.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

using kztest::boxes;
using namespace windowentries;

constexpr int AnswerDelayMs = 50;

// While the database waits for the server, another window is made the active one, then the window
// closing again at the next wait, and so on: each switch is a focus the cell editor loses or gets
// back in the middle of the close.
class ActivationsDuringWaits : public QObject {
public:
    ActivationsDuringWaits(QWidget* closing, QWidget* other) : m_closing(closing), m_other(other) {
        m_tick.setInterval(2);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            if (!kzdata::KZ_DB_WaitsForServer() || !m_closing || !m_other) return;
            QWidget* next = QApplication::activeWindow() == m_other ? m_closing.data() : m_other.data();
            if (next == m_closing && !m_closing->isVisible()) return;
            next->activateWindow();
            QApplication::setActiveWindow(next);
            ++switches;
        });
        m_tick.start();
    }
    int switches = 0;

private:
    QPointer<QWidget> m_closing, m_other;
    QTimer m_tick;
};

// Takes up the window the entry opens: a cell of its new line typed into, then the close box.
class LateCloser : public EntryWalk {
public:
    LateCloser(const Entry& entry, QWidget* other) : EntryWalk(entry), m_other(other) {}

    QString window;
    QStringList steps;
    QStringList rowsBefore, rowsAfter;
    int switches = 0;

private:
    void takeUp(const QPointer<QWidget>& w) override {
        if (!window.isEmpty()) return;
        kztest::settle(2);
        window = w->objectName();
        const QPointer<kz::KzDataGrid> grid = w->findChild<kz::KzDataGrid*>();
        if (!grid) return fault(window + QStringLiteral(" has no line grid"));
        if (!editCell(w, grid, true)) return fault(window + QStringLiteral(": no cell of the new line took typing"));
        QTest::keyClicks(grid->ActiveCell(), QStringLiteral("1"));
        kztest::settle(1);
        rowsBefore = kztest::everyRowDigests();
        {
            ActivationsDuringWaits activations(w, m_other);
            QCloseEvent event;
            QCoreApplication::sendEvent(w->windowHandle(), &event);
            kztest::settle(3);
            switches = activations.switches;
        }
        steps << (shown(w) ? QStringLiteral("stayed open") : QStringLiteral("closed"));
        rowsAfter = kztest::everyRowDigests();
        if (shown(w)) closeAnyway(w);
    }

    QPointer<QWidget> m_other;
};

class LateServerClose : public DemoWindowsBehindARelay {
protected:
    void SetUp() override {
        DemoWindowsBehindARelay::SetUp();
        if (HasFatalFailure()) return;
        // The program's connection goes through the relay from its next connect on.
        connectThroughTheRelay(true);
    }
};

TEST_F(LateServerClose, ARecordWindowClosedWithACellBeingTypedWhileAnotherWindowIsActivatedClosesWithNothingWritten) {
    const std::vector<Entry> entries = windowEntries(c);
    kztest::CallerWindow clerk;
    QWidget other;
    other.setObjectName(QStringLiteral("ANOTHER"));
    other.resize(200, 100);
    other.show();
    for (const char* name : {"TDECTRN02A", "TDECTRN02B", "TCADTRN04", "TCADTRN04KZ"}) {
        const QString window = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const Entry& e) { return e.name.startsWith(window + QStringLiteral(" (")); });
        ASSERT_NE(entry, entries.end()) << "no entry opens " << name;
        kztest::HangGuard hang("a record window closed against a late server", 120);
        boxes().clear();
        kztest::focus(clerk.field);
        m_server->setAnswerDelay(AnswerDelayMs);
        const int heldBefore = m_server->answersHeld();
        LateCloser walker(*entry, &other);
        entry->open(walker.faults);
        kztest::settle(2);
        walker.finish();
        m_server->setAnswerDelay(0);
        EXPECT_EQ(walker.window, window);
        EXPECT_EQ(walker.steps, QStringList{"closed"});
        EXPECT_GT(walker.switches, 0) << "no other window was activated while the close waited";
        EXPECT_GT(m_server->answersHeld(), heldBefore) << "the program did not work through the late server";
        EXPECT_EQ(walker.rowsAfter, walker.rowsBefore) << "the close wrote something";
        for (const kztest::RecordedBox& box : boxes().boxes())
            EXPECT_FALSE(box.text.contains(QLatin1String("Error"))) << box.text.toStdString();
        EXPECT_TRUE(walker.faults.isEmpty()) << walker.faults.join("; ").toStdString();
    }
}

}  // namespace
