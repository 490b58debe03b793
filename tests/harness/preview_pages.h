#pragma once
// A report run to its preview, saved as PDF and read back as text: one entry a page.
#include "runtime/reports/kz_rpreview.h"
#include "tests/harness/kztest.h"
#include "tests/harness/pdf.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace kztest {

inline KzPreview* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible()) return p;
    return nullptr;
}

inline void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<KzPreview*>(w)) w->close();
    settle(2);
}

// Runs the report, saves its preview as a PDF in dir and closes it; no entry when no preview
// opened.
inline QStringList previewPages(const std::function<void()>& report, const QTemporaryDir& dir) {
    static int count = 0;
    report();
    settle(1);
    KzPreview* p = openPreview();
    if (!p) return {};
    const QString pdf = dir.filePath(QStringLiteral("preview%1.pdf").arg(++count));
    if (!p->saveAsPdf(pdf)) return {};
    closePreviews();
    QStringList result;
    for (int i = 1, n = pdfPages(pdf); i <= n; ++i) result << pdfText(pdf, i);
    return result;
}

// The lines of a page's text that match the pattern.
inline int matchingLines(const QString& page, const QString& pattern) {
    return int(page.split('\n').filter(QRegularExpression(pattern)).size());
}

}  // namespace kztest
