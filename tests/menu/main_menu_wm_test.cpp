// The main menu under a real window system and window manager (openbox on an X display of the
// test's own, scripts/with-wm.sh), after a login on the demo rows: it stands at the top left corner
// of the screen, its frame there, where the window manager keeps it; and it keeps its size, so the
// window manager offers neither resizing nor maximising it, while it may be minimised.
#include "tests/menu/window_entries.h"

namespace {

using namespace kztest::wm;
using namespace windowentries;

class MainMenuOnScreen : public DemoWindowsOnScreen {};

TEST_F(MainMenuOnScreen, StandsAtTheTopLeftCornerWithAFixedBorder) {
    bool shown = false;
    logInWhenAsked(kDemoUser, kDemoPassword);
    kztest::whenShown(kMenu, [&] {
        shown = true;
        QPointer<QWidget> menu = kztest::topLevel(kMenu);
        // Framed by the window manager (a title bar above it), then at rest with the frame at the
        // corner: the window and its frame's place are told by separate events.
        ASSERT_TRUE(waitUntil([&] { return managed(*menu) && menu->geometry().top() > menu->frameGeometry().top(); }))
            << "the window manager did not frame the menu";
        EXPECT_TRUE(waitUntil([&] { return menu->frameGeometry().topLeft() == QPoint(0, 0); }, 5000))
            << "the menu's frame is at " << menu->frameGeometry().x() << ", " << menu->frameGeometry().y();
        const QStringList actions = allowedActions(*menu);
        for (const char* refused : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
            EXPECT_FALSE(actions.contains(QLatin1String(refused))) << refused << " in " << actions.join(' ').toStdString();
        EXPECT_TRUE(actions.contains(QLatin1String("MINIMIZE"))) << actions.join(' ').toStdString();
        press(menu, Qt::Key_Escape);
    });
    UQUORVIAWEB::KZObjDsp();
    EXPECT_TRUE(shown);
}

}  // namespace
