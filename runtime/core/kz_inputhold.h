#pragma once
// The clerk's input waits while work that must end as one is under way: a step that writes
// several statements (all or nothing), a statement that waits for a row another station holds.
// The windows go on painting and their timers run, but a click, a key or a close meant for a
// window that was already there runs only once the work has ended, so that no command of another
// window (its Confirm, which commits the connection's open work, its close) runs in the middle of
// it and makes half of it permanent. A window shown while the work is under way (a message box,
// a window the work opens and waits for) takes its input as usual.
#include <QEventLoop>

namespace kz {

class InputHold {
public:
    InputHold();
    ~InputHold() { release(); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
    // Ends the hold before the object goes (nothing when ended already). The input held back
    // meanwhile is handed on, in its order, once the last hold has ended.
    void release();

private:
    bool m_holding = true;
};

// Whether input is held now.
bool inputHeld();

// Handles the events due now; while input is held, all but the clerk's input to the windows that
// were there before.
void handlePendingEvents();

// The scope of a wait that runs events while input may be held (a modal window's wait, a started
// program's, a pause): within it, input to the windows that were there before the hold waits for
// its end. flags() are those to run the wait's events with.
class HeldInputWait {
public:
    HeldInputWait();
    ~HeldInputWait();
    HeldInputWait(const HeldInputWait&) = delete;
    HeldInputWait& operator=(const HeldInputWait&) = delete;
    // The flags for a wait that needs no input of its own: the window system's input events stay
    // queued while input is held.
    QEventLoop::ProcessEventsFlags flags() const;

private:
    bool m_active = false;
};

}  // namespace kz
