// The input hold's rule: the holds and what they hold, the watch over the application's events that
// takes the clerk's input off the queue while work is under way, and the hand-on of what a hold
// held once it ends, one piece at a time. It asks kz_inputhold_keyboard.cpp which window has the
// keyboard, which one a box blocks and which is behind it.
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_inputhold_internal.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace kz::hold {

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

// A held input event made anew when its turn comes. A mouse or wheel event is made from its values
// then: a copy of one made now would share its pointer's state with the events that come
// meanwhile, which move it.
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

// Whether the event is the second press of a double click, or a mouse button pressed on a window of
// the window system.
bool secondPressOfADoubleClick(const QEvent* event) {
    return event->type() == QEvent::MouseButtonPress &&
           (static_cast<const QMouseEvent*>(event)->flags() & Qt::MouseEventCreatedDoubleClick);
}
bool pressOnAWindow(const QObject* receiver, const QEvent* event) {
    return receiver->isWindowType() &&
           (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick);
}
// The clerk's input, as against the work the program's own events raised.
bool isInput(const HeldItem& item) { return !item.work; }

// Work the program's own events raised while the clerk's input waits goes before that input: had the
// server answered at once, it would have run before the clerk's next key was read (a current cell
// the work moved is told before the key typed after it).
void holdWork(Hold& hold, HeldItem work) {
    const auto firstInput = std::find_if(hold.held.begin(), hold.held.end(), isInput);
    hold.held.insert(firstInput, std::move(work));
}

}  // namespace

// ---- the watch over the application's events ---------------------------------------------------

HeldInput::HeldInput() {
    keyboard().whenItMoves([this] { handOnLater(); });
}

void HeldInput::watchTheApplication() {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

int HeldInput::begin(bool ofAWait) {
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

void HeldInput::end(int id) {
    for (auto h = m_holds.begin(); h != m_holds.end(); ++h) {
        if (h->id != id) continue;
        for (HeldItem& item : h->held) m_handOn.push_back(std::move(item));
        m_holds.erase(h);
        break;
    }
    if (!m_handOn.empty()) handOnLater();
}

int HeldInput::waitBegins() {
    const int id = begin(true);
    ++m_waitDepth;
    m_waitLoops.push_back(loopLevel());
    return id;
}

void HeldInput::waitEnds(int id) {
    m_waitLoops.pop_back();
    --m_waitDepth;
    end(id);
}

void HeldInput::letGoBeforeInput(QObject* context, std::function<void()> work) {
    HeldItem item{context, {}, std::move(work)};
    if (Hold* hold = holdForWork(context)) {
        holdWork(*hold, std::move(item));
        return;
    }
    const auto firstInput = std::find_if(m_handOn.begin(), m_handOn.end(), [](const HeldItem& i) { return !i.work; });
    m_handOn.insert(firstInput, std::move(item));
    handOnLater();
}

bool HeldInput::inputWaitsItsTurn() const {
    return std::any_of(m_handOn.begin(), m_handOn.end(), isInput);
}

bool HeldInput::dueNow() const {
    return m_holds.empty() && !m_handOn.empty() && !keyboard().awaited() &&
           !(m_handingOnAt >= 0 && loopLevel() <= m_handingOnAt);
}

bool HeldInput::anythingWaits() const {
    if (!m_handOn.empty()) return true;
    for (const Hold& hold : m_holds)
        if (!hold.held.empty()) return true;
    return false;
}

Hold* HeldInput::holdFor(QObject* receiver) {
    if (m_holds.empty()) return nullptr;
    const bool byAWait = readByAWait();
    if (m_readBeforeABox && byAWait) return holdBeforeTheBox();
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

Hold* HeldInput::holdForWork(QObject* context) {
    if (Hold* hold = heldAsBefore(context)) return hold;
    if (!insideAWait()) return nullptr;
    for (auto hold = m_holds.rbegin(); hold != m_holds.rend(); ++hold)
        if (!hold->ofAWait && holdsNow(*hold)) return &*hold;
    return nullptr;
}

Hold* HeldInput::heldAsBefore(QObject* context) {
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

bool HeldInput::eventFilter(QObject* receiver, QEvent* event) {
    // A loop begun by the piece being handed on (a message box it shows, a window it waits
    // for) reads the clerk's next input, as it does when the server answers at once: the
    // turn of what waits is asked for from there.
    if (m_handingOnAt >= 0 && loopLevel() > m_handingOnAt && !m_handOnPosted && !m_handOn.empty() && !readByAWait())
        handOnLater();
    switch (event->type()) {
    case QEvent::Show:
        watchTheKeysForABox();
        keyboard().watch();
        // A window the program shows; one the window system restores (spontaneous) was there.
        if (!event->spontaneous() && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
            auto* window = static_cast<QWidget*>(receiver);
            // A box comes up: what the window system read before it is read first, for the box.
            if (window->isModal()) readBeforeTheBox();
            for (Hold& hold : m_holds)
                if (!shownSince(hold, window)) hold.shownSince.push_back(window);
            keyboard().windowShown(window);
        }
        return false;
    case QEvent::WindowActivate:
        if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
            keyboard().windowActivated(static_cast<QWidget*>(receiver));
        return false;
    case QEvent::Hide:
        if (!event->spontaneous() && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
            keyboard().windowHidden(static_cast<QWidget*>(receiver));
            if (static_cast<QWidget*>(receiver)->isModal()) behindWhatTheWorkHolds();
            // A message box answered: the work of the windows it blocked has its turn.
            if (!m_workAfterTheBox.empty()) handOnLater();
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
    // when the server answers at once). Work alone runs now, and the input after it. What an
    // event in delivery sends on itself (a click the window passes to the control under it, once
    // the focus change the press made and the check it ran are done) is that event's, and a key
    // the program presses itself (not the window system's) goes at once.
    //
    // A key the window system gives the window that had the keyboard, read just after the
    // program showed another one that it has not made the active one yet, was typed for the
    // window shown (the clerk's Return opened it, and the digits after it are its own): it
    // waits for that window to get the keyboard, as a held key does, so that the first digit
    // is not lost to the window left. So does a key the window system gives a window while none
    // has the keyboard, the window manager about to give it back (to the window behind a box
    // just answered): what that window does as it gets the keyboard (a box it enters again
    // selects its text) comes before the key, as it does when the window manager is quicker
    // than the clerk.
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
        if (!queue && keyboard().typedBeforeItsWindowHasIt(receiver, event)) {
            queue = &m_handOn;
            handOnLater();
        }
    }
    if (!queue) return letThrough(receiver, event);
    // A key read before the window the program has just shown got the keyboard was typed into
    // that window, whatever window the clerk clicks afterwards.
    QObject* typedInto = receiver;
    if (event->spontaneous() && keyboard().typedBeforeItsWindowHasIt(receiver, event))
        if (const QWidget* shown = keyboard().aboutToGetIt(); shown && shown->windowHandle())
            typedInto = shown->windowHandle();
    queue->push_back({typedInto, heldCopy(event), {}, keyOfTheKeyboard(receiver, event),
                      pressOnAWindow(receiver, event), secondPressOfADoubleClick(event)});
    // A window closed from its frame stays open until its close runs.
    if (event->type() == QEvent::Close) event->ignore();
    return true;
}

bool HeldInput::sentOnByTheDelivery() const {
    return m_delivery.event && m_delivery.loopLevel == loopLevel() && m_delivery.waitDepth == m_waitDepth;
}

void HeldInput::handOnLater() {
    if (m_handOnPosted) return;
    m_handOnPosted = true;
    QCoreApplication::postEvent(this, new HandOnEvent);
}

void HeldInput::customEvent(QEvent* event) {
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

void HeldInput::handOnNext() {
    if (readByAWait()) return;
    workAfterTheBoxDue();
    // What was for an object that is gone goes (a key goes to the keyboard's window whatever),
    // and so does what a box blocks when its turn comes; a window's work a box blocks waits for it.
    while (!m_handOn.empty() && ((!m_handOn.front().receiver && !m_handOn.front().keyOfTheKeyboard) ||
                                 blocked(m_handOn.front()) || setAsideForTheBox(m_handOn.front())))
        m_handOn.pop_front();
    if (m_handOn.empty()) {
        keyboard().awaitedNoLonger();
        return;
    }
    // The window system gives a window the keyboard a moment after the program showed it, or
    // after the window that had it closed (a message box answered): the next key waits for
    // that moment, as it would have come after it had the server answered at once.
    if (m_handOn.front().keyOfTheKeyboard && keyboard().comesLater()) {
        keyboard().await();
        return;
    }
    keyboard().awaitedNoLonger();
    HeldItem item = std::move(m_handOn.front());
    m_handOn.pop_front();
    std::unique_ptr<QEvent> event = item.work ? nullptr : item.event();
    if (item.keyOfTheKeyboard) {
        item.receiver = windowForTheKey(item);
        // Said, never dropped unseen: no window of the program is there to take it.
        if (!item.receiver && event->type() == QEvent::KeyPress) sayAKeyNoWindowTakes();
    }
    if (item.receiver) {
        // A loop the piece runs (a message box it shows, a window it waits for) reads the
        // clerk's next input as it reads it when the server answers at once: the next piece's
        // turn is asked for there (eventFilter).
        const int outer = std::exchange(m_handingOnAt, loopLevel());
        if (item.work) {
            runUnlessHeld(item.receiver, std::move(item.work));
        } else {
            FocusMovedUnseen focus(*this, item.keyOfTheKeyboard ? windowOf(item.receiver) : nullptr, *event);
            const Delivery delivery(*this, event.get(), item.secondPress);
            QCoreApplication::sendEvent(item.receiver, event.get());
        }
        m_handingOnAt = outer;
    }
    if (!m_handOn.empty()) handOnLater();
}

void HeldInput::readBeforeTheBox() {
    using WindowSystem = QWindowSystemInterfacePrivate;
    if (m_readBeforeABox || WindowSystem::windowSystemEventQueue.count() == 0) return;
    m_readBeforeABox = waitBegins();
    // Only the clerk's input is read now, in its order. What else the window system said meanwhile
    // (a window it activated, the focus work that goes with it, a size, an exposure) stays queued
    // as it was, before what it reads later, and runs once the box is up, as it runs read one by
    // one: no window's work runs inside the box's showing.
    std::vector<WindowSystem::WindowSystemEvent*> others;
    for (int queued = WindowSystem::windowSystemEventQueue.count(); queued > 0; --queued) {
        WindowSystem::WindowSystemEvent* event = WindowSystem::windowSystemEventQueue.takeFirstOrReturnNull();
        if (!event) break;
        if (!(event->type & WindowSystem::UserInputEvent)) {
            others.push_back(event);
            continue;
        }
        if (WindowSystem::eventHandler) WindowSystem::eventHandler->sendEvent(event);
        else QGuiApplicationPrivate::processWindowSystemEvent(event);
        delete event;
    }
    for (auto event = others.rbegin(); event != others.rend(); ++event)
        WindowSystem::windowSystemEventQueue.prepend(*event);
    waitEnds(std::exchange(m_readBeforeABox, 0));
}

Hold* HeldInput::holdBeforeTheBox() {
    for (Hold& hold : m_holds)
        if (hold.id == m_readBeforeABox) return &hold;
    return nullptr;
}

void HeldInput::behindWhatTheWorkHolds() {
    if (m_handOn.empty()) return;
    for (Hold& hold : m_holds)
        if (!hold.ofAWait && holdsNow(hold) && std::any_of(hold.held.begin(), hold.held.end(), isInput)) {
            for (HeldItem& item : m_handOn) hold.held.push_back(std::move(item));
            m_handOn.clear();
            return;
        }
}

QObject* HeldInput::windowForTheKey(const HeldItem& item) const {
    QWindow* now = keyboard().windowWithIt();
    QObject* target = now;
    // The clerk clicked the window with the keyboard after typing the key: it is the other's.
    if (now && now != item.receiver && item.receiver)
        for (const HeldItem& later : m_handOn)
            if (later.press && later.receiver == now) target = item.receiver;
    return Keyboard::takerOfAKeyFor(target);
}

bool HeldInput::letThrough(QObject* receiver, QEvent* event) {
    if (!receiver->isWindowType() || event == m_delivery.event) return false;
    if (keyOfTheKeyboard(receiver, event))
        if (QWidget* window = windowOf(receiver); window && !window->isEnabled())
            if (QWidget* called = Keyboard::calledBy(window)) receiver = called->windowHandle();
    const Delivery delivery(*this, event);
    static_cast<QObject*>(receiver)->event(event);
    return true;
}

void HeldInput::runWorkLetGo() {
    workAfterTheBoxDue();
    while (!m_handOn.empty() && m_handOn.front().work) {
        HeldItem item = std::move(m_handOn.front());
        m_handOn.pop_front();
        if (item.receiver && !setAsideForTheBox(item)) runUnlessHeld(item.receiver, std::move(item.work));
    }
}

bool HeldInput::setAsideForTheBox(HeldItem& item) {
    if (!item.work || !item.receiver || !blockedNow(item.receiver)) return false;
    m_workAfterTheBox.push_back(std::move(item));
    return true;
}

void HeldInput::workAfterTheBoxDue() {
    if (m_workAfterTheBox.empty() || QApplication::activeModalWidget()) return;
    m_handOn.insert(m_handOn.begin(), std::make_move_iterator(m_workAfterTheBox.begin()),
                    std::make_move_iterator(m_workAfterTheBox.end()));
    m_workAfterTheBox.clear();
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

HeldInput& heldInput() {
    static HeldInput instance;
    return instance;
}

namespace {
void watchFromTheStart() { heldInput().watchTheApplication(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(watchFromTheStart)

}  // namespace kz::hold

namespace kz {

using hold::heldInput;
using hold::Hold;
using hold::holdWork;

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

QWidget* windowForABox() { return hold::keyboard().windowForABox(); }

void windowAboutToClose(QWidget* window) {
    if (window && window->isVisible()) hold::keyboard().windowClosing(window);
}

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
