#pragma once
// Reading a PDF file back in tests: its pages, their size and their text (poppler's tools).
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kztest {

// What the program writes on its standard output.
inline QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
// The number of pages; -1 when the file is no PDF.
inline int pdfPages(const QString& pdf) {
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(runTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
// "595.276 x 841.89" (points).
inline QString pdfPageSize(const QString& pdf) {
    const auto m = QRegularExpression("Page size:\\s+([0-9.]+ x [0-9.]+)").match(runTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1) : QString();
}
// The text of one page (1-based), laid out as on the page.
inline QString pdfText(const QString& pdf, int page) {
    return runTool("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

}  // namespace kztest
