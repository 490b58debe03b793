#pragma once
// Driving work panels: a panel runs its start (and any window it opens there) before it waits,
// so a test acts on it once it is shown.
#include "runtime/ui/kz_workpanel.h"
#include "tests/harness/kztest.h"

#include <QLineEdit>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kztest {

// A shown window with a focused text field: the active window that a modal display disables and
// gives back.
struct CallerWindow {
    kz::KzWindow window;
    QLineEdit* field;
    CallerWindow() : field(new QLineEdit(&window)) {
        window.setObjectName("CALLER");
        window.show();
        focus(field);
    }
    ~CallerWindow() { window.hide(); }
    bool isEnabled() const { return window.isEnabled(); }
};

// Focuses a text field and replaces its whole text by typing, key by key.
inline void retype(QWidget* field, const QString& text) { typeInto(field, text, true); }

// Answers the calculator that a right click is about to open: the keys typed into it, then
// "Select". seen, when given, tells whether it opened (the test then decides whether that is a
// fault); without it, a calculator that does not open fails the test.
inline void whenCalculatorShown(const QString& keys, bool* seen = nullptr) {
    if (seen) *seen = false;
    whenShownBy([] { return topLevel("Calc") != nullptr; },
                [keys, seen] {
                    if (seen) *seen = true;
                    QWidget* calc = topLevel("Calc");
                    QTest::keyClicks(calc, keys);
                    click(find(calc, "Select"));
                },
                seen ? QString() : QStringLiteral("calculator never shown"), 5000);
}

}  // namespace kztest
