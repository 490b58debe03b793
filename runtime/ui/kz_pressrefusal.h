#pragma once
// A mouse press on a button that took the focus out of a box which then refused its text: the
// refusal (one beep, the focus back in the box) is the press's answer, so the press itself goes no
// further. The button never goes down and its release clicks nothing, so the command does not read
// the box only to refuse it a second time. Armed as the focus leaves the box, for the press under
// way only: it lapses once the program is back at its events.
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPushButton>

namespace kz {

class PressRefusal {
public:
    // The press under way on button is refused; the lapse goes with context (the window that
    // keeps this).
    void refuse(QObject* context, QPushButton* button) {
        m_button = button;
        QMetaObject::invokeMethod(context, [this] { m_button = nullptr; }, Qt::QueuedConnection);
    }
    // True for the refused press itself, which the caller's event filter then takes.
    bool takes(const QObject* watched, const QEvent* event) {
        if (!m_button || watched != m_button || event->type() != QEvent::MouseButtonPress) return false;
        m_button = nullptr;
        return true;
    }

private:
    QPointer<QPushButton> m_button;
};

}  // namespace kz
