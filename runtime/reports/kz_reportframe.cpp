/*
 * Prints paged reports: ReportFrame owns the printer session and the page breaks, and ListReport
 * fills the pages from a described query. run opens the printer and calls body, which takes
 * records from first and next until status 101, lets pageRoutine make room and then draws each
 * band. m_line, the vertical position on the page, is shared by all these steps and may change in
 * pageRoutine, so it is read again after that call. ListReport copies each fetched row into m_row
 * and, when there is a rowHook, lets it fill m_computed for the row and m_totals for the closing
 * block.
 */
#include "runtime/reports/kz_reportframe.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kzdtfun_mod.h"

namespace kz {

namespace {
constexpr int RuleLeft = 14, RuleRight = 749;
}

ReportFrame::ReportFrame(ReportSetup setup) : m_setup(std::move(setup)) {}

ReportFrame::~ReportFrame() = default;

void ReportFrame::resetAttributes() { KZRView::KZAttris(QString(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

void ReportFrame::courier(int size, bool bold) {
    KZRView::KZAttris(QStringLiteral("Courier New"), size, bold ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255);
}

void ReportFrame::regular() { courier(8, false); }

void ReportFrame::bold() { courier(8, true); }

void ReportFrame::face(const QString& name, bool bold) {
    KZRView::KZAttris(name, 8, bold ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255);
}

void ReportFrame::text(const QString& value, int left, int top, int right, int bottom, int alignment) {
    KZRView::KZDrawText(value, left, top, right, bottom, alignment);
}

void ReportFrame::rule(int left, int top, int right, int bottom) { KZRView::KzDrawLine(left, top, right, bottom, 1, 0, 0, 0); }

void ReportFrame::run() {
    // The member reset; the run's date and time are the clock's, as they are.
    const Date now = Date::now();
    m_runTime = kzdtfun_mod::FormatDate(now, QStringLiteral("hh:nn:ss"));
    m_runDate = now.dateOnly();
    m_line = 0;
    m_pageCount = 0;

    resetAttributes();
    KZ_RPRIN_MOD::SetReportLanguage(QStringLiteral("por"));
    KZRView::KZPrintMax();
    KZRView::KZPrintOnTop();
    int32_t x = 96, y = 96;
    // A4 portrait (length and width in twips), for the preview.
    KZRView::KZPrintInit(1, x, y, QStringLiteral("KZPRN.INI"), QString(), QString(), 2, m_setup.orientation,
                         m_setup.paperSize, 16838, 11906, 0, 1, 1, 0, 1, 1);
    // A 0 here ends the run before body, so no query is opened and no page is started.
    if (KZRView::KZSetDocName(m_setup.title) == 0) {
        KZRView::KZEndPrinter();
        return;
    }
    // Worked out after KZPrintInit, from the y that stands after that call, and needed before the
    // first pageRoutine.
    m_pageLines = pageLinesOf(y);
    // The line starts beyond the limit and the break is forced, so the first pageRoutine call that
    // may open a page does so. With no records and no closing block, no page is opened at all.
    m_line = m_pageLines + 3;
    m_forcedBreak = true;
    body();
    KZRView::KZEndPage();
    KZRView::KZEndDocument();
    KZRView::KZEndPrinter();
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
}

void ReportFrame::body() {
    const int lh = m_setup.lineHeight;
    // Read before the loop because the standard header and footer of the first page already print
    // these three values.
    PP_VARGET(QStringLiteral("sysCli"), m_client);
    PP_VARGET(QStringLiteral("sysApl"), m_application);
    PP_VARGET(QStringLiteral("sysVer"), m_version);

    for (int16_t status = first(); status != 101; status = next()) {
        // An increment of 0 moves nothing: the call only asks whether one more band fits, and
        // m_line is below the new header if it did not.
        pageRoutine(0, false, lh);
        // Set again for each band, since a page break may have left the header's or footer's font
        // active.
        regular();
        drawBand(m_line);
        m_line += lh;
    }
    close();
    // The closing block is tested with its full height, so it moves to a new page whole instead of
    // being split. It comes after the loop because the totals are complete only then.
    if (const int height = closingHeight(); height > 0) {
        pageRoutine(0, false, height);
        drawClosing(m_line);
        m_line += height;
    }

    // From 0 the increment lands on m_pageLines + 1, which exceeds the limit, so the last footer
    // stands at the foot of the page wherever the bands stopped. footerOnly keeps a further page
    // from opening.
    m_line = 0;
    pageRoutine(m_pageLines + 1, true, 0);
}

// The usable height is maxLines lines, or y less two lines when the page is too short for maxLines
// + 2. With lineHeight 20 and maxLines 50 the threshold is 1040: a y of 1000 gives 960, a y of
// 1100 gives 1000.
int32_t ReportFrame::pageLinesOf(int32_t y) const {
    const int lh = m_setup.lineHeight;
    return y < (m_setup.maxLines + 2) * lh ? y - 2 * lh : m_setup.maxLines * lh;
}

void ReportFrame::newPage() {
    KZRView::KZNewPage();
    ++m_pageCount;
}

void ReportFrame::pageRoutine(int inc, bool footerOnly, int incTest) {
    const int32_t start = m_line;
    m_line = start + inc;
    if (!m_forcedBreak && m_pageLines >= start + inc + incTest) return;
    m_forcedBreak = false;
    // The footer belongs to the page being left, so the first break, with no page yet, draws none.
    if (m_pageCount > 0) {
        if (m_line < m_pageLines) m_line = m_pageLines + 1;
        drawFooter(m_line);
        m_line += 14;
    }
    if (footerOnly) return;
    const int top = m_setup.lineHeight;
    m_line = top;
    // Must precede drawHeader, which prints m_pageCount: the first page then shows 1.
    newPage();
    drawHeader(top);
    m_line = top + bodyOffset();
}

// Every position is an offset from t. Date and time were taken once in run, so all pages show the
// same moment.
void ReportFrame::standardHeaderTop(int t) {
    resetAttributes();
    rule(RuleLeft, t + 80, RuleRight, t + 80);
    KZRView::KzDrawBitmap(QStringLiteral("./imagens/cliente.gif"), 14, t, 89, t + 79);
    bold();
    text(QStringLiteral("Data"), 651, t + 52, 678, t + 65, 256);
    text(kzdtfun_mod::FormatDate(m_runDate, QStringLiteral("dd/mm/yy")), 686, t + 52, 748, t + 65, 2);
    text(QStringLiteral("Hora"), 539, t + 52, 566, t + 65, 256);
    text(QStringLiteral("Pág."), 651, t + 67, 678, t + 80, 256);
    text(kz_stdfu_mod::FormatNumber(m_pageCount, QStringLiteral("#####0;-####0")), 686, t + 66, 748, t + 79, 2);
    text(kz_stdfu_mod::FormatLongText(m_setup.title, QStringLiteral(">")), 91, t + 66, 510, t + 79, 272);
    text(m_client, 91, t + 52, 461, t + 65, 16);
    text(m_runTime, 574, t + 52, 636, t + 65, 2);
}

void ReportFrame::standardFooter(int f) {
    rule(RuleLeft, f, RuleRight, f);
    bold();
    text(m_version, 679, f, 748, f + 13, 274);
    text(m_application, 252, f, 671, f + 13, 274);
    text(m_setup.programName, 14, f, 244, f + 13, 0);
}

// ---- list reports ----------------------------------------------------------------------------------------

ListReport::ListReport(const ListReportDesc& desc, QVariantList arguments)
    : ReportFrame(desc.setup), m_desc(desc), m_arguments(std::move(arguments)) {}

ListReport::~ListReport() = default;

// An unknown name gives an invalid QVariant, which the drawing methods test for with isValid.
QVariant ListValues::value(const QString& name) const {
    for (const auto& [key, v] : m_values)
        if (key == name) return v;
    return {};
}

void ListValues::set(const QString& name, const QVariant& value) {
    for (auto& [key, v] : m_values)
        if (key == name) {
            v = value;
            return;
        }
    m_values.append({name, value});
}

namespace {
// index counts from 1. The type stored in the QVariant matters later: cellText chooses the date,
// money or integer format by it.
QVariant columnValue(const Stmt& stmt, int index, const ListColumn& c) {
    switch (c.type) {
    case ListColumn::Text: return stmt.trimmed(index, c.size);
    case ListColumn::Short: return QVariant::fromValue(stmt.shortValue(index));
    case ListColumn::Long: return QVariant::fromValue(stmt.longValue(index));
    case ListColumn::Currency: return QVariant::fromValue(stmt.currency(index));
    case ListColumn::Date: return QVariant::fromValue(stmt.date(index));
    }
    return {};
}
}  // namespace

// Parameters count from 1 and the list from 0; binding stops at the shorter of count and the list.
void ListReport::bindArguments(Stmt& stmt, int count) {
    for (int n = 1; n <= count && n <= m_arguments.size(); ++n) {
        const QVariant& a = m_arguments[n - 1];
        if (a.typeId() == QMetaType::Short) stmt.setShort(n, a.value<int16_t>());
        else if (a.typeId() == QMetaType::Int) stmt.setLong(n, a.toInt());
        else stmt.setText(n, a.toString());
    }
}

void ListReport::readHeadingRow() {
    m_heading.clear();
    const ListHeadingRow& h = m_desc.headingRow;
    if (h.cursorId.isEmpty()) return;
    Stmt stmt(m_desc.setup.objectName, h.cursorId);
    stmt.declare(false, h.sql);
    bindArguments(stmt, h.arguments);
    if (stmt.fetchFirst() == 0)
        for (int i = 0; i < h.columns.size(); ++i) m_heading.set(h.columns[i].name, columnValue(stmt, i + 1, h.columns[i]));
    stmt.release();
}

// The heading row is read here because the first header is drawn right after this call, and the
// totals are cleared before readRow lets the hook add the first row.
int16_t ListReport::first() {
    readHeadingRow();
    m_totals.clear();
    m_stmt = std::make_unique<Stmt>(m_desc.setup.objectName, m_desc.cursorId);
    m_stmt->declare(false, m_desc.sql);
    // A negative count binds all arguments. A smaller count leaves the later ones unbound, though
    // headings can still print them.
    bindArguments(*m_stmt, m_desc.parameters < 0 ? int(m_arguments.size()) : m_desc.parameters);
    const int16_t status = m_stmt->fetchFirst();
    if (status == 0) readRow();
    return status;
}

int16_t ListReport::next() {
    const int16_t status = m_stmt->fetchNext();
    if (status == 0) readRow();
    return status;
}

void ListReport::close() { m_stmt->release(); }

void ListReport::readRow() {
    m_row.resize(m_desc.columns.size());
    for (int i = 0; i < m_desc.columns.size(); ++i) m_row[i] = columnValue(*m_stmt, i + 1, m_desc.columns[i]);
    if (m_desc.rowHook) {
        // Cleared for each row so no computed value carries over from the previous one; m_totals
        // is left alone and accumulates.
        m_computed.clear();
        for (int i = 0; i < m_desc.columns.size(); ++i) m_computed.set(m_desc.columns[i].name, m_row[i]);
        m_desc.rowHook(m_computed, m_totals);
    }
}

// Fetched columns come before computed ones, so a value from the hook is shown only under a name
// that no column has.
QVariant ListReport::cellValue(const QString& column) const {
    for (int i = 0; i < m_desc.columns.size(); ++i)
        if (m_desc.columns[i].name == column) return m_row[i];
    return m_desc.rowHook ? m_computed.value(column) : QVariant();
}

// A label wins over any value. With a picture, whatever is neither date nor money goes through
// toLongLong, so text that is not a number is formatted as 0.
QString ListReport::cellText(const ListCell& c, const QVariant& v) const {
    if (!c.label.isEmpty()) return c.label;
    QString shown;
    if (v.metaType() == QMetaType::fromType<Date>())
        shown = kzdtfun_mod::FormatDate(v.value<Date>(), c.picture.isEmpty() ? QStringLiteral("dd/mm/yyyy") : c.picture);
    else if (c.picture.isEmpty()) shown = v.toString();
    else if (v.metaType() == QMetaType::fromType<kz::Money>()) shown = kz_stdfu_mod::FormatNumber(v.value<kz::Money>(), c.picture);
    else shown = kz_stdfu_mod::FormatNumber(int64_t(v.toLongLong()), c.picture);
    if (c.upper) shown = kz_stdfu_mod::FormatLongText(shown, QStringLiteral(">"));
    return shown;
}

void ListReport::drawHeader(int t) {
    standardHeaderTop(t);
    for (int offset : m_desc.rules) rule(14, t + offset, 749, t + offset);
    for (const ListHead& h : m_desc.heads) {
        if (h.bold) bold();
        else regular();
        if (!h.face.isEmpty()) face(h.face, h.bold);
        QString value = h.text;
        // A heading column wins over an argument, and an argument over the fixed text. An argument
        // index beyond the list gives an empty text, or 0 when there is a picture.
        if (!h.heading.isEmpty()) value = m_heading.value(h.heading).toString();
        else if (h.argument >= 0 && !h.picture.isEmpty())
            value = kz_stdfu_mod::FormatNumber(int64_t(m_arguments.value(h.argument).toLongLong()), h.picture);
        else if (h.argument >= 0) value = m_arguments.value(h.argument).toString();
        if (h.upper) value = kz_stdfu_mod::FormatLongText(value, QStringLiteral(">"));
        text(value, h.left, t + h.top, h.right, t + h.bottom, h.alignment);
    }
}

void ListReport::drawBand(int l) {
    if (!m_desc.bandFace.isEmpty()) face(m_desc.bandFace, false);
    for (const ListCell& c : m_desc.cells) {
        const QVariant v = cellValue(c.column);
        if (!v.isValid()) continue;
        text(cellText(c, v), c.left, l, c.right, l + 13, c.alignment);
    }
}

void ListReport::drawClosing(int l) {
    rule(14, l, 749, l);
    for (const ListCell& c : m_desc.totalCells) {
        if (!c.face.isEmpty()) face(c.face, true);
        else if (m_desc.bandFace.isEmpty()) bold();
        else face(m_desc.bandFace, true);
        const QVariant v = c.label.isEmpty() ? m_totals.value(c.column) : QVariant(c.label);
        // A total that was never set, as when no row was read, is formatted as zero money.
        text(cellText(c, v.isValid() ? v : QVariant::fromValue(kz::Money())), c.left, l, c.right, l + 13, c.alignment);
    }
}

}  // namespace kz
