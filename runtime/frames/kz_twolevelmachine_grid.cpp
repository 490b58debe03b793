// The two-level machine's grid events: the keys, the mouse, the cell and row changes and the
// grid's requests to add, write and delete a line, turned into the line's checks and writes.
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/text/kz_typednumber.h"

#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grids.h"

namespace kz {

namespace {

using namespace recordbasics;

}  // namespace

// ---- the grid's events ------------------------------------------------------------------------------------------

void TwoLevelMachine::classify() {
    // Uses a pointer position only while gridMouseMove has reported one that gridMouseLeft has not
    // withdrawn. Otherwise m_direction stays as the last key or event left it.
    if (m_grid && m_pointerKnown) m_grid->classifyClick(m_direction, m_pointerX, m_pointerY);
}

void TwoLevelMachine::gridMouseMove(int x, int y) {
    m_pointerKnown = true;
    m_pointerX = x;
    m_pointerY = y;
}

void TwoLevelMachine::gridMouseLeft() { m_pointerKnown = false; }

void TwoLevelMachine::gridGotFocus() {
    if (m_focusSuppressed || !m_grid) return;
    if (!setLevel(2)) {
        // The header was refused: the grid does not keep the focus at the header's level. It
        // goes past the key field, whose key would be read again on leaving it, which blanks
        // everything typed for a new row.
        if (m_view.activeControl() == lineDesc().grid) {
            QStringList controls = m_desc.focusList;
            if (controls.isEmpty())
                for (const ControlDesc& c : m_desc.fields) controls << c.name;
            const QString key = m_desc.fields.value(m_desc.keyField - 1).name;
            // keyField counts from 1, so with keyField 1 and m_nextToValidate 2 the key is already
            // checked and its control leaves the list. A list of one control is kept whole, so
            // that there is still something to focus.
            if (controls.size() > 1 && m_nextToValidate > m_desc.keyField) controls.removeAll(key);
            m_view.focusFirstAvailable(controls);
        }
        return;
    }
    rowMode();
    if (m_grid->row() < 0 || m_grid->col() < 0) {
        const int first = m_grid->firstEditableColumn();
        m_grid->setCurrentCell(0, std::max(first, 0));
    }
    // The cell may only just have been placed above, and the mode, the locks and the line values
    // depend on which row is current, so they are taken again.
    rowMode();
    m_grid->selectAllText();
}

void TwoLevelMachine::gridKeyDown(int& key, Qt::KeyboardModifiers mods) {
    if (!m_grid || m_keyDownGuard || m_busy) return;
    // Both flags are held until the handler ends. A key down that arrives meanwhile, for example
    // out of pumpEvents() below, returns at the test above instead of starting a second store.
    Hold guard(m_keyDownGuard);
    Hold command(m_busy);
    // Directions 0 and 1 let the checks and writes run. With 2 (backward) or 3 (up)
    // beforeColUpdate, addRequest and writeRequest leave without doing their work, and
    // beforeUpdate drops the line's changes.
    switch (key) {
    case Qt::Key_Backtab: m_direction = 2; break;
    case Qt::Key_Tab: m_direction = (mods & Qt::ShiftModifier) ? 2 : 1; break;
    case Qt::Key_Down: m_direction = 1; break;
    case Qt::Key_Up: m_direction = 3; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        m_direction = 1;
        key = 0;  // the Confirm action stores the row itself
        m_view.pumpEvents();
        Kz_Enter_exec();
        if (m_closeRequested) return;
        if (!m_lastValidation) {
            // This return skips the reset at the end of the handler. A flag left set would cancel
            // the next cell move in beforeRowColChange.
            m_cellRefused = false;
            return;
        }
        // A row whose write failed keeps its edit: the cursor stays on it.
        if (m_level != 2 || m_grid->rowChanged()) return;
        const int col = m_grid->col();
        if (col + 1 == m_grid->cols()) {
            m_grid->pressTab();
        } else if (m_mode != INS) {
            m_grid->moveNext();
        } else {
            // After an insert the cursor goes on to the next row, say from row 4 to row 5 in the
            // same column, and then to that row's first editable column. The column is looked up
            // only after the row move, since the locks differ between existing rows and the add
            // row.
            m_grid->setCurrentCell(m_grid->row() + 1, std::max(col, 0));
            const int first = m_grid->firstEditableColumn();
            if (first >= 0 && first != m_grid->col()) m_grid->setCurrentCell(m_grid->row(), first);
        }
        break;
    }
    case Qt::Key_Insert:
        if (mods & Qt::ControlModifier) {
            key = 0;
            // Rows count from 0, so the index rows() is one past the last line, which is the add
            // row: with 3 lines it is row 3. rowMode() then sets that row's locks before an
            // editable column is looked for.
            m_grid->setCurrentCell(m_grid->rows(), std::max(m_grid->col(), 0));
            rowMode();
            const int first = m_grid->firstEditableColumn();
            if (first >= 0) m_grid->setCurrentCell(m_grid->row(), first);
        }
        break;
    default: m_direction = 0; break;
    }
    if (m_direction == 1 && m_grid->row() + 1 == m_grid->rows() && m_mode == UPD && m_grid->isLastEditableColumn()) {
        // The row that follows is the add row: its key takes typing.
        for (int c = 0; c < lineDesc().columns.size(); ++c)
            if (lineDesc().columns[c].lock == LineColumn::Lock::OnExistingRows) m_grid->setColumnLocked(c, false);
    }
    {
        // While this is held, beforeColUpdate cancels a cell update without validating it, so the
        // list's hook cannot set off the line's checks halfway.
        Hold handling(m_keyHandling);
        // A locked cell takes nothing from its list either.
        if (key == Qt::Key_F4 && lineDesc().hooks.cellF4 && m_grid->col() >= 0 && !m_grid->isColumnLocked(m_grid->col())) {
            Hold child(m_childOpen);
            lineDesc().hooks.cellF4(*this, m_grid->col());
        }
    }
    m_cellRefused = false;
}

void TwoLevelMachine::gridKeyPress(int& ch) {
    if (!m_grid || m_grid->row() < 0 || m_grid->col() < 0) return;
    const int col = m_grid->col();
    // Codes below 32, such as Backspace, pass the number filter, or the cell could not be edited
    // with them.
    if (col < lineDesc().columns.size() && lineDesc().columns[col].numericTyping && ch >= 32) {
        if (!isNumberKey(QChar(ch))) {
            ch = 0;
            return;
        }
    }
    // Only the first key on an untouched add row starts a line, and Escape (27) does not. Later
    // keys find rowChanged() set and leave the values alone.
    if (m_grid->isAddRow() && !m_grid->rowChanged() && ch != 27) {
        // The first key of a new line: the line starts blank, with what comes before it checked.
        blankLine();
        // Asks for the field that starts at the column just before this one. In column 0 this is
        // -1, which matches no field, so nothing is checked.
        validateToColumn(col - 1, true);
        m_grid->selectAllText();
    }
}

void TwoLevelMachine::beforeColUpdate(int column, bool& cancel) {
    if (m_closeRequested || m_focusSuppressed) return;
    classify();
    if (m_direction > 1) return;
    // A cell refused once is not checked again until the flag is cleared, by the next key or the
    // next cell move. The update is still cancelled, but the check and its message do not run a
    // second time.
    if (!m_cellRefused && !m_keyHandling) {
        m_lastValidation = validateToColumn(column, true);
        if (!m_lastValidation) {
            cancel = true;
            m_cellRefused = true;
            m_direction = 0;
        }
    } else {
        cancel = true;
        m_direction = 0;
    }
}

void TwoLevelMachine::beforeUpdate(bool& cancel) {
    if (m_closeRequested || !m_grid) return;
    const int row = m_grid->row();
    classify();
    if (m_direction <= 1) {
        const int n = int(lineDesc().fields.size());
        // The limit n + 1 lets every field up to n be checked: with 3 fields and m_nextToValidate
        // at 2, fields 2 and 3 are. Fields before m_nextToValidate count as done.
        m_lastValidation = validateLine(row, m_nextToValidate, n, n + 1);
        if (!m_lastValidation) {
            cancel = true;
            m_direction = 0;
        }
    } else {
        // Left upward or backward: the line's changes are dropped, nothing is written.
        if (lineDesc().hooks.dropLineChanges) lineDesc().hooks.dropLineChanges(*this);
        display();
        m_nextToValidate = 1;
        // gridKeyDown, gridKeyPress and rowColChange read this flag, and would take the dropped
        // line for one still being edited.
        m_grid->setRowChanged(false);
    }
}

void TwoLevelMachine::beforeRowColChange(bool& cancel) {
    if (m_closeRequested) return;
    // One refused cell cancels one move. The flag is cleared here so that the next attempt to
    // leave can go through validation again.
    if (m_cellRefused) {
        m_cellRefused = false;
        cancel = true;
    }
    if (m_grid && m_grid->row() >= 0)
        for (int c = 0; c < lineDesc().columns.size(); ++c)
            if (lineDesc().columns[c].codeStyle) m_grid->setCodeStyle(c);
}

void TwoLevelMachine::rowColChange(const QVariant& lastBookmark, int lastColumn) {
    if (m_closeRequested || m_initialising || !m_grid) return;
    if (m_mode != DLT && m_linesLoaded) {
        const int row = m_grid->row(), col = m_grid->col();
        if (KZ_GRIDS::IsRowChanged(m_grid->bookmark(), lastBookmark, row, m_rememberedRow, false)) {
            m_rememberedRow = row;
        } else if (lastColumn < col && col > 0) {
            classify();
            if (m_direction < 2 && m_grid->rowChanged()) {
                QVector<int> starts;
                for (const LineField& f : lineDesc().fields)
                    if (f.column >= 0) starts << f.column;
                // Without the reset, fields already validated are not repeated: with
                // m_nextToValidate at 3 and a target of field 2, the loop in validateLine runs
                // from 3 to 2 and so does nothing.
                validateToColumn(KZ_AXFUN::FindPreviousBoundary(starts, col), false);
            }
        }
        m_grid->selectAllText();
        // On a locked cell the direction is kept for the further move that seekEditableColumn()
        // may make below.
        if (col >= 0 && !m_grid->isColumnLocked(col)) m_direction = 0;
        rowMode();
    }
    if (m_grid->col() >= 0) m_grid->seekEditableColumn();
    showMode();
}

QVariant TwoLevelMachine::addRequest(const QVector<QVariant>& buffer) {
    // A null result tells the grid that no record was added. A bookmark is returned only after the
    // line passed its checks, was written to the database and was then appended to the scratch
    // table, in that order.
    if (m_direction > 1 || m_mode != INS || m_closeRequested || m_level != 2 || !m_grid) return {};
    takeCells(buffer);
    const int n = int(lineDesc().fields.size());
    m_lastValidation = validateLine(m_grid->row(), m_nextToValidate, n, n + 1);
    if (!m_lastValidation) return {};
    if (!lineProcess(m_mode)) return {};
    const qint64 bookmark = m_table.append(*this, -1);
    if (bookmark < 0) return {};
    lineFromGrid();
    m_direction = 0;
    return QVariant(bookmark);
}

bool TwoLevelMachine::writeRequest(const QVector<QVariant>& buffer, const QVariant& bookmark) {
    // True here means there is nothing to write, not that something was written: beforeUpdate has
    // dropped the changes of a row left upward or backward, and a closing window stores nothing.
    if (m_direction > 1 || m_closeRequested) return true;
    if (m_level != 2 || !m_grid) return false;
    takeCells(buffer);
    const int n = int(lineDesc().fields.size());
    m_lastValidation = validateLine(m_grid->row(), m_nextToValidate, n, n + 1);
    if (m_lastValidation) {
        if (bookmark.isNull()) return true;
        if (lineProcess(m_mode)) {
            m_table.update(*this, bookmark.toLongLong());
            lineFromGrid();
            m_direction = 0;
            return true;
        }
    }
    m_direction = 0;
    return false;
}

void TwoLevelMachine::deleteRequest(const QVariant& bookmark) {
    if (m_level != 2 || bookmark.isNull()) return;
    // The record is read into the line values first, because lineProcess(DLT) finds the line by
    // the key held there.
    m_table.read(*this, bookmark.toLongLong());
    // lineProcess leaves m_mode at DLT, and rowColChange skips its row handling in that mode, so
    // the mode is put back whether or not the line was deleted. The scratch record goes only after
    // the delete succeeded.
    const QString saved = m_mode;
    if (lineProcess(DLT)) {
        m_mode = saved;
        m_table.remove(bookmark.toLongLong());
    }
    m_mode = saved;
}

void TwoLevelMachine::cellCalculator(int column) {
    if (!m_grid || column < 0 || column >= lineDesc().columns.size() || !lineDesc().columns[column].calculator) return;
    if (m_grid->isColumnLocked(column)) return;
    // It opens on the number the cell holds as typed (0 for a text that is no number).
    const bool money = valueDesc(lineDesc().columns[column].value).type == ValueType::Money;
    const double start = heldNumber(m_grid->cellText(column), {.whole = !money});
    const double result = m_view.calculator(lineDesc().grid, start);
    // Only the cell changes here; the line value follows when the cells are next read. A result of
    // 12.5 becomes "12.5000" in a money column, while a whole-number column gets no decimals.
    m_grid->setCellText(column, money ? QString::number(result, 'f', 4) : QString::number(result, 'f', 0));
}

}  // namespace kz
