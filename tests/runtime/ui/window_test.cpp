// The window base's modal display protocol and its place in the program's open-object counter.
#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_window.h"
#include "tests/harness/kztest.h"

#include <QLineEdit>

namespace {

// A window that closes itself from the event loop once it is shown.
class Probe : public kz::KzWindow {
public:
    using kz::KzWindow::KzWindow;
    bool allowClose = true;
protected:
    bool queryUnload() override { return allowClose; }
};

TEST(ModalDisplay, NestedModalWindowsDisableTheirCallersAndGiveThemBack) {
    KZ_DISP_MOD::OpenObjectCount = 1;  // as Main holds it
    kz::KzWindow caller;
    caller.setObjectName("CALLER");
    auto* edit = new QLineEdit(&caller);
    caller.show();
    kztest::focus(edit);
    ASSERT_EQ(QApplication::activeWindow(), &caller);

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
    KZ_DISP_MOD::OpenObjectCount = 0;
}

TEST(ModalDisplay, RefusedCloseKeepsWaitingAndFrameWindowsAreNotDisabled) {
    KZ_DISP_MOD::OpenObjectCount = 1;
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
    KZ_DISP_MOD::OpenObjectCount = 0;
}

TEST(ModalDisplay, LastWindowClosingEndsTheProgram) {
    KZ_DISP_MOD::OpenObjectCount = 0;
    auto* w = new kz::KzWindow;
    w->displayModeless();
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
    EXPECT_PROGRAM_ENDS(w->unload());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 0);
    kztest::settle();
}

}  // namespace
