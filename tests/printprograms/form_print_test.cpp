// The form print programs' class: the municipality's unprinted forms of one taxpayer printed on
// the character grid of each model's form (read back from the PDF a "pdf:" printer writes) and
// marked printed; the test form; what a run prints when it cannot or must not print; and one real
// run of OFRMIMP01 as a program of its own.
#include "printprograms/common/print_main.h"
#include "printprograms/form/form_print.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/reports/kz_rpager.h"
#include "runtime/reports/kz_rview.h"
#include "platform/ini/ini_file.h"
#include "tests/printprograms/form_print_fixture.h"
#include "tests/printprograms/print_child.h"
#include "tests/printprograms/printed_grid.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>

using namespace formtest;
using kztest::boxes;

namespace {

class FormPrintTest : public FormDb {
protected:
    static void handOver(const QString& type = QStringLiteral("0"), const QString& municipality = kPrf) {
        PP_VARPUT(QStringLiteral("sysPCod"), municipality);
        PP_VARPUT(QStringLiteral("sysImpTipo"), type);
    }
    // Whether the run did all it was asked.
    bool print(int model = 1) {
        QFile::remove(pdf());
        return kzprint::FormPrint{kzprint::formPrintModel(model)}.done();
    }
    // An entity with every part of its lines filled.
    static void addFullEntity(const QString& code) {
        addEntity(code, QStringLiteral("Oficina São José Ltda"),
                  QStringLiteral("usrkz_nomefan = 'Oficina do Zé', usrkz_end = 'Rua das Flores', usrkz_numero = '12', "
                                 "usrkz_bairro = 'Centro', usrkz_cid = 'Vale Verde', usrkz_uf = 'MG', "
                                 "usrkz_cep = '35500-000', usrkz_fone = '(31) 3221-5566', usrkz_inscr = '4455', "
                                 "usrkz_ie = '062.307.904/0081', usrkz_inss = '1.234.567', usrkz_mail = 'ze@vale.mg', "
                                 "usrkz_ss = 'SIM'"));
    }
};

const QString kIssuer[] = {
    QStringLiteral("Oficina Sao Jose Ltda"),
    QStringLiteral("Oficina do Ze"),
    QStringLiteral("Rua das Flores, 12 - Centro"),
    QStringLiteral("Vale Verde/MG   CEP:35500-000   Tel.:(31) 3221-5566"),
    QStringLiteral("CNPJ/CPF:11.222.333/0001-81    I.Mun.:4455    I.Est.:062.307.904/0081    Inscr.INSS: 1.234.567    "
                   "eMail: ze@vale.mg"),
};

// Where each model puts what: the form's positions read back from the PDF, the issuer lines
// centred in the model's columns, accents gone, the form marked once printed.
TEST_F(FormPrintTest, EachModelsFormOnItsGrid) {
    addMunicipality();
    addFullEntity(kA);
    addForm({kA, 10, 321});
    handOver();
    struct Expected { QString text; int line; int column; bool right; };
    struct Case { int model; int issuerTop; int issuerColumn; int width; std::vector<Expected> items; };
    const QString regime = QStringLiteral("Documento emitido por ME/EPP optante pelo Simples Nacional (LC 123/06), nao "
                                          "gera direito a Credito Fiscal de ISS e IPI.");
    const QString decree = QStringLiteral("Autorizacao conforme Decreto n 12/2010");
    const Case cases[] = {
        {1, 0, 9, 120,
         {{"000321", 15, 122, true}, {"15/01/2024", 15, 33, false}, {regime, 38, 5, false}, {decree, 39, 5, false},
          {"OFICINA SAO JOSE LTDA", 43, 16, false}, {"00000010", 46, 91, true}, {"000321", 46, 121, true}}},
        {2, 4, 0, 100,
         {{"000321", 9, 93, true}, {"15/01/2024", 15, 114, false}, {regime, 38, 5, false}, {decree, 39, 5, false},
          {"OFICINA SAO JOSE LTDA", 43, 16, false}, {"00000010", 46, 91, true}, {"000321", 46, 126, true}}},
        {3, 4, 0, 100,
         {{"000321", 10, 120, true}, {"15/01/2024", 14, 114, false}, {regime, 38, 10, false}, {decree, 39, 10, false},
          {"OFICINA SAO JOSE LTDA", 43, 16, false}, {"00000010", 46, 91, true}, {"000321", 46, 126, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        kztest::exec("UPDATE frmtrn02 SET cfc_imp = 'NAO'");
        print(c.model);
        EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();
        ASSERT_TRUE(QFileInfo::exists(pdf()));
        const PrintedGrid grid = readPrintedGrid(pdf(), kzprint::FormLinesPerPage);
        ASSERT_EQ(grid.pages, 1) << grid.dump();
        for (const auto& e : c.items) {
            const int first = e.right ? e.column - int(e.text.size()) + 1 : e.column;
            EXPECT_EQ(grid.at(0, e.line).mid(first, e.text.size()), e.text) << "line " << e.line << grid.dump();
        }
        for (int i = 0; i < 5; ++i) {
            // A line longer than the columns is cut (the registration line of models 2 and 3).
            const QString line = kIssuer[i].left(c.width - 1);
            const auto at = grid.find(line);
            ASSERT_TRUE(at) << line.toStdString() << grid.dump();
            EXPECT_EQ(at->line, c.issuerTop + i);
            EXPECT_EQ(at->firstColumn, c.issuerColumn + (c.width - int(line.size())) / 2) << i;
        }
        // The printer codes at the top left print nothing.
        EXPECT_TRUE(grid.at(0, 0).left(c.issuerColumn).trimmed().isEmpty()) << grid.dump();
        EXPECT_EQ(controls("SIM"), QStringLiteral("10"));
    }
}

// A run prints the leading unprinted forms of one taxpayer, each on its own page, and the next run
// goes on with the next taxpayer; printed forms and other municipalities' forms stay out.
TEST_F(FormPrintTest, ARunPrintsTheLeadingFormsOfOneTaxpayer) {
    addMunicipality();
    addEntity(kA, QStringLiteral("Alfa Servicos"));
    addEntity(kB, QStringLiteral("Beta Consultoria"));
    addForm({kA, 5, 1, "2024-01-15", "SIM"});
    addForm({kA, 10});
    addForm({kA, 11});
    addForm({kB, 12});
    addForm({kA, 13});
    addForm({kB, 9, 1, "2024-01-15", "NAO", QString(), kOtherPrf});
    handOver();
    struct Run { QStringList controls; QString name; QString printedAfter; };
    const Run runs[] = {
        {{"00000010", "00000011"}, "ALFA SERVICOS", "5 10 11"},
        {{"00000012"}, "BETA CONSULTORIA", "5 10 11 12"},
        {{"00000013"}, "ALFA SERVICOS", "5 10 11 12 13"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.printedAfter.toStdString());
        print();
        const PrintedGrid grid = readPrintedGrid(pdf(), kzprint::FormLinesPerPage);
        ASSERT_EQ(grid.pages, int(run.controls.size())) << grid.dump();
        for (int page = 0; page < grid.pages; ++page) {
            EXPECT_EQ(grid.at(page, 46).mid(84, 8), run.controls[page]) << grid.dump();
            EXPECT_EQ(grid.at(page, 43).mid(16).trimmed(), run.name);
        }
        EXPECT_EQ(controls("SIM"), run.printedAfter);
    }
    EXPECT_EQ(controls("NAO", kOtherPrf), QStringLiteral("9"));
}

// The issuer lines leave out what the entity lacks; the regime note only for "SIM"; a form
// without its entity still prints, its lines carrying only their captions.
TEST_F(FormPrintTest, IssuerLinesOfWhatTheEntityHolds) {
    addMunicipality();
    struct Case {
        const char* what;
        QString entity;  // settings of the entity's row; empty: no row
        QString deadline;
        QStringList lines;  // the five issuer lines, trimmed
        bool regimeNote;
        QString deadlineText;
    };
    const Case cases[] = {
        {"parts missing",
         "usrkz_end = 'Rua Um', usrkz_bairro = 'Centro', usrkz_cid = 'Vale', usrkz_uf = 'MG', usrkz_cep = '35500-000', "
         "usrkz_inscr = '77', usrkz_ss = 'NAO'",
         "2024-12-15",
         {"Alfa", "", "Rua Um, - Centro", "Vale/MG   CEP:35500-000", "CNPJ/CPF:11.222.333/0001-81    I.Mun.:77"},
         false,
         "15/12/2024"},
        {"regime blank, empty deadline", "usrkz_ss = '', usrkz_mail = 'a@b.c'", "0001-01-01",
         {"Alfa", "", ", -", "/   CEP:", "CNPJ/CPF:11.222.333/0001-81    I.Mun.:    eMail: a@b.c"}, false, ""},
        {"no entity row", QString(), "2024-01-15", {"", "", ", -", "/   CEP:", "CNPJ/CPF:11.222.333/0001-81    I.Mun.:"},
         false, "15/01/2024"},
        {"regime SIM", "usrkz_ss = 'SIM'", "2024-01-15", {"Alfa", "", ", -", "/   CEP:", "CNPJ/CPF:11.222.333/0001-81    I.Mun.:"},
         true, "15/01/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::exec("DELETE FROM frmtrn02; DELETE FROM cadtrn04kz");
        if (!c.entity.isNull()) addEntity(kA, QStringLiteral("Alfa"), c.entity);
        addForm({kA, 10, 1, c.deadline});
        handOver();
        print();
        const PrintedGrid grid = readPrintedGrid(pdf(), kzprint::FormLinesPerPage);
        ASSERT_EQ(grid.pages, 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(grid.at(0, i).trimmed(), c.lines[i]) << i << grid.dump();
        EXPECT_EQ(grid.at(0, 38).contains("Simples Nacional"), c.regimeNote) << grid.dump();
        EXPECT_EQ(grid.at(0, 15).mid(33, 10).trimmed(), c.deadlineText) << grid.dump();
        EXPECT_EQ(controls("SIM"), QStringLiteral("10"));
    }
}

// Print type other than 0: one test form of X's with today's date and numbers no form carries;
// the unprinted forms stay unprinted and no lock is taken.
TEST_F(FormPrintTest, TestFormTouchesNothing) {
    addMunicipality();
    addEntity(kA, QStringLiteral("Alfa"));
    addForm({kA, 10});
    kztest::setNow(QDateTime(QDate(2024, 2, 29), QTime(15, 30)));
    kztest::exec(QStringLiteral("SELECT pg_advisory_lock(%1, hashtext('%2'))").arg(kzprint::FormRunLockClass).arg(kPrf));
    struct Case { int model; int nameLine; int column; int invoiceLine; };
    for (const Case& c : {Case{1, 0, 9, 15}, Case{3, 4, 0, 10}}) {
        SCOPED_TRACE(c.model);
        handOver(QStringLiteral("1"));
        print(c.model);
        EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();
        const PrintedGrid grid = readPrintedGrid(pdf(), kzprint::FormLinesPerPage);
        ASSERT_EQ(grid.pages, 1);
        EXPECT_EQ(grid.at(0, c.nameLine), QString(c.column, ' ') + QString(60, 'X')) << grid.dump();
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(grid.at(0, c.nameLine + i), QString(c.column + 2, ' ') + QString(75, 'X')) << grid.dump();
        EXPECT_TRUE(grid.at(0, 15).contains("29/02/2024") || grid.at(0, 14).contains("29/02/2024")) << grid.dump();
        EXPECT_TRUE(grid.at(0, c.invoiceLine).contains("888888")) << grid.dump();
        EXPECT_EQ(grid.at(0, 46).mid(84, 8), QStringLiteral("99999999"));
        EXPECT_TRUE(grid.at(0, 46).contains("888888"));
        EXPECT_TRUE(grid.at(0, 43).trimmed().isEmpty());
        EXPECT_TRUE(grid.at(0, 39).trimmed().isEmpty());
        EXPECT_EQ(controls("NAO"), QStringLiteral("10"));
    }
    kztest::exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
}

// A run that cannot or must not print says why, prints nothing and marks nothing; it counts as
// done only when there was nothing to print. A run of another municipality holding its lock does
// not stand in the way.
TEST_F(FormPrintTest, NothingPrintedNothingMarked) {
    addMunicipality();
    addEntity(kA, QStringLiteral("Alfa"));
    addForm({kA, 10});
    const QString lockOf = QStringLiteral("SELECT pg_advisory_lock(%1, hashtext('%2'))").arg(kzprint::FormRunLockClass);
    struct Case { const char* what; std::function<void()> arrange; const char* message; bool done; };
    const Case cases[] = {
        {"no municipality", [] { QDir().remove("VRXSYSPCOD.xml"); }, "(sysPCod)", false},
        {"no print type", [] { QDir().remove("VRXSYSIMPTIPO.xml"); }, "(sysImpTipo)", false},
        {"values under other keys", [] { KZCryptS::SetKeys(QString(32, '7'), QString(32, '8')); },
         "(sysPCod, sysImpTipo)", false},
        {"another municipality", [] { handOver("0", kOtherPrf); }, "não tem formulário a imprimir", true},
        {"every form printed", [] { kztest::exec("UPDATE frmtrn02 SET cfc_imp = 'SIM'"); }, "não tem formulário", true},
        {"another run under way", [&] { kztest::exec(lockOf.arg(kPrf)); }, "outra impressão de formulários", false},
        {"no such printer", [] { usePrinter("Impressora Inexistente"); }, "Impressora Inexistente", false},
        {"a printer that refuses the pages", [] { usePrinter("pdf:/no/such/folder/f.pdf"); }, "/no/such/folder", false},
    };
    const QString storeKey = KZCryptS::ValueStoreKey(), classKey = KZCryptS::ClassKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KZCryptS::SetKeys(storeKey, classKey);
        kztest::exec("UPDATE frmtrn02 SET cfc_imp = 'NAO'");
        usePrinter(QStringLiteral("pdf:") + pdf());
        handOver();
        boxes().clear();
        c.arrange();
        const QString printedBefore = controls("SIM");
        EXPECT_EQ(print(), c.done);
        kztest::exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().last().text.contains(QString::fromUtf8(c.message))) << boxes().last().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf()));
        EXPECT_EQ(controls("SIM"), printedBefore);
    }

    // Another municipality's run holds its own lock only.
    SCOPED_TRACE("another municipality's run");
    KZCryptS::SetKeys(storeKey, classKey);
    usePrinter(QStringLiteral("pdf:") + pdf());
    kztest::exec("UPDATE frmtrn02 SET cfc_imp = 'NAO'");
    kztest::exec(lockOf.arg(kOtherPrf));
    handOver();
    boxes().clear();
    print();
    kztest::exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();
    EXPECT_EQ(controls("SIM"), QStringLiteral("10"));
}

// The run holds its municipality's lock from before its first page through the commit of its
// marks, and gives it back at its end, so the next run is free to print. Each look at the locks
// (whenever the run lets the events through: while it waits for the server, between its forms)
// notes how far the run is as well: the pages drawn so far, whether the printer has the document,
// how many forms are marked. The server is slowed where it matters so that every stretch is
// looked at: another station holds a form when the run takes its forms (and lets it go after a
// few looks), and each mark and the commit of the marks take a moment.
TEST_F(FormPrintTest, TheRunHoldsItsLockFromBeforeItsFirstPageThroughTheCommitOfItsMarks) {
    addMunicipality();
    addEntity(kA, QStringLiteral("Alfa"));
    addForm({kA, 10});
    addForm({kA, 11});
    handOver();
    struct SlowMarks {
        SlowMarks() {
            kztest::exec("CREATE FUNCTION kzt_slow() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(0.1); RETURN NEW; "
                         "END $$ LANGUAGE plpgsql");
            kztest::exec("CREATE TRIGGER kzt_slow_mark BEFORE UPDATE ON frmtrn02 FOR EACH ROW EXECUTE FUNCTION "
                         "kzt_slow()");
            kztest::exec("CREATE CONSTRAINT TRIGGER kzt_slow_commit AFTER UPDATE ON frmtrn02 DEFERRABLE INITIALLY "
                         "DEFERRED FOR EACH ROW EXECUTE FUNCTION kzt_slow()");
        }
        ~SlowMarks() { kztest::exec("DROP FUNCTION kzt_slow() CASCADE"); }
    } slowMarks;
    kztest::OtherStation station;
    ASSERT_EQ(station.run("BEGIN"), "");
    ASSERT_EQ(station.run("SELECT 1 FROM frmtrn02 WHERE cfc_ctr = 10 FOR UPDATE"), "");

    const QString heldByTheRun =
        QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = %1 AND granted "
                       "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")
            .arg(kzprint::FormRunLockClass);
    struct Look {
        bool held;
        int pages;  // drawn so far; -1 while no document is open
        bool printerHasIt;
        int marked;  // committed
    };
    std::vector<Look> looks;
    int looksWhileTaking = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const auto document = RPAGER::DocumentOf(KZRView::Handle());
        looks.push_back({kztest::queryCount(heldByTheRun) == 1, document ? int(document->pages.size()) : -1,
                         QFileInfo::exists(pdf()),
                         kztest::queryCount("SELECT count(*) FROM frmtrn02 WHERE cfc_imp = 'SIM'")});
        if (looks.back().pages == 0 && ++looksWhileTaking == 3) station.run("COMMIT");
    });
    look.start(0);
    EXPECT_TRUE(print());
    look.stop();
    station.run("ROLLBACK");

    enum Stretch { BeforeFirstPage, Drawing, Marking, Stretches };
    const char* const names[] = {"before the first page", "while the pages are drawn",
                                 "from the printer's taking the pages through the commit of the marks"};
    int seen[Stretches] = {};
    for (size_t n = 0; n < looks.size(); ++n) {
        const Look& l = looks[n];
        const Stretch stretch = l.pages == 0                                  ? BeforeFirstPage
                                : l.pages > 0                                 ? Drawing
                                : l.pages < 0 && l.printerHasIt && !l.marked ? Marking
                                                                              : Stretches;
        if (stretch == Stretches) continue;
        ++seen[stretch];
        EXPECT_TRUE(l.held) << "look " << n << ", " << names[stretch] << ": the lock was not held";
    }
    for (int stretch = 0; stretch < Stretches; ++stretch) EXPECT_GT(seen[stretch], 0) << "no look " << names[stretch];
    EXPECT_EQ(kztest::queryCount(heldByTheRun), 0);
    EXPECT_EQ(controls("SIM"), QStringLiteral("10 11"));

    addForm({kA, 12});
    print();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();
    EXPECT_EQ(controls("SIM"), QStringLiteral("10 11 12"));
}

// A run as a process of its own while another station holds forms: every form it will print is
// taken before its first page; with one held it prints nothing, marks nothing, names the forms
// held and ends with a non-zero status, as it does when the printer refuses the pages after the
// forms were taken. Once nothing is held it prints and marks all of them.
TEST_F(FormPrintTest, ARunTakesItsFormsBeforeItsFirstPage) {
    addMunicipality();
    addEntity(kA, QStringLiteral("Alfa"));
    for (int control = 10; control <= 14; ++control) addForm({kA, control});
    handOver();
    const QString program = printtest::installPrintProgram(m_dir.path(), QStringLiteral("OFRMIMP01"));
    kztest::OtherStation station;
    struct Case {
        const char* what;
        QString held;  // the control numbers the other station holds
        QString printer;
        int exitCode;
        QString said;
        int pages;
        QString marked;
    };
    const Case cases[] = {
        {"one form held", "12", "pdf:" + pdf(), 1, "o formulário 00000012 está em uso por outra estação", 0, ""},
        {"two forms held", "11, 14", "pdf:" + pdf(), 1, "os formulários 00000011, 00000014 estão em uso", 0, ""},
        {"the printer refuses the pages", "", "pdf:/no/such/folder/f.pdf", 1, "/no/such/folder", 0, ""},
        {"nothing held", "", "pdf:" + pdf(), 0, "", 5, "10 11 12 13 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePrinter(c.printer);
        QFile::remove(pdf());
        if (!c.held.isEmpty()) {
            ASSERT_EQ(station.run("BEGIN"), "");
            ASSERT_EQ(station.run(QStringLiteral("SELECT 1 FROM frmtrn02 WHERE cfc_ctr IN (%1) FOR UPDATE").arg(c.held)), "");
        }
        const printtest::ChildRun run = printtest::runPrintProgram(program);
        if (!c.held.isEmpty()) station.run("ROLLBACK");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.said.toStdString();
        if (c.said.isEmpty()) EXPECT_EQ(run.said, "");
        else EXPECT_TRUE(run.said.contains(c.said)) << run.said.toStdString();
        EXPECT_EQ(QFileInfo::exists(pdf()), c.pages > 0);
        if (c.pages > 0) {
            EXPECT_EQ(pdfPages().size(), c.pages);
        }
        EXPECT_EQ(controls("SIM"), c.marked);
    }
}

// The forms of a run are marked in one transaction: when marking the second fails, the first is
// not marked either, and the message names both as printed but not marked.
TEST_F(FormPrintTest, AMarkingThatFailsNamesThePrintedFormsLeftUnmarked) {
    addMunicipality();
    addEntity(kA, QStringLiteral("Alfa"));
    addForm({kA, 10});
    addForm({kA, 11});
    handOver();
    kztest::exec("CREATE FUNCTION kzt_refuse_mark() RETURNS trigger AS $$ BEGIN IF NEW.cfc_ctr = 11 AND "
                 "NEW.cfc_imp = 'SIM' THEN RAISE EXCEPTION 'marca recusada'; END IF; RETURN NEW; END $$ "
                 "LANGUAGE plpgsql");
    kztest::exec("CREATE TRIGGER kzt_refuse BEFORE UPDATE ON frmtrn02 FOR EACH ROW EXECUTE FUNCTION kzt_refuse_mark()");
    QFile::remove(pdf());
    const kzprint::FormPrint run{kzprint::formPrintModel(1)};
    kztest::exec("DROP TRIGGER kzt_refuse ON frmtrn02; DROP FUNCTION kzt_refuse_mark()");
    EXPECT_FALSE(run.done());
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.startsWith("Os formulários 00000010, 00000011 foram impressos, mas não ficaram "
                                               "marcados como impressos"))
        << boxes().last().text.toStdString();
    EXPECT_TRUE(boxes().last().text.contains("marca recusada"));
    EXPECT_EQ(pdfPages().size(), 2);
    EXPECT_EQ(controls("SIM"), QString());
}

// OFRMIMP01 as a program of its own, as the form printing window starts it: it reads the value
// store of the working folder it inherits, prints the leading taxpayer's forms into the PDF of
// KZPRN.INI and marks them.
TEST_F(FormPrintTest, ARealRunOfTheProgram) {
    const QString program = kz_stdfu_mod::ResolveProgram("OFRMIMP01.EXE");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    ASSERT_TRUE(kzplat::writeIniString(program + ".INI", "KZCrypt", "ValueStoreKey", invoicetest::kStoreKey));
    ASSERT_TRUE(kzplat::writeIniString(program + ".INI", "KZCrypt", "ClassKey", invoicetest::kClassKey));
    kztest::nameDatabaseIn(program + ".INI");
    addMunicipality();
    addFullEntity(kA);
    addEntity(kB, QStringLiteral("Beta"));
    addForm({kA, 10, 31});
    addForm({kA, 11, 32});
    addForm({kB, 12, 1});
    handOver();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, {});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(60000);
    if (!ended) child.kill(), child.waitForFinished();
    ASSERT_TRUE(ended) << "the print program did not end";
    EXPECT_EQ(child.exitCode(), 0);

    EXPECT_EQ(controls("SIM"), QStringLiteral("10 11"));
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 2);
    const struct { QString control, number; } expected[] = {{"00000010", "000031"}, {"00000011", "000032"}};
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(pages[p].contains(expected[p].control)) << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains(expected[p].number));
        EXPECT_TRUE(pages[p].contains(kIssuer[0])) << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains("Simples Nacional"));
        EXPECT_FALSE(pages[p].contains("Beta"));
    }
}

}  // namespace
