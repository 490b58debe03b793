// The harness's watch on the program's open-object counter: a test that leaves the count other
// than it found it (a window counted in and never out, or out twice) fails itself, with the
// count, and the next test starts from the count the one before started from. While a test holds
// the main object's count, a count of none is only right when the program ended.
#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_window.h"
#include "tests/harness/kztest.h"


namespace {

// ---- the test program started again runs the tests below, in this order ----------------------

TEST(OpenObjectCountChild, DISABLED_1_LeavesAWindowCounted) {
    // Shown and never unloaded: the count stays one up.
    (new kz::KzWindow)->displayModeless();
}

TEST(OpenObjectCountChild, DISABLED_2_StartsFromTheCountTheOneBeforeStartedFrom) {
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 0);
}

TEST(OpenObjectCountChild, DISABLED_3_LeavesAWindowCountedWhileTheMainObjectsCountIsHeld) {
    kztest::MainHolds mainHolds;
    (new kz::KzWindow)->displayModeless();
}

TEST(OpenObjectCountChild, DISABLED_4_SetsTheCountToNoneByHandWhileTheMainObjectsCountIsHeld) {
    kztest::MainHolds mainHolds;
    // As a tear-down that forced the count: no window is counted and the program did not end.
    KZ_DISP_MOD::OpenObjectCount = 0;
}

TEST(OpenObjectCountChild, DISABLED_5_EndsTheProgramWithItsLastWindowWhileTheMainObjectsCountIsHeld) {
    kztest::MainHolds mainHolds;
    auto* w = new kz::KzWindow;
    w->displayModeless();
    KZ_DISP_MOD::CountOpenObject(-1);  // the main object has closed
    EXPECT_PROGRAM_ENDS(w->unload());
    kztest::settle();
}

TEST(OpenObjectCount, ATestThatLeavesTheCountMovedFailsAndTheNextStartsAsBefore) {
    const kztest::ChildRun child = kztest::runAgain("OpenObjectCountChild.*");
    const QString& out = child.output;
    const auto at = [&](const QString& text) { return out.indexOf(text); };
    const qsizetype firstMessage = at("the open-object count was 0 before this test and 1 after it");
    const qsizetype firstFailed = at("[  FAILED  ] OpenObjectCountChild.DISABLED_1_LeavesAWindowCounted");
    const qsizetype secondPassed = at("[       OK ] OpenObjectCountChild.DISABLED_2_StartsFromTheCountTheOneBeforeStartedFrom");
    const qsizetype thirdMessage = at("the open-object count is 2 where the main object's 1 was held");
    const qsizetype thirdFailed =
        at("[  FAILED  ] OpenObjectCountChild.DISABLED_3_LeavesAWindowCountedWhileTheMainObjectsCountIsHeld");
    EXPECT_TRUE(firstMessage >= 0 && firstMessage < firstFailed) << out.toStdString();
    EXPECT_TRUE(firstFailed >= 0 && firstFailed < secondPassed) << out.toStdString();
    EXPECT_TRUE(thirdMessage > secondPassed && thirdMessage < thirdFailed) << out.toStdString();
    // A count of none is the program's end, or a fault.
    const qsizetype fourthMessage =
        at("the open-object count is 0 where the main object's 1 was held, and the program did not end");
    const qsizetype fourthFailed =
        at("[  FAILED  ] OpenObjectCountChild.DISABLED_4_SetsTheCountToNoneByHandWhileTheMainObjectsCountIsHeld");
    const qsizetype fifthPassed =
        at("[       OK ] OpenObjectCountChild.DISABLED_5_EndsTheProgramWithItsLastWindowWhileTheMainObjectsCountIsHeld");
    EXPECT_TRUE(fourthMessage > thirdFailed && fourthMessage < fourthFailed) << out.toStdString();
    EXPECT_TRUE(fifthPassed > fourthFailed) << out.toStdString();
    EXPECT_NE(child.exitCode, 0) << out.toStdString();
}

}  // namespace
