#include "runtime/kz_axfun.h"
#include "runtime/kz_disp_mod.h"
#include "runtime/kz_stdfu_mod.h"
#include "runtime/kz_window.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using kztest::boxes;

namespace {

void writeIni(const QString& dir, const QString& body) {
    QFile f(dir + "/" + kz_stdfu_mod::ProgramName() + ".INI");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body.toUtf8());
}

TEST(ReadIniValue, FolderAndValueRules) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    // Missing file: the folder itself, with its trailing separator.
    EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir, "GraphPath"), dir + "/");
    EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir + "/", "GraphPath"), dir + "/");

    struct Case { const char* body; QString expected; };
    const Case cases[] = {
        {"[KZFiles]\nGraphPath=/srv/pics\n", "/srv/pics/"},
        {"[KZFiles]\nGraphPath=/srv/pics/\n", "/srv/pics/"},
        {"[kzfiles]\ngraphpath = C:\\pics\\imagens\n", "C:/pics/imagens/"},
        {"[KZFiles]\nGraphPath=\n", "/"},
        {"[Other]\nGraphPath=/srv/pics\n", dir + "/"},
        {"[KZFiles]\nOther=1\n", dir + "/"},
    };
    for (const auto& c : cases) {
        writeIni(dir, c.body);
        EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir, "GraphPath"), c.expected) << c.body;
    }
    // A value longer than the reading buffer is cut at 2047 characters, then gets its separator.
    writeIni(dir, "[KZFiles]\nGraphPath=" + QString(3000, 'x') + "\n");
    EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir, "GraphPath"), QString(2047, 'x') + "/");
}

TEST(OpenObjectCounter, EndSequenceRunsAtZeroInOrderAndEndsTheProgram) {
    QStringList order;
    auto& h = KZ_DISP_MOD::hooks();
    const auto saved = h;
    h.closeScratchDatabase = [&] { order << "scratch"; };
    h.endDatabaseLibrary = [&] { order << "library"; };
    h.openPreviews = [&] { order << "preview?"; return 0; };
    KZ_DISP_MOD::OpenObjectCount = 0;
    KZ_DISP_MOD::CountOpenObject(1);
    KZ_DISP_MOD::CountOpenObject(1);
    KZ_DISP_MOD::CountOpenObject(-1);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_PROGRAM_ENDS(KZ_DISP_MOD::CountOpenObject(-1));
    EXPECT_EQ(order, (QStringList{"scratch", "library", "preview?"}));
    h = saved;
    KZ_DISP_MOD::OpenObjectCount = 0;
}

TEST(OpenObjectCounter, FinalWaitHidesWindowsAndWaitsWhileAPreviewIsOpen) {
    auto& h = KZ_DISP_MOD::hooks();
    const auto saved = h;
    QWidget w;
    w.show();
    int asks = 0;
    h.openPreviews = [&] { return ++asks < 3 ? 1 : 0; };  // the preview closes after two checks
    KZ_DISP_MOD::FinalWait();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(asks, 3);
    h = saved;
}

TEST(CallObjectByName, KnownNamesRunUnknownNamesAreReported) {
    int runs = 0;
    KZ_DISP_MOD::CallableObjects::add("PTESTPRC", [&] { ++runs; });
    KZ_DISP_MOD::CallObjectByName("PTESTPRC");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(boxes().boxes().empty());

    KZ_AXFUN::SavedMousePointer = KZ_AXFUN::DefaultPointer;
    KZ_DISP_MOD::CallObjectByName("ptestprc");  // compared exactly
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, " Error Calling ptestprc");
    EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
    EXPECT_EQ(KZ_AXFUN::GetMousePointer(), KZ_AXFUN::DefaultPointer);
    KZ_DISP_MOD::CallableObjects::remove("PTESTPRC");
}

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
