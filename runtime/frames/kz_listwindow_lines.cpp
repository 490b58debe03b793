// The list window's statement and lines: the statement declared and given its parameters, the
// lines loaded into the scratch table all at once or a page at a time, a cell's text and value
// by its column, and the current line to and from the row's values.
#include "runtime/frames/kz_listwindow.h"
#include "runtime/frames/kz_listwindow_internal.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"

namespace kz {

using namespace listwindow;

// ---- the statement and the lines --------------------------------------------------------------------

void ListWindow::ensureStatement() {
    if (!m_stmt) m_stmt = std::make_unique<Stmt>(m_desc.name, m_desc.cursorId);
    // The text at hand, so that a cursor id declared in the run with another text is caught.
    m_stmt->declare(false, m_desc.sql.join(QString()));
}

// Parameter n of the statement is entry n - 1 of the description's params. The value is first
// taken from its source and then converted to the parameter's declared type, so an input index
// past the end of the caller's list goes as 0 or an empty text.
void ListWindow::setParameters() {
    for (int i = 0; i < m_desc.params.size(); ++i) {
        const ListParam& p = m_desc.params[i];
        const int n = i + 1;
        QVariant v;
        switch (p.from) {
        case ListParam::From::Input: v = input(p.index); break;
        case ListParam::From::Filter: v = paramOfFilter(p.index); break;
        case ListParam::From::Member: v = member(p.member); break;
        }
        switch (p.type) {
        case fld::Integer: m_stmt->setShort(n, static_cast<int16_t>(v.toInt())); break;
        case fld::Long: m_stmt->setLong(n, static_cast<int32_t>(v.toLongLong())); break;
        case fld::Currency: m_stmt->setCurrency(n, moneyOf(v)); break;
        case fld::Date: m_stmt->setDate(n, dateOf(v)); break;
        default: m_stmt->setText(n, v.toString());
        }
    }
}

// Reads the statement's current row into m_fetch and not into m_row, so that fetching one row
// ahead leaves the row variables the hooks see alone. loadPage calls it after a fetch with status
// 0.
void ListWindow::readFetch() {
    for (int i = 0; i < m_desc.stmtColumns.size(); ++i) {
        const ListStmtColumn& c = m_desc.stmtColumns[i];
        const int col = i + 1;
        switch (c.type) {
        case fld::Integer: m_fetch[i] = static_cast<int>(m_stmt->shortValue(col)); break;
        case fld::Long: m_fetch[i] = static_cast<int>(m_stmt->longValue(col)); break;
        case fld::Currency: m_fetch[i] = QVariant::fromValue(m_stmt->currency(col)); break;
        case fld::Date: m_fetch[i] = QVariant::fromValue(m_stmt->date(col)); break;
        default: m_fetch[i] = m_stmt->trimmed(col, c.size);
        }
    }
}

void ListWindow::loadPage(int mode, qint64 upTo) {
    // A call made while a load runs, from a hook for instance, returns at once: both would share
    // m_stmt, m_batch and m_lastLine.
    if (m_table.isEmpty() || m_loading) return;
    // Clears the flag and the hourglass on the early returns below as well.
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) {
            flag = true;
            KZ_AXFUN::SetMousePointer(KZ_AXFUN::Hourglass);
        }
        ~Loading() {
            flag = false;
            KZ_AXFUN::SetMousePointer(KZ_AXFUN::DefaultPointer);
        }
    } loading(m_loading);
    ScratchDb& db = kz_stdfu_mod::ScratchDatabase;
    if (mode == 1) {
        m_empty = m_allLoaded = false;
        m_lastLine = -1;
        db.clearTable(m_table);
        m_grid->Reset();
        // The hook runs before the parameters are set, so a member it sets reaches a parameter
        // taken from a member.
        if (m_desc.loadStarted) m_desc.loadStarted(*this);
        ensureStatement();
        setParameters();
        m_stmtRun = true;
        m_status = m_stmt->fetchFirst();
        if (m_status == 0) readFetch();
        if (m_status == kzdatadc_mod::ST_NOT_FOUND) {
            m_allLoaded = m_empty = true;
            return;
        }
    }
    // Past this point modes 2 and 3 start with m_status and m_fetch as the previous page left
    // them.
    if (m_allLoaded) return;
    const bool paged = m_desc.kind == ListKind::Paged;
    bool firstPass = true, pageFull = false;
    qint64 added = 0;
    {
        // Declared before unwritten, so on an early return the writer is dropped first and the
        // transaction then ends without its commit.
        ScratchDb::Transaction unit(db);
        // The lines go in many to a statement; nothing reads the table before the load ends. A
        // load that stops before its end (closing, an error) drops the lines it has not written.
        if (!m_batch) m_batch = std::make_unique<ScratchBatchInsert>(db, m_table);
        ScratchBatchInsert& batch = *m_batch;
        struct DropUnwritten {
            std::unique_ptr<ScratchBatchInsert>& batch;
            bool done = false;
            ~DropUnwritten() {
                if (!done) batch.reset();
            }
        } unwritten{m_batch};
        // The grid takes the lines' order from the load.
        const QVector<Bookmark> shown = mode == 1 ? QVector<Bookmark>() : m_grid->gridModel()->order();
        // The result is thrown away on purpose: the writer outlives a page, and the ids taken
        // after the flush must be those of this load's lines alone.
        batch.takeRowIds();
        while (m_status != kzdatadc_mod::ST_NOT_FOUND) {
            if (paged && m_lastLine >= upTo + PageSize && (firstPass || added > PageSize)) {
                pageFull = true;
                break;
            }
            // acceptRow and the line below both work on m_row, so a value the hook changes there
            // goes into the line. A refused row takes no line number and does not count towards
            // the page.
            for (int i = 0; i < m_fetch.size(); ++i) m_row[i] = m_fetch[i];
            const bool accepted = !m_desc.acceptRow || m_desc.acceptRow(*this);
            if (accepted) {
                ++m_lastLine;
                batch.set(0, m_lastLine);
                for (int c = 0; c < m_lineSource.size(); ++c) batch.set(c + 1, m_row[m_lineSource[c]]);
                batch.append();
                if (m_desc.rowAdded) m_desc.rowAdded(*this);
                if (isClosing()) return;
            }
            // The next row is fetched before the page test at the top of the loop, so when a page
            // ends its successor already waits in m_fetch and the next call begins with it.
            m_status = m_stmt->fetchNext();
            if (m_status == 0) readFetch();
            firstPass = false;
            if (accepted) ++added;
        }
        // The flush has to come before the commit, to put the last lines in the same transaction,
        // and before takeRowIds, which gives the grid the new lines' ids.
        batch.flush();
        unit.commit();
        unwritten.done = true;
        m_grid->gridModel()->adoptOrder(shown + batch.takeRowIds());
    }
    if (m_status == kzdatadc_mod::ST_NOT_FOUND) m_allLoaded = true;
    // A call that stops on its first pass adds nothing although a row still waits; pageFull keeps
    // it from marking the list as complete.
    if (added == 0 && !pageFull) m_allLoaded = true;
    // Only a load adds lines, and the first load of a reload starts from an empty table.
    if (m_lastLine < 0) m_empty = true;
}

// Takes a value in the form the scratch table keeps: money as its raw integer, a date as database
// text, a coded column as its key. A null number shows as 0, so a Long without a picture gives
// "0"; a null text shows empty.
QString ListWindow::cellText(int column, const QVariant& stored) const {
    const ListColumn& s = m_desc.columns[column];
    if (const KZDCJET* list = m_columnLists[static_cast<size_t>(column)].get()) {
        if (stored.isNull()) return s.picture.isEmpty() ? QString() : kz_stdfu_mod::FormatNumber(int64_t(0), s.picture);
        const QString caption = list->GetText(stored);
        return s.picture.isEmpty() ? caption : kz_stdfu_mod::FormatNumber(caption, s.picture);
    }
    switch (s.type) {
    case fld::Integer:
    case fld::Long: {
        const int64_t n = stored.isNull() ? 0 : stored.toLongLong();
        return s.picture.isEmpty() ? QString::number(n) : kz_stdfu_mod::FormatNumber(n, s.picture);
    }
    case fld::Currency: {
        const Money m = stored.isNull() ? Money() : Money::fromRaw(stored.toLongLong());
        return s.picture.isEmpty() ? m.toText() : kz_stdfu_mod::FormatNumber(m, s.picture);
    }
    case fld::Date:
        return kzdtfun_mod::FormatDate(stored.isNull() ? Date() : kzdtfun_mod::DbTextToDate(stored.toString()),
                                       s.picture.isEmpty() ? DatePicture : s.picture);
    default:
        if (stored.isNull()) return QString();
        return s.upperCase ? stored.toString().toUpper() : stored.toString();
    }
}

// Goes the other way from cellText, but gives the row variable's form (Money, Date) and not the
// stored one. For a coded column, fromCurrentLine takes the key its list holds now instead of
// looking the caption up.
QVariant ListWindow::cellValue(int column, const QString& text, bool fromCurrentLine) {
    const ListColumn& s = m_desc.columns[column];
    if (KZDCJET* list = m_columnLists[static_cast<size_t>(column)].get()) {
        QVariant key = fromCurrentLine ? list->Value() : list->GetValue(text);
        // A caption that is no entry's gives the empty key of the list's kind.
        const KeyCaptionList& entries = m_columnEntries[column];
        if (key.isNull() || (isTextKey(entries) && key.typeId() != QMetaType::QString)) key = blankKey(entries);
        return key;
    }
    QString t = text;
    // A number read back as the cell shows it (a masked one under its picture); no number is 0.
    if (s.type == fld::Integer || s.type == fld::Long || s.type == fld::Currency)
        t = readTypedNumber(text, numberReading(s)).value_or(QStringLiteral("0"));
    switch (s.type) {
    // A column that sets no digits is limited to 4 for Integer, 9 for Long and 15 for Currency.
    case fld::Integer: return static_cast<int>(KZ_AXFUN::ClampInteger(t, s.digits > 0 ? s.digits : 4));
    case fld::Long: return static_cast<int>(KZ_AXFUN::ClampLong(t, s.digits > 0 ? s.digits : 9));
    case fld::Currency: return QVariant::fromValue(KZ_AXFUN::ClampCurrency(t, s.digits > 0 ? s.digits : 15, s.decimals));
    case fld::Date: {
        int16_t error = 0;
        const QVariant current = m_row[m_columnRow[column]];
        return QVariant::fromValue(kz_stdfu_mod::TextToDate(t, s.picture.isEmpty() ? DatePicture : s.picture, dateOf(current), error));
    }
    default: return rtrim(t);
    }
}

// The filter with the focus is read first, so its value counts even if the control was not left.
// With no current line the variables stay as they were.
void ListWindow::rowToVariables() {
    readFilters();
    const int r = m_grid->Row();
    if (r < 0 || m_empty || r >= m_grid->Rows()) return;
    KzGridModel* model = m_grid->gridModel();
    // Only variables shown in a grid column change. A statement column without one keeps what it
    // last held, after a load the value from the last row loaded, not the current line's.
    for (int c = 0; c < m_columnRow.size(); ++c) m_row[m_columnRow[c]] = cellValue(c, model->text(r, c), true);
}

void ListWindow::variablesToRow() {
    const int r = m_grid->Row();
    if (r < 0 || r >= m_grid->Rows()) return;
    for (int c = 0; c < m_columnRow.size(); ++c) {
        const ListColumn& s = m_desc.columns[c];
        const QVariant& v = m_row[m_columnRow[c]];
        // Money and dates are first brought to their stored form because cellText expects it; the
        // cell then shows what a loaded line would show.
        QVariant stored;
        switch (s.type) {
        case fld::Currency: stored = static_cast<qlonglong>(moneyOf(v).raw()); break;
        case fld::Date: stored = dateOf(v).toIsoText(); break;
        default: stored = v;
        }
        QString text = cellText(c, stored);
        if (s.upperOnWrite) text = rtrim(text).toUpper();
        m_grid->Columns(c).Value(text);
    }
    m_grid->Update();
    m_grid->Refresh();
}

// Stores the changed cells of one line, found by its rowid. A null entry in buffer means an
// unchanged column and is left out; with none changed it returns true without running a statement.
// False means there is no table or no bookmark.
bool ListWindow::writeLine(const QVector<QVariant>& buffer, const QVariant& bookmark) {
    if (m_table.isEmpty() || bookmark.isNull()) return false;
    QStringList sets;
    QVariantList values;
    for (int c = 0; c < buffer.size() && c < m_desc.columns.size(); ++c) {
        if (buffer[c].isNull()) continue;
        sets << ScratchDb::quote(m_desc.columns[c].field) + QStringLiteral(" = ?");
        values << cellValue(c, buffer[c].toString(), false);
    }
    if (sets.isEmpty()) return true;
    ScratchStatement st = kz_stdfu_mod::ScratchDatabase.prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(ScratchDb::quote(m_table), sets.join(QStringLiteral(", "))));
    // Values are bound in the order of the SET list and the rowid last: with two changed cells
    // they are 1 and 2, and the rowid is 3.
    int i = 1;
    for (const QVariant& v : values) st.bind(i++, v);
    st.bind(i, static_cast<int64_t>(bookmark.toLongLong()));
    st.execute();
    return true;
}

}  // namespace kz
