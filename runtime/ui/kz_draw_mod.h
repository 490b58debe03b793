#pragma once
// Drawing of report elements on the screen, on the printer or into an HTML file. Every drawing
// member takes a target name: "PRN" is the printer, any other name the screen drawing surface;
// each is a painter the caller binds first. Coordinates are twips (1440 to the inch).
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <cstdint>

class QPainter;
class QPrinter;

namespace KZ_DRAW_MOD {

// The drawing attributes as last read or set.
struct DrawAttributes {
    QString fontName;
    double fontSize = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    QColor foreColor, fillColor;
    int fillStyle = 1;  // 0 solid, 1 transparent
};
extern DrawAttributes Attributes;

// Binds the painters the targets draw with ("PRN", and every other name).
void BindPrinter(QPainter* painter);
void BindScreen(QPainter* painter);
QPainter* Target(const QString& target);

// The output file: a new temporary file, opened for appending, kept until closed.
int OpenOutputFile();
void WriteOutputLine(const QString& text);
void CloseOutputFile();
QString OutputFileName();
// There is no line-printer device to write to: error 76 (path not found), which the error
// handler passes over.
void PrintLineToDevice(const QString& text);

// The HTML page: part 0 its head, part 1 the end of the style block, the title and the start of
// the body, part 2 its end.
void WriteHtmlFrame(int part, const QString& title);
void WriteHtmlStyle(const QString& name, const QString& face, double size, bool bold, bool italic, bool underline,
                    bool strike, const QString& foreColor, const QString& backColor);
void WriteHtmlText(const QString& id, int left, int top, const QString& text, int offset, int borderWidth);

// keep: reads the target's font and colours into Attributes; otherwise sets on the target the
// attributes that differ from them (all of them when the face or the size differ).
void SetDrawFont(const QString& target, bool keep, const QString& face, double size, bool bold, bool italic,
                 bool underline, bool strike, const QColor& foreColor, const QColor& fillColor, int fillStyle);
// The face the font really resolves to on the painter's device, with its bold, italic and
// underline flags, into the record.
void ResolveFont(QPainter* painter, DrawAttributes& record);
// mode -1 keeps the target's fill colour, fill style and line width; any other mode puts them back.
void SaveFillAttributes(int mode, const QString& target);
void DrawLineOrBox(const QString& target, double x1, double y1, double x2, double y2, int lineWidth, int fillStyle,
                   const QColor& fillColor, const QColor& color, bool box, bool fill);
// alignment 1 right, 2 centre within width.
void DrawTextAt(const QString& target, double y, double x, const QString& text, int alignment, double xOffset,
                double yOffset, double width);
bool FitsWidth(const QString& target, const QString& text, int length, double width);
void SplitTextToWidth(const QString& target, const QString& text, double width, QString& line, QString& rest);
void DrawWrappedText(const QString& target, double x, double y, const QString& text, int alignment, double width,
                     double height);
// A missing picture draws nothing.
void DrawPictureFile(const QString& target, double x, double y, const QString& pictureFile, double xOffset,
                     double yOffset, double width, double height);
// Fills the rectangle (pixels) and returns the painter's previous background colour.
QColor FillRectangle(QPainter* painter, int left, int top, int width, int height, const QColor& colour);
void Draw3DFrame(QPainter* painter, int left, int top, int width, int height, bool fill, bool sunken, const QColor& colour);
// Shrinks the rectangle's height or width to the proportions of size.
void FitToAspect(QRectF& rect, const QSizeF& size);
// The key of an INI file (the program's own when file is empty, one in the program's folder
// when it names no folder); the default when the file or key is missing. A number default gives
// a number.
QVariant ReadIniSetting(const QString& file, const QString& section, const QString& key, const QVariant& defaultValue);
// Printer, copies, colour, duplex, orientation, quality and paper from an INI section; each
// setting that cannot be applied is passed over.
void ApplyPrinterSettings(QPrinter& printer, const QString& iniFile, const QString& section);

}  // namespace KZ_DRAW_MOD
