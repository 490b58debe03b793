#pragma once
// Driving work panels: a panel runs its start (and any window it opens there) before it waits,
// so a test acts on it once it is shown.
#include "runtime/ui/kz_workpanel.h"
#include "tests/harness/kztest.h"

#include <QLineEdit>
#include <QTimer>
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

// Runs fn as soon as the panel of that object name is shown (checked from the event loop).
inline void whenShown(const QString& panel, std::function<void()> fn, int triesLeft = 5000) {
    QTimer::singleShot(1, qApp, [panel, fn = std::move(fn), triesLeft]() mutable {
        if (kz::WorkPanel::IsShown(panel) || triesLeft <= 0) {
            if (triesLeft <= 0) ADD_FAILURE() << "panel never shown: " << panel.toStdString();
            asTheClerk(std::move(fn));
        } else {
            whenShown(panel, std::move(fn), triesLeft - 1);
        }
    });
}

// Answers the calculator that a right click is about to open: the keys typed into it, then
// "Select". seen tells whether it opened.
inline void whenCalculatorShown(const QString& keys, bool* seen = nullptr) {
    whenIdle([keys, seen] {
        QWidget* calc = topLevel("Calc");
        if (seen) *seen = calc != nullptr;
        if (!calc) return;
        QTest::keyClicks(calc, keys);
        click(find(calc, "Select"));
    });
}

}  // namespace kztest
