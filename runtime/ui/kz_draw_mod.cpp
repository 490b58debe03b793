/*
 * Draws report elements through two painters, one for the printer and one for the screen, and
 * writes the HTML form of a report line by line to a temporary file. Callers bind the painters
 * first; the drawing functions that take a target name look theirs up by that name, convert twips
 * to device units and draw. Font and colour state is shared in one record and fill state in one
 * slot, whichever target is in use. An HTML page is written in order: frame part 0, the style
 * lines, part 1, the texts, part 2, then the file is closed. Printer choices come from an INI
 * section.
 */
#include "runtime/ui/kz_draw_mod.h"

#include "platform/ini/ini_file.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/text/kz_stdfu_misc.h"

#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>
#include <memory>

namespace KZ_DRAW_MOD {

// One record serves both targets. SetDrawFont compares against it and not against the painter, so
// after a change of target it should first be read from the new one with keep.
DrawAttributes Attributes;

namespace {

// Neither painter is owned here. The caller keeps a bound painter alive while it is in use and
// binds null, or another one, before it goes away.
QPainter* printerPainter = nullptr;
QPainter* screenPainter = nullptr;
// A non-null pointer means the file is open; the name outlives it, so the finished file can still
// be found after closing.
std::unique_ptr<QFile> output;
QString outputName;

struct KeptFill {
    QBrush brush;
    qreal lineWidth = 1;
};
// A single slot, not a stack: a second save overwrites the first, and DrawLineOrBox makes such a
// save on its own.
KeptFill kept;

// Device units per twip of the painter's device.
double unitsPerTwip(QPainter* p) {
    // Gives 1/15 at 96 dpi, so 1440 twips become 96 units. The horizontal resolution also scales y
    // in at().
    const int dpi = p && p->device() ? p->device()->logicalDpiX() : 96;
    return dpi / 1440.0;
}

QPointF at(QPainter* p, double x, double y) { return QPointF(x * unitsPerTwip(p), y * unitsPerTwip(p)); }

// Measures with the metrics of the painter's device and converts back, so the result compares
// directly with layout widths in twips.
double textWidthTwips(QPainter* p, const QString& text) {
    return QFontMetricsF(p->font(), p->device()).horizontalAdvance(text) / unitsPerTwip(p);
}

double lineHeightTwips(QPainter* p) { return QFontMetricsF(p->font(), p->device()).height() / unitsPerTwip(p); }

}  // namespace

void BindPrinter(QPainter* painter) { printerPainter = painter; }
void BindScreen(QPainter* painter) { screenPainter = painter; }

QPainter* Target(const QString& target) {
    // The comparison is exact, so "prn" or an empty name means the screen. Callers use the result
    // without testing it and so depend on raiseError not returning.
    QPainter* p = target == QLatin1String("PRN") ? printerPainter : screenPainter;
    if (!p) kz::raiseError(91, QStringLiteral("Object variable or With block variable not set"));
    return p;
}

// ---- the output file -------------------------------------------------------------------------

int OpenOutputFile() {
    // Opens on first use; later calls find the file open and change nothing. After CloseOutputFile
    // the next write starts a new file under a new name.
    if (!output) {
        outputName = kz_stdfu_mod::MakeTempFileName();
        auto f = std::make_unique<QFile>(outputName);
        if (!f->open(QIODevice::Append | QIODevice::Text))
            kz::raiseError(75, QStringLiteral("Path/File access error"));
        // Done after opening, because it is the open that creates the file whose access is
        // narrowed to its owner.
        f->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Handed over last, so a file that failed to open is never taken for the current one.
        output = std::move(f);
    }
    return 1;
}

void WriteOutputLine(const QString& text) {
    OpenOutputFile();
    output->write(text.toUtf8());
    output->write("\n");
}

// Destroying the QFile flushes and closes it; with no file open this does nothing.
void CloseOutputFile() { output.reset(); }

QString OutputFileName() { return outputName; }

void PrintLineToDevice(const QString&) { kz::raiseError(kz::err::PathNotFound, QStringLiteral("Path not found")); }

void WriteHtmlFrame(int part, const QString& title) {
    switch (part) {
    case 0:
        // Leaves the style block open, so the WriteHtmlStyle lines must follow before part 1
        // closes it.
        for (const char* line : {"", "<HTML>", "<BODY BGCOLOR=\"#FFFFFF\">", "", "<HEAD>", "<STYLE TYPE=\"text/css\">", "<!--"})
            WriteOutputLine(QString::fromLatin1(line));
        break;
    case 1:
        WriteOutputLine(QString());
        WriteOutputLine(QStringLiteral("--></STYLE>"));
        WriteOutputLine(QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>"));
        WriteOutputLine(QStringLiteral("</HEAD>"));
        WriteOutputLine(QStringLiteral("<P CLAss=hide>"));
        WriteOutputLine(QStringLiteral("<BODY>"));
        break;
    case 2:
        WriteOutputLine(QStringLiteral("</BODY>"));
        WriteOutputLine(QStringLiteral("</HTML>"));
        WriteOutputLine(QString());
        break;
    default:
        break;
    }
}

void WriteHtmlStyle(const QString& name, const QString& face, double size, bool bold, bool italic, bool underline,
                    bool strike, const QString& foreColor, const QString& backColor) {
    // The name becomes an ID selector and matches the id given to WriteHtmlText. Colours come as
    // bare hex digits: bold 10 point Arial gives "font: bold 10pt Arial; color: #" followed by the
    // digits.
    QString line = QStringLiteral("#") + name + QStringLiteral(" { font: ");
    if (bold) line += QStringLiteral("bold ");
    if (italic) line += QStringLiteral("italic ");
    if (underline) line += QStringLiteral("underline ");
    if (strike) line += QStringLiteral("strike ");
    line += QString::number(size) + QStringLiteral("pt ") + face + QStringLiteral("; color: #") + foreColor +
            QStringLiteral("; background-color:#") + backColor + QStringLiteral("; }");
    WriteOutputLine(line);
}

void WriteHtmlText(const QString& id, int left, int top, const QString& text, int offset, int borderWidth) {
    // The outer span carries the position and border, the inner one the ID that picks up the
    // style. A top of 100 with offset 20 is written as 120 px.
    QString style = QStringLiteral("position: absolute; top: ") + QString::number(top + offset) +
                    QStringLiteral(" px; left: ") + QString::number(left) + QStringLiteral(" px; ");
    if (borderWidth >= 1)
        style += QStringLiteral("border-style: solid; border-width: ") + QString::number(borderWidth) + QStringLiteral("px;");
    WriteOutputLine(QStringLiteral("<P><SPAN STYLE=\"") + style + QStringLiteral("\"><SPAN ID=\"") + id +
                    QStringLiteral("\">") + text + QStringLiteral("</SPAN></SPAN>"));
}

// ---- drawing -----------------------------------------------------------------------------------

void ResolveFont(QPainter* painter, DrawAttributes& record) {
    // QFontInfo describes the font that was matched, which can differ from the one requested in
    // the painter's QFont.
    const QFontInfo info(painter->font());
    record.fontName = info.family();
    record.bold = info.weight() > QFont::Medium;
    record.italic = info.italic();
    record.underline = info.underline();
}

void SetDrawFont(const QString& target, bool keep, const QString& face, double size, bool bold, bool italic,
                 bool underline, bool strike, const QColor& foreColor, const QColor& fillColor, int fillStyle) {
    QPainter* p = Target(target);
    // With keep the painter is only read, and the remaining arguments are ignored.
    if (keep) {
        const QFont f = p->font();
        Attributes.fontName = f.family();
        Attributes.fontSize = f.pointSizeF();
        Attributes.bold = f.bold();
        Attributes.italic = f.italic();
        Attributes.underline = f.underline();
        Attributes.strike = f.strikeOut();
        Attributes.foreColor = p->pen().color();
        Attributes.fillColor = p->brush().color();
        Attributes.fillStyle = p->brush().style() == Qt::NoBrush ? 1 : 0;
        return;
    }
    QFont f = p->font();
    // A new face or size makes every font attribute be set again; otherwise those equal to the
    // record are left alone.
    const bool all = face != Attributes.fontName || size != Attributes.fontSize;
    if (all || face != Attributes.fontName) f.setFamily(face);
    // A size of zero or less keeps the painter's current size.
    if (all || size != Attributes.fontSize) f.setPointSizeF(size > 0 ? size : f.pointSizeF());
    if (all || bold != Attributes.bold) f.setBold(bold);
    if (all || italic != Attributes.italic) f.setItalic(italic);
    if (all || underline != Attributes.underline) f.setUnderline(underline);
    if (all || strike != Attributes.strike) f.setStrikeOut(strike);
    p->setFont(f);
    QPen pen = p->pen();
    pen.setColor(foreColor);
    p->setPen(pen);
    p->setBackground(fillColor);
    // Opaque mode paints the fill colour behind the text; transparent mode lets what is underneath
    // show through.
    p->setBackgroundMode(fillStyle == 0 ? Qt::OpaqueMode : Qt::TransparentMode);
    // Records the request first; ResolveFont then overwrites the face, bold, italic and underline.
    // If the face was substituted, asking for it again counts as a change and sets everything
    // anew.
    Attributes = {face, size, bold, italic, underline, strike, foreColor, fillColor, fillStyle};
    // The face really used when the one asked for is not installed.
    ResolveFont(p, Attributes);
}

void SaveFillAttributes(int mode, const QString& target) {
    QPainter* p = Target(target);
    if (mode == -1) {
        kept = {p->brush(), p->pen().widthF()};
    } else {
        // Restores brush and line width but not the pen colour, which stays as the last drawing
        // set it. Without an earlier save this gives no brush and width 1.
        p->setBrush(kept.brush);
        QPen pen = p->pen();
        pen.setWidthF(kept.lineWidth);
        p->setPen(pen);
    }
}

void DrawLineOrBox(const QString& target, double x1, double y1, double x2, double y2, int lineWidth, int fillStyle,
                   const QColor& fillColor, const QColor& color, bool box, bool fill) {
    QPainter* p = Target(target);
    SaveFillAttributes(-1, target);
    QPen pen(color);
    // The width is in device units, not twips; zero or less keeps the painter's present width.
    pen.setWidthF(lineWidth > 0 ? lineWidth : p->pen().widthF());
    p->setPen(pen);
    const QPointF a = at(p, x1, y1), b = at(p, x2, y2);
    if (!box) {
        p->drawLine(a, b);
    } else {
        // A filled box takes fillColor when fillStyle is 0 and the line colour otherwise; an
        // unfilled box leaves its inside untouched.
        p->setBrush(fill ? (fillStyle == 0 ? QBrush(fillColor) : QBrush(color)) : QBrush(Qt::NoBrush));
        // Normalizing lets the two corners come in any order.
        p->drawRect(QRectF(a, b).normalized());
    }
    SaveFillAttributes(0, target);
}

// Note that y comes before x here, unlike in the other drawing functions.
void DrawTextAt(const QString& target, double y, double x, const QString& text, int alignment, double xOffset,
                double yOffset, double width) {
    QPainter* p = Target(target);
    double left = x + xOffset;
    // For a width of 2000 and a text of 800 the spare is 1200: right alignment shifts by 1200,
    // centring by 600. A text wider than the width gives a negative spare and starts further left.
    const double spare = width - textWidthTwips(p, text);
    if (alignment == 1) left += spare;
    else if (alignment == 2) left += spare / 2;
    const QFontMetricsF m(p->font(), p->device());
    const QPointF origin = at(p, left, y + yOffset);
    // drawText places the baseline, so the ascent, already in device units, is added to make y the
    // top of the line.
    p->drawText(QPointF(origin.x(), origin.y() + m.ascent()), text);
}

bool FitsWidth(const QString& target, const QString& text, int length, double width) {
    // Keeps a margin of 15 twips, one pixel at 96 dpi: a width of 1000 takes text narrower than
    // 985.
    return textWidthTwips(Target(target), text.left(length)) < width - 15;
}

void SplitTextToWidth(const QString& target, const QString& text, double width, QString& line, QString& rest) {
    // A carriage return ends the line, with or without a line feed after it; a line feed alone
    // does not.
    const int cr = static_cast<int>(text.indexOf(QLatin1Char('\r')));
    QString first = cr >= 0 ? text.left(cr) : text;
    QString after = cr >= 0 ? text.mid(cr + 1) : QString();
    if (after.startsWith(QLatin1Char('\n'))) after.remove(0, 1);
    if (!FitsWidth(target, first, static_cast<int>(first.size()), width)) {
        // The last blank at which it fits; a word that does not fit alone is cut where it fits.
        int cut = -1;
        // Searches backwards for the longest fit, measuring the text before the blank. In "one two
        // three", if "one two" fits, the cut is 7 and "three" remains. Stopping above 0 avoids an
        // empty line.
        for (int i = static_cast<int>(first.size()) - 1; i > 0; --i) {
            if (first[i] == QLatin1Char(' ') && FitsWidth(target, first, i, width)) {
                cut = i;
                break;
            }
        }
        if (cut < 0) {
            // Starts at one character even if that does not fit, so every cut shortens the text
            // and DrawWrappedText comes to an end.
            cut = 1;
            while (cut < first.size() && FitsWidth(target, first, cut + 1, width)) ++cut;
        }
        // Puts the line break back before the text that followed it, so the next call still breaks
        // there.
        after = first.mid(cut) + (cr >= 0 ? QStringLiteral("\r\n") + after : QString());
        first = first.left(cut);
    }
    line = first;
    // Trimming removes the blank at the cut, and also any empty lines that come next.
    rest = after.trimmed();
}

void DrawWrappedText(const QString& target, double x, double y, const QString& text, int alignment, double width,
                     double height) {
    QPainter* p = Target(target);
    QString rest = text.trimmed();
    double top = y;
    const double step = lineHeightTwips(p);
    // A line is drawn if its top lies inside the height, so the last may reach below it: height
    // 500 with a step of 240 draws at 0, 240 and 480.
    while (!rest.isEmpty() && top < y + height) {
        QString line;
        // The variable rest is both input and output; this works because the split copies its text
        // before assigning its results.
        SplitTextToWidth(target, rest, width, line, rest);
        DrawTextAt(target, top, x, line, alignment, 0, 0, width);
        top += step;
    }
}

void DrawPictureFile(const QString& target, double x, double y, const QString& pictureFile, double xOffset,
                     double yOffset, double width, double height) {
    const QString path = QString(pictureFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tested before Target, so a missing picture raises no error even when no painter is bound.
    if (!QFileInfo(path).isFile()) return;
    QImage picture;
    if (!picture.load(path)) return;
    QPainter* p = Target(target);
    const QPointF a = at(p, x + xOffset, y + yOffset);
    const double u = unitsPerTwip(p);
    // Stretches the picture to the given size without keeping its proportions.
    p->drawImage(QRectF(a, QSizeF(width * u, height * u)), picture);
}

QColor FillRectangle(QPainter* painter, int left, int top, int width, int height, const QColor& colour) {
    const QColor previous = painter->background().color();
    painter->fillRect(QRect(left, top, width, height), colour);
    return previous;
}

void Draw3DFrame(QPainter* painter, int left, int top, int width, int height, bool fill, bool sunken, const QColor& colour) {
    // The arguments are twips, turned into whole pixels; the lower limit of 1 prevents a division
    // by zero.
    const int tx = std::max<int>(1, KZ_AXFUN::TwipsPerPixelX), ty = std::max<int>(1, KZ_AXFUN::TwipsPerPixelY);
    const QRect r(left / tx, top / ty, width / tx, height / ty);
    if (fill) painter->fillRect(r, colour);
    const QColor grey(128, 128, 128), white(255, 255, 255), inner = sunken ? QColor(0, 0, 0) : QColor(192, 192, 192);
    const QColor topLeft = sunken ? grey : white, bottomRight = sunken ? white : grey;
    painter->setPen(topLeft);
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the top right and bottom left corners take this colour.
    painter->setPen(bottomRight);
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->setPen(inner);
    const QRect in = r.adjusted(1, 1, -1, -1);
    painter->drawLine(in.topLeft(), in.topRight());
    painter->drawLine(in.topLeft(), in.bottomLeft());
}

void FitToAspect(QRectF& rect, const QSizeF& size) {
    if (size.width() <= 0 || size.height() <= 0 || rect.width() <= 0 || rect.height() <= 0) return;
    const double want = size.width() / size.height();
    // The top left corner stays put. For a square size, 400 by 200 becomes 200 by 200 by width,
    // and 200 by 400 becomes 200 by 200 by height.
    if (rect.width() / rect.height() > want) rect.setWidth(rect.height() * want);
    else rect.setHeight(rect.width() / want);
}

QVariant ReadIniSetting(const QString& file, const QString& section, const QString& key, const QVariant& defaultValue) {
    QString path = file;
    if (path.isEmpty())
        path = kz_stdfu_mod::ProgramFolder() + QLatin1Char('/') + kz_stdfu_mod::ProgramName() + QStringLiteral(".ini");
    else if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
        path = kz_stdfu_mod::ProgramFolder() + QLatin1Char('/') + path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Returns the default in its own type, whereas a number read below comes back as 16-bit.
    if (!QFileInfo(path).isFile()) return defaultValue;
    const QString value = kzplat::readIniString(path, section, key, defaultValue.toString(), 255);
    // Any default that is not a QString asks for a number; text that is not a whole number gives
    // 0.
    if (defaultValue.typeId() != QMetaType::QString) return QVariant::fromValue<int16_t>(static_cast<int16_t>(value.toInt()));
    return value;
}

void ApplyPrinterSettings(QPrinter& printer, const QString& iniFile, const QString& section) {
    auto read = [&](const char* key) { return kzplat::readIniString(iniFile, section, QString::fromLatin1(key), QString()); };
    const QString name = read("Printer");
    // The printer is chosen first so that the settings below go to it; a name matching none keeps
    // the current printer.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        if (info.printerName().compare(name, Qt::CaseInsensitive) == 0) {
            printer.setPrinterName(info.printerName());
            break;
        }
    }
    // Conversion clears ok for text that is not a number, and that setting is then left as the
    // printer has it.
    bool ok = false;
    const int copies = read("Copies").toInt(&ok);
    if (ok && copies > 0) printer.setCopyCount(copies);
    const int color = read("Color").toInt(&ok);
    if (ok) printer.setColorMode(color == 2 ? QPrinter::Color : QPrinter::GrayScale);
    const int duplex = read("Duplex").toInt(&ok);
    if (ok) printer.setDuplex(duplex == 2 ? QPrinter::DuplexLongSide : duplex == 3 ? QPrinter::DuplexShortSide : QPrinter::DuplexNone);
    const int orientation = read("Orientation").toInt(&ok);
    if (ok) printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const int quality = read("PrintQuality").toInt(&ok);
    if (ok && quality > 0) printer.setResolution(quality);
    const int paper = read("PaperSize").toInt(&ok);
    if (ok && paper == 256) {
        // A paper of its own: length and width in tenths of a millimetre.
        const double w = read("PaperWidth").toDouble() / 10, h = read("PaperLength").toDouble() / 10;
        // Both sides are needed: 2100 and 2970 give 210 by 297 mm.
        if (w > 0 && h > 0) printer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
    } else if (ok && paper > 0) {
        // The number is taken as a Windows paper code; an unknown one gives an invalid size and is
        // passed over.
        const QPageSize size(QPageSize::id(paper));
        if (size.isValid()) printer.setPageSize(size);
    }
}

}  // namespace KZ_DRAW_MOD
