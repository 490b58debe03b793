// The window side of the input hold, which answers what the hold asks: which window of the program
// has the keyboard, or is about to get it (a window just shown, the window behind a box just
// answered), for the keys the clerk typed and the held keys whose turn comes; which window a box
// blocks, and which is behind it; and, under X, the keys the window system gives a window a message
// box has just blocked, which go to the box. It knows nothing of the holds: it tells the hold only
// that the keyboard moved.
#include "runtime/core/kz_inputhold_internal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#if QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>
#endif
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace kz::hold {

// ---- windows and the box that blocks them ------------------------------------------------------

QWidget* windowOf(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
        if (o->isWindowType()) {
            const QWindow* window = static_cast<QWindow*>(o);
            while (window->parent()) window = window->parent();
            QWidget* widget = window->handle() ? QWidget::find(window->winId()) : nullptr;
            return widget ? widget->window() : nullptr;
        }
    }
    return nullptr;
}

bool ofTheModalWindow(QObject* object) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (const QWidget* w = windowOf(object); w; w = w->parentWidget())
        if (w == modal) return true;
    return false;
}

bool blockedNow(QObject* object) { return QApplication::activeModalWidget() && !ofTheModalWindow(object); }

#if QT_CONFIG(xcb)
namespace {

// Keys the X window system gives a window a message box has just blocked: the clerk typed them as
// the box came up, and the window manager had not given the box the keyboard yet, so they are for
// the window he typed into, and the toolkit, which sends a key to the window it knows has the
// keyboard, drops a key for a window a modal box blocks before the program hears of it. Straight
// to the server (the box comes up at once) they are typed after the box got the keyboard and reach
// it. They are taken here as the window system gives them and sent to the program again, in their
// order, once the box (or another window of the program that no box blocks) has the keyboard: the
// toolkit then gives them to it, as it gives it the keys typed after them, which wait behind them
// meanwhile. While no window of the program has the keyboard (the clerk turned to another
// program's window, the window manager slow to map the box) they wait for it without a timer of
// their own: the window system says when the keyboard moves. Should no window of the program get
// it within the guard of a wait for the keyboard, they go on once, to the window that takes a key
// for the window they came to (the box that blocks it), and are let through as they come back.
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
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // One of those sent again, back: the toolkit gives it to the window with the keyboard,
        // unless a box came up meanwhile that blocks that window (the key before it answered a box
        // and asked again, and the window manager has not given the new box the keyboard yet) or
        // the window it names has gone: then it is taken again, for the box, before the keys
        // taken while it was on its way, which came after it. One sent past the guard goes on.
        if ((event->response_type & 0x80) && !m_onTheirWay.empty()) {
            const bool pastTheGuard = m_onTheirWay.front();
            m_onTheirWay.pop_front();
            if (pastTheGuard ||
                (m_retaken == 0 && !forABlockedWindow(key->event) && !forAWindowGone(key->event))) {
                if (m_onTheirWay.empty()) {
                    m_backGuard.stop();
                    if (!m_waiting.empty()) take();
                }
                return false;
            }
            m_waiting.insert(m_waiting.begin() + std::ptrdiff_t(m_retaken++), *key);
            if (m_onTheirWay.empty()) m_backGuard.stop();
            take();
            return true;
        }
        if (m_waiting.empty() && m_onTheirWay.empty() && !forABlockedWindow(key->event) && !forAWindowGone(key->event))
            return false;
        m_waiting.push_back(*key);
        take();
        return true;
    }

private:
    // A key taken: the keys taken go on once a window of the program that no box blocks has the
    // keyboard (the box, once the window manager gives it the keyboard) and none sent is on its
    // way; until then they wait, and past the guard (once none is on its way) they go on all the
    // same.
    void take() {
        if (!m_giveUp.isActive()) m_giveUp.start();
        goOnWhenAWindowHasTheKeyboard();
    }

    explicit KeysForTheBox(xcb_connection_t* connection) : m_connection(connection) {
        m_giveUp.setSingleShot(true);
        m_giveUp.setInterval(KeyboardGuardMs);
        QObject::connect(&m_giveUp, &QTimer::timeout, [this] {
            if (m_onTheirWay.empty()) sendAgain(PastTheGuard::Yes);
        });
        // Sent keys are on their way until they are back. The window system returns each to the
        // program, whose window it names: that window is one of the program's own, there when the
        // key is sent, and the request comes before any to destroy it, so the key comes back, to
        // be taken again when its window has gone. Only a program kept from its events past the
        // guard can find keys still on their way: the keys taken meanwhile then go on behind them.
        m_backGuard.setSingleShot(true);
        m_backGuard.setInterval(KeyboardGuardMs);
        QObject::connect(&m_backGuard, &QTimer::timeout, [this] {
            m_onTheirWay.clear();
            if (!m_waiting.empty()) take();
        });
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
                         [this] { goOnWhenAWindowHasTheKeyboard(); });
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
    // Whether a window of the program that no box blocks has the keyboard.
    static bool aWindowTakesKeysNow() {
        QWindow* window = QGuiApplication::focusWindow();
        return window && !blockedNow(window);
    }

    void goOnWhenAWindowHasTheKeyboard() {
        if (m_waiting.empty() || !m_onTheirWay.empty() || !aWindowTakesKeysNow() || m_goOnPosted) return;
        // After what the window system said with it (the focus it moved) has been heard.
        m_goOnPosted = true;
        QTimer::singleShot(0, qGuiApp, [this] {
            m_goOnPosted = false;
            if (!m_waiting.empty() && m_onTheirWay.empty() && aWindowTakesKeysNow()) sendAgain(PastTheGuard::No);
        });
    }

    enum class PastTheGuard { No, Yes };

    // Sends the keys taken to the program again, as the window system gave them. The toolkit gives
    // each to the window with the keyboard when it reads it (the box, once it has it); only when
    // none has it (a key before it answered the box, and the window manager has not given the
    // keyboard back yet) does the window the key names take it: so each names the window behind
    // the box, which takes it once it has the keyboard back, never the box's own window, gone by
    // then. Past the guard, each names the window that takes a key for that window (the box that
    // blocks it), which is given the keyboard first when one of the program's windows has it.
    void sendAgain(PastTheGuard past) {
        m_giveUp.stop();
        if (m_waiting.empty()) return;
        QWidget* modal = QApplication::activeModalWidget();
        QWindow* const box = modal ? modal->windowHandle() : nullptr;
        bool keyboardGiven = false;
        for (xcb_key_press_event_t key : m_waiting) {
            QWindow* cameTo = ourWindow(key.event);
            // The window it came to, unless that is the box's or is gone (the box's own, closed
            // since): then the window behind that box.
            QWindow* to = cameTo && cameTo != box && cameTo->isVisible()
                              ? cameTo
                              : keyboard().windowBehind(cameTo && !cameTo->isVisible() ? cameTo : box);
            // With no other window, the box itself: the window with the keyboard takes it.
            if (!to) to = box;
            if (to && past == PastTheGuard::Yes) {
                to = qobject_cast<QWindow*>(Keyboard::takerOfAKeyFor(to));
                QWindow* now = QGuiApplication::focusWindow();
                if (to && now && now != to && blockedNow(now) && !keyboardGiven) {
                    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(to->winId()),
                                        XCB_CURRENT_TIME);
                    keyboardGiven = true;
                }
            }
            if (!to) {
                if ((key.response_type & 0x7f) == XCB_KEY_PRESS) sayAKeyNoWindowTakes();
                continue;
            }
            key.response_type &= 0x7f;
            key.event = xcb_window_t(to->winId());
            xcb_send_event(m_connection, false, key.event, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&key));
            m_onTheirWay.push_back(past == PastTheGuard::Yes);
        }
        m_waiting.clear();
        m_retaken = 0;
        xcb_flush(m_connection);
        if (!m_onTheirWay.empty()) m_backGuard.start();
    }

    // The program's own window of that X window, if it still has it.
    static QWindow* ourWindow(xcb_window_t window) {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == window) return w;
        return nullptr;
    }

    xcb_connection_t* m_connection;
    std::deque<xcb_key_press_event_t> m_waiting;  // taken, to be sent again in this order
    // Sent again and not back yet, in their order: whether each was sent past the guard.
    std::deque<bool> m_onTheirWay;
    std::size_t m_retaken = 0;  // sent again, back and taken again: the first waiting
    bool m_goOnPosted = false;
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

void sayAKeyNoWindowTakes() {
    std::fputs("Tecla digitada descartada: nenhuma janela do programa para recebê-la.\n", stderr);
}

// ---- which window has the keyboard -------------------------------------------------------------

Keyboard& keyboard() {
    static Keyboard instance;
    return instance;
}

void Keyboard::watch() {
    if (m_watched || !qGuiApp) return;
    m_watched = true;
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (now) {
            m_windowsWithIt.erase(std::remove(m_windowsWithIt.begin(), m_windowsWithIt.end(), now),
                                  m_windowsWithIt.end());
            m_windowsWithIt.emplace_back(now);
            if (m_windowsWithIt.size() > 16) m_windowsWithIt.erase(m_windowsWithIt.begin());
            m_neverCame = false;
        }
        if (m_awaited) tellItMoved();
    });
}

void Keyboard::tellItMoved() const {
    if (m_moved) m_moved();
}

void Keyboard::windowShown(QWidget* window) {
    const Qt::WindowType kind = window->windowType();
    if ((kind == Qt::Window || kind == Qt::Dialog) && !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
        !blockedNow(window)) {
        m_lastShown = window;
        // While no window has the keyboard as it is shown (a box just answered, and the window
        // manager has not given the keyboard back yet), the window manager may give it back to the
        // window behind the box before it gives it to the window shown.
        QWidget* const active = QApplication::activeWindow();
        m_activeAtShow = active ? active : windowOf(windowBehind(window->windowHandle()));
        m_lastShownAt.start();
        m_neverCame = false;
    }
}

void Keyboard::windowActivated(QWidget* window) {
    if (window == m_lastShown || window != m_activeAtShow) m_lastShownAt.invalidate();
    if (m_awaited) tellItMoved();
}

QWidget* Keyboard::windowToGiveItBackTo(QWidget* window) const {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->isModal()) return nullptr;
    QWindow* closing = window->windowHandle();
    QWindow* now = QGuiApplication::focusWindow();
    if (!closing || (now && now != closing)) return nullptr;
    QWidget* behind = windowOf(windowBehind(closing));
    if (!behind || behind == window || !behind->isVisible() || !behind->isEnabled() || behind->isMinimized())
        return nullptr;
    return behind;
}

// The window is given the keyboard directly, as a program may do among its own windows while it
// has it.
static void giveTheKeyboardTo(QWidget* window) {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    }
#else
    Q_UNUSED(window);
#endif
}

void Keyboard::windowClosing(QWidget* window) {
    // The window system takes the keyboard from a window as it closes and gives it to another
    // only later: a key the clerk types in between (the one after the Return that answers a box)
    // reaches no window of the program, lost. The window behind gets the keyboard before the
    // window closes, so that the key goes to one or the other. Only the window system is told:
    // the window manager, asked to activate a window a modal one still covers, would give the
    // keyboard back to the modal one.
    if (QWidget* behind = windowToGiveItBackTo(window)) giveTheKeyboardTo(behind);
}

void Keyboard::windowHidden(QWidget* window) {
    // The window manager gives the keyboard back to the window behind a modal one that closes, but
    // not always: on a loaded machine, a box answered by a key typed ahead the moment it got the
    // keyboard can leave no window with it, and the clerk's next keys would reach none until he
    // clicked a window. The program gives it back as the window closes, as the window manager
    // would. Offscreen there is no window manager: the window system gives it back as it will.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->isModal()) return;
    if (QWidget* behind = windowToGiveItBackTo(window)) {
        behind->activateWindow();
        // A loaded window manager can let the request pass unheeded too.
        giveTheKeyboardTo(behind);
    }
    watchTheKeyboardGoBack();
}

void Keyboard::watchTheKeyboardGoBack() {
#if QT_CONFIG(xcb)
    // The toolkit hears which window has the keyboard from the window system's focus events, and
    // on a loaded machine now and then misses the one that gives it back to a window as a box
    // closes: the window system has given the window the keyboard, the keys typed reach it, but
    // the toolkit takes no window for the active one (no focus shows in it, and the keys typed
    // ahead wait for the keyboard until the guard has passed). For the length of the guard, while
    // the toolkit takes no window of the program for the one with the keyboard, the program asks
    // the window system where the keyboard is and, when it is with one of its windows that no box
    // blocks, tells the toolkit so. A keyboard with another program's window is left there.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    // Every box that closes has its own watch: the timer of one that closed earlier has stopped.
    m_keyboardBackSince.start();
    if (m_keyboardBackWatch) {
        if (!m_keyboardBackWatch->isActive()) m_keyboardBackWatch->start();
        return;
    }
    m_keyboardBackWatch = new QTimer(this);
    m_keyboardBackWatch->setInterval(50);
    connect(m_keyboardBackWatch, &QTimer::timeout, this, [this, connection] {
        if (m_keyboardBackSince.elapsed() > KeyboardGuardMs) {
            m_keyboardBackWatch->stop();
            return;
        }
        if (QGuiApplication::focusWindow()) return;
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t withIt = focus ? focus->focus : xcb_window_t(XCB_NONE);
        std::free(focus);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !blockedNow(w) && w->windowHandle() && w->windowHandle()->handle() &&
                xcb_window_t(w->winId()) == withIt) {
                QWindowSystemInterface::handleWindowActivated(w->windowHandle(), Qt::ActiveWindowFocusReason);
                return;
            }
    });
    m_keyboardBackWatch->start();
#endif
}

QWidget* Keyboard::aboutToGetIt() const {
    if (!m_lastShown || !m_lastShown->isVisible() || m_lastShown->isActiveWindow() || !m_lastShownAt.isValid() ||
        m_lastShownAt.elapsed() >= KeyboardGuardMs)
        return nullptr;
    return m_lastShown;
}

bool Keyboard::comesLater() const {
    if (m_neverCame) return false;
    if (aboutToGetIt()) return true;
    if (QGuiApplication::focusWindow()) return false;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType kind = w->windowType();
        if (w->isVisible() && w->isEnabled() && (kind == Qt::Window || kind == Qt::Dialog)) return true;
    }
    return false;
}

bool Keyboard::typedBeforeItsWindowHasIt(const QObject* receiver, const QEvent* event) const {
    if (!keyOfTheKeyboard(receiver, event)) return false;
    if (const QWidget* shown = aboutToGetIt()) return shown != windowOf(const_cast<QObject*>(receiver));
    return !QGuiApplication::focusWindow() && comesLater();
}

void Keyboard::await() {
    if (m_awaited) return;
    m_awaited = true;
    QTimer::singleShot(KeyboardGuardMs, this, [this, wait = ++m_waits] {
        if (!m_awaited || wait != m_waits) return;
        m_neverCame = true;
        m_awaited = false;
        tellItMoved();
    });
}

QWindow* Keyboard::windowWithIt() const {
    if (QWindow* now = QGuiApplication::focusWindow()) return now;
    // None has it, and none was given it within the wait for it: the window still shown that had
    // it last.
    for (auto w = m_windowsWithIt.rbegin(); w != m_windowsWithIt.rend(); ++w)
        if (*w && (*w)->isVisible()) return *w;
    return nullptr;
}

QWindow* Keyboard::windowBehind(QWindow* box) const {
    const auto usable = [box](const QWindow* w) { return w && w != box && w->isVisible(); };
    // A modal window still up under it: the one that called it.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && usable(modal->windowHandle()))
        return modal->windowHandle();
    // The window it came up over.
    if (box && usable(box->transientParent())) return box->transientParent();
    if (QWindow* now = QGuiApplication::focusWindow(); usable(now)) return now;
    for (auto w = m_windowsWithIt.rbegin(); w != m_windowsWithIt.rend(); ++w)
        if (usable(*w)) return *w;
    return nullptr;
}

QWidget* Keyboard::windowForABox() const {
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* shown = aboutToGetIt()) return shown;
    return windowOf(windowBehind(nullptr));
}

QObject* Keyboard::takerOfAKeyFor(QObject* window) {
    QWidget* widget = windowOf(window);
    if (!widget) return window;
    // A box blocks it: the box takes the key, as it takes the keys typed ahead that reach it.
    if (blockedNow(widget)) {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->windowHandle() ? static_cast<QObject*>(modal->windowHandle()) : nullptr;
    }
    if (widget->isEnabled()) return window;
    QWidget* called = calledBy(widget);
    return called ? static_cast<QObject*>(called->windowHandle()) : window;
}

QWidget* Keyboard::calledBy(QWidget* waiting) {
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

}  // namespace kz::hold
