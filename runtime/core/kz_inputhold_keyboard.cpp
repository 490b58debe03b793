// The window system's key path: which window of the program has the keyboard, or is about to get
// it (a window just shown, the window behind a box just answered), for the keys the clerk typed and
// the held keys whose turn comes; a key typed into a window the clerk has left, which moves its
// focus unseen; and, under X, the keys the window system gives a window a message box has just
// blocked, which go to the box.
#include "runtime/core/kz_inputhold_internal.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#if QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>
#endif
#include <algorithm>
#include <deque>
#include <utility>

namespace kz::hold {

#if QT_CONFIG(xcb)
namespace {

// Keys the X window system gives a window a message box has just blocked: the clerk typed them as
// the box came up, and the window manager had not given the box the keyboard yet, so they are for
// the window he typed into, and the toolkit, which sends a key to the window it knows has the
// keyboard, drops a key for a window a modal box blocks before the program hears of it. Straight
// to the server (the box comes up at once) they are typed after the box got the keyboard and reach
// it. They are taken here as the window system gives them and sent to the program again, in their
// order, once the box has the keyboard: the toolkit then gives them to the box, as it gives it the
// keys typed after them, which wait behind them meanwhile. Should no window manager ever give the
// box the keyboard, they go on as they came once the guard of a wait for the keyboard has passed.
class KeysForTheBox : public QAbstractNativeEventFilter {
public:
    static void watch() {
        static KeysForTheBox* keys = nullptr;
        if (keys || QGuiApplication::platformName() != QLatin1String("xcb")) return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) return;
        keys = new KeysForTheBox(x11->connection());
        QCoreApplication::instance()->installNativeEventFilter(keys);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        // One of those sent again, back: the toolkit gives it to the window with the keyboard.
        if ((event->response_type & 0x80) && m_sentAgain > 0) {
            if (--m_sentAgain == 0) {
                m_backGuard.stop();
                if (!m_waiting.empty()) sendAgainLater();
            }
            return false;
        }
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (m_waiting.empty() && m_sentAgain == 0 && !forABlockedWindow(key->event) && !forAWindowGone(key->event))
            return false;
        m_waiting.push_back(*key);
        if (!m_giveUp.isActive()) m_giveUp.start();
        if (m_sentAgain == 0 && !keyboardBlocked()) sendAgainLater();
        return true;
    }

private:
    explicit KeysForTheBox(xcb_connection_t* connection) : m_connection(connection) {
        m_giveUp.setSingleShot(true);
        m_giveUp.setInterval(KeyboardGuardMs);
        QObject::connect(&m_giveUp, &QTimer::timeout, [this] { sendAgain(); });
        m_backGuard.setSingleShot(true);
        m_backGuard.setInterval(KeyboardGuardMs);
        QObject::connect(&m_backGuard, &QTimer::timeout, [this] {
            m_sentAgain = 0;
            if (!m_waiting.empty()) sendAgain();
        });
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [this] {
            if (!m_waiting.empty() && m_sentAgain == 0 && !keyboardBlocked()) sendAgain();
        });
    }

    // The toolkit's window with the keyboard (the X window the key came to when it knows none).
    static QWindow* keyboardWindow(xcb_window_t cameTo = XCB_WINDOW_NONE) {
        if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
        return ourWindow(cameTo);
    }
    static bool forABlockedWindow(xcb_window_t cameTo) {
        QWindow* window = keyboardWindow(cameTo);
        return window && blockedNow(window);
    }
    // A key the window system gave a window of the program that has closed since: typed right after
    // the key that answered a message box, it came to the box's window before the window system
    // heard the box was gone. The toolkit drops a key for a window it no longer shows; it is for the
    // window behind the box.
    static bool forAWindowGone(xcb_window_t cameTo) {
        QWindow* window = ourWindow(cameTo);
        return !window || !window->isVisible();
    }
    static bool keyboardBlocked() {
        QWindow* window = keyboardWindow();
        return window && blockedNow(window);
    }

    void sendAgainLater() {
        QTimer::singleShot(0, qGuiApp, [this] {
            if (!m_waiting.empty() && m_sentAgain == 0 && !keyboardBlocked()) sendAgain();
        });
    }

    // Sends the keys taken to the program again, as the window system gave them. The toolkit gives
    // each to the window with the keyboard when it reads it (the box, once it has it); only when
    // none has it (a key before it answered the box, and the window manager has not given the
    // keyboard back yet) does the window the key names take it: so each names the window behind
    // the box, which takes it once it has the keyboard back, never the box's own window, gone by
    // then. Sent keys count until they are back: should any never come back (its window went in
    // the meantime), the count is let go once the guard has passed, not kept for ever.
    void sendAgain() {
        m_giveUp.stop();
        if (m_waiting.empty()) return;
        QWidget* modal = QApplication::activeModalWidget();
        QWindow* const box = modal ? modal->windowHandle() : nullptr;
        for (xcb_key_press_event_t key : m_waiting) {
            QWindow* to = windowBehind(ourWindow(key.event), box);
            if (!to) continue;
            key.response_type &= 0x7f;
            key.event = xcb_window_t(to->winId());
            xcb_send_event(m_connection, false, key.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
            ++m_sentAgain;
        }
        m_waiting.clear();
        xcb_flush(m_connection);
        if (m_sentAgain > 0) m_backGuard.start();
    }

    // The program's own window of that X window, if it still has it.
    static QWindow* ourWindow(xcb_window_t window) {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == window) return w;
        return nullptr;
    }

    // The window a key taken for the box goes to when no window has the keyboard: the one it came
    // to, unless that is the box's or is gone; else the window the box blocks; else the window
    // with the keyboard, or any shown.
    static QWindow* windowBehind(QWindow* cameTo, QWindow* box) {
        if (cameTo && cameTo != box && cameTo->isVisible()) return cameTo;
        // The box's own window, closed since: the window it came up over.
        if (cameTo && !cameTo->isVisible() && cameTo->transientParent() && cameTo->transientParent()->isVisible())
            return cameTo->transientParent();
        if (box && box->transientParent() && box->transientParent()->isVisible()) return box->transientParent();
        if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus != box) return focus;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w != box && w->isVisible() && (w->type() == Qt::Window || w->type() == Qt::Dialog)) return w;
        return box;
    }

    xcb_connection_t* m_connection;
    std::deque<xcb_key_press_event_t> m_waiting;  // taken, to be sent again in this order
    int m_sentAgain = 0;                          // sent again, not back yet
    QTimer m_giveUp;
    QTimer m_backGuard;
};
}  // namespace
#endif

void watchTheKeysForABox() {
#if QT_CONFIG(xcb)
    KeysForTheBox::watch();
#endif
}

// ---- which window has the keyboard -------------------------------------------------------------

void HeldInput::windowShown(QWidget* window) {
    const Qt::WindowType kind = window->windowType();
    if ((kind == Qt::Window || kind == Qt::Dialog) && !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
        !blockedNow(window)) {
        m_lastShown = window;
        m_activeAtShow = QApplication::activeWindow();
        m_lastShownAt.start();
        m_keyboardNeverCame = false;
    }
}

void HeldInput::windowActivated(QWidget* window) {
    if (window == m_lastShown || window != m_activeAtShow) m_lastShownAt.invalidate();
    if (m_keyboardAwaited) handOnLater();
}

void HeldInput::windowHidden(QWidget* window) {
    // The window manager gives the keyboard back to the window behind a modal one that closes, but
    // not always: on a loaded machine, a box answered by a key typed ahead the moment it got the
    // keyboard can leave no window with it, and the clerk's next keys would reach none until he
    // clicked a window. The program gives it back as the window closes, as the window manager
    // would. Offscreen there is no window manager: the window system gives it back as it will.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->isModal()) return;
    QWindow* closed = window->windowHandle();
    QWindow* keyboard = QGuiApplication::focusWindow();
    if (!closed || (keyboard && keyboard != closed)) return;
    // A modal window still up (the one that called the window closed) gets it; else the window
    // the closed one came up over.
    QWidget* behind = QApplication::activeModalWidget();
    if (!behind && closed->transientParent())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == closed->transientParent()) behind = w;
    if (!behind || behind == window || !behind->isVisible() || !behind->isEnabled() || behind->isMinimized()) return;
    behind->activateWindow();
#if QT_CONFIG(xcb)
    // A loaded window manager can let the request pass unheeded too: the window is given the
    // keyboard directly as well, as a program may do among its own windows while it has it.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(behind->winId()), XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    }
#endif
}

bool HeldInput::letThrough(QObject* receiver, QEvent* event) {
    if (!receiver->isWindowType() || event == m_delivery.event) return false;
    if (keyOfTheKeyboard(receiver, event))
        if (QWidget* window = windowOf(receiver); window && !window->isEnabled())
            if (QWidget* called = calledBy(window)) receiver = called->windowHandle();
    const Delivery delivery(*this, event);
    static_cast<QObject*>(receiver)->event(event);
    return true;
}

QWidget* HeldInput::aboutToGetTheKeyboard() const {
    if (!m_lastShown || !m_lastShown->isVisible() || m_lastShown->isActiveWindow() || !m_lastShownAt.isValid() ||
        m_lastShownAt.elapsed() >= KeyboardGuardMs)
        return nullptr;
    return m_lastShown;
}

bool HeldInput::keyboardComesLater() const {
    if (m_keyboardNeverCame) return false;
    if (aboutToGetTheKeyboard()) return true;
    if (QGuiApplication::focusWindow()) return false;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType kind = w->windowType();
        if (w->isVisible() && w->isEnabled() && (kind == Qt::Window || kind == Qt::Dialog)) return true;
    }
    return false;
}

void HeldInput::awaitTheKeyboard() {
    if (m_keyboardAwaited) return;
    m_keyboardAwaited = true;
    QTimer::singleShot(KeyboardGuardMs, this, [this, wait = ++m_keyboardWaits] {
        if (!m_keyboardAwaited || wait != m_keyboardWaits) return;
        m_keyboardNeverCame = true;
        m_keyboardAwaited = false;
        handOnLater();
    });
}

void HeldInput::watchTheKeyboard() {
    if (m_keyboardWatched || !qGuiApp) return;
    m_keyboardWatched = true;
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (now) {
            m_keyboardWindows.erase(std::remove(m_keyboardWindows.begin(), m_keyboardWindows.end(), now),
                                    m_keyboardWindows.end());
            m_keyboardWindows.emplace_back(now);
            if (m_keyboardWindows.size() > 16) m_keyboardWindows.erase(m_keyboardWindows.begin());
            m_keyboardNeverCame = false;
        }
        if (m_keyboardAwaited) handOnLater();
    });
}

bool HeldInput::typedBeforeItsWindowHasTheKeyboard(QObject* receiver, const QEvent* event) const {
    if (!keyOfTheKeyboard(receiver, event)) return false;
    if (const QWidget* shown = aboutToGetTheKeyboard()) return shown != windowOf(receiver);
    return !QGuiApplication::focusWindow() && keyboardComesLater();
}

QObject* HeldInput::keyboardWindowFor(const HeldItem& item) const {
    QWindow* now = QGuiApplication::focusWindow();
    // None has it, and none was given it within the wait for it: the window still shown that
    // had it last.
    for (auto w = m_keyboardWindows.rbegin(); !now && w != m_keyboardWindows.rend(); ++w)
        if (*w && (*w)->isVisible()) now = *w;
    QObject* target = now;
    if (now && now != item.receiver)
        for (const HeldItem& later : m_handOn)
            if (later.press && later.receiver == now && item.receiver) target = item.receiver;
    QWidget* window = windowOf(target);
    if (!window || window->isEnabled()) return target;
    QWidget* called = calledBy(window);
    return called ? static_cast<QObject*>(called->windowHandle()) : target;
}

QWidget* HeldInput::calledBy(QWidget* waiting) {
    for (int depth = 0; waiting && depth < 16; ++depth) {
        QWidget* next = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != waiting && w->isVisible() && w->windowHandle() && waiting->windowHandle() &&
                w->windowHandle()->transientParent() == waiting->windowHandle())
                next = w;
        if (next && next->isEnabled()) return next;
        waiting = next;
    }
    return nullptr;
}

// ---- a key for a window the clerk has left -------------------------------------------------------

HeldInput::FocusMovedUnseen::FocusMovedUnseen(HeldInput& input, QWidget* window, const QEvent& event)
    : m_input(input),
      m_window(window && !window->isActiveWindow() ? window : nullptr),
      m_before(m_window ? m_window->focusWidget() : nullptr),
      m_reason(reasonOf(event)),
      m_outerLeft(std::exchange(input.m_windowLeft, m_window ? m_window : input.m_windowLeft)) {}

HeldInput::FocusMovedUnseen::~FocusMovedUnseen() {
    tellTheFocusMoved();
    m_input.m_windowLeft = m_outerLeft;
}

void HeldInput::FocusMovedUnseen::tellTheFocusMoved() {
    if (!m_window || m_window->isActiveWindow()) return;
    const QPointer<QWidget> now = m_window->focusWidget();
    if (now == m_before) return;
    if (m_before) {
        QFocusEvent out(QEvent::FocusOut, m_reason);
        QCoreApplication::sendEvent(m_before, &out);
    }
    if (now && m_window && now == m_window->focusWidget()) {
        QFocusEvent in(QEvent::FocusIn, m_reason);
        QCoreApplication::sendEvent(now, &in);
    }
    // Then its window was left, as it was when the clerk clicked the other one: the box keeps its
    // selected text, with no cursor blinking in it behind the window he is in.
    if (now && m_window && now == m_window->focusWidget() && !m_window->isActiveWindow()) {
        QFocusEvent left(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(now, &left);
    }
}

Qt::FocusReason HeldInput::FocusMovedUnseen::reasonOf(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) return Qt::OtherFocusReason;
    switch (static_cast<const QKeyEvent&>(event).key()) {
    case Qt::Key_Tab: return Qt::TabFocusReason;
    case Qt::Key_Backtab: return Qt::BacktabFocusReason;
    default: return Qt::OtherFocusReason;
    }
}

}  // namespace kz::hold
