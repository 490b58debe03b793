#pragma once
// Reports in tests: the preview a report opened, saved as PDF and read back page by page.
#include "runtime/reports/kz_rpreview.h"
#include "tests/harness/kztest.h"
#include "tests/harness/pdf.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <functional>

namespace kztest {

// The preview that is shown; null when none is.
inline KzPreview* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible()) return p;
    return nullptr;
}

inline void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<KzPreview*>(w)) w->close();
    settle(2);
}

// The text of each page of the preview that is shown, saved as pdf (a path in a test's own
// folder); the preview is closed afterwards. Empty when no preview is shown.
inline QStringList previewPages(const QString& pdf) {
    KzPreview* p = shownPreview();
    if (!p) return {};
    EXPECT_TRUE(p->saveAsPdf(pdf));
    closePreviews();
    QStringList pages;
    for (int i = 1, n = pdfPages(pdf); i <= n; ++i) pages << pdfText(pdf, i);
    return pages;
}

}  // namespace kztest
