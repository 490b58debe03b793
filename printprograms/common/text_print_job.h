#pragma once
// The print job of a print program, straight to the printer of "KZPRN.INI" (a "pdf:<path>"
// printer writes a PDF) on paper of 11 by 14 inches. The print program draws its forms in bands;
// before each band the page-break check starts a new page when the band does not fit.
//
// TextPrintJob: the printer's text mode, a grid of cells 8 units wide and 17 high, every text in
// "Courier New" 10 (invoice and form programs).
//   TextPrintJob job;
//   if (!job.open(title, 67)) return;        // refused: nothing was printed
//   job.pageBreak(17); job.controlStrings('0');
//   job.pageBreak(578); job.cell(text, line, firstColumn, lastColumn, align); ... job.advance(578);
//   if (job.finish()) ...                   // the printer took the pages
// GraphicPrintJob: a graphic document in 96 units to the inch (the deadline note).
#include <QString>

namespace kzprint {

// The text-drawing flags the print programs use.
namespace textalign {
constexpr int Left = 256;       // not clipped
constexpr int Right = 258;      // right-aligned, not clipped
constexpr int WordBreak = 272;  // left, wrapped at word breaks, not clipped
}  // namespace textalign

// The paging both kinds of job share.
class PrintJob {
public:
    virtual ~PrintJob() = default;

    // The page-break check before a band of height units: when the band does not fit below the
    // current line (or no page is open yet), a new page starts at line 0. A band placed at an
    // absolute line (TextPrintJob::placeAt) keeps that line on the new page.
    void pageBreak(int height);
    // Moves the current line on by height units.
    void advance(int height) { m_line += height; }
    // Puts the current line below the page, so the next band starts a page of its own.
    void newPageNext() { m_line = m_pageLength + 1; }
    int currentLine() const { return m_line; }
    int pageLength() const { return m_pageLength; }
    int pages() const { return m_pages; }

    // Draws the text in a box given in units, its top and bottom relative to the current line.
    void box(const QString& text, int left, int top, int right, int bottom, int alignment);

    // Ends the page, the document and the job: the printer gets the pages. true when it took them.
    bool finish();
    // Ends the job without its document: the printer gets nothing (a run with nothing to print;
    // a page with only the printer codes on it would waste a form of the paper).
    void drop();

protected:
    // Names the document that was just opened and sets the paging up: the page is the smaller of
    // y (the height the opening gave back) and linesPerPage lines. false when the document cannot
    // be named (no such printer: the report layer has told the user); the job is then ended and
    // nothing of it prints.
    bool start(const QString& title, int y, int lineHeight, int linesPerPage);
    // The text attributes the document and every new page start with.
    virtual void pageAttributes() const = 0;

    int m_pageLength = 0;
    int m_line = 0;
    int m_pending = -1;  // an absolute line a band was placed at, -1 for none
    bool m_firstPage = true;
    int m_pages = 0;
};

class TextPrintJob : public PrintJob {
public:
    static constexpr int CellWidth = 8;
    static constexpr int LineHeight = 17;

    // Opens the document in the printer's text mode with that many lines a page, and names it.
    bool open(const QString& title, int linesPerPage);

    // Puts the current line at that line of the page, kept for a band that must start a page.
    void placeAt(int pageLine);

    // Draws the text on line lineInBand of the band that starts at the current line, columns
    // firstColumn to lastColumn (both included), with a flag of textalign.
    void cell(const QString& text, int lineInBand, int firstColumn, int lastColumn, int alignment);

    // The printer's control sequences at the top left of the first page: condensed print (15)
    // and a line spacing (ESC followed by lineSpacing: '0' 1/8 inch, '2' 1/6 inch). A printer
    // that does not read them prints nothing for them.
    void controlStrings(char lineSpacing);

private:
    void pageAttributes() const override;
};

class GraphicPrintJob : public PrintJob {
public:
    // Opens a graphic document, portrait, with lines of lineHeight units, and names it.
    bool open(const QString& title, int lineHeight, int linesPerPage);

private:
    void pageAttributes() const override;
};

}  // namespace kzprint
