#pragma once
// Reads a text-mode print job back from its PDF onto the character grid it was printed on: each
// word's position (pdftotext's boxes) turned into a line and a column of 8 by 17 units, so a test
// can say "this text stands on line 23 from column 5" of the form.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace {

struct GridText {
    int page = 0;  // from 0
    int line = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

struct PrintedGrid {
    int pages = 0;
    // Per page, per line, the characters laid at their columns.
    std::vector<std::map<int, QString>> lines;

    // The first place where the text stands, blanks between its words as printed.
    std::optional<GridText> find(const QString& text) const {
        for (int p = 0; p < int(lines.size()); ++p)
            for (const auto& [line, chars] : lines[size_t(p)]) {
                const int at = int(chars.indexOf(text));
                if (at >= 0) return GridText{p, line, at, at + int(text.size()) - 1};
            }
        return std::nullopt;
    }
    // The characters of one line of a page ("" when nothing stands there).
    QString at(int page, int line) const {
        if (page < 0 || page >= int(lines.size())) return {};
        const auto it = lines[size_t(page)].find(line);
        return it == lines[size_t(page)].end() ? QString() : it->second;
    }
    std::string dump() const {
        QString out;
        for (int p = 0; p < int(lines.size()); ++p)
            for (const auto& [line, chars] : lines[size_t(p)])
                out += QStringLiteral("\n%1:%2 |%3").arg(p).arg(line, 2).arg(chars);
        return out.toStdString();
    }
};

// linesPerPage: the grid's lines (17 units each); cells are 8 units wide; 96 units an inch.
inline PrintedGrid readPrintedGrid(const QString& pdf, int linesPerPage) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    PrintedGrid grid;
    static const QRegularExpression pageRx(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRx(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    double column = 6, line = 12.75;
    int pos = 0;
    for (;;) {
        const auto pm = pageRx.match(html, pos);
        const auto wm = wordRx.match(html, pos);
        if (!pm.hasMatch() && !wm.hasMatch()) break;
        if (pm.hasMatch() && (!wm.hasMatch() || pm.capturedStart() < wm.capturedStart())) {
            // The grid is scaled down when it is taller than the paper.
            const double height = pm.captured(2).toDouble();
            const double gridHeight = linesPerPage * 17 * 0.75;
            const double scale = gridHeight > height ? height / gridHeight : 1.0;
            column = 8 * 0.75 * scale;
            line = 17 * 0.75 * scale;
            grid.lines.emplace_back();
            ++grid.pages;
            pos = int(pm.capturedEnd());
            continue;
        }
        QString word = wm.captured(5);
        word.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        word.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const int l = int(wm.captured(2).toDouble() / line + 0.5);
        const int c = int(wm.captured(1).toDouble() / column + 0.5);
        QString& chars = grid.lines.back()[l];
        if (chars.size() < c + word.size()) chars = chars.leftJustified(c + int(word.size()), QLatin1Char(' '));
        chars.replace(c, word.size(), word);
        pos = int(wm.capturedEnd());
    }
    return grid;
}

}  // namespace
