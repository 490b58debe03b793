#pragma once
// A report document: pages of recorded drawing operations in the reports' own units (96 to the
// inch, from the page's top-left corner). The same pages are painted in the preview, on a printer
// and into a PDF file. A text-mode document lays its texts on a character grid in a fixed-pitch
// face, as the print programs' forms expect.
#include <QColor>
#include <QImage>
#include <QLine>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <variant>
#include <vector>

namespace kzreport {

constexpr double UnitsPerInch = 96.0;

// The text flags the reports pass (the classic text-drawing flags); other bits are ignored.
namespace align {
constexpr int Left = 0, Center = 1, Right = 2, VCenter = 4, Bottom = 8, WordBreak = 16, SingleLine = 32,
              ExpandTabs = 64, NoClip = 256;
}

// The font the reports name for Interleaved 2 of 5 bars.
inline bool isBarCodeFont(const QString& family) { return family.compare(QLatin1String("cb"), Qt::CaseInsensitive) == 0; }

// Printer and page set-up, as kept in the printer settings file. Codes are the classic ones.
struct PrinterSettings {
    QString printer;      // "" the default printer; "pdf:<path>" writes a PDF file instead
    int paperSize = 9;    // 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5
    int orientation = 1;  // 1 portrait, 2 landscape
    int copies = 1;
    int color = 1;        // 1 monochrome, 2 colour
    int duplex = 1;       // 1 one side, 2 both sides on the long edge, 3 on the short edge
    bool operator==(const PrinterSettings&) const = default;
};
// The page size of a paper code; an invalid size for a code we do not know.
QPageSize pageSizeForCode(int code);
// The paper codes we know, in the order a set-up dialog offers them.
std::vector<int> knownPaperCodes();
// Reads section [Printer] of the settings file; missing keys keep the defaults above, and so does
// a missing file. A file that is there but was not read whole (no settings file, one this user
// may not read, a read error) gives the defaults too: refusal, when given, then receives why, in
// words that follow the file's name (kzplat::smallFileRefusal), and "" otherwise.
PrinterSettings readPrinterSettings(const QString& file, QString* refusal = nullptr);
bool writePrinterSettings(const QString& file, const PrinterSettings& settings);
// The PDF path of a "pdf:<path>" printer name, or "" for a real printer.
QString pdfPathOf(const QString& printer);

struct TextStyle {
    QString family;  // as the report named it; "" the default face
    int size = 0;    // points; 0 the default size
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QRgb fore = 0xFF000000;
    bool opaque = false;  // fills the text's box with the back colour first
    QRgb back = 0xFFFFFFFF;
    bool operator==(const TextStyle&) const = default;
};

struct TextOp {
    QString text;
    QRect box;  // left, top, right, bottom inclusive, as the reports give them
    int flags = 0;
    int style = 0;  // index into Document::styles
};
struct LineOp {
    QLine line;
    int pen = 1;
    QRgb color = 0xFF000000;
};
struct RectOp {
    QRect rect;
    int pen = 1;
    QRgb color = 0xFF000000;
    bool filled = false;
    QRgb back = 0xFFFFFFFF;
};
struct ImageOp {
    QImage image;
    QRect box;
};
using Op = std::variant<TextOp, LineOp, RectOp, ImageOp>;

struct Page {
    std::vector<Op> ops;
};

// The character grid of a text-mode document: cell width and line height in units, lines a page.
struct TextGrid {
    int cellWidth = 0;
    int lineHeight = 0;
    int lines = 0;
};

class Document {
public:
    QString title;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    PrinterSettings printer;  // where and how it prints
    TextGrid grid;            // set for a text-mode document
    std::vector<TextStyle> styles;
    std::vector<Page> pages;

    bool isTextMode() const { return grid.lines > 0 && grid.cellWidth > 0 && grid.lineHeight > 0; }
    // The page's width and height in units, orientation applied.
    QSizeF pageSizeUnits() const;
    // What the content is scaled by to fit the paper: below 1 only for a text grid taller than it.
    double contentScale() const;
    // The index of a style, adding it the first time.
    int styleIndex(const TextStyle& style);
    // The texts of a page in drawing order (what a reader of the page finds).
    QStringList texts(int page) const;

private:
    int m_lastStyle = -1;
};

}  // namespace kzreport
