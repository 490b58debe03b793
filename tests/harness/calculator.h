#pragma once
// Driving a box's calculator: the number it opens on (its "MR" shows the number it was given, and
// "OFF" closes it, handing that number back), and what calculations typed into it give the box.
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_calc.h"
#include "tests/harness/kztest.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <memory>

namespace kztest {

// Answers the calculator that a right click is about to open: the keys typed into it, then
// "Select". seen, when given, tells whether it opened (the test then decides whether that is a
// fault); without it, a calculator that does not open fails the test.
inline void whenCalculatorShown(const QString& keys, bool* seen = nullptr) {
    if (seen) *seen = false;
    whenShownBy([] { return topLevel("Calc") != nullptr; },
                [keys, seen] {
                    if (seen) *seen = true;
                    QWidget* calc = topLevel("Calc");
                    if (!calc) return;  // closed again before its answer came
                    QTest::keyClicks(calc, keys);
                    click(find(calc, "Select"));
                },
                seen ? QString() : QStringLiteral("calculator never shown"), 5000);
}

// Opens a calculator by open and gives the number it opened on, as its "MR" shows it ("<not
// opened>" when none opened).
inline QString calculatorStart(const std::function<void()>& open) {
    auto recalled = std::make_shared<QString>(QStringLiteral("<not opened>"));
    whenIdle([recalled] {
        auto* calc = qobject_cast<Calc*>(topLevel("Calc"));
        if (!calc) return;
        click(find(calc, "Macros_5"));
        *recalled = calc->display();
        click(find(calc, "Cancel"));
    });
    open();
    settle(1);
    return *recalled;
}

// The same for the calculator a right click on the box opens.
inline QString calculatorStart(QWidget* box) {
    return calculatorStart([box] { QTest::mouseClick(box, Qt::RightButton); });
}

// A text typed into a box whose calculator is then opened and switched off: the number it opens
// on, and the box's text once "OFF" handed that number back (nullptr: not looked at).
struct CalculatorStart {
    const char* typed;
    const char* start;
    const char* after;
};
inline void expectCalculatorStarts(QLineEdit* box, std::initializer_list<CalculatorStart> cases) {
    for (const CalculatorStart& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(box, c.typed);
        EXPECT_EQ(calculatorStart(box), c.start);
        if (c.after) {
            EXPECT_EQ(box->text(), c.after);
        }
    }
}

// Calculations whose result is past every number the calculator holds, as the keys typed into it
// (Enter is its "="): it shows "inf", "-inf" (multiplied until it overflows) and "nan" (that
// times 0).
inline const QString PastEveryNumber = QStringLiteral("99999999999999999999*").repeated(17);
inline const QString BelowEveryNumber = QStringLiteral("0-") + PastEveryNumber;
inline const QString NoNumber = PastEveryNumber + QStringLiteral("0\r");

// The box's text after each calculation typed into the calculator its right click opens,
// "&Select" closing it each time (a calculator that does not open fails the test), and the beeps
// they gave in all.
struct Calculated {
    QStringList shown;
    int beeps = 0;
};
inline Calculated calculatedInto(QLineEdit* box, const QStringList& calculations) {
    Calculated done;
    const int before = KZ_AXFUN::BeepCount();
    for (const QString& keys : calculations) {
        whenCalculatorShown(keys);
        QTest::mouseClick(box, Qt::RightButton);
        settle(1);
        done.shown << box->text();
    }
    done.beeps = KZ_AXFUN::BeepCount() - before;
    return done;
}

}  // namespace kztest
