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
// whole of a list report given as data (ListReportSpec): statement, column heads, cells.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"
#include "runtime/db/kz_stmt.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <memory>

namespace kz {

struct ReportSetup {
    QString objectName;   // owner of the statement ("RCADRPT05")
    QString programName;  // printed in the footer ("RcadRpt05")
    QString title;        // names the document; the header prints it upper-cased
    int lineHeight = 14;
    int maxLines = 74;  // the page holds at most this many line heights
    // The document's orientation and paper codes (0, 0: the layer's A4; 1, 9: A4 portrait named).
    int orientation = 0;
    int paperSize = 0;
};

class ReportFrame {
public:
    explicit ReportFrame(ReportSetup setup);
    virtual ~ReportFrame();
    ReportFrame(const ReportFrame&) = delete;
    ReportFrame& operator=(const ReportFrame&) = delete;

    // Draws the report: document, rows, pages, end. A document the layer refuses to name draws
    // nothing.
    void run();

    int32_t pageLines() const { return m_pageLines; }
    int32_t pageCount() const { return m_pageCount; }

protected:
    // The report's rows: first() runs the statement and stands on the first row, next() moves
    // on; both return the status (0 a row, 101 none). close() releases the statement.
    virtual int16_t first() = 0;
    virtual int16_t next() = 0;
    virtual void close() = 0;
    // The page header below the standard top; the body starts at T + bodyOffset().
    virtual void drawHeader(int top) = 0;
    virtual int bodyOffset() const = 0;
    // One band (a row) at line L; the frame moves the line on by the line height afterwards.
    virtual void drawBand(int line) = 0;
    // The closing band under the last row (a total line) and its height: none by default. It
    // breaks the page like a row of that height, so a report without rows still has its page.
    virtual int closingHeight() const { return 0; }
    virtual void drawClosing(int /*line*/) {}

    // The page routine: moves the current line by inc; unless a page break is due (the band of
    // height incTest does not fit, or the first page is still to come) it returns. Otherwise it
    // draws the footer of the open page and, unless footerOnly, starts a new page with its header.
    void pageRoutine(int inc, bool footerOnly, int incTest);
    void standardHeaderTop(int top);
    void standardFooter(int footerLine);

    // Attributes and drawing.
    static void resetAttributes();
    static void regular();
    static void bold();
    static void heading();  // "Arial" 8 bold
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

// A column of a statement's row, read as its type: a text of that width, a 16-bit or 32-bit
// number, a decimal as money, a date.
// The list frame has a kz::ListColumn of its own, and both frames are linked into one program:
// the inline namespace gives this one a name of its own at link time (so the two types' inline
// members and containers never merge), while reports still write kz::ListColumn.
inline namespace report {
struct ListColumn {
    enum Type { Text, Short, Long, Currency, Date };
    QString name;
    Type type = Text;
    int size = 0;  // a text's width
};
}  // namespace report

// A text of the header, at top/bottom offsets from the header's top line T: a fixed text, the
// report's argument of that index (a number shown with picture), or a column of the header
// lookup's row (empty when it found none).
struct ListHead {
    QString text;
    int left = 0, top = 0, right = 0, bottom = 0;
    int alignment = 256;
    bool bold = true;
    bool upper = false;
    int argument = -1;
    QString picture{};
    QString lookup{};
    bool heading = false;  // in the heading style ("Arial" 8 bold) rather than bold or regular
};

// A cell of a band: a column of the row, formatted (a number's picture, a date's picture,
// "dd/mm/yyyy" when none, or upper case), in a box from line L to L + 13.
struct ListCell {
    QString column;
    QString picture;
    bool upper = false;
    int left = 0, right = 0;
    int alignment = 272;
};

// A statement read once per run before the first page, whose first row the header shows (the
// name of the taxpayer a report is about). Its parameters are the report's arguments of the
// given indexes.
struct ListLookup {
    QString cursorId;
    QString sql;
    QVector<ListColumn> columns;
    QVector<int> arguments;
};

// A text of the closing band: a fixed text, or the sum of a money column over the rows printed,
// shown with picture; in the bold style, or the heading style.
struct ListTotal {
    QString text;
    QString sumOf{};
    QString picture{};
    int left = 0, right = 0;
    int alignment = 256;
    bool heading = false;
};

struct ListReportSpec {
    ReportSetup setup;
    QString cursorId;
    QString sql;
    QVector<ListColumn> columns;
    QVector<int> rules;  // rules across the page below the standard top, at T + each
    QVector<ListHead> heads;
    int bodyOffset = 112;
    QVector<ListCell> cells;
    ListLookup headerLookup{};  // none when its cursor id is empty
    // The closing band (none when its height is 0): a rule across the page at its top, then the
    // totals.
    int totalHeight = 0;
    QVector<ListTotal> totals{};
};

class ListReport : public ReportFrame {
public:
    // arguments fill the statement's parameters in order (a text, or a 16-bit or 32-bit number).
    ListReport(const ListReportSpec& spec, QVariantList arguments);
    ~ListReport() override;

protected:
    int16_t first() override;
    int16_t next() override;
    void close() override;
    void drawHeader(int top) override;
    int bodyOffset() const override { return m_spec.bodyOffset; }
    void drawBand(int line) override;
    int closingHeight() const override { return m_spec.totalHeight; }
    void drawClosing(int line) override;

private:
    void readRow();
    void readHeaderLookup();
    int columnOf(const QString& name) const;
    const ListReportSpec& m_spec;
    QVariantList m_arguments;
    std::unique_ptr<Stmt> m_stmt;
    QVector<QVariant> m_row;
    QHash<QString, QVariant> m_lookup;
    QVector<Money> m_sums;
};

}  // namespace kz
