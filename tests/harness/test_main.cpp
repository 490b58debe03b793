// The main of every test program: an offscreen application, scripted seams before each test, the
// system's programs run from a folder of the program's own.
#include "platform/qt/app_setup.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_scratch.h"
#include "tests/harness/kztest.h"

#include <QApplication>

namespace {
class SeamReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        kztest::resetSeams();
        m_openObjects = KZ_DISP_MOD::OpenObjectCount;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        kztest::dropPendingClerkWork();
        kztest::expectOpenObjectCountBackAt(m_openObjects);
        kztest::expectNoProgramFaults();
    }
    int m_openObjects = 0;
};
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    kztest::watchProgramFaults();
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("KZTEST"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeamReset);
    ::testing::AddGlobalTestEnvironment(kztest::installedIniGuard());
    kztest::useOwnProgramFolder();
    kztest::resetSeams();
    const int result = RUN_ALL_TESTS();
    // A test program leaves no scratch database behind in the temporary folder.
    kz_stdfu_mod::OpenScratchDatabase(0);
    return result;
}
