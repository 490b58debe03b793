#pragma once
// The report frame: the one shape every report of the main program has. A report object is
// created for one call; the call opens an A4 document for the preview, names it after the
// report's title, reads its statement row by row and draws each row as a band at the current
// line, breaking pages by the page routine (a footer under the last band of a page, a new page
// with the standard header), and ends the document, which the preview then shows. Units are
// 96 to the inch from the page's top-left corner; texts are drawn into boxes with the classic
// text flags (2 right, 16 word break, 256 no clipping).
//
// ReportFrame holds the document, the page routine and the standard header and footer; a report
// supplies its statement, its header below the standard top and its band. ListReport is the
// whole of a list report given as data (ListReportDesc): statement, column heads, cells.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace kz {

struct ReportSetup {
    QString objectName;   // owner of the statement ("RCADRPT05")
    QString programName;  // printed in the footer ("RcadRpt05")
    QString title;        // names the document; the header prints it upper-cased
    int lineHeight = 14;
    int maxLines = 74;  // the page holds at most this many line heights
    // The page set-up codes handed to the document (an A4 portrait page either way).
    int orientation = 0;
    int paperSize = 0;
};

class ReportFrame {
public:
    explicit ReportFrame(ReportSetup setup);
    virtual ~ReportFrame();
    ReportFrame(const ReportFrame&) = delete;
    ReportFrame& operator=(const ReportFrame&) = delete;

    // Draws the report: document, body, end. A document the layer refuses to name draws
    // nothing.
    void run();

    int32_t pageLines() const { return m_pageLines; }
    int32_t pageCount() const { return m_pageCount; }

protected:
    // What the document holds, once it is open and named. By default a list: the statement's
    // rows as bands under the standard header and footer, the pages broken by the page routine.
    // A report of another shape draws its own blocks here (with a page rule of its own).
    virtual void body();

    // The rows of the default body: first() runs the statement and stands on the first row,
    // next() moves on; both return the status (0 a row, 101 none). close() releases the
    // statement.
    virtual int16_t first() { return 101; }
    virtual int16_t next() { return 101; }
    virtual void close() {}
    // The page header below the standard top; the body starts at T + bodyOffset().
    virtual void drawHeader(int top) {}
    virtual int bodyOffset() const { return 0; }
    // One band (a row) at line L; the frame moves the line on by the line height afterwards.
    virtual void drawBand(int line) {}
    // A closing band after the last row (a totals line): its height, 0 for none. It goes through
    // the page routine like a row, so it opens the first page of an empty report and moves to a
    // new page when it does not fit.
    virtual int closingHeight() const { return 0; }
    virtual void drawClosing(int line) {}

    // The page routine: moves the current line by inc; unless a page break is due (the band of
    // height incTest does not fit, or the first page is still to come) it returns. Otherwise it
    // draws the footer of the open page and, unless footerOnly, starts a new page with its header.
    void pageRoutine(int inc, bool footerOnly, int incTest);
    // The lines a page holds, from the height the printer gives (page units): by default the
    // standard maximum, or two line heights less than the page when it is shorter.
    virtual int32_t pageLinesOf(int32_t printable) const;
    void standardHeaderTop(int top);
    void standardFooter(int footerLine);
    // The footer of a page the page routine closes, at its footer line; the standard footer by
    // default. A report without footers draws nothing here.
    virtual void drawFooter(int footerLine) { standardFooter(footerLine); }
    // Ends the open page (when one is open) and starts the next one.
    void newPage();

    // Attributes and drawing.
    static void resetAttributes();
    static void regular();
    static void bold();
    // Courier New of that size, bold or not.
    static void courier(int size, bool bold);
    // Another face at size 8 ("Arial"), bold or not.
    static void face(const QString& name, bool bold);
    static void text(const QString& value, int left, int top, int right, int bottom, int alignment);
    static void rule(int left, int top, int right, int bottom);

    ReportSetup m_setup;
    QString m_runTime;
    Date m_runDate;
    QString m_client, m_application, m_version;
    int32_t m_pageLines = 0;
    int32_t m_line = 0;
    int32_t m_pageCount = 0;
    bool m_forcedBreak = false;
};

// ---- list reports ---------------------------------------------------------------------------------

// The list frame has a kz::ListColumn of its own, and both frames are linked into one program:
// the inline namespace gives this one a name of its own at link time (so the two types' inline
// members and containers never merge), while reports still write kz::ListColumn.
inline namespace report {
struct ListColumn {
    // Currency reads into kz::Money, Date into kz::Date (a cell shows it "dd/mm/yyyy" unless its
    // picture says otherwise; the empty date shows nothing).
    enum Type { Text, Short, Long, Currency, Date };
    QString name;
    Type type = Text;
    int size = 0;  // a text's width
};
}  // namespace report

// A text of the header, at top/bottom offsets from the header's top line T. argument >= 0 takes
// the text from the report's argument of that index. Every member has an initializer of its own,
// so that a head written with designated initializers may leave any of them out without a
// warning.
struct ListHead {
    QString text{};
    int left = 0, top = 0, right = 0, bottom = 0;
    int alignment = 256;
    bool bold = true;
    bool upper = false;
    int argument = -1;
    QString picture{};  // a number argument formatted by this picture
    QString face{};     // another face than the standard's
    QString heading{};  // the text is that column of the heading row
};

// A cell of a band: a column of the row, formatted (a number picture, or upper case), in a box
// from line L to L + 13. Every member has an initializer of its own, as in ListHead.
struct ListCell {
    QString column{};
    QString picture{};
    bool upper = false;
    int left = 0, right = 0;
    int alignment = 272;
    QString label{};  // a fixed text instead of a column (totals bands)
    QString face{};   // another face than the band's (in the totals band: bold)
};

// The values of a row by name, as a list report's row hook sees them: the statement's columns
// and what the hook computes (a Money value travels as kz::Money).
class ListValues {
public:
    QVariant value(const QString& name) const;
    kz::Money money(const QString& name) const { return value(name).value<kz::Money>(); }
    void set(const QString& name, const QVariant& value);
    void clear() { m_values.clear(); }

private:
    QVector<std::pair<QString, QVariant>> m_values;
};

// A statement read once before the list, for the header (names that go with the arguments).
struct ListHeadingRow {
    QString cursorId;  // empty: none
    QString sql;
    QVector<ListColumn> columns;
    int arguments = 0;  // the first so many arguments are its parameters
};

struct ListReportDesc {
    ReportSetup setup;
    QString cursorId;
    QString sql;
    QVector<ListColumn> columns;
    QVector<int> rules;  // rules across the page below the standard top, at T + each
    QVector<ListHead> heads;
    int bodyOffset = 112;
    QVector<ListCell> cells;
    // Optional parts, off by default.
    ListHeadingRow headingRow;
    QString bandFace;  // the face of the bands (Courier New when empty)
    // Runs on every row before it is drawn: may compute further values into the row for the
    // cells and add to the totals.
    std::function<void(ListValues& row, ListValues& totals)> rowHook;
    // The totals band after the last row: its height (0: none), a rule across its top, its cells
    // (from the totals, or labels) in bold.
    int totalsHeight = 0;
    QVector<ListCell> totalCells;
    // How many of the arguments, from the first, are the statement's parameters (all of them when
    // -1); the others are for the header only.
    int parameters = -1;
};

class ListReport : public ReportFrame {
public:
    // arguments fill the statement's parameters in order (a text, or a 16-bit or 32-bit number).
    ListReport(const ListReportDesc& desc, QVariantList arguments);
    ~ListReport() override;

protected:
    int16_t first() override;
    int16_t next() override;
    void close() override;
    void drawHeader(int top) override;
    int bodyOffset() const override { return m_desc.bodyOffset; }
    void drawBand(int line) override;
    int closingHeight() const override { return m_desc.totalsHeight; }
    void drawClosing(int line) override;

private:
    void readRow();
    void readHeadingRow();
    void bindArguments(Stmt& stmt, int count);
    QString cellText(const ListCell& cell, const QVariant& value) const;
    QVariant cellValue(const QString& column) const;
    const ListReportDesc& m_desc;
    QVariantList m_arguments;
    std::unique_ptr<Stmt> m_stmt;
    QVector<QVariant> m_row;
    ListValues m_computed;
    ListValues m_totals;
    ListValues m_heading;
};

}  // namespace kz
