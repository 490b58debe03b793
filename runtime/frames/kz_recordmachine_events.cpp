// The record machine's events: the window's focus, clicks, keys and popups turned into the
// machine's steps, the close and the unload; and the services the window's hooks call.
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_db.h"

namespace kz {

namespace {

using namespace recordbasics;

}  // namespace

// ---- events --------------------------------------------------------------------------------------------------------

void RecordMachine::fieldGotFocus(int k) {
    if (m_focusSuppressed || k < 1 || k > fieldCount()) return;
    if (!m_fieldGuards[k]) {
        m_fieldGuards[k] = true;
        const bool switched = setLevel(1);
        if (m_closeRequested) {
            m_shown = true;
            m_fieldGuards[k] = false;
            return;
        }
        if (!switched) {
            m_fieldGuards[k] = false;
            return;
        }
        m_target = k;
        try {
            validateRange(m_nextToValidate, k);
        } catch (...) {
            m_fieldGuards[k] = false;
            throw;
        }
        m_fieldGuards[k] = false;
        // A check that put the focus on another field has made that one the field being typed in.
        const QString active = m_view.activeControl();
        if (!active.isEmpty() && active != m_desc.fields[k - 1].name && fieldNumber(active) > 0) return;
    }
    m_inputField = k;
    if (m_desc.fields[k - 1].selectAll) m_view.selectAllText(m_desc.fields[k - 1].name);
}

void RecordMachine::fieldLostFocus(int k) {
    if (k < 1 || k > fieldCount()) return;
    // The focus sent back to a field that refused its text while k was being entered: k was never
    // entered, so nothing in it is to be checked again (the key's check would show the row over
    // the text refused).
    if (m_fieldGuards[k]) return;
    if (k == m_desc.keyField && rightTrimmed(m_mode) == DSP && readBack()) navigate(5);
    if (m_level == 1 && m_nextToValidate > k) m_nextToValidate = k;
}

void RecordMachine::comboClicked(int k) {
    if (m_closeRequested || k < 1 || k > fieldCount()) return;
    m_inputField = k;
    static_cast<void>(readBack());  // a combo's choice is always taken
}

void RecordMachine::confirmGotFocus() {
    if (m_focusSuppressed || !m_rowChanged || m_confirmGuard) return;
    Hold guard(m_confirmGuard);
    if (m_level == 1) {
        m_target = fieldCount() + 1;
        validateRange(m_nextToValidate, m_target);
    }
}

void RecordMachine::Kz_Enter_exec() {
    if (m_level != 1) return;
    m_target = fieldCount() + 1;
    if (validateRange(m_nextToValidate, m_target)) confirmProcess(m_mode);
}

void RecordMachine::deleteClicked() {
    if (m_level == 1 && m_view.isDeleteEnabled()) confirmProcess(DLT);
}

void RecordMachine::navigateClicked(int op) {
    if (m_level != 1 || !readBack()) return;
    navigate(op);
}

void RecordMachine::selectClicked() {
    if (!m_desc.hooks.select) return;
    callWindow([&] { m_desc.hooks.select(*this); });
    show(m_desc.fields[m_desc.keyField - 1].name);
    navigate(5);
}

void RecordMachine::reportClicked() {
    if (!readBack()) return;
    if (m_desc.hooks.report) callProcedure([&] { m_desc.hooks.report(*this); });
    display();
}

bool RecordMachine::takesTyping(const QString& control) const {
    return !m_view.isLocked(control) && m_view.isControlEnabled(control);
}

void RecordMachine::f4Pressed(int k) {
    if (k < 1 || k > fieldCount() || !m_desc.fields[k - 1].f4) return;
    // A locked or disabled field is not changed through its list either.
    if (!takesTyping(m_desc.fields[k - 1].name)) return;
    callWindow([&] { m_desc.fields[k - 1].f4(*this); });
}

void RecordMachine::buttonClicked(int i) {
    if (i < 0 || i >= m_desc.buttons.size()) return;
    const ButtonDesc& b = m_desc.buttons[i];
    if (!b.fills.isEmpty() && !takesTyping(b.fills)) return;
    if (b.action) b.action(*this);
}

void RecordMachine::calculatorRequested(int k) {
    if (k < 1 || k > fieldCount()) return;
    const ControlDesc& c = m_desc.fields[k - 1];
    // A locked or disabled field is not changed through its popup either.
    if (!c.calculator || !takesTyping(c.name)) return;
    Hold suppress(m_focusSuppressed);
    m_view.setControlEnabled(c.name, false);
    // It opens on the number the box holds: the value behind it while the box shows it (an amount
    // may be more than the box shows), else the text as typed (0 for a text that is no number).
    const QString typed = m_view.text(c.name);
    double start = heldNumber(typed, numberReading(c));
    if (showsValue(c, typed)) start = c.kind == ControlKind::Money ? money(c.value).toDouble() : longValue(c.value);
    const double result = m_view.calculator(c.name, start);
    const QString t = c.kind == ControlKind::Money ? QString::number(result, 'f', 4) : QString::number(result, 'f', 0);
    m_view.setText(c.name, t);
    m_view.setControlEnabled(c.name, true);
    // Read like a typed number: the digits limit it, the mask is not in the way.
    ControlDesc plain = c;
    plain.mask.clear();
    readControl(plain, t);
    m_view.focusControl(c.name);
}

void RecordMachine::calendarRequested(int k) {
    if (k < 1 || k > fieldCount()) return;
    const ControlDesc& c = m_desc.fields[k - 1];
    if (!c.calendar || !takesTyping(c.name)) return;
    Hold suppress(m_focusSuppressed);
    m_view.setControlEnabled(c.name, false);
    const QString t = m_view.calendar(c.name, m_view.text(c.name));
    m_view.setText(c.name, t);
    m_view.setControlEnabled(c.name, true);
    readControl(c, t);
    m_view.focusControl(c.name);
}

void RecordMachine::pictureClicked(int i) {
    if (i < 0 || i >= m_desc.pictures.size() || !readBack()) return;
    if (m_desc.pictures[i].click) m_desc.pictures[i].click(*this);
}

void RecordMachine::KZMoveMnu(int16_t index) {
    switch (index) {
    case 0: navigateClicked(3); break;
    case 1: navigateClicked(2); break;
    case 2: navigateClicked(1); break;
    case 3: navigateClicked(4); break;
    case 5: selectClicked(); break;
    case 6: deleteClicked(); break;
    case 7: Kz_Enter_exec(); break;
    default: break;
    }
}

bool RecordMachine::queryUnload() {
    if (m_shown && !m_childOpen) {
        m_closeRequested = true;
        m_view.pumpEvents();
        return true;
    }
    m_closeRequested = false;
    return false;
}

bool RecordMachine::holdsKeyLock() const {
    const int commits = m_db.commitCount();
    return (m_readForUpdate && m_commitsAtKeyRead == commits) || (m_keyLockCommits >= 0 && m_keyLockCommits == commits);
}

void RecordMachine::releaseKeyLocks() {
    const bool lockHeld = holdsKeyLock();
    m_keyLockCommits = -1;
    if (m_keyMark.stands() && m_keyMark.nothingTakenSince() && !m_lockBeforeMark) m_keyMark.undo();
    else if (lockHeld) m_db.commit();
    m_keyMark.forget();
    m_lockBeforeMark = false;
}

void RecordMachine::unloading() {
    m_shown = false;
    if (!kzdatadc_mod::Connected) return;
    releaseKeyLocks();
    const auto release = [&](const StatementDesc& s) {
        if (auto it = m_statements.find(s.cursorId); it != m_statements.end()) (*it)->release();
    };
    release(m_desc.keyRead);
    for (const StatementDesc& s : m_desc.constants) release(s);
    for (const StatementDesc& s : m_desc.lookups) release(s);
}

// ---- services ------------------------------------------------------------------------------------------------------

int RecordMachine::message(const QString& text, int style) { return seams::messageBox(text, QString(), style); }

void RecordMachine::callProcedure(const std::function<void()>& call) {
    call();
    m_view.takeFocusBack();
}

void RecordMachine::callWindow(const std::function<void()>& call) {
    Hold child(m_childOpen);
    call();
}

bool RecordMachine::warnOnce(const QString& control, const QString& text, const QString& situation, bool focusBack) {
    const QString warning = control + QChar(0) + text + QChar(0) + situation;
    if (warning == m_lastWarning) return false;
    m_lastWarning = warning;
    message(text, mb::Information);
    if (focusBack) m_view.focusFirstAvailable({control});
    return true;
}

}  // namespace kz
