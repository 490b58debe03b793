// A modal window under a real window system and window manager (openbox on an X display of the
// test's own, scripts/with-wm.sh): shown through the modal display, it is owned by the window it
// disabled, so a click of the clerk on that greyed window raises the two together with the modal
// window in front and active, also two modal windows deep; it keeps the place it chose; once
// unloaded it is nobody's. A window opened from a modal window without waiting comes up with it
// and goes on with the windows under it when it closes. The clicks are real X clicks (xdotool),
// the stacking order and the active window the window manager's own (xprop on the root window).
#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_window.h"
#include "tests/harness/wm.h"

#include <QLineEdit>
#include <memory>

namespace {

using namespace kztest::wm;

// The window a window is shown owned by, for the window manager; 0 for none.
WId ownerOf(const QWidget& w) {
    const QList<WId> ids = windowsNamed(
        xprop({QStringLiteral("-id"), QString::number(w.winId()), QStringLiteral("WM_TRANSIENT_FOR")}));
    return ids.isEmpty() ? 0 : ids.first();
}

// Whether a window just shown comes to rest at that place. The window manager moves a new window
// into its frame, and Qt learns the frame and the window's new place from separate events: read at
// once, the place may be that of a moment between the two (the frame known, the window not moved).
bool comesToRestAt(const QWidget& w, QPoint place) {
    return waitUntil([&] { return w.pos() == place; });
}

bool onTop(const QWidget& w) {
    const QList<WId> order = stacking();
    return !order.isEmpty() && order.last() == w.winId();
}

// The caller and a window beside it, both managed by the window manager, the caller active.
class ModalOwner : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (IsSkipped()) return;
        caller.reset(plainWindow(QStringLiteral("caller"), QRect(40, 60, 700, 600)));
        beside.reset(plainWindow(QStringLiteral("beside"), QRect(900, 700, 300, 200)));
        caller->activateWindow();
        ASSERT_TRUE(waitUntil([&] {
            return managed(*caller) && managed(*beside) && QApplication::activeWindow() == caller.get();
        }));
    }
    std::unique_ptr<QWidget> caller, beside;
};

// The caller, a modal panel it opened and a modal search the panel opened, and a window beside
// them: each click of the clerk on a greyed window (after one on the window beside, which comes to
// the top) raises it with the windows it owns still over it, and the search is the active window.
TEST_F(ModalOwner, AClickOnAGreyedWindowLeavesTheModalWindowsOverItAndTheLastOneActive) {

    // The panel places itself before it is shown, as a panel centred on the screen does.
    kz::KzWindow panel, search;
    panel.setWindowTitle(QStringLiteral("panel"));
    panel.resize(500, 300);
    panel.move(400, 300);
    search.setWindowTitle(QStringLiteral("search"));
    search.resize(300, 200);
    search.move(600, 450);
    // The clicks and what they leave, with both modal windows shown.
    const auto clicks = [&] {
        ASSERT_TRUE(waitUntil([&] { return managed(search) && QApplication::activeWindow() == &search; }));
        EXPECT_EQ(ownerOf(panel), caller->winId());
        EXPECT_EQ(ownerOf(search), panel.winId());
        struct Case {
            const char* clicked;
            QWidget* window;
            QPoint at;
        };
        const Case cases[] = {
            {"the caller", caller.get(), QPoint(20, caller->height() - 20)},
            {"the panel", &panel, QPoint(20, 20)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.clicked);
            clickOn(*beside, QPoint(20, 20));
            ASSERT_TRUE(waitUntil([&] { return onTop(*beside); }));
            clickOn(*c.window, c.at);
            // The window manager has taken the click once the greyed window is over the one beside.
            ASSERT_TRUE(waitUntil([&] { return placeOf(*c.window) > placeOf(*beside); }));
            EXPECT_LT(placeOf(*caller), placeOf(panel));
            EXPECT_LT(placeOf(panel), placeOf(search));
            EXPECT_TRUE(onTop(search));
            EXPECT_TRUE(waitUntil([&] { return activeWindow() == search.winId(); }))
                << "the active window is " << activeWindow() << ", the search " << search.winId();
        }
    };
    kztest::whenIdle([&] {
        const bool shown = waitUntil([&] { return managed(panel) && QApplication::activeWindow() == &panel; });
        EXPECT_TRUE(shown) << "the panel was not shown";
        if (shown) {
            EXPECT_TRUE(comesToRestAt(panel, QPoint(400, 300)))
                << "the panel did not keep the place it chose: it is at " << panel.x() << ", " << panel.y();
            EXPECT_EQ(panel.size(), QSize(500, 300));
            kztest::whenIdle([&] {
                clicks();
                search.unload();
            });
            search.displayModal();
        }
        panel.unload();
    });
    panel.displayModal();

    // Unloaded, the panel is nobody's: shown again beside the others it is a window of its own, where
    // it was.
    panel.displayModeless();
    EXPECT_TRUE(waitUntil([&] { return managed(panel); }));
    EXPECT_EQ(ownerOf(panel), WId(0));
    EXPECT_TRUE(comesToRestAt(panel, QPoint(400, 300))) << "the panel is at " << panel.x() << ", " << panel.y();
    panel.unload();
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

// The caller, a modal panel it opened, a modal search the panel opened, and a register the search
// opened beside itself without waiting for it (modeless), used side by side with the search. Each
// click of the clerk on a greyed window, whichever of the two he was in, brings the register up
// with the modal windows, over the greyed ones, the search active; the register takes clicks and
// typing as the search does. The register outlives the search: the clerk, back in the search to
// close it, is given back to the panel, and the register stays with the panel, over it, and comes
// up with the panel on a click on the greyed caller. It outlives the panel too: the clerk is given
// back to the caller, and the register is a window of its own, which the caller comes over on a
// click and which comes up again on a click of its own.
TEST_F(ModalOwner, AWindowOpenedFromTheModalWindowsComesUpWithThemAndOutlivesThem) {

    kz::KzWindow panel, search;
    panel.setWindowTitle(QStringLiteral("panel"));
    panel.resize(360, 500);
    panel.move(80, 100);
    search.setWindowTitle(QStringLiteral("search"));
    search.resize(300, 200);
    search.move(120, 160);
    // A modeless window deletes itself once unloaded.
    QPointer<kz::KzWindow> entry = new kz::KzWindow;
    entry->setWindowTitle(QStringLiteral("register"));
    entry->resize(400, 400);
    entry->move(540, 120);
    auto* name = new QLineEdit(entry);
    name->setGeometry(20, 20, 200, 24);
    const auto active = [](const QWidget& w) { return activeWindow() == w.winId(); };
    // A click on a greyed window after one on the window beside: the greyed window comes up with
    // the register over it, and the modal window on top is the active one.
    const auto clickGreyed = [&](QWidget& greyed, QPoint at, QWidget& modal) {
        clickOn(*beside, QPoint(20, 20));
        ASSERT_TRUE(waitUntil([&] { return onTop(*beside); }));
        clickOn(greyed, at);
        ASSERT_TRUE(waitUntil([&] { return placeOf(greyed) > placeOf(*beside); }));
        EXPECT_LT(placeOf(greyed), placeOf(modal));
        EXPECT_LT(placeOf(*caller), placeOf(*entry)) << "the register went behind the greyed caller";
        EXPECT_LT(placeOf(greyed), placeOf(*entry)) << "the register went behind the greyed window";
        // The program, too, has seen the activation come back to the modal window (under load it
        // comes a moment after the window manager's): what the clerk does next starts from there.
        EXPECT_TRUE(waitUntil([&] { return active(modal) && QApplication::activeWindow() == &modal; }))
            << "the active window is " << activeWindow() << ", the modal window " << modal.winId();
    };

    kztest::whenIdle([&] {
        ASSERT_TRUE(waitUntil([&] { return managed(panel) && QApplication::activeWindow() == &panel; }));
        kztest::whenIdle([&] {
            ASSERT_TRUE(waitUntil([&] { return managed(search) && QApplication::activeWindow() == &search; }));
            entry->displayModeless();
            ASSERT_TRUE(waitUntil([&] { return managed(*entry) && QApplication::activeWindow() == entry; }));
            EXPECT_EQ(ownerOf(*entry), search.winId());
            struct Case {
                const char* what;
                QWidget* workingIn;
                QPoint at;
                QWidget* greyed;
            };
            const Case cases[] = {
                {"in the register, a click on the caller", name, QPoint(10, 10), caller.get()},
                {"in the search, a click on the caller", &search, QPoint(20, 20), caller.get()},
                {"in the register, a click on the panel", name, QPoint(10, 10), &panel},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                clickOn(*c.workingIn, c.at);
                ASSERT_TRUE(waitUntil([&] { return active(*c.workingIn->window()); }));
                if (c.workingIn == name) {
                    // The register takes typing beside the search.
                    name->clear();
                    xdotool({QStringLiteral("type"), QStringLiteral("abc")});
                    EXPECT_TRUE(waitUntil([&] { return name->text() == QLatin1String("abc"); }))
                        << "the register holds " << name->text().toStdString();
                }
                clickGreyed(*c.greyed, QPoint(20, c.greyed->height() - 20), search);
            }
            search.unload();
        });
        search.displayModal();

        // The clerk is back in the panel; the register stays with it, over it.
        ASSERT_TRUE(entry);
        EXPECT_TRUE(waitUntil([&] { return active(panel) && QApplication::activeWindow() == &panel; }))
            << "the panel is not the active window once the search closed: " << activeWindow();
        EXPECT_TRUE(entry->isVisible());
        EXPECT_LT(placeOf(panel), placeOf(*entry)) << "the register went behind the panel";
        EXPECT_EQ(ownerOf(*entry), panel.winId());
        EXPECT_EQ(entry->pos(), QPoint(540, 120)) << "the register did not keep its place";
        {
            SCOPED_TRACE("the search closed, a click on the caller");
            clickGreyed(*caller, QPoint(30, caller->height() - 30), panel);
        }
        panel.unload();
    });
    panel.displayModal();

    // Nobody's now; the clerk is back in the caller.
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(waitUntil([&] { return managed(*entry) && active(*caller) && QApplication::activeWindow() == caller.get(); }))
        << "the caller is not the active window once the panel closed: " << activeWindow();
    for (const QWidget* w : {caller.get(), static_cast<QWidget*>(&panel), static_cast<QWidget*>(&search)})
        EXPECT_NE(ownerOf(*entry), w->winId()) << "the register is owned by the " << w->windowTitle().toStdString();
    EXPECT_EQ(entry->pos(), QPoint(540, 120)) << "the register did not keep its place";
    clickOn(*caller, QPoint(20, 20));
    EXPECT_TRUE(waitUntil([&] { return onTop(*caller) && active(*caller); }));
    clickOn(*entry, QPoint(entry->width() - 20, 20));
    EXPECT_TRUE(waitUntil([&] { return onTop(*entry) && active(*entry); }))
        << "the register does not come up on a click of its own";
    entry->unload();
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

}  // namespace
