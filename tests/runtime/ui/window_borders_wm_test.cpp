// The borders of the calculator and the about window under a real window system and window manager
// (openbox on an X display of the test's own, scripts/with-wm.sh): each keeps the size it opens
// with, so the window manager offers neither resizing nor maximising it (the actions it allows the
// window, as it lists them on the window). Both ask for no minimise or maximise button; openbox draws
// its buttons all the same and still offers to minimise a dialog or a tool window, so that is not
// looked at here.
#include "runtime/ui/kz_calc.h"
#include "runtime/ui/wkzabout.h"
#include "tests/harness/wm.h"

#include <QPointer>

namespace {

using namespace kztest::wm;

class WindowBorders : public WindowManagerTest {};

TEST_F(WindowBorders, TheCalculatorAndTheAboutWindowCanBeNeitherResizedNorMaximised) {
    std::unique_ptr<QWidget> caller = activeCaller();
    struct Case {
        const char* what;
        std::function<void(std::function<void(QWidget&)>)> open;  // opens it and runs the check on it
    };
    const Case cases[] = {
        {"the calculator",
         [](std::function<void(QWidget&)> check) {
             kztest::whenIdle([check] {
                 QPointer<QWidget> calc = kztest::topLevel(QStringLiteral("Calc"));
                 if (!calc) return ADD_FAILURE() << "the calculator did not open";
                 check(*calc);
                 if (calc) calc->close();
             });
             double value = 0;
             KZCALC_MOD::PromptCalculator(value);
         }},
        {"the about window",
         [](std::function<void(QWidget&)> check) {
             WKZABOUT::KZObjDsp();
             QPointer<WKZABOUT> about = WKZABOUT::current();
             if (!about) return ADD_FAILURE() << "the about window did not open";
             check(*about);
             if (about) about->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool checked = false;
        c.open([&](QWidget& w) {
            checked = true;
            ASSERT_TRUE(waitUntil([&] { return managed(w) && !allowedActions(w).isEmpty(); })) << "not managed";
            const QStringList actions = allowedActions(w);
            for (const char* refused : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
                EXPECT_FALSE(actions.contains(QLatin1String(refused))) << refused << " in " << actions.join(' ').toStdString();
            EXPECT_TRUE(actions.contains(QLatin1String("CLOSE"))) << actions.join(' ').toStdString();
        });
        EXPECT_TRUE(checked);
        kztest::settle(3);
    }
}

}  // namespace
