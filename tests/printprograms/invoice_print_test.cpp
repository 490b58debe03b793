// The invoice print programs' class: the invoice the value store names, printed on the character
// grid of each model's form (read back from the PDF a "pdf:" printer writes), then marked
// printed; and what it does without its values, without the invoice, without a printer.
#include "platform/report/report_document.h"
#include "printprograms/common/print_main.h"
#include "printprograms/invoice/invoice_print.h"
#include "printprograms/invoice/invoice_printed_flag.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_pp_var.h"
#include "tests/printprograms/invoice_print_fixture.h"
#include "tests/printprograms/print_child.h"
#include "tests/printprograms/printed_grid.h"
#include "tests/harness/qt_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace invoicetest;
using kztest::boxes;
using kztest::queryValue;

namespace {

using InvoicePrintTest = InvoicePrintDb;

// Where each model puts what: a table of the form's positions, read back from the PDF.
TEST_F(InvoicePrintTest, EachModelsFormOnItsGrid) {
    addInvoice(42, "nf_irrf = 150, nf_inss = 80");
    handOver(42);
    struct Expected { QString text; int line; int column; bool right; };
    struct Case { int model; std::vector<Expected> items; };
    const Case cases[] = {
        {1,
         {{"004321", 20, 128, true}, {"14/08/2014", 20, 8, false}, {"14/08/2014", 20, 36, false},
          {"14/08/2014", 20, 58, false}, {"JOSE DAVILA LTDA", 23, 5, false}, {"01310-100", 23, 133, true},
          {"AV. BRASIL, 100", 25, 5, false}, {"SALA 2", 25, 120, false}, {"JARDIM", 27, 5, false},
          {"BELO HORIZONTE", 27, 86, false}, {"MG", 27, 135, false}, {"ab-12", 29, 53, false},
          {"98.765.432/0001-10", 29, 86, false}, {"3221-5566", 29, 128, true}, {"DUP-1", 33, 5, false},
          {"10/09/2014", 33, 26, false}, {"1,000.00", 33, 61, true},
          {"2", 37, 6, true}, {"Manutencao de maquinas", 37, 11, false}, {"300.00", 37, 111, true},
          {"600.00", 37, 128, true}, {"5.0", 37, 136, true}, {"Segundo item", 41, 11, false},
          {"Terceiro item", 45, 11, false}, {"3.5", 45, 136, true},
          {"IRRF: R$   150.00 - INSS: R$    80.00 TOTAL LIQ.: R$   770.00", 51, 11, false},
          {"39.50", 55, 87, true}, {"1,000.00", 55, 136, true}, {"OFICINA SAO JOSE LTDA", 57, 16, false},
          {"00000042", 61, 96, true}, {"004321", 61, 129, true}}},
        {2,
         {{"004321", 11, 93, true}, {"14/08/2014", 14, 117, false}, {"14/08/2014", 17, 117, false},
          {"14/08/2014", 20, 117, false}, {"01310-100", 27, 133, true}, {"BELO HORIZONTE", 27, 48, false},
          {"MG", 27, 106, false}, {"Manutencao de maquinas", 37, 11, false}, {"Terceiro item", 45, 11, false},
          {"OFICINA SAO JOSE LTDA", 57, 16, false}, {"00000042", 61, 95, true}}},
        {3,
         {{"004321", 14, 123, true}, {"14/08/2014", 17, 117, false}, {"14/08/2014", 19, 117, false},
          {"JOSE DAVILA LTDA", 22, 5, false}, {"01310-100", 26, 133, true}, {"AV. BRASIL, 100", 24, 5, false},
          {"BELO HORIZONTE", 26, 47, false}, {"ab-12", 28, 47, false}, {"98.765.432/0001-10", 28, 82, false},
          {"DUP-1", 32, 5, false}, {"Manutencao de maquinas", 36, 11, false}, {"Segundo item", 40, 11, false},
          {"Terceiro item", 44, 11, false}, {"OFICINA SAO JOSE LTDA", 58, 16, false}, {"00000042", 61, 95, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        kztest::exec("UPDATE dectrn07 SET nf_imp = 'NAO'");
        QFile::remove(pdf());
        kzprint::InvoicePrint{kzprint::invoicePrintModel(c.model)};
        EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();
        ASSERT_TRUE(QFileInfo::exists(pdf()));
        const PrintedGrid grid = readPrintedGrid(pdf(), 67);
        ASSERT_EQ(grid.pages, 1);
        const int width = c.model == 1 ? 120 : 100, first = c.model == 1 ? 9 : 0, top = c.model == 1 ? 0 : 5;
        for (const auto& e : c.items) {
            const int first = e.right ? e.column - int(e.text.size()) + 1 : e.column;
            EXPECT_EQ(grid.at(0, e.line).mid(first, e.text.size()), e.text) << "line " << e.line << grid.dump();
        }
        // The printer codes at the top left print nothing.
        EXPECT_TRUE(grid.at(0, 0).left(first).trimmed().isEmpty()) << grid.dump();
        // The issuer lines, centred in the model's width and without their accents.
        const QStringList issuer = {"Oficina Sao Jose Ltda", "Oficina do Ze", "Rua das Flores, 12 - Centro",
                                    "Vale Verde/MG   CEP: 35500000   Tel.:(31)  32215566",
                                    "CNPJ/CPF:11.222.333/0001-81    Inscr.Mun.:4455    eMail: ze@vale.mg"};
        for (int i = 0; i < 5; ++i) {
            const auto at = grid.find(issuer[i]);
            ASSERT_TRUE(at) << issuer[i].toStdString() << grid.dump();
            EXPECT_EQ(at->line, top + i);
            const int pads = width - int(issuer[i].size());
            EXPECT_EQ(at->firstColumn, first + pads / 2) << issuer[i].toStdString();
        }
        EXPECT_EQ(printedFlag(42), QStringLiteral("SIM"));
    }
}

// An item prints only when its value is above zero; an empty slot takes two lines instead of four,
// so the next items move up by two. No deduction above zero: no deductions line.
TEST_F(InvoicePrintTest, EmptyItemSlotsAndNoDeductions) {
    // Item 1's description fills its 60 columns exactly: it stays on its line.
    const QString sixty = QStringLiteral("ENGENHARIA, AGRONOMIA, AGRIMENSURA, ARQUITETURA, GEOLOGIA, U");
    ASSERT_EQ(sixty.size(), 60);
    addInvoice(7, "nf_val2 = 0, nf_desc2 = 'não sai', nf_desc1 = '" + sixty + "'");
    handOver(7);
    kzprint::InvoicePrint{kzprint::invoicePrintModel(1)};
    const PrintedGrid grid = readPrintedGrid(pdf(), 67);
    EXPECT_EQ(grid.at(0, 37).mid(11, 60), sixty) << grid.dump();
    EXPECT_TRUE(grid.at(0, 38).trimmed().isEmpty()) << grid.dump();
    ASSERT_TRUE(grid.find("Terceiro item"));
    EXPECT_EQ(grid.find("Terceiro item")->line, 43);
    EXPECT_FALSE(grid.find("nao sai"));
    EXPECT_FALSE(grid.find("TOTAL LIQ."));
    EXPECT_EQ(grid.find("OFICINA SAO JOSE LTDA")->line, 57);
}

// What a print program does when it cannot print: it says so, prints nothing, marks nothing and
// counts as not done; at once, whatever stands in the place of its settings or values.
TEST_F(InvoicePrintTest, NothingPrintedNothingMarked) {
    addInvoice(42);
    struct Case { const char* what; std::function<void()> arrange; const char* message; };
    const Case cases[] = {
        {"no values", [] { QDir().remove("VRXSYSNFCTR.xml"); }, "sysNfCtr"},
        {"values under other keys", [] { KZCryptS::SetKeys(QString(32, '7'), QString(32, '8')); }, "sysImpPref"},
        {"no such invoice", [] { PP_VARPUT("sysNfCtr", "43"); }, "não foi encontrada"},
        {"no such printer", [] { usePrinter("Impressora Inexistente"); }, "Impressora Inexistente"},
        {"a printer that refuses the pages", [] { usePrinter("pdf:/no/such/folder/nf.pdf"); }, "/no/such/folder"},
        // Settings and values that are no such files are refused at once, never waited on or read whole.
        {"printer settings that are a FIFO", [] {
             QFile::remove("KZPRN.INI");
             ASSERT_EQ(::mkfifo("KZPRN.INI", 0600), 0);
         }, "KZPRN.INI não é um arquivo comum"},
        {"printer settings larger than 1 MB", [] {
             QFile settings("KZPRN.INI");
             ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
             ASSERT_TRUE(kztest::makeFileOfSize("KZPRN.INI", settings.readAll(), 1024 * 1024 + 1));
         }, "KZPRN.INI tem mais de 1 MB"},
        {"a value file larger than 1 MB", [] {
             QFile value("VRXSYSNFCTR.xml");
             ASSERT_TRUE(value.open(QIODevice::ReadOnly));
             ASSERT_TRUE(kztest::makeFileOfSize("VRXSYSNFCTR.xml", value.readAll(), 1024 * 1024 + 1, ' '));
         }, "sysNfCtr"},
    };
    const QString storeKey = KZCryptS::ValueStoreKey(), classKey = KZCryptS::ClassKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KZCryptS::SetKeys(storeKey, classKey);
        QFile::remove("KZPRN.INI");
        usePrinter(QStringLiteral("pdf:") + pdf());
        handOver(42);
        boxes().clear();
        kztest::resetSeams();
        c.arrange();
        kztest::HangGuard guard(c.what);
        EXPECT_FALSE(kzprint::InvoicePrint{kzprint::invoicePrintModel(1)}.done());
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().last().text.contains(QString::fromUtf8(c.message))) << boxes().last().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf()));
        EXPECT_EQ(printedFlag(42), QStringLiteral("NAO"));
    }
}

// A run as a process of its own: it takes the invoice's row before it prints; held by another
// station, nothing is printed or marked, the message names the invoice and the run ends with a
// non-zero status, as when the printer refuses the page after the row was taken.
TEST_F(InvoicePrintTest, ARunTakesTheInvoiceBeforeItPrints) {
    addInvoice(42);
    handOver(42);
    const QString program = printtest::installPrintProgram(m_dir.path(), QStringLiteral("OAVLIMP01"));
    kztest::OtherStation station;
    struct Case {
        const char* what;
        bool held;
        QString printer;
        int exitCode;
        QString said;
        QString flag;
    };
    const Case cases[] = {
        {"held by another station", true, "pdf:" + pdf(), 1,
         "a NF 42 do contribuinte 11.222.333/0001-81 (8/2014) está em uso por outra estação", "NAO"},
        {"the printer refuses the page", false, "pdf:/no/such/folder/nf.pdf", 1, "/no/such/folder", "NAO"},
        {"free", false, "pdf:" + pdf(), 0, "", "SIM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePrinter(c.printer);
        QFile::remove(pdf());
        if (c.held) {
            ASSERT_EQ(station.run("BEGIN"), "");
            ASSERT_EQ(station.run("SELECT 1 FROM dectrn07 WHERE nf_ctr = 42 FOR UPDATE"), "");
        }
        const printtest::ChildRun run = printtest::runPrintProgram(program);
        if (c.held) station.run("ROLLBACK");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.said.toStdString();
        if (c.said.isEmpty()) EXPECT_EQ(run.said, "");
        else EXPECT_TRUE(run.said.contains(c.said)) << run.said.toStdString();
        EXPECT_EQ(QFileInfo::exists(pdf()), c.exitCode == 0);
        EXPECT_EQ(printedFlag(42), c.flag);
    }
}

// The invoice printed but not marked: the message says so, and the run is not done.
TEST_F(InvoicePrintTest, AMarkingThatFailsSaysTheInvoiceWentOutUnmarked) {
    addInvoice(42);
    handOver(42);
    kztest::exec("CREATE FUNCTION kzt_refuse_mark() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'marca recusada'; "
                 "END $$ LANGUAGE plpgsql");
    kztest::exec("CREATE TRIGGER kzt_refuse BEFORE UPDATE ON dectrn07 FOR EACH ROW EXECUTE FUNCTION kzt_refuse_mark()");
    const bool done = kzprint::InvoicePrint{kzprint::invoicePrintModel(1)}.done();
    kztest::exec("DROP TRIGGER kzt_refuse ON dectrn07; DROP FUNCTION kzt_refuse_mark()");
    EXPECT_FALSE(done);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.startsWith("A NF 42 do contribuinte 11.222.333/0001-81 (8/2014) foi impressa, mas "
                                               "não ficou marcada como impressa"))
        << boxes().last().text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf()));
    EXPECT_EQ(printedFlag(42), QStringLiteral("NAO"));
}

TEST_F(InvoicePrintTest, MarkIsSetOnceAndAnUnknownKeyChangesNothing) {
    addInvoice(1, "nf_imp = '   '");
    addInvoice(2, "nf_imp = 'SIM'");
    PFRMPRC03B(kPrf, kTaxpayer, 2014, 8, 1);
    PFRMPRC03B(kPrf, kTaxpayer, 2014, 8, 2);
    PFRMPRC03B(kPrf, kTaxpayer, 2014, 8, 3);
    PFRMPRC03B(kPrf, kTaxpayer + " ", 2014, 8, 1);  // the key as given: trailing blanks do not match
    EXPECT_EQ(printedFlag(1), QStringLiteral("SIM"));
    EXPECT_EQ(printedFlag(2), QStringLiteral("SIM"));
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM dectrn07"), 2);
}

// An error that reaches the top of a print program: its number and text; a database error shows
// the database's own text.
TEST(PrintProgramStart, UncaughtErrorTexts) {
    EXPECT_EQ(kzprint::uncaughtErrorText(6, "Overflow"), QStringLiteral("Error No. 6 : Overflow"));
    EXPECT_EQ(kzprint::uncaughtErrorText(1060, "ERROR: relation \"dectrn07\" does not exist"),
              QStringLiteral("ERROR: relation \"dectrn07\" does not exist"));
}

}  // namespace
