// The record machine's Confirm: the approval by mode (the delete's checks and question, the
// window's question and rules), the write or delete as one step that goes all or nothing, the
// row locked again and compared before an update, the amounts against their boxes and columns,
// and what the window shows after a write that failed.
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_db.h"

#include <limits>
#include <optional>
#include <utility>

namespace kz {

namespace {

using namespace recordbasics;

}  // namespace

// ---- Confirm ---------------------------------------------------------------------------------------------------------

bool RecordMachine::deleteRequest(bool displayIt) {
    m_mode = m_levelMode = DLT;
    m_programLabel = m_desc.programLabel;
    for (const StatementDesc& s : m_desc.constants) lookup(s);
    if (m_desc.hooks.constantsRead) m_desc.hooks.constantsRead(*this, false);
    rowLoad(true, displayIt);
    return true;
}

bool RecordMachine::deleteApproved() {
    if (m_desc.hooks.deleteRefused && m_desc.hooks.deleteRefused(*this)) return false;
    // The row as it is stored now, not as it was last read: a "Confirmar" since (or the lines'
    // totals, or another station) may have changed it. The question stands over it, and a
    // declined delete leaves it on the screen. A row gone meanwhile is asked about as it was
    // last read, and the delete finds it gone.
    const QVector<Value> lastRead = m_buffer;
    if (!readRowUnlocked()) m_buffer = lastRead;
    deleteRequest(true);
    bool goAhead = true;
    for (const DeletionCheck& check : m_desc.deletionChecks) {
        Stmt& s = statement(check.statement);
        bindParameters(s, check.statement);
        const int16_t status = m_db.fetchFirst(s);
        noteStatus(check.statement.cursorId, status);
        kzdatadc_mod::RaiseOnCallError(kzdata::KZ_DB_StmtClose(s.handle()), m_desc.objectName);
        if (status != ST_NOT_FOUND) {
            message(QStringLiteral("Eliminação inválida, existe informação em \"") + check.caption + QStringLiteral("\"."),
                    mb::Exclamation);
            goAhead = false;
            break;
        }
    }
    if (goAhead) goAhead = message(m_desc.deleteQuestion, mb::YesNo | mb::Question) == mb::Yes;
    if (goAhead) return true;
    // Back to the row as it is: a later Confirm updates it, it does not delete it.
    m_mode = m_levelMode = UPD;
    rowLoad(true, true);
    showMode();
    focusFirstAvailable();
    return false;
}

bool RecordMachine::processApproved() {
    return m_desc.processQuestion.isEmpty() || message(m_desc.processQuestion, mb::YesNo | mb::Question) == mb::Yes;
}

bool RecordMachine::rulesPass() {
    for (const Rule& rule : m_desc.rules) {
        if (rule.fails && rule.fails(*this)) {
            message(rule.message, mb::Exclamation);
            return false;
        }
    }
    return true;
}

bool RecordMachine::confirmStep(const QString& mode) {
    m_mode = mode;
    showMode();
    if (!confirmApproved()) return false;
    if (m_mode == INS || m_mode == UPD) return writeStep();
    if (m_mode == DLT) return deleteAllStep();
    return true;
}

bool RecordMachine::confirmProcess(const QString& mode) {
    if (!confirmStep(mode)) return false;
    m_mode = m_levelMode;
    commitStep();
    if (m_closeRequested) return false;
    if (m_mode == INS) {
        blank();
        display();
        constantsLoad();
        display();
    } else if (m_mode == UPD) {
        constantsLoad();
        display();
    } else if (m_mode == DLT) {
        constantsLoad();
        display();
        navigate(6);
    } else {
        m_rowChanged = false;
        return true;
    }
    showMode();
    focusFirstAvailable();
    m_rowChanged = false;
    return true;
}

bool RecordMachine::confirmApproved() {
    if (m_mode == DLT) return deleteApproved();
    if (m_mode == INS || m_mode == UPD) return processApproved() && rulesPass();
    return true;
}

bool RecordMachine::writeStep() {
    if (!writeApproved()) return false;
    bool written = false;
    return runStep(
        [&] {
            written = writeRow();
            if (written && m_desc.hooks.afterWrite) m_desc.hooks.afterWrite(*this, true);
            return written;
        },
        [&] {
            if (!written && m_desc.hooks.afterWrite) m_desc.hooks.afterWrite(*this, false);
            afterFailedWrite();
        });
}

bool RecordMachine::deleteAllStep() {
    bool deleted = false;
    return runStep(
        [&] {
            deleted = deleteRows();
            if (deleted && m_desc.hooks.afterDelete) m_desc.hooks.afterDelete(*this, true);
            return deleted;
        },
        [&] {
            if (!deleted && m_desc.hooks.afterDelete) m_desc.hooks.afterDelete(*this, false);
            afterFailedDelete();
        });
}

bool RecordMachine::deleteRows() { return deleteStep(); }

void RecordMachine::afterFailedWrite() {
    // Nothing moves on: the window stays on the record, in its mode.
    if (m_failedGone) keepTypedAsNew();
    else if (m_levelMode == INS && !m_desc.keepRecordOnFailedWrite) showStoredRow();
    m_mode = m_levelMode;
    showMode();
    focusFirstAvailable();
}

void RecordMachine::afterFailedDelete() {
    m_mode = m_levelMode;
    showStoredRow();
    focusFirstAvailable();
}

bool RecordMachine::deleteStep() {
    m_mode = DLT;
    return writeRow();
}

bool RecordMachine::writeApproved() {
    if (m_mode == UPD && !relockForUpdate()) return false;
    return amountsFit(m_mode == INS ? m_desc.insert.params : m_desc.update.params);
}

bool RecordMachine::sameAsShown() const {
    if (m_shownRow.size() != m_buffer.size()) return false;
    for (int i = 0; i < m_buffer.size(); ++i)
        if (!sameValue(m_buffer[i], m_shownRow[i])) return false;
    return true;
}

bool RecordMachine::relockForUpdate() {
    if (m_readForUpdate && m_db.commitCount() == m_commitsAtKeyRead) return true;
    const QVector<Value> shownRow = m_buffer;
    const int16_t status = fetchFirst(m_desc.keyRead, true);
    if (status == ST_OK) {
        m_readForUpdate = true;
        m_commitsAtKeyRead = m_db.commitCount();
        if (sameAsShown()) return true;
        // Changed by another station since it was shown: the stored row, to be looked at first.
        m_mode = m_levelMode = UPD;
        rowLoad(true, true);
        m_nextToValidate = m_desc.keyField + 1;
        m_view.setDeleteEnabled(true);
        showMode();
        message(ChangedMessage, mb::Exclamation);
        focusFirstAvailable();
        return false;
    }
    m_buffer = shownRow;
    m_readForUpdate = false;
    if (status == ST_IN_USE) {
        message(InUseMessage, mb::Exclamation);
        return false;
    }
    message(GoneMessage, mb::Exclamation);
    keepTypedAsNew();
    return false;
}

void RecordMachine::keepTypedAsNew() {
    m_shownRow.clear();
    m_shownUnlocked = m_rowInUse = m_goneTold = false;
    m_readForUpdate = false;
    m_view.setDeleteEnabled(false);
    // The invoice window's rows come from the reservation only: it stays on the row, and every
    // "Confirmar" finds it gone again.
    if (!m_desc.rowsMadeElsewhere) {
        m_mode = m_levelMode = INS;
        applyLocks();
    }
    // The lines (a two-level window) as they are stored; the fields stay validated as they were.
    const int next = m_nextToValidate;
    linesLoad();
    m_nextToValidate = next;
    showMode();
}

void RecordMachine::showStoredRow() {
    const QVector<Value> shownRow = m_buffer;
    const int16_t status = fetchFirst(m_desc.keyRead, true);
    if (status == ST_OK) {
        m_mode = m_levelMode = UPD;
        m_shownUnlocked = false;
        rowLoad(true, true);
        m_readForUpdate = true;
        m_commitsAtKeyRead = m_db.commitCount();
        m_view.setDeleteEnabled(true);
        m_nextToValidate = m_desc.keyField + 1;
    } else if (status == ST_IN_USE) {
        // Held by another station: shown as read without the lock, its key to be read again.
        m_mode = m_levelMode = UPD;
        m_rowInUse = true;
        readRowUnlocked();
        rowLoad(true, true);
        m_shownUnlocked = true;
        m_readForUpdate = false;
        m_view.setDeleteEnabled(false);
        m_nextToValidate = m_desc.keyField;
    } else {
        m_buffer = shownRow;
        keepTypedAsNew();
    }
    showMode();
}

bool RecordMachine::writeRow() {
    const StatementDesc* statement = nullptr;
    if (m_mode == INS) statement = &m_desc.insert;
    else if (m_mode == UPD) statement = &m_desc.update;
    else if (m_mode == DLT) statement = &m_desc.remove;
    if (!statement) return true;
    m_lastWriteWent = false;
    const int16_t status = execute(*statement);
    if (m_mode == UPD) m_readForUpdate = false;
    if (writeRefused(status)) return false;
    if (m_mode != INS && m_rowsChanged == 0) {
        // The row was expected and is not there (another station deleted it).
        m_failedGone = true;
        fail(GoneMessage);
        return false;
    }
    KZ_LOCFU_MOD::ErrorNumber = 0;
    m_lastWriteWent = true;
    return true;
}

// ---- steps --------------------------------------------------------------------------------------------------------

struct RecordMachine::Step {
    WorkStep work;
    std::optional<KzError> error;
    QString message;
};

bool RecordMachine::writeRefused(int16_t status) {
    if (status == ST_DUPLICATE) fail(KzError(err::RowExists, QStringLiteral("Ja existe o registro")));
    else if (status == ST_IN_USE) fail(InUseMessage);
    else return false;
    return true;
}

void RecordMachine::fail(const QString& text) {
    if (!m_step) {
        message(text, mb::Exclamation);
        return;
    }
    if (!m_step->error && m_step->message.isEmpty()) m_step->message = text;
}

void RecordMachine::fail(const KzError& error) {
    if (!m_step) {
        trap([&] { throw error; });
        return;
    }
    if (!m_step->error && m_step->message.isEmpty()) m_step->error = error;
}

bool RecordMachine::runStep(const std::function<bool()>& body, const std::function<void()>& failed) {
    Step step;
    Step* const outer = std::exchange(m_step, &step);
    m_failedGone = false;
    bool done = false;
    try {
        done = body();
    } catch (const KzError& e) {
        if (!step.error) step.error = e;
        done = false;
    } catch (...) {
        // The program is ending: the step goes with the open work.
        m_step = outer;
        throw;
    }
    m_step = outer;
    if (done && !step.error) {
        step.work.keep();
        return true;
    }
    step.work.undo();
    if (failed) failed();
    m_failedGone = false;
    if (step.error) trap([&] { throw *step.error; });
    else if (!step.message.isEmpty()) message(step.message, mb::Exclamation);
    return false;
}

// ---- amounts ------------------------------------------------------------------------------------------------------

namespace {

// Whether an amount fits numeric(precision, scale): rounded to the scale (a half away from zero,
// as the server rounds), it has at most precision - scale digits before the point.
bool fitsColumn(const Money& amount, int precision, int scale) {
    if (precision <= 0 || scale < 0 || scale > 4 || precision < scale) return true;
    const __int128 raw = amount.raw();
    const __int128 unit = [&] {
        __int128 u = 1;
        for (int i = scale; i < 4; ++i) u *= 10;
        return u;
    }();
    __int128 magnitude = raw < 0 ? -raw : raw;
    magnitude = (magnitude + unit / 2) / unit;  // in units of the scale
    __int128 limit = 1;
    for (int i = 0; i < precision; ++i) limit *= 10;
    return magnitude < limit;
}

// The largest amount of numeric(precision, scale), as the windows show numbers.
QString largestAmount(int precision, int scale) {
    QString digits(precision - scale, QLatin1Char('9'));
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    if (digits.isEmpty()) digits = QStringLiteral("0");
    return scale > 0 ? digits + QLatin1Char('.') + QString(scale, QLatin1Char('9')) : digits;
}

}  // namespace

bool recordbasics::fitsBox(const Money& amount, int length, int decimals) {
    if (length <= 0) return true;
    return fitsColumn(amount, amount < Money() ? length - 2 : length - 1, decimals);
}

QString RecordMachine::captionOf(const QString& value) const {
    for (const QVector<ControlDesc>* controls : {&m_desc.fields, &m_desc.shown})
        for (const ControlDesc& c : *controls) {
            if (c.value != value) continue;
            if (!c.label.isEmpty()) return c.label;
            // A box of a column of boxes under one heading (the items of a form): the heading's
            // label, that of the nearest labelled box above it of the same place across.
            const ControlDesc* heading = nullptr;
            for (const QVector<ControlDesc>* others : {&m_desc.fields, &m_desc.shown})
                for (const ControlDesc& o : *others)
                    if (!o.label.isEmpty() && o.page == c.page && o.place.x() == c.place.x() &&
                        o.place.width() == c.place.width() && o.place.y() < c.place.y() &&
                        (!heading || o.place.y() > heading->place.y()))
                        heading = &o;
            if (heading) return heading->label;
        }
    for (const LineColumn& c : m_desc.lines.columns)
        if (c.value == value && !c.caption.isEmpty()) return c.caption;
    return value;
}

int RecordMachine::amountBox(const QString& value) const {
    int order = 0;
    for (const QVector<ControlDesc>* controls : {&m_desc.fields, &m_desc.shown})
        for (const ControlDesc& c : *controls) {
            if (c.kind == ControlKind::Money && c.value == value) return order;
            ++order;
        }
    for (const LineColumn& c : m_desc.lines.columns) {
        if (!c.hidden && c.value == value) return order;
        ++order;
    }
    return -1;
}

bool RecordMachine::amountsFit(const QStringList& names) {
    // An amount shown in a box is held to what the box shows whole (a typed one is cut there as it
    // is read; a computed one is refused here, never cut on its way to the row); one the row held
    // already is written back as it is. Another is held to its column. The first refused is the
    // first in the window's order of its boxes.
    QString refused;
    int refusedOrder = std::numeric_limits<int>::max();
    int refusedLength = 0;
    for (const QString& name : names) {
        const auto it = m_index.constFind(name);
        if (it == m_index.constEnd()) continue;
        const ValueDesc& vs = m_valueDescs[*it];
        if (vs.type != ValueType::Money) continue;
        const Money amount = moneyAt(*it);
        const int box = amountBox(name);
        int length = 0;
        if (box >= 0) {
            if (fitsBox(amount, vs.size, vs.decimals)) continue;
            if (m_levelMode == UPD && *it < m_buffer.size() && sameValue(m_values[*it], m_buffer[*it])) continue;
            length = amount < Money() ? vs.size - 2 : vs.size - 1;
        } else {
            if (fitsColumn(amount, vs.size, vs.decimals)) continue;
            length = vs.size;
        }
        const int order = box >= 0 ? box : std::numeric_limits<int>::max() - 1;
        if (refused.isEmpty() || order < refusedOrder) {
            refused = name;
            refusedOrder = order;
            refusedLength = length;
        }
    }
    if (refused.isEmpty()) return true;
    const ValueDesc& vs = valueDesc(refused);
    message(QStringLiteral("Valor acima do limite do campo \"") + captionOf(refused) + QStringLiteral("\" (máximo ") +
                largestAmount(refusedLength, vs.decimals) + QStringLiteral(")!"),
            mb::Exclamation);
    for (const ControlDesc& c : m_desc.fields)
        if (c.value == refused && !c.alwaysLocked) {
            m_view.focusControl(c.name);
            break;
        }
    return false;
}

void RecordMachine::commitStep() {
    m_db.commit();
    m_lastWarning.clear();
    if (m_desc.hooks.afterCommit) m_desc.hooks.afterCommit(*this);
}

void RecordMachine::afterWriteDisplay() {
    if (m_mode == INS || m_mode == UPD) {
        constantsLoad();
        display();
    } else if (m_mode == DLT) {
        constantsLoad();
        display();
        navigate(6);
        focusFirstAvailable();
    }
}

void RecordMachine::focusFirstAvailable() {
    if (!m_desc.focusList.isEmpty()) {
        m_view.focusFirstAvailable(m_desc.focusList);
        return;
    }
    QStringList names;
    for (const ControlDesc& c : m_desc.fields) names << c.name;
    m_view.focusFirstAvailable(names);
}


}  // namespace kz
