// The lines' scratch table of a two-level window: the lines of the header shown, one row each in
// the scratch database, which the line grid reads and writes by bookmark (the row id).
#include "runtime/frames/kz_twolevelmachine.h"

#include "runtime/core/kz_error.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/text/kz_stdfu_dates.h"

#include <sqlite3.h>

namespace kz {

namespace {

const ValueDesc& lineValueDesc(const LineDesc& desc, const QString& name) {
    for (const ValueDesc& v : desc.values)
        if (v.name == name) return v;
    raiseError(5, QStringLiteral("No line value named ") + name);
}

// The scratch field that keeps a value: long texts as memos.
FieldDef fieldOf(const ValueDesc& v) {
    FieldDef f;
    f.Name = v.name;
    switch (v.type) {
    case ValueType::Short: f.Type = fld::Integer; break;
    case ValueType::Long: f.Type = fld::Long; break;
    case ValueType::Money: f.Type = fld::Currency; break;
    case ValueType::Date: f.Type = fld::Date; break;
    case ValueType::Text:
    case ValueType::Fixed:
        f.Type = v.size > 255 ? fld::Memo : fld::Text;
        f.Size = int16_t(v.size > 255 ? 0 : v.size);
        f.AllowZeroLength = true;
        break;
    }
    return f;
}

void bindValue(ScratchStatement& st, int n, const Value& v) {
    if (const auto* s = std::get_if<QString>(&v)) st.bind(n, *s);
    else if (const auto* i = std::get_if<int16_t>(&v)) st.bind(n, int64_t(*i));
    else if (const auto* l = std::get_if<int32_t>(&v)) st.bind(n, int64_t(*l));
    else if (const auto* m = std::get_if<Money>(&v)) st.bind(n, *m);
    else if (const auto* d = std::get_if<Date>(&v)) st.bind(n, *d);
}

Value readValue(const ScratchStatement& st, int column, ValueType type) {
    if (st.isNull(column)) return emptyValue(type);
    switch (type) {
    case ValueType::Short: return int16_t(st.int64(column));
    case ValueType::Long: return int32_t(st.int64(column));
    case ValueType::Money: return st.money(column);
    case ValueType::Date: return st.date(column);
    case ValueType::Text:
    case ValueType::Fixed: break;
    }
    return st.text(column);
}

}  // namespace

// ---- the lines' scratch table ------------------------------------------------------------------------

LineTable::LineTable(const LineDesc& desc) : m_desc(desc) {}
LineTable::~LineTable() = default;

ScratchDb* LineTable::database() const { return &kz_stdfu_mod::ScratchDatabase; }

void LineTable::create() {
    QList<FieldDef> fields;
    for (const LineColumn& c : m_desc.columns) fields << fieldOf(lineValueDesc(m_desc, c.value));
    // A window of lines comes and goes often: its table is taken from the last one of its columns.
    m_name = kz_stdfu_mod::TakeGridTable(fields);
}

void LineTable::drop() {
    forgetLoaded();
    m_insert.reset();
    m_batch.reset();
    if (m_name.isEmpty()) return;
    kz_stdfu_mod::ReturnGridTable(m_name);
    m_name.clear();
}

void LineTable::clear() {
    flushLoaded();
    if (m_batch) m_batch->takeRowIds();
    forgetLoaded();
    if (exists()) database()->clearTable(m_name);
}

void LineTable::forgetLoaded() {
    m_loaded.clear();
    m_loadedNumbers.clear();
    m_loadedBookmarks.clear();
    m_loadedAt = -1;
    m_matched = -1;
}

namespace {

// The same value as the table stores it: of the same type, and a null text is no empty one.
bool sameStored(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* s = std::get_if<QString>(&a)) {
        const QString& t = std::get<QString>(b);
        return s->isNull() == t.isNull() && *s == t;
    }
    return a == b;
}

qint64 changedRows(ScratchDb& db) { return sqlite3_total_changes64(db.sqlite().handle()); }

}  // namespace

void LineTable::beginLoad() {
    flushLoaded();
    if (m_batch) m_batch->takeRowIds();
    ScratchDb* db = database();
    // Nothing has written to the scratch database since the last load ended, no work on the table
    // waits, and the table still has that load's rows: they may stay.
    const bool unchanged = exists() && db->isOpen() && m_loadedAt >= 0 && changedRows(*db) == m_loadedAt &&
                           !db->hasDeferred(m_name) && db->rowCount(m_name) == m_loadedNumbers.size();
    if (!unchanged) {
        clear();
        return;
    }
    m_loadedAt = -1;
    m_matched = 0;
}

void LineTable::endMatching() {
    if (m_matched < 0) return;
    if (m_matched < m_loadedNumbers.size()) {
        // The rows after the last one found as it was go; the table gives the next rows the
        // bookmarks that follow (its largest rowid plus one), as an emptied table would have.
        database()
            ->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid >= ?").arg(ScratchDb::quote(m_name)))
            .bind(1, int64_t(m_loadedBookmarks[m_matched]))
            .execute();
        m_loaded.resize(qsizetype(m_matched) * m_valueIndexes.size());
        m_loadedNumbers.resize(m_matched);
        m_loadedBookmarks.resize(m_matched);
    }
    m_matched = -1;
}

template <typename Insert>
void LineTable::setRow(Insert& ins, const RecordMachine& m, qint64 number) {
    if (m_valueIndexes.isEmpty())
        for (const LineColumn& c : m_desc.columns) m_valueIndexes << m.valueIndex(c.value);
    if (number < 0) ins.setNull(0);
    else ins.set(0, int64_t(number));
    for (int c = 0; c < m_desc.columns.size(); ++c) {
        const Value& v = m.valueAt(m_valueIndexes[c]);
        if (const auto* s = std::get_if<QString>(&v)) ins.set(c + 1, *s);
        else if (const auto* i = std::get_if<int16_t>(&v)) ins.set(c + 1, int64_t(*i));
        else if (const auto* l = std::get_if<int32_t>(&v)) ins.set(c + 1, int64_t(*l));
        else if (const auto* mo = std::get_if<Money>(&v)) ins.set(c + 1, *mo);
        else if (const auto* d = std::get_if<Date>(&v)) ins.set(c + 1, *d);
    }
}

qint64 LineTable::append(const RecordMachine& m, qint64 number) {
    if (!exists()) return -1;
    // A row of a load not written yet would come after this one.
    flushLoaded();
    if (!m_insert) m_insert = std::make_unique<ScratchInsert>(*database(), m_name);
    setRow(*m_insert, m, number);
    m_insert->append();
    return database()->lastInsertRowId();
}

void LineTable::appendLoaded(const RecordMachine& m, qint64 number) {
    if (!exists()) return;
    if (m_valueIndexes.isEmpty())
        for (const LineColumn& c : m_desc.columns) m_valueIndexes << m.valueIndex(c.value);
    if (number < 0) number = -1;
    if (m_matched >= 0) {
        if (m_matched < m_loadedNumbers.size()) {
            const Value* there = m_loaded.constData() + qsizetype(m_matched) * m_valueIndexes.size();
            bool same = m_loadedNumbers[m_matched] == number;
            for (int c = 0; same && c < m_valueIndexes.size(); ++c) same = sameStored(there[c], m.valueAt(m_valueIndexes[c]));
            if (same) {
                ++m_matched;
                return;
            }
        }
        endMatching();
    }
    if (!m_batch) m_batch = std::make_unique<ScratchBatchInsert>(*database(), m_name);
    setRow(*m_batch, m, number);
    m_batch->append();
    for (const int i : m_valueIndexes) m_loaded << m.valueAt(i);
    m_loadedNumbers << number;
}

void LineTable::flushLoaded() {
    endMatching();
    if (m_batch) m_batch->flush();
}

QVector<qint64> LineTable::takeLoadedBookmarks() {
    flushLoaded();
    if (m_batch) m_loadedBookmarks << m_batch->takeRowIds();
    // The load is whole: the table holds its rows (and their bookmarks) until anything writes.
    if (m_loadedBookmarks.size() == m_loadedNumbers.size() && exists()) m_loadedAt = changedRows(*database());
    else forgetLoaded();
    return m_loadedBookmarks;
}

void LineTable::update(const RecordMachine& m, qint64 bookmark) {
    if (!exists()) return;
    flushLoaded();
    QStringList sets;
    for (const LineColumn& c : m_desc.columns) sets << ScratchDb::quote(c.value) + QStringLiteral(" = ?");
    ScratchStatement st = database()->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                  .arg(ScratchDb::quote(m_name), sets.join(QStringLiteral(", "))));
    int n = 0;
    for (const LineColumn& c : m_desc.columns) bindValue(st, ++n, m.value(c.value));
    st.bind(n + 1, int64_t(bookmark));
    st.execute();
}

bool LineTable::read(RecordMachine& m, qint64 bookmark) {
    if (!exists()) return false;
    flushLoaded();
    QStringList fields;
    for (const LineColumn& c : m_desc.columns) fields << ScratchDb::quote(c.value);
    ScratchStatement st = database()->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(fields.join(QStringLiteral(", ")), ScratchDb::quote(m_name)));
    st.bind(1, int64_t(bookmark));
    if (!st.next()) return false;
    for (int c = 0; c < m_desc.columns.size(); ++c) {
        const ValueDesc& vs = lineValueDesc(m_desc, m_desc.columns[c].value);
        m.setValue(vs.name, readValue(st, c, vs.type));
    }
    return true;
}

void LineTable::remove(qint64 bookmark) {
    if (!exists()) return;
    flushLoaded();
    database()->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(ScratchDb::quote(m_name))).bind(1, int64_t(bookmark)).execute();
}

qint64 LineTable::rowCount() const {
    if (!exists()) return 0;
    if (m_batch) m_batch->flush();
    return database()->rowCount(m_name);
}

}  // namespace kz
