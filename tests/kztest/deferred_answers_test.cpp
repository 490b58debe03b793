// The harness's deferred answers to windows (whenShown, ShowWatch, whenCalculatorShown): an
// answer runs only on the window it waited for, and only in the test that scheduled it. One still
// waiting when the test ends fails that test, and never runs in a later one.
#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_workpanel.h"
#include "tests/harness/kztest.h"
#include "tests/harness/calculator.h"
#include "tests/harness/panels.h"

#include <QElapsedTimer>
#include <gtest/gtest-spi.h>

namespace {

// A panel with nothing on it, shown modally until something closes it.
class LatePanel : public kz::WorkPanel {
public:
    LatePanel() {
        setObjectName("WLATE");
        SetContentSize(200, 80);
    }
    void kz_Init_all() override {}
    void StartEvent() override {}
    void DisplayValues() override {}
    using kz::WorkPanel::Display;
};

// Shows the panel, closed by a second answer: what the first answer was scheduled for must not
// have run on it.
void showAndClose(LatePanel& panel) {
    kztest::whenShown("WLATE", [&panel] { panel.RequestClose(); });
    panel.Display();
}

// Runs the event loop for a while.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) kztest::settle(1);
}

class DeferredAnswers : public ::testing::Test {
protected:
    kztest::MainHolds mainHolds;  // as the program's start holds it
};

TEST_F(DeferredAnswers, AnAnswerRunsOnlyOnTheWindowItWaitedForAndFailsTheTestWithoutIt) {
    LatePanel panel;

    // The panel shows: its answer runs on it.
    bool answered = false;
    kztest::whenShown("WLATE", [&] {
        answered = kz::WorkPanel::IsShown("WLATE");
        panel.RequestClose();
    });
    panel.Display();
    EXPECT_TRUE(answered);

    // Its rounds run out first: the test fails, and the answer runs neither then nor later on the
    // panel.
    answered = false;
    EXPECT_NONFATAL_FAILURE(
        {
            kztest::whenShown("WLATE", [&] { answered = true; }, 20);
            spin(200);
        },
        "panel never shown: WLATE");
    showAndClose(panel);
    EXPECT_FALSE(answered);

    // The seams are reset (as at the end of each test) while it waits: the same.
    kztest::whenShown("WLATE", [&] { answered = true; });
    EXPECT_NONFATAL_FAILURE(kztest::resetSeams(), "panel never shown: WLATE");
    showAndClose(panel);
    EXPECT_FALSE(answered);
}

// A test that means a window not to show watches it: no failure when it does not, and the answer
// closes it (and tells) when it does.
TEST_F(DeferredAnswers, AWatchTellsWhetherTheWindowShowedWithoutFailingTheTest) {
    LatePanel panel;
    bool watchAnswered = false;
    {
        const kztest::ShowWatch watch("WLATE", [&] {
            watchAnswered = true;
            panel.RequestClose();
        });
        spin(50);
        EXPECT_FALSE(watch.shown());
    }
    // The watch has gone with its scope: the panel shown now is closed by another answer alone.
    showAndClose(panel);
    EXPECT_FALSE(watchAnswered);

    const kztest::ShowWatch watch("WLATE", [&] { panel.RequestClose(); });
    panel.Display();
    EXPECT_TRUE(watch.shown());
}

// The calculator expected without asking whether it opened: the test fails when it does not.
TEST_F(DeferredAnswers, ACalculatorExpectedButNeverShownFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            kztest::whenCalculatorShown("12");
            kztest::resetSeams();
        },
        "calculator never shown");
    // Asked whether it opened, the test is not failed when it never does (the seams reset drops
    // the answer, as the test's end does), and is told whether it did.
    bool seen = false;
    kztest::whenCalculatorShown("12", &seen);
    spin(50);
    kztest::resetSeams();
    EXPECT_FALSE(seen);
    double value = 0;
    kztest::whenCalculatorShown("12", &seen);
    KZCALC_MOD::PromptCalculator(value);
    EXPECT_TRUE(seen);
    EXPECT_EQ(value, 12);
}

// ---- across tests: the test program started again runs the two tests below, in this order ------

bool g_answeredLater = false;

TEST(DeferredAnswersChild, DISABLED_1_LeavesAnAnswerWaiting) {
    kztest::whenShown("WLATE", [] { g_answeredLater = true; });
}

TEST(DeferredAnswersChild, DISABLED_2_ShowsThatWindow) {
    kztest::MainHolds mainHolds;
    LatePanel panel;
    showAndClose(panel);
    EXPECT_FALSE(g_answeredLater) << "the answer of the test before ran in this one";
}

TEST_F(DeferredAnswers, AnAnswerLeftWaitingFailsItsOwnTestAndNeverRunsInTheNext) {
    const kztest::ChildRun child = kztest::runAgain("DeferredAnswersChild.*");
    const QString& out = child.output;
    EXPECT_NE(child.exitCode, 0) << out.toStdString();
    const qsizetype failure = out.indexOf("panel never shown: WLATE");
    const qsizetype firstFailed = out.indexOf("[  FAILED  ] DeferredAnswersChild.DISABLED_1_LeavesAnAnswerWaiting");
    const qsizetype secondStarts = out.indexOf("[ RUN      ] DeferredAnswersChild.DISABLED_2_ShowsThatWindow");
    EXPECT_TRUE(failure >= 0 && failure < firstFailed && firstFailed < secondStarts) << out.toStdString();
    EXPECT_TRUE(out.contains("[       OK ] DeferredAnswersChild.DISABLED_2_ShowsThatWindow")) << out.toStdString();
}

}  // namespace
