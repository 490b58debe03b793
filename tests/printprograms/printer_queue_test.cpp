// Printing to a printer, not to a file: the invoice print class sends its page to the CUPS queue
// that KZPRN.INI names (a private scheduler with a PDF queue, started by the test command), and
// the job the queue printed is read back.
#include "printprograms/invoice/invoice_print.h"
#include "tests/printprograms/invoice_print_fixture.h"
#include "tests/harness/qt_print.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QThread>

using namespace invoicetest;
using kztest::boxes;

namespace {

using PrinterQueue = InvoicePrintDb;

// The PDF files the queue has written so far.
QStringList printedJobs(const QString& folder) {
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files, QDir::Time))
        if (f.size() > 0) out << f.absoluteFilePath();
    return out;
}

TEST_F(PrinterQueue, TheInvoiceGoesThroughTheQueue) {
    const QString queue = qEnvironmentVariable("KZ_TEST_CUPS_QUEUE");
    const QString out = qEnvironmentVariable("KZ_TEST_CUPS_OUT");
    ASSERT_FALSE(queue.isEmpty()) << "the test command starts the printer queue (ctest fixture cups_queue)";
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(queue))
        << QPrinterInfo::availablePrinterNames().join(", ").toStdString();
    const int before = int(printedJobs(out).size());

    addInvoice(42);
    handOver(42);
    usePrinter(queue);
    kzprint::InvoicePrint{kzprint::invoicePrintModel(1)};
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();
    EXPECT_EQ(printedFlag(42), QStringLiteral("SIM"));

    // The queue converts the job in its own time.
    QDeadlineTimer deadline(60000);
    QStringList jobs;
    while ((jobs = printedJobs(out)).size() <= before && !deadline.hasExpired()) QThread::msleep(100);
    ASSERT_GT(jobs.size(), before) << "the queue printed nothing into " << out.toStdString();
    QThread::msleep(300);  // the file is complete once the backend has closed it

    // The queue may turn the wide page to fit its paper; the text, laid out, reads as printed.
    QProcess text;
    text.start("pdftotext", {"-layout", jobs.first(), "-"});
    text.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split('\n');
    const auto lineOf = [&](const QString& t) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(t)) return i;
        return -1;
    };
    for (const char* t : {"Oficina Sao Jose Ltda", "JOSE DAVILA LTDA", "Manutencao de maquinas", "OFICINA SAO JOSE LTDA",
                          "00000042", "004321"})
        EXPECT_GE(lineOf(QString::fromLatin1(t)), 0) << t << lines.join('\n').toStdString();
    // Still on its grid: the taker's street two lines under the name, in the same column.
    const int name = lineOf("JOSE DAVILA LTDA"), street = lineOf("AV. BRASIL, 100");
    ASSERT_GE(name, 0);
    ASSERT_GE(street, 0);
    EXPECT_EQ(street - name, 2);
    EXPECT_EQ(lines[street].indexOf("AV. BRASIL"), lines[name].indexOf("JOSE DAVILA"));
}

}  // namespace
