#include "runtime/core/kz_inputhold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

namespace kz {

namespace {

// What the clerk does to a window: a click, a key, a wheel turn, a shortcut, typed text, a close
// from the window's frame. A close the program asks for itself is none of it.
bool isClerkInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        return event->spontaneous();
    default:
        return false;
    }
}

// Watches the application's events while input is held: notes the windows shown since the hold
// began, and within a wait keeps the clerk's input to the other windows for after the hold.
class InputGate : public QObject {
public:
    using QObject::QObject;

    int holds = 0;
    int waits = 0;

    void begin() {
        m_loopLevel = QThread::currentThread()->loopLevel();
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    // The input kept back, in its order, for the windows still there.
    void end() {
        if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
        m_shown.clear();
        std::vector<Kept> kept;
        kept.swap(m_kept);
        for (Kept& k : kept)
            if (k.receiver) QCoreApplication::postEvent(k.receiver, k.event.release());
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow() &&
                !shownSinceHold(receiver))
                m_shown.push_back(static_cast<QWidget*>(receiver));
            return false;
        }
        if (holds == 0 || !isClerkInput(event) || !waiting() || shownSinceHold(receiver)) return false;
        m_kept.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        // A window closed from its frame stays open until its close runs.
        if (event->type() == QEvent::Close) event->ignore();
        return true;
    }

private:
    struct Kept {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    // Whether the events come from a wait within the hold: one of the runtime's own, or an event
    // loop begun after the hold (a message box's, a dialog's). Input the work itself sends to a
    // window (a Tab pressed by the program) is delivered at once.
    bool waiting() const { return waits > 0 || QThread::currentThread()->loopLevel() > m_loopLevel; }

    bool shownSinceHold(QObject* receiver) const {
        if (receiver->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(receiver)->window();
            for (const QPointer<QWidget>& w : m_shown)
                if (w == window) return true;
            return false;
        }
        if (receiver->isWindowType()) {
            const QWindow* window = static_cast<QWindow*>(receiver);
            while (window->parent()) window = window->parent();
            for (const QPointer<QWidget>& w : m_shown)
                if (w && w->windowHandle() == window) return true;
            return false;
        }
        // A shortcut's action: the window of the widget it belongs to.
        for (QObject* o = receiver->parent(); o; o = o->parent())
            if (o->isWidgetType() || o->isWindowType()) return shownSinceHold(o);
        return false;
    }

    int m_loopLevel = 0;
    std::vector<QPointer<QWidget>> m_shown;
    std::vector<Kept> m_kept;
};

InputGate& gate() {
    static InputGate instance;
    return instance;
}

}  // namespace

InputHold::InputHold() {
    if (gate().holds++ == 0) gate().begin();
}

void InputHold::release() {
    if (!m_holding) return;
    m_holding = false;
    if (--gate().holds == 0) gate().end();
}

bool inputHeld() { return gate().holds > 0; }

HeldInputWait::HeldInputWait() : m_active(inputHeld()) {
    if (m_active) ++gate().waits;
}

HeldInputWait::~HeldInputWait() {
    if (m_active) --gate().waits;
}

QEventLoop::ProcessEventsFlags HeldInputWait::flags() const {
    return m_active ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

void handlePendingEvents() {
    HeldInputWait wait;
    QCoreApplication::processEvents(wait.flags());
}

}  // namespace kz
