// A long report to PDF through the report layer (the report object records the pages, the layer
// paints them through QPrinter) against the same drawing done directly with QPdfWriter and
// QPainter, in the same run: 1,000 A4 pages of 60 text lines each.
//   report_pdf [--smoke] [--pages N] [--keep FOLDER]
#include "platform/qt/app_setup.h"
#include "runtime/reports/kz_rview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Must stay below 100 for lineText to give each line its own amount.
constexpr int Lines = 60;
// Units of 1/96 inch. The last of the 60 lines starts at 60 + 17 * 59 = 1063 and ends at 1076,
// within the 1123 units of an A4 page.
constexpr int Top = 60, Step = 17, Left = 40, Right = 754;

QString lineText(int page, int line) {
    return QStringLiteral("%1.%2  Contribuinte de exemplo, Razão Social Ltda  12.345.678/0001-90  R$ %3,00")
        .arg(page, 4, 10, QLatin1Char('0'))
        .arg(line, 2, 10, QLatin1Char('0'))
        .arg(page * 100 + line);
}

double throughLayer(const QString& pdf, int pages) {
    QElapsedTimer t;
    t.start();
    KZRView::KZAttris("", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    KZ_RPRIN_MOD::SetReportLanguage("por");
    int32_t x = 96, y = 96;
    // The "pdf:" in front of the path asks for a file instead of a printer. This comes before the
    // document name and the first page.
    KZRView::KZPrintInit(0, x, y, "", "", "pdf:" + pdf, 2, 1, 9, 16838, 11906, 0, 1, 1, 0, 1, 1);
    KZRView::KZSetDocName("Benchmark");
    for (int p = 0; p < pages; ++p) {
        KZRView::KZNewPage();
        // Set again on each page, as direct does with its font and pen, so both sides pay for it
        // equally often.
        KZRView::KZAttris("Courier New", 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255);
        for (int l = 0; l < Lines; ++l)
            KZRView::KZDrawText(lineText(p, l), Left, Top + Step * l, Right, Top + Step * l + 13, 256);
    }
    KZRView::KZEndPage();
    KZRView::KZEndDocument();
    // The clock is read only after the document and the printer are closed, so the writing of the
    // file is included.
    KZRView::KZEndPrinter();
    return t.elapsed() / 1000.0;
}

double direct(const QString& pdf, int pages) {
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(pdf);
    // Set before the painter starts, because the scale s depends on it: 1200 / 96 = 12.5, so the
    // left edge of 40 becomes 500 device units.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QStringLiteral("Benchmark"));
    QPainter painter(&writer);
    const double s = writer.resolution() / 96.0;
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSizeF(10);
    for (int p = 0; p < pages; ++p) {
        // The writer already has its first page when painting begins; a newPage for page 0 would
        // leave a blank sheet in front.
        if (p > 0) writer.newPage();
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int l = 0; l < Lines; ++l)
            painter.drawText(QRectF(Left * s, (Top + Step * l) * s, (Right - Left) * s, 13 * s),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, lineText(p, l));
    }
    // Finishes the PDF, so it must come before the time is read.
    painter.end();
    return t.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("report_pdf"));
    const QStringList args = app.arguments();
    int pages = args.contains("--smoke") ? 3 : 1000;
    // An explicit page count overrides the one from --smoke. The option is ignored when no value
    // follows it.
    if (const int i = args.indexOf("--pages"); i > 0 && i + 1 < args.size()) pages = args[i + 1].toInt();
    QTemporaryDir tmp;
    QString dir = tmp.path();
    // Without --keep the files go into the temporary folder, which is deleted when main ends.
    if (const int i = args.indexOf("--keep"); i > 0 && i + 1 < args.size()) dir = args[i + 1];
    QDir().mkpath(dir);
    const QString a = dir + "/layer.pdf", b = dir + "/direct.pdf";

    // One warm-up round each, so fonts and plug-ins are loaded before the clock runs.
    throughLayer(a, 1);
    direct(b, 1);
    // Writes over the one-page files of the warm-up, so the sizes printed below belong to the
    // timed runs.
    const double tLayer = throughLayer(a, pages);
    const double tDirect = direct(b, pages);
    std::printf("pages %d x %d lines to PDF\n", pages, Lines);
    std::printf("  through the report layer : %7.3f s  (%lld bytes)\n", tLayer, QFileInfo(a).size());
    std::printf("  direct QPdfWriter        : %7.3f s  (%lld bytes)\n", tDirect, QFileInfo(b).size());
    std::printf("  ratio                    : %7.2fx\n", tDirect > 0 ? tLayer / tDirect : 0.0);
    // A missing file also has size 0 here, so the exit code reports a failure on either side.
    return QFileInfo(a).size() > 0 && QFileInfo(b).size() > 0 ? 0 : 1;
}
