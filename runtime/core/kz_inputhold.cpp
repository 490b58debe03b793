#include "runtime/core/kz_inputhold.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#if QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif
#include <algorithm>
#include <deque>
#include <list>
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

// The top-level widget an object belongs to: a widget's window, the widget of a window system
// window, or for anything else (a shortcut's action, an item model) the window of the first widget
// or window up its parents. Null when it has none.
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

int loopLevel() { return QThread::currentThread()->loopLevel(); }

// The event that asks for the turn of what the holds that ended have let go, once the program is
// back at its events.
class HandOnEvent : public QEvent {
public:
    HandOnEvent() : QEvent(type()) {}
    static QEvent::Type type() {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
};

// Whether the object belongs to the message box (or other modal window) shown now.
bool ofTheModalWindow(QObject* object) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (const QWidget* w = windowOf(object); w; w = w->parentWidget())
        if (w == modal) return true;
    return false;
}

// Whether a message box (or another modal window) blocks the object's window now.
bool blockedNow(QObject* object) { return QApplication::activeModalWidget() && !ofTheModalWindow(object); }

#if QT_CONFIG(xcb)
// Keys the X window system gives a window a message box has just blocked: the clerk typed them as
// the box came up, and the window manager had not given the box the keyboard yet, so they are for
// the window he typed into, and the toolkit, which sends a key to the window it knows has the
// keyboard, drops a key for a window a modal box blocks before the program hears of it. Straight
// to the server (the box comes up at once) they are typed after the box got the keyboard and reach
// it. They are taken here as the window system gives them and sent to the program again, in their
// order, once the box has the keyboard: the toolkit then gives them to the box, as it gives it the
// keys typed after them, which wait behind them meanwhile. Should no window manager ever give the
// box the keyboard, they go on after a second as they came.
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
            if (--m_sentAgain == 0 && !m_waiting.empty()) sendAgainLater();
            return false;
        }
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (m_waiting.empty() && m_sentAgain == 0 && !forABlockedWindow(key->event)) return false;
        m_waiting.push_back(*key);
        if (!m_giveUp.isActive()) m_giveUp.start();
        if (m_sentAgain == 0 && !keyboardBlocked()) sendAgainLater();
        return true;
    }

private:
    static constexpr int GiveUpMs = 1000;

    explicit KeysForTheBox(xcb_connection_t* connection) : m_connection(connection) {
        m_giveUp.setSingleShot(true);
        m_giveUp.setInterval(GiveUpMs);
        QObject::connect(&m_giveUp, &QTimer::timeout, [this] { sendAgain(); });
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [this] {
            if (!m_waiting.empty() && m_sentAgain == 0 && !keyboardBlocked()) sendAgain();
        });
    }

    // The toolkit's window with the keyboard (the X window the key came to when it knows none).
    static QWindow* keyboardWindow(xcb_window_t cameTo = XCB_WINDOW_NONE) {
        if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == cameTo) return w;
        return nullptr;
    }
    static bool forABlockedWindow(xcb_window_t cameTo) {
        QWindow* window = keyboardWindow(cameTo);
        return window && blockedNow(window);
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

    // Sends the keys taken to the program again, to the window with the keyboard now (the box's
    // when it has none), as the window system gave them.
    void sendAgain() {
        m_giveUp.stop();
        if (m_waiting.empty()) return;
        QWindow* to = keyboardWindow();
        if (!to)
            if (QWidget* modal = QApplication::activeModalWidget()) to = modal->windowHandle();
        for (xcb_key_press_event_t key : m_waiting) {
            key.response_type &= 0x7f;
            if (to) key.event = xcb_window_t(to->winId());
            xcb_send_event(m_connection, false, key.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
            ++m_sentAgain;
        }
        m_waiting.clear();
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    std::deque<xcb_key_press_event_t> m_waiting;  // taken, to be sent again in this order
    int m_sentAgain = 0;                          // sent again, not back yet
    QTimer m_giveUp;
};
#endif

// What makes a held input event anew when its turn comes. A mouse or wheel event is made from its
// values then: a copy of one made now would share its pointer's state with the events that come
// meanwhile, which move it.
using EventMaker = std::function<std::unique_ptr<QEvent>()>;

EventMaker heldCopy(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* m = static_cast<const QMouseEvent*>(event);
        return [type = m->type(), at = m->position(), scene = m->scenePosition(), global = m->globalPosition(),
                button = m->button(), buttons = m->buttons(), modifiers = m->modifiers(),
                device = m->pointingDevice(), time = m->timestamp()] {
            auto made = std::make_unique<QMouseEvent>(type, at, scene, global, button, buttons, modifiers, device);
            made->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    case QEvent::Wheel: {
        const auto* w = static_cast<const QWheelEvent*>(event);
        return [at = w->position(), global = w->globalPosition(), pixels = w->pixelDelta(), angle = w->angleDelta(),
                buttons = w->buttons(), modifiers = w->modifiers(), phase = w->phase(), inverted = w->inverted(),
                device = w->pointingDevice(), time = w->timestamp()] {
            auto made = std::make_unique<QWheelEvent>(at, global, pixels, angle, buttons, modifiers, phase, inverted,
                                                      Qt::MouseEventNotSynthesized, device);
            made->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    default: {
        std::shared_ptr<const QEvent> copy(event->clone());
        return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
    }
    }
}

// One thing held: the clerk's input event (made anew when it is handed on) with its receiver, or
// a piece of work with its context object.
struct HeldItem {
    QPointer<QObject> receiver;
    EventMaker event;
    std::function<void()> work;
    // A key the window system gave the window that had the keyboard then (not one a control was
    // given directly), and a button pressed on a window.
    bool keyOfTheKeyboard = false;
    bool press = false;
    // The second press of a double click: its window passes it to no control (the control is
    // given the double click that follows instead), only notes the control pressed.
    bool secondPress = false;
};

// Whether the event is a key or a mouse button pressed, given to a window of the window system.
bool keyOfTheKeyboard(const QObject* receiver, const QEvent* event) {
    return receiver->isWindowType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease);
}
bool secondPressOfADoubleClick(const QEvent* event) {
    return event->type() == QEvent::MouseButtonPress &&
           (static_cast<const QMouseEvent*>(event)->flags() & Qt::MouseEventCreatedDoubleClick);
}
bool pressOnAWindow(const QObject* receiver, const QEvent* event) {
    return receiver->isWindowType() &&
           (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick);
}

struct Hold {
    int id = 0;
    // Where the events came from when it began: a wait begun since (a deeper event loop, or one
    // more of the runtime's waits) delivers events within the hold.
    int loopLevel = 0;
    int waitDepth = 0;
    // The hold of one of the runtime's waits itself (EventWait): it holds the input its own wait
    // reads, every window's, and none read by an event loop begun inside it.
    bool ofAWait = false;
    // The windows the program showed since it began: their input is theirs while the work waits on
    // them in a loop of their own.
    std::vector<QPointer<QWidget>> shownSince;
    std::deque<HeldItem> held;
};

// Work the program's own events raised while the clerk's input waits goes before that input: had the
// server answered at once, it would have run before the clerk's next key was read (a current cell
// the work moved is told before the key typed after it).
void holdWork(Hold& hold, HeldItem work) {
    const auto firstInput = std::find_if(hold.held.begin(), hold.held.end(), [](const HeldItem& item) { return !item.work; });
    hold.held.insert(firstInput, std::move(work));
}

// Watches the application's events: notes the windows the program shows, delivers the clerk's input
// it lets through whole, takes that input off the queue while work is under way, and hands on
// what a hold held once it ends.
class HeldInput : public QObject {
public:
    // The filter watches from the application's start, before any other: an input event's delivery
    // is known as such also when a hold begins in its middle.
    void watchTheApplication() {
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    }

    int begin(bool ofAWait = false) {
        Hold hold;
        hold.id = ++m_lastId;
        hold.loopLevel = loopLevel();
        hold.waitDepth = m_waitDepth;
        hold.ofAWait = ofAWait;
        // Input still to be handed on from an earlier hold came first: it waits for this one too.
        // A wait's own hold leaves it where it is: a wait in the middle of work hands nothing on
        // (its end asks for the turn again), and the loop of a wait for a window hands it on as
        // any event loop does.
        if (!ofAWait) hold.held.swap(m_handOn);
        m_holds.push_back(std::move(hold));
        return m_lastId;
    }

    void end(int id) {
        for (auto h = m_holds.begin(); h != m_holds.end(); ++h) {
            if (h->id != id) continue;
            for (HeldItem& item : h->held) m_handOn.push_back(std::move(item));
            m_holds.erase(h);
            break;
        }
        if (!m_handOn.empty()) handOnLater();
    }

    // A wait of the runtime's own begins: it holds what it reads itself until it ends (the work
    // that waits goes on after it), then lets it go to be handed on once the program is back at
    // its events.
    int waitBegins() {
        const int id = begin(true);
        ++m_waitDepth;
        m_waitLoops.push_back(loopLevel());
        return id;
    }
    void waitEnds(int id) {
        m_waitLoops.pop_back();
        --m_waitDepth;
        end(id);
    }

    // Work for the next round of the events, before the clerk's next input: held by the work that
    // holds now, else let go at once (before the input let go and still waiting), so that the
    // clerk's next key or click runs it first.
    void letGoBeforeInput(QObject* context, std::function<void()> work) {
        HeldItem item{context, {}, std::move(work)};
        if (Hold* hold = holdForWork(context)) {
            holdWork(*hold, std::move(item));
            return;
        }
        const auto firstInput = std::find_if(m_handOn.begin(), m_handOn.end(), [](const HeldItem& i) { return !i.work; });
        m_handOn.insert(firstInput, std::move(item));
        handOnLater();
    }

    bool leftByTheClerk(const QWidget* window) const { return window && m_windowLeft == window; }

    bool inputWaitsItsTurn() const {
        return std::any_of(m_handOn.begin(), m_handOn.end(), [](const HeldItem& item) { return !item.work; });
    }

    // Whether what was let go would have its turn as soon as the events run: no hold holds, the
    // next key does not wait for a window to get the keyboard, and no piece is being handed on
    // whose delivery the events run from now (the next comes once it is done, or from a loop it
    // runs).
    bool dueNow() const {
        return m_holds.empty() && !m_handOn.empty() && !m_keyboardAwaited &&
               !(m_handingOnAt >= 0 && loopLevel() <= m_handingOnAt);
    }

    bool anythingWaits() const {
        if (!m_handOn.empty()) return true;
        for (const Hold& hold : m_holds)
            if (!hold.held.empty()) return true;
        return false;
    }

    // Whether the events run now from one of the runtime's waits in the middle of work (a
    // statement's wait for the server, a pause, the events a step lets run), not from an event
    // loop: a window's, a message box's, or one a wait runs for a window it waits on.
    bool readByAWait() const { return !m_waitLoops.empty() && m_waitLoops.back() == loopLevel(); }

    // The hold that holds the clerk's input to the object's window now, if any. Input read by a
    // wait in the middle of work waits for the end of that work, whatever its window, one the work
    // has just shown too: the outermost hold of the work under way that holds now (a step's
    // before its statement's). Input read by an event loop begun since a hold (the work waits on a
    // window in a loop of its own: a message box, a window it called) goes to the windows shown
    // since it began; the others' waits for the outermost such hold. An object without a window
    // counts as a window that was there.
    Hold* holdFor(QObject* receiver) {
        if (m_holds.empty()) return nullptr;
        const bool byAWait = readByAWait();
        const int level = loopLevel();
        QWidget* window = nullptr;
        bool windowFound = false;
        for (Hold& hold : m_holds) {
            if (!holdsNow(hold)) continue;
            if (hold.ofAWait) {
                // A wait's own hold takes what that wait reads, and nothing a loop inside it reads.
                if (byAWait && hold.loopLevel == level) return &hold;
                continue;
            }
            if (byAWait && hold.loopLevel == level) return &hold;
            if (!windowFound) {
                window = windowOf(receiver);
                windowFound = true;
            }
            if (!window || !shownSince(hold, window)) return &hold;
        }
        return nullptr;
    }

    // The hold a window's work waits for: the one input to a window there before it waits for,
    // or, for a window shown since, the innermost hold that holds now (inside the wait for the
    // server there always is one, the wait's own). The waits' own holds hold the clerk's input
    // only: the work a window asks for from the events a wait runs (a focus it takes, a timer) runs
    // there as it always did, unless a statement waits.
    Hold* holdForWork(QObject* context) {
        if (Hold* hold = heldAsBefore(context)) return hold;
        if (!insideAWait()) return nullptr;
        for (auto hold = m_holds.rbegin(); hold != m_holds.rend(); ++hold)
            if (!hold->ofAWait && holdsNow(*hold)) return &*hold;
        return nullptr;
    }

    // The outermost hold of work (not a wait's own) that holds now and that the object's window
    // was there before.
    Hold* heldAsBefore(QObject* context) {
        QWidget* window = nullptr;
        bool windowFound = false;
        for (Hold& hold : m_holds) {
            if (hold.ofAWait || !holdsNow(hold)) continue;
            if (!windowFound) {
                window = windowOf(context);
                windowFound = true;
            }
            if (!window || !shownSince(hold, window)) return &hold;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // A loop begun by the piece being handed on (a message box it shows, a window it waits
        // for) reads the clerk's next input, as it does when the server answers at once: the
        // turn of what waits is asked for from there.
        if (m_handingOnAt >= 0 && loopLevel() > m_handingOnAt && !m_handOnPosted && !m_handOn.empty() && !readByAWait())
            handOnLater();
        switch (event->type()) {
        case QEvent::Show:
#if QT_CONFIG(xcb)
            KeysForTheBox::watch();
#endif
            watchTheKeyboard();
            // A window the program shows; one the window system restores (spontaneous) was there.
            if (!event->spontaneous() && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
                auto* window = static_cast<QWidget*>(receiver);
                for (Hold& hold : m_holds)
                    if (!shownSince(hold, window)) hold.shownSince.push_back(window);
                const Qt::WindowType kind = window->windowType();
                if ((kind == Qt::Window || kind == Qt::Dialog) && !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
                    !blockedNow(window)) {
                    m_lastShown = window;
                    m_activeAtShow = QApplication::activeWindow();
                    m_lastShownAt.start();
                    m_keyboardNeverCame = false;
                }
            }
            return false;
        case QEvent::WindowActivate:
            // The window shown has got the keyboard; or the window system made another the active
            // one after it (the clerk clicked a third window): that one has it now, not the window
            // shown. The window that was the active one as it was shown may be made so again before
            // the window shown gets the keyboard.
            if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
                if (receiver == m_lastShown || receiver != m_activeAtShow) m_lastShownAt.invalidate();
                if (m_keyboardAwaited) handOnLater();
            }
            return false;
        default:
            break;
        }
        if (!isClerkInput(event) && event != m_delivery.event) return false;
        // A double click's second press made anew when its turn came has lost the mark that keeps
        // its window from passing it on: the press it sends a control goes no further.
        if (m_delivery.secondPress && event->type() == QEvent::MouseButtonPress && receiver->isWidgetType() &&
            sentOnByTheDelivery())
            return true;
        std::deque<HeldItem>* queue = nullptr;
        if (Hold* hold = holdFor(receiver)) queue = &hold->held;
        // Input and work let go by a hold and not handed on yet came first (had the server answered
        // at once, a field's focus the window system moved as the window read its rows would have
        // been heard of before the clerk's next click): what the clerk gives meanwhile goes after
        // it, whatever loop reads it (a message box's too: the keys that wait go to the box first),
        // unless a message box blocks the window it is for (the modality drops it, as it drops it
        // when the server answers at once). Work alone runs now, and the input after it. What an event in delivery sends on itself (a click the window passes to
        // the control under it, once the focus change the press made and the check it ran are done)
        // is that event's, and a key the program presses itself (not the window system's) goes at
        // once.
        //
        // A key the window system gives the window that had the keyboard, read just after the
        // program showed another one that it has not made the active one yet, was typed for the
        // window shown (the clerk's Return opened it, and the digits after it are its own): it
        // waits for that window to get the keyboard, as a held key does, so that the first digit
        // is not lost to the window left.
        else if (!sentOnByTheDelivery() && event->spontaneous()) {
            if (!m_handOn.empty() && !blockedNow(receiver)) {
                if (!inputWaitsItsTurn()) {
                    const QPointer<QObject> stillThere(receiver);
                    runWorkLetGo();
                    if (!stillThere) return true;
                }
                if (inputWaitsItsTurn()) {
                    queue = &m_handOn;
                    handOnLater();
                }
            }
            if (!queue && typedBeforeItsWindowHasTheKeyboard(receiver, event)) {
                queue = &m_handOn;
                handOnLater();
            }
        }
        if (!queue) return letThrough(receiver, event);
        // A key read before the window the program has just shown got the keyboard was typed into
        // that window, whatever window the clerk clicks afterwards.
        QObject* typedInto = receiver;
        if (event->spontaneous() && typedBeforeItsWindowHasTheKeyboard(receiver, event))
            if (QWindow* shown = aboutToGetTheKeyboard()->windowHandle()) typedInto = shown;
        queue->push_back({typedInto, heldCopy(event), {}, keyOfTheKeyboard(receiver, event), pressOnAWindow(receiver, event),
                          secondPressOfADoubleClick(event)});
        // A window closed from its frame stays open until its close runs.
        if (event->type() == QEvent::Close) event->ignore();
        return true;
    }

private:
    // The clerk's input event being delivered now (one let through from the window system, or held
    // input being handed on), with where the events ran from then: what its delivery sends on to
    // the window's controls is its own. Held input handed on is held again when a hold takes it.
    struct DeliveryNow {
        QEvent* event = nullptr;
        int loopLevel = 0;
        int waitDepth = 0;
        bool secondPress = false;  // a double click's second press handed on
    };

    // The scope of an event's delivery (m_delivery), nested inside the one it interrupts (an event
    // read by an event loop that the delivery runs).
    class Delivery {
    public:
        Delivery(HeldInput& input, QEvent* event, bool secondPress = false) : m_input(input), m_outer(input.m_delivery) {
            input.m_delivery = {event, loopLevel(), input.m_waitDepth, secondPress};
        }
        ~Delivery() { m_input.m_delivery = m_outer; }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        HeldInput& m_input;
        DeliveryNow m_outer;
    };

    // Whether an event is sent on by the one in delivery, in the same round of the events: an
    // event read by a loop or a wait the delivery runs (deeper, or from a wait begun since) is the
    // clerk's next input.
    bool sentOnByTheDelivery() const {
        return m_delivery.event && m_delivery.loopLevel == loopLevel() && m_delivery.waitDepth == m_waitDepth;
    }

    // The clerk's input the filter lets through. Input the window system gives a window is
    // delivered here, whole: what the window sends on to its controls is its own, whatever the
    // program's work does in its middle. A press that takes the focus out of a box runs the box's
    // check before the press reaches the button under it; the release read while that check waits
    // for the server is held, and the press, which came before it, still reaches its button
    // afterwards (not behind the release), so the click is made as with a server that answers at
    // once. The filter is the application's first, so it is asked last: no other filter is skipped.
    //
    // A key the window system gives a window that waits for a window it called (and so takes no
    // keys) goes to the window called: the clerk typed for the window an action opened before the
    // window system made it the active one, as the activation of a disabled owner goes on to the
    // window it owns.
    bool letThrough(QObject* receiver, QEvent* event) {
        if (!receiver->isWindowType() || event == m_delivery.event) return false;
        if (keyOfTheKeyboard(receiver, event))
            if (QWidget* window = windowOf(receiver); window && !window->isEnabled())
                if (QWidget* called = calledBy(window)) receiver = called->windowHandle();
        const Delivery delivery(*this, event);
        static_cast<QObject*>(receiver)->event(event);
        return true;
    }

    // Whether the hold holds now: the events run from a wait begun since it began, or from a
    // deeper event loop than its own.
    bool holdsNow(const Hold& hold) const { return m_waitDepth > hold.waitDepth || loopLevel() > hold.loopLevel; }

    static bool shownSince(const Hold& hold, const QWidget* window) {
        for (const QPointer<QWidget>& w : hold.shownSince)
            if (w == window) return true;
        return false;
    }

    // Whether a held piece is for a window a message box (or another modal window) blocks: a click,
    // or input given straight to a control, of such a window, which the box's modality drops. A key
    // goes to the window that has the keyboard when its turn comes: a box that came meanwhile takes
    // it, as it takes the keys typed ahead when the server answers at once.
    static bool blocked(const HeldItem& item) { return !item.work && !item.keyOfTheKeyboard && blockedNow(item.receiver); }

    // A window the program has just shown and the window system has not made the active one yet:
    // it is about to get the keyboard.
    QWidget* aboutToGetTheKeyboard() const {
        if (!m_lastShown || !m_lastShown->isVisible() || m_lastShown->isActiveWindow() || !m_lastShownAt.isValid() ||
            m_lastShownAt.elapsed() >= KeyboardGuardMs)
            return nullptr;
        return m_lastShown;
    }

    // Whether the window system is about to give a window of the program the keyboard, which none
    // has now: a window the program has just shown, or, once the window that had it closed (a
    // message box answered, a window the work called), the window behind it. Not once a wait for
    // it passed its guard with none given it, until the window system moves the keyboard again.
    bool keyboardComesLater() const {
        if (m_keyboardNeverCame) return false;
        if (aboutToGetTheKeyboard()) return true;
        if (QGuiApplication::focusWindow()) return false;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType kind = w->windowType();
            if (w->isVisible() && w->isEnabled() && (kind == Qt::Window || kind == Qt::Dialog)) return true;
        }
        return false;
    }

    // The next key waits for the window system to give a window the keyboard: its turn is asked
    // for again as a window gets it (or is made the active one), or once the guard has passed.
    void awaitTheKeyboard() {
        if (m_keyboardAwaited) return;
        m_keyboardAwaited = true;
        QTimer::singleShot(KeyboardGuardMs, this, [this, wait = ++m_keyboardWaits] {
            if (!m_keyboardAwaited || wait != m_keyboardWaits) return;
            m_keyboardNeverCame = true;
            m_keyboardAwaited = false;
            handOnLater();
        });
    }

    // Hears the window system give a window the keyboard.
    void watchTheKeyboard() {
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

    // Whether a key the window system gives a window is for another one the program has just shown,
    // which is about to get the keyboard.
    bool typedBeforeItsWindowHasTheKeyboard(QObject* receiver, const QEvent* event) const {
        if (!keyOfTheKeyboard(receiver, event)) return false;
        const QWidget* shown = aboutToGetTheKeyboard();
        return shown && shown != windowOf(receiver);
    }

    // The window a held key goes to: the one that has the keyboard when its turn comes, as it would
    // have had it had the server answered at once (a window the work before it showed, or the one
    // the work gave the keyboard back to). But the clerk's own later click on another window made
    // that window the active one at once (the window manager's doing, not held): a key read before
    // that click still goes to the window it was typed into. A window that waits for a window it
    // called takes no keys: the key goes to the window called, which has the keyboard when the
    // server answers at once (the clerk typed for the window an action opened before the window
    // system made it the active one, then clicked the window he came from). None when no window
    // has the keyboard.
    QObject* keyboardWindowFor(const HeldItem& item) const {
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

    // The window shown owned by a window that waits for it (and so takes no input meanwhile), or the
    // one that window waits for in turn: the first enabled one down the chain. Null when there is
    // none.
    static QWidget* calledBy(QWidget* waiting) {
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

    // The next piece is handed on once the program is back at its events, after what is due
    // there: each piece of input is read as the clerk gave it, one at a time, and what the work
    // before it set going for the next round of the events (a text selected as a box is entered,
    // with a timer of no delay) runs before the next piece is read. So the turn is asked for in two
    // steps: a posted event, which comes once the work under way is back at its events, then a
    // timer of no delay, which comes after the timers the work started.
    void handOnLater() {
        if (m_handOnPosted) return;
        m_handOnPosted = true;
        QCoreApplication::postEvent(this, new HandOnEvent);
    }

    void customEvent(QEvent* event) override {
        if (event->type() != HandOnEvent::type()) return;
        m_handOnPosted = false;
        // Read by a wait in the middle of work: the wait's end asks for the turn again.
        if (readByAWait() || m_handOnTimed) return;
        m_handOnTimed = true;
        QTimer::singleShot(0, this, [this] {
            m_handOnTimed = false;
            handOnNext();
        });
    }

    // Runs the next thing the holds held. Read by a wait in the middle of work, it waits for that
    // work's end (the wait's end sets it due again); what a hold that began meanwhile holds waits
    // for that hold's end. A click, or input given straight to a control, of a window a message box
    // blocks now is dropped, as the box's modality drops it when the server answers at once: the
    // box came from the work before it, so it was up when the clerk gave it.
    void handOnNext() {
        if (readByAWait()) return;
        // What was for an object that is gone goes (a key goes to the keyboard's window whatever),
        // and so does what a box blocks when its turn comes.
        while (!m_handOn.empty() && ((!m_handOn.front().receiver && !m_handOn.front().keyOfTheKeyboard) || blocked(m_handOn.front())))
            m_handOn.pop_front();
        if (m_handOn.empty()) {
            m_keyboardAwaited = false;
            return;
        }
        // The window system gives a window the keyboard a moment after the program showed it, or
        // after the window that had it closed (a message box answered): the next key waits for
        // that moment, as it would have come after it had the server answered at once.
        if (m_handOn.front().keyOfTheKeyboard && keyboardComesLater()) {
            awaitTheKeyboard();
            return;
        }
        m_keyboardAwaited = false;
        HeldItem item = std::move(m_handOn.front());
        m_handOn.pop_front();
        if (item.keyOfTheKeyboard) item.receiver = keyboardWindowFor(item);
        if (item.receiver) {
            // A loop the piece runs (a message box it shows, a window it waits for) reads the
            // clerk's next input as it reads it when the server answers at once: the next piece's
            // turn is asked for there (eventFilter).
            const int outer = std::exchange(m_handingOnAt, loopLevel());
            if (item.work) {
                runUnlessHeld(item.receiver, std::move(item.work));
            } else {
                const std::unique_ptr<QEvent> event = item.event();
                FocusMovedUnseen focus(*this, item.keyOfTheKeyboard ? windowOf(item.receiver) : nullptr, *event);
                const Delivery delivery(*this, event.get(), item.secondPress);
                QCoreApplication::sendEvent(item.receiver, event.get());
            }
            m_handingOnAt = outer;
        }
        if (!m_handOn.empty()) handOnLater();
    }

    // A key handed on to a window that is not the active one (the clerk clicked another window
    // after typing it) moves the focus in it without the focus events, which the toolkit gives the
    // active window only; they are given here, with the key's reason, so that the control left is
    // left and the one entered is entered (its text selected by a Tab, its window's work run) when
    // the key goes, as they were when the server answered at once, not once the clerk comes back;
    // then the control entered hears that its window was left, as it did when the clerk clicked the
    // other window.
    //
    // While such a key goes, the window was left by the clerk: its work does not make it the
    // active one again (had the server answered at once, it would have been the active one all
    // along, and the clerk's click on the other window came after it).
    class FocusMovedUnseen {
    public:
        FocusMovedUnseen(HeldInput& input, QWidget* window, const QEvent& event)
            : m_input(input),
              m_window(window && !window->isActiveWindow() ? window : nullptr),
              m_before(m_window ? m_window->focusWidget() : nullptr),
              m_reason(reasonOf(event)),
              m_outerLeft(std::exchange(input.m_windowLeft, m_window ? m_window : input.m_windowLeft)) {}
        ~FocusMovedUnseen() {
            tellTheFocusMoved();
            m_input.m_windowLeft = m_outerLeft;
        }
        FocusMovedUnseen(const FocusMovedUnseen&) = delete;
        FocusMovedUnseen& operator=(const FocusMovedUnseen&) = delete;

    private:
        void tellTheFocusMoved() {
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
            // Then its window was left, as it was when the clerk clicked the other one: the box
            // keeps its selected text, with no cursor blinking in it behind the window he is in.
            if (now && m_window && now == m_window->focusWidget() && !m_window->isActiveWindow()) {
                QFocusEvent left(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QCoreApplication::sendEvent(now, &left);
            }
        }
        static Qt::FocusReason reasonOf(const QEvent& event) {
            if (event.type() != QEvent::KeyPress) return Qt::OtherFocusReason;
            switch (static_cast<const QKeyEvent&>(event).key()) {
            case Qt::Key_Tab: return Qt::TabFocusReason;
            case Qt::Key_Backtab: return Qt::BacktabFocusReason;
            default: return Qt::OtherFocusReason;
            }
        }
        HeldInput& m_input;
        QPointer<QWidget> m_window;
        QPointer<QWidget> m_before;
        Qt::FocusReason m_reason;
        QPointer<QWidget> m_outerLeft;
    };

    // Runs the work let go by the holds that ended and waiting for its turn, in its order, up to
    // the first input that waits too.
    void runWorkLetGo() {
        while (!m_handOn.empty() && m_handOn.front().work) {
            HeldItem item = std::move(m_handOn.front());
            m_handOn.pop_front();
            if (item.receiver) runUnlessHeld(item.receiver, std::move(item.work));
        }
    }

    std::list<Hold> m_holds;  // outermost first
    std::vector<int> m_waitLoops;  // the loop level each of the runtime's waits under way began at
    std::deque<HeldItem> m_handOn;  // let go by the holds that ended, waiting for its turn
    DeliveryNow m_delivery;
    // The window a held key is being handed on to though the clerk has left it for another.
    QPointer<QWidget> m_windowLeft;
    int m_handingOnAt = -1;  // the loop level a piece is being handed on from, or -1
    int m_waitDepth = 0;
    int m_lastId = 0;
    // The window the program showed last, and when: it is about to get the keyboard.
    QPointer<QWidget> m_lastShown;
    QPointer<QWidget> m_activeAtShow;  // the active window when it was shown
    QElapsedTimer m_lastShownAt;
    // The windows that had the keyboard, the last one last.
    std::vector<QPointer<QWindow>> m_keyboardWindows;
    // The next key held waits for the window system to give a window the keyboard (m_keyboardWaits
    // counts such waits), or the last such wait passed its guard with none given it.
    bool m_keyboardAwaited = false;
    bool m_keyboardNeverCame = false;
    int m_keyboardWaits = 0;
    bool m_keyboardWatched = false;
    // How long a key waits at most for the window system to give a window the keyboard: a guard
    // for a window system that never does (no window manager), far beyond the moment it takes a
    // window manager on a busy machine.
    static constexpr int KeyboardGuardMs = 3000;
    bool m_handOnPosted = false;  // the turn of what waits is asked for
    bool m_handOnTimed = false;   // and comes after the timers due
};

HeldInput& heldInput() {
    static HeldInput instance;
    return instance;
}

void watchFromTheStart() { heldInput().watchTheApplication(); }
Q_COREAPP_STARTUP_FUNCTION(watchFromTheStart)

}  // namespace

InputHold::InputHold() : m_id(heldInput().begin()) {}

void InputHold::release() {
    if (m_id == 0) return;
    heldInput().end(m_id);
    m_id = 0;
}

EventWait::EventWait() : m_hold(heldInput().waitBegins()) {}

EventWait::~EventWait() { heldInput().waitEnds(m_hold); }

void handlePendingEvents() {
    EventWait wait;
    QCoreApplication::processEvents();
}

namespace {
int waitsGoingOn = 0;  // nested waits whose events run now (handleEventsOfAWait)
}  // namespace

void handleEventsOfAWait() {
    ++waitsGoingOn;
    struct Done {
        ~Done() { --waitsGoingOn; }
    } done;
    handlePendingEvents();
}

bool insideAWait() { return waitsGoingOn > 0; }

void tellAfterTheWait(std::function<void()> tell) {
    if (!tell) return;
    // The application stands for no window: what a hold holds for it waits for that hold's end.
    QObject* const application = QCoreApplication::instance();
    if (insideAWait() && application) {
        if (Hold* hold = heldInput().holdFor(application)) {
            holdWork(*hold, {application, nullptr, std::move(tell)});
            return;
        }
    }
    tell();
}

bool clerksInputWaits() { return heldInput().anythingWaits(); }

bool letGoAndDueNow() { return heldInput().dueNow(); }

bool eventsReadByAWait() { return heldInput().readByAWait(); }

bool keyForAWindowLeft(const QWidget* window) { return heldInput().leftByTheClerk(window); }

void runAfterTheWait(QObject* context, std::function<void()> work) {
    if (!context || !work) return;
    if (insideAWait()) runUnlessHeld(context, std::move(work));
    else work();
}

void runBeforeTheClerksNextInput(QObject* context, std::function<void()> work) {
    if (!context || !work) return;
    heldInput().letGoBeforeInput(context, std::move(work));
}

void runUnlessHeld(QObject* context, std::function<void()> work) {
    if (!context || !work) return;
    if (Hold* hold = heldInput().holdForWork(context)) {
        holdWork(*hold, {context, nullptr, std::move(work)});
        return;
    }
    work();
}

}  // namespace kz
