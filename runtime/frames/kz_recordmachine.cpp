#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/ui/kz_axfun.h"
#include "runtime/db/kz_db.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kzdtfun_mod.h"

#include <cmath>

namespace kz {

// ---- values -------------------------------------------------------------------------------------

Value emptyValue(ValueType type) {
    switch (type) {
    case ValueType::Short: return int16_t(0);
    case ValueType::Long: return int32_t(0);
    case ValueType::Money: return Money();
    case ValueType::Date: return Date();
    case ValueType::Text:
    case ValueType::Fixed: break;
    }
    return QString();
}

QString rightTrimmed(const QString& text) {
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* s = std::get_if<QString>(&a)) return rightTrimmed(*s) == rightTrimmed(std::get<QString>(b));
    return a == b;
}

namespace {

using namespace recordbasics;

const QString DatePicture = QStringLiteral("dd/mm/yyyy");
const QString MoneyPicture = QStringLiteral("###,###,##0.00;-##,###,##0.00");

int16_t checkedCall(Stmt& s, int16_t (*call)(int16_t)) {
    int16_t status;
    do {
        status = kzmdlcon_MOD::CheckCallStatus(call(s.handle()), kzmdlcon_MOD::ConnectionId, QString(), s.owner(), 0, 7,
                                               0);
    } while (kzdatadc_mod::ErrorAction == kzdatadc_mod::ACT_REPEAT);
    return status;
}

}  // namespace

int16_t RecordDb::fetchFirst(Stmt& statement) { return checkedCall(statement, kzdata::KZ_DB_StmtFetchFirst); }
int16_t RecordDb::fetchNext(Stmt& statement) { return checkedCall(statement, kzdata::KZ_DB_StmtFetchNext); }
int16_t RecordDb::execute(Stmt& statement) { return checkedCall(statement, kzdata::KZ_DB_StmtExecute); }
void RecordDb::commit() { CommitWork(); }
int RecordDb::commitCount() const { return kzdata::counters().commits; }

// ---- construction, values ---------------------------------------------------------------------------

RecordMachine::RecordMachine(const RecordDesc& desc, RecordView& view, RecordDb& db)
    : m_desc(desc), m_view(view), m_db(db) {
    for (const ValueDesc& v : desc.columns) {
        m_index.insert(v.name, int(m_valueDescs.size()));
        m_valueDescs.push_back(v);
    }
    for (const ValueDesc& v : desc.extras) {
        m_index.insert(v.name, int(m_valueDescs.size()));
        m_valueDescs.push_back(v);
    }
    m_headerValues = int(m_valueDescs.size());
    for (const ValueDesc& v : desc.lines.values) {
        m_index.insert(v.name, int(m_valueDescs.size()));
        m_valueDescs.push_back(v);
    }
    m_values.resize(m_valueDescs.size());
    m_buffer.resize(desc.columns.size());
    for (int i = 0; i < m_valueDescs.size(); ++i) m_values[i] = emptyValue(m_valueDescs[i].type);
    for (int i = 0; i < m_buffer.size(); ++i) m_buffer[i] = emptyValue(m_valueDescs[i].type);
    m_fieldGuards.resize(desc.fields.size() + 1);
}

RecordMachine::~RecordMachine() = default;

const ValueDesc& RecordMachine::valueDesc(const QString& name) const {
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) raiseError(5, QStringLiteral("No value named ") + name);
    return m_valueDescs[*it];
}

const Value& RecordMachine::value(const QString& name) const {
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) raiseError(5, QStringLiteral("No value named ") + name);
    return m_values[*it];
}

QString RecordMachine::text(const QString& name) const {
    const Value& v = value(name);
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    return QString();
}
int16_t RecordMachine::shortValue(const QString& name) const {
    const Value& v = value(name);
    if (const auto* n = std::get_if<int16_t>(&v)) return *n;
    if (const auto* n = std::get_if<int32_t>(&v)) return int16_t(*n);
    return 0;
}
int32_t RecordMachine::longValue(const QString& name) const { return longAt(valueIndex(name)); }
int32_t RecordMachine::longAt(int index) const {
    const Value& v = m_values[index];
    if (const auto* n = std::get_if<int32_t>(&v)) return *n;
    if (const auto* n = std::get_if<int16_t>(&v)) return *n;
    return 0;
}
Money RecordMachine::money(const QString& name) const { return moneyAt(valueIndex(name)); }
Money RecordMachine::moneyAt(int index) const {
    const Value& v = m_values[index];
    if (const auto* m = std::get_if<Money>(&v)) return *m;
    return Money();
}
Date RecordMachine::date(const QString& name) const {
    const Value& v = value(name);
    if (const auto* d = std::get_if<Date>(&v)) return *d;
    return Date();
}

void RecordMachine::setValue(const QString& name, const Value& value) { setValueAt(valueIndex(name), value); }

int RecordMachine::valueIndex(const QString& name) const {
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) raiseError(5, QStringLiteral("No value named ") + name);
    return *it;
}

void RecordMachine::setValueAt(int i, const Value& value) {
    const ValueType t = m_valueDescs[i].type;
    // Numbers keep the width of their value.
    if (t == ValueType::Short && std::holds_alternative<int32_t>(value))
        m_values[i] = int16_t(std::get<int32_t>(value));
    else if (t == ValueType::Long && std::holds_alternative<int16_t>(value))
        m_values[i] = int32_t(std::get<int16_t>(value));
    else
        m_values[i] = value;
}

const Value& RecordMachine::buffer(const QString& column) const {
    const auto it = m_index.constFind(column);
    if (it == m_index.constEnd() || *it >= m_buffer.size()) raiseError(5, QStringLiteral("No column named ") + column);
    return m_buffer[*it];
}

int RecordMachine::fieldNumber(const QString& control) const {
    for (int i = 0; i < m_desc.fields.size(); ++i)
        if (m_desc.fields[i].name == control) return i + 1;
    return 0;
}

const ControlDesc* RecordMachine::control(const QString& name) const {
    for (const ControlDesc& c : m_desc.fields)
        if (c.name == name) return &c;
    for (const ControlDesc& c : m_desc.shown)
        if (c.name == name) return &c;
    return nullptr;
}

// ---- statements ---------------------------------------------------------------------------------------

Stmt& RecordMachine::statement(const StatementDesc& desc) {
    auto it = m_statements.find(desc.cursorId);
    if (it == m_statements.end())
        it = m_statements.insert(desc.cursorId, std::make_shared<Stmt>(m_desc.objectName, desc.cursorId));
    Stmt& s = **it;
    auto write = m_writes.constFind(desc.cursorId);
    if (write == m_writes.cend()) write = m_writes.insert(desc.cursorId, isWriteStatement(desc.sql));
    s.declare(*write, desc.sql);
    return s;
}

void RecordMachine::bindParameters(Stmt& s, const StatementDesc& desc, int first) {
    int n = first;
    for (const QString& name : desc.params) {
        ++n;
        const ValueDesc& vs = valueDesc(name);
        const Value& v = value(name);
        switch (vs.type) {
        case ValueType::Text:
        case ValueType::Fixed: {
            // Never longer than the column: a text is cut at its width.
            QString t = std::get<QString>(v);
            if (vs.size > 0 && t.size() > vs.size) t.truncate(vs.size);
            s.setText(n, t);
            break;
        }
        case ValueType::Short: s.setShort(n, shortValue(name)); break;
        case ValueType::Long: s.setLong(n, longValue(name)); break;
        case ValueType::Money: s.setCurrency(n, money(name)); break;
        case ValueType::Date: s.setDate(n, date(name)); break;
        }
    }
}

void RecordMachine::readColumns(Stmt& s, const StatementDesc& desc, bool intoBuffer) {
    int col = 0;
    for (const QString& name : desc.columns) {
        ++col;
        const int i = m_index.value(name, -1);
        if (i < 0) continue;
        const ValueDesc& vs = m_valueDescs[i];
        Value v;
        switch (vs.type) {
        case ValueType::Text:
        case ValueType::Fixed: v = intoBuffer ? s.text(col, vs.size) : s.trimmed(col, vs.size); break;
        case ValueType::Short: v = s.shortValue(col); break;
        case ValueType::Long: v = s.longValue(col); break;
        case ValueType::Money: v = s.currency(col); break;
        case ValueType::Date: v = s.date(col); break;
        }
        if (intoBuffer && i < m_buffer.size()) m_buffer[i] = v;
        else m_values[i] = v;
    }
}

int16_t RecordMachine::fetchFirst(const StatementDesc& desc, bool intoBuffer) {
    Stmt& s = statement(desc);
    bindParameters(s, desc);
    const int16_t status = m_db.fetchFirst(s);
    noteStatus(desc.cursorId, status);
    if (status == ST_OK) readColumns(s, desc, intoBuffer);
    return status;
}

int16_t RecordMachine::fetchNext(const StatementDesc& desc, bool intoBuffer) {
    Stmt& s = statement(desc);
    const int16_t status = m_db.fetchNext(s);
    noteStatus(desc.cursorId, status);
    if (status == ST_OK) readColumns(s, desc, intoBuffer);
    return status;
}

int16_t RecordMachine::execute(const StatementDesc& desc) {
    Stmt& s = statement(desc);
    bindParameters(s, desc);
    const int16_t status = m_db.execute(s);
    m_rowsChanged = status == ST_OK ? s.rowCount() : 0;
    noteStatus(desc.cursorId, status);
    s.release();
    return status;
}

void RecordMachine::noteStatus(const QString& cursorId, int16_t status) {
    const qsizetype before = m_status.size();
    m_status.insert(cursorId, status);
    if (m_status.size() != before) ++m_statusLayout;
}

int16_t RecordMachine::lookup(const StatementDesc& desc) { return fetchFirst(desc, false); }

// ---- the display method ---------------------------------------------------------------------------------

void RecordMachine::memberReset() {
    for (int i = 0; i < m_valueDescs.size(); ++i) m_values[i] = emptyValue(m_valueDescs[i].type);
    for (int i = 0; i < m_buffer.size(); ++i) m_buffer[i] = emptyValue(m_valueDescs[i].type);
    m_status.clear();
    ++m_statusLayout;
    m_access.clear();
    m_mode.clear();
    m_levelMode.clear();
    m_programLabel = m_desc.programLabel;
    m_level = 0;
    m_lastWarning.clear();
    m_nextToValidate = 1;
    m_target = 0;
    m_inputField = 0;
    m_rowChanged = m_readForUpdate = m_shownUnlocked = m_lastWriteWent = false;
    m_shownRow.clear();
    m_busy = m_childOpen = m_focusSuppressed = m_dateError = m_rowInUse = false;
    m_rangeGuard = m_confirmGuard = false;
    m_fieldGuards.fill(false);
    // kz_declare_cur
    statement(m_desc.keyRead);
    for (const StatementDesc& s : m_desc.constants) statement(s);
    for (const StatementDesc& s : m_desc.lookups) statement(s);
}

void RecordMachine::setParameters(const QString& code, const QString& access) {
    if (!m_desc.parameterValue.isEmpty()) setValue(m_desc.parameterValue, code);
    m_access = access;
}

void RecordMachine::setParameters(const QVector<Value>& parameters, const QString& access) {
    const QStringList names = m_desc.parameterValues.isEmpty() && !m_desc.parameterValue.isEmpty()
                                  ? QStringList{m_desc.parameterValue}
                                  : m_desc.parameterValues;
    for (int i = 0; i < names.size() && i < parameters.size(); ++i) setValue(names[i], parameters[i]);
    m_access = access;
}

void RecordMachine::levelStart() {
    m_level = 0;
    m_rowChanged = false;
    m_closeRequested = false;
    m_mode = m_levelMode = INS;
    setLevel(1);
    m_nextToValidate = 1;
    // The start event.
    readBack();
    m_view.setProgramLabel(m_programLabel);
    display();
    // Nothing has been read yet: "Eliminar" would delete the row of the blank key.
    m_view.setDeleteEnabled(false);
    if (m_closeRequested) {
        m_shown = true;
        return;
    }
    showMode();
    constantsLoad();
}

bool RecordMachine::setLevel(int level) {
    m_level = level;
    if (level == 1) m_mode = m_levelMode;
    showMode();
    return true;
}

void RecordMachine::showMode() { m_view.showMode(rightTrimmed(m_mode).toUpper()); }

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

void RecordMachine::show(const QString& name) {
    const ControlDesc* c = control(name);
    if (!c) return;
    // Showing one control never stops the others.
    try {
        if (c->blue) m_view.setBlue(c->name);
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
    for (int i = 0; i < m_headerValues; ++i)
        if (!m_desc.fixedKey.contains(m_valueDescs[i].name) && !m_desc.keptOnBlank.contains(m_valueDescs[i].name))
            m_values[i] = emptyValue(m_valueDescs[i].type);
}

void RecordMachine::readControl(const ControlDesc& c, const QString& typed) {
    const ValueDesc& vs = valueDesc(c.value);
    switch (c.kind) {
    case ControlKind::Number: {
        QString t = typed;
        if (!c.mask.isEmpty()) t = QString::number(KZ_AXFUN::UnmaskNumber(typed, c.mask), 'f', 0);
        if (vs.type == ValueType::Short) setValue(c.value, KZ_AXFUN::ClampInteger(t, vs.size));
        else setValue(c.value, KZ_AXFUN::ClampLong(t, vs.size));
        break;
    }
    case ControlKind::Money: {
        QString t = typed;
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
}

void RecordMachine::readBack() {
    const int k = m_inputField;
    if (k <= 0 || k > fieldCount()) return;
    const ControlDesc& c = m_desc.fields[k - 1];
    readControl(c, c.kind == ControlKind::Combo ? QString() : m_view.text(c.name));
    if (m_nextToValidate > k) m_nextToValidate = k;
}

// ---- validation ----------------------------------------------------------------------------------------------

bool RecordMachine::validateRange(int from, int upTo) {
    readBack();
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
    if (retaking && status != ST_OK) {
        m_buffer = shownRow;
        message(GoneMessage, mb::Exclamation);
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

void RecordMachine::readRowUnlocked() {
    if (m_desc.navigation.isEmpty()) return;
    const int16_t status = fetchFirst(m_desc.navigation, true);
    statement(m_desc.navigation).release();
    if (status != ST_OK || compareBufferKey() != 0 || !bufferOfFixedKey()) {
        // Not readable either: the key stays with the values as they are.
        for (const QString& k : m_desc.typedKey) m_buffer[m_index.value(k)] = value(k);
    }
}

// ---- rows --------------------------------------------------------------------------------------------------------

void RecordMachine::copyBufferToValues() {
    m_shownRow = m_buffer;
    m_shownUnlocked = false;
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

// ---- navigation ----------------------------------------------------------------------------------------------------

bool RecordMachine::bufferOfFixedKey() const {
    for (const QString& k : m_desc.fixedKey)
        if (!sameValue(buffer(k), value(k))) return false;
    return true;
}

int RecordMachine::compareBufferKey() const {
    for (const QString& k : m_desc.typedKey) {
        const Value& b = buffer(k);
        const Value& v = value(k);
        int c = 0;
        if (const auto* s = std::get_if<QString>(&b)) c = rightTrimmed(*s).compare(rightTrimmed(std::get<QString>(v)));
        else if (const auto* n = std::get_if<int32_t>(&b)) c = *n < std::get<int32_t>(v) ? -1 : *n > std::get<int32_t>(v);
        else if (const auto* n = std::get_if<int16_t>(&b)) c = *n < std::get<int16_t>(v) ? -1 : *n > std::get<int16_t>(v);
        else if (const auto* d = std::get_if<Date>(&b)) c = *d < std::get<Date>(v) ? -1 : *d > std::get<Date>(v);
        else if (const auto* m = std::get_if<Money>(&b)) c = *m < std::get<Money>(v) ? -1 : *m > std::get<Money>(v);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

void RecordMachine::setTypedKeyEmpty() {
    for (const QString& k : m_desc.typedKey) setValue(k, emptyValue(valueDesc(k).type));
}

StatementDesc RecordMachine::boundedNavigation(bool last) const {
    // The navigation's rows read from the end of the key's index, or from just above the current
    // key, a row or two at most: the same rows in the same order as walking the navigation
    // statement, without the walk.
    const StatementDesc& nav = m_desc.navigation;
    StatementDesc s;
    s.columns = nav.columns;
    s.params = nav.params;
    QStringList order;
    if (last) {
        // From the table itself: the rows the navigation reads from the empty key on.
        QStringList where;
        for (const QString& k : m_desc.fixedKey) where << k + QStringLiteral(" = ?");
        for (const QString& k : m_desc.typedKey) {
            where << k + QStringLiteral(" >= ?");
            order << k + QStringLiteral(" DESC");
        }
        s.cursorId = nav.cursorId + QStringLiteral("L");
        s.sql = QStringLiteral(" SELECT ") + nav.columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                m_desc.table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) +
                QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT 1 ");
        s.params = m_desc.fixedKey + m_desc.typedKey;
        return s;
    }
    QStringList marks;
    for (const QString& k : m_desc.fixedKey) order << k;
    for (const QString& k : m_desc.typedKey) {
        order << k;
        marks << QStringLiteral("?");
    }
    s.cursorId = nav.cursorId + QStringLiteral("N");
    s.sql = QStringLiteral(" SELECT * FROM (") + nav.sql + QStringLiteral(") kz_nav WHERE (") +
            m_desc.typedKey.join(QStringLiteral(", ")) + QStringLiteral(") > (") + marks.join(QStringLiteral(", ")) +
            QStringLiteral(") ORDER BY ") + order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT 2 ");
    s.params += m_desc.typedKey;
    return s;
}

int16_t RecordMachine::navigate(int op) {
    const StatementDesc& nav = m_desc.navigation;
    statement(nav);
    m_nextToValidate = 1;
    int16_t status = lastStatus(nav.cursorId);
    if (m_desc.ownRowNavigation) {
        // The statement reads by the whole key: at most the window's own row.
        if (op == 1 || op == 4 || op == 5) {
            status = fetchFirst(nav, true);
        } else if (op == 2 || op == 6) {
            status = fetchFirst(nav, true);
            while (status == ST_OK && bufferOfFixedKey() && compareBufferKey() <= 0) status = fetchNext(nav, true);
        } else if (op != 3) {
            return ST_NOT_FOUND;
        }
        noteStatus(nav.cursorId, status);
    }
    switch (m_desc.ownRowNavigation ? 0 : op) {
    case 0:
        break;
    case 1:
        setTypedKeyEmpty();
        status = fetchFirst(nav, true);
        break;
    case 2:
    case 6: {
        // The first row above the current key (right-trimmed), past a row still equal to it.
        // The typed key is compared as a whole: the navigation itself runs from the empty key,
        // as each column's own ">=" would leave out a later row whose first column is greater
        // and whose next one is smaller.
        const StatementDesc above = boundedNavigation(false);
        QVector<Value> key;
        for (const QString& k : m_desc.typedKey) {
            key << value(k);
            setValue(k, emptyValue(valueDesc(k).type));
        }
        Stmt& s = statement(above);
        bindParameters(s, nav);
        for (int i = 0; i < key.size(); ++i) {
            setValue(m_desc.typedKey[i], key[i]);
            if (const auto* t = std::get_if<QString>(&key[i])) setValue(m_desc.typedKey[i], rightTrimmed(*t));
        }
        StatementDesc typed;
        typed.params = m_desc.typedKey;
        bindParameters(s, typed, static_cast<int>(nav.params.size()));
        status = m_db.fetchFirst(s);
        noteStatus(above.cursorId, status);
        if (status == ST_OK) readColumns(s, above, true);
        for (int i = 0; i < key.size(); ++i) setValue(m_desc.typedKey[i], key[i]);
        while (status == ST_OK && bufferOfFixedKey() && compareBufferKey() <= 0) status = fetchNext(above, true);
        statement(above).release();
        noteStatus(nav.cursorId, status);
        break;
    }
    case 3:
        // Previous reads nothing: the row last read stays what it was.
        break;
    case 4: {
        setTypedKeyEmpty();
        const StatementDesc last = boundedNavigation(true);
        status = fetchFirst(last, true);
        statement(last).release();
        noteStatus(nav.cursorId, status);
        break;
    }
    case 5: status = fetchFirst(nav, true); break;
    default: return ST_NOT_FOUND;
    }
    // A status other than "no row" with a row of the fixed key in the buffer: a row to show.
    const bool found = status != ST_NOT_FOUND && bufferOfFixedKey() && (!m_desc.ownRowNavigation || compareBufferKey() == 0);
    if (op == 6 && !found) {
        blank();
        display();
        rowLoad(false, false);
        m_view.setDeleteEnabled(false);
    }
    int16_t result = ST_NOT_FOUND;
    if (found) {
        m_mode = m_levelMode = UPD;
        showMode();
        m_view.setDeleteEnabled(true);
        copyBufferToValues();
        rowLoad(false, true);
        m_readForUpdate = false;
        result = ST_OK;
    }
    statement(nav).release();
    return result;
}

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

bool RecordMachine::confirmProcess(const QString& mode) {
    m_mode = mode;
    showMode();
    if (!confirmApproved()) return false;
    if (m_mode == INS || m_mode == UPD) {
        if (!writeStep()) return false;
    } else if (m_mode == DLT) {
        if (!deleteAllStep()) return false;
    }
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
    m_shownUnlocked = m_rowInUse = false;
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

QString RecordMachine::captionOf(const QString& value) const {
    for (const QVector<ControlDesc>* controls : {&m_desc.fields, &m_desc.shown})
        for (const ControlDesc& c : *controls)
            if (c.value == value && !c.label.isEmpty()) return c.label;
    for (const LineColumn& c : m_desc.lines.columns)
        if (c.value == value && !c.caption.isEmpty()) return c.caption;
    return value;
}

bool RecordMachine::amountsFit(const QStringList& names) {
    for (const QString& name : names) {
        const auto it = m_index.constFind(name);
        if (it == m_index.constEnd()) continue;
        const ValueDesc& vs = m_valueDescs[*it];
        if (vs.type != ValueType::Money || fitsColumn(moneyAt(*it), vs.size, vs.decimals)) continue;
        message(QStringLiteral("Valor acima do limite do campo \"") + captionOf(name) + QStringLiteral("\" (máximo ") +
                    largestAmount(vs.size, vs.decimals) + QStringLiteral(")!"),
                mb::Exclamation);
        for (const ControlDesc& c : m_desc.fields)
            if (c.value == name && !c.alwaysLocked) {
                m_view.focusControl(c.name);
                break;
            }
        return false;
    }
    return true;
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
    if (k == m_desc.keyField && rightTrimmed(m_mode) == DSP) {
        readBack();
        navigate(5);
    }
    if (m_level == 1 && m_nextToValidate > k) m_nextToValidate = k;
}

void RecordMachine::comboClicked(int k) {
    if (m_closeRequested || k < 1 || k > fieldCount()) return;
    m_inputField = k;
    readBack();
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
    if (m_level != 1) return;
    readBack();
    navigate(op);
}

void RecordMachine::selectClicked() {
    if (!m_desc.hooks.select) return;
    callWindow([&] { m_desc.hooks.select(*this); });
    show(m_desc.fields[m_desc.keyField - 1].name);
    navigate(5);
}

void RecordMachine::reportClicked() {
    readBack();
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
    double current = 0;
    if (c.kind == ControlKind::Money) current = money(c.value).toDouble();
    else current = longValue(c.value);
    const double result = m_view.calculator(c.name, current);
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
    if (i < 0 || i >= m_desc.pictures.size()) return;
    readBack();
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
