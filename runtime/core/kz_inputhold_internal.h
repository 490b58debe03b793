#pragma once
// What the parts of the input hold share and nothing outside them uses: the clerk's input held and
// the holds that hold it, and the watch over the application's events that holds it and hands it
// on (the hold's rule, kz_inputhold.cpp; the window system's key path, which window has the
// keyboard, kz_inputhold_keyboard.cpp). Only the hold's .cpp files include it; the rule itself is
// stated in kz_inputhold.h.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace kz::hold {

// How long a key waits at most for the window system to give a window the keyboard (a window just
// shown, the window behind a box just answered, a box that has just come up): a guard for a
// window system that never does (no window manager), far beyond the moment a window manager
// takes on a busy machine.
inline constexpr int KeyboardGuardMs = 3000;

inline int loopLevel() { return QThread::currentThread()->loopLevel(); }

// The top-level widget an object belongs to: a widget's window, the widget of a window system
// window, or for anything else (a shortcut's action, an item model) the window of the first widget
// or window up its parents. Null when it has none.
QWidget* windowOf(QObject* object);
// Whether the object belongs to the message box (or other modal window) shown now.
bool ofTheModalWindow(QObject* object);
// Whether a message box (or another modal window) blocks the object's window now.
bool blockedNow(QObject* object);

// What makes a held input event anew when its turn comes.
using EventMaker = std::function<std::unique_ptr<QEvent>()>;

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

// Whether the event is a key given to a window of the window system (the window that had the
// keyboard), not to a control directly.
inline bool keyOfTheKeyboard(const QObject* receiver, const QEvent* event) {
    return receiver->isWindowType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease);
}

// Says on the error output that a key the clerk typed reached no window: none of the program's
// was there to take it. Once for each key, at its press.
void sayAKeyNoWindowTakes();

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

// Which window of the program has the keyboard, or is about to get it: a window the program has
// just shown, the window behind a box just answered. The hold asks it where a key goes and whether
// the key must wait; it answers, and tells the hold (`moved`) when the window system moves the
// keyboard or a wait for it passes its guard, so that the hold asks again. It knows nothing of the
// holds (kz_inputhold_keyboard.cpp).
class Keyboard : public QObject {
public:
    // What the hold is told when the keyboard moves while a key waits for it.
    void whenItMoves(std::function<void()> moved) { m_moved = std::move(moved); }

    // Hears the window system give a window the keyboard (once there is an application).
    void watch();

    // A window the program shows: one that the window system makes the active one (not a popup,
    // nor one shown behind a message box) is about to get the keyboard.
    void windowShown(QWidget* window);
    // The window system made a window the active one: the window shown has got the keyboard; or it
    // made another the active one after it (the clerk clicked a third window), which has it now,
    // not the window shown. The window that was the active one as it was shown may be made so
    // again before the window shown gets the keyboard.
    void windowActivated(QWidget* window);
    // A window of the program closes: one the work waited on (a message box answered, a window it
    // called) that has the keyboard gives it to the window behind it, the window system told before
    // it closes (windowClosing, where the program knows it beforehand), the window manager once it
    // has closed (windowHidden).
    void windowClosing(QWidget* window);
    void windowHidden(QWidget* window);

    // A window the program has just shown and the window system has not made the active one yet.
    QWidget* aboutToGetIt() const;
    // Whether the window system is about to give a window of the program the keyboard, which none
    // has now: a window the program has just shown, or, once the window that had it closed, the
    // window behind it. Not once a wait for it passed its guard with none given it, until the
    // window system moves the keyboard again.
    bool comesLater() const;
    // Whether a key the window system gives a window was typed before the window it is for has the
    // keyboard: another one the program has just shown, which is about to get it; or, while no
    // window has it, the one the window system is about to give it back to.
    bool typedBeforeItsWindowHasIt(const QObject* receiver, const QEvent* event) const;

    // The next key waits for the window system to give a window the keyboard: `moved` is told as a
    // window gets it (or is made the active one), or once the guard has passed.
    void await();
    bool awaited() const { return m_awaited; }
    void awaitedNoLonger() { m_awaited = false; }

    // The window that has the keyboard now; past a wait's guard with none given it, the window
    // still shown that had it last. Null when there is none.
    QWindow* windowWithIt() const;

    // The window a message box comes up over: the one with the keyboard; while none has it, the
    // one about to get it (a window just shown), else the window it goes back to (the one behind a
    // box just answered, or the one that had it last). Null when there is none.
    QWidget* windowForABox() const;

    // The window that takes a key for `window`: the window itself; a window called by it, when it
    // waits for that one (and so takes no keys); the message box that blocks it, when one does, as
    // the keys typed ahead reach a box that came meanwhile. Null for none.
    static QObject* takerOfAKeyFor(QObject* window);

    // The window shown owned by a window that waits for it (and so takes no input meanwhile), or the
    // one that window waits for in turn: the first enabled one down the chain. Null when there is
    // none.
    static QWidget* calledBy(QWidget* waiting);

    // The window behind a box (or another window the work waits on), which the keyboard goes back
    // to once it is answered: a modal window still up under it (the one that called it), else the
    // window it came up over, else the window with the keyboard, else the one still shown that had
    // it last. The box may have closed already. Never the box itself; null when there is no other.
    QWindow* windowBehind(QWindow* box) const;

private:
    void tellItMoved() const;
    // The window behind a modal window that closes with the keyboard, when it can take it.
    QWidget* windowToGiveItBackTo(QWidget* window) const;
    // Sees that the toolkit hears of the keyboard given back to a window as a box closes.
    void watchTheKeyboardGoBack();

    std::function<void()> m_moved;
    // The window the program showed last, and when: it is about to get the keyboard.
    QPointer<QWidget> m_lastShown;
    QPointer<QWidget> m_activeAtShow;  // the active window when it was shown
    QElapsedTimer m_lastShownAt;
    // The windows that had the keyboard, the last one last.
    std::vector<QPointer<QWindow>> m_windowsWithIt;
    // The next key waits for the window system to give a window the keyboard (m_waits counts such
    // waits), or the last such wait passed its guard with none given it.
    bool m_awaited = false;
    bool m_neverCame = false;
    int m_waits = 0;
    bool m_watched = false;
    // The watch over the keyboard given back as a box closed, and since when it watches.
    QTimer* m_keyboardBackWatch = nullptr;
    QElapsedTimer m_keyboardBackSince;
};

// Watches the application's events: notes the windows the program shows, delivers the clerk's input
// it lets through whole, takes that input off the queue while work is under way, and hands on
// what a hold held once it ends.
class HeldInput : public QObject {
public:
    HeldInput();

    // The filter watches from the application's start, before any other: an input event's delivery
    // is known as such also when a hold begins in its middle.
    void watchTheApplication();

    int begin(bool ofAWait = false);

    void end(int id);

    // A wait of the runtime's own begins: it holds what it reads itself until it ends (the work
    // that waits goes on after it), then lets it go to be handed on once the program is back at
    // its events.
    int waitBegins();

    void waitEnds(int id);

    // Work for the next round of the events, before the clerk's next input: held by the work that
    // holds now, else let go at once (before the input let go and still waiting), so that the
    // clerk's next key or click runs it first.
    void letGoBeforeInput(QObject* context, std::function<void()> work);

    bool leftByTheClerk(const QWidget* window) const { return window && m_windowLeft == window; }

    bool inputWaitsItsTurn() const;

    // Whether what was let go would have its turn as soon as the events run: no hold holds, the
    // next key does not wait for a window to get the keyboard, and no piece is being handed on
    // whose delivery the events run from now (the next comes once it is done, or from a loop it
    // runs).
    bool dueNow() const;

    bool anythingWaits() const;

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
    Hold* holdFor(QObject* receiver);

    // The hold a window's work waits for: the one input to a window there before it waits for,
    // or, for a window shown since, the innermost hold that holds now (inside the wait for the
    // server there always is one, the wait's own). The waits' own holds hold the clerk's input
    // only: the work a window asks for from the events a wait runs (a focus it takes, a timer) runs
    // there as it always did, unless a statement waits.
    Hold* holdForWork(QObject* context);

    // The outermost hold of work (not a wait's own) that holds now and that the object's window
    // was there before.
    Hold* heldAsBefore(QObject* context);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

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
        Delivery(HeldInput& input, QEvent* event, bool secondPress = false)
            : m_input(input), m_outer(input.m_delivery) {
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
    bool sentOnByTheDelivery() const;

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
    bool letThrough(QObject* receiver, QEvent* event);

    // A message box (or another modal window) comes up: the clerk's input the window system read
    // before it, in one batch with the input whose work brings the box (the program kept from its
    // events while he typed), is read now, before the box blocks the windows it is for (the toolkit
    // would drop a key for such a window unseen), and held: it goes where it goes when read one by
    // one once the box is up, the keys to the box in their order (holdBeforeTheBox).
    void readBeforeTheBox();
    // The hold of what is read before a box: the reading's own, whose input is let go as the box
    // comes up, for the box, as the box's loop would have read it.
    Hold* holdBeforeTheBox();
    // A box the work showed is answered while the work still holds the clerk's input given before
    // the box (a step that read it in its waits): what was let go for the box and is still to be
    // handed on (the keys after its answer) was given after that input, and goes behind it, handed
    // on once the work is done, as it would have been read one by one.
    void behindWhatTheWorkHolds();

    // The window a held key goes to when its turn comes: the one that has the keyboard then, as
    // it would have had it had the server answered at once (a window the work before it showed, the
    // one the work gave the keyboard back to, a box that came meanwhile). But the clerk's own later
    // click on another window made that window the active one at once (the window manager's doing,
    // not held): a key read before that click still goes to the window it was typed into. A
    // window that waits for a window it called takes no keys: the key goes to the window called.
    // Null when no window takes it.
    QObject* windowForTheKey(const HeldItem& item) const;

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
    static bool blocked(const HeldItem& item) {
        return !item.work && !item.keyOfTheKeyboard && blockedNow(item.receiver);
    }

    // The next piece is handed on once the program is back at its events, after what is due
    // there: each piece of input is read as the clerk gave it, one at a time, and what the work
    // before it set going for the next round of the events (a text selected as a box is entered,
    // with a timer of no delay) runs before the next piece is read. So the turn is asked for in two
    // steps: a posted event, which comes once the work under way is back at its events, then a
    // timer of no delay, which comes after the timers the work started.
    void handOnLater();

    void customEvent(QEvent* event) override;

    // Runs the next thing the holds held. Read by a wait in the middle of work, it waits for that
    // work's end (the wait's end sets it due again); what a hold that began meanwhile holds waits
    // for that hold's end. A click, or input given straight to a control, of a window a message box
    // blocks now is dropped, as the box's modality drops it when the server answers at once: the
    // box came from the work before it, so it was up when the clerk gave it.
    void handOnNext();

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
        FocusMovedUnseen(HeldInput& input, QWidget* window, const QEvent& event);
        ~FocusMovedUnseen();
        FocusMovedUnseen(const FocusMovedUnseen&) = delete;
        FocusMovedUnseen& operator=(const FocusMovedUnseen&) = delete;

    private:
        void tellTheFocusMoved();
        static Qt::FocusReason reasonOf(const QEvent& event);
        HeldInput& m_input;
        QPointer<QWidget> m_window;
        QPointer<QWidget> m_before;
        Qt::FocusReason m_reason;
        QPointer<QWidget> m_outerLeft;
    };
    // Runs the work let go by the holds that ended and waiting for its turn, in its order, up to
    // the first input that waits too.
    void runWorkLetGo();

    // A window's work whose turn comes while a message box blocks the window (the window system
    // gave it the keyboard between two boxes of one command, and a box it enters would select its
    // text behind the next box) waits for the box to be answered, as it comes after the box when
    // the server answers at once; the input and work behind it go on meanwhile. True when the
    // item was set aside so.
    bool setAsideForTheBox(HeldItem& item);
    // Once no box is up, what was set aside for it comes first.
    void workAfterTheBoxDue();

    std::list<Hold> m_holds;  // outermost first
    std::vector<int> m_waitLoops;  // the loop level each of the runtime's waits under way began at
    std::deque<HeldItem> m_handOn;  // let go by the holds that ended, waiting for its turn
    std::deque<HeldItem> m_workAfterTheBox;  // windows' work waiting for the box that blocks them
    DeliveryNow m_delivery;
    // The window a held key is being handed on to though the clerk has left it for another.
    QPointer<QWidget> m_windowLeft;
    int m_handingOnAt = -1;  // the loop level a piece is being handed on from, or -1
    int m_waitDepth = 0;
    int m_lastId = 0;
    // The hold of the reading of what the window system read before a box came up (its id), while
    // it reads.
    int m_readBeforeABox = 0;
    bool m_handOnPosted = false;  // the turn of what waits is asked for
    bool m_handOnTimed = false;   // and comes after the timers due
};

// The one watch over the application's events.
HeldInput& heldInput();

// The one view of which window has the keyboard (kz_inputhold_keyboard.cpp).
Keyboard& keyboard();

// Takes the keys the X window system gives a window a message box has just blocked, for the box
// (kz_inputhold_keyboard.cpp); nothing on another window system.
void watchTheKeysForABox();

}  // namespace kz::hold
