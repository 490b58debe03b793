// The form printing windows over the real schema: the list of forms to print and its print run,
// the release of printed forms for reprinting, and the deadline note's range; each driven through
// its real widgets, with the started programs and the message boxes scripted.
#include "forms/form_printing_window.h"
#include "forms/form_reprint_panel.h"
#include "forms/deadline_note_panel.h"
#include "menu/menu_targets.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "tests/harness/calculator.h"
#include "tests/harness/layout.h"
#include "tests/harness/lists.h"
#include "tests/invoices/invoice_fixture.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

using invoicetest::kPrf;
using kztest::boxes;
using kztest::programs;
using kztest::queryValue;

namespace {

const QString kA = QStringLiteral("11.222.333/0001-81");      // active entity, printed forms 101-103, 150
const QString kB = QStringLiteral("529.982.247-25");          // inactive entity
const QString kC = QStringLiteral("33.444.555/0001-81");      // no entity row
const QString kD = QStringLiteral("44.555.666/0001-81");      // active entity without printed forms
const QString PrinterReady = QString::fromUtf8("A impressora está pronta ???");
const QString NoProgram = QString::fromUtf8("Arquivo de impressão não existente!");
const QString NotRegistered = QString::fromUtf8("Contribuinte não cadastrado!");

// The rows go to cadtrn04kz, where the list of forms finds its names and the release window's
// check looks up the taxpayer. The active flag is the text SIM or NAO.
void addEntity(const QString& code, const QString& name, const QString& active) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo, usrkz_tpd) "
                                "VALUES ('%1', '%2', '%3', '%4', 1)")
                     .arg(kPrf, code, name, active));
}

// The invoice number is derived as ctr - 100, so form 104 shows 000004 and form 200 shows 000100.
// The first arg call fills %1 and %2 together and each later one the lowest marker left, so the
// calls must keep the order of the markers.
void addForm(const QString& prf, const QString& usr, int ctr, int type, const char* printed) {
    kztest::exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, tdf_cod, cfc_nf, cfc_dtl, cfc_imp) "
                                "VALUES ('%1', '%2', %3, %4, %5, '2026-09-30', '%6')")
                     .arg(prf, usr)
                     .arg(ctr)
                     .arg(type)
                     .arg(ctr - 100)
                     .arg(printed));
}

// Gives the flags as one text, such as 101:SIM 102:NAO, so a single comparison also covers the
// forms that should not have changed. Ordering by control number keeps the text stable. Form 108
// is left out because it is in another municipality.
QString printedFlags(const QString& usr) {
    return queryValue(QStringLiteral("SELECT string_agg(cfc_ctr || ':' || trim(cfc_imp), ' ' ORDER BY cfc_ctr) FROM frmtrn02 "
                                     "WHERE prf_cod = '%1' AND usr_cnpj = '%2'")
                          .arg(kPrf, usr));
}

// PP_VARGET is handed a marker text; if v still holds it afterwards, the variable counts as not
// stored. That tells a missing variable from one stored empty.
std::optional<QString> stored(const QString& name) {
    QString v = QStringLiteral("<none>");
    PP_VARGET(name, v);
    return v == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(v);
}

// Looks the panel up by name on each call and gives nullptr when no such panel is open. Calls that
// go straight on to text() therefore belong inside a whenShown callback, before the panel is
// closed.
template <typename T = QWidget>
T* panelControl(const char* panel, const char* name) {
    QWidget* p = kztest::topLevel(panel);
    return p ? kztest::find<T>(p, name) : nullptr;
}

// Each test starts from the same rows: in kPrf the printed forms 101, 102, 103 and 150 of kA, and
// the unprinted 104, 105, 106, 107 and 200 spread over the four taxpayers. Form 108 is unprinted
// too but in another municipality, so it must not be listed.
class FormPrinting : public invoicetest::InvoiceFolderDb {
protected:
    kztest::MainHolds mainHolds;  // the main menu's: closing these windows ends nothing
    void SetUp() override {
        InvoiceFolderDb::SetUp();
        invoicetest::addMunicipality({.model = 2});
        addEntity(kA, "Oficina Boa Vista Ltda", "SIM");
        addEntity(kB, "Ana Ribeiro", "NAO");
        addEntity(kD, "Papelaria Sul", "SIM");
        for (int ctr : {101, 102, 103, 150}) addForm(kPrf, kA, ctr, 1, "SIM");
        addForm(kPrf, kA, 104, 1, "NAO");
        addForm(kPrf, kB, 105, 2, "NAO");
        addForm(kPrf, kC, 106, 0, "NAO");
        addForm(kPrf, kC, 107, 5, "NAO");
        addForm(kPrf, kD, 200, 1, "NAO");
        addForm(QStringLiteral("98.765.432/0001-98"), kA, 108, 1, "NAO");
    }
    void TearDown() override {
        InvoiceFolderDb::TearDown();
    }
    // Asks by name instead of through a window reference, because the answer is wanted after an
    // action that may have closed the window.
    static bool shown(const char* name) { return kz::WorkPanel::IsShown(name); }
};

// ---- the list of forms to print ----------------------------------------------------------------

TEST_F(FormPrinting, TheListShowsTheMunicipalitysUnprintedFormsWithTheirTaxpayersNames) {
    // The callback is registered before KZObjDsp is called, because that call returns once the
    // window has closed. Work on the open window happens inside the callback, which must end by
    // closing it.
    kztest::whenListShown("WFRMWKP04", [](kz::ListWindow& w) {
        EXPECT_EQ(w.windowTitle(), "Formulários/Impressão");
        EXPECT_EQ(kztest::control<QLabel>(w, "Pgm")->text(), "WfrmWkp04");
        EXPECT_EQ(kztest::control<QPushButton>(w, "Reimpressao")->text(), "RE-Impressão");
        EXPECT_EQ(kztest::gridCaptions(w),
                  (QStringList{"N/Controle", "N/Nota Fiscal", "Limite Emissão", "Razão Social", "Tipo Doc.Fiscal"}));
        // An inactive entity still gives its name; a taxpayer without an entity row none; a type
        // outside the list an empty cell.
        const QStringList expected[] = {
            {"00000104", "000004", "30/09/2026", "Oficina Boa Vista Ltda", "NF. Serviços"},
            {"00000105", "000005", "30/09/2026", "Ana Ribeiro", "NF. Conjugada"},
            {"00000106", "000006", "30/09/2026", "", ""},
            {"00000107", "000007", "30/09/2026", "", ""},
            {"00000200", "000100", "30/09/2026", "Papelaria Sul", "NF. Serviços"},
        };
        ASSERT_EQ(w.grid()->Rows(), 5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) EXPECT_EQ(w.grid()->gridModel()->text(r, c), expected[r][c]) << r << "," << c;
        kztest::press(w, "Btn_cancel");
    });
    WFRMWKP04::KZObjDsp(kPrf, "Vale Verde", "000001");
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_TRUE(programs().started.empty());
}

// Every caption of the window reads whole at the window's font: "RE-Impressão" stands inside the
// window, clear of its right edge.
TEST_F(FormPrinting, EveryCaptionCanBeRead) {
    // Starts with a text that is not a collision, so a callback that never ran fails the last
    // comparison; an empty start value would let the test pass without a window.
    QStringList collisions = {"not shown"};
    kztest::whenListShown("WFRMWKP04", [&](kz::ListWindow& w) {
        collisions = kztest::captionCollisions(&w);
        kztest::press(w, "Btn_cancel");
    });
    WFRMWKP04::KZObjDsp(kPrf, "Vale Verde", "000001");
    EXPECT_EQ(collisions, QStringList{});
}

TEST_F(FormPrinting, ThePrintAsksForThePrinterAndStartsTheProgramOfThePrintModel) {
    struct Case {
        const char* what;
        std::optional<int> model;  // none: the municipality has no record
        int answer;
        QString program;           // the program started, "" for none
        QStringList asked;
        bool closes;
    };
    // The program name follows the model: 2 gives OFRMIMP02 and 3 gives OFRMIMP03. Model 5 and the
    // missing record, read as 0, have no program: after the same question a second message comes
    // and the window closes.
    const Case cases[] = {
        {"model 2, yes: the window stays with its list", 2, kz::mb::Yes, "OFRMIMP02", {PrinterReady}, false},
        {"model 3, yes", 3, kz::mb::Yes, "OFRMIMP03", {PrinterReady}, false},
        {"model 1, no: nothing, the window stays", 1, kz::mb::No, "", {PrinterReady}, false},
        {"model 5: no program", 5, kz::mb::Yes, "", {PrinterReady, NoProgram}, true},
        {"no municipality record: model 0", std::nullopt, kz::mb::Yes, "", {PrinterReady, NoProgram}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        // The dash marks both variables as untouched, so an answer of No can be told from a run
        // that stored them.
        for (const char* name : {"sysImpPref", "sysImpTipo"}) PP_VARPUT(name, "-");
        kztest::exec("DELETE FROM admtrn01");
        if (c.model) invoicetest::addMunicipality({.model = *c.model});
        boxes().answer(c.answer);
        bool stayed = false;
        kztest::whenListShown("WFRMWKP04", [&](kz::ListWindow& w) {
            kztest::focus(w.grid());
            kztest::pressKey(w.grid(), Qt::Key_Return);
            stayed = shown("WFRMWKP04");
            if (stayed) kztest::press(w, "Btn_cancel");
        });
        WFRMWKP04::KZObjDsp(kPrf, "Vale Verde", "000001");
        EXPECT_EQ(boxes().texts(), c.asked);
        EXPECT_EQ(boxes().boxes().front().style, kz::mb::YesNo | kz::mb::Question);
        EXPECT_EQ(stayed, !c.closes);
        const bool yes = c.answer == kz::mb::Yes;
        // Both variables follow from the Yes and not from the start: model 5 and the missing
        // record start nothing and still expect kPrf and 0.
        EXPECT_EQ(stored("sysImpPref"), yes ? kPrf : "-");
        EXPECT_EQ(stored("sysImpTipo"), yes ? "0" : "-");
        ASSERT_EQ(programs().started.size(), c.program.isEmpty() ? 0u : 1u);
        if (!c.program.isEmpty()) {
            EXPECT_EQ(QFileInfo(programs().started[0].program).fileName(), c.program);
            // The start has to wait, since the window reloads its list after the program has
            // ended; without waiting, the list would show the forms as they were before the run.
            EXPECT_TRUE(programs().started[0].wait);
        }
    }
}

// After the print program the window shows the forms still to print, whether the program did all
// it was asked or not; when it did not, the clerk is told.
TEST_F(FormPrinting, AfterThePrintTheListShowsWhatIsStillToPrint) {
    const QString NotDone = QString::fromUtf8("A impressão dos formulários não foi concluída: a lista mostra os "
                                              "formulários que continuam por imprimir.");
    struct Case {
        const char* what;
        int startError, exitStatus;
        QStringList said;
    };
    const Case cases[] = {
        {"printed and marked", 0, 0, {PrinterReady}},
        {"the program refused", 0, 1, {PrinterReady, NotDone}},
        {"the program crashed", 0, -1, {PrinterReady, NotDone}},
        {"the program could not start", 5, 0, {PrinterReady, NotDone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        // A successful case leaves 104 marked SIM, so both forms are put back before each case.
        kztest::exec("UPDATE frmtrn02 SET cfc_imp = 'NAO' WHERE cfc_ctr IN (104, 105)");
        boxes().answer(kz::mb::Yes);
        // Two ways to fail are kept apart: result is what starting gives, 0 for a good start, and
        // exitStatus is how a started program ended. Either one other than 0 must bring the
        // message.
        programs().result = c.startError;
        programs().exitStatus = c.exitStatus;
        // The program's run: the first taxpayer's form printed when it succeeds.
        programs().onStart = [&](const kztest::StartedProgram&) {
            if (c.exitStatus == 0 && c.startError == 0) kztest::exec("UPDATE frmtrn02 SET cfc_imp = 'SIM' WHERE cfc_ctr = 104");
        };
        QStringList listed;
        bool stayed = false;
        kztest::whenListShown("WFRMWKP04", [&](kz::ListWindow& w) {
            kztest::press(w, "Btn_enter");
            stayed = shown("WFRMWKP04");
            // Read once the press has returned, thus after the program's run, and without a
            // refresh by the test: the window has to reload its grid itself.
            listed = kztest::gridColumn(w, 0);
            if (stayed) kztest::press(w, "Btn_cancel");
        });
        WFRMWKP04::KZObjDsp(kPrf, "Vale Verde", "000001");
        EXPECT_EQ(boxes().texts(), c.said);
        if (c.said.size() > 1) {
            EXPECT_EQ(boxes().last().icon(), kz::mb::Exclamation);
        }
        EXPECT_TRUE(stayed);
        // With 104 marked, the list begins with 105; in a failed run nothing was marked and 104 is
        // still first. value(0) gives an empty text for an empty list, which fails the comparison
        // instead of reading past the end.
        const QString first = c.exitStatus == 0 && c.startError == 0 ? "00000105" : "00000104";
        EXPECT_EQ(listed.value(0), first);
    }
}

// While the program prints, the window waits for it: it refuses to close, starts no second run,
// and this program holds no row the print program marks (its work was committed first).
TEST_F(FormPrinting, ThePrintRunWaitsForTheProgramWithNothingHeldAndNoSecondRun) {
    // This program takes the lock on form 104 itself, as unfinished work would, so the test can
    // see whether printing gives it up before the program starts.
    kz::Stmt held(QStringLiteral("TEST"), QStringLiteral("T00001"));
    held.declare(true, QStringLiteral("SELECT cfc_imp FROM FRMTRN02 WHERE prf_cod = ? AND cfc_ctr = 104 FOR UPDATE OF FRMTRN02"));
    held.setText(1, kPrf);
    ASSERT_EQ(held.fetchFirst(), 0);
    kztest::OtherStation station;
    // Proves that the lock is really held; 55P03 is PostgreSQL's code for a lock that is not
    // available. NOWAIT makes the second session fail at once, where a plain FOR UPDATE would wait
    // for a lock that this same test holds.
    ASSERT_EQ(station.run("SELECT 1 FROM frmtrn02 WHERE cfc_ctr = 104 FOR UPDATE NOWAIT"), "55P03");

    boxes().answer(kz::mb::Yes);
    // Starts with a text that is not empty, because an empty answer from the station means
    // success, and a callback that never ran must not look like one.
    QString lockState = "not started";
    bool stayedOpen = false;
    programs().onStart = [&](const kztest::StartedProgram&) {
        lockState = station.run("SELECT 1 FROM frmtrn02 WHERE cfc_ctr = 104 FOR UPDATE NOWAIT");
        // Asks the window to close and to print again while its own start call is still under way.
        // settle comes before the look at the window, so that a close or a second run that was
        // merely queued would show.
        auto* w = kz::ListWindow::Find("WFRMWKP04");
        w->RequestClose();
        w->Kz_Enter_exec();
        kztest::settle();
        stayedOpen = shown("WFRMWKP04");
    };
    kztest::whenListShown("WFRMWKP04", [](kz::ListWindow& w) {
        kztest::press(w, "Btn_enter");
        kztest::press(w, "Btn_cancel");
    });
    WFRMWKP04::KZObjDsp(kPrf, "Vale Verde", "000001");
    EXPECT_EQ(lockState, "");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(programs().started.size(), 1u);
    EXPECT_EQ(boxes().texts(), QStringList{PrinterReady});
    EXPECT_FALSE(shown("WFRMWKP04"));
}

TEST_F(FormPrinting, ReleasedFormsShowInTheListAsSoonAsTheReleaseWindowCloses) {
    boxes().answer(kz::mb::Yes);
    QStringList before, after;
    kztest::whenListShown("WFRMWKP04", [&](kz::ListWindow& w) {
        before = kztest::gridColumn(w, 0);
        // Registered inside the list's callback, just before the press that opens the release
        // window, because that press returns after the release window has closed.
        kztest::whenShown("WFRMWKP11", [] {
            kztest::retype(panelControl("WFRMWKP11", "edtKZVUsr_cnpj"), "11222333000181");
            // The number is typed after the code: leaving the code box proposes the highest
            // printed form, 150, which 102 then replaces. In the opposite order the proposal could
            // take the place of the typed number.
            kztest::retype(panelControl("WFRMWKP11", "edtKZVCfc_ctr"), "102");
            kztest::click(panelControl("WFRMWKP11", "Btn_enter"));
        });
        kztest::press(w, "Reimpressao");
        after = kztest::gridColumn(w, 0);
        kztest::press(w, "Btn_cancel");
    });
    WFRMWKP04::KZObjDsp(kPrf, "Vale Verde", "000001");
    EXPECT_EQ(before, (QStringList{"00000104", "00000105", "00000106", "00000107", "00000200"}));
    // From 102 on, the printed forms 102, 103 and 150 of kA join the list; 101 lies below the
    // number and stays printed. The new list is read straight after the press, without
    // Btn_refresh.
    EXPECT_EQ(after, (QStringList{"00000102", "00000103", "00000104", "00000105", "00000106", "00000107", "00000150",
                                  "00000200"}));
    EXPECT_EQ(printedFlags(kA), "101:SIM 102:NAO 103:NAO 104:NAO 150:NAO");
}

TEST_F(FormPrinting, F1OnTheGridOpensTheWindowsHelpPage) {
    QList<QUrl> onGrid, onButton;
    kztest::whenListShown("WFRMWKP04", [&](kz::ListWindow& w) {
        kztest::focus(w.grid());
        kztest::pressKey(w.grid(), Qt::Key_F1);
        onGrid = kztest::openedUrls();
        kztest::openedUrls().clear();
        auto* refresh = kztest::control<QPushButton>(w, "Btn_refresh");
        kztest::focus(refresh);
        kztest::pressKey(refresh, Qt::Key_F1);
        onButton = kztest::openedUrls();
        kztest::press(w, "Btn_cancel");
    });
    WFRMWKP04::KZObjDsp(kPrf, "Vale Verde", "000001");
    ASSERT_EQ(onGrid.size(), 1);
    EXPECT_EQ(QFileInfo(onGrid[0].toLocalFile()).fileName(), "HLP_WfrmWkp04.htm");
    EXPECT_TRUE(QFileInfo(onGrid[0].toLocalFile()).isFile());
    EXPECT_TRUE(onButton.isEmpty());
}

// ---- the release of printed forms ------------------------------------------------------------

TEST_F(FormPrinting, TheTaxpayerCheckMasksTheCodeAndProposesTheHighestPrintedForm) {
    // numberBefore is what the number box holds when the check runs. The check may replace it or
    // leave it, and the cases tell the two apart.
    struct Case {
        const char* what;
        QString typed, numberBefore;
        QString code, name, number;
        QStringList said;
    };
    // The mask is completed whether or not the code is found. kA gets 150, its highest printed
    // form; kD has just the unprinted 200, so 123 stays. An inactive entity counts here as not
    // registered and gives no name, although the list of forms does show its name.
    const Case cases[] = {
        {"bare CNPJ", "11222333000181", "", kA, "OFICINA BOA VISTA LTDA", "00000150", {}},
        {"no printed form keeps the number", "44555666000181", "123", kD, "PAPELARIA SUL", "00000123", {}},
        {"inactive entity", "52998224725", "7", kB, "", "00000007", {NotRegistered}},
        {"unknown", "99888777000166", "", "99.888.777/0001-66", "", "00000000", {NotRegistered}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        QString code, name, number;
        QStringList said;
        kztest::whenShown("WFRMWKP11", [&] {
            // Typed before the code, because the check runs when the code box is left and has to
            // find the number already there.
            if (!c.numberBefore.isEmpty()) kztest::retype(panelControl("WFRMWKP11", "edtKZVCfc_ctr"), c.numberBefore);
            kztest::retype(panelControl("WFRMWKP11", "edtKZVUsr_cnpj"), c.typed);
            kztest::focus(panelControl("WFRMWKP11", "edtKZVCfc_ctr"));
            code = panelControl<QLineEdit>("WFRMWKP11", "edtKZVUsr_cnpj")->text();
            name = panelControl<QLineEdit>("WFRMWKP11", "edtKZVUsr_rsocial")->text();
            number = panelControl<QLineEdit>("WFRMWKP11", "edtKZVCfc_ctr")->text();
            said = boxes().texts();
            kztest::click(panelControl("WFRMWKP11", "Btn_cancel"));
        });
        WFRMWKP11::KZObjDsp(kPrf, "Vale Verde");
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(said, c.said);
    }
}

TEST_F(FormPrinting, TheReleaseSetsTheTaxpayersFormsFromTheNumberOnBackToNotPrinted) {
    const QString ask = QString::fromUtf8("Confirma a liberação da NF informada em diante ???");
    const QString done = QString::fromUtf8("Os formulários foram liberados para impressão!");
    struct Case {
        const char* what;
        int answer;
        QString flags;
        QStringList said;
    };
    // From 103 on, 103 and 150 go from SIM to NAO, and 104 was NAO already; 101 and 102 lie below
    // the number. In the No case the text is still that of the fixture.
    const Case cases[] = {
        {"no: nothing, the window stays", kz::mb::No, "101:SIM 102:SIM 103:SIM 104:NAO 150:SIM", {ask}},
        {"yes", kz::mb::Yes, "101:SIM 102:SIM 103:NAO 104:NAO 150:NAO", {ask, done}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        boxes().answer(c.answer);
        bool stayed = false;
        int style = 0;
        kztest::whenShown("WFRMWKP11", [&] {
            kztest::retype(panelControl("WFRMWKP11", "edtKZVUsr_cnpj"), kA);
            kztest::retype(panelControl("WFRMWKP11", "edtKZVCfc_ctr"), "103");
            kztest::pressKey(panelControl("WFRMWKP11", "edtKZVCfc_ctr"), Qt::Key_Return);
            stayed = shown("WFRMWKP11");
            if (stayed) kztest::click(panelControl("WFRMWKP11", "Btn_cancel"));
        });
        WFRMWKP11::KZObjDsp(kPrf, "Vale Verde");
        // With no box shown there is no front() to read; style then stays 0 and the comparison
        // below fails in the ordinary way.
        if (!boxes().boxes().empty()) style = boxes().boxes().front().style;
        // DefaultButton2 puts the default on No, so Enter pressed by habit releases nothing.
        EXPECT_EQ(style, kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2);
        EXPECT_EQ(boxes().texts(), c.said);
        EXPECT_EQ(stayed, c.answer == kz::mb::No);
        EXPECT_EQ(printedFlags(kA), c.flags);
        EXPECT_EQ(printedFlags(kB), "105:NAO");
        // Puts kA's forms back to the state the next case expects, with 104 remaining NAO. The
        // statement names no municipality and so reaches form 108 as well, which printedFlags does
        // not read.
        kztest::exec(QStringLiteral("UPDATE frmtrn02 SET cfc_imp = 'SIM' WHERE usr_cnpj = '%1' AND cfc_ctr <> 104").arg(kA));
    }
}

// A result past the box's eight digits, also one past what a whole number holds or past every
// number ("inf", "nan"), comes back as the largest number of eight digits, with the beep; one
// below every number ("-inf") as the smallest.
TEST_F(FormPrinting, TheNumberBoxTakesDigitsOnlyAndTheCalculatorIsLimitedToEightDigits) {
    QString typed;
    kztest::Calculated calculated;
    kztest::whenShown("WFRMWKP11", [&] {
        auto* box = panelControl<QLineEdit>("WFRMWKP11", "edtKZVCfc_ctr");
        kztest::retype(box, "1a2'3");
        kztest::focus(panelControl("WFRMWKP11", "edtKZVUsr_cnpj"));
        typed = box->text();
        // 123456789 is one digit too long, 9999999999 is past the 2147483647 of a 32-bit number,
        // and the longest is past a 64-bit one; all three end as eight nines. Below every number
        // the result is -9999999, with seven nines, because the sign takes one of the eight
        // places.
        calculated = kztest::calculatedInto(box, {"123456789", "9999999999", "99999999999999999999", kztest::PastEveryNumber, kztest::BelowEveryNumber, kztest::NoNumber});
        kztest::click(panelControl("WFRMWKP11", "Btn_cancel"));
    });
    WFRMWKP11::KZObjDsp(kPrf, "Vale Verde");
    EXPECT_EQ(typed, "00000123");
    EXPECT_EQ(calculated.shown, (QStringList{"99999999", "99999999", "99999999", "99999999", "-9999999", "99999999"}));
    EXPECT_EQ(calculated.beeps, 6);
}

// The calculator opens on the number the box holds, read as the box reads a typed number (a
// text that is no number opens it on 0), and "OFF" hands that number back to the box.
TEST_F(FormPrinting, TheCalculatorOpensOnTheNumberTheBoxHolds) {
    kztest::whenShown("WFRMWKP11", [&] {
        // Each row holds the text in the box, the number the calculator opens on and the text that
        // OFF hands back. In 1,234 the comma is skipped as a thousands separator, and -0 loses its
        // sign. The third entry is null where there is no text to compare.
        kztest::expectCalculatorStarts(panelControl<QLineEdit>("WFRMWKP11", "edtKZVCfc_ctr"),
                                       {{"-5", "-5", "-0000005"}, {"1,234", "1234", "00001234"}, {"-0", "0", "00000000"},
                                        {"00000150", "150", "00000150"}, {"20-", "0", nullptr}});
        kztest::click(panelControl("WFRMWKP11", "Btn_cancel"));
    });
    WFRMWKP11::KZObjDsp(kPrf, "Vale Verde");
    EXPECT_EQ(boxes().texts(), QStringList{});
}

// The search lists taxpayers that issue service invoices (not the support entities the check
// reads); closed without a choice it empties the code and leaves the name and number.
TEST_F(FormPrinting, ASearchClosedWithoutAChoiceEmptiesTheCode) {
    QString code, name, number, search;
    kztest::whenShown("WFRMWKP11", [&] {
        // Lets the check fill in the name and 150 first; otherwise it could not be seen that they
        // stay after the search.
        kztest::retype(panelControl("WFRMWKP11", "edtKZVUsr_cnpj"), kA);
        kztest::focus(panelControl("WFRMWKP11", "edtKZVCfc_ctr"));
        kztest::whenListShown("WCADWKP16", [&](kz::ListWindow& w) {
            search = w.objectName();
            kztest::press(w, "Btn_cancel");
        });
        kztest::click(panelControl("WFRMWKP11", "kzBtn13"));
        code = panelControl<QLineEdit>("WFRMWKP11", "edtKZVUsr_cnpj")->text();
        name = panelControl<QLineEdit>("WFRMWKP11", "edtKZVUsr_rsocial")->text();
        number = panelControl<QLineEdit>("WFRMWKP11", "edtKZVCfc_ctr")->text();
        kztest::click(panelControl("WFRMWKP11", "Btn_cancel"));
    });
    WFRMWKP11::KZObjDsp(kPrf, "Vale Verde");
    EXPECT_EQ(search, "WCADWKP16");
    EXPECT_EQ(code, "");
    EXPECT_EQ(name, "OFICINA BOA VISTA LTDA");
    EXPECT_EQ(number, "00000150");
}

// ---- the deadline note ------------------------------------------------------------------------

TEST_F(FormPrinting, TheDeadlineNoteHandsTheTaxpayerAndTheRangeToItsProgram) {
    const QString ask = QString::fromUtf8("Confirma a impressão da NF informada em diante ???");
    const QString noTaxpayer = QString::fromUtf8("Contribuinte não informado!");
    const QString notDone = QString::fromUtf8("A impressão das mensagens de prorrogação não foi concluída.");
    struct Case {
        const char* what;
        QString code, first;  // first: "" keeps the proposed number
        int answer;
        int startResult;      // what the program's start gives (2: it cannot start)
        int exitStatus;       // what the program ends with
        QStringList said;
        std::optional<QStringList> stored;  // sysUsr, sysReImp1, sysReImp2; none when nothing is stored
    };
    // The range is stored without padding: 00000150 becomes 150. The check proposes kA's highest
    // printed form for both ends, and a typed first number replaces one end alone, so 999 to 150
    // goes out unswapped. The unknown taxpayer gets 0 and 0 and still goes to the program after
    // its message; with no taxpayer, not even the question comes.
    const Case cases[] = {
        {"the proposed range, the first changed", "11222333000181", "101", kz::mb::Yes, 0, 0, {ask},
         QStringList{kA, "101", "150"}},
        {"a first number above the last goes as it is", kA, "999", kz::mb::Yes, 0, 0, {ask},
         QStringList{kA, "999", "150"}},
        // (The check says so each time the cursor leaves the box, "Confirmar" taking it too.)
        {"an unknown taxpayer and the range 0 to 0", "99888777000166", "", kz::mb::Yes, 0, 0, {NotRegistered, ask},
         QStringList{"99.888.777/0001-66", "0", "0"}},
        {"a program that cannot start: told, closed all the same", kA, "", kz::mb::Yes, 2, 0, {ask, notDone},
         QStringList{kA, "150", "150"}},
        {"a program that did not do all it was asked: told", kA, "", kz::mb::Yes, 0, 1, {ask, notDone},
         QStringList{kA, "150", "150"}},
        {"no: nothing", kA, "", kz::mb::No, 0, 0, {ask}, std::nullopt},
        {"no taxpayer", "", "", kz::mb::Yes, 0, 0, {noTaxpayer}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::resetSeams();
        // Takes away what an earlier case left under these names before the dash is written, so a
        // dash found afterwards means that this case stored nothing.
        for (const char* name : {"sysUsr", "sysReImp1", "sysReImp2"}) QFile::remove(name);
        for (const char* name : {"sysUsr", "sysReImp1", "sysReImp2"}) PP_VARPUT(name, "-");
        programs().result = c.startResult;
        programs().exitStatus = c.exitStatus;
        // A No or a missing taxpayer brings one box and takes a fixed answer. The other cases may
        // show plain messages beside the question, so the answer is chosen by the buttons: Yes to
        // the question, Ok to the rest.
        if (c.answer == kz::mb::No || c.code.isEmpty()) boxes().answer(c.answer);
        else boxes().answerWith([](const kz::MessageBoxRequest& r) {
            return kz::mb::buttons(r.style) == kz::mb::YesNo ? kz::mb::Yes : kz::mb::Ok;
        });
        QStringList range;
        bool stayed = false;
        kztest::whenShown("WFRMWKP11A", [&] {
            kztest::retype(panelControl("WFRMWKP11A", "edtKZVUsr_cnpj"), c.code);
            kztest::focus(panelControl("WFRMWKP11A", "edtKZVCfc_ctr1"));
            range << panelControl<QLineEdit>("WFRMWKP11A", "edtKZVCfc_ctr1")->text()
                  << panelControl<QLineEdit>("WFRMWKP11A", "edtKZVCfc_ctr2")->text();
            if (!c.first.isEmpty()) kztest::retype(panelControl("WFRMWKP11A", "edtKZVCfc_ctr1"), c.first);
            kztest::click(panelControl("WFRMWKP11A", "Btn_enter"));
            stayed = shown("WFRMWKP11A");
            if (stayed) kztest::click(panelControl("WFRMWKP11A", "Btn_cancel"));
        });
        WFRMWKP11A::KZObjDsp(kPrf, "Vale Verde");
        // True also for the start that gives 2: the attempt is recorded and the window closes, so
        // that case differs from a good run by its message and not by what is stored.
        const bool started = c.stored.has_value();
        QStringList said = boxes().texts();
        // The check may repeat its message when the focus moves to Confirmar. removeDuplicates
        // keeps the first of each text, so the order is still compared.
        said.removeDuplicates();
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(stayed, !started);
        if (c.code == kA || c.code == "11222333000181") {
            EXPECT_EQ(range, (QStringList{"00000150", "00000150"}));
        }
        const QStringList values{*stored("sysUsr"), *stored("sysReImp1"), *stored("sysReImp2")};
        const QStringList untouched{"-", "-", "-"};
        EXPECT_EQ(values, started ? *c.stored : untouched);
        ASSERT_EQ(programs().started.size(), started ? 1u : 0u);
        if (started) {
            EXPECT_EQ(QFileInfo(programs().started[0].program).fileName(), "OFRMIMP09");
            EXPECT_TRUE(programs().started[0].wait);
        }
    }
}

// A work panel's number box refuses a text that is no number as it refuses a decimal comma, on
// every way out of it (a key, a click on another box or on a button): one beep, the text and the
// focus stay, and "Confirmar" out of it starts nothing; never 00000000. The deadline note's "ao".
TEST_F(FormPrinting, TheDeadlineNoteRefusesAFormNumberThatIsNoNumber) {
    struct Case {
        QString typed;
        bool pasted = false;  // digits of other scripts: the keys never reach the box
    };
    // These texts are made of characters found in numbers, yet none is a whole number the box
    // accepts: a sign at the end, in the middle or alone, two signs, one or two points. The last
    // is two digits of another script.
    const Case cases[] = {{"20-"}, {"1.2.3"}, {"--5"}, {"2.5"}, {"-"}, {"1-2"}, {QString::fromUtf8("\u0661\u0662"), true}};
    QString mended;
    kztest::whenShown("WFRMWKP11A", [&] {
        kztest::retype(panelControl("WFRMWKP11A", "edtKZVUsr_cnpj"), kA);
        auto* last = panelControl<QLineEdit>("WFRMWKP11A", "edtKZVCfc_ctr2");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            boxes().clear();
            if (c.pasted) {
                // The keys are tried first and leave the box empty. Pasting gets past that filter,
                // so the check on leaving the box is the one that has to refuse the text.
                kztest::typeInto(last, "");
                kztest::typeKeys(last, c.typed);
                EXPECT_EQ(last->text(), "");
                kztest::paste(last, c.typed);
                EXPECT_EQ(last->text(), c.typed);
            } else {
                kztest::typeInto(last, c.typed);
            }
            kztest::expectTabRefused(last, c.typed);
            // Every other way out of the box refuses it alike: the text stays as typed.
            const std::pair<const char*, std::function<void()>> waysOut[] = {
                {"Shift+Tab", [&] { kztest::pressKey(last, Qt::Key_Backtab, Qt::ShiftModifier); }},
                {"Enter", [&] { kztest::pressKey(last, Qt::Key_Return); }},
                {"a click on the other number box", [] { kztest::click(panelControl("WFRMWKP11A", "edtKZVCfc_ctr1")); }},
                {"a click on the taxpayer box", [] { kztest::click(panelControl("WFRMWKP11A", "edtKZVUsr_cnpj")); }},
                {"a click on Confirmar", [] { kztest::click(panelControl("WFRMWKP11A", "Btn_enter")); }},
                {"a click on Renovar", [] { kztest::click(panelControl("WFRMWKP11A", "Btn_refresh")); }},
                {"a click on the taxpayer search",
                 [] {
                     // The refusal answers the press: no search opens (one that did is closed).
                     const kztest::ShowWatch search("WCADWKP16A", [] {
                         if (kz::ListWindow* list = kz::ListWindow::Find("WCADWKP16A")) kztest::press(*list, "Btn_cancel");
                     });
                     kztest::click(panelControl("WFRMWKP11A", "kzBtn13"));
                     EXPECT_FALSE(search.shown());
                 }},
            };
            for (const auto& [way, leave] : waysOut) {
                SCOPED_TRACE(way);
                // The counter is not reset between the ways out, so the difference is compared:
                // exactly one beep, whether the way out moves the focus, presses a button or does
                // both.
                const int beeps = KZ_AXFUN::BeepCount();
                leave();
                EXPECT_EQ(KZ_AXFUN::BeepCount(), beeps + 1);
                EXPECT_EQ(boxes().texts(), QStringList{});
                EXPECT_EQ(last->text(), c.typed);
                // The focus has to be in the box again, or the next way out would start from
                // somewhere else and prove nothing about this one.
                EXPECT_EQ(QApplication::focusWidget(), last);
            }
        }
        // A good number lets the focus go and is padded on the way, which shows that the refusals
        // left the box usable.
        kztest::typeInto(last, "150");
        kztest::pressKey(last, Qt::Key_Tab);
        mended = last->text();
        kztest::click(panelControl("WFRMWKP11A", "Btn_cancel"));
    });
    WFRMWKP11A::KZObjDsp(kPrf, "Vale Verde");
    EXPECT_EQ(mended, "00000150");
    EXPECT_TRUE(programs().started.empty());
}

// opened gathers the names in the order in which the windows appear, so one text proves both
// calls. The list window takes a third argument, which the deadline note does not.
TEST_F(FormPrinting, TheMainMenuReachesBothWindowsByName) {
    QString opened;
    kztest::whenListShown("WFRMWKP04", [&](kz::ListWindow& w) {
        opened += w.objectName();
        kztest::press(w, "Btn_cancel");
    });
    menutargets::Call<menutargets::FormPrintWindow>("WFRMWKP04", kPrf, "Vale Verde", "000001");
    kztest::whenShown("WFRMWKP11A", [&] {
        opened += " WFRMWKP11A " + panelControl<QLabel>("WFRMWKP11A", "Pgm")->text();
        kztest::click(panelControl("WFRMWKP11A", "Btn_cancel"));
    });
    menutargets::Call<menutargets::DeadlineNoteWindow>("WFRMWKP11A", kPrf, "Vale Verde");
    EXPECT_EQ(opened, "WFRMWKP04 WFRMWKP11A WfrmWkp11a");
}

}  // namespace
