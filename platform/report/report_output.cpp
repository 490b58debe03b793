#include "platform/report/report_output.h"

#include "platform/report/report_painter.h"

#include <QCoreApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace kzreport {

namespace {
// A long document makes the painting allocate and free a page's buffers a few thousand times.
// With the allocator's default padding each freed page's memory goes back to the system and is
// faulted in again for the next page, which doubles the time a long list takes; the heap is
// grown and kept in larger steps instead (once, for the rest of the run).
void keepHeapForPages() {
#ifdef __GLIBC__
    static const bool once = (mallopt(M_TOP_PAD, 64 * 1024 * 1024), true);
    Q_UNUSED(once);
#endif
}
}  // namespace

bool printerAvailable(const QString& printer, QString* error) {
    if (!pdfPathOf(printer).isEmpty()) return true;
    const QString name = printer.trimmed();
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (!info.isNull()) return true;
    if (error)
        *error = name.isEmpty() ? QStringLiteral("Nenhuma impressora está instalada.")
                                : QStringLiteral("Impressora não disponível: %1").arg(name);
    return false;
}

void setUpPrinter(QPrinter& printer, const Document& doc) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(doc.pageSize, doc.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setCopyCount(std::max(1, doc.printer.copies));
    printer.setColorMode(doc.printer.color == 2 ? QPrinter::Color : QPrinter::GrayScale);
    printer.setDuplex(doc.printer.duplex == 2   ? QPrinter::DuplexLongSide
                      : doc.printer.duplex == 3 ? QPrinter::DuplexShortSide
                                                : QPrinter::DuplexNone);
    printer.setDocName(doc.title);
    printer.setCreator(QCoreApplication::applicationName());
}

bool paintDocument(const Document& doc, QPrinter& printer) {
    if (doc.pages.empty()) return false;
    keepHeapForPages();
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    PagePainter pages(painter, doc);
    for (int i = 0; i < int(doc.pages.size()); ++i) {
        if (i > 0 && !printer.newPage()) return false;
        pages.paint(i);
    }
    return painter.end();
}

bool writePdf(const Document& doc, const QString& path, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(printer, doc);
    if (paintDocument(doc, printer)) return true;
    if (error) *error = doc.pages.empty() ? QStringLiteral("O documento não tem nenhuma página.")
                                          : QStringLiteral("Não é possível gravar o arquivo: %1").arg(path);
    return false;
}

bool printDocument(const Document& doc, QString* error) {
    const QString pdf = pdfPathOf(doc.printer.printer);
    if (!pdf.isEmpty()) return writePdf(doc, pdf, error);
    if (!printerAvailable(doc.printer.printer, error)) return false;
    const QString name = doc.printer.printer.trimmed();
    QPrinter printer(name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name),
                     QPrinter::HighResolution);
    setUpPrinter(printer, doc);
    if (paintDocument(doc, printer)) return true;
    if (error)
        *error = doc.pages.empty() ? QStringLiteral("O documento não tem nenhuma página.")
                                   : QStringLiteral("A impressora não pode imprimir: %1").arg(printer.printerName());
    return false;
}

}  // namespace kzreport
