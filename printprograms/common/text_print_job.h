#pragma once
// The print job of a print program: a document in the printer's text mode on the printer of
// "KZPRN.INI" (a "pdf:<path>" printer writes a PDF), a grid of cells 8 units wide and 17 high on
// paper of 11 by 14 inches, every text in "Courier New" 10. The print program draws its form in
// bands; before each band the page-break check starts a new page when the band does not fit.
//
//   TextPrintJob job;
//   if (!job.open(title, 67)) return;        // refused: nothing was printed
//   job.pageBreak(17); job.controlStrings('0');
//   job.pageBreak(578); job.cell(text, line, firstColumn, lastColumn, align); ... job.advance(578);
//   if (job.finish()) ...                   // the printer took the pages
#include <QString>

namespace kzprint {

// The text-drawing flags the print programs use.
namespace textalign {
constexpr int Left = 256;       // not clipped
constexpr int Right = 258;      // right-aligned, not clipped
constexpr int WordBreak = 272;  // left, wrapped at word breaks, not clipped
}  // namespace textalign

class TextPrintJob {
public:
    static constexpr int CellWidth = 8;
    static constexpr int LineHeight = 17;

    // Opens the document for the printer and names it. false when the document cannot be opened
    // or named (no such printer: the report layer has told the user); the job is then ended and
    // nothing of it prints.
    bool open(const QString& title, int linesPerPage);

    // The page-break check before a band of height units: when the band does not fit below the
    // current line (or no page is open yet), a new page starts at line 0. A band placed at an
    // absolute line (placeAt) keeps that line on the new page.
    void pageBreak(int height);
    // Moves the current line on by height units.
    void advance(int height) { m_line += height; }
    // Puts the current line at that line of the page, kept for a band that must start a page.
    void placeAt(int pageLine);
    int currentLine() const { return m_line; }
    int pageLength() const { return m_pageLength; }
    int pages() const { return m_pages; }

    // Draws the text on line lineInBand of the band that starts at the current line, columns
    // firstColumn to lastColumn (both included), with a flag of textalign.
    void cell(const QString& text, int lineInBand, int firstColumn, int lastColumn, int alignment);
    // Draws the text in a box given in units, its top and bottom relative to the current line.
    void box(const QString& text, int left, int top, int right, int bottom, int alignment);

    // The printer's control sequences at the top left of the first page: condensed print (15)
    // and a line spacing (ESC followed by lineSpacing: '0' 1/8 inch, '2' 1/6 inch). A printer
    // that does not read them prints nothing for them.
    void controlStrings(char lineSpacing);

    // Ends the page, the document and the job: the printer gets the pages. true when it took them.
    bool finish();

private:
    void textAttributes();

    int m_pageLength = 0;
    int m_line = 0;
    int m_pending = -1;  // an absolute line a band was placed at, -1 for none
    bool m_firstPage = true;
    int m_pages = 0;
};

}  // namespace kzprint
