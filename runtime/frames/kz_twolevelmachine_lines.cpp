// The two-level machine's lines: the lines of the header read into the scratch table that the
// grid shows, the current line taken from and put back into the grid, and a line's checks and
// its write (insert, update after its read for update, delete).
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/frames/kz_recordbasics.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/text/kz_typednumber.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/kz_axfun.h"

#include <cstring>
#include <utility>

namespace kz {

namespace {

using namespace recordbasics;

}  // namespace

// ---- reading lines ---------------------------------------------------------------------------------------------

int16_t TwoLevelMachine::fetchLine(const StatementDesc& desc, bool first) {
    // The load fetches thousands of lines of one statement in a row: its entry is kept at hand
    // (the table only grows here, so its size tells whether the entry may have moved).
    if (&desc != m_lastLineDesc || m_lineStatements.size() != m_lastLineCount) {
        // Entries are keyed by the address of the description, so a description must stay where it
        // is for as long as the machine uses it.
        m_lastLine = &m_lineStatements[&desc];
        m_lastLineDesc = &desc;
        m_lastLineCount = m_lineStatements.size();
    }
    LineStatement& ls = *m_lastLine;
    // Only a first fetch looks the statement up again. The fetches of the next lines go on with
    // the same cursor, so a next fetch makes sense only after a first one of the same description.
    if (first || !ls.statement) ls.statement = &statement(desc);
    Stmt& s = *ls.statement;
    int16_t status;
    if (first) {
        bindParameters(s, desc);
        status = m_db.fetchFirst(s);
        // A new run of the statement may bring other texts, so the remembered ones are no longer
        // trusted and every column is compared again. The resolved positions and types stay, since
        // they depend on the description alone.
        for (ColumnSlot& c : ls.columns) {
            c.known = c.changing = false;
            c.changes = 0;
        }
    } else {
        status = m_db.fetchNext(s);
    }
    if (ls.status && ls.statusLayout == m_statusLayout) {
        *ls.status = status;
    } else {
        noteStatus(desc.cursorId, status);
        // noteStatus comes first so that the entry exists before its address is taken, and the
        // layout is noted last, after any change these two steps made to the table. Later fetches
        // then write straight through the pointer.
        ls.status = &m_status[desc.cursorId];
        ls.statusLayout = m_statusLayout;
    }
    // A fetch that brings no line leaves the buffer as it was, so it still holds the line before.
    // Callers have to go by the status, not by the buffer.
    if (status != ST_OK) return status;
    if (!ls.resolved) {
        ls.columns.reserve(desc.columns.size());
        for (const QString& name : desc.columns) {
            const int i = valueIndex(name);
            ColumnSlot slot;
            slot.index = i;
            slot.type = m_valueDescs[i].type;
            slot.size = m_valueDescs[i].size;
            ls.columns.append(std::move(slot));
        }
        ls.resolved = true;
    }
    // data() separates the vectors from any copy that shares them, which is why the first line
    // kept by loadLines is not overwritten by the lines after it. Both vectors must already have a
    // place for each value, as they are written by index without a check.
    Value* values = m_lineBuffer.values.data();
    bool* read = m_lineBuffer.read.data();
    for (int i = 0; i < ls.columns.size(); ++i) {
        const ColumnSlot& c = ls.columns[i];
        const int col = i + 1;
        switch (c.type) {
        case ValueType::Text:
        case ValueType::Fixed: {
            ColumnSlot& slot = ls.columns[i];
            const char* bytes = nullptr;
            // bytes stays null for a column no longer compared, and the text is then converted
            // directly below.
            if (!slot.changing) {
                int16_t indicator = 0;
                kzdata::KZ_DB_GetColChars(s.handle(), int16_t(col), bytes, indicator);
            }
            // A column that changed from line to line is converted without comparing.
            if (!bytes) {
                values[c.index] = s.text(col, c.size);
                break;
            }
            if (!slot.known || std::strcmp(bytes, slot.lastBytes.c_str()) != 0) {
                // For the texts A, A, B, B, C the second A and the second B reuse the held text. B
                // is the first change and is remembered; C is the second, and from there on the
                // column is converted at each line without comparing.
                if (slot.known && ++slot.changes == 2) {
                    slot.changing = true;
                    slot.known = false;
                    slot.lastText.clear();
                    values[c.index] = s.text(col, c.size);
                    break;
                }
                slot.lastBytes.assign(bytes);
                slot.lastText = s.text(col, c.size);
                slot.known = true;
            }
            // The assignment shares the string's data instead of copying it, so lines with the
            // same key bytes carry the very same text. headerOfBuffer relies on this to recognise
            // a key by its address.
            values[c.index] = slot.lastText;
            break;
        }
        case ValueType::Short: values[c.index] = s.shortValue(col); break;
        case ValueType::Long: values[c.index] = s.longValue(col); break;
        case ValueType::Money: values[c.index] = s.currency(col); break;
        case ValueType::Date: values[c.index] = s.date(col); break;
        }
        // Marks the value as delivered by a statement of the lines. bufferedLine, headerOfBuffer
        // and copyLineBufferToValues pass over values without this mark, so an unread place is not
        // taken for an empty value.
        read[c.index] = true;
    }
    return status;
}

Value TwoLevelMachine::lineBuffer(const QString& column) const {
    const Value* v = bufferedLine(column);
    return v ? *v : Value();
}

// The pointer leads into the buffer itself, so it is good only until the next fetch or until the
// buffer is replaced.
const Value* TwoLevelMachine::bufferedLine(const QString& name) const {
    const int i = m_index.value(name, -1);
    return i >= 0 && m_lineBuffer.read[i] ? &m_lineBuffer.values[i] : nullptr;
}

bool TwoLevelMachine::headerOfBuffer() const {
    if (m_headerKeyAlike.size() != m_headerKeyIndexes.size()) m_headerKeyAlike.resize(m_headerKeyIndexes.size());
    for (int k = 0; k < m_headerKeyIndexes.size(); ++k) {
        const int i = m_headerKeyIndexes[k];
        // A header key that no line statement has delivered cannot be confirmed, so the line
        // counts as belonging to another header.
        if (i < 0 || !m_lineBuffer.read[i]) return false;
        const Value& buffered = m_lineBuffer.values[i];
        const Value& own = m_values[i];
        const auto* a = std::get_if<QString>(&buffered);
        const auto* b = std::get_if<QString>(&own);
        if (a && b) {
            // The very texts found alike last time (held here, so never changed in place since).
            auto& [lastA, lastB] = m_headerKeyAlike[k];
            if (a->constData() == lastA.constData() && a->size() == lastA.size() && b->constData() == lastB.constData() &&
                b->size() == lastB.size())
                continue;
            // Only a pair that compared equal is stored below, so an address match above stands
            // for a comparison that already succeeded. A pair that differs ends the test and
            // leaves the stored one as it was.
            if (!sameValue(buffered, own)) return false;
            lastA = *a;
            lastB = *b;
            continue;
        }
        if (!sameValue(buffered, own)) return false;
    }
    return true;
}

void TwoLevelMachine::copyLineBufferToValues() {
    for (const int i : m_lineValueIndexes) {
        // Values the statements did not deliver keep what they held, such as those filled by the
        // item lookup or a hook.
        if (!m_lineBuffer.read[i]) continue;
        const Value& v = m_lineBuffer.values[i];
        if (const auto* s = std::get_if<QString>(&v)) setValueAt(i, rightTrimmed(*s));
        else setValueAt(i, v);
    }
}

int16_t TwoLevelMachine::lockLine() {
    // Cleared before the read, so that a line that is missing or held elsewhere leaves no
    // permission from an earlier read. writeLine runs its UPDATE only while this flag is set.
    m_lineReadForUpdate = false;
    if (lineDesc().lockRead.isEmpty()) return ST_NOT_FOUND;
    const int16_t status = fetchLine(lineDesc().lockRead, true);
    m_lineReadForUpdate = status == ST_OK;
    return status;
}

int16_t TwoLevelMachine::lineNavigate(int op) {
    const int16_t status = lineFetch(op);
    if (status == ST_OK) takeLine();
    return status;
}

int16_t TwoLevelMachine::lineFetch(int op) {
    const StatementDesc& nav = lineDesc().navigation;
    if (nav.isEmpty()) return ST_NOT_FOUND;
    m_nextToValidate = 1;
    int16_t status;
    switch (op) {
    case 1:
        // Operations 1 and 5 run the same statement and differ only in the key it is bound with:
        // emptied here, it starts at the header's first line, while 5 starts from the key as it
        // stands.
        for (const QString& k : lineDesc().key) setValue(k, emptyValue(valueDesc(k).type));
        status = fetchLine(nav, true);
        break;
    case 2: status = fetchLine(nav, false); break;
    case 5: status = fetchLine(nav, true); break;
    // Another operation fetches nothing and judges the line already in the buffer by the status of
    // the last fetch.
    default: status = lastStatus(nav.cursorId); break;
    }
    // Every other outcome is reported as not found, including a line that belongs to another
    // header, so a loop over the lines ends there.
    if (status != ST_OK || !headerOfBuffer()) return ST_NOT_FOUND;
    return ST_OK;
}

void TwoLevelMachine::takeLine() {
    // The key has to be in the values before lineRead(), whose item lookup takes its parameters
    // from them.
    copyLineBufferToValues();
    lineRead();
}

void TwoLevelMachine::linesLoad() {
    loadLines();
    // loadLines puts back the mode it found, so the level's mode is set after it, not before.
    m_mode = m_levelMode;
}

void TwoLevelMachine::loadLines() {
    // A close waits while the lines load; the row mode does nothing meanwhile.
    Hold busy(m_childOpen);
    const QString savedMode = m_mode, savedLineMode = m_lineMode;
    // With m_lineMode at DSP rowMode() returns at once, so cell moves during the load neither
    // change the locks nor read the cells over the line values.
    m_mode = m_lineMode = DSP;
    bool hasFirstLine = false;
    LineBuffer firstLine;
    m_linesLoaded = false;
    // The counter is raised before each use, so three lines get the numbers 0, 1 and 2. A counter
    // still at -1 after the load means the header has no lines.
    m_lineCounter = -1;
    // The table as emptied first (see LineTable::beginLoad): the grid then knows its rows without
    // reading them.
    m_table.beginLoad();
    if (m_grid) {
        m_grid->adoptOrder({});
        m_grid->reset();
    }
    lineEntry();
    // The load walks every line of the header: they come in one round trip, not in batches.
    if (!lineDesc().navigation.isEmpty()) statement(lineDesc().navigation).readToEnd();
    int16_t status = lineFetch(1);
    if (status != ST_OK) {
        blankLine();
    } else {
        // The first line as its fetch left the buffer, to take it again at the end.
        firstLine = m_lineBuffer;
        hasFirstLine = true;
        takeLine();
        {
            ScratchDb::Transaction unit(*m_table.database());
            try {
                // Each line is appended before the next is fetched, because appendLoaded takes it
                // from the line values that the fetch replaces. With two lines: append 0, fetch,
                // append 1, then a fetch that finds none ends the loop.
                while (status == ST_OK) {
                    m_table.appendLoaded(*this, ++m_lineCounter);
                    status = lineNavigate(2);
                }
            } catch (...) {
                // The lines read before the failure are kept, as when each line was written alone.
                m_table.flushLoaded();
                throw;
            }
            // Rows are written many at a time, so those still waiting must go out before the
            // commit and before their bookmarks are taken.
            m_table.flushLoaded();
            unit.commit();
        }
    }
    // The table holds the rows of this load only, in the order they were appended, which is the
    // grid's order.
    if (m_grid) m_grid->adoptOrder(m_table.takeLoadedBookmarks());
    // Set before the cell is placed below, so that rowColChange handles that move. m_lineMode is
    // still DSP, so its rowMode() call leaves the line values alone.
    m_linesLoaded = true;
    if (m_grid) {
        m_grid->reread();
        if (m_lineCounter >= 0) {
            int col = m_grid->col();
            // A grid without a current cell would take the first column, and the move's own step
            // (rowColChange) would go on to the first editable one: the cell goes there at once.
            if (col < 0 && !m_closeRequested && !m_initialising) col = m_grid->firstEditableColumn();
            m_grid->setCurrentCell(0, std::max(col, 0));
        }
    }
    // The line values are the first line's again, as this load read it (the grid shows that
    // reading too; reading it once more would cost a run of the statement).
    if (hasFirstLine) {
        // The buffer is put back along with the values, since checkLineKey compares the key with
        // it to tell whether the line changed. takeLine() runs the item lookup and the window's
        // line read once more for this line.
        m_lineBuffer = std::move(firstLine);
        takeLine();
    }
    m_mode = savedMode;
    m_lineMode = savedLineMode;
}

// ---- the current line -----------------------------------------------------------------------------------------

void TwoLevelMachine::blankLine() {
    // Only the values are emptied. The cells keep their text until putLineToGrid or setCell writes
    // them.
    for (const ValueDesc& v : lineDesc().values) setValue(v.name, emptyValue(v.type));
}

void TwoLevelMachine::lineEntry() { m_nextToValidate = 1; }

int TwoLevelMachine::columnOfValue(const QString& name) const {
    for (int c = 0; c < lineDesc().columns.size(); ++c)
        if (lineDesc().columns[c].value == name) return c;
    return -1;
}

QString TwoLevelMachine::cellText(int column) const { return textOf(column, value(lineDesc().columns[column].value)); }

QString TwoLevelMachine::textOf(int column, const Value& v) const {
    const LineColumn& c = lineDesc().columns[column];
    // The column shows the caption of its key, compared without trailing blanks. A key that is not
    // in the list, or a value that is not text, shows as an empty cell.
    if (!c.list.isEmpty()) {
        const auto* key = std::get_if<QString>(&v);
        for (const auto& [k, caption] : c.list)
            if (key && k == rightTrimmed(*key)) return caption;
        return QString();
    }
    if (!c.dbList.isEmpty()) {
        if (const auto* s = std::get_if<QString>(&v)) return m_grid ? m_grid->listCaption(column, rightTrimmed(*s)) : rightTrimmed(*s);
        if (const auto* n = std::get_if<int16_t>(&v)) return m_grid ? m_grid->listCaption(column, *n) : QString::number(*n);
        if (const auto* n = std::get_if<int32_t>(&v)) return m_grid ? m_grid->listCaption(column, *n) : QString::number(*n);
        return QString();
    }
    if (const auto* m = std::get_if<Money>(&v)) return kz_stdfu_mod::FormatNumber(*m, c.picture);
    if (const auto* n = std::get_if<int16_t>(&v))
        return c.picture.isEmpty() ? QString::number(*n) : kz_stdfu_mod::FormatNumber(*n, c.picture);
    if (const auto* n = std::get_if<int32_t>(&v))
        return c.picture.isEmpty() ? QString::number(*n) : kz_stdfu_mod::FormatNumber(*n, c.picture);
    if (const auto* d = std::get_if<Date>(&v))
        return kzdtfun_mod::FormatDate(*d, c.picture.isEmpty() ? QStringLiteral("dd/mm/yyyy") : c.picture);
    if (const auto* s = std::get_if<QString>(&v)) return rightTrimmed(*s);
    return QString();
}

Value TwoLevelMachine::storedValue(int column, const QVariant& stored) const {
    const ValueDesc& vs = valueDesc(lineDesc().columns[column].value);
    // A field never filled gives the empty value of its type, so the variant always holds the type
    // that the column's description names.
    if (stored.isNull() || !stored.isValid()) return emptyValue(vs.type);
    switch (vs.type) {
    case ValueType::Short: return int16_t(stored.toLongLong());
    case ValueType::Long: return int32_t(stored.toLongLong());
    // The scratch field holds the amount's raw integer, so it comes back exactly, with no decimal
    // text to parse.
    case ValueType::Money: return Money::fromRaw(stored.toLongLong());
    case ValueType::Date: return kzdtfun_mod::DbTextToDate(stored.toString());
    case ValueType::Text:
    case ValueType::Fixed: break;
    }
    return stored.toString();
}

Value TwoLevelMachine::cellValue(int column, const QString& typed) const {
    const LineColumn& c = lineDesc().columns[column];
    const ValueDesc& vs = valueDesc(c.value);
    if (!c.list.isEmpty()) {
        // The reverse of textOf: the caption in the cell leads back to its key. If two entries
        // have the same caption the first one counts, and a caption not in the list gives an empty
        // text.
        for (const auto& [key, caption] : c.list)
            if (rightTrimmed(caption) == rightTrimmed(typed)) return key;
        return QString();
    }
    if (!c.dbList.isEmpty()) {
        const QVariant key = m_grid ? m_grid->listKey(column, typed) : QVariant(typed);
        switch (vs.type) {
        case ValueType::Short: return int16_t(key.toInt());
        case ValueType::Long: return int32_t(key.toInt());
        default: return key.isNull() ? QString() : key.toString();
        }
    }
    QString t = typed;
    switch (vs.type) {
    case ValueType::Short: return KZ_AXFUN::ClampInteger(t, vs.size);
    case ValueType::Long: return KZ_AXFUN::ClampLong(t, vs.size);
    case ValueType::Money: return KZ_AXFUN::ClampCurrency(t, vs.size, vs.decimals);
    case ValueType::Date: {
        int16_t error = 0;
        return kz_stdfu_mod::TextToDate(t, QStringLiteral("dd/mm/yyyy"), date(c.value), error);
    }
    case ValueType::Text:
    case ValueType::Fixed: break;
    }
    return typed;
}

void TwoLevelMachine::setCell(int column, const Value& v) {
    if (!m_grid) return;
    // cellText() formats what the line values hold, so the new value is put there only for the
    // formatting and the old one is restored. The call therefore changes the cell and not the
    // line.
    const Value saved = value(lineDesc().columns[column].value);
    setValue(lineDesc().columns[column].value, v);
    const QString t = cellText(column);
    setValue(lineDesc().columns[column].value, saved);
    // A cell that shows its value already is not touched: the row stays as it was.
    if (m_grid->cellText(column) != t) m_grid->setCellText(column, t);
}

void TwoLevelMachine::putLineToGrid() {
    if (!m_grid || m_grid->row() < 0) return;
    for (int c = 0; c < lineDesc().columns.size(); ++c) {
        if (lineDesc().columns[c].codeStyle) m_grid->setCodeStyle(c);
        const QString t = cellText(c);
        // Unchanged cells are passed over, so showing a line again does not by itself turn its row
        // into an edited one.
        if (m_grid->cellText(c) != t) m_grid->setCellText(c, t);
    }
}

void TwoLevelMachine::lineFromGrid() {
    if (!m_grid || m_grid->row() < 0) return;
    // Each shown value is replaced by what its cell says, captions turned back into keys. A value
    // without a column keeps what it had.
    for (int c = 0; c < lineDesc().columns.size(); ++c)
        setValue(lineDesc().columns[c].value, cellValue(c, m_grid->cellText(c)));
}

void TwoLevelMachine::takeCells(const QVector<QVariant>& buffer) {
    for (int c = 0; c < buffer.size() && c < lineDesc().columns.size(); ++c) {
        // A null or empty entry counts as not handed over: the line value stays, where
        // lineFromGrid would convert the empty cell.
        if (buffer[c].isNull() || buffer[c].toString().isEmpty()) continue;
        setValue(lineDesc().columns[c].value, cellValue(c, buffer[c].toString()));
    }
}

void TwoLevelMachine::backToGridRow(int row) {
    if (!m_grid) return;
    focusGrid();
    if (m_grid->row() != row) m_grid->setCurrentCell(row, std::max(m_grid->col(), 0));
    m_grid->seekPreviousEditableColumn(0);
}

void TwoLevelMachine::rowMode() {
    if (!m_grid) return;
    const int16_t code = trap([&] {
        if (rightTrimmed(m_lineMode) == DSP) return;
        // The values are blanked only on arrival at the add row. Moves between cells of that row
        // find INS remembered and keep what has been entered so far.
        const QString remembered = m_mode;
        const bool addRow = m_grid->isAddRow();
        m_lineMode = m_mode = addRow ? INS : UPD;
        for (int c = 0; c < lineDesc().columns.size(); ++c) {
            const LineColumn::Lock lock = lineDesc().columns[c].lock;
            // OnExistingRows locks a column on saved lines and opens it on the add row, so a key
            // can be typed for a new line but not changed on an old one.
            m_grid->setColumnLocked(c, lock == LineColumn::Lock::Always || (lock == LineColumn::Lock::OnExistingRows && !addRow));
        }
        m_view.setDeleteEnabled(!addRow);
        // On an existing row the cells are the source: the line values follow whichever row the
        // cursor is on. The window's hook below runs after this and sees the values of the new
        // row.
        if (!addRow) lineFromGrid();
        else if (remembered != INS) blankLine();
        if (lineDesc().hooks.rowModeSet) lineDesc().hooks.rowModeSet(*this);
        showMode();
        KZ_LOCFU_MOD::ErrorNumber = 0;
    });
    if (code != 0 && code != -10) focusGrid();
}

// ---- line validation and processing ------------------------------------------------------------------------------

int16_t TwoLevelMachine::readLineItem() {
    const StatementDesc& lookup = lineDesc().itemLookup;
    // Lines without an item lookup pass as found, so checkLineKey does not refuse their keys.
    if (lookup.isEmpty()) return ST_OK;
    Stmt& s = statement(lookup);
    bindParameters(s, lookup);
    const int16_t status = m_db.fetchFirst(s);
    noteStatus(lookup.cursorId, status);
    // Nothing is assigned unless the item was found, so after a failed lookup the values still
    // hold the previous item's texts.
    if (status != ST_OK) return status;
    int col = 0;
    for (const QString& name : lookup.columns) {
        ++col;
        const ValueDesc& vs = valueDesc(name);
        switch (vs.type) {
        case ValueType::Text:
        case ValueType::Fixed: setValue(name, rightTrimmed(s.text(col, vs.size))); break;
        case ValueType::Short: setValue(name, s.shortValue(col)); break;
        case ValueType::Long: setValue(name, s.longValue(col)); break;
        case ValueType::Money: setValue(name, s.currency(col)); break;
        case ValueType::Date: setValue(name, s.date(col)); break;
        }
    }
    return status;
}

void TwoLevelMachine::lineRead() {
    m_rowChanged = false;
    // The status is not used here: a line whose item is missing is still taken and shown, and only
    // checkLineKey refuses such a key. The lookup comes before the hook, which may need the item's
    // values.
    if (!lineDesc().itemLookup.isEmpty()) readLineItem();
    if (lineDesc().hooks.lineRead) lineDesc().hooks.lineRead(*this);
}

bool TwoLevelMachine::checkLineKey(int row) {
    if (!m_grid || lineDesc().key.isEmpty()) return true;
    const QString keyName = lineDesc().key.constFirst();
    const int keyColumn = columnOfValue(keyName);
    // Compared before lockLine(), whose fetch replaces the buffered key with that of the line just
    // read.
    if (const Value* buffered = bufferedLine(keyName); buffered && !sameValue(value(keyName), *buffered)) m_rowChanged = true;
    if (keyColumn >= 0) setValue(keyName, cellValue(keyColumn, m_grid->cellText(keyColumn)));
    const int16_t status = lockLine();
    if (status != ST_NOT_FOUND) {
        readLineItem();
        // The row's cells go over what the lookup has just set. The lookup further down runs again
        // and puts the item's values back before the row is shown.
        lineFromGrid();
        // Tested before the in-use status, so on the add row a line held by another station is
        // also refused as existing.
        if (m_lineMode == INS) {
            message(QStringLiteral("Ja existe o registro"), mb::Exclamation);
            backToGridRow(row);
            return false;
        }
        if (status == ST_IN_USE) {
            m_rowInUse = true;
            message(InUseMessage, mb::Exclamation);
            return false;
        }
        showMode();
    } else {
        // A key the header does not have yet: a new line.
        m_mode = m_lineMode = INS;
        // What the previous line left must not get into the new one. The line key just typed and
        // the header key are kept, as they identify the new line.
        for (const ValueDesc& v : lineDesc().values)
            if (!lineDesc().key.contains(v.name) && !lineDesc().headerKey.contains(v.name)) setValue(v.name, emptyValue(v.type));
        showMode();
    }
    m_view.setDeleteEnabled(m_mode == UPD);
    if (readLineItem() != ST_OK) {
        message(lineDesc().missingItem, mb::Exclamation);
        backToGridRow(row);
        return false;
    }
    // The key's own cell is left out because the key was taken from it. The others now show the
    // line together with its item.
    for (int c = 0; c < lineDesc().columns.size(); ++c)
        if (c != keyColumn) setCell(c, value(lineDesc().columns[c].value));
    if (const Value* buffered = bufferedLine(keyName); buffered && !sameValue(value(keyName), *buffered)) m_rowChanged = true;
    // The key counts as field 1, so the following validation starts after it and does not read and
    // lock the line again.
    m_nextToValidate = 2;
    return true;
}

bool TwoLevelMachine::validateLineField(int row, int field) {
    if (field < 1 || field > lineDesc().fields.size()) return true;
    const LineField& f = lineDesc().fields[field - 1];
    if (!f.check) return true;
    bool result = false;
    // An error raised inside the check comes back as a code. Code -10 lets the field pass; any
    // other code refuses it and returns the focus to the grid.
    const int16_t code = trap([&] { result = f.check(*this, row); });
    if (code == 0) return result;
    if (code == -10) return true;
    focusGrid();
    return false;
}

int TwoLevelMachine::refusedCell(int from, int upTo) const {
    if (!m_grid) return -1;
    const QVector<LineField>& fields = lineDesc().fields;
    const QVector<LineColumn>& columns = lineDesc().columns;
    for (int f = std::max(from, 1); f <= upTo && f <= fields.size(); ++f) {
        const int first = fields[f - 1].column;
        if (first < 0) continue;
        // A field takes the columns up to where the next one starts.
        const int next = f < fields.size() ? fields[f].column : -1;
        // With fields starting at columns 0, 2 and 3 of 5, field 1 covers columns 0 and 1, field 2
        // column 2, and field 3 columns 3 and 4. When the next field has no column the range runs
        // to the last one.
        const int end = next > first ? next : int(columns.size());
        for (int c = first; c < end && c < columns.size(); ++c) {
            const LineColumn& lc = columns[c];
            // List columns show captions, which need not be numbers even where the key is one.
            if (!lc.list.isEmpty() || !lc.dbList.isEmpty()) continue;
            const ValueType type = valueDesc(lc.value).type;
            if (type != ValueType::Short && type != ValueType::Long && type != ValueType::Money) continue;
            if (!readTypedNumber(m_grid->cellText(c), {.whole = type != ValueType::Money})) return c;
        }
    }
    return -1;
}

bool TwoLevelMachine::validateLine(int row, int from, int upTo, int limit) {
    // A check can raise grid events that ask for validation again. The inner call gets false and
    // so cannot start the checks a second time.
    if (m_lineGuard) return false;
    // Only fields that are going to be checked are tested: for upTo 4 and limit 3 the test stops
    // at field 2.
    if (refusedCell(from, std::min(upTo, limit - 1)) >= 0) {
        KZ_AXFUN::Beep();
        focusGrid();
        return false;
    }
    bool result = true;
    {
        Hold guard(m_lineGuard);
        for (int f = from; f <= upTo; ++f) {
            // The hook runs for each field reached, also for those at or above the limit, whose
            // check is skipped.
            if (lineDesc().hooks.beforeLineField) lineDesc().hooks.beforeLineField(*this, f);
            if (f < limit && !validateLineField(row, f)) {
                result = false;
                break;
            }
        }
    }
    // Runs after a refusal too, so the row shows what the checks put into the values. The guard
    // has already ended with the block above.
    putLineToGrid();
    return result;
}

bool TwoLevelMachine::validateToColumn(int column, bool reset) {
    int field = 0;
    for (int f = 1; f <= lineDesc().fields.size() && field == 0; ++f)
        if (lineDesc().fields[f - 1].column == column && column >= 0) field = f;
    if (field == 0 || !m_grid) return m_lastValidation;
    // Leaving a cell again repeats its check: with m_nextToValidate at 4, leaving the column where
    // field 2 starts sets it back to 2. validateLine does not move it on by itself; that is left
    // to the checks, as checkLineKey does.
    if (reset && m_nextToValidate > field) m_nextToValidate = field;
    m_lastValidation = validateLine(m_grid->row(), m_nextToValidate, field, field + 1);
    return m_lastValidation;
}

bool TwoLevelMachine::lineProcess(const QString& mode) {
    // Set before the hooks and the question, so they see the step under way. True is returned only
    // once the line has been written, and the callers change the scratch table on that alone.
    m_mode = mode;
    showMode();
    if (lineDesc().hooks.lineRefused && lineDesc().hooks.lineRefused(*this, mode)) {
        if (lineDesc().hooks.dropLineChanges) lineDesc().hooks.dropLineChanges(*this);
        display();
        m_nextToValidate = 1;
        return false;
    }
    bool proceed = true;
    if (mode != DLT) {
        if (!lineDesc().processQuestion.isEmpty())
            proceed = message(lineDesc().processQuestion, mb::YesNo | mb::Question) == mb::Yes;
    } else {
        // The line is read for update before the question, so one held by another station is
        // reported at once and the user is not asked about it.
        const int16_t status = lockLine();
        if (status == ST_IN_USE) {
            m_rowInUse = true;
            message(InUseMessage, mb::Exclamation);
            return false;
        }
        // The delete request of the line: the line as read, in mode "DLT".
        m_mode = m_lineMode = DLT;
        // When the read finds nothing, the key stays as the caller left it, which for a delete
        // request is the key from the scratch record.
        if (status == ST_OK)
            for (const QString& k : lineDesc().key) {
                const Value v = lineBuffer(k);
                if (const auto* s = std::get_if<QString>(&v)) setValue(k, rightTrimmed(*s));
                else setValue(k, v);
            }
        lineRead();
        proceed = message(lineDesc().deleteQuestion, mb::YesNo | mb::Question) == mb::Yes;
    }
    if (!proceed) {
        // Declining a delete gives up the line's pending changes. Declining the question of an
        // insert or update leaves the values, so that editing can go on.
        if (mode == DLT) {
            if (lineDesc().hooks.dropLineChanges) lineDesc().hooks.dropLineChanges(*this);
            display();
            m_nextToValidate = 1;
        }
        return false;
    }
    // writeLine chooses its statement by m_mode, which the hooks, the line read or the question
    // may have changed since the start.
    m_mode = mode;
    // An amount its column cannot hold is refused before the line is written; a line whose write
    // failed is not shown as saved.
    if (mode != DLT && !amountsFit(mode == INS ? lineDesc().insert.params : lineDesc().update.params)) {
        focusGrid();
        return false;
    }
    if (!writeLine()) {
        focusGrid();
        return false;
    }
    // Called after the write but before lineEntry() and display(), so the hook still finds the
    // values that were written.
    if (lineDesc().hooks.lineProcessed) lineDesc().hooks.lineProcessed(*this);
    {
        Hold running(m_processRunning);
        lineEntry();
        display();
        if (mode == DLT) focusGrid();
    }
    m_rowChanged = false;
    return true;
}

bool TwoLevelMachine::writeLine() {
    int16_t status = ST_OK;
    if (m_mode == INS) {
        status = execute(lineDesc().insert);
    } else if (m_mode == UPD) {
        // A line is updated only after its read for update found it.
        if (!lineDesc().update.isEmpty() && m_lineReadForUpdate) {
            status = execute(lineDesc().update);
            // One read for update allows one UPDATE. The next write of the same line needs
            // lockLine() again.
            m_lineReadForUpdate = false;
            if (status == ST_OK && m_rowsChanged == 0) {
                // The line was read and is not there any more (another station deleted it).
                fail(GoneMessage);
                return false;
            }
        }
    } else if (m_mode == DLT) {
        status = execute(lineDesc().remove);
    }
    // Decides from the status whether the write failed. ErrorNumber is cleared only past this
    // point, so a failed write does not reset it here.
    if (writeRefused(status)) return false;
    KZ_LOCFU_MOD::ErrorNumber = 0;
    return true;
}

}  // namespace kz
