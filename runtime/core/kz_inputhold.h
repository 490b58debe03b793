#pragma once
// The clerk types ahead: the keys and clicks given while the program works (reads the server,
// writes a step of several statements, lets its events run in the middle of a command) reach the
// window and the control they would have reached had the server answered at once. They are taken
// off the window system's queue and held, then handed on after the work, one at a time and in
// their order, for a window the work has just shown too; no command of another window (its
// Confirm, which commits the connection's open work, its close) runs in the middle of the work.
// The windows go on painting and their timers run meanwhile.
//
// The rule: order never depends on timing. What the clerk gives while earlier input still waits
// its turn goes after it, whatever loop reads it (the program's own, a message box's, a window's
// the work waits on), and each piece goes where it goes when the server answers at once. The
// exceptions, each because the same input goes the same way when the server answers at once:
// - A window the work waits on in an event loop of its own (a message box, a window it called and
//   waits for) takes the input given to it at once, while the input the work's holds still hold
//   waits for the work's end. That input was given to the windows that were there before, which
//   take input again only once the work is done; the window waited on is new, and what the clerk
//   gives it once it shows is its own. Input a wait read before the box (a statement's, ended
//   before the box came) is not held by the work any more: it has its turn before what the box
//   reads, and its keys go to the box.
// - Input the clerk gives a window a message box blocks is dropped, as the modality drops it in
//   any desktop program; a held click whose turn comes while a box blocks its window is dropped
//   too, as the box, come from the work before it, was up when the clerk gave it. A held key goes
//   to the window that has the keyboard when its turn comes: the box, as the keys typed ahead
//   reach it when the server answers at once (also when the box comes from the held piece before
//   it, a click on "Confirmar" that asks).
// - Keys the clerk typed as a message box came up, which the X window system still gives the
//   window he typed into until the window manager gives the box the keyboard (the toolkit would
//   drop them), are taken as the window system gives them and reach the box once it has the
//   keyboard, in their order, the keys after them waiting behind them; while no window of the
//   program has the keyboard they wait for it, sent nowhere, and past the guard go to the box once.
//   So are the keys and clicks the program read in one batch with the one whose work brings the
//   box (a busy machine kept it from its events while the clerk typed): as the box comes up, the
//   clerk's input the window system read before it is read and held before the box blocks the
//   windows it is for, and goes where it goes read one by one, whatever brings the box (a check
//   that reads the server, one that does not, a click's work, a step): the keys to the box, those
//   after its answer behind the input the work under way held. What else the window system said in
//   that batch (a window it activated) is heard once the box is up, as it is read one by one.
// - Work the program's own events raised (a field's focus, a box that selects its text as it is
//   entered, a current cell it moved) comes before the clerk's input that waits and before his
//   next key or click, as it ran before them when the server answered at once; but work for a
//   window a message box blocks when its turn comes waits for the box's answer, as the window
//   system gives that window the keyboard only once the box is gone when the server answers at
//   once (the input behind it goes on to the box meanwhile). What an input event in delivery
//   sends on itself (the press a window passes to the control under it) is that event's, and a
//   key the program presses itself goes at once.
// - A key waits for the window system to give a window the keyboard (a window the program has just
//   shown, the window behind a box just answered, a box just come up), whatever time that takes
//   on a busy machine; only past a guard far beyond it (a window system that never does so) does
//   a clock decide: the key then goes to the window that has the keyboard then, or else the one
//   still shown that had it last; a box that blocks that window takes it. A key no window takes
//   is said on the error output, never dropped unseen. The window system may give the keyboard
//   back to the window behind a box just answered before it gives it to a window the answer's
//   work has shown: that window was the one with the keyboard as the new one was shown, and a key
//   it takes meanwhile is the new window's all the same.
//
// How it works:
// - A hold (InputHold) is a scope of work. Holds nest (a step, a statement of it waiting for the
//   server); each keeps the windows shown since it began and the list of what it holds.
// - Input is only ever delivered while something runs the program's events. The work itself does
//   not: it runs them from a wait of the runtime's own (EventWait: the wait for the server between
//   its slices, the events a command lets run, a pause, a wait for a window or a program). Each
//   such wait is also a hold of its own, for what it reads itself.
// - Input read by a wait in the middle of work (not by an event loop begun inside it) waits for
//   the end of that work: it goes to the outermost hold of the work that holds now (so input given
//   during a statement of a step waits for the whole step), or to the wait's own hold. Input read
//   by an event loop begun since a hold (the work waits on a window) goes to the windows shown
//   since the hold began; the others' waits for the outermost such hold.
// - Replay: a hold that ends hands what it held on to the queue of input let go. That queue runs
//   once the program is back at its events, one piece each round of the events, after what the
//   round before set going (a posted event, then a timer of no delay); if another hold begins
//   first, the queue becomes the front of what that hold holds. Input the clerk gives while the
//   queue holds input goes behind it, whatever loop reads it. Input held at the window system's
//   window (what the window system sends) is handed on there, so that a key goes to the control
//   that has the focus of the window with the keyboard when its turn comes (a message box that
//   came meanwhile too), and a click to the control under it then. A key whose turn comes while
//   the window system has not given the keyboard to the window about to get it waits for that.
//   Under X, a window the work waited on (a message box, a window it called) that closes with the
//   keyboard gives it to the window behind it, as the window manager does too (a loaded one can
//   leave no window with it); a key the window system gives the closed window's own goes there.
//   Held work (runUnlessHeld) runs in its place as input does. A piece whose delivery runs an
//   event loop (a message box it shows, a window it waits for) has the next pieces handed on from
//   that loop. A key handed on to a window that is no longer the active one (the clerk clicked
//   another window after typing it) moves the focus in it with the focus events the toolkit gives
//   the active window only, so that the box it enters is entered then.
// - Whole delivery: an input event that goes on (not held), and a held one handed on, is delivered
//   whole: what its window sends on to its controls in the same round of the events is its own,
//   never held nor put behind what waits. A press that takes the focus out of a box whose check
//   reads the server reaches its button after the check, before the release read meanwhile.
//
// The rule and the holds are in kz_inputhold.cpp. It asks kz_inputhold_keyboard.cpp, which knows
// nothing of the holds, which window has the keyboard or is about to get it, which one a box
// blocks and which is behind it (one rule, for the keyboard given back as a box closes and for
// the keys taken for a box alike); that side only tells the hold that the keyboard moved.
#include <QObject>
#include <functional>

class QWidget;

namespace kz {

class InputHold {
public:
    InputHold();
    ~InputHold() { release(); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
    // Ends the hold before the object goes (nothing when ended already). What it held runs, in its
    // order, once the program is back at its events.
    void release();

private:
    int m_id = 0;
};

// Handles the events due now in the middle of work: the clerk's input they read waits for the
// work's end.
void handlePendingEvents();

// The scope of a wait of the runtime's own that runs the program's events (a modal window's wait,
// a started program's, a pause, the server's answer, the events a command lets run): the clerk's
// input it reads itself waits for the end of the work under way; an event loop it runs for a
// window it waits on reads that window's input as usual. The program's own input to a window (a
// Tab it presses) is delivered at once outside such waits.
class EventWait {
public:
    EventWait();
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

private:
    int m_hold;
};

// Handles the events due now from inside a wait that goes on after them within a limit (the wait
// for the server's answer between its slices): as handlePendingEvents, and what the events raise
// meanwhile that the program tells in a message box is told after the wait (tellAfterTheWait), as a
// box's loop would keep the wait from its slices for as long as the box is open.
void handleEventsOfAWait();
// Whether the program's events run now from inside such a wait.
bool insideAWait();
// Tells `tell` (shows the message) after the wait the events run from: in its order among the
// clerk's input held meanwhile, once the hold that holds that input ends and the program is back at
// its events. At once outside such a wait.
void tellAfterTheWait(std::function<void()> tell);

// Whether input the clerk gave is held, or let go and waiting for its turn.
bool clerksInputWaits();
// Whether what the holds let go waits for its turn and would have it as soon as the events run: no
// work under way holds, and no message box stands in the way of the next piece.
bool letGoAndDueNow();
// Whether the events run now from one of the runtime's waits in the middle of work (not from an
// event loop): the clerk's input read now waits for that work's end.
bool eventsReadByAWait();

// Whether a key the clerk typed into the window before he clicked another one is being handed on
// to it now: the work it sets going in the window does not make the window the active one again.
bool keyForAWindowLeft(const QWidget* window);

// The window a message box the work shows now comes up over, which it stands centred on: the
// active one; while none is (the box before it just answered, and the window manager has not given
// the keyboard back yet), the window the keyboard goes to next (a window the work has just shown,
// else the one behind the box answered). So the box stands in one place whatever the window
// manager's pace. Null when the program has no window for it.
QWidget* windowForABox();

// A window the work waits on (a message box answered) is about to close: the window behind it gets
// the keyboard before it closes, so that a key the clerk types as it closes reaches one or the
// other, never falls between them.
void windowAboutToClose(QWidget* window);

// Work of a window with nothing to answer that comes due from an event that is not the clerk's
// input (a focus the window system moves, an activation, a current cell the model moves): it runs
// now, or, inside a wait for the server, after the wait, in its order among the input held then
// (as runUnlessHeld holds it). Nothing runs when the context object is gone by then.
void runAfterTheWait(QObject* context, std::function<void()> work);

// Work of a window for the next round of the events that must come before the clerk's next key
// or click (a box entered selects its text once the press that entered it is done): it runs once
// the program is back at its events, in its order among what the holds let go, or at once when
// the clerk's next key or click comes first, before it; raised inside work that holds, once that
// work is done. Nothing runs when the context object is gone by then.
void runBeforeTheClerksNextInput(QObject* context, std::function<void()> work);

// Work of a window that comes due from an event that is not the clerk's input (a timer, posted
// work, a focus the window system moves, a model that changes) and has nothing to answer: it runs
// now, unless it came due inside a wait of a hold begun after its window was shown (or it has no
// window); then it waits for that hold's end and runs in its place among the input held. Inside
// the wait for the server every window's work waits, that of a window shown during the wait too:
// no window logic runs while a statement waits for its answer. Nothing runs when the context
// object is gone by then.
void runUnlessHeld(QObject* context, std::function<void()> work);

}  // namespace kz
