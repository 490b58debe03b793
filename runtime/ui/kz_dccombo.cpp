/*
 * Keeps ordered pairs of key and caption in step with the entries of a combo box, a list box or a
 * grid column, so that a selected entry can be turned into its key and back. SourceControl()
 * chooses the control first; adding and removing then change the control and the arrays m_keys and
 * m_captions at the same position. The first m_count slots hold the pairs, and while m_cleared is
 * set the look-ups by key or caption find nothing. KZDCCS fills the pairs from a database
 * statement that it declares, binds and fetches, KZDCJET from a query prepared on m_db.
 */
#include "runtime/ui/kz_dccombo.h"

#include "runtime/core/kz_date.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/ui/kz_grid.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <optional>

namespace {

// The arrays keep a spare slot beyond the pairs: adding the eleventh pair takes them from 11 slots
// to 21.
constexpr int InitialRoom = 11;
constexpr int RoomStep = 10;
// Positions are returned as int16_t, and 32767 pairs end at position 32766, which still fits.
constexpr int16_t MaxPairs = 32767;
constexpr int16_t Dbms = 7;

QString rtrim(const QString& s) {
    int end = static_cast<int>(s.size());
    while (end > 0 && s.at(end - 1).isSpace()) --end;
    return s.left(end);
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v) { return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float; }

// A text key is kept right-trimmed.
QVariant normalised(const QVariant& key) { return isText(key) ? QVariant(rtrim(key.toString())) : key; }

}  // namespace

// ---- the pairs and the control -----------------------------------------------------------------

bool KZDCBase::KeysEqual(const QVariant& a, const QVariant& b) {
    // A missing key matches nothing, not even another missing one. Text matches only text, so "5"
    // is not 5, while numbers match across types: a short 5 equals a long 5 and a double 5.0.
    // Whole numbers are compared as 64-bit integers, because large ones that differ could come out
    // equal as doubles.
    if (!a.isValid() || !b.isValid()) return false;
    if (isText(a) || isText(b)) return isText(a) && isText(b) && rtrim(a.toString()) == rtrim(b.toString());
    if (isNumber(a) && isNumber(b)) {
        if (isIntegral(a) && isIntegral(b)) return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (a.typeId() == b.typeId()) return a == b;
    return false;
}

void KZDCBase::SourceControl(QWidget* control) {
    // A widget of another class leaves both casts null and the kind at NoControl. The pairs
    // already held are not touched by a change of control.
    m_combo = qobject_cast<QComboBox*>(control);
    m_list = qobject_cast<QListWidget*>(control);
    m_grid = nullptr;
    m_column = -1;
    m_kind = m_combo ? ComboBox : m_list ? ListBox : NoControl;
}

void KZDCBase::SourceControl(kz::KzDataGrid* grid, int column) {
    m_combo = nullptr;
    m_list = nullptr;
    m_grid = grid;
    m_column = column;
    m_kind = grid && column >= 0 ? GridColumn : NoControl;
}

void KZDCBase::resetLists() {
    // Fresh arrays replace the old ones, so no earlier key or caption lingers in the spare slots
    // that iText() and iValue() can reach.
    m_cleared = true;
    m_count = 0;
    m_keys = QVector<QVariant>(InitialRoom);
    m_captions = QVector<QString>(InitialRoom);
    KZDCRemoveAll();
}

void KZDCBase::Clear() { resetLists(); }

// Checks no bounds and leaves m_count alone: the caller makes room first and counts afterwards.
void KZDCBase::store(int pos, const QVariant& key, const QString& caption) {
    m_keys[pos] = normalised(key);
    m_captions[pos] = caption;
}

// lPos counts from 1, and 0 or less appends. With three pairs and lPos 2, the pairs at positions 2
// and 1 move to 3 and 2 and the new one takes position 1; lPos 4 adds at the end and 5 raises an
// error.
void KZDCBase::AddItem(const QVariant& key, const QString& caption, int lPos) {
    if (m_keys.size() < InitialRoom) {
        m_keys.resize(InitialRoom);
        m_captions.resize(InitialRoom);
    }
    if (m_count >= m_keys.size() - 1) {
        m_keys.resize(m_keys.size() + RoomStep);
        m_captions.resize(m_captions.size() + RoomStep);
    }
    // Tested before the control is touched, so a refused position leaves control and pairs as they
    // were.
    if (lPos > m_count + 1) kz::raiseError(kz::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    const QVariant k = normalised(key);
    if (lPos <= 0) {
        KZDCAddItem(k.toString(), caption);
        store(m_count, k, caption);
    } else {
        KZDCAddItem(k.toString(), caption, lPos - 1);
        // Runs from the end backwards so that no pair is overwritten before it has moved; the
        // spare slot takes the last one.
        for (int i = m_count - 1; i >= lPos - 1; --i) {
            m_keys[i + 1] = m_keys[i];
            m_captions[i + 1] = m_captions[i];
        }
        store(lPos - 1, k, caption);
    }
    ++m_count;
    m_cleared = false;
}

void KZDCBase::RemoveItem(const QVariant& key) {
    const int pos = GetOrd(key);
    // An unknown key and a cleared list both give -1 here; the user is told and nothing changes.
    if (pos < 0 || pos >= m_count) {
        kz::seams::messageBox(QStringLiteral("Invalid Combo Key"));
        return;
    }
    // Control and arrays must lose the same position, or later selections would give the wrong
    // key. Of several equal keys the first one goes.
    KZDCRemoveItem(pos);
    for (int i = pos; i < m_count - 1; ++i) {
        m_keys[i] = m_keys[i + 1];
        m_captions[i] = m_captions[i + 1];
    }
    --m_count;
}

QVariant KZDCBase::GetIdx(int32_t ordinal) const {
    // An invalid QVariant also answers -1, so Value() can pass on the position of an empty
    // selection unchecked.
    if (ordinal < 0 || ordinal >= m_count || m_cleared) return {};
    return m_keys[ordinal];
}

int KZDCBase::selectedPosition() const {
    switch (m_kind) {
    case ComboBox: return m_combo ? m_combo->currentIndex() : -1;
    case ListBox: return m_list ? m_list->currentRow() : -1;
    case GridColumn: {
        if (!m_grid || m_grid->Row() < 0) return -1;
        // The position in a grid column is that of the cell's text among the column's items: the
        // first of equal captions, or -1 when the text is not among them.
        const QString cell = m_grid->Columns(m_column).Text();
        return static_cast<int>(m_grid->Columns(m_column).ValueItems().indexOf(cell));
    }
    default: return -1;
    }
}

QVariant KZDCBase::Value() const { return GetIdx(selectedPosition()); }

QString KZDCBase::GetText(const QVariant& key) const {
    const int p = GetOrd(key);
    return p < 0 ? QString() : m_captions[p];
}

QVariant KZDCBase::GetValue(const QString& caption) const {
    const int p = GetOrdText(caption);
    // An unknown caption gives a short 0, which looks the same as a real key 0; GetOrdText() tells
    // them apart with its -1.
    return p < 0 ? QVariant::fromValue<int16_t>(0) : m_keys[p];
}

QString KZDCBase::iText(int aPosV) const {
    const int i = aPosV - 1;
    // aPosV counts from 1 and is held against the room, not m_count: with 3 pairs in a fresh room
    // of 11, position 5 gives the empty caption of an unused slot.
    return i < 0 || i >= m_captions.size() ? QString() : m_captions[i];
}

QVariant KZDCBase::iValue(int aPosV) const {
    const int i = aPosV - 1;
    return i < 0 || i >= m_keys.size() ? outsideRoom() : m_keys[i];
}

int16_t KZDCBase::GetOrdText(const QString& caption) const {
    if (m_cleared) return -1;
    // Captions are stored as given, so trailing blanks are dropped here on both sides. The first
    // match wins.
    const QString t = rtrim(caption);
    for (int i = 0; i < m_count; ++i)
        if (rtrim(m_captions[i]) == t) return static_cast<int16_t>(i);
    return -1;
}

int16_t KZDCBase::GetOrd(const QVariant& key) const {
    if (m_cleared) return -1;
    const QVariant k = normalised(key);
    for (int i = 0; i < m_count; ++i)
        if (KeysEqual(m_keys[i], k)) return static_cast<int16_t>(i);
    return -1;
}

int16_t KZDCBase::SetIdx(const QVariant& key) {
    // InSet stays true across the change, which can run slots connected to the control before it
    // returns. An unknown key gives -1, which deselects in a combo or list box and puts an invalid
    // value into the grid's cell.
    InSet = true;
    const int p = GetOrd(key);
    switch (m_kind) {
    case GridColumn:
        if (m_grid && m_grid->Row() >= 0) {
            const QStringList items = m_grid->Columns(m_column).ValueItems();
            m_grid->Columns(m_column).Value(p >= 0 && p < items.size() ? QVariant(items[p]) : QVariant());
        }
        break;
    case ComboBox:
        if (m_combo) m_combo->setCurrentIndex(p);
        break;
    case ListBox:
        if (m_list) m_list->setCurrentRow(p);
        break;
    default:
        break;
    }
    InSet = false;
    return 0;
}

void KZDCBase::KZDCRemoveAll() {
    switch (m_kind) {
    case ComboBox:
        if (m_combo) {
            // Without this, clear() would report a changed selection to the window.
            const QSignalBlocker block(m_combo);
            m_combo->clear();
        }
        break;
    case ListBox:
        if (m_list) m_list->clear();
        break;
    case GridColumn:
        if (m_grid) m_grid->Columns(m_column).ValueItems({});
        break;
    default:
        break;
    }
}

void KZDCBase::KZDCAddItem(const QString&, const QString& caption, int lPos) {
    switch (m_kind) {
    case ComboBox:
        if (m_combo) {
            // Adding does not choose an entry: a list that had none chosen still has none.
            const QSignalBlocker block(m_combo);
            const bool none = m_combo->currentIndex() < 0;
            if (lPos >= 0) m_combo->insertItem(lPos, caption);
            else m_combo->addItem(caption);
            if (none) m_combo->setCurrentIndex(-1);
        }
        break;
    case ListBox:
        if (m_list) {
            if (lPos >= 0) m_list->insertItem(lPos, caption);
            else m_list->addItem(caption);
        }
        break;
    case GridColumn:
        if (m_grid) {
            QStringList items = m_grid->Columns(m_column).ValueItems();
            // QStringList needs an index within the list, so a position past the end is drawn back
            // to it; insertItem() of the other two controls does this itself.
            if (lPos >= 0) items.insert(std::min<qsizetype>(lPos, items.size()), caption);
            else items.append(caption);
            m_grid->Columns(m_column).ValueItems(items);
        }
        break;
    default:
        break;
    }
}

void KZDCBase::KZDCRemoveItem(int item) {
    switch (m_kind) {
    case ComboBox:
        if (m_combo) m_combo->removeItem(item);
        break;
    case ListBox:
        // takeItem() hands ownership to the caller, so the item must be deleted here. For a row
        // that does not exist it returns null, and deleting that does nothing.
        if (m_list) delete m_list->takeItem(item);
        break;
    case GridColumn:
        if (m_grid) {
            QStringList items = m_grid->Columns(m_column).ValueItems();
            if (item >= 0 && item < items.size()) items.removeAt(item);
            m_grid->Columns(m_column).ValueItems(items);
        }
        break;
    default:
        break;
    }
}

QString KZDCBase::KZDCGetText() const {
    const int p = selectedPosition();
    // A position of 0 or more also proves that the control of this kind is set, so the cases below
    // use its pointer without another test.
    if (p < 0) return {};
    switch (m_kind) {
    case ComboBox: return m_combo->itemText(p);
    case ListBox: return m_list->item(p) ? m_list->item(p)->text() : QString();
    case GridColumn: return m_grid->Columns(m_column).ValueItems().value(p);
    default: return {};
    }
}

void KZDCBase::KZDCSetText(const QString& text) {
    const int p = selectedPosition();
    if (p < 0) return;
    // The pair takes the new caption as well, so GetText() and GetValue() follow it; the key
    // stays.
    if (p < m_captions.size()) m_captions[p] = text;
    switch (m_kind) {
    case ComboBox:
        m_combo->setItemText(p, text);
        break;
    case ListBox:
        if (m_list->item(p)) m_list->item(p)->setText(text);
        break;
    case GridColumn: {
        QStringList items = m_grid->Columns(m_column).ValueItems();
        items[p] = text;
        m_grid->Columns(m_column).ValueItems(items);
        // The cell must change along with the items, since selectedPosition() finds the entry by
        // the cell's text.
        m_grid->Columns(m_column).Value(text);
        break;
    }
    default:
        break;
    }
}

// ---- KZDCCS ------------------------------------------------------------------------------------

QString KZDCCS::fillSql() const {
    // The key must come first and the caption second, because FillControl() binds and reads them
    // as columns 1 and 2. With key ID, field NAME and table T, a sorted list in the first form
    // gives "SELECT ID , NAME FROM T ORDER BY NAME"; unsorted it orders by ID.
    switch (m_dbms) {
    case 7:
        return QStringLiteral("SELECT ") + m_keyName + QStringLiteral(" , ") + m_fldName + QStringLiteral(" FROM ") +
               m_table + QStringLiteral(" ORDER BY ") + (m_sorted ? m_fldName : m_keyName);
    case 3:
        return QStringLiteral("SELECT [") + m_keyName + QStringLiteral("] KZDCKey , [") + m_fldName +
               QStringLiteral("] KZDCVal FROM ") + m_table + QStringLiteral("  (NOLOCK)  ORDER BY ") +
               (m_sorted ? QStringLiteral("KZDCVal") : QStringLiteral("KZDCKey"));
    default: {
        QString sql = QStringLiteral("SELECT ") + m_keyName + QStringLiteral(" KZDCKey , ") + m_fldName +
                      QStringLiteral(" KZDCVal FROM ") + m_table + QStringLiteral(" ORDER BY ") +
                      (m_sorted ? QStringLiteral("KZDCVal") : QStringLiteral("KZDCKey"));
        if (m_dbms != 2 && m_dbms != 4) sql += QStringLiteral(" FOR FETCH ONLY ");
        return sql;
    }
    }
}

int16_t KZDCCS::check(int16_t rc) {
    m_status = kzmdlcon_MOD::CheckCallStatusWithRetry(rc, m_connId, QString(), QStringLiteral("DYNCOMBO"), 0, Dbms);
    kzdatadc_mod::CallStatus = m_status;
    return m_status;
}

void KZDCCS::KZ_DefStmt(const QString& sql, const QString& stmtName, int16_t& stmtId) {
    int16_t h = -1;
    // An answer of -1 means that the name is already declared. Its handle is reused and sql is not
    // set again, so a different query needs a statement name of its own.
    if (kzdatadc_mod::IsStatementDeclared(m_connId, stmtName, h) == -1) {
        stmtId = h;
        return;
    }
    check(kzdata::KZ_DB_Declare_StmtEx(m_connId, QStringLiteral("DYNCOMBO"), stmtName, QString(), 0, h));
    stmtId = h;
    check(kzdata::KZ_DB_Set_StmtCmdText(stmtId, sql));
}

void KZDCCS::KZ_BindCol(int16_t, int16_t, int16_t stmtId, int16_t colNum, int32_t colSize, int16_t colType) {
    using namespace kzdata;
    // Covers the same type numbers as KZ_Get(), and the two must change together. Another type
    // binds nothing.
    switch (colType) {
    case 1: check(KZ_DB_BindColLong(stmtId, colNum, 0)); break;
    case 2: check(KZ_DB_BindColShort(stmtId, colNum, 0)); break;
    case 3: case 6: case 9: check(KZ_DB_BindColCharEx(stmtId, colNum, 0, colSize, 0)); break;
    case 4: check(KZ_DB_BindColDouble(stmtId, colNum, 0)); break;
    case 5: check(KZ_DB_BindColDate(stmtId, colNum, 0)); break;
    case 8: check(KZ_DB_BindColDateTime(stmtId, colNum, 0)); break;
    default: break;
    }
}

void KZDCCS::KZ_Get(int16_t, int16_t, int16_t stmtId, int16_t colNum, int32_t colSize, int16_t colType, QVariant& colVal) {
    using namespace kzdata;
    int16_t ind = 0;
    switch (colType) {
    case 1: {
        int32_t v = 0;
        check(KZ_DB_GetColLong(stmtId, colNum, v, ind));
        colVal = QVariant::fromValue<int32_t>(v);
        break;
    }
    case 2: {
        int16_t v = 0;
        check(KZ_DB_GetColInt(stmtId, colNum, v, ind));
        colVal = QVariant::fromValue<int16_t>(v);
        break;
    }
    case 3: case 6: case 9: {
        QString v;
        check(KZ_DB_GetColStr(stmtId, colNum, v, colSize, ind));
        colVal = rtrim(v);
        break;
    }
    case 4: {
        double v = 0;
        check(KZ_DB_GetColDouble(stmtId, colNum, v, ind));
        colVal = v;
        break;
    }
    case 5: case 8: {
        QString v;
        check(KZ_DB_GetColStr(stmtId, colNum, v, 32, ind));
        // Dates are read as text: 10 characters cover "2024-03-15", and 19 cover "2024-03-15
        // 10:20:30". A text that does not parse and the day 0001-01-01 both become the empty date.
        const QString t = rtrim(v);
        const auto d = kz::Date::fromIsoText(colType == 5 ? t.left(10) : t.left(19));
        const kz::Date date = d && !t.startsWith(QLatin1String("0001-01-01")) ? *d : kz::Date::empty();
        colVal = colType == 5 ? QVariant(date.date()) : QVariant(QDateTime(date.date(), date.time()));
        break;
    }
    default:
        // colVal stays as the caller passed it, which from FillControl() is an invalid QVariant.
        KZ_LOCFU_MOD::ErrorNumber = -100;
        break;
    }
}

void KZDCCS::markClosable() {
    // FillControl() also comes here after a failure, when there may be no statement or no
    // connection yet.
    if (m_stmt > 0 && kzdatadc_mod::Connected) check(kzdata::KZ_DB_SetClosable(m_stmt));
}

int16_t KZDCCS::FillControl() {
    if (m_kind == NoControl) {
        markClosable();
        return -100;
    }
    int16_t result = 0;
    try {
        // Emptied before the connection is tried, so a fill that fails to connect leaves no old
        // pairs behind.
        resetLists();
        kzcsgral_MOD::EnsureConnected(m_connId);
        if (m_connId <= 0) m_connId = kzmdlcon_MOD::ConnectionId;
        KZ_DefStmt(fillSql(), m_cursorId, m_stmt);
        // A reused statement can still have its columns bound from an earlier fill.
        if (!kzdata::KZ_DB_StmtIsBound(m_stmt)) {
            KZ_BindCol(0, m_connId, m_stmt, 1, m_keySize, m_keyType);
            KZ_BindCol(0, m_connId, m_stmt, 2, m_fldSize, m_fldType);
        }
        auto fetch = [this](bool first) {
            // The check may ask through ErrorAction for the same fetch again, so the status counts
            // only once no repeat is wanted.
            do {
                m_status = kzmdlcon_MOD::CheckCallStatus(first ? kzdata::KZ_DB_StmtFetchFirst(m_stmt)
                                                               : kzdata::KZ_DB_StmtFetchNext(m_stmt),
                                                         m_connId, QString(), QStringLiteral("DYNCOMBO"), 0, Dbms, 1);
            } while (kzdatadc_mod::ErrorAction == kzdatadc_mod::ACT_REPEAT);
            kzdatadc_mod::CallStatus = m_status;
        };
        fetch(true);
        // The control is filled in one go, without telling its window about each row.
        std::optional<QSignalBlocker> block;
        // The optional lets the blocker end before the selection is reset below, and an exception
        // releases it too. The blocker inside KZDCAddItem() restores the blocked state when it
        // leaves.
        if (m_combo) block.emplace(m_combo);
        while (m_status != kzdatadc_mod::ST_NOT_FOUND && m_count < MaxPairs) {
            QVariant key, caption;
            KZ_Get(0, m_connId, m_stmt, 1, m_keySize, m_keyType, key);
            KZ_Get(0, m_connId, m_stmt, 2, m_fldSize, m_fldType, caption);
            // AddItem() is not used in this loop, so room, count and m_cleared are kept up here by
            // the same rule of one spare slot.
            if (m_count >= m_keys.size() - 1) {
                m_keys.resize(m_keys.size() + RoomStep);
                m_captions.resize(m_captions.size() + RoomStep);
            }
            KZDCAddItem(key.toString(), caption.toString());
            store(m_count, key, caption.toString());
            ++m_count;
            m_cleared = false;
            fetch(false);
        }
        block.reset();
        if (m_combo) m_combo->setCurrentIndex(-1);
        markClosable();
    } catch (const kz::KzError& e) {
        int16_t code = 0;
        KZ_LOCFU_MOD::HandleObjectError(code, &e);
        result = code;
        // A second failure while marking the statement is dropped, so that the code of the first
        // one is returned.
        try {
            markClosable();
        } catch (const kz::KzError&) {
        }
    }
    return result;
}

// ---- KZDCJET -----------------------------------------------------------------------------------

int16_t KZDCJET::FillControl() {
    if (m_kind == NoControl) return 156;
    try {
        // Raised inside the try, so a database that is not open ends in the message below and 156,
        // just like a failing query.
        if (!m_db || !m_db->isOpen()) kz::raiseError(91, QStringLiteral("Object variable or With block variable not set"));
        // One arg() call fills in all three names, so a "%1" inside a name is not taken for a
        // place marker.
        QString sql = QStringLiteral("SELECT [%1], [%2] FROM [%3]").arg(m_key, m_field, m_table);
        if (m_sorted) sql += QStringLiteral(" ORDER BY [%1];").arg(m_field);
        kz::ScratchStatement st = m_db->prepare(sql);
        // Fetched before resetLists(), so a query that fails here leaves the control and its pairs
        // as they were.
        bool row = st.next();
        if (!row) {
            m_cleared = true;
            return 0;
        }
        resetLists();
        while (row && m_count < MaxPairs) {
            QVariant key = st.value(0);
            // A 64-bit whole number that fits is kept as a 32-bit one; KeysEqual() matches either
            // width. A null key becomes an empty text, because an invalid key could not be found
            // again.
            if (key.typeId() == QMetaType::LongLong && key.toLongLong() >= INT32_MIN && key.toLongLong() <= INT32_MAX)
                key = QVariant::fromValue<int32_t>(static_cast<int32_t>(key.toLongLong()));
            else if (!key.isValid())
                key = QString();
            AddItem(key, st.text(1));
            row = st.next();
        }
    } catch (const kz::KzError& e) {
        kz::seams::messageBox(e.description() + QStringLiteral(" ") + QString::number(e.number()));
        return 156;
    }
    return 0;
}
