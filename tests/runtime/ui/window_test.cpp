// The window base's modal display protocol and its place in the program's open-object counter.
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/ui/kz_window.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

// A window that closes itself from the event loop once it is shown.
class Probe : public kz::KzWindow {
public:
    using kz::KzWindow::KzWindow;
    bool allowClose = true;
    bool failClosing = false;    // the close question raises an error
    bool failUnloading = false;  // the unload work raises an error
protected:
    bool queryUnload() override {
        if (failClosing) kz::raiseError(1055, "cannot ask");
        return allowClose;
    }
    void onUnload() override {
        if (failUnloading) kz::raiseError(1055, "cannot clean up");
        if (onUnloadHook) onUnloadHook();
    }

public:
    std::function<void()> onUnloadHook;
};

// Hands every event that reaches the objects it watches to a function, and lets it go on.
class EventSpy : public QObject {
public:
    explicit EventSpy(std::function<void(QObject*, QEvent*)> seen) : m_seen(std::move(seen)) {}
    void watch(QObject* o) { o->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        m_seen(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_seen;
};

TEST(ModalDisplay, NestedModalWindowsDisableTheirCallersAndGiveThemBack) {
    kztest::MainHolds mainHolds;  // as Main holds it
    kztest::CallerWindow caller;
    ASSERT_EQ(QApplication::activeWindow(), &caller.window);

    Probe outer, inner;
    outer.setObjectName("OUTER");
    inner.setObjectName("INNER");
    QStringList log;
    kztest::whenIdle([&] {
        log << QString("outer shown, caller enabled=%1").arg(caller.isEnabled());
        QApplication::setActiveWindow(&outer);
        kztest::whenIdle([&] {
            log << QString("inner shown, outer enabled=%1, count=%2").arg(outer.isEnabled()).arg(KZ_DISP_MOD::OpenObjectCount);
            // The outer window is asked to close first; its wait must still end only after the inner one.
            outer.close();
            kztest::whenIdle([&] { inner.close(); }, 20);
        });
        inner.displayModal();
        log << QString("inner returned, outer enabled=%1").arg(outer.isEnabled());
    });
    outer.displayModal();
    log << QString("outer returned, caller enabled=%1").arg(caller.isEnabled());
    EXPECT_EQ(log, (QStringList{"outer shown, caller enabled=0", "inner shown, outer enabled=0, count=3",
                                "inner returned, outer enabled=1", "outer returned, caller enabled=1"}));
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
    EXPECT_TRUE(outer.isUnloaded());
}

TEST(ModalDisplay, RefusedCloseKeepsWaitingAndFrameWindowsAreNotDisabled) {
    kztest::MainHolds mainHolds;
    QWidget frame;
    frame.setObjectName("MainForm");
    frame.show();
    QApplication::setActiveWindow(&frame);
    Probe w;
    int tries = 0;
    w.allowClose = false;
    kztest::whenIdle([&] {
        EXPECT_TRUE(frame.isEnabled());
        ++tries;
        w.close();  // refused
        kztest::whenIdle([&] {
            ++tries;
            w.allowClose = true;
            w.close();
        }, 10);
    });
    w.displayModal();
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

TEST(ModalDisplay, LastWindowClosingEndsTheProgram) {
    auto* w = new kz::KzWindow;
    w->displayModeless();
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
    EXPECT_PROGRAM_ENDS(w->unload());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 0);
    kztest::settle();
}

// A modal window (a panel) that opens a window beside the others and closes: the window it
// opened is the one the clerk sees and types into, not the caller the panel gives back.
TEST(ModalDisplay, AWindowOpenedByAModalWindowIsTheActiveOneAfterItCloses) {
    kztest::MainHolds mainHolds;
    kztest::CallerWindow caller;
    Probe panel;
    panel.setObjectName("PANEL");
    auto* opened = new Probe;
    opened->setObjectName("OPENED");
    QPointer<Probe> openedAlive(opened);
    kztest::whenIdle([&] {
        QApplication::setActiveWindow(&panel);
        opened->displayModeless();
        panel.close();
    });
    panel.displayModal();
    kztest::settle(5);
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), opened);

    // Once the window it opened has gone too, a modal window's unload gives its caller the focus.
    opened->unload();
    kztest::settle(3);
    kztest::focus(caller.field);
    Probe second;
    kztest::whenIdle([&] { second.close(); });
    second.displayModal();
    kztest::settle(3);
    EXPECT_EQ(QApplication::activeWindow(), &caller.window);
    EXPECT_FALSE(openedAlive);  // a modeless window deletes itself when it unloads
}

// A modal window (a search) that opened a window beside it (a register), which the clerk worked in
// and then came back from to close the search: the clerk goes back to the window that called the
// search, and the register stays open and usable beside it.
TEST(ModalDisplay, AModalWindowClosedAfterTheClerkCameBackToItGivesTheFocusToItsCaller) {
    kztest::MainHolds mainHolds;
    kztest::CallerWindow caller;
    Probe search;
    search.setObjectName("SEARCH");
    auto* registerWindow = new Probe;
    registerWindow->setObjectName("REGISTER");
    auto* name = new QLineEdit(registerWindow);
    QPointer<Probe> opened(registerWindow);
    kztest::whenIdle([&] {
        QApplication::setActiveWindow(&search);
        registerWindow->displayModeless();
        kztest::settle(3);
        kztest::focus(name);  // the clerk works in the register
        kztest::settle(3);
        QApplication::setActiveWindow(&search);  // and comes back to the search to close it
        kztest::settle(3);
        search.close();
    });
    search.displayModal();
    kztest::settle(5);
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), &caller.window);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->isEnabled());
    opened->unload();
    kztest::settle(3);
}

// What the caller is given as a modal window closes (its input back, the activation, the focus,
// the display's return) may ask for the window again: a slot, a timer or a focus-in of the caller
// that loads it. Until the close has ended, such a load does nothing: the window is counted out
// once, the display returns, and the window opens again afterwards as a new one.
TEST(ModalDisplay, ALoadAskedByTheCallerWhileTheWindowClosesDoesNothingAndTheWindowOpensAgainAfterwards) {
    kztest::MainHolds mainHolds;
    kztest::CallerWindow caller;
    Probe w;
    w.setObjectName("SEARCH");
    bool closing = false;  // from the window's own unload work to the end of the close
    QStringList asked;     // what asked for a load while it closed
    w.onUnloadHook = [&] { closing = true; };
    bool closedTwice = false;  // the clerk had to close it again
    const auto askLoad = [&](const QString& what) {
        if (!closing || closedTwice) return;
        asked << what;
        w.load();
    };
    QObject::connect(&w, &kz::KzWindow::unloaded, &caller.window, [&] {
        askLoad("the display's return");
        closing = false;  // the rest of the close counts the window out
    });
    EventSpy spy([&](QObject*, QEvent* event) {
        if (event->type() == QEvent::EnabledChange && caller.window.isEnabled()) askLoad("the caller's input back");
        if (event->type() == QEvent::FocusIn) askLoad("the caller's focus-in");
        if (event->type() == QEvent::WindowActivate) askLoad("the caller's activation");
    });
    spy.watch(&caller.window);
    spy.watch(caller.field);
    // A close that did not end (the window counted in again under it) would keep the display
    // waiting: the clerk's second close ends it, and the test fails.
    QTimer second;
    second.setSingleShot(true);
    QObject::connect(&second, &QTimer::timeout, &w, [&] {
        if (!w.isLoaded()) return;
        closedTwice = true;
        w.unload();
    });
    kztest::whenIdle([&] {
        w.close();
        second.start(2000);
    });
    w.displayModal();
    const int16_t countAfterTheClose = KZ_DISP_MOD::OpenObjectCount;
    second.stop();
    kztest::settle(3);
    EXPECT_FALSE(asked.isEmpty()) << "nothing asked for a load while the window closed";
    EXPECT_FALSE(closedTwice) << "the display went on waiting after the close: " << asked.join(", ").toStdString();
    EXPECT_EQ(countAfterTheClose, 1);
    EXPECT_FALSE(w.isLoaded());
    EXPECT_TRUE(caller.isEnabled());
    // It opens and closes again as a new one, counted in and out once.
    int16_t countWhileShown = 0;
    kztest::whenIdle([&] {
        countWhileShown = KZ_DISP_MOD::OpenObjectCount;
        w.close();
    });
    w.displayModal();
    EXPECT_EQ(countWhileShown, 2);
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
    EXPECT_FALSE(w.isLoaded());
}

// A display entry of a window already shown brings it up and activates it (it is not opened a
// second time).
TEST(ModalDisplay, ADisplayOfAWindowAlreadyShownRaisesAndActivatesIt) {
    kztest::MainHolds mainHolds;
    auto* shown = new Probe;
    shown->setObjectName("SHOWN");
    shown->displayModeless();
    kztest::settle(3);
    kztest::CallerWindow other;  // takes the activation
    kztest::settle(3);
    ASSERT_EQ(QApplication::activeWindow(), &other.window);
    shown->showMinimized();
    kztest::settle(3);
    shown->displayModeless();
    kztest::settle(3);
    EXPECT_EQ(QApplication::activeWindow(), shown);
    EXPECT_FALSE(shown->isMinimized());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 2);  // loaded once
    // By name, as the display entries of the frames ask for it.
    QApplication::setActiveWindow(&other.window);
    kztest::settle(3);
    EXPECT_TRUE(kz::KzWindow::RaiseShown("SHOWN"));
    kztest::settle(3);
    EXPECT_EQ(QApplication::activeWindow(), shown);
    EXPECT_FALSE(kz::KzWindow::RaiseShown("NOTSHOWN"));
    shown->unload();
    kztest::settle(3);
    EXPECT_FALSE(kz::KzWindow::RaiseShown("SHOWN"));
}

TEST(ErrorTrap, AFailingCloseKeepsTheWindowAndAFailingUnloadStillUnloadsIt) {
    kztest::MainHolds mainHolds;
    kztest::CallerWindow caller;
    Probe w;
    w.failClosing = w.failUnloading = true;
    bool openAfterFailedQuestion = false;
    kztest::whenIdle([&] {
        w.close();
        openAfterFailedQuestion = w.isVisible() && !w.isUnloaded() && !caller.isEnabled();
        w.failClosing = false;
        w.close();
    });
    w.displayModal();
    EXPECT_TRUE(openAfterFailedQuestion);
    EXPECT_EQ(kztest::boxes().texts(), (QStringList{"cannot ask", "cannot clean up"}));
    // The unload went on: the display returned, the caller has its input back, the count is down.
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

// What reaches a window while it unloads: its own control's leaving (a cell editor hidden as the
// window lets its table go), whose error box waits for the clerk, and meanwhile a second close, an
// unload asked for again, a key and a timer. The unload runs once, the window leaves the counter
// once, and nothing else of it runs; the other windows keep their count and the program goes on.
TEST(ErrorTrap, AWindowUnloadsOnceAndRunsNothingElseWhatEverReachesItWhileItUnloads) {
    kztest::MainHolds mainHolds;  // as Main holds it
    kztest::CallerWindow caller;
    auto* other = new Probe;  // a window open beside it, as the main menu or an invoice
    other->displayModeless();
    Probe w;
    auto* field = new QLineEdit(&w);
    int unloads = 0;
    QStringList ran;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &w, w.trapped([&] { ran << "timer"; }));
    w.onUnloadHook = [&] {
        ++unloads;
        timer.start();
        // The control the unload takes away raises an error through the window's own trap; the
        // error box waits for the clerk, with the events running.
        kz::KzWindow::runTrappedIn(field, [&] { ran << "field"; kz::raiseError(9, "Subscript out of range"); });
        kz::raiseError(9, "Subscript out of range");
    };
    bool answered = false;
    kztest::boxes().answerWith([&](const kz::MessageBoxRequest&) {
        if (answered) return int(kz::mb::Ok);
        answered = true;
        QCoreApplication::processEvents();
        w.close();
        w.unload();
        if (w.runTrapped([&] { ran << "entry"; }) == 0) ran << "entry finished";
        return int(kz::mb::Ok);
    });
    kztest::whenIdle([&] { w.close(); });
    EXPECT_PROGRAM_GOES_ON(w.displayModal());
    kztest::settle(3);
    timer.stop();
    EXPECT_EQ(unloads, 1);
    ran.removeDuplicates();
    EXPECT_TRUE(ran.isEmpty()) << ran.join(", ").toStdString();
    // The error of its own unload work is told, once; the unload went on.
    EXPECT_EQ(kztest::boxes().texts(), QStringList{"Error No.  9 : Subscript out of range"});
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 2);
    // Shown again, it opens and closes as a new one.
    w.onUnloadHook = [&] { ++unloads; };
    kztest::whenIdle([&] { w.close(); });
    w.displayModal();
    EXPECT_EQ(unloads, 2);
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 2);
    other->unload();
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

TEST(ErrorTrap, ErrorsOfAnEntryPointAreTheHandlersAnd438IsNotAvailable) {
    kz::KzWindow w;
    auto* child = new QLineEdit(&w);
    struct Case {
        int number;
        int16_t code;
        QString shown;
    };
    const Case cases[] = {
        {0, 0, {}},
        {kz::err::NoSuchMethod, kz::err::NoSuchMethod, "Não disponível"},
        {kz::err::PathNotFound, -10, {}},
        {1055, 1055, "library gone"},
        {13, 13, "Error No.  13 : library gone"},
    };
    for (const Case& c : cases) {
        kztest::boxes().clear();
        const auto body = [&] {
            if (c.number) kz::raiseError(c.number, "library gone");
        };
        EXPECT_EQ(w.runTrapped(body), c.code) << c.number;
        // A control's way in finds its window's trap.
        EXPECT_EQ(kz::KzWindow::runTrappedIn(child, body), c.code) << c.number;
        const QStringList expected = c.shown.isEmpty() ? QStringList() : QStringList{c.shown, c.shown};
        EXPECT_EQ(kztest::boxes().texts(), expected) << c.number;
    }
    // A window that must not go on after a failure ends the program after the message.
    kztest::boxes().clear();
    w.setErrorsEndProgram(true);
    try {
        w.runTrapped([] { kz::raiseError(75, "Path/File access error"); });
        ADD_FAILURE() << "the program went on";
    } catch (const kz::ProgramEnded& end) {
        EXPECT_NE(end.exitCode, 0);
    }
    EXPECT_EQ(kztest::boxes().texts(), QStringList{"Error No.  75 : Path/File access error"});
    EXPECT_EQ(w.runTrapped([] {}), 0);
}

// While a statement waits for the server, no window logic runs from the events handled meanwhile:
// work with nothing to answer waits for the end of the wait, that of a window shown during the
// wait too, and an entry of a window asked for anyway does not run and is told as a fault of the
// program, whose windows go on.
TEST(ErrorTrap, NoWindowLogicRunsFromTheEventsOfAStatementsWait) {
    kz::KzWindow there;
    there.setObjectName("THERE");
    there.show();
    kz::KzWindow shownDuringTheWait;
    shownDuringTheWait.setObjectName("SHOWN");
    auto* box = new QLineEdit(&shownDuringTheWait);
    QStringList log;
    int16_t entry = 0, controlsEntry = 0;
    kztest::whileAStatementWaits([&] {
        shownDuringTheWait.show();
        for (kz::KzWindow* w : {&there, &shownDuringTheWait})
            kz::runUnlessHeld(w, [&log, w] { log << "work of " + w->objectName(); });
        entry = there.runTrapped([&] { log << "entry"; });
        controlsEntry = kz::KzWindow::runTrappedIn(box, [&] { log << "control's entry"; });
        log << "events handled";
    });
    EXPECT_EQ(log, QStringList{"events handled"});
    EXPECT_EQ(entry, -10);
    EXPECT_EQ(controlsEntry, -10);
    const QStringList faults = kztest::takeProgramFaults();
    ASSERT_EQ(faults.size(), 2);
    for (const QString& f : faults) EXPECT_TRUE(f.contains("asked for while a statement waits")) << f.toStdString();
    kztest::settle();
    EXPECT_EQ(log, QStringList({"events handled", "work of THERE", "work of SHOWN"}));
    EXPECT_TRUE(kztest::boxes().boxes().empty());
    EXPECT_EQ(there.runTrapped([&] { log << "entry"; }), 0);
    EXPECT_EQ(log.last(), "entry");
}

}  // namespace
