#pragma once
// The clerk's input waits while work that must end as one is under way: a step that writes
// several statements (all or nothing), a statement that waits for the server. The windows go on
// painting and their timers run, but a click, a key or a close from the window's frame meant for
// a window that was already there when the hold began is taken off the window system's queue and
// held; once the hold ends it runs, once each and in its order. No command of another window (its
// Confirm, which commits the connection's open work, its close) runs in the middle of the work.
//
// A window shown while the work is under way (a message box, a window the work opens and waits
// for) takes its input as usual; a window that was there before and is minimised and restored
// meanwhile stays one of the windows that were there. Held input whose window a message box blocks
// when its turn comes waits for the box to close, then runs; input the clerk gives a window while
// a message box blocks it is dropped by the modality, as in any desktop program.
//
// How it works, in four pieces of state:
// - A hold (InputHold) is a scope of work. Holds nest (a step, a statement of it waiting for the
//   server); each keeps the windows shown since it began and the list of what it holds.
// - Input is only ever delivered while something runs the program's events. The work itself does
//   not: it runs them from a wait of the runtime's own (EventWait: the wait for the server between
//   its slices, a modal window's wait, a pause). The wait depth counts those waits. A hold holds
//   input only from inside a wait begun after it (a wait depth deeper than when the hold began),
//   or from a deeper event loop than its own (the loop level: the loop of a message box the work
//   shows). Input the program gives a window itself while the work has the thread is delivered.
// - Which hold takes an event: the outermost one that holds now and that the event's window was
//   there before. So input given during a statement of a step waits for the whole step.
// - Replay: a hold that ends hands what it held on to the queue of input let go. That queue runs
//   once the program is back at its events (a posted event), in its order; if another hold begins
//   first, the queue becomes the front of what that hold holds. An item whose window a message box
//   blocks waits for the box to close; held work (runUnlessHeld) runs in its place as input does.
#include <QObject>
#include <functional>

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

// Handles the events due now, holding the clerk's input to the windows that were there before a
// hold began.
void handlePendingEvents();

// The scope of a wait of the runtime's own that runs the program's events (a modal window's wait,
// a started program's, a pause, the server's answer): within it, the clerk's input to the windows
// that were there before a hold began is held for that hold's end. The program's own input to a
// window (a Tab it presses) is delivered at once outside such waits.
class EventWait {
public:
    EventWait();
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;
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

// Work of a window with nothing to answer that comes due from an event that is not the clerk's
// input (a focus the window system moves, an activation, a current cell the model moves): it runs
// now, or, inside a wait for the server, after the wait, in its order among the input held then
// (as runUnlessHeld holds it). Nothing runs when the context object is gone by then.
void runAfterTheWait(QObject* context, std::function<void()> work);

// Work of a window that comes due from an event that is not the clerk's input (a timer, posted
// work, a focus the window system moves, a model that changes) and has nothing to answer: it runs
// now, unless it came due inside a wait of a hold begun after its window was shown (or it has no
// window); then it waits for that hold's end and runs in its place among the input held. Inside
// the wait for the server every window's work waits, that of a window shown during the wait too:
// no window logic runs while a statement waits for its answer. Nothing runs when the context
// object is gone by then.
void runUnlessHeld(QObject* context, std::function<void()> work);

}  // namespace kz
