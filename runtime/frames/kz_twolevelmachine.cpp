// The two-level machine: a header (the record machine's level 1) and its lines in a grid (level
// 2). Here the machine itself, the switch between the levels, the header's Confirm processing and
// the frame's commands at two levels; the lines' scratch table, the lines and the grid's events
// live beside it in kz_twolevelmachine_*.cpp.
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/db/kz_db.h"

namespace kz {

namespace {

using namespace recordbasics;

}  // namespace

// ---- the machine --------------------------------------------------------------------------------------------

TwoLevelMachine::TwoLevelMachine(const RecordDesc& desc, RecordView& view, RecordDb& db)
    : RecordMachine(desc, view, db), m_table(desc.lines) {
    m_lineBuffer.values.resize(m_values.size());
    m_lineBuffer.read.fill(false, m_values.size());
    // A header key name that is no value never matches a line.
    for (const QString& k : desc.lines.headerKey) m_headerKeyIndexes << m_index.value(k, -1);
    for (const ValueDesc& v : desc.lines.values) m_lineValueIndexes << m_index.value(v.name);
}

TwoLevelMachine::~TwoLevelMachine() = default;

void TwoLevelMachine::memberReset() {
    RecordMachine::memberReset();
    m_lineBuffer.values.fill(Value());
    m_lineBuffer.read.fill(false);
    m_lineMode.clear();
    m_levelChanging = m_processRunning = m_lineGuard = false;
    m_cellRefused = m_keyHandling = m_keyDownGuard = m_lineReadForUpdate = false;
    m_pointerKnown = false;
    m_lastValidation = true;
    m_linesLoaded = false;
    m_lineCounter = -1;
    m_direction = 1;
    m_rememberedRow = -1;
    // The lock read of a line is declared with the window's statements.
    if (!lineDesc().lockRead.isEmpty()) statement(lineDesc().lockRead);
}

void TwoLevelMachine::createLineTable() { m_table.create(); }

void TwoLevelMachine::levelStart() {
    m_lineMode = UPD;
    m_direction = 0;
    RecordMachine::levelStart();
}

// ---- levels -------------------------------------------------------------------------------------------------

bool TwoLevelMachine::setLevel(int target) {
    if (m_level != target && !m_levelChanging) {
        Hold mark(m_levelChanging);
        while (m_level != target) {
            if (m_level == 2) {
                // Closing meanwhile: the window is going away.
                if (!leaveLines()) return true;
            } else if (m_level == 0) {
                m_level = 1;
            } else if (target == 2) {
                // Leaving the header: the fields not validated yet, then the header's Confirm
                // processing, which writes it (unless the window keeps the header as it is).
                m_mode = m_levelMode;
                m_target = fieldCount() + 1;
                const LineHooks& hooks = lineDesc().hooks;
                if (!validateRange(m_nextToValidate, m_target) ||
                    !((hooks.headerKept && hooks.headerKept(*this)) || confirmProcess(m_levelMode))) {
                    if (m_rowInUse) {
                        focusFirstAvailable();
                        m_rowInUse = false;
                    }
                    return false;
                }
                m_nextToValidate = 1;
                m_inputField = 0;
                m_level = 2;
                if (lineDesc().hooks.linesEntered) lineDesc().hooks.linesEntered(*this);
            } else {
                m_nextToValidate = 1;
                m_level = 0;
            }
        }
        if (target == 2) {
            m_mode = m_lineMode;
            lineEntry();
        } else if (target == 1) {
            m_mode = m_levelMode;
            constantsLoad();
            if (m_mode == INS) {
                // A header that was new is blanked for the next one, and its grid emptied.
                blank();
                display();
                rowLoad(false, false);
            }
        }
    }
    showButtons();
    return true;
}

bool TwoLevelMachine::leaveLines() {
    m_mode = m_levelMode;
    if (lineDesc().hooks.linesLeaving) lineDesc().hooks.linesLeaving(*this);
    commitStep();
    if (m_closeRequested) return false;
    m_nextToValidate = 1;
    m_level = 1;
    m_mode = m_levelMode;
    afterWriteDisplay();
    return true;
}

void TwoLevelMachine::showButtons() {
    if (m_level == 2) {
        m_mode = m_lineMode;
        if (lineDesc().levelSwitchesNavigation) m_view.setNavigationEnabled(false);
    } else if (m_level == 1) {
        m_mode = m_levelMode;
        if (lineDesc().levelSwitchesNavigation) m_view.setNavigationEnabled(true);
    }
    showMode();
}

// ---- the header's Confirm processing ---------------------------------------------------------------------------

bool TwoLevelMachine::confirmProcess(const QString& mode) {
    // A header that was not written takes no lines.
    if (!confirmStep(mode)) return false;
    {
        Hold running(m_processRunning);
        if (m_mode == INS || m_mode == UPD) {
            constantsLoad();
            display();
            if (!m_levelChanging) focusGrid();
        } else if (m_mode == DLT) {
            m_mode = m_levelMode;
            commitStep();
            if (m_closeRequested) return false;
            constantsLoad();
            display();
            navigate(6);
            focusFirstAvailable();
        }
    }
    m_rowChanged = false;
    return true;
}

bool TwoLevelMachine::deleteRows() {
    // The lines first, then the header: all of them, or none (the step they run in).
    if (!deleteHeaderLines()) return false;
    deleteRequest(false);
    return deleteStep();
}

bool TwoLevelMachine::deleteHeaderLines() {
    const StatementDesc& all = lineDesc().headerLines;
    if (all.isEmpty()) return true;
    int16_t status = fetchLine(all, true);
    while (status == ST_OK && headerOfBuffer()) {
        for (const QString& k : lineDesc().key)
            if (const Value* buffered = bufferedLine(k)) {
                const Value& v = *buffered;
                if (const auto* s = std::get_if<QString>(&v)) setValue(k, rightTrimmed(*s));
                else setValue(k, v);
            }
        if (lockLine() == ST_IN_USE) {
            fail(InUseMessage);
            return false;
        }
        lineRead();
        m_mode = DLT;
        // A line another station deleted meanwhile is gone as it should be.
        if (!writeLine()) return false;
        status = fetchLine(all, false);
    }
    statement(all).release();
    return true;
}

// ---- the frame's commands at two levels ------------------------------------------------------------------------

void TwoLevelMachine::Kz_Enter_exec() {
    if (m_level == 2) {
        if (m_grid) m_grid->update();
    } else if (m_level == 1) {
        focusGrid();
    }
}

void TwoLevelMachine::confirmGotFocus() {
    if (m_focusSuppressed || !m_rowChanged || m_confirmGuard) return;
    Hold guard(m_confirmGuard);
    if (m_level == 2 && m_grid) m_grid->update();
}

void TwoLevelMachine::deleteClicked() {
    if (m_level == 2) {
        if (!m_grid) return;
        m_direction = 3;
        m_grid->deleteSelected();
    } else if (m_level == 1 && m_view.isDeleteEnabled()) {
        confirmProcess(DLT);
    }
}

bool TwoLevelMachine::queryUnload() {
    if (m_shown && !m_childOpen) {
        // Closing at the lines commits what was written there.
        setLevel(0);
        m_closeRequested = true;
        m_view.pumpEvents();
        return true;
    }
    m_closeRequested = false;
    return false;
}

void TwoLevelMachine::unloading() {
    RecordMachine::unloading();
    if (kzdatadc_mod::Connected) {
        for (const StatementDesc* s : {&lineDesc().lockRead, &lineDesc().navigation})
            if (auto it = m_statements.find(s->cursorId); !s->isEmpty() && it != m_statements.end()) (*it)->release();
    }
    m_table.drop();
}

void TwoLevelMachine::focusGrid() {
    // Through the view, which shows the grid's tab page first.
    if (m_grid && m_grid->isEnabled()) m_view.focusControl(lineDesc().grid);
}

}  // namespace kz
