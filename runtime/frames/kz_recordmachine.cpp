// The record machine: its values and their descriptions, the statements it runs through its
// RecordDb, and the display method's steps (the reset, the parameters, the start at level 1).
// The fields, the navigation, the Confirm and the events live beside it in
// kz_recordmachine_*.cpp.
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/db/kz_db.h"
#include "runtime/core/kz_error.h"

namespace kz {

// ---- values -------------------------------------------------------------------------------------

Value emptyValue(ValueType type) {
    // Each type gets its own variant alternative, so an empty value already has the index that
    // sameValue compares. Text and Fixed share QString and leave the switch for the return below.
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

// Only the end is cut: for "AB" followed by two blanks, end goes from 4 to 2, and leading blanks
// stay. A text of nothing but white space becomes empty, as end stops at 0.
QString rightTrimmed(const QString& text) {
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

// The held types must match first, so a short 5 and a long 5 are not the same value. Texts are
// compared without trailing blanks because readColumns trims them for the values but not for the
// fetch buffer.
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* s = std::get_if<QString>(&a)) return rightTrimmed(*s) == rightTrimmed(std::get<QString>(b));
    return a == b;
}

namespace {

using namespace recordbasics;

// The call comes in as a function pointer so that it can be issued again on the same handle for as
// long as the shared ErrorAction reads ACT_REPEAT after the check. The status returned is the one
// the check gave for the last attempt.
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
// The count lives in kzdata's counters, not in this object. Two readings that differ mean that a
// commit was counted in between.
int RecordDb::commitCount() const { return kzdata::counters().commits; }

// ---- construction, values ---------------------------------------------------------------------------

RecordMachine::RecordMachine(const RecordDesc& desc, RecordView& view, RecordDb& db)
    : m_desc(desc), m_view(view), m_db(db) {
    // The columns must go in first: a column then has the same position in m_valueDescs, m_values
    // and m_buffer, and a test against m_buffer.size() tells columns from the rest. The index is
    // taken before the push, so it is the position the description is about to get. If a name
    // occurs twice, the later position wins.
    for (const ValueDesc& v : desc.columns) {
        m_index.insert(v.name, int(m_valueDescs.size()));
        m_valueDescs.push_back(v);
    }
    for (const ValueDesc& v : desc.extras) {
        m_index.insert(v.name, int(m_valueDescs.size()));
        m_valueDescs.push_back(v);
    }
    // Taken between the extras and the line values: with 5 columns and 2 extras it is 7, the
    // position of the first line value.
    m_headerValues = int(m_valueDescs.size());
    for (const ValueDesc& v : desc.lines.values) {
        m_index.insert(v.name, int(m_valueDescs.size()));
        m_valueDescs.push_back(v);
    }
    m_values.resize(m_valueDescs.size());
    m_buffer.resize(desc.columns.size());
    for (int i = 0; i < m_valueDescs.size(); ++i) m_values[i] = emptyValue(m_valueDescs[i].type);
    for (int i = 0; i < m_buffer.size(); ++i) m_buffer[i] = emptyValue(m_valueDescs[i].type);
    // Field numbers start at 1, so one extra slot lets a field number be used directly as the
    // index.
    m_fieldGuards.resize(desc.fields.size() + 1);
}

RecordMachine::~RecordMachine() = default;

// An unknown name must end in raiseError, which may not return: the line after it dereferences the
// iterator.
const ValueDesc& RecordMachine::valueDesc(const QString& name) const {
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) raiseError(5, QStringLiteral("No value named ") + name);
    return m_valueDescs[*it];
}

// The reference points at the stored entry, so a later setValue on the same name shows through it.
// Copy the value to keep the old one.
const Value& RecordMachine::value(const QString& name) const {
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) raiseError(5, QStringLiteral("No value named ") + name);
    return m_values[*it];
}

// Nothing is converted: a value that holds a number, an amount or a date gives an empty string
// here.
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
// The index is not checked, so it has to come from valueIndex. A short is widened; any other type
// gives 0.
int32_t RecordMachine::longAt(int index) const {
    const Value& v = m_values[index];
    if (const auto* n = std::get_if<int32_t>(&v)) return *n;
    if (const auto* n = std::get_if<int16_t>(&v)) return *n;
    return 0;
}
Money RecordMachine::money(const QString& name) const { return moneyAt(valueIndex(name)); }
// Only a held Money counts; an integer value is not converted and gives an empty amount.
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

// Only the two integer widths are converted to each other, and a long too big for a Short value
// loses its upper bits: 70000 is kept as 4464. Anything else is stored as given, even when its
// type is not the described one. The typed getters then fall back to their empty result, and the
// std::get in bindParameters throws for a text value that holds no QString.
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

// Extras and line values are known names but have no place in the buffer. With 5 columns,
// positions 5 and up are refused like an unknown name.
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

// Fields are searched before the controls that are only shown, so a field wins when both lists
// have the name. The pointer leads into the description and is null when neither list has it.
const ControlDesc* RecordMachine::control(const QString& name) const {
    for (const ControlDesc& c : m_desc.fields)
        if (c.name == name) return &c;
    for (const ControlDesc& c : m_desc.shown)
        if (c.name == name) return &c;
    return nullptr;
}

// ---- statements ---------------------------------------------------------------------------------------

Stmt& RecordMachine::statement(const StatementDesc& desc) {
    // Statements are kept by cursor id, so descriptions with the same id share one Stmt. The Stmt
    // sits behind a shared_ptr, so a reference to it stays good when the hash grows.
    auto it = m_statements.find(desc.cursorId);
    if (it == m_statements.end())
        it = m_statements.insert(desc.cursorId, std::make_shared<Stmt>(m_desc.objectName, desc.cursorId));
    Stmt& s = **it;
    // The flag is worked out from the first text seen under this id and not again, so the texts
    // used under one id must either all write or all read.
    auto write = m_writes.constFind(desc.cursorId);
    if (write == m_writes.cend()) write = m_writes.insert(desc.cursorId, isWriteStatement(desc.sql));
    s.declare(*write, desc.sql);
    return s;
}

// n is raised before each use: with first 0 the parameters are numbered from 1, with first 2 from
// 3. The described type picks the setter, not the type the value happens to hold.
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
            // The cut is made on a copy, so the stored value keeps its full text. A size of 0
            // means no limit.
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
        // A column that is no value of the window is passed over, but col has already counted it:
        // for columns A, X, B with X unknown, B is still read from column 3.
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
        // Even when reading into the buffer, an extra or a line value goes straight into m_values,
        // since the buffer has room for the table's columns only.
        if (intoBuffer && i < m_buffer.size()) m_buffer[i] = v;
        else m_values[i] = v;
    }
}

int16_t RecordMachine::fetchFirst(const StatementDesc& desc, bool intoBuffer) {
    Stmt& s = statement(desc);
    bindParameters(s, desc);
    const int16_t status = m_db.fetchFirst(s);
    noteStatus(desc.cursorId, status);
    // Without a row nothing is read, so the values or the buffer keep what they held before;
    // callers must go by the status.
    if (status == ST_OK) readColumns(s, desc, intoBuffer);
    return status;
}

// No parameters are bound here: it goes on with what the last fetchFirst under this cursor id
// bound, so that must have run before.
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
    // The count is read before the statement is released, and a failed call sets it to 0 so that
    // no earlier count is taken for this one.
    m_rowsChanged = status == ST_OK ? s.rowCount() : 0;
    noteStatus(desc.cursorId, status);
    s.release();
    return status;
}

void RecordMachine::noteStatus(const QString& cursorId, int16_t status) {
    // Inserting under a known key only replaces the status and leaves the size alone; a new key
    // raises it, say from 3 to 4, and may move the entries, so the layout number goes up.
    const qsizetype before = m_status.size();
    m_status.insert(cursorId, status);
    if (m_status.size() != before) ++m_statusLayout;
}

// When no row is found, the values from an earlier lookup stay in place; a hook that wants them
// empty has to clear them itself.
int16_t RecordMachine::lookup(const StatementDesc& desc) { return fetchFirst(desc, false); }

// ---- the display method ---------------------------------------------------------------------------------

void RecordMachine::memberReset() {
    for (int i = 0; i < m_valueDescs.size(); ++i) m_values[i] = emptyValue(m_valueDescs[i].type);
    for (int i = 0; i < m_buffer.size(); ++i) m_buffer[i] = emptyValue(m_valueDescs[i].type);
    m_status.clear();
    // Raised without a test, because clearing the table ends every reference into it.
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
    m_rowChanged = m_readForUpdate = m_shownUnlocked = m_goneTold = m_lastWriteWent = false;
    m_shownRow.clear();
    m_busy = m_childOpen = m_focusSuppressed = m_dateError = m_rowInUse = false;
    m_rangeGuard = m_confirmGuard = false;
    m_fieldGuards.fill(false);
    // kz_declare_cur
    statement(m_desc.keyRead);
    // Declaring notes no status, so lastStatus gives -1 for these statements until they are run.
    for (const StatementDesc& s : m_desc.constants) statement(s);
    for (const StatementDesc& s : m_desc.lookups) statement(s);
}

// Has to come after memberReset, which would empty both the value and the access level again.
void RecordMachine::setParameters(const QString& code, const QString& access) {
    if (!m_desc.parameterValue.isEmpty()) setValue(m_desc.parameterValue, code);
    m_access = access;
}

void RecordMachine::setParameters(const QVector<Value>& parameters, const QString& access) {
    // A description with only the single parameterValue is treated as a list of one. Surplus
    // parameters are ignored, and names without a parameter keep their value.
    const QStringList names = m_desc.parameterValues.isEmpty() && !m_desc.parameterValue.isEmpty()
                                  ? QStringList{m_desc.parameterValue}
                                  : m_desc.parameterValues;
    for (int i = 0; i < names.size() && i < parameters.size(); ++i) setValue(names[i], parameters[i]);
    m_access = access;
}

void RecordMachine::levelStart() {
    m_level = 0;
    m_rowChanged = false;
    // Cleared before the steps below, so that the test further down sees only a close requested
    // during this start.
    m_closeRequested = false;
    // The level mode must be set before setLevel(1), which copies it into the mode.
    m_mode = m_levelMode = INS;
    setLevel(1);
    m_nextToValidate = 1;
    // The start event. The values are all shown afresh below: a text refused here goes with the
    // rest of the form.
    static_cast<void>(readBack());
    m_view.setProgramLabel(m_programLabel);
    display();
    // Nothing has been read yet: "Eliminar" would delete the row of the blank key.
    m_view.setDeleteEnabled(false);
    // A close requested during the start skips the mode and the constants, but the window still
    // counts as shown.
    if (m_closeRequested) {
        m_shown = true;
        return;
    }
    showMode();
    constantsLoad();
}

// Only level 1 takes the mode back from the level mode; another level keeps the current one. This
// version never refuses; the result is there for overrides.
bool RecordMachine::setLevel(int level) {
    m_level = level;
    if (level == 1) m_mode = m_levelMode;
    showMode();
    return true;
}

// Trimming and capitals are for the display only; m_mode itself is left as it is.
void RecordMachine::showMode() { m_view.showMode(rightTrimmed(m_mode).toUpper()); }

}  // namespace kz
