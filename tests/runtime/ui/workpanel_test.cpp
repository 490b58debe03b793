#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_workpanel.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

using kztest::boxes;

namespace {

// A panel with one text field, the three buttons, and hooks that record what the frame runs.
class Probe : public kz::WorkPanel {
public:
    Probe() {
        setObjectName("WPROBE");
        SetContentSize(300, 120);
        edit = new QLineEdit(Content());
        edit->setObjectName("edtKZVV1");
        edit->setGeometry(10, 10, 120, 22);
        confirm = new QPushButton("Confirmar", Content());
        confirm->setGeometry(10, 50, 80, 24);
        refresh = new QPushButton("Renovar", Content());
        refresh->setGeometry(100, 50, 80, 24);
        closeButton = new QPushButton("Fechar", Content());
        closeButton->setGeometry(190, 50, 80, 24);
        SetConfirmButton(confirm);
        SetRefreshButton(refresh);
        SetCloseButton(closeButton);
        AddField({1, edit, [this] { value = edit->text().trimmed(); log << "read"; },
                  [this] { edit->setText(value); }, {}, {}});
    }
    void kz_Init_all() override {
        value.clear();
        log << "init";
    }
    void ConstantsStep() override { log << "constants"; }
    void StartEvent() override {
        log << "start";
        if (closeAtStart) AskClose();
        if (onStart) onStart();
    }
    void RefreshEvent() override {
        log << "refresh";
        kz::WorkPanel::RefreshEvent();
    }
    void DisplayValues() override { log << "display"; }
    void EnterEvent() override {
        ReadCurrentField();
        log << "enter:" + value;
        if (onEnter) onEnter();
        if (closeOnEnter) AskClose();
    }
    void MenuCommand(const QString& id) override {
        log << "menu:" + id;
        if (id == "Id_missing") kz::raiseError(kz::err::NoSuchMethod, "no such method");
        if (id == "Id_db") kz::raiseError(kz::err::InvalidPropertyValue, "bad value");
    }
    using kz::WorkPanel::CallProcedure;
    using kz::WorkPanel::CallWindow;
    using kz::WorkPanel::Request;
    using kz::WorkPanel::Display;
    using kz::WorkPanel::Refresh;
    using kz::WorkPanel::RequestRefresh;
    using kz::WorkPanel::AddField;
    using kz::WorkPanel::Content;
    using kz::WorkPanel::SetNumberBox;

    QLineEdit* edit;
    QPushButton *confirm, *refresh, *closeButton;
    QString value;
    QStringList log;
    bool closeAtStart = false;
    bool closeOnEnter = true;
    std::function<void()> onStart, onEnter;
};

class WorkPanelFrame : public ::testing::Test {
protected:
    kztest::MainHolds mainHolds;  // as Main holds it
};

TEST_F(WorkPanelFrame, StartRefreshesOnceThenWaitsUntilConfirmClosesIt) {
    Probe p;
    kztest::whenShown("WPROBE", [&] {
        EXPECT_TRUE(p.isShown());
        EXPECT_TRUE(kz::WorkPanel::IsShown("WPROBE"));
        // The refresh event of a panel runs the display, and the refresh runs it once more.
        EXPECT_EQ(p.log, (QStringList{"init", "constants", "start", "refresh", "display", "display"}));
        p.log.clear();
        kztest::typeInto(p.edit, "abc");
        kztest::click(p.confirm);
    });
    EXPECT_TRUE(p.Display());
    // Confirm reads the field, refreshes (nothing requested) and runs the Enter event.
    EXPECT_TRUE(p.log.contains("enter:abc")) << p.log.join(",").toStdString();
    EXPECT_FALSE(p.log.contains("refresh"));
    EXPECT_FALSE(p.isShown());
    EXPECT_FALSE(kz::WorkPanel::IsShown("WPROBE"));
}

// A field that loses or gets the focus while a statement waits for the server (the focus moved by
// the window system, or from a box hidden or disabled meanwhile) is heard of once the wait has
// ended: its read runs then, in its order, never in the middle of the wait.
TEST_F(WorkPanelFrame, AFieldLeftOrEnteredWhileAStatementWaitsIsHeardOfAfterTheWait) {
    Probe p;
    QStringList during, afterTheWait;
    kztest::whenShown("WPROBE", [&] {
        kztest::typeInto(p.edit, "abc");
        p.log.clear();
        kztest::whileAStatementWaits([&] {
            p.confirm->setFocus(Qt::OtherFocusReason);
            p.edit->setFocus(Qt::OtherFocusReason);
            p.confirm->setFocus(Qt::OtherFocusReason);
            during = p.log;
        });
        afterTheWait = p.log;
        kztest::settle();
        kztest::click(p.closeButton);
    });
    p.Display();
    EXPECT_TRUE(during.isEmpty()) << during.join(",").toStdString();
    EXPECT_TRUE(afterTheWait.isEmpty()) << afterTheWait.join(",").toStdString();
    // Left, entered and left again: read twice, after the wait.
    EXPECT_EQ(p.log.mid(0, 2), QStringList({"read", "read"})) << p.log.join(",").toStdString();
    EXPECT_EQ(p.value, "abc");
}

TEST_F(WorkPanelFrame, AStartThatAsksToCloseUnloadsBeforeWaiting) {
    Probe p;
    p.closeAtStart = true;
    EXPECT_TRUE(p.Display());  // returns without any event loop driving it
    EXPECT_EQ(p.log, (QStringList{"init", "constants", "start"}));
    EXPECT_TRUE(p.isUnloaded());
}

TEST_F(WorkPanelFrame, ASecondDisplayWhileShownReturnsAtOnce) {
    Probe p, again;
    bool secondReturned = false;
    kztest::whenShown("WPROBE", [&] {
        secondReturned = !again.Display();
        EXPECT_TRUE(again.log.isEmpty());
        kztest::click(p.closeButton);
    });
    p.Display();
    EXPECT_TRUE(secondReturned);
}

TEST_F(WorkPanelFrame, RefreshRunsOnlyWhenRequestedAndNeverInsideItself) {
    Probe p;
    kztest::whenShown("WPROBE", [&] {
        p.log.clear();
        p.Refresh();
        p.log.removeAll("read");  // the field the panel opened in is read, as every refresh reads the current one
        EXPECT_TRUE(p.log.isEmpty());
        p.RequestRefresh(Probe::Request::Field);
        p.Refresh();
        // After the first time, the constants step runs again before the refresh event.
        p.log.removeAll("read");
        EXPECT_EQ(p.log, (QStringList{"constants", "refresh", "display", "display"}));
        p.log.clear();
        kztest::click(p.refresh);
        p.log.removeAll("read");
        EXPECT_EQ(p.log, (QStringList{"constants", "refresh", "display", "display"}));
        kztest::click(p.closeButton);
    });
    p.Display();
}

TEST_F(WorkPanelFrame, ASecondConfirmWhileACommandRunsIsIgnored) {
    Probe p;
    int enters = 0;
    p.closeOnEnter = false;
    p.onEnter = [&] {
        if (++enters == 1) p.confirm->click();  // arrives while the first command runs
    };
    kztest::whenShown("WPROBE", [&] {
        kztest::click(p.confirm);
        EXPECT_EQ(enters, 1);
        kztest::click(p.confirm);
        EXPECT_EQ(enters, 2);
        kztest::click(p.closeButton);
    });
    p.Display();
}

TEST_F(WorkPanelFrame, ABusyPanelRefusesToCloseWithoutAMessage) {
    Probe p;
    bool refusedWhileBusy = false;
    kztest::whenShown("WPROBE", [&] {
        p.CallWindow([&] {
            p.RequestClose();
            p.close();  // the title bar's close box
            kztest::settle();
            refusedWhileBusy = p.isVisible() && p.isShown() && !p.isClosing();
        });
        EXPECT_FALSE(p.isBusy());
        p.close();
    });
    p.Display();
    EXPECT_TRUE(refusedWhileBusy);
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(WorkPanelFrame, EnterAndEscReachTheDefaultAndCancelButtons) {
    Probe p;
    kztest::whenShown("WPROBE", [&] {
        kztest::typeInto(p.edit, "x");
        p.closeOnEnter = false;
        kztest::pressKey(p.edit, Qt::Key_Return);
        EXPECT_TRUE(p.log.contains("enter:x"));
        // "Confirmar" took the focus; keys go to the focused control.
        kztest::pressKey(QApplication::focusWidget(), Qt::Key_Escape);
    });
    p.Display();
    EXPECT_TRUE(p.isUnloaded());
}

TEST_F(WorkPanelFrame, ControlsPutIntoThePanelLaterAreItsOwnAndOtherWindowsKeysAreNot) {
    Probe p;
    // A box made after the panel, inside a container made after it too.
    auto* box = new QWidget(p.Content());
    box->setGeometry(150, 10, 140, 30);
    auto* late = new QLineEdit(box);
    late->setGeometry(0, 0, 120, 22);
    p.AddField({3, late, [&] { p.log << "read late"; }, {}, {}, {}});
    p.closeOnEnter = false;
    QWidget elsewhere;
    auto* foreign = new QLineEdit(&elsewhere);
    elsewhere.show();
    kztest::whenShown("WPROBE", [&] {
        kztest::focus(late);
        EXPECT_EQ(p.currentField(), 3);
        kztest::pressKey(late, Qt::Key_Return);
        EXPECT_TRUE(p.log.contains("enter:")) << p.log.join(",").toStdString();
        p.log.clear();
        // Another window's keys never reach the panel.
        kztest::focus(foreign);
        kztest::pressKey(foreign, Qt::Key_Return);
        kztest::pressKey(foreign, Qt::Key_Escape);
        EXPECT_TRUE(p.log.filter("enter").isEmpty());
        EXPECT_TRUE(p.isShown());
        kztest::click(p.closeButton);
    });
    p.Display();
    EXPECT_TRUE(p.isUnloaded());
}

// A panel's caption may be made after the box it heads and overlap it (a long text beside a
// short box): shown, it lies beneath the box, which the clerk then sees and clicks whole.
TEST_F(WorkPanelFrame, ACaptionMadeAfterABoxItOverlapsLiesBeneathTheBoxAndTakesNoClick) {
    Probe p;
    auto* caption = new QLabel(QStringLiteral("Inscrição Municipal"), p.Content());
    caption->setGeometry(0, 10, 80, 22);  // its right half over the box's left end
    kztest::whenShown("WPROBE", [&] {
        const QObjectList& drawnInOrder = p.Content()->children();
        EXPECT_LT(drawnInOrder.indexOf(caption), drawnInOrder.indexOf(p.edit)) << "the caption is drawn over the box";
        const QPoint onBoth = p.edit->mapTo(&p, QPoint(20, 11));
        EXPECT_EQ(p.childAt(onBoth), p.edit) << "the click on the box went to "
                                             << p.childAt(onBoth)->metaObject()->className();
        kztest::click(p.closeButton);
    });
    p.Display();
    EXPECT_TRUE(p.isUnloaded());
}

TEST_F(WorkPanelFrame, MenuCommandsThatReachNoWindowShowTheNotAvailableNotice) {
    Probe p;
    kztest::whenShown("WPROBE", [&] {
        p.MenuClicked("Id_known");
        EXPECT_TRUE(boxes().boxes().empty());
        p.MenuClicked("Id_missing");
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, "Não disponível");
        EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
        // Any other error is the error handler's.
        p.MenuClicked("Id_db");
        ASSERT_EQ(boxes().boxes().size(), 2u);
        EXPECT_NE(boxes().last().text, "Não disponível");
        // Standard ids do not reach the panel's own commands.
        p.MenuClicked("Kz_refresh");
        EXPECT_FALSE(p.log.contains("menu:Kz_refresh"));
        kztest::click(p.closeButton);
    });
    p.Display();
    EXPECT_TRUE(p.log.contains("menu:Id_known"));
}

// A field whose check speaks when it is left, and puts the focus back into it (as the taxpayer
// code box does). A mouse press on a button moves the focus first: the field's message comes up
// in between, and the message box, modal, takes the button's release. The button's action still
// runs, once, after the message, as it does with Enter; a click that does not move the focus
// out of a speaking field is a plain click.
TEST_F(WorkPanelFrame, AButtonPressedOutOfAFieldThatSpeaksRunsAfterTheMessage) {
    struct Case {
        const char* what;
        bool releaseLost;  // the release went to the message box
        bool fieldSpeaks;
        bool onConfirm;    // else on "Fechar"
    };
    const Case cases[] = {
        {"confirm, release lost", true, true, true},
        {"confirm, release delivered", false, true, true},
        {"close, release lost", true, true, false},
        {"confirm, a field that does not speak", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        Probe p;
        p.closeOnEnter = false;
        int enters = 0;
        p.onEnter = [&] { ++enters; };
        auto* second = new QLineEdit(p.Content());
        second->setGeometry(140, 10, 120, 22);
        p.AddField({2, second, [] {}, [] {}, {}, [&p, second, c] {
                        if (!c.fieldSpeaks) return;
                        kz::seams::messageBox("Contribuinte não cadastrado!");
                        second->setFocus(Qt::OtherFocusReason);  // back into the field
                    }});
        bool closed = false;
        kztest::whenShown("WPROBE", [&] {
            kztest::typeInto(second, "X");
            QPushButton* button = c.onConfirm ? p.confirm : p.closeButton;
            QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            if (!c.releaseLost) QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            kztest::settle(2);
            closed = !p.isShown();
            if (!closed) p.RequestClose();
        });
        p.Display();
        EXPECT_EQ(boxes().texts(), c.fieldSpeaks ? QStringList{"Contribuinte não cadastrado!"} : QStringList{});
        EXPECT_EQ(enters, c.onConfirm ? 1 : 0);
        if (!c.onConfirm) {
            EXPECT_TRUE(closed);
        }
    }
}

// A procedure the panel calls that shows a window of its own (a report's preview) leaves the panel
// the active window afterwards, though the window system makes the new window the active one only
// a moment after the procedure has ended.
TEST_F(WorkPanelFrame, APanelHasTheKeyboardBackAfterAProcedureThatShowedAWindow) {
    Probe p;
    QWidget shownByTheProcedure;
    shownByTheProcedure.setObjectName("PREVIEW");
    shownByTheProcedure.resize(100, 60);
    QWidget* activeAfter = nullptr;
    p.onEnter = [&] {
        p.CallProcedure([&] {
            shownByTheProcedure.show();
            shownByTheProcedure.activateWindow();
        });
        kztest::settle(3);
        activeAfter = QApplication::activeWindow();
    };
    kztest::whenShown("WPROBE", [&] { kztest::click(p.confirm); });
    p.Display();
    EXPECT_EQ(activeAfter, &p) << (activeAfter ? activeAfter->objectName().toStdString() : "none");
}

TEST_F(WorkPanelFrame, TheCallerIsDisabledWhileThePanelIsShownAndGetsItsFocusBack) {
    kztest::CallerWindow caller;
    Probe p;
    bool disabled = false;
    kztest::whenShown("WPROBE", [&] {
        disabled = !caller.isEnabled();
        kztest::click(p.closeButton);
    });
    p.Display();
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(caller.isEnabled());
}

}  // namespace

// ---- the standard bars of a panel shown again -------------------------------------------------------

class ChromeProbe : public Probe {
public:
    ChromeProbe() { UseStandardChrome(); }
    using Probe::Toolbar;
};

// What the clerk gets of the bars: every menu entry as it shows (and the id a click on it sends),
// every toolbar button.
QStringList barsOf(ChromeProbe& p) {
    QStringList out;
    KZMenuBar* menu = p.MenuBarObject();
    for (int k = 1; k <= menu->ItemCount(); ++k) {
        const KZMenuBar::Entry& e = menu->entry(k);
        if (!e.created) continue;
        QAction* a = e.popup ? e.menu->menuAction() : e.action.data();
        out << QStringLiteral("%1 %2 %3|%4%5%6%7 %8 -> %9")
                   .arg(k).arg(a->text(), a->shortcut().toString()).arg(int(a->isEnabled())).arg(int(a->isChecked()))
                   .arg(int(a->isVisible())).arg(int(a->isSeparator())).arg(e.parentMenu ? e.parentMenu->actions().indexOf(a) : -1)
                   .arg(e.popup ? QString() : menu->KZMnuId(e.element));
    }
    for (QAction* a : p.Toolbar()->actions())
        out << QStringLiteral("button %1|%2|%3%4|%5").arg(a->objectName(), a->toolTip()).arg(int(a->isEnabled())).arg(int(a->isVisible()))
                   .arg(a->icon().isNull() ? 0 : 1);
    return out;
}

// A panel shown again keeps the menu and toolbar it was shown with while nothing changed them
// (their entries and buttons still act); one that was changed meanwhile, in any way, gets them as
// a panel shown the first time has them.
TEST_F(WorkPanelFrame, APanelShownAgainHasItsBarsAsNewAndKeepsThemWhileUnchanged) {
    QStringList asNew;
    {
        ChromeProbe first;
        kztest::whenShown("WPROBE", [&] {
            asNew = barsOf(first);
            kztest::click(first.closeButton);
        });
        first.Display();
    }
    ASSERT_GT(asNew.size(), 30);

    enum Bar { None, Menu, Toolbar };
    const struct {
        const char* what;
        Bar changed;
        std::function<void(ChromeProbe&)> change;
    } changes[] = {
        {"nothing", None, [](ChromeProbe&) {}},
        {"an entry checked", Menu, [](ChromeProbe& p) { p.MenuBarObject()->Check("Kz_toolbar", true); }},
        {"an entry disabled", Menu, [](ChromeProbe& p) { p.MenuBarObject()->Enable("Kz_cut", false); }},
        {"an entry renamed", Menu, [](ChromeProbe& p) { p.MenuBarObject()->SetCaption("Kz_about", "Outro"); }},
        {"an action added to a popup", Menu, [](ChromeProbe& p) { p.MenuBarObject()->GetHandle("Kz_view")->addAction("extra"); }},
        {"an entry deleted", Menu, [](ChromeProbe& p) { p.MenuBarObject()->DelMnu(p.MenuBarObject()->GetLevel("Kz_search")); }},
        {"a button disabled", Toolbar, [](ChromeProbe& p) { p.Toolbar()->actions().at(4)->setEnabled(false); }},
        {"a button's tip changed", Toolbar, [](ChromeProbe& p) { p.Toolbar()->actions().at(3)->setToolTip("outra"); }},
        {"a button removed", Toolbar, [](ChromeProbe& p) { p.Toolbar()->removeAction(p.Toolbar()->actions().last()); }},
    };
    for (const auto& [what, changed, change] : changes) {
        SCOPED_TRACE(what);
        ChromeProbe p;
        const auto menuActions = [&p] {
            QList<QAction*> all;
            for (QAction* a : p.MenuBarObject()->menuBar()->actions()) all << a << a->menu()->actions();
            return all;
        };
        kztest::whenShown("WPROBE", [&] {
            for (QAction* a : menuActions() + p.Toolbar()->actions()) a->setProperty("kzShownBefore", true);
            change(p);
            kztest::click(p.closeButton);
        });
        p.Display();
        kztest::whenShown("WPROBE", [&] {
            EXPECT_EQ(barsOf(p), asNew);
            // Kept, or built anew.
            for (QAction* a : menuActions()) EXPECT_EQ(a->property("kzShownBefore").toBool(), changed != Menu) << a->text().toStdString();
            for (QAction* a : p.Toolbar()->actions())
                EXPECT_EQ(a->property("kzShownBefore").toBool(), changed != Toolbar) << a->objectName().toStdString();
            // The entries and buttons act: refresh from the menu, then from the toolbar.
            QApplication::setActiveWindow(&p);
            p.log.clear();
            p.MenuBarObject()->action("Kz_refresh")->trigger();
            for (QAction* a : p.Toolbar()->actions())
                if (a->objectName() == "Kz_refresh") a->trigger();
            EXPECT_EQ(p.log.count("refresh"), 2) << p.log.join(',').toStdString();
            kztest::click(p.closeButton);
        });
        p.Display();
    }
}

// A number box whose text is no number ("1,5") answers each press of the clerk with one refusal:
// one beep, the focus back in the box, the text as typed, and the command the press asked for
// not run. The box the press was heading for is left as it was: no focus, no text selected.
TEST_F(WorkPanelFrame, ARefusedNumberBoxBeepsOncePerPressAndLeavesTheNextBoxAlone) {
    enum class Press { Tab, ClickConfirm, ClickRefresh, Enter, ClickNextBox };
    struct Case {
        const char* what;
        Press press;
    };
    const Case cases[] = {
        {"Tab", Press::Tab},
        {"a click on \"Confirmar\"", Press::ClickConfirm},
        {"a click on \"Renovar\"", Press::ClickRefresh},
        {"Enter", Press::Enter},
        {"a click on the next box", Press::ClickNextBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe p;
        p.closeOnEnter = false;
        int enters = 0;
        p.onEnter = [&] { ++enters; };
        p.SetNumberBox(p.edit);
        auto* next = new QLineEdit(p.Content());
        next->setGeometry(140, 10, 120, 22);
        next->setText("ABC");
        p.AddField({2, next, [] {}, [] {}, {}, {}});
        QWidget::setTabOrder(p.edit, next);
        kztest::whenShown("WPROBE", [&] {
            kztest::typeInto(p.edit, "1,5");
            p.log.clear();
            const int beeps = KZ_AXFUN::BeepCount();
            switch (c.press) {
            case Press::Tab: kztest::pressKey(p.edit, Qt::Key_Tab); break;
            case Press::ClickConfirm: kztest::click(p.confirm); break;
            case Press::ClickRefresh: kztest::click(p.refresh); break;
            case Press::Enter: kztest::pressKey(p.edit, Qt::Key_Return); break;
            case Press::ClickNextBox: kztest::click(next); break;
            }
            kztest::settle(2);
            EXPECT_EQ(KZ_AXFUN::BeepCount() - beeps, 1);
            EXPECT_EQ(QApplication::focusWidget(), p.edit);
            EXPECT_EQ(p.edit->text(), "1,5");
            EXPECT_EQ(enters, 0);
            EXPECT_FALSE(p.log.contains("refresh")) << p.log.join(",").toStdString();
            EXPECT_FALSE(next->hasFocus());
            EXPECT_FALSE(next->hasSelectedText()) << next->selectedText().toStdString();
            EXPECT_FALSE(p.confirm->isDown());
            EXPECT_FALSE(p.refresh->isDown());
            p.RequestClose();
        });
        p.Display();
    }
}
