// The record machine's navigation: the rows that share the window's fixed key, first, next,
// previous, last, the typed key itself, and the row after a deleted one.
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordbasics.h"

namespace kz {

namespace {

using namespace recordbasics;

}  // namespace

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


}  // namespace kz
