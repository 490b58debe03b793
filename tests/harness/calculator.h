#pragma once
// Reading the number a calculator opens on: it opens modally, its "MR" shows the number it was
// given, and "OFF" closes it, handing that number back.
#include "runtime/ui/kz_calc.h"
#include "tests/harness/kztest.h"

#include <QTest>
#include <functional>
#include <memory>

namespace kztest {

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

}  // namespace kztest
