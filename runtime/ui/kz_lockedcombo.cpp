/*
 * Locks a combo box by filtering its events: one shared filter object sits on each combo handed to
 * SetComboLocked, and a property on the combo itself decides whether input is swallowed. Unlocking
 * only clears that property; the filter stays installed and lets everything pass.
 */
#include "runtime/ui/kz_lockedcombo.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace kz {

namespace {
constexpr const char* LockedProperty = "kzComboLocked";

class ComboLock : public QObject {
public:
    static ComboLock& instance() {
        static ComboLock lock;
        return lock;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A property never set reads as an invalid variant, hence false, so the event passes on.
        if (!watched->property(LockedProperty).toBool()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            // Returning true ends the event here, before the combo sees it.
            return true;
        case QEvent::KeyPress: {
            // Moving on (Tab), confirming and leaving stay with the window; everything that
            // would choose another entry or open the list is dropped.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
                key == Qt::Key_Escape)
                return false;
            return true;
        }
        default:
            return false;
        }
    }
};
}  // namespace

void SetComboLocked(QComboBox* combo, bool locked) {
    if (!combo) return;
    // Installing the filter again would move it ahead of filters added since, so a second property
    // records the first time.
    if (!combo->property("kzComboLockFilter").toBool()) {
        combo->installEventFilter(&ComboLock::instance());
        combo->setProperty("kzComboLockFilter", true);
    }
    combo->setProperty(LockedProperty, locked);
}

// Null, or a combo never locked, gives false.
bool IsComboLocked(const QComboBox* combo) { return combo && combo->property(LockedProperty).toBool(); }

}  // namespace kz
