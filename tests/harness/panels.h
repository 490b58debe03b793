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

}  // namespace kztest
