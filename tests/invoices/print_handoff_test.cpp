// The invoice window's print flow: its questions, the values it hands over, the print program it
// starts, the payment documents it makes and the report it shows; and once through a real print
// program that prints and marks the invoice while this program had the row locked.
#include "invoices/print_handoff.h"
#include "platform/ini/ini_file.h"
#include "platform/report/report_document.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/reports/kz_rpreview.h"
#include "runtime/app/kz_shell.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_stmt.h"
#include "tests/invoices/invoice_fixture.h"
#include "tests/printprograms/print_child.h"
#include "tests/harness/qt_print.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace invoicetest;
using kztest::boxes;
using kztest::programs;
using kztest::queryCount;
using kztest::queryValue;

namespace {

const QString Warning = QString::fromUtf8(
    "***ATENÇÃO*** - O FORMULÁRIO MENCIONADO NESTA NF JÁ FOI RESERVADO E BAIXADO DO CONTROLE DE ESTOQUE E DEVERÁ "
    "SER EMITIDO OBRIGATORIAMENTE PORTANTO ESTA OPERAÇÃO NÃO PODERÁ SER CANCELADA!");
const QString Reprint = QString::fromUtf8("Esta NF já foi impressa! - Deseja re-imprimir?");
const QString PrinterReady = QString::fromUtf8("A Impressora está pronta para emissão da NF ?");
const QString NoProgram = QString::fromUtf8("Arquivo de impressão não existente!");

kz::Money money(const char* text) { return *kz::Money::fromText(QString::fromLatin1(text)); }

// The invoice window's values: three items of 100.00 at 5% with the given taxes.
InvoiceToPrint invoice(const char* tax1, const char* tax2, const char* tax3) {
    InvoiceToPrint inv;
    inv.mode = QStringLiteral("UPD");
    inv.prf_cod = kPrf;
    inv.usr_cnpj = kTaxpayer;
    inv.cpt_ano = 2014;
    inv.cpt_mes = 3;
    inv.nf_ctr = 42;
    inv.nf_canc = QStringLiteral("NAO");
    inv.nf_imp = QStringLiteral("NAO");
    inv.nf_impret = QStringLiteral("NAO");
    inv.itemValue = {money("100"), money("100"), money("100")};
    inv.itemRate = {money("5"), money("5"), money("5")};
    inv.itemTax = {money(tax1), money(tax2), money(tax3)};
    return inv;
}

std::optional<QString> stored(const QString& name) {
    QString v = QStringLiteral("<none>");
    PP_VARGET(name, v);
    return v == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(v);
}

int previewPages() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible()) return p->pageCount();
    return 0;
}

class PrintHandOff : public InvoiceFolderDb {
protected:
    void SetUp() override {
        InvoiceFolderDb::SetUp();
        kztest::setNow(QDateTime(QDate(2014, 3, 20), QTime(9, 0)));
        addMunicipality();
        addTaxpayer(kTaxpayer, QStringLiteral("Oficina Ltda"));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<KzPreview*>(w)) w->close();
        kztest::settle();
        InvoiceFolderDb::TearDown();
    }
    struct Outcome {
        bool reportStepDone = false, closeRequest = false;
        int refreshed = 0;
    };
    // A fresh script of the seams: today 20/03/2014, every question answered yes.
    static void answerYes() {
        kztest::resetSeams();
        kztest::setNow(QDateTime(QDate(2014, 3, 20), QTime(9, 0)));
        boxes().answerWith([](const kz::MessageBoxRequest& r) {
            return kz::mb::buttons(r.style) == kz::mb::YesNo ? kz::mb::Yes : kz::mb::Ok;
        });
    }
    static Outcome handOff(const InvoiceToPrint& inv) {
        Outcome o;
        U23122(inv, o.reportStepDone, o.closeRequest, [&o] { ++o.refreshed; });
        return o;
    }
};

// The questions and where each answer leads: nothing is handed over or made before both are
// answered yes.
TEST_F(PrintHandOff, QuestionsAndAnswers) {
    struct Case {
        const char* what;
        QString cancelled, printed;
        std::vector<int> answers;
        QStringList asked;
        bool printedAndMade;
    };
    const Case cases[] = {
        {"cancelled: only the warning", "SIM", "NAO", {}, {Warning}, false},
        {"cancelled, blank", "", "NAO", {}, {Warning}, false},
        {"not printed: printer question, no", "NAO", "NAO", {kz::mb::Ok, kz::mb::No}, {Warning, PrinterReady}, false},
        {"not printed: yes", "NAO", "", {kz::mb::Ok, kz::mb::Yes}, {Warning, PrinterReady}, true},
        {"printed: reprint no", "NAO", "SIM", {kz::mb::Ok, kz::mb::No}, {Warning, Reprint}, false},
        {"printed: reprint yes, printer no", "NAO", "SIM  ", {kz::mb::Ok, kz::mb::Yes, kz::mb::No},
         {Warning, Reprint, PrinterReady}, false},
        {"printed: yes, yes", "NAO", "SIM", {kz::mb::Ok, kz::mb::Yes, kz::mb::Yes}, {Warning, Reprint, PrinterReady}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        for (const QString& f : QDir().entryList({"VRX*.xml"})) QFile::remove(f);
        kztest::exec("DELETE FROM rectrn01");  // this program's open reads keep TRUNCATE waiting
        for (int a : c.answers) boxes().answer(a);
        InvoiceToPrint inv = invoice("5", "0", "0");
        inv.nf_canc = c.cancelled;
        inv.nf_imp = c.printed;
        const Outcome o = handOff(inv);
        EXPECT_EQ(boxes().texts(), c.asked);
        EXPECT_EQ(o.refreshed, 1);
        EXPECT_FALSE(o.reportStepDone || o.closeRequest);
        EXPECT_EQ(QDir().entryList({"VRX*.xml"}).size(), c.printedAndMade ? 6 : 0);
        EXPECT_EQ(programs().started.size(), c.printedAndMade ? 1u : 0u);
        EXPECT_EQ(queryCount("SELECT count(*) FROM rectrn01"), c.printedAndMade ? 1 : 0);
    }
    // The styles: the warning informs; the reprint question defaults to No, the printer one to Yes.
    kztest::resetSeams();
    boxes().answer(kz::mb::Ok);
    boxes().answer(kz::mb::Yes);
    boxes().answer(kz::mb::No);
    InvoiceToPrint inv = invoice("0", "0", "0");
    inv.nf_imp = QStringLiteral("SIM");
    handOff(inv);
    ASSERT_EQ(boxes().boxes().size(), 3u);
    EXPECT_EQ(boxes().boxes()[0].icon(), kz::mb::Information);
    EXPECT_EQ(boxes().boxes()[1].style, kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2);
    EXPECT_EQ(boxes().boxes()[2].style, kz::mb::YesNo | kz::mb::Question);
}

// The values handed over and the program of the model, started beside this one and waited for,
// after this program's work was committed.
TEST_F(PrintHandOff, ValuesProgramAndCommitBeforeTheStart) {
    kztest::exec("UPDATE admtrn01 SET prf_nfmodelo = 2");
    kztest::exec(QStringLiteral("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_imp) "
                                "VALUES ('%1', '%2', 2014, 3, 42, 'NAO')").arg(kPrf, kTaxpayer));
    // An uncommitted change of this program's connection, as the invoice window may leave one.
    kz::Stmt pending(QStringLiteral("TEST"), QStringLiteral("T90001"));
    pending.declare(true, QStringLiteral("UPDATE DECTRN07 SET nf_fat1n = ? WHERE nf_ctr = ?"));
    pending.setText(1, QStringLiteral("pendente")).setLong(2, 42);
    pending.execute();
    QString seenByOthers;
    programs().onStart = [&](const kztest::StartedProgram&) {
        seenByOthers = queryValue("SELECT nf_fat1n FROM dectrn07 WHERE nf_ctr = 42");
    };
    const Outcome o = handOff(invoice("0", "0", "0"));
    ASSERT_EQ(programs().started.size(), 1u);
    EXPECT_EQ(programs().started[0].program, kz_stdfu_mod::ResolveProgram("OAVLIMP02.EXE"));
    EXPECT_TRUE(programs().started[0].wait);
    EXPECT_EQ(seenByOthers, QStringLiteral("pendente")) << "the print program would wait on this program's lock";
    const std::pair<const char*, const char*> values[] = {
        {"sysImpPref", "12.345.678/0001-95"}, {"sysImpTipo", "0"}, {"sysUsrCNPJ", "11.222.333/0001-81"},
        {"sysCptAno", "2014"}, {"sysCptMes", "3"}, {"sysNfCtr", "42"},
    };
    for (const auto& [name, value] : values) EXPECT_EQ(stored(name), QString::fromLatin1(value)) << name;
    EXPECT_EQ(o.refreshed, 1);
}

// The documents per item that carries tax, their range in the report; the withheld tax and a
// model without a program.
TEST_F(PrintHandOff, PaymentDocumentsAndTheirReport) {
    struct Case {
        const char* what;
        const char* tax1; const char* tax2; const char* tax3;
        QString withheld;
        int model;
        QStringList documents;
        int pages;
        bool closes;
        bool programStarted;
    };
    const Case cases[] = {
        {"items 1 and 3", "5", "0", "7.5", "NAO", 1, {"8000012300", "8000012400"}, 2, false, true},
        {"only item 2", "0", "5", "0", "NAO", 1, {"8000012500"}, 1, false, true},
        {"no item with tax", "0", "0", "0", "NAO", 1, {}, 0, false, true},
        {"tax withheld: no documents, the window closes", "5", "5", "5", "SIM", 1, {}, 0, true, true},
        {"a model without a program", "5", "0", "0", "NAO", 4, {"8000012600"}, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        kztest::setNow(QDateTime(QDate(2014, 3, 20), QTime(9, 0)));
        boxes().answerWith([](const kz::MessageBoxRequest&) { return kz::mb::Yes; });
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<KzPreview*>(w)) w->close();
        kztest::settle();
        kztest::exec(QStringLiteral("UPDATE admtrn01 SET prf_nfmodelo = %1").arg(c.model));
        const QString before = queryValue("SELECT coalesce(max(rec_doc), '') FROM rectrn01");
        InvoiceToPrint inv = invoice(c.tax1, c.tax2, c.tax3);
        inv.nf_impret = c.withheld;
        const Outcome o = handOff(inv);
        const QString made = queryValue(QStringLiteral("SELECT coalesce(string_agg(rec_doc, ',' ORDER BY rec_doc), '') "
                                                       "FROM rectrn01 WHERE rec_doc > '%1'").arg(before));
        EXPECT_EQ(made, c.documents.join(','));
        EXPECT_EQ(previewPages(), c.pages);
        EXPECT_EQ(o.reportStepDone, c.closes);
        EXPECT_EQ(o.closeRequest, c.closes);
        EXPECT_EQ(o.refreshed, c.closes ? 0 : 1);
        EXPECT_EQ(programs().started.size(), c.programStarted ? 1u : 0u);
        EXPECT_EQ(boxes().texts().contains(NoProgram), !c.programStarted);
    }
    EXPECT_EQ(queryValue("SELECT string_agg(DISTINCT rec_ss || rec_avulso || rec_dtv, ',') FROM rectrn01"),
              QStringLiteral("NAOSIM2014-03-20"));
}

// After a deletion the invoice is gone: nothing is asked, printed or made.
TEST_F(PrintHandOff, NothingAfterADeletion) {
    InvoiceToPrint inv = invoice("5", "5", "5");
    inv.mode = QStringLiteral("DLT");
    const Outcome o = handOff(inv);
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_TRUE(programs().started.empty());
    EXPECT_EQ(queryCount("SELECT count(*) FROM rectrn01"), 0);
    EXPECT_EQ(o.refreshed, 0);
}

// Starts the program for real and waits at most a minute, so a print program that hangs fails
// the test instead of stopping it. With a folder, the program of that name in the folder is
// started instead of the one beside this program (a stand-in that answers its own boxes).
class BoundedLauncher : public kz::ProgramLauncher {
public:
    explicit BoundedLauncher(QString folder = {}) : m_folder(std::move(folder)) {}
    kz::ProgramRun start(const QString& program, const QStringList& args, bool) override {
        QProcess child;
        child.setProcessChannelMode(m_folder.isEmpty() ? QProcess::ForwardedChannels : QProcess::SeparateChannels);
        child.start(m_folder.isEmpty() ? program : QDir(m_folder).filePath(QFileInfo(program).fileName()), args);
        if (!child.waitForStarted(10000)) return {2};
        finished = child.waitForFinished(60000);
        if (!finished) child.kill(), child.waitForFinished();
        exitCode = child.exitCode();
        said = QString::fromUtf8(child.readAllStandardOutput());
        return {0, exitCode};
    }
    bool finished = false;
    int exitCode = -1;
    QString said;

private:
    QString m_folder;
};

// A print program that did not do all it was asked (another station held the invoice, a real
// run), could not start or crashed: no payment document, no report, and the clerk is told.
TEST_F(PrintHandOff, NoPaymentDocumentAfterAFailedPrint) {
    const QString Failed = QString::fromUtf8("A impressão da NF não foi concluída: nenhuma guia de recolhimento foi gerada.");
    kztest::exec(QStringLiteral("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, nf_imp) "
                                "VALUES ('%1', '%2', 2014, 3, 42, 777, 'NAO')").arg(kPrf, kTaxpayer));
    printtest::installPrintProgram(m_dir.path(), QStringLiteral("OAVLIMP01"));
    kzreport::PrinterSettings printer;
    printer.printer = QStringLiteral("pdf:") + m_dir.filePath("nf.pdf");
    ASSERT_TRUE(kzreport::writePrinterSettings("KZPRN.INI", printer));
    kztest::OtherStation station;
    ASSERT_EQ(station.run("BEGIN"), "");
    ASSERT_EQ(station.run("SELECT 1 FROM dectrn07 WHERE nf_ctr = 42 FOR UPDATE"), "");
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    auto child = std::make_shared<BoundedLauncher>(m_dir.path());
    const Case cases[] = {
        {"the invoice held by another station", [&] { kz::seams::setProgramLauncher(child); }},
        {"a program that cannot start", [] { programs().result = 5; }},
        {"a program that crashed", [] { programs().exitStatus = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerYes();
        c.arrange();
        const Outcome o = handOff(invoice("5", "7.5", "0"));
        EXPECT_EQ(boxes().texts(), (QStringList{Warning, PrinterReady, Failed}));
        EXPECT_EQ(boxes().last().icon(), kz::mb::Exclamation);
        EXPECT_EQ(queryCount("SELECT count(*) FROM rectrn01"), 0);
        EXPECT_EQ(queryValue("SELECT prf_guia FROM admtrn01"), QStringLiteral("122"));
        EXPECT_EQ(previewPages(), 0);
        EXPECT_EQ(o.refreshed, 1);
        EXPECT_FALSE(o.closeRequest);
    }
    EXPECT_TRUE(child->finished);
    EXPECT_EQ(child->exitCode, 1);
    EXPECT_TRUE(child->said.contains(QString::fromUtf8("está em uso por outra estação"))) << child->said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("nf.pdf")));
    station.run("ROLLBACK");
    EXPECT_EQ(queryValue("SELECT nf_imp FROM dectrn07 WHERE nf_ctr = 42"), QStringLiteral("NAO"));
}

// The documents of one invoice are made as one: a refusal on the second item (the counter's last
// number taken, or the number's document held by another station) leaves no document at all and
// the counter as it was, says why and shows no report; what another window of this program had
// written and not committed yet stays.
TEST_F(PrintHandOff, ARefusalOnTheSecondItemMakesNoDocumentAtAll) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    ASSERT_TRUE(kzplat::writeIniString(ini, "Database", "LockTimeoutSeconds", "1"));
    kztest::exec("UPDATE admtrn01 SET prf_nfmodelo = 4");  // no print program: nothing commits before the documents
    kztest::exec(QStringLiteral("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_imp) "
                                "VALUES ('%1', '%2', 2014, 3, 42, 'NAO')").arg(kPrf, kTaxpayer));
    kztest::exec(QStringLiteral("INSERT INTO rectrn01 (prf_cod, rec_doc, usr_cnpj, rec_vlr) "
                                "VALUES ('%1', '8000012400', '%2', 1)").arg(kPrf, kTaxpayer));
    kztest::OtherStation station;
    struct Case {
        const char* what;
        QString counter;
        bool documentHeld;
        QString why;
    };
    const Case cases[] = {
        {"the counter's last number", "9999998", false, "não há número de guia"},
        {"the second number's document in use", "122", true, "O registro esta sendo utilizado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerYes();
        kztest::exec(QStringLiteral("UPDATE admtrn01 SET prf_guia = %1").arg(c.counter));
        if (c.documentHeld) {
            ASSERT_EQ(station.run("BEGIN"), "");
            ASSERT_EQ(station.run("SELECT 1 FROM rectrn01 WHERE rec_doc = '8000012400' FOR UPDATE"), "");
        }
        // Another window's change, not committed yet.
        kz::Stmt pending(QStringLiteral("TEST"), QStringLiteral("T90005"));
        pending.declare(true, QStringLiteral("UPDATE DECTRN07 SET nf_fat1n = ? WHERE nf_ctr = ?"));
        pending.setText(1, QString::fromLatin1(c.what).left(10)).setLong(2, 42);
        pending.execute();

        const Outcome o = handOff(invoice("5", "7.5", "0"));
        if (c.documentHeld) station.run("ROLLBACK");
        ASSERT_FALSE(boxes().boxes().empty());
        EXPECT_TRUE(boxes().last().text.startsWith(QString::fromUtf8("Nenhuma guia de recolhimento foi gerada para esta NF")))
            << boxes().last().text.toStdString();
        EXPECT_TRUE(boxes().last().text.contains(c.why)) << boxes().last().text.toStdString();
        EXPECT_EQ(boxes().last().icon(), kz::mb::Exclamation);
        EXPECT_EQ(queryValue("SELECT string_agg(rec_doc, ',') FROM rectrn01"), QStringLiteral("8000012400"));
        EXPECT_EQ(queryValue("SELECT prf_guia FROM admtrn01"), c.counter);
        EXPECT_EQ(previewPages(), 0);
        EXPECT_EQ(o.refreshed, 1);
        kz::CommitWork();
        EXPECT_EQ(queryValue("SELECT nf_fat1n FROM dectrn07 WHERE nf_ctr = 42"), QString::fromLatin1(c.what).left(10));
    }
    QFile::remove(ini);
}

// The clerk clicks another window's "Confirmar" (which commits the connection's work) while the
// second document waits for its row: the click runs only once the documents' step has ended, so
// the refusal still leaves no document at all, and the commit that follows makes none permanent.
TEST_F(PrintHandOff, AClickOnAnotherWindowDuringTheWaitRunsAfterTheDocumentsAllOrNone) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    ASSERT_TRUE(kzplat::writeIniString(ini, "Database", "LockTimeoutSeconds", "1"));
    kztest::exec("UPDATE admtrn01 SET prf_nfmodelo = 4");
    kztest::exec(QStringLiteral("INSERT INTO rectrn01 (prf_cod, rec_doc, usr_cnpj, rec_vlr) "
                                "VALUES ('%1', '8000012400', '%2', 1)").arg(kPrf, kTaxpayer));
    kztest::OtherStation station;
    ASSERT_EQ(station.run("BEGIN"), "");
    ASSERT_EQ(station.run("SELECT 1 FROM rectrn01 WHERE rec_doc = '8000012400' FOR UPDATE"), "");
    answerYes();
    QWidget other;
    auto* confirm = new QPushButton(QStringLiteral("Confirmar"), &other);
    other.show();
    kztest::settle();
    int clicks = 0;
    QObject::connect(confirm, &QPushButton::clicked, [&] {
        ++clicks;
        kz::CommitWork();
    });
    kztest::queueClick(confirm);

    handOff(invoice("5", "7.5", "0"));
    EXPECT_EQ(clicks, 0) << "the other window's Confirm ran in the middle of the documents";
    ASSERT_FALSE(boxes().boxes().empty());
    EXPECT_TRUE(boxes().last().text.startsWith(QString::fromUtf8("Nenhuma guia de recolhimento foi gerada para esta NF")))
        << boxes().last().text.toStdString();
    EXPECT_EQ(previewPages(), 0);
    kztest::settle();
    station.run("ROLLBACK");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(queryValue("SELECT string_agg(rec_doc, ',' ORDER BY rec_doc) FROM rectrn01"), QStringLiteral("8000012400"));
    EXPECT_EQ(queryValue("SELECT prf_guia FROM admtrn01"), QStringLiteral("122"));
    QFile::remove(ini);
}

// The main road with a real print program: the hand-off starts OAVLIMP01 beside this program
// while this program holds the invoice row locked (as the window's key check leaves it); the
// program prints the invoice into the PDF of KZPRN.INI and marks it printed, then the payment
// documents follow.
TEST_F(PrintHandOff, ARealPrintProgramPrintsAndMarksTheInvoice) {
    const QString program = kz_stdfu_mod::ResolveProgram("OAVLIMP01.EXE");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    ASSERT_TRUE(kzplat::writeIniString(program + ".INI", "KZCrypt", "ValueStoreKey", kStoreKey));
    ASSERT_TRUE(kzplat::writeIniString(program + ".INI", "KZCrypt", "ClassKey", kClassKey));
    kztest::nameDatabaseIn(program + ".INI");
    kzreport::PrinterSettings printer;
    printer.printer = QStringLiteral("pdf:") + m_dir.filePath("nf.pdf");
    ASSERT_TRUE(kzreport::writePrinterSettings("KZPRN.INI", printer));
    kztest::exec(QStringLiteral("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, nf_imp, "
                                "nf_rsocial, nf_desc1, nf_val1, nf_val) VALUES ('%1', '%2', 2014, 3, 42, 777, 'NAO', "
                                "'Tomador Exemplo', 'Conserto de bomba', 100, 100)").arg(kPrf, kTaxpayer));
    // Read with a lock and changed, not committed: the window's state when "Relatório" runs the flow.
    kz::Stmt lock(QStringLiteral("TEST"), QStringLiteral("T90002"));
    lock.declare(true, QStringLiteral("SELECT nf_imp FROM DECTRN07 WHERE nf_ctr = ? FOR UPDATE OF DECTRN07"));
    lock.setLong(1, 42);
    ASSERT_EQ(lock.fetchFirst(), 0);
    kz::Stmt change(QStringLiteral("TEST"), QStringLiteral("T90003"));
    change.declare(true, QStringLiteral("UPDATE DECTRN07 SET nf_fat1n = ? WHERE nf_ctr = ?"));
    change.setText(1, QStringLiteral("dup-9")).setLong(2, 42);
    change.execute();

    auto launcher = std::make_shared<BoundedLauncher>();
    kz::seams::setProgramLauncher(launcher);
    boxes().answerWith([](const kz::MessageBoxRequest&) { return kz::mb::Yes; });
    QElapsedTimer elapsed;
    elapsed.start();
    handOff(invoice("5", "0", "0"));
    ASSERT_TRUE(launcher->finished) << "the print program did not end";
    EXPECT_EQ(launcher->exitCode, 0);
    EXPECT_LT(elapsed.elapsed(), 30000);

    EXPECT_EQ(queryValue("SELECT nf_imp || ' ' || nf_fat1n FROM dectrn07 WHERE nf_ctr = 42"), QStringLiteral("SIM dup-9"));
    QProcess text;
    text.start("pdftotext", {"-layout", m_dir.filePath("nf.pdf"), "-"});
    text.waitForFinished();
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("TOMADOR EXEMPLO")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Conserto de bomba"));
    EXPECT_TRUE(printed.contains("00000042"));
    EXPECT_TRUE(printed.contains("000777"));
    EXPECT_TRUE(printed.contains("DUP-9")) << "the bill number this program had changed";
    EXPECT_EQ(queryCount("SELECT count(*) FROM rectrn01"), 1);
    EXPECT_EQ(previewPages(), 1);
}

}  // namespace
