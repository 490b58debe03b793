// The calculator: evaluation order, parentheses, memory, percent, the divide-by-zero and level
// messages, and what "&Select", "OFF", Enter and Esc hand back.
#include "runtime/ui/kz_calc.h"
#include "tests/harness/calculator.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <limits>

using kztest::boxes;

namespace {

Calc* openCalc() { return qobject_cast<Calc*>(kztest::topLevel("Calc")); }

void press(Calc* c, const QString& button) {
    auto* b = c->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens the calculator on start, runs the script on it (keys typed, buttons clicked) and, unless
// the script closed it, leaves it with "&Select". Returns what the field gets back and the
// display seen before leaving.
struct CalcRun {
    double value;
    QString display;
};
CalcRun calculate(double start, const std::function<void(Calc*)>& script, bool select = true) {
    CalcRun r{start, {}};
    kztest::whenIdle([&] {
        Calc* c = openCalc();
        ASSERT_NE(c, nullptr);
        script(c);
        r.display = c->display();
        if (c->isVisible()) press(c, select ? "Select" : "Cancel");
    });
    // A calculator left open by a failed step must not hang the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (Calc* c = openCalc()) c->hide();
    });
    guard.start(5000);
    KZCALC_MOD::PromptCalculator(r.value);
    return r;
}

void keys(Calc* c, const char* text) { QTest::keyClicks(c, QString::fromLatin1(text)); }

TEST(Calculator, OperatorsApplyLeftToRightWithParentheses) {
    struct Case { const char* name; std::function<void(Calc*)> script; const char* display; };
    const Case cases[] = {
        {"no precedence", [](Calc* c) { keys(c, "2+3*4"); QTest::keyClick(c, Qt::Key_Return); }, "20"},
        {"parentheses", [](Calc* c) {
             keys(c, "2*");
             press(c, "Macros_2");
             keys(c, "3+4");
             press(c, "Macros_3");
             press(c, "Macros_7");
         }, "14"},
        {"percent of the accumulator", [](Calc* c) { keys(c, "200+10%"); }, "20"},
        {"decimals", [](Calc* c) { keys(c, "1.5*3="); QTest::keyClick(c, Qt::Key_Return); }, "4.5"},
        {"double zero and backspace", [](Calc* c) {
             keys(c, "12:");
             QTest::keyClick(c, Qt::Key_Backspace);
         }, "120"},
        {"sign change", [](Calc* c) { keys(c, "5"); press(c, "Macros_6"); }, "-5"},
        {"operator twice keeps the last", [](Calc* c) { keys(c, "9-+1"); QTest::keyClick(c, Qt::Key_Enter); }, "10"},
    };
    for (const auto& c : cases) {
        const CalcRun r = calculate(0, c.script);
        EXPECT_EQ(r.display, c.display) << c.name;
        EXPECT_DOUBLE_EQ(r.value, QString(c.display).toDouble()) << c.name;
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST(Calculator, MemoryHoldsTheFieldsValueAndSelectOrOffDecide) {
    CalcRun r = calculate(12.5, [](Calc* c) {
        EXPECT_EQ(c->display(), "0");
        press(c, "Macros_5");  // MR
    });
    EXPECT_EQ(r.display, "12.5");
    EXPECT_DOUBLE_EQ(r.value, 12.5);
    // "OFF" gives back what the field had.
    r = calculate(7, [](Calc* c) { keys(c, "99"); }, false);
    EXPECT_DOUBLE_EQ(r.value, 7);
    // "C" then "&Select" gives 0.
    r = calculate(7, [](Calc* c) { keys(c, "99"); press(c, "Macros_0"); });
    EXPECT_DOUBLE_EQ(r.value, 0);
    // "M" keeps the display for "MR".
    r = calculate(0, [](Calc* c) {
        keys(c, "42");
        press(c, "Macros_4");
        press(c, "Macros_1");
        press(c, "Macros_5");
    });
    EXPECT_DOUBLE_EQ(r.value, 42);
}

// A tool window with a fixed border: no minimise or maximise box, and a size of its own that the
// clerk cannot change.
TEST(Calculator, HasAFixedToolWindowBorder) {
    QSize minimum, maximum, size;
    Qt::WindowFlags flags;
    calculate(0, [&](Calc* c) {
        minimum = c->minimumSize();
        maximum = c->maximumSize();
        size = c->size();
        flags = c->windowFlags();
    });
    EXPECT_EQ(minimum, maximum);
    EXPECT_EQ(size, minimum);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST(Calculator, EnterAndEscNeverClose) {
    const CalcRun r = calculate(3, [](Calc* c) {
        keys(c, "8");
        QTest::keyClick(c, Qt::Key_Escape);  // as "C", then "="
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(c->display(), "0");
        keys(c, "4+1");
        QTest::keyClick(c, Qt::Key_Return);  // as "="
        EXPECT_TRUE(c->isVisible());
    });
    EXPECT_DOUBLE_EQ(r.value, 5);
}

TEST(Calculator, EscClearsTheEntryAndCompletesThePendingOperation) {
    struct Case {
        const char* before;  // typed before Esc
        const char* after;   // typed after it, then Enter ("=")
        const char* shownAfterEsc;
        const char* result;
    };
    const Case cases[] = {
        {"5+3", "4", "5", "4"},      // 5 + 0 = 5; the 4 starts anew
        {"5*3", "", "0", "0"},       // 5 * 0
        {"9-", "2", "9", "2"},       // an operator with no entry yet: 9 - 0
        {"7", "+1", "0", "1"},       // a lone entry is cleared: 0, then 0 + 1
    };
    for (const Case& c : cases) {
        QString shown;
        const CalcRun r = calculate(0, [&](Calc* calc) {
            keys(calc, c.before);
            QTest::keyClick(calc, Qt::Key_Escape);
            shown = calc->display();
            keys(calc, c.after);
            QTest::keyClick(calc, Qt::Key_Return);
        });
        EXPECT_EQ(shown, c.shownAfterEsc) << c.before;
        EXPECT_EQ(r.display, c.result) << c.before << " Esc " << c.after;
    }
}

TEST(Calculator, DivideByZeroAndTheEleventhParenthesis) {
    CalcRun r = calculate(0, [](Calc* c) { keys(c, "7/0"); QTest::keyClick(c, Qt::Key_Return); });
    EXPECT_EQ(r.display, "0");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, "Divide by zero");
    EXPECT_EQ(boxes().last().title, "[Calculator] ERROR");
    EXPECT_EQ(boxes().last().icon(), kz::mb::Question);
    EXPECT_DOUBLE_EQ(Calc::CalcRes(7, 0, 4), 0);
    EXPECT_DOUBLE_EQ(Calc::CalcRes(7, 3, 4), 1);
    EXPECT_DOUBLE_EQ(Calc::CalcRes(7, 3, -1), 3);
    boxes().clear();

    r = calculate(0, [](Calc* c) {
        for (int i = 0; i < 11; ++i) press(c, "Macros_2");
    });
    EXPECT_EQ(boxes().texts(), QStringList{"Only 10 levels suportted"});
}

// The calculator opens on the number the box's text holds, read as the box reads a typed number;
// a text that is no number opens it on 0, never an error.
TEST(Calculator, ShowCalculatorReadsTheBoxsTextAsTheBoxDoes) {
    const kz::NumberReading whole{.whole = true};
    const kz::NumberReading postal{.whole = true, .picture = "00000-000;-0000-000"};
    struct Case { const char* text; kz::NumberReading reading; double start; };
    const Case cases[] = {
        {"1,234.5", {}, 1234.5}, {"-5", whole, -5}, {"-0", whole, 0}, {"1,234", whole, 1234}, {"", {}, 0},
        {"abc", {}, 0}, {"12,50", {}, 0}, {"2.5", whole, 0}, {"12345-678", postal, 12345678}, {"5-", postal, 0},
    };
    for (const Case& c : cases) {
        double seen = -1;
        kztest::whenIdle([&] {
            Calc* calc = openCalc();
            ASSERT_NE(calc, nullptr);
            press(calc, "Macros_5");
            seen = calc->displayValue();
            press(calc, "Select");
        });
        EXPECT_DOUBLE_EQ(KZCALC_MOD::ShowCalculator(QString(c.text), c.reading), c.start) << c.text;
        EXPECT_DOUBLE_EQ(seen, c.start) << c.text;
    }
    EXPECT_EQ(boxes().texts(), QStringList{});
}

// A result past every number the calculator holds shows as "inf" or "-inf", and one made of it
// that is no number as "nan"; it goes on being calculated with as what it is (never as 0), and a
// box is handed the largest (smallest) number there is, which every box reads as past its bound.
TEST(Calculator, AResultPastEveryNumberIsHandedBackAsTheLargestNumber) {
    struct Case { QString keys; const char* display; double handed; };
    const Case cases[] = {
        {kztest::PastEveryNumber, "inf", std::numeric_limits<double>::max()},
        {kztest::BelowEveryNumber, "-inf", std::numeric_limits<double>::lowest()},
        {kztest::NoNumber, "nan", std::numeric_limits<double>::max()},
        {kztest::PastEveryNumber + QStringLiteral("-1\r"), "inf", std::numeric_limits<double>::max()},
    };
    for (const Case& c : cases) {
        QString display;
        kztest::whenIdle([&] {
            Calc* calc = openCalc();
            ASSERT_NE(calc, nullptr);
            QTest::keyClicks(calc, c.keys);
            display = calc->display().trimmed();
            press(calc, "Select");
        });
        EXPECT_EQ(KZCALC_MOD::ShowCalculator(0.0), c.handed) << c.display;
        EXPECT_EQ(display, c.display);
    }
    EXPECT_EQ(boxes().texts(), QStringList{});
}

}  // namespace
