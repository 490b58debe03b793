#include "printprograms/common/text_print_job.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/reports/kz_rview.h"

#include <algorithm>

namespace kzprint {

void TextPrintJob::textAttributes() {
    KZRView::KZAttris(QStringLiteral("Courier New"), 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

bool TextPrintJob::open(const QString& title, int linesPerPage) {
    textAttributes();
    KZ_RPRIN_MOD::SetReportLanguage(QStringLiteral("por"));
    KZRView::KZPrintMax();
    KZRView::KZPrintOnTop();
    int32_t x = 96, y = 96;
    // Paper of 11 by 14 inches (length 15840, width 20160 twips), mode 2, the destination the
    // printer (0).
    KZRView::KZPrintTextInit(0, x, y, QStringLiteral("KZPRN.INI"), QString(), QString(), 2, 15840, 20160, CellWidth,
                             LineHeight, linesPerPage);
    if (KZRView::KZSetDocName(title) == 0) {
        KZRView::KZEndPrinter();
        return false;
    }
    m_pageLength = std::min<int>(y, LineHeight * linesPerPage);
    KZRView::PageLines = m_pageLength;
    KZRView::LineHeight = LineHeight;
    KZRView::Output = QStringLiteral("PRN");
    m_line = m_pageLength + 3;
    m_firstPage = true;
    m_pending = -1;
    m_pages = 0;
    return true;
}

void TextPrintJob::pageBreak(int height) {
    const int lineOnEntry = m_line;
    if (!m_firstPage && m_line + height <= m_pageLength) return;
    m_firstPage = false;
    m_line = 0;
    KZRView::KZNewPage();
    ++m_pages;
    textAttributes();
    if (lineOnEntry == m_pending) {
        m_line = m_pending;
        m_pending = -1;
    }
}

void TextPrintJob::placeAt(int pageLine) { m_line = m_pending = pageLine * LineHeight; }

void TextPrintJob::cell(const QString& text, int lineInBand, int firstColumn, int lastColumn, int alignment) {
    const int top = LineHeight * lineInBand;
    box(text, CellWidth * firstColumn, top, CellWidth * (lastColumn + 1) - 1, top + LineHeight - 1, alignment);
}

void TextPrintJob::box(const QString& text, int left, int top, int right, int bottom, int alignment) {
    KZRView::KZDrawText(text, left, m_line + top, right, m_line + bottom, alignment);
}

void TextPrintJob::controlStrings(char lineSpacing) {
    cell(QString(QChar(15)), 0, 0, 4, textalign::WordBreak);
    cell(QString(QChar(27)) + QLatin1Char(lineSpacing), 0, 6, 10, textalign::WordBreak);
}

bool TextPrintJob::finish() {
    KZRView::KZEndPage();
    const bool printed = KZRView::KZEndDocument() != 0;
    KZRView::KZEndPrinter();
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
    return printed;
}

}  // namespace kzprint
