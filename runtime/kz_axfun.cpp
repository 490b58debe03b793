/*
 * Keeps the pointer as a number and mirrors it into Qt's override cursor once a GUI application
 * exists; before that, only the number changes.
 */
#include "runtime/kz_axfun.h"

#include <QCursor>
#include <QGuiApplication>

namespace KZ_AXFUN {

int16_t SavedMousePointer = DefaultPointer;

namespace {
int16_t current = DefaultPointer;
}

int16_t GetMousePointer() { return current; }

void SetMousePointer(int16_t pointer) {
    if (pointer == current) return;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        current = pointer;
        return;
    }
    // Qt stacks override cursors, so the previous one is popped before another is pushed.
    if (current != DefaultPointer) QGuiApplication::restoreOverrideCursor();
    current = pointer;
    if (pointer == Hourglass) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (pointer != DefaultPointer) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

void ReadSystemMetrics() {}

}  // namespace KZ_AXFUN
