#pragma once
// The report preview in tests: the visible preview, closing every preview, and the pages of the
// one open now read back as text through a PDF.
#include "runtime/reports/kz_rpreview.h"
#include "tests/harness/kztest.h"
#include "tests/harness/pdf.h"

#include <QApplication>
#include <QDir>

namespace kztest {

inline KzPreview* visiblePreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible()) return p;
    return nullptr;
}
inline void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<KzPreview*>(w)) w->close();
    settle(2);
}
// The pages of the preview open now, one entry a page, saved as pdfPath and read back; the
// previews are closed. None when no preview is open.
inline QStringList previewPagesAsText(const QString& pdfPath) {
    settle(1);
    KzPreview* p = visiblePreview();
    if (!p) return {};
    EXPECT_TRUE(p->saveAsPdf(pdfPath));
    closePreviews();
    QStringList result;
    for (int i = 1, n = pdfPages(pdfPath); i <= n; ++i) result << pdfText(pdfPath, i);
    return result;
}

}  // namespace kztest
