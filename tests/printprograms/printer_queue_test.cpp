// Printing to a printer, not to a file: the invoice print class sends its page to the CUPS queue
// that KZPRN.INI names (a private scheduler with a PDF queue, started by the test command), and
// the job the queue printed is read back; the form print program, run under a clerk's own user
// with that queue as the system's default printer, prints only where its settings say.
#include "platform/files/exclusive_file.h"
#include "printprograms/invoice/invoice_print.h"
#include "tests/harness/unprivileged.h"
#include "tests/printprograms/form_print_fixture.h"
#include "tests/printprograms/invoice_print_fixture.h"
#include "tests/printprograms/print_child.h"
#include "tests/harness/qt_print.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

// The PDF files of the queue once it has written more than before of them (a minute at most:
// the queue converts a job in its own time), newest first.
QStringList printedJobsAfter(const QString& folder, int before) {
    QDeadlineTimer deadline(60000);
    QStringList jobs;
    while ((jobs = printedJobs(folder)).size() <= before && !deadline.hasExpired()) QThread::msleep(100);
    if (jobs.size() > before) QThread::msleep(300);  // the file is complete once the backend has closed it
    return jobs;
}

// Every job the scheduler has taken for the queue, waiting, printing or done, one a line.
QStringList queuedJobs(const QString& queue) {
    QProcess lpstat;
    lpstat.start("lpstat", {"-W", "all", "-o", queue});
    lpstat.waitForFinished(30000);
    return QString::fromUtf8(lpstat.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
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

    const QStringList jobs = printedJobsAfter(out, before);
    ASSERT_GT(jobs.size(), before) << "the queue printed nothing into " << out.toStdString();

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

class FormsThroughTheQueue : public formtest::FormDb {
protected:
    // The environment of a print program run as the clerk's own user (nobody when the tests run
    // as root), which must reach the test database from the working folder as the clerk's
    // programs do: the server's socket is linked into the working folder (the server's socket
    // folder stays its owner's alone) and the password is in a password file of the clerk's own.
    QProcessEnvironment clerkEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir.path());
        env.remove("XDG_RUNTIME_DIR");
        if (!kztest::runningAsRoot()) return env;
        const QDir server(qEnvironmentVariable("PGHOST"));
        const QString sockets = m_dir.filePath("sock");
        EXPECT_TRUE(QDir().mkpath(sockets));
        for (const QString& name : server.entryList({".s.PGSQL.*"}, QDir::System | QDir::Hidden | QDir::Files)) {
            if (name.endsWith(".lock")) continue;
            EXPECT_EQ(::link(QFile::encodeName(server.filePath(name)).constData(),
                             QFile::encodeName(QDir(sockets).filePath(name)).constData()),
                      0)
                << name.toStdString() << ": " << std::strerror(errno);
        }
        QFile adminPasswords(qEnvironmentVariable("PGPASSFILE"));
        EXPECT_TRUE(adminPasswords.open(QIODevice::ReadOnly));
        const QByteArray password = adminPasswords.readLine().trimmed().split(':').last();
        const QString passfile = m_dir.filePath("pgpass");
        QFile own(passfile);
        EXPECT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("*:*:*:*:" + password + "\n");
        own.close();
        own.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        env.insert("PGHOST", sockets);
        env.insert("PGPASSFILE", passfile);
        return env;
    }
};

// OFRMIMP01 run by a clerk whose user may write its printer settings file but not read it, or
// whose settings file is a link to a share that is not mounted, with the queue as the system's
// default printer: the forms and the test form alike stop before anything is queued or marked,
// and the clerk reads which file cannot be read. With the file readable (the link's target there),
// the forms go where the file says (a PDF file, or the queue) and are marked.
TEST_F(FormsThroughTheQueue, UnreadablePrinterSettingsQueueNothingOnTheDefaultPrinter) {
    const QString queue = qEnvironmentVariable("KZ_TEST_CUPS_QUEUE");
    const QString out = qEnvironmentVariable("KZ_TEST_CUPS_OUT");
    ASSERT_FALSE(queue.isEmpty()) << "the test command starts the printer queue (ctest fixture cups_queue)";
    QProcess lpadmin;
    lpadmin.setProcessChannelMode(QProcess::ForwardedChannels);
    lpadmin.start("/usr/sbin/lpadmin", {"-d", queue});
    ASSERT_TRUE(lpadmin.waitForFinished(30000) && lpadmin.exitCode() == 0);
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), queue) << "a job that names no printer goes to the queue";

    addMunicipality();
    addEntity(formtest::kA, QStringLiteral("Alfa"));
    addForm({formtest::kA, 10, 31});
    addForm({formtest::kA, 11, 32});
    const QString program = printtest::installPrintProgram(m_dir.path(), QStringLiteral("OFRMIMP01"));
    const QProcessEnvironment env = clerkEnvironment();
    const QString settings = m_dir.filePath("KZPRN.INI");
    const QString refused = QStringLiteral("The printer settings cannot be read: %1 cannot be read (%2).")
                                .arg(settings, kzplat::systemErrorText(EACCES));
    // The settings as a link into a share: the share's folder is there only while it is mounted.
    const QString share = m_dir.filePath("share");
    const QString linkToNothing =
        QStringLiteral("The printer settings cannot be read: %1 is a link that leads nowhere (%2).")
            .arg(settings, kzplat::systemErrorText(ENOENT));
    enum class Settings { File, LinkIntoTheShare, LinkToAShareNotMounted };

    struct Case {
        const char* what;
        const char* printType;  // 0 the forms, 1 the test form
        QString printer;        // what the settings file names
        mode_t mode;
        int exitCode;
        QString said;
        QString marked;
        int queued;
        bool toFile;
        Settings settings = Settings::File;
    };
    const Case cases[] = {
        {"the forms, settings the clerk cannot read", "0", queue, S_IWUSR, 1, refused, "", 0, false},
        {"the test form, settings the clerk cannot read", "1", queue, S_IWUSR, 1, refused, "", 0, false},
        {"the forms, settings naming a PDF file", "0", "pdf:" + pdf(), S_IRUSR | S_IWUSR, 0, "", "10 11", 0, true},
        {"the forms, settings naming the queue", "0", queue, S_IRUSR | S_IWUSR, 0, "", "10 11", 1, false},
        {"the forms, settings a link to a share not mounted", "0", queue, S_IRUSR | S_IWUSR, 1, linkToNothing, "", 0,
         false, Settings::LinkToAShareNotMounted},
        {"the test form, settings a link to a share not mounted", "1", queue, S_IRUSR | S_IWUSR, 1, linkToNothing, "",
         0, false, Settings::LinkToAShareNotMounted},
        {"the forms, settings a link into the share, naming a PDF file", "0", "pdf:" + pdf(), S_IRUSR | S_IWUSR, 0, "",
         "10 11", 0, true, Settings::LinkIntoTheShare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::exec("UPDATE frmtrn02 SET cfc_imp = 'NAO'");
        QFile::remove(pdf());
        QFile::remove(settings);
        QDir(share).removeRecursively();
        usePrinter(c.printer);
        ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), c.mode), 0);
        if (c.settings != Settings::File) {
            ASSERT_TRUE(QDir().mkdir(share));
            ASSERT_TRUE(QFile::rename(settings, QDir(share).filePath("KZPRN.INI")));
            ASSERT_TRUE(QFile::link(QDir(share).filePath("KZPRN.INI"), settings));
            if (c.settings == Settings::LinkToAShareNotMounted) {
                ASSERT_TRUE(QDir(share).removeRecursively());
            }
        }
        PP_VARPUT(QStringLiteral("sysPCod"), formtest::kPrf);
        PP_VARPUT(QStringLiteral("sysImpTipo"), QString::fromLatin1(c.printType));
        ASSERT_TRUE(kztest::giveToNobody(m_dir.path()));
        const int queuedBefore = int(queuedJobs(queue).size());
        const int printedBefore = int(printedJobs(out).size());

        const printtest::ChildRun run = printtest::runPrintProgram(program, [&](QProcess& child) {
            child.setProcessEnvironment(env);
            child.setChildProcessModifier(kztest::becomeNobodyInChild);
        });
        EXPECT_EQ(run.exitCode, c.exitCode) << run.said.toStdString();
        EXPECT_EQ(run.said, c.said);
        EXPECT_EQ(controls("SIM"), c.marked);
        EXPECT_EQ(queuedJobs(queue).size(), queuedBefore + c.queued) << queuedJobs(queue).join('\n').toStdString();
        EXPECT_EQ(QFileInfo::exists(pdf()), c.toFile);
        if (c.queued > 0) {
            const QStringList jobs = printedJobsAfter(out, printedBefore);
            ASSERT_GT(jobs.size(), printedBefore) << "the queue printed nothing into " << out.toStdString();
            QProcess text;
            text.start("pdftotext", {"-layout", jobs.first(), "-"});
            text.waitForFinished(30000);
            const QString printed = QString::fromUtf8(text.readAllStandardOutput());
            for (const char* control : {"00000010", "00000011"}) EXPECT_TRUE(printed.contains(control)) << control;
        }
    }
}

}  // namespace
