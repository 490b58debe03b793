// The clerk types ahead while the program works: what the keyboard and the mouse give meanwhile
// waits for the work's end and then goes where it would have gone had the work taken no time, one
// piece at a time and in its order, after what the work set going; a window the work waits on in
// a loop of its own takes its input at once.
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_window.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"
#include "tests/harness/type_ahead.h"
#include "tests/runtime/core/input_hold_fixtures.h"

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

using kztest::TypeAhead;
using namespace inputhold;

TEST(TypeAhead, WhatIsTypedWhileTheWorkRunsItsEventsWaitsForTheWorksEndInAWindowTheWorkShowedToo) {
    struct Case {
        const char* what;
        std::function<void(const TypeAhead&)> readInTheMiddleOfTheWork;
    };
    const Case cases[] = {
        {"read by the events the work lets run", readInAPump},
        // Held by the statement's wait, then not handed on by the events the rest of the work lets
        // run, only once the work is done.
        {"read by a statement's wait, the work then letting its events run",
         [](const TypeAhead& clerk) {
             readInAStatementsWait(clerk);
             kz::handlePendingEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxWindow shown("SHOWN");
        // The work shows its window, which reads its rows while the clerk types into it.
        shown.showActive();
        TypeAhead clerk;
        clerk.into(&shown.window).type(QStringLiteral("22")).send();
        c.readInTheMiddleOfTheWork(clerk);
        shown.box->setText(QStringLiteral("16"));  // the work's own rows, written after what was read
        EXPECT_EQ(shown.box->text(), QStringLiteral("16")) << "the keys were taken in the middle of the work";
        EXPECT_TRUE(kz::clerksInputWaits());
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(shown.box->text(), QStringLiteral("1622"));
    }
}

// A held key goes to the window that has the keyboard when its turn comes: the window the work
// gave it to (had the server answered at once, the key would have come after that); but a click
// the clerk gave another window after the key took the keyboard at once (the window manager's
// doing), and the key typed before it stays with the window it was typed into.
TEST(TypeAhead, AHeldKeyGoesToTheWindowThatHasTheKeyboardWhenItsTurnComesUnlessTheClerkClickedAwayAfterIt) {
    for (const bool clickedAway : {false, true}) {
        SCOPED_TRACE(clickedAway ? "the clerk clicked another window after the key" : "the work gave the keyboard on");
        BoxWindow typedInto("TYPED"), shownByTheWork("SHOWN"), clicked("CLICKED");
        typedInto.showActive();
        clicked.showActive();
        typedInto.showActive();
        TypeAhead clerk;
        clerk.type(QStringLiteral("k"));
        if (clickedAway) clerk.click(clicked.box);
        clerk.send();
        readInAStatementsWait(clerk);
        if (!clickedAway) shownByTheWork.showActive();
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(typedInto.box->text(), clickedAway ? QStringLiteral("k") : QString());
        EXPECT_EQ(shownByTheWork.box->text(), clickedAway ? QString() : QStringLiteral("k"));
        EXPECT_EQ(clicked.box->text(), QString());
        if (clickedAway) {
            EXPECT_EQ(QApplication::focusWidget(), clicked.box);
        }
    }
}

// Keys typed right after an action that opens a window the caller then waits for, before the
// window system has made it the active one, are for that window (with a server that answers at
// once it would have been the active one by then): they go to it, whether they are read at once
// or while the work still reads the window's rows and the clerk, done, goes on to another window.
// The caller, which waits, takes no keys.
TEST(TypeAhead, KeysTypedForAWindowTheWorkOpenedGoToItBeforeItIsTheActiveOne) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "read while the work reads its rows, then a click on another window" : "read at once");
        BoxWindow caller("CALLER"), opened("OPENED"), elsewhere("ELSEWHERE");
        elsewhere.showActive();
        caller.showActive();
        TypeAhead clerk;
        {
            kz::InputHold work;
            // The caller waits for the window it opens, shown owned by it; the window system has
            // not made it the active one yet.
            caller.window.setEnabled(false);
            opened.window.winId();
            opened.window.windowHandle()->setTransientParent(caller.window.windowHandle());
            opened.window.show();
            opened.box->setFocus();
            kztest::settle(1);
            QApplication::setActiveWindow(&caller.window);
            ASSERT_FALSE(opened.window.isActiveWindow());
            clerk.into(&caller.window).type(QStringLiteral("15"));
            if (late) {
                clerk.into(nullptr).click(elsewhere.box).send();
                readInAStatementsWait(clerk);
            }
        }
        if (!late) clerk.send();
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(opened.box->text(), QStringLiteral("15")) << "the keys did not reach the window opened";
        EXPECT_EQ(caller.box->text(), QString());
        EXPECT_EQ(elsewhere.box->text(), QString());
    }
}

// Keys the window system gives the window left, read right after the program showed another one
// and before the window system made that one the active one, were typed for the window shown: the
// clerk's Return answered a box and opened it, and the digits after it are its own. Straight to the
// server as much as late, no first digit is lost to the window left, which went on taking keys;
// nor when the keys wait for the rows the window shown reads and the clerk, done, clicks the window
// left.
TEST(TypeAhead, KeysReadBeforeAWindowShownIsTheActiveOneAreForIt) {
    // The window manager's moment, and a busy machine's: the keys wait for it however long it is.
    for (const int activatedAfterMs : {60, 700}) {
        for (const bool late : {false, true}) {
            SCOPED_TRACE(late ? "read while the window shown reads its rows, then a click on the window left" : "read at once");
            SCOPED_TRACE("the window shown made the active one after " + std::to_string(activatedAfterMs) + " ms");
            BoxWindow left("LEFT"), opened("OPENED");
            left.showActive();
            TypeAhead clerk;
            {
                std::optional<kz::InputHold> work;
                if (late) work.emplace();
                // The window system here makes a window shown the active one at once; a real one does
                // it a moment later: the activation is given back to the window left, and the window
                // is told shown again, as it stands before the window manager gets round to it.
                opened.window.show();
                opened.box->setFocus();
                kztest::settle(1);
                QApplication::setActiveWindow(&left.window);
                QShowEvent shown;
                QCoreApplication::sendEvent(&opened.window, &shown);
                ASSERT_FALSE(opened.window.isActiveWindow());
                // The window manager makes the window shown the active one a moment later.
                QTimer::singleShot(activatedAfterMs, &opened.window, [&opened] { QApplication::setActiveWindow(&opened.window); });
                clerk.into(&left.window).type(QStringLiteral("15"));
                if (late) {
                    clerk.into(nullptr).click(left.box).send();
                    readInAStatementsWait(clerk);
                }
            }
            if (!late) clerk.send();
            ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
            EXPECT_EQ(opened.box->text(), QStringLiteral("15")) << "the keys did not wait for the window shown";
            EXPECT_EQ(left.box->text(), QString());
        }
    }
}

// Work the program's own events raise while a statement waits (a current cell moved, a field's
// focus) comes before the keys the clerk typed meanwhile: with an instant server it would have run
// before the next key was read.
TEST(TypeAhead, WorkTheProgramRaisesWhileTheClerksKeysWaitRunsBeforeThem) {
    BoxWindow w("WINDOW");
    w.showActive();
    QStringList log;
    QObject::connect(w.box, &QLineEdit::textEdited, w.box, [&log](const QString& text) { log << "typed " + text; });
    TypeAhead clerk;
    clerk.type(QStringLiteral("a")).send();
    // The work comes due once the key is held, whenever that is.
    bool raised = false;
    QTimer due;
    due.setInterval(1);
    QObject::connect(&due, &QTimer::timeout, w.box, [&] {
        if (raised || !kz::clerksInputWaits()) return;
        raised = true;
        kz::runAfterTheWait(w.box, [&log] { log << "work"; });
    });
    due.start();
    while (!raised) kztest::whileAStatementWaits([] {}, 30);
    due.stop();
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(log, QStringList({"work", "typed a"}));
}

// Input let go by the work and not yet handed on came first: a key the clerk gives meanwhile
// goes after it. A held click is handed on once, to the control under it, before what followed.
TEST(TypeAhead, HeldInputComesFirstAndEachPieceOnce) {
    BoxWindow w("WINDOW");
    auto* button = new QPushButton(QStringLiteral("Ok"), &w.window);
    button->setGeometry(0, 30, 80, 24);
    QStringList log;
    QObject::connect(button, &QPushButton::clicked, button, [&] { log << "clicked with " + w.box->text(); });
    w.showActive();
    TypeAhead clerk;
    clerk.type(QStringLiteral("ab")).click(button).send();
    readInAStatementsWait(clerk);
    // Given straight to the box before the program is back at its events.
    QTest::keyClick(w.box, Qt::Key_C);
    EXPECT_EQ(w.box->text(), QString());
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(log, QStringList{"clicked with ab"});
    EXPECT_EQ(w.box->text(), QStringLiteral("abc"));
}

// Work the program's events raised during a wait and not yet run when the wait ended came first
// too: a key the clerk gives before the program is back at its events goes after it, as it would
// have come after it had the server answered at once. A key the program presses itself goes at
// once, the work still waiting.
TEST(TypeAhead, WorkLetGoByAWaitRunsBeforeTheClerksNextKey) {
    BoxWindow w("WINDOW");
    w.showActive();
    QStringList log;
    QObject::connect(w.box, &QLineEdit::textEdited, w.box, [&log](const QString& text) { log << "typed " + text; });
    kztest::whileAStatementWaits([&] { kz::runAfterTheWait(w.box, [&log] { log << "work"; }); }, 30);
    ASSERT_TRUE(log.isEmpty());
    // Before the program is back at its events: a key the program sends itself (not the window
    // system's), then one of the clerk's, given straight to the box.
    QKeyEvent own(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QCoreApplication::sendEvent(w.box, &own);
    EXPECT_EQ(log, QStringList{"typed b"});
    QTest::keyClick(w.box, Qt::Key_A);
    EXPECT_EQ(log, QStringList({"typed b", "work", "typed ba"}));
    ASSERT_TRUE(kztest::settleUntilQuiet());
    EXPECT_EQ(log, QStringList({"typed b", "work", "typed ba"}));
}

// Each held piece is read after what the piece before it set going for the next round of the
// events: a box that selects its text as a key enters it (with a timer of no delay) has its text
// replaced by the next key, as when the clerk types at the box's pace.
TEST(TypeAhead, EachHeldPieceComesAfterWhatThePieceBeforeItSetGoing) {
    BoxWindow w("WINDOW");
    w.box->setText(QStringLiteral("16"));
    w.showActive();
    QObject::connect(w.box, &QLineEdit::textEdited, w.box, [&w](const QString&) {
        if (w.box->text().size() == 3) QTimer::singleShot(0, w.box, [&w] { w.box->selectAll(); });
    });
    w.box->end(false);
    TypeAhead clerk;
    clerk.type(QStringLiteral("22")).send();
    readInAStatementsWait(clerk);
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(w.box->text(), QStringLiteral("2"));
}

// A window the work waits on in an event loop of its own (a message box, a window it called) takes
// the clerk's input at once; what the clerk typed into the other windows before waits for the
// work's end.
TEST(TypeAhead, AWindowTheWorkWaitsOnInALoopOfItsOwnTakesItsInputAtOnce) {
    BoxWindow there("THERE"), waitedOn("WAITEDON");
    there.showActive();
    TypeAhead clerk;
    QString seenInTheLoop;
    {
        kz::InputHold work;
        clerk.type(QStringLiteral("x")).send();
        readInAStatementsWait(clerk);
        // The window the work calls, and waits for in a loop of its own until the clerk has typed
        // into it.
        waitedOn.showActive();
        clerk.type(QStringLiteral("ok")).send();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!clerk.allRead()) return;
            seenInTheLoop = waitedOn.box->text() + "|" + there.box->text();
            loop.quit();
        });
        poll.start(5);
        {
            kz::EventWait wait;
            loop.exec();
        }
        waitedOn.window.hide();
        there.showActive();
    }
    EXPECT_EQ(seenInTheLoop, QStringLiteral("ok|"));
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(there.box->text(), QStringLiteral("x"));
    EXPECT_EQ(waitedOn.box->text(), QStringLiteral("ok"));
}

// A control that notes the mouse buttons it is given.
class Pressed : public QWidget {
public:
    explicit Pressed(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QStringList buttons;

protected:
    void mousePressEvent(QMouseEvent*) override { buttons << "press"; }
    void mouseReleaseEvent(QMouseEvent*) override { buttons << "release"; }
    void mouseDoubleClickEvent(QMouseEvent*) override { buttons << "double"; }
};

// A click whose press takes the focus out of a box that checks its text against the server as it
// is left: the release, and what the clerk gives after it, are read while the check waits. The
// press reaches the control under it once the check is done, before its release, as with a server
// that answers at once: a click on a button is made (a double click's second press too), and the
// key typed after it goes where the click left the focus.
TEST(TypeAhead, APressReadBeforeAWaitAndItsReleaseReadInsideItAreOneClickOnTheirControl) {
    for (const bool late : {false, true}) {
        for (const int clicks : {1, 2}) {
            SCOPED_TRACE(std::string(late ? "the check waits for the server" : "the check answers at once") +
                         (clicks == 1 ? ", a click on a button" : ", a double click"));
            BoxWindow w("WINDOW");
            auto* button = new QPushButton(QStringLiteral("..."), &w.window);
            button->setGeometry(0, 30, 40, 24);
            auto* pressed = new Pressed(&w.window);
            pressed->setGeometry(50, 30, 40, 24);
            auto* next = new QLineEdit(&w.window);
            next->setGeometry(100, 30, 90, 24);
            QStringList log;
            QObject::connect(button, &QPushButton::clicked, next, [&] {
                log << "clicked";
                next->setFocus();
            });
            w.showActive();
            TypeAhead clerk;
            // The box's check, as it is left: with a late server it waits until the clerk's input
            // after the press has been read.
            struct Check : QObject {
                std::function<void()> run;
                bool eventFilter(QObject*, QEvent* event) override {
                    if (event->type() == QEvent::FocusOut) run();
                    return false;
                }
            } check;
            check.run = [&] {
                log << "checked";
                while (late && !clerk.allRead()) kztest::whileAStatementWaits([] {}, 30);
            };
            w.box->installEventFilter(&check);
            if (clicks == 1) clerk.click(button);
            else clerk.doubleClick(pressed);
            clerk.type(QStringLiteral("x")).send();
            ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
            w.box->removeEventFilter(&check);
            if (clicks == 1) {
                EXPECT_EQ(log, QStringList({"checked", "clicked"}));
                EXPECT_EQ(next->text(), QStringLiteral("x"));
            } else {
                EXPECT_EQ(log, QStringList{"checked"});
                EXPECT_EQ(pressed->buttons, QStringList({"press", "release", "double", "release"}));
            }
            EXPECT_EQ(w.box->text(), QString());
        }
    }
}

// What a wait in the middle of work reads for a window the work has just shown waits for the end
// of the whole work, not of that wait: a window the work then waits on in a loop of its own does
// not take it, and it goes where the keyboard is once the work is done.
TEST(TypeAhead, WhatAWaitReadsForAWindowTheWorkShowedWaitsForTheWholeWork) {
    BoxWindow shown("SHOWN"), waitedOn("WAITEDON");
    TypeAhead clerk;
    QString seenInTheLoop;
    {
        kz::InputHold work;
        // The work shows its window and reads its rows while the clerk types into it.
        shown.showActive();
        clerk.type(QStringLiteral("x")).send();
        readInAStatementsWait(clerk);
        // Then it calls another window and waits for it in a loop of its own.
        waitedOn.showActive();
        QEventLoop loop;
        QTimer::singleShot(200, &loop, [&] {
            seenInTheLoop = waitedOn.box->text() + "|" + shown.box->text();
            loop.quit();
        });
        {
            kz::EventWait wait;
            loop.exec();
        }
        waitedOn.window.hide();
        shown.showActive();
    }
    EXPECT_EQ(seenInTheLoop, QStringLiteral("|")) << "what was typed into the window shown went on before the work's end";
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(shown.box->text(), QStringLiteral("x"));
    EXPECT_EQ(waitedOn.box->text(), QString());
}

// Input and work the work let go wait for their turn until the program is back at its events:
// when the turn comes due inside the next work's waits (the events a command lets run), they wait
// for their end, and the input then comes after what that work set going (a box entered selects
// its text on a timer of no delay, and the key replaces it).
TEST(TypeAhead, WhatTheWorkLetGoWaitsForTheEndOfTheNextWorkWhoseWaitItsTurnComesIn) {
    struct Case {
        const char* what;
        bool windowsWork;  // the window's own work was raised in the first work's wait too
        // Runs the next work, before the program is back at its events.
        std::function<void(BoxWindow&)> nextWork;
        QString text;  // what the box holds at the end
    };
    const Case cases[] = {
        {"the turn was asked for before the work's pump", true,
         [](BoxWindow&) {
             QCoreApplication::sendPostedEvents();  // the turn is asked for: it is due at the next round
             QElapsedTimer clock;
             clock.start();
             while (clock.elapsed() < 50) {
                 kz::handlePendingEvents();
                 QThread::msleep(2);
             }
         },
         QStringLiteral("16wx")},
        {"the turn is asked for inside the work's wait, which enters a box after it", false,
         [](BoxWindow& w) {
             kz::handlePendingEvents();
             w.box->setFocus();
             QTimer::singleShot(0, w.box, [&w] { w.box->selectAll(); });
         },
         QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxWindow w("WINDOW");
        w.box->setText(QStringLiteral("16"));
        w.showActive();
        w.box->end(false);
        TypeAhead clerk;
        {
            kz::InputHold work;
            clerk.type(QStringLiteral("x")).send();
            if (c.windowsWork)
                kztest::whileAStatementWaits([&w] { kz::runAfterTheWait(w.box, [&w] { w.box->insert(QStringLiteral("w")); }); }, 30);
            readInAStatementsWait(clerk);
        }
        c.nextWork(w);
        EXPECT_EQ(w.box->text(), QStringLiteral("16")) << "what was let go ran in the middle of the next work";
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(w.box->text(), c.text);
    }
}

// The window the clerk works in, with its "Confirmar", and another window with a button whose
// clicks are noted in what happened.
struct WindowAndAnother {
    BoxWindow w{"WINDOW"};
    BoxWindow other{"OTHER"};
    QPushButton* confirm = new QPushButton(QStringLiteral("Confirmar"), &w.window);
    QPushButton* otherButton = new QPushButton(QStringLiteral("Ok"), &other.window);
    QStringList happened;
    WindowAndAnother() {
        confirm->setGeometry(0, 30, 80, 24);
        otherButton->setGeometry(0, 30, 80, 24);
        QObject::connect(otherButton, &QPushButton::clicked, otherButton, [this] { happened << "the other window clicked"; });
        other.showActive();
        w.showActive();
    }
};

// A message box a window's work shows takes the keys typed ahead meanwhile, as it takes them when
// the server answers at once: a box takes no typing but its answer (the typed Return answers it),
// and nothing typed before it is replayed into the window after it. A click given another window
// after the Return reaches it once the box is answered. So it goes when the work waits for the
// server before its box, and when the click itself waited behind earlier work and its box comes at
// once: the keys after the click are the box's, never the window's.
TEST(TypeAhead, AMessageBoxTheWorkShowsTakesTheKeysTypedAheadAsWithAServerThatAnswersAtOnce) {
    enum class Late { No, BeforeTheBox, BeforeTheClick };
    const std::pair<Late, const char*> cases[] = {
        {Late::No, "the server answers at once"},
        {Late::BeforeTheBox, "the work waits for the server before its box"},
        {Late::BeforeTheClick, "the click waited behind earlier work, and its box comes at once"},
    };
    for (const auto& [late, what] : cases) {
        SCOPED_TRACE(what);
        WindowAndAnother windows;
        BoxWindow& w = windows.w;
        QStringList& happened = windows.happened;
        TypeAhead clerk;
        // The window's Confirm (reads the server, then) asks.
        QObject::connect(windows.confirm, &QPushButton::clicked, windows.confirm, [&, late = late] {
            if (late == Late::BeforeTheBox) readInAStatementsWait(clerk);
            const bool no = kz::seams::messageBox(QStringLiteral("Continua?"), QString(), kz::mb::YesNo) == kz::mb::No;
            happened << (no ? "No" : "Yes");
        });
        // The real box, with the window system's keys.
        kz::seams::setMessageBox({});
        BoxWatch watch(happened);
        clerk.click(windows.confirm).type(QStringLiteral("a")).key(Qt::Key_Tab).key(Qt::Key_Return).click(windows.otherButton).send();
        if (late == Late::BeforeTheClick) {
            kz::InputHold work;
            readInAStatementsWait(clerk);
        }
        const bool quiet = kztest::settleUntilQuiet(&clerk, 300, 10000);
        kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) { return kztest::boxes().handle(r); });
        EXPECT_TRUE(quiet);
        EXPECT_EQ(happened, QStringList({"No", "the other window clicked"}));
        EXPECT_EQ(w.box->text(), QString()) << "what was typed before the box went on after it";
    }
}

// A click held for another window before the keys typed ahead, whose turn comes while the box the
// work shows is up, is dropped, as the box's modality drops it when the server answers at once (the
// box is up before the click is given); the keys behind it go on to the box and answer it.
TEST(TypeAhead, AHeldClickOnAWindowABoxBlocksIsDroppedAndTheKeysBehindItReachTheBox) {
    WindowAndAnother windows;
    BoxWindow& w = windows.w;
    QStringList& happened = windows.happened;
    TypeAhead clerk;
    kz::seams::setMessageBox({});
    BoxWatch watch(happened);
    {
        kz::InputHold work;
        clerk.click(windows.otherButton).into(&w.window).key(Qt::Key_Tab).key(Qt::Key_Return).send();
        readInAStatementsWait(clerk);
        // The work's box, shown before the program is back at its events.
        QTimer::singleShot(0, w.box, [&] {
            happened << (kz::seams::messageBox(QStringLiteral("Continua?"), QString(), kz::mb::YesNo) == kz::mb::No ? "No" : "Yes");
        });
    }
    QApplication::setActiveWindow(&w.window);
    const bool quiet = kztest::settleUntilQuiet(&clerk, 300, 10000);
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) { return kztest::boxes().handle(r); });
    EXPECT_TRUE(quiet);
    EXPECT_EQ(happened, QStringList{"No"});
}

// A box a held click enters selects its text before the held keys behind it, as a box entered
// with a server that answers at once does: the digits typed after the click replace the box's
// text.
TEST(TypeAhead, ABoxAHeldClickEntersSelectsItsTextBeforeTheHeldKeysBehindIt) {
    BoxWindow w("WINDOW");
    auto* day = new QLineEdit(QStringLiteral("16"), &w.window);
    day->setGeometry(0, 30, 80, 24);
    // The window's work as the box is entered.
    QObject::connect(qApp, &QApplication::focusChanged, day, [day](QWidget*, QWidget* now) {
        if (now == day) KZ_AXFUN::SelectAllOnEntry(day);
    });
    w.showActive();
    TypeAhead clerk;
    {
        kz::InputHold work;
        clerk.click(day, QPoint(4, 12)).type(QStringLiteral("15")).send();
        readInAStatementsWait(clerk);
    }
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(day->text(), QStringLiteral("15"));
}

// Work a window that was there before the work began raises in the middle of that work, from
// events the work lets run (a focus the window system moves, a timer), waits for the work's end.
TEST(TypeAhead, WorkAWindowThatWasThereRaisesInTheMiddleOfWorkWaitsForItsEnd) {
    BoxWindow w("WINDOW");
    w.showActive();
    QStringList log;
    {
        kz::InputHold work;
        QTimer::singleShot(0, w.box, [&] { kz::runUnlessHeld(w.box, [&log] { log << "window's work"; }); });
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30) kz::handlePendingEvents();
        log << "work done";
    }
    ASSERT_TRUE(kztest::settleUntilQuiet());
    EXPECT_EQ(log, QStringList({"work done", "window's work"}));
}

// A key typed into a window before the clerk clicked another one, held meanwhile, moves the focus
// in its window when its turn comes as it did when the server answered at once: the box left is
// left and the box entered is entered (a box entered by Tab has its text selected), though its
// window is no longer the active one; the window's work on the way (which takes the keyboard back
// after a procedure) does not take the clerk away from the window he went to; back in it, his
// digits replace the selected text.
TEST(TypeAhead, AHeldKeyForAWindowNoLongerTheActiveOneLeavesAndEntersItsBoxes) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "held while the work reads the server" : "the server answers at once");
        BoxWindow other("OTHER");
        kz::KzWindow w;
        w.setObjectName("WINDOW");
        w.setGeometry(20, 400, 200, 60);
        auto* day = new QLineEdit(&w);
        day->setObjectName("day");
        auto* taker = new QLineEdit(QStringLiteral("52137572000110"), &w);
        taker->setObjectName("taker");
        taker->setGeometry(0, 30, 150, 24);
        QStringList log;
        struct Entries : QObject {
            kz::KzWindow& window;
            QStringList& log;
            Entries(kz::KzWindow& w, QStringList& l) : window(w), log(l) {}
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
                if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) return false;
                log << QString(event->type() == QEvent::FocusIn ? "entered " : "left ") + watched->objectName();
                if (event->type() == QEvent::FocusIn) window.takeKeyboardBack();
                return false;
            }
        } entries(w, log);
        day->installEventFilter(&entries);
        taker->installEventFilter(&entries);
        other.showActive();
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        day->setFocus();
        kztest::settle(2);
        log.clear();
        TypeAhead clerk;
        clerk.type(QStringLiteral("15")).key(Qt::Key_Tab).click(other.box).send();
        if (late) {
            kz::InputHold work;
            readInAStatementsWait(clerk);
        }
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(QApplication::activeWindow(), &other.window) << "the window took the clerk back";
        EXPECT_EQ(w.focusWidget(), taker);
        EXPECT_EQ(log, QStringList({"left day", "entered taker"}));
        EXPECT_EQ(taker->selectedText(), QStringLiteral("52137572000110"));
        // Back in the window.
        QApplication::setActiveWindow(&w);
        clerk.type(QStringLiteral("87")).send();
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(day->text(), QStringLiteral("15"));
        EXPECT_EQ(taker->text(), QStringLiteral("87"));
    }
}

// A held click whose button calls a window and waits for it in a loop of its own (a record
// window's "Selecionar" and its list): the called window takes the clerk's input in that loop, the
// keys typed after the click first, as with a server that answers at once. Neither waits for the
// called window to close, which would leave it deaf.
TEST(TypeAhead, AWindowAHeldClickCallsTakesTheKeysTypedAfterTheClickAndThoseGivenItThen) {
    for (const bool typedAfterTheClick : {false, true}) {
        SCOPED_TRACE(typedAfterTheClick ? "a key typed after the click" : "the click alone");
        BoxWindow caller("CALLER"), called("CALLED");
        auto* select = new QPushButton(QStringLiteral("Selecionar"), &caller.window);
        select->setGeometry(0, 30, 80, 24);
        caller.showActive();
        TypeAhead inTheCalledWindow;
        QString readInItsLoop = "never called";
        QObject::connect(select, &QPushButton::clicked, select, [&] {
            caller.window.setEnabled(false);
            called.window.winId();
            called.window.windowHandle()->setTransientParent(caller.window.windowHandle());
            called.showActive();
            inTheCalledWindow.into(&called.window).type(QStringLiteral("ok")).send();
            // The clerk looks at the window a while after typing, then closes it.
            QTimer close;
            close.setSingleShot(true);
            QObject::connect(&close, &QTimer::timeout, &called.window, [&] {
                readInItsLoop = called.box->text();
                called.window.hide();
            });
            close.start(1000);
            kz_stdfu_mod::WaitForHandle([&] { return !called.window.isVisible(); });
            caller.window.setEnabled(true);
        });
        TypeAhead clerk;
        clerk.click(select);
        if (typedAfterTheClick) clerk.type(QStringLiteral("7"));
        {
            kz::InputHold work;
            clerk.send();
            readInAStatementsWait(clerk);
        }
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(readInItsLoop, typedAfterTheClick ? QStringLiteral("7ok") : QStringLiteral("ok"));
        EXPECT_EQ(caller.box->text(), QString());
    }
}

}  // namespace
