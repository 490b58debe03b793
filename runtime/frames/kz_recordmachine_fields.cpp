// The record machine's fields: values shown in their controls and read back from them, the
// fields' checks in order with the key's read for update, and a row taken into the values.
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/text/kz_typednumber.h"
#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/kz_axfun.h"

#include <algorithm>

namespace kz {

namespace {

using namespace recordbasics;

const QString DatePicture = QStringLiteral("dd/mm/yyyy");
const QString MoneyPicture = QStringLiteral("###,###,##0.00;-##,###,##0.00");

}  // namespace

// ---- display, blank, read back ------------------------------------------------------------------------------

QString RecordMachine::valueText(const ControlDesc& c) const {
    const Value& v = value(c.value);
    switch (c.kind) {
    case ControlKind::Number:
        if (const auto* n = std::get_if<int32_t>(&v)) return kz_stdfu_mod::FormatNumber(*n, c.picture);
        if (const auto* n = std::get_if<int16_t>(&v)) return kz_stdfu_mod::FormatNumber(*n, c.picture);
        return QString();
    case ControlKind::Money:
        return kz_stdfu_mod::FormatNumber(money(c.value), c.picture.isEmpty() ? MoneyPicture : c.picture);
    case ControlKind::Date:
        return kzdtfun_mod::FormatDate(date(c.value), c.picture.isEmpty() ? DatePicture : c.picture);
    case ControlKind::Text:
    case ControlKind::Combo: break;
    }
    const QString t = text(c.value);
    if (c.picture == QLatin1String(">")) return kz_stdfu_mod::FormatLongText(rightTrimmed(t), c.picture);
    return rightTrimmed(t);
}

bool RecordMachine::showsValue(const ControlDesc& c, const QString& text) const {
    return text == (c.maxLength > 0 ? valueText(c).left(c.maxLength) : valueText(c));
}

void RecordMachine::show(const QString& name) {
    const ControlDesc* c = control(name);
    if (!c) return;
    // Showing one control never stops the others.
    try {
        if (c->kind == ControlKind::Combo) {
            const Value& v = value(c->value);
            if (const auto* s = std::get_if<QString>(&v)) m_view.selectComboKey(c->name, rightTrimmed(*s));
            else if (const auto* n = std::get_if<int32_t>(&v)) m_view.selectComboKey(c->name, *n);
            else if (const auto* n = std::get_if<int16_t>(&v)) m_view.selectComboKey(c->name, *n);
        } else {
            m_view.setText(c->name, valueText(*c));
        }
    } catch (const KzError&) {
    }
}

void RecordMachine::display() {
    for (const ControlDesc& c : m_desc.fields) show(c.name);
    for (const ControlDesc& c : m_desc.shown) show(c.name);
}

void RecordMachine::blank() {
    m_shownRow.clear();
    m_goneTold = false;
    for (int i = 0; i < m_headerValues; ++i)
        if (!m_desc.fixedKey.contains(m_valueDescs[i].name) && !m_desc.keptOnBlank.contains(m_valueDescs[i].name))
            m_values[i] = emptyValue(m_valueDescs[i].type);
}

bool RecordMachine::readControl(const ControlDesc& c, const QString& typed) {
    const ValueDesc& vs = valueDesc(c.value);
    // A text that is no number (for this box: a fraction in a whole number, digits its mask has
    // no place for) stays in the box as typed, its value as it was.
    std::optional<QString> plain;
    if (c.kind == ControlKind::Number || c.kind == ControlKind::Money) {
        plain = readTypedNumber(typed, numberReading(c));
        if (!plain) {
            KZ_AXFUN::Beep();
            return false;
        }
    }
    switch (c.kind) {
    case ControlKind::Number: {
        if (vs.type == ValueType::Short) setValue(c.value, KZ_AXFUN::ClampInteger(*plain, vs.size));
        else setValue(c.value, KZ_AXFUN::ClampLong(*plain, vs.size));
        break;
    }
    case ControlKind::Money: {
        // A box left as the machine filled it gives back the amount behind it: one computed past
        // what the box shows is refused at the write, not cut here to the box's bound.
        const Money held = money(c.value);
        if (!fitsBox(held, vs.size, vs.decimals) && showsValue(c, typed)) break;
        QString t = *plain;
        setValue(c.value, KZ_AXFUN::ClampCurrency(t, vs.size, vs.decimals));
        break;
    }
    case ControlKind::Date: {
        int16_t error = 0;
        setValue(c.value, kz_stdfu_mod::TextToDate(typed, DatePicture, date(c.value), error));
        m_dateError = error != 0;
        break;
    }
    case ControlKind::Combo: {
        const QVariant key = m_view.comboKey(c.name);
        if (vs.type == ValueType::Short) setValue(c.value, int16_t(key.toInt()));
        else if (vs.type == ValueType::Long) setValue(c.value, int32_t(key.toInt()));
        else setValue(c.value, key.isNull() ? QString() : key.toString());
        break;
    }
    case ControlKind::Text: setValue(c.value, typed); break;
    }
    show(c.name);
    return true;
}

bool RecordMachine::readBack() {
    const int k = m_inputField;
    if (k <= 0 || k > fieldCount()) return true;
    const ControlDesc& c = m_desc.fields[k - 1];
    if (m_nextToValidate > k) m_nextToValidate = k;
    if (readControl(c, c.kind == ControlKind::Combo ? QString() : m_view.text(c.name))) return true;
    // Refused: the box keeps the focus and its text, and is read again when it is next left.
    m_inputField = 0;
    refuse(c.name);
    return false;
}

// ---- validation ----------------------------------------------------------------------------------------------

bool RecordMachine::validateRange(int from, int upTo) {
    // The box being typed in is read first, and its own check is part of the range whatever way
    // the focus came to it: back from a later box the next field to validate was still past it,
    // and Enter presses "Confirmar" without the box losing the focus. The key box read back as it
    // was is not read again: that would put the row read (or a blank new record) over what was
    // typed since, and its check has run on that key.
    const int box = m_inputField;
    const bool keyBox = box > 0 && box == m_desc.keyField;
    const Value key = keyBox ? value(m_desc.fields[box - 1].value) : Value();
    if (!readBack()) return false;
    if (box > 0 && box <= fieldCount() && !(keyBox && sameValue(key, value(m_desc.fields[box - 1].value))))
        from = std::min(from, box);
    m_inputField = 0;
    if (m_rangeGuard) return false;
    Hold guard(m_rangeGuard);
    for (int k = from; k < upTo; ++k)
        if (!validateField(k)) return false;
    return true;
}

bool RecordMachine::validateField(int k) {
    if (k < 1 || k > fieldCount()) return true;
    bool result = false;
    const int16_t code = trap([&] { result = k == m_desc.keyField ? keyCheck() : runFieldCheck(k); });
    if (code == 0) return result;
    if (code == -10) return true;
    // The check's trap: the field gets the focus back.
    refuse(m_desc.fields[k - 1].name);
    return false;
}

bool RecordMachine::runFieldCheck(int k) {
    const ControlDesc& c = m_desc.fields[k - 1];
    const bool column = m_index.value(c.value, m_buffer.size()) < m_buffer.size();
    if (column && !sameValue(value(c.value), buffer(c.value))) m_rowChanged = true;
    show(c.name);
    if (c.kind == ControlKind::Date && m_dateError) {
        seams::messageBox(QStringLiteral("Data invalida"), m_desc.dateTitle, mb::OkOnly);
        refuse(c.name);
        return false;
    }
    if (c.check && !c.check(*this)) return false;
    if (column && !sameValue(value(c.value), buffer(c.value))) m_rowChanged = true;
    m_nextToValidate = k + 1;
    if (c.afterField) c.afterField(*this);
    KZ_LOCFU_MOD::ErrorNumber = 0;
    return true;
}

void RecordMachine::refuse(const QString& name) {
    const int k = fieldNumber(name);
    if (k > 0 && m_view.activeControl() == name) fieldGotFocus(k);
    m_view.focusControl(name);
}

bool RecordMachine::keyDiffersFromBuffer() const {
    for (const QString& k : m_desc.typedKey)
        if (!sameValue(value(k), buffer(k))) return true;
    return false;
}

bool RecordMachine::keyCheck() {
    const ControlDesc& key = m_desc.fields[m_desc.keyField - 1];
    if (keyDiffersFromBuffer()) m_rowChanged = true;
    show(key.name);
    // The same key again after an "in use" answer: the clerk may have typed over the row shown
    // then, which is compared with the row as it is now instead of being read over the typing.
    const bool retaking = std::exchange(m_shownUnlocked, false) && !keyDiffersFromBuffer();
    // The key of the row on the screen, still as it was shown: a read that finds no row then
    // means another station deleted it, which is no new key.
    const bool showingItsRow = showsRowOfKey();
    const QVector<Value> shownRow = m_buffer;
    if (!m_keyMark.stands() || !m_keyMark.nothingTakenSince()) {
        m_lockBeforeMark = holdsKeyLock();
        m_keyMark.set();
    }
    const int16_t status = fetchFirst(m_desc.keyRead, true);
    m_keyMark.takenMark();
    if (status == ST_OK) m_keyLockCommits = m_db.commitCount();
    if (status == ST_IN_USE) {
        // Another station holds the row: it is shown, but the key stays invalid until the row
        // is free, and nothing can be written or deleted meanwhile.
        m_mode = m_levelMode = UPD;
        m_rowInUse = true;
        if (retaking) {
            m_buffer = shownRow;
        } else {
            readRowUnlocked();
            rowLoad(true, true);
        }
        m_shownUnlocked = true;
        m_readForUpdate = false;
        m_view.setDeleteEnabled(false);
        showMode();
        message(InUseMessage, mb::Exclamation);
        return false;
    }
    if ((retaking || showingItsRow) && status != ST_OK) {
        // Gone: the clerk is told, nothing is written, and what was typed stays on the screen.
        m_buffer = shownRow;
        if (m_confirmGuard && !m_goneTold) {
            // Found on the way to the Confirm button, whose click may follow at once: the window
            // stays on the row, so that the click finds it gone again and writes nothing either;
            // there is nothing left to delete.
            m_goneTold = true;
            m_readForUpdate = false;
            m_view.setDeleteEnabled(false);
            message(GoneMessage, mb::Exclamation);
            m_nextToValidate = m_desc.keyField;
            return false;
        }
        if (!std::exchange(m_goneTold, false)) message(GoneMessage, mb::Exclamation);
        keepTypedAsNew();
        m_nextToValidate = m_desc.keyField + 1;
        return false;
    }
    const bool changedMeanwhile = retaking && !sameAsShown();
    if (status == ST_OK && m_desc.hooks.keyRowRefused && m_desc.hooks.keyRowRefused(*this)) {
        // A row the window may not take: nothing of it is kept, and nothing can be written or
        // deleted until a key is read that the window takes.
        m_buffer = shownRow;
        m_readForUpdate = false;
        m_view.setDeleteEnabled(false);
        refuse(key.name);
        return false;
    }
    if (status == ST_OK) {
        m_mode = m_levelMode = UPD;
        // Unchanged since it was shown: what the clerk typed stays.
        rowLoad(!retaking || changedMeanwhile, true);
        if (retaking) m_rowChanged = true;
        m_readForUpdate = true;
        m_commitsAtKeyRead = m_db.commitCount();
        showMode();
    } else {
        m_mode = m_levelMode = INS;
        m_shownRow.clear();
        m_goneTold = false;
        // A new key may have lines already: they are shown with it.
        linesLoad();
        for (int i = 0; i < m_headerValues; ++i) {
            const QString& n = m_valueDescs[i].name;
            if (!m_desc.fixedKey.contains(n) && !m_desc.typedKey.contains(n) && !m_desc.keptOnNewKey.contains(n))
                m_values[i] = emptyValue(m_valueDescs[i].type);
        }
        m_readForUpdate = false;
        display();
        showMode();
    }
    m_view.setDeleteEnabled(m_mode == UPD);
    if (m_mode == INS && m_desc.hooks.newRowDefaults) m_desc.hooks.newRowDefaults(*this);
    applyLocks();
    if (keyDiffersFromBuffer()) m_rowChanged = true;
    m_nextToValidate = m_desc.keyField + 1;
    KZ_LOCFU_MOD::ErrorNumber = 0;
    if (m_desc.hooks.afterKeyCheck) m_desc.hooks.afterKeyCheck(*this);
    if (m_desc.hooks.keyRefused && m_desc.hooks.keyRefused(*this)) return false;
    if (key.afterField) key.afterField(*this);
    if (changedMeanwhile) {
        // Another station changed it: the stored row is shown, and nothing is written with this
        // "Confirmar".
        message(ChangedMessage, mb::Exclamation);
        return false;
    }
    return true;
}

bool RecordMachine::showsRowOfKey() const {
    if (m_shownRow.size() != m_buffer.size()) return false;
    for (const QStringList* key : {&m_desc.fixedKey, &m_desc.typedKey})
        for (const QString& k : *key) {
            const int i = m_index.value(k, -1);
            if (i < 0 || i >= m_shownRow.size() || !sameValue(m_shownRow[i], m_values[i])) return false;
        }
    return true;
}

bool RecordMachine::readRowUnlocked() {
    if (m_desc.navigation.isEmpty()) return false;
    const int16_t status = fetchFirst(m_desc.navigation, true);
    statement(m_desc.navigation).release();
    if (status != ST_OK || compareBufferKey() != 0 || !bufferOfFixedKey()) {
        // Not readable either: the key stays with the values as they are.
        for (const QString& k : m_desc.typedKey) m_buffer[m_index.value(k)] = value(k);
        return false;
    }
    return true;
}

// ---- rows --------------------------------------------------------------------------------------------------------

void RecordMachine::copyBufferToValues() {
    m_shownRow = m_buffer;
    m_shownUnlocked = m_goneTold = false;
    for (int i = 0; i < m_buffer.size(); ++i) {
        if (m_desc.fixedKey.contains(m_valueDescs[i].name)) continue;
        if (const auto* s = std::get_if<QString>(&m_buffer[i])) m_values[i] = rightTrimmed(*s);
        else m_values[i] = m_buffer[i];
    }
}

void RecordMachine::applyLocks() {
    const bool admin = rightTrimmed(m_access) == QLatin1String("ADM");
    for (const ControlDesc& c : m_desc.fields) {
        if (!c.lockable) continue;
        LockRule byAccess = LockRule::Keep;
        if (m_mode == INS || admin) byAccess = LockRule::Free;
        else if (m_mode == UPD) byAccess = LockRule::Lock;
        const LockRule own = c.lockRule ? c.lockRule(*this) : byAccess;
        if (byAccess == LockRule::Lock || own == LockRule::Lock) m_view.setLocked(c.name, true);
        else if (byAccess == LockRule::Free && own == LockRule::Free) m_view.setLocked(c.name, false);
    }
}

void RecordMachine::rowLoad(bool copy, bool displayIt) {
    m_rowChanged = false;
    if (copy) copyBufferToValues();
    if (m_mode == INS && m_desc.hooks.newRowDefaults) m_desc.hooks.newRowDefaults(*this);
    applyLocks();
    if (m_desc.hooks.rowLoaded) m_desc.hooks.rowLoaded(*this);
    if (displayIt) display();
    linesLoad();
}

void RecordMachine::constantsLoad() {
    m_nextToValidate = 1;
    if (rightTrimmed(m_mode) == DSP) return;
    m_programLabel = m_desc.programLabel;
    for (const StatementDesc& s : m_desc.constants) lookup(s);
    if (m_desc.hooks.constantsRead) m_desc.hooks.constantsRead(*this, true);
}


}  // namespace kz
