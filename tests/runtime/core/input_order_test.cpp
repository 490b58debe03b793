// The clerk's input keeps its order and reaches a window whatever the timing: what he gives while
// earlier input still waits its turn goes after it, whatever loop reads it (a message box's, a
// window the work called); and a key typed after the one that closes a box goes on to the window
// behind it once the window system gives that window the keyboard back, as it goes when the server
// answers at once. The timing is driven here: the key given between two turns of the hand-on, the
// keyboard given back only after the held keys' turn has come.
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "tests/harness/kztest.h"
#include "tests/harness/type_ahead.h"
#include "tests/runtime/core/input_hold_fixtures.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

using kztest::TypeAhead;
using namespace inputhold;

// Where the work waits for the clerk in a loop of its own.
enum class Loop { ModalWindow, CalledWindow };

// The window the work waits on, its box taking what is typed: shown modal (a message box's kind
// of loop) or owned by the window that calls it, which waits for it disabled.
void waitOn(Loop loop, QWidget& caller, BoxWindow& waitedOn, const std::function<bool()>& done) {
    if (loop == Loop::ModalWindow) {
        QDialog dialog(&caller);
        dialog.setObjectName("MODAL");
        auto* box = new QLineEdit(&dialog);
        QObject::connect(box, &QLineEdit::textChanged, waitedOn.box, &QLineEdit::setText);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (done()) dialog.accept();
        });
        poll.start(5);
        dialog.exec();
        return;
    }
    caller.setEnabled(false);
    waitedOn.window.winId();
    waitedOn.window.windowHandle()->setTransientParent(caller.windowHandle());
    waitedOn.showActive();
    kz_stdfu_mod::WaitForHandle([&] { return done(); });
    waitedOn.window.hide();
    caller.setEnabled(true);
}

// Keys typed ahead while the work reads the server, then the work waits on a window of its own:
// the keys go to it one at a time. A key the clerk gives between the turns of two of them, read
// by that window's loop, goes after them.
TEST(InputOrder, WhatTheClerkGivesWhileEarlierInputWaitsItsTurnGoesAfterItWhateverLoopReadsIt) {
    const std::pair<Loop, const char*> loops[] = {
        {Loop::ModalWindow, "a modal window's loop, as a message box's"},
        {Loop::CalledWindow, "the loop of a window the work called"},
    };
    for (const auto& [loop, what] : loops) {
        SCOPED_TRACE(what);
        BoxWindow there("THERE"), waitedOn("WAITEDON");
        there.showActive();
        // As the first key typed ahead reaches the window waited on, the clerk types one more, which
        // that window's loop reads before the next held key has had its turn.
        bool typedMore = false;
        QObject::connect(waitedOn.box, &QLineEdit::textChanged, waitedOn.box, [&typedMore](const QString& text) {
            if (typedMore || text != QLatin1String("a")) return;
            typedMore = true;
            QTimer::singleShot(0, qApp, [] { kztest::keyFromTheKeyboard(nullptr, Qt::Key_C, QStringLiteral("c")); });
        });
        TypeAhead clerk;
        QStringList happened;
        BoxWatch watch(happened);
        QTimer::singleShot(0, there.box, [&, loop = loop] {
            readInAStatementsWait(clerk);
            waitOn(loop, there.window, waitedOn, [&] { return waitedOn.box->text().size() >= 3; });
            there.showActive();
        });
        clerk.type(QStringLiteral("ab")).send();
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_TRUE(typedMore);
        EXPECT_EQ(waitedOn.box->text().toStdString(), "abc");
        EXPECT_EQ(there.box->text().toStdString(), "");
        EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
    }
}

// The keys a control of a window is given, by their names.
struct KeysGiven : QObject {
    QStringList keys;
    explicit KeysGiven(QWidget* control) { control->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys << QKeySequence(static_cast<QKeyEvent*>(event)->key()).toString();
        return false;
    }
};

// The program's own message boxes, shown for real while the object lives (the harness's answer
// them otherwise).
struct RealMessageBoxes {
    RealMessageBoxes() { kz::seams::setMessageBox({}); }
    ~RealMessageBoxes() {
        kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) { return kztest::boxes().handle(r); });
    }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;
};

// The program's own message boxes, and the window manager's giving the keyboard back to the window
// behind one answered done by hand, at the moment the test drives.
struct KeyboardGivenBackByHand {
    RealMessageBoxes realBoxes;
    KeyboardGivenBackByHand() { kztest::windowManagerGivesTheKeyboardBack(false); }
    ~KeyboardGivenBackByHand() { kztest::windowManagerGivesTheKeyboardBack(true); }
    KeyboardGivenBackByHand(const KeyboardGivenBackByHand&) = delete;
    KeyboardGivenBackByHand& operator=(const KeyboardGivenBackByHand&) = delete;
};

// Keys typed ahead while a box's check reads the server: the message box the check then shows is
// answered by the first (Return or Esc), and the keys after it go on to the window behind the box.
// The window system gives that window the keyboard back a moment after the box closes: the keys
// whose turn comes meanwhile, with no window of the program having the keyboard, wait for it, as
// keys typed then wait for it when the server answers at once. None is lost.
TEST(InputOrder, AKeyTypedAfterTheOneThatClosesABoxReachesTheWindowBehindItOnceItHasTheKeyboardBack) {
    struct Case {
        const char* what;
        Qt::Key answer;
        std::function<void(TypeAhead&)> after;
        QStringList reached;
    };
    const Case cases[] = {
        {"Return, then digits", Qt::Key_Return, [](TypeAhead& clerk) { clerk.type(QStringLiteral("45")); }, {"4", "5"}},
        {"Esc, then digits", Qt::Key_Escape, [](TypeAhead& clerk) { clerk.type(QStringLiteral("45")); }, {"4", "5"}},
        {"Return, then Return", Qt::Key_Return, [](TypeAhead& clerk) { clerk.key(Qt::Key_Return); }, {"Return"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxWindow panel("PANEL");
        panel.showActive();
        KeysGiven given(panel.box);
        KeyboardGivenBackByHand byHand;
        QStringList happened;
        BoxWatch watch(happened);
        TypeAhead clerk;
        bool answered = false;
        QTimer::singleShot(0, panel.box, [&] {
            readInAStatementsWait(clerk);
            kz::seams::messageBox(QStringLiteral("Contribuinte não cadastrado!"), QString(), kz::mb::OkOnly);
            answered = true;
        });
        clerk.key(c.answer);
        c.after(clerk);
        clerk.send();
        while (!answered) kztest::settle(1);
        // The held keys have their turn while no window has the keyboard.
        kztest::settle(3);
        ASSERT_EQ(QGuiApplication::focusWindow(), nullptr) << "the window system gave a window the keyboard";
        EXPECT_EQ(given.keys.join(" ").toStdString(), "") << "a key went on before a window had the keyboard";
        // The window manager gives the keyboard back to the window behind the box.
        QApplication::setActiveWindow(&panel.window);
        ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
        EXPECT_EQ(given.keys.join(" ").toStdString(), c.reached.join(" ").toStdString());
        EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
    }
}

// Keys typed straight to the server after the one that answers a box, before the window manager
// has given the keyboard back to the window behind it: the window system gives them to that window
// all the same, but they wait until it has the keyboard, so that what the window does as it gets
// it (the box it enters again selects its text) comes first, as it does when the window manager
// is quicker than the clerk: the digits replace the refused day.
TEST(InputOrder, KeysTypedWhileNoWindowHasTheKeyboardWaitForTheWindowItGoesBackTo) {
    BoxWindow panel("PANEL");
    panel.box->setText(QStringLiteral("45"));
    QObject::connect(qApp, &QApplication::focusChanged, panel.box, [&panel](QWidget*, QWidget* now) {
        if (now == panel.box) KZ_AXFUN::SelectAllOnEntry(panel.box);
    });
    panel.showActive();
    panel.box->deselect();
    KeyboardGivenBackByHand byHand;
    QStringList happened;
    BoxWatch watch(happened);
    // The panel's check refuses the day at once and says so.
    bool answered = false;
    QTimer::singleShot(0, panel.box, [&answered] {
        kz::seams::messageBox(QStringLiteral("Dia inválido neste mês de competência!"), QString(), kz::mb::OkOnly);
        answered = true;
    });
    TypeAhead clerk;
    clerk.key(Qt::Key_Return).type(QStringLiteral("20")).send();
    while (!clerk.allRead()) kztest::settle(1);
    ASSERT_TRUE(answered);
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr) << "the window system gave a window the keyboard";
    EXPECT_EQ(panel.box->text().toStdString(), "45") << "the digits went on before the window had the keyboard";
    // The window manager gives the keyboard back to the panel.
    QApplication::setActiveWindow(&panel.window);
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(panel.box->text().toStdString(), "20");
    EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
}

// Takes the window system's activation of a window just shown back out of its queue (offscreen, a
// window is made the active one as it is shown), for the test to give it later, as a window manager
// slower than the program does. False when none was queued.
bool activationHeldBack(QWindow* window) {
    using WindowSystem = QWindowSystemInterfacePrivate;
    auto* activation = static_cast<WindowSystem::ActivatedWindowEvent*>(
        WindowSystem::peekWindowSystemEvent(WindowSystem::ActivatedWindow));
    if (!activation || activation->activated != window) return false;
    WindowSystem::removeWindowSystemEvent(activation);
    return true;
}

// A key typed right after the one that answers a box, whose work goes on to open a window (the main
// menu's note of a pending invoice, then the invoice): the window manager gives the keyboard back to
// the window behind the box only after the work has shown the new window, and the key comes then,
// to the window behind, before the window manager gives the new window the keyboard. It is for the
// window the work opened, as it is when the window manager is quicker, and reaches it.
TEST(InputOrder, AKeyTypedAfterTheAnswerThatOpensAWindowReachesThatWindowWhenTheKeyboardGoesBackBehindFirst) {
    BoxWindow menu("MENU"), invoice("INVOICE");
    menu.showActive();
    KeysGiven toTheMenu(menu.box), toTheInvoice(invoice.box);
    KeyboardGivenBackByHand byHand;
    QStringList happened;
    BoxWatch watch(happened);
    TypeAhead clerk;
    bool heldBack = false;
    QTimer::singleShot(0, menu.box, [&] {
        kz::seams::messageBox(QStringLiteral("HÁ UMA NOTA AVULSA PENDENTE PARA EMISSÃO***"), QString(), kz::mb::OkOnly);
        invoice.window.show();
        invoice.box->setFocus();
        heldBack = activationHeldBack(invoice.window.windowHandle());
        // The window manager gives the menu the keyboard back, the clerk's second Return comes, and
        // only then does the window manager give the invoice the keyboard.
        QWindowSystemInterface::handleWindowActivated(menu.window.windowHandle(), Qt::ActiveWindowFocusReason);
        QTimer::singleShot(100, [] { kztest::keyFromTheKeyboard(nullptr, Qt::Key_Return, QStringLiteral("\r")); });
        QTimer::singleShot(200, [&invoice] {
            QWindowSystemInterface::handleWindowActivated(invoice.window.windowHandle(), Qt::ActiveWindowFocusReason);
        });
    });
    clerk.key(Qt::Key_Return).send();
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    ASSERT_TRUE(heldBack) << "the invoice was not shown, or its activation was not queued";
    EXPECT_EQ(toTheMenu.keys.join(" ").toStdString(), "");
    EXPECT_EQ(toTheInvoice.keys.join(" ").toStdString(), "Return");
    EXPECT_EQ(QApplication::activeWindow(), &invoice.window);
    EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
}

// A window's work raised while the command's statement waits (the window system gave the window
// the keyboard back, and the box it enters selects its text) has its turn once the wait is done;
// should the command then ask a question first, the work waits for the question's answer, as it
// comes after it when the server answers at once: no text is selected behind the box.
TEST(InputOrder, AWindowsWorkWhoseTurnComesWhileABoxBlocksItRunsOnceTheBoxIsAnswered) {
    BoxWindow w("WINDOW");
    w.showActive();
    RealMessageBoxes realBoxes;
    QStringList log, happened;
    BoxWatch watch(happened);
    TypeAhead clerk;
    QTimer::singleShot(0, w.box, [&] {
        kztest::whileAStatementWaits([&] { kz::runAfterTheWait(w.box, [&log] { log << "the box entered"; }); }, 30);
        QTimer::singleShot(0, w.box, [&clerk] { clerk.key(Qt::Key_Return).send(); });
        kz::seams::messageBox(QStringLiteral("A Impressora está pronta para emissão da NF ?"), QString(),
                              kz::mb::YesNo);
        log << "the question answered";
    });
    while (log.size() < 2 && happened.isEmpty()) kztest::settle(1);
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(log.join("; ").toStdString(), "the question answered; the box entered");
    EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
}

// A panel as the clerk works in it: its first box is checked as he leaves it by Tab, the check
// (at once, or after reading the server) refusing what he typed in a message box while the focus
// goes on to the second box; its "Confirmar", the panel's default button, asks whether to print.
struct CheckedPanel {
    QDialog window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QPushButton* confirm = new QPushButton(QStringLiteral("Confirmar"), &window);

    explicit CheckedPanel(bool checkReadsTheServer) {
        window.setObjectName("PANEL");
        window.setGeometry(40, 60, 240, 120);
        first->setObjectName("first");
        second->setObjectName("second");
        confirm->setObjectName("confirm");
        first->setGeometry(10, 10, 200, 24);
        second->setGeometry(10, 40, 200, 24);
        confirm->setGeometry(10, 80, 100, 28);
        confirm->setDefault(true);
        check.reads = checkReadsTheServer;
        first->installEventFilter(&check);
        QObject::connect(confirm, &QPushButton::clicked, confirm, [] {
            kz::seams::messageBox(QStringLiteral("Confirma a impressão da NF informada em diante ???"), QString(),
                                  kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2);
        });
    }
    void showActive() {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        first->setFocus();
        kztest::settle(2);
    }

    struct Check : QObject {
        bool reads = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
                if (reads) kztest::whileAStatementWaits([] {}, 30);
                kz::seams::messageBox(QStringLiteral("Contribuinte não cadastrado!"), QString(), kz::mb::OkOnly);
            }
            return false;
        }
    } check;
};

// The keys and clicks the program reads in one batch with the one whose work brings up a message
// box (the machine too busy to run it while the clerk typed them) go where they go read one by one:
// to the box, in their order, and on to the window behind it once the box is answered; none lost,
// none reordered, and the window behind has the keyboard and its focus afterwards. The box comes
// from a check at once, from one that reads the server first, and from a click's question.
TEST(InputOrder, KeysReadInOneBatchWithTheOneThatBringsUpABoxGoWhereTheyGoReadOneByOne) {
    const QString unknown = QStringLiteral("box: Contribuinte não cadastrado! (answered %1)").arg(kz::mb::Ok);
    const QString print =
        QStringLiteral("box: Confirma a impressão da NF informada em diante ??? (answered %1)").arg(kz::mb::No);
    struct Road {
        const char* what;
        bool checkReadsTheServer;
        std::function<void(CheckedPanel&, TypeAhead&)> keys;
        QStringList boxes;
        QString second;
        const char* focus;
    };
    // The unknown taxpayer left by Tab, keys for the box it brings, its answer, digits for the panel.
    const auto unknownThen = [](Qt::Key answer) {
        return [answer](CheckedPanel&, TypeAhead& clerk) {
            clerk.key(Qt::Key_Tab).type(QStringLiteral("123")).key(answer).type(QStringLiteral("45"));
        };
    };
    const Road roads[] = {
        {"a check at once, Return", false, unknownThen(Qt::Key_Return), {unknown}, QStringLiteral("45"), "second"},
        {"a check at once, Esc", false, unknownThen(Qt::Key_Escape), {unknown}, QStringLiteral("45"), "second"},
        {"a check that reads the server", true, unknownThen(Qt::Key_Return), {unknown}, QStringLiteral("45"), "second"},
        {"a click's question, Return", false,
         [](CheckedPanel& panel, TypeAhead& clerk) { clerk.click(panel.confirm).key(Qt::Key_Return); },
         {print}, QString(), "confirm"},
        {"a click's question, Return, asked again by Return, Esc", false,
         [](CheckedPanel& panel, TypeAhead& clerk) {
             clerk.click(panel.confirm).key(Qt::Key_Return).key(Qt::Key_Return).key(Qt::Key_Escape);
         },
         {print, print}, QString(), "confirm"},
    };
    for (const Road& road : roads) {
        for (const bool inOneBatch : {false, true}) {
            SCOPED_TRACE(std::string(road.what) + (inOneBatch ? ", read in one batch" : ", read one by one"));
            CheckedPanel panel(road.checkReadsTheServer);
            panel.first->setText(QStringLiteral("11222333000181"));
            panel.showActive();
            kztest::boxes().clear();
            kztest::boxes().showForReal(true, 3000);
            KeysGiven given(panel.second);
            TypeAhead clerk;
            if (inOneBatch)
                clerk.inOneBatch([&](TypeAhead& c) { road.keys(panel, c); });
            else
                road.keys(panel, clerk);
            clerk.send();
            ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
            QStringList boxes;
            for (const QString& line : kztest::screen())
                if (line.startsWith(QLatin1String("box"))) boxes << line;
            kztest::boxes().showForReal(false);
            kztest::boxes().clear();
            EXPECT_EQ(boxes.join("\n").toStdString(), road.boxes.join("\n").toStdString());
            EXPECT_EQ(panel.first->text().toStdString(), "11222333000181");
            EXPECT_EQ(panel.second->text().toStdString(), road.second.toStdString());
            const QStringList digits = road.second.split(QString(), Qt::SkipEmptyParts);
            EXPECT_EQ(given.keys.join(" ").toStdString(), digits.join(" ").toStdString());
            EXPECT_EQ(QApplication::activeWindow(), &panel.window)
                << "the window behind the box has not the keyboard back";
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName().toStdString() : "-", road.focus);
        }
    }
}

// A key typed ahead whose turn comes while a window the work waits on blocks the window that has
// the keyboard (the window system gave it back to the window behind the box, and will not give it
// to the box): it goes to the box, the window that takes the keys of the window it blocks, never
// to the blocked one, which would drop it unseen.
TEST(InputOrder, AKeyForAWindowABoxBlocksGoesToTheBox) {
    BoxWindow panel("PANEL");
    panel.showActive();
    QStringList happened;
    BoxWatch watch(happened);
    TypeAhead clerk;
    QString reached;
    QTimer::singleShot(0, panel.box, [&] {
        readInAStatementsWait(clerk);
        QDialog box(&panel.window);
        box.setObjectName("BOX");
        auto* edit = new QLineEdit(&box);
        // As the box gets the keyboard, the window system gives it back to the panel.
        struct BackToThePanel : QObject {
            QWindow* panel;
            explicit BackToThePanel(QWindow* p) : panel(p) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::WindowActivate) QWindowSystemInterface::handleWindowActivated(panel);
                return false;
            }
        } back(panel.window.windowHandle());
        box.installEventFilter(&back);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (!kz::clerksInputWaits() && QGuiApplication::focusWindow() == panel.window.windowHandle()) box.accept();
        });
        poll.start(20);
        box.exec();
        reached = edit->text();
    });
    clerk.type(QStringLiteral("7")).send();
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(reached.toStdString(), "7");
    EXPECT_EQ(panel.box->text().toStdString(), "");
    EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
}

// The window each message box came up over, in their order ("-" for none).
struct BoxesOver : QObject {
    QStringList over;
    BoxesOver() { qApp->installEventFilter(this); }
    ~BoxesOver() override { qApp->removeEventFilter(this); }
    BoxesOver(const BoxesOver&) = delete;
    BoxesOver& operator=(const BoxesOver&) = delete;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            const QWidget* parent = static_cast<QWidget*>(watched)->parentWidget();
            over << (parent ? parent->objectName() : QStringLiteral("-"));
        }
        return false;
    }
};

// A message box the work shows right after the clerk answered the one before (a print that could
// not start, after "Sim"), before the window manager has given the keyboard back to the window
// behind: it comes up over that window, as the one before did and as it does when the window
// manager is quicker, so that it stands in one place whatever the pace.
TEST(InputOrder, ABoxShownWhileNoWindowHasTheKeyboardComesUpOverTheWindowBehind) {
    BoxWindow panel("PANEL");
    panel.showActive();
    KeyboardGivenBackByHand byHand;
    BoxesOver boxes;
    QStringList happened;
    BoxWatch watch(happened);
    TypeAhead clerk;
    bool asked = false;
    QTimer::singleShot(0, panel.box, [&] {
        kz::seams::messageBox(QStringLiteral("Confirma a impressão?"), QString(), kz::mb::YesNo);
        kz::seams::messageBox(QStringLiteral("A impressão das mensagens de prorrogação não foi concluída."), QString(),
                              kz::mb::OkOnly);
        asked = true;
    });
    clerk.key(Qt::Key_Return).key(Qt::Key_Return).send();
    while (!asked && happened.isEmpty()) kztest::settle(1);
    // The window manager gives the keyboard back to the panel.
    QApplication::setActiveWindow(&panel.window);
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    ASSERT_TRUE(asked);
    EXPECT_EQ(boxes.over.join(" ").toStdString(), "PANEL PANEL");
    EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
}

// What the window system read in one batch with the key whose work brings up a box, besides the
// clerk's input (another window it activated meanwhile), is heard once the box is up, as it is read
// one by one: that window's work (the focus its box takes) never runs inside the box's showing,
// before the box blocks it.
TEST(InputOrder, AWindowActivatedInTheBatchOfTheKeyThatBringsUpABoxIsHeardOnceTheBoxIsUp) {
    CheckedPanel panel(false);
    panel.first->setText(QStringLiteral("11222333000181"));
    BoxWindow other("OTHER");
    other.window.show();
    panel.showActive();
    kztest::boxes().clear();
    kztest::boxes().showForReal(true, 500);
    // Whether the other window was made the active one, or its box took the focus, while a message
    // box was being shown and did not block it yet.
    struct InsideTheShowing : QObject {
        QWidget* other;
        bool seen = false;
        explicit InsideTheShowing(QWidget* o) : other(o) { qApp->installEventFilter(this); }
        ~InsideTheShowing() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            const bool toTheOther = (event->type() == QEvent::WindowActivate || event->type() == QEvent::FocusIn) &&
                                    watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == other;
            if (toTheOther)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<QMessageBox*>(w) && w->isVisible() && QApplication::activeModalWidget() != w)
                        seen = true;
            return false;
        }
    } inside(&other.window);
    TypeAhead clerk;
    clerk.inOneBatch([&](TypeAhead& c) {
        c.key(Qt::Key_Tab).then([&other] {
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                other.window.windowHandle(), Qt::ActiveWindowFocusReason);
        });
    });
    clerk.send();
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    kztest::boxes().showForReal(false);
    EXPECT_EQ(kztest::boxes().texts().join(" | ").toStdString(), "Contribuinte não cadastrado!");
    kztest::boxes().clear();
    EXPECT_FALSE(inside.seen) << "the other window was activated inside the box's showing";
}

// A step of several statements holds the clerk's input read in its waits until it is done; it then
// shows a box, and what the window system read in one batch as the box comes up (the answer and
// digits after it) goes where it goes read one by one: the answer to the box, the digits behind the
// input the step held, which was given before them.
TEST(InputOrder, KeysReadAsABoxOfAStepComesUpReachTheBoxAndTheRestFollowsWhatTheStepHeld) {
    BoxWindow panel("PANEL");
    panel.showActive();
    RealMessageBoxes realBoxes;
    QStringList happened;
    BoxWatch watch(happened);
    TypeAhead clerk;
    int answer = 0;
    QTimer::singleShot(0, panel.box, [&] {
        kz::InputHold step;
        readInAStatementsWait(clerk);
        // The clerk's answer and digits, read by the window system while the program could not run.
        QWindow* window = panel.window.windowHandle();
        using Queued = QWindowSystemInterface::AsynchronousDelivery;
        const std::pair<Qt::Key, QString> keys[] = {{Qt::Key_Return, QStringLiteral("\r")},
                                                    {Qt::Key_4, QStringLiteral("4")},
                                                    {Qt::Key_5, QStringLiteral("5")}};
        for (const auto& [key, text] : keys) {
            QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, Qt::NoModifier, text);
            QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
        }
        answer = kz::seams::messageBox(QStringLiteral("Não há formulário disponível para emissão!"), QString(),
                                       kz::mb::OkOnly);
    });
    clerk.type(QStringLiteral("7")).send();
    ASSERT_TRUE(kztest::settleUntilQuiet(&clerk));
    EXPECT_EQ(answer, kz::mb::Ok);
    EXPECT_EQ(panel.box->text().toStdString(), "745");
    EXPECT_TRUE(happened.isEmpty()) << happened.join("; ").toStdString();
}

}  // namespace
