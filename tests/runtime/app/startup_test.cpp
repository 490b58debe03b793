#include "runtime/core/kz_axfun_screen.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    auto& h = kz::endHooks();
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
    auto& h = kz::endHooks();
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

}  // namespace
