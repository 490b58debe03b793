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

// Work of a window that needs the database and comes due from a timer or posted work: it runs now,
// unless it came due inside a wait of a hold begun after its window was shown (or it has no
// window); then it waits for that hold's end and runs in its place among the input held. Nothing
// runs when the context object is gone by then.
void runUnlessHeld(QObject* context, std::function<void()> work);

}  // namespace kz
