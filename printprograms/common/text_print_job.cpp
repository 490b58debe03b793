/*
 * Opens a printer document, places bands on its pages and ends it. Opening sets the attributes,
 * print options and paper, then start names the document and sets the page length; pageBreak must
 * come before the first drawing, since it opens the page. Boxes are drawn relative to m_line,
 * which advance and pageBreak move. A job that opened ends with finish or drop; one whose start
 * failed is ended already.
 */
#include "printprograms/common/text_print_job.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/reports/kz_rview.h"

#include <algorithm>

namespace kzprint {

namespace {

// What every job does before its document opens.
void prepare() {
    KZ_RPRIN_MOD::SetReportLanguage(QStringLiteral("por"));
    KZRView::KZPrintMax();
    KZRView::KZPrintOnTop();
}

}  // namespace

bool PrintJob::start(const QString& title, int y, int lineHeight, int linesPerPage) {
    if (KZRView::KZSetDocName(title) == 0) {
        KZRView::KZEndPrinter();
        return false;
    }
    // With 67 lines of 17 units the page is at most 1139 units, less if y is smaller.
    m_pageLength = std::min<int>(y, lineHeight * linesPerPage);
    KZRView::PageLines = m_pageLength;
    KZRView::LineHeight = lineHeight;
    KZRView::Output = QStringLiteral("PRN");
    m_line = m_pageLength + 3;
    m_firstPage = true;
    m_pending = -1;
    m_pages = 0;
    return true;
}

void PrintJob::pageBreak(int height) {
    // Kept because m_line goes to 0 before the comparison that tells whether the band was placed
    // by placeAt.
    const int lineOnEntry = m_line;
    if (!m_firstPage && m_line + height <= m_pageLength) return;
    m_firstPage = false;
    m_line = 0;
    KZRView::KZNewPage();
    ++m_pages;
    pageAttributes();
    if (lineOnEntry == m_pending) {
        m_line = m_pending;
        m_pending = -1;
    }
}

void PrintJob::box(const QString& text, int left, int top, int right, int bottom, int alignment) {
    KZRView::KZDrawText(text, left, m_line + top, right, m_line + bottom, alignment);
}

bool PrintJob::finish() {
    KZRView::KZEndPage();
    const bool printed = KZRView::KZEndDocument() != 0;
    KZRView::KZEndPrinter();
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
    return printed;
}

void PrintJob::drop() {
    KZRView::KZEndPrinter();
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
}

void TextPrintJob::pageAttributes() const {
    KZRView::KZAttris(QStringLiteral("Courier New"), 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

bool TextPrintJob::open(const QString& title, int linesPerPage) {
    pageAttributes();
    prepare();
    int32_t x = 96, y = 96;
    // Paper of 11 by 14 inches (length 15840, width 20160 twips), mode 2, the destination the
    // printer (0).
    KZRView::KZPrintTextInit(0, x, y, QStringLiteral("KZPRN.INI"), QString(), QString(), 2, 15840, 20160, CellWidth,
                             LineHeight, linesPerPage);
    return start(title, y, LineHeight, linesPerPage);
}

void TextPrintJob::placeAt(int pageLine) { m_line = m_pending = pageLine * LineHeight; }

void TextPrintJob::cell(const QString& text, int lineInBand, int firstColumn, int lastColumn, int alignment) {
    const int top = LineHeight * lineInBand;
    box(text, CellWidth * firstColumn, top, CellWidth * (lastColumn + 1) - 1, top + LineHeight - 1, alignment);
}

void TextPrintJob::controlStrings(char lineSpacing) {
    cell(QString(QChar(15)), 0, 0, 4, textalign::WordBreak);
    cell(QString(QChar(27)) + QLatin1Char(lineSpacing), 0, 6, 10, textalign::WordBreak);
}

void GraphicPrintJob::pageAttributes() const {
    // The font name is empty and the size 0, and each new page returns to this, so a band sets its
    // own attributes after pageBreak.
    KZRView::KZAttris(QString(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

bool GraphicPrintJob::open(const QString& title, int lineHeight, int linesPerPage) {
    pageAttributes();
    prepare();
    int32_t x = 96, y = 96;
    // Portrait (1), a paper given by its length and width (256): 11 by 14 inches; one copy from
    // the upper tray, draft quality, monochrome, one-sided.
    KZRView::KZPrintInit(0, x, y, QStringLiteral("KZPRN.INI"), QString(), QString(), 2, 1, 256, 15840, 20160, 0, 1, 1,
                         0, 1, 1);
    return start(title, y, lineHeight, linesPerPage);
}

}  // namespace kzprint
