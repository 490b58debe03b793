/*
 * Keeps the printer settings in an ini section and answers the measuring and look-up questions
 * about a recorded document. Values read from the file are forced into range, so the rest of the
 * program gets usable codes whatever the file holds, while writing stores them as given. Sizes
 * come out in report units, and the text-grid scale is derived from the oriented page height.
 */
#include "platform/report/report_document.h"

#include "platform/files/small_file.h"
#include "platform/ini/ini_file.h"

#include <QStringList>

namespace kzreport {
namespace {

const QString Section = QStringLiteral("Printer");

struct Paper {
    int code;
    QPageSize::PageSizeId id;
};
constexpr Paper Papers[] = {
    {9, QPageSize::A4}, {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3}, {11, QPageSize::A5},
};

// An absent key reads as an empty text, which fails the conversion just as a non-numeric value
// does, so both give the fallback.
int readInt(const QByteArray& settings, const QString& key, int fallback) {
    bool ok = false;
    const int v = kzplat::iniString(settings, Section, key, QString()).toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace

QPageSize pageSizeForCode(int code) {
    for (const auto& p : Papers)
        if (p.code == code) return QPageSize(p.id);
    return QPageSize();
}

std::vector<int> knownPaperCodes() {
    std::vector<int> out;
    for (const auto& p : Papers) out.push_back(p.code);
    return out;
}

PrinterSettings readPrinterSettings(const QString& file, QString* refusal) {
    // Read once for all its keys, so that every key comes from one and the same file.
    const kzplat::SmallFile read = kzplat::readSmallFile(file);
    if (refusal) *refusal = kzplat::smallFileRefusal(read);
    const QByteArray& settings = read.content;
    PrinterSettings s;
    s.printer = kzplat::iniString(settings, Section, QStringLiteral("Name"), QString());
    s.paperSize = readInt(settings, QStringLiteral("PaperSize"), s.paperSize);
    // An unknown paper code goes back to the default, 9 (A4).
    if (!pageSizeForCode(s.paperSize).isValid()) s.paperSize = PrinterSettings{}.paperSize;
    s.orientation = readInt(settings, QStringLiteral("Orientation"), s.orientation) == 2 ? 2 : 1;
    // Clamped instead of replaced by the default: 0 becomes 1 and 5000 becomes 999.
    s.copies = qBound(1, readInt(settings, QStringLiteral("Copies"), s.copies), 999);
    s.color = readInt(settings, QStringLiteral("Color"), s.color) == 2 ? 2 : 1;
    const int duplex = readInt(settings, QStringLiteral("Duplex"), s.duplex);
    s.duplex = duplex >= 1 && duplex <= 3 ? duplex : 1;
    return s;
}

bool writePrinterSettings(const QString& file, const PrinterSettings& s) {
    const std::pair<QString, QString> entries[] = {
        {QStringLiteral("Name"), s.printer},
        {QStringLiteral("PaperSize"), QString::number(s.paperSize)},
        {QStringLiteral("Orientation"), QString::number(s.orientation)},
        {QStringLiteral("Copies"), QString::number(s.copies)},
        {QStringLiteral("Color"), QString::number(s.color)},
        {QStringLiteral("Duplex"), QString::number(s.duplex)},
    };
    // Stops at the first key that cannot be written; the later ones are not tried.
    for (const auto& [key, value] : entries)
        if (!kzplat::writeIniString(file, Section, key, value)) return false;
    return true;
}

QString pdfPathOf(const QString& printer) {
    const QString t = printer.trimmed();
    // The prefix matches in any case and blanks around the path are dropped: " PDF: /tmp/a.pdf"
    // gives "/tmp/a.pdf".
    return t.startsWith(QLatin1String("pdf:"), Qt::CaseInsensitive) ? t.mid(4).trimmed() : QString();
}

QSizeF Document::pageSizeUnits() const {
    QSizeF pts = pageSize.isValid() ? pageSize.sizePoints() : QPageSize(QPageSize::A4).sizePoints();
    if (orientation == QPageLayout::Landscape) pts.transpose();
    // Points are 72 to the inch, so A4 at 595 x 842 points becomes about 793 x 1123 units.
    return pts * (UnitsPerInch / 72.0);
}

double Document::contentScale() const {
    if (!isTextMode()) return 1.0;
    const double gridHeight = double(grid.lines) * grid.lineHeight;
    const double height = pageSizeUnits().height();
    // Only the height counts. On upright A4, 66 lines of 18 units need 1188, so the scale is about
    // 1123 / 1188 = 0.945; 60 lines need 1080 and stay at 1.
    return gridHeight > height ? height / gridHeight : 1.0;
}

int Document::styleIndex(const TextStyle& style) {
    // Tries the style of the previous call before searching the list. The remembered index is not
    // checked against the list's size, so styles must not be removed once this has been used.
    if (m_lastStyle >= 0 && styles[size_t(m_lastStyle)] == style) return m_lastStyle;
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i] == style) return m_lastStyle = int(i);
    styles.push_back(style);
    return m_lastStyle = int(styles.size() - 1);
}

QStringList Document::texts(int page) const {
    QStringList out;
    if (page < 0 || page >= int(pages.size())) return out;
    for (const Op& op : pages[size_t(page)].ops)
        if (const auto* t = std::get_if<TextOp>(&op)) out << t->text;
    return out;
}

}  // namespace kzreport
