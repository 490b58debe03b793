// The road of one stand-alone invoice as a clerk walks it, through the real windows of the program
// on a real database: the main menu's "Emissão de NF Avulsa", the competence panel with a typed
// code, the form's reservation, the invoice window, "Confirmar", the real print program printing
// to a PDF and marking the invoice printed, the payment document in the preview; then the
// printed invoice's "Relatório" and the row free for another station once the window is closed.
#include "declarations/competence_panel.h"
#include "invoices/invoice_lookups.h"
#include "invoices/invoice_window.h"
#include "menu/main_menu_entry.h"
#include "menu/menu_targets.h"
#include "menu/main_menu_window.h"
#include "platform/ini/ini_file.h"
#include "platform/report/report_document.h"
#include "registers/taxpayer_register.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/wkzabout.h"
#include "searches/search_targets.h"
#include "searches/taxpayer_searches.h"
#include "tests/harness/lists.h"
#include "tests/harness/preview.h"
#include "tests/invoices/invoice_fixture.h"
#include "tests/menu/menu_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using kztest::boxes;
using kztest::exec;
using kztest::queryValue;
using menutest::kPrf;

namespace {

const QString kIssuer = QStringLiteral("63.004.119/0001-52");
const QString kTaker = QStringLiteral("11.222.333/0001-81");

class InvoiceRoad : public menutest::MenuDb {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        MenuDb::SetUp();
        ASSERT_TRUE(work.isValid());
        saved = QDir::currentPath();
        QDir::setCurrent(work.path());
        KZCryptS::SetKeys(invoicetest::kStoreKey, invoicetest::kClassKey);
        // The print program is this build's, beside this program, with the same keys.
        const QString program = kz_stdfu_mod::ResolveProgram("OAVLIMP01.EXE");
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        ASSERT_TRUE(kzplat::writeIniString(program + ".INI", "KZCrypt", "ValueStoreKey", invoicetest::kStoreKey));
        ASSERT_TRUE(kzplat::writeIniString(program + ".INI", "KZCrypt", "ClassKey", invoicetest::kClassKey));
        kztest::nameDatabaseIn(program + ".INI");
        kzreport::PrinterSettings printer;
        printer.printer = QStringLiteral("pdf:") + work.filePath("nf.pdf");
        ASSERT_TRUE(kzreport::writePrinterSettings("KZPRN.INI", printer));
        kztest::useRealPrograms();

        // Today's month is open; the municipality prints with model 1 and numbers its payment
        // documents; two forms are free.
        const QDate today = QDate::currentDate();
        kztest::setNow(QDateTime(today, QTime(10, 0)));
        year = today.year();
        month = today.month();
        day = today.day();
        menutest::addMunicipality(kPrf, "Prefeitura de Vale Verde", "valeverde", 1);
        exec("UPDATE admtrn01 SET prf_convenio = '0123', prf_idbarra = 45, prf_ddv = 20, prf_guia = 122, prf_txe = 2.5");
        menutest::addUser(7, "Segredo1", kPrf, "Ana Lima");
        menutest::addMonth(kPrf, year, month, "NAO");
        exec("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (1, 'NF. Serviços')");
        exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (4205, 'VALE VERDE', 'SC')");
        exec("INSERT INTO cadtrn01 (cep_cod, cid_cod) VALUES (89990220, 4205)");
        exec(QString("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq, leg_orig) VALUES "
                     "('%1', '17.01', 'ASSESSORIA OU CONSULTORIA', 2.0, 'SIM')").arg(kPrf));
        exec(QString("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo) "
                     "VALUES ('%1', '%2', 'ENGENHARIA ALICERCE LTDA', 'SIM')").arg(kPrf, kIssuer));
        exec(QString("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_end, usr_numero, usr_bairro, cep_cod) VALUES "
                     "('%1', '%2', 'ENGENHARIA ALICERCE LTDA', 'AVENIDA DOS IMIGRANTES', '1250', 'BELA VISTA', 89990220), "
                     "('%1', '%3', 'MADEIREIRA D''OESTE LTDA', 'RUA DAS ARAUCÁRIAS', '174', 'VILA NOVA', 89990220)")
                 .arg(kPrf, kIssuer, kTaker));
        exec(QString("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '17.01')").arg(kPrf, kIssuer));
        exec(QString("INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) "
                     "VALUES ('%1', 501, 1, 'NAO', 'NAO'), ('%1', 502, 1, 'NAO', 'NAO')").arg(kPrf));
    }
    void TearDown() override {
        kztest::closePreviews();
        KZCryptS::ClearKeys();
        QDir::setCurrent(saved);
        MenuDb::TearDown();
    }

    static kz::RecordWindow* invoiceWindow() { return kz::RecordWindow::loadedWindow("TDECTRN07"); }
    // A control of the open record window of that name: the invoice window's unless told.
    template <typename T = QWidget>
    static T* control(const char* name, const char* window = "TDECTRN07") {
        kz::RecordWindow* w = kz::RecordWindow::loadedWindow(window);
        return w ? kztest::find<T>(w, name) : nullptr;
    }
    static void typeAndTab(const char* name, const QString& text, const char* window = "TDECTRN07") {
        auto* f = control<QLineEdit>(name, window);
        ASSERT_TRUE(f) << name;
        kztest::focus(f);
        kztest::typeInto(f, text);
        kztest::pressKey(f, Qt::Key_Tab);
    }
    // The clerk's code and password typed into the login, once it shows.
    static void logInWhenAsked() {
        kztest::whenShown("WWKP00WEB", [] {
            QWidget* w = kztest::topLevel("WWKP00WEB");
            kztest::retype(kztest::find(w, "edtKZVV1"), "7");
            kztest::retype(kztest::find(w, "edtKZVV2"), "Segredo1");
            kztest::click(kztest::find(w, "Btn_enter"));
        });
    }
    // The menu's invoice entry with no invoice waiting: the panel, the issuer's code typed, the
    // current month, "Confirmar".
    static void newInvoiceThroughThePanel(UQUORVIAWEB* menu) {
        kztest::whenShown("WDECWKP02", [] {
            QWidget* p = kztest::topLevel("WDECWKP02");
            kztest::retype(kztest::find(p, "edtKZVUsr_cnpj"), "63004119000152");
            kztest::click(kztest::find(p, "Btn_enter"));
        });
        menu->MenuClicked("Id_tdectrn07");
    }
    // Whether the invoice window is the one on the screen: shown, and the active window.
    static bool invoiceWindowInFront() {
        kztest::settle(5);
        return invoiceWindow() && invoiceWindow()->isVisible() && QApplication::activeWindow() == invoiceWindow();
    }
    // Another station takes the invoice row for itself at once, or fails to.
    static QString otherStationLocks(int control) {
        kztest::OtherStation other;
        return other.run(QString("SELECT 1 FROM dectrn07 WHERE nf_ctr = %1 FOR UPDATE NOWAIT").arg(control));
    }

    QTemporaryDir work;
    QString saved;
    int year = 0, month = 0, day = 0;
};

TEST_F(InvoiceRoad, FromTheMainMenuToThePrintedInvoiceAndItsPaymentDocument) {
    // The real panel and invoice window answer the menu by name.
    TDECTRN07::Desc();
    ASSERT_NE(menutargets::InvoiceWindow::find("TDECTRN07"), nullptr);
    ASSERT_NE(menutargets::CompetencePanel::find("WDECWKP02"), nullptr);
    ASSERT_NE(menutargets::PendingInvoiceLookup::find("PDECPRC31"), nullptr);
    QStringList asked;
    boxes().answerWith([&](const kz::MessageBoxRequest& r) {
        asked << r.text;
        if (r.text.startsWith("A Impressora")) return kz::mb::Yes;
        if (r.text.startsWith("Esta NF já foi impressa")) return kz::mb::No;
        return kz::mb::Ok;
    });
    logInWhenAsked();
    struct Seen {
        bool inFrontAfterPanel = false, freeAfterClose = false, inFrontFromPending = false, inFrontAgain = false;
        bool onlyOneWindow = false, printedShown = false, closedByReport = false, freeAtTheEnd = false;
        QString afterPanel, afterPending, afterTyping, afterPrint, afterReport, printedRow;
        int previewPages = -1;
    } seen;
    kztest::whenShown("UQUORVIAWEB", [&] {
        auto* menu = static_cast<UQUORVIAWEB*>(kztest::topLevel("UQUORVIAWEB"));
        newInvoiceThroughThePanel(menu);
        seen.inFrontAfterPanel = invoiceWindowInFront();
        seen.afterPanel = asked.join(" | ");
        asked.clear();
        kztest::click(control("Btn_cancel1"));
        seen.freeAfterClose = otherStationLocks(501).isEmpty();

        // The reserved invoice now waits to be printed: the entry says so and opens it, in
        // front; asked again while it is open, it brings the same window up.
        menu->MenuClicked("Id_tdectrn07");
        seen.inFrontFromPending = invoiceWindowInFront();
        kz::RecordWindow* first = invoiceWindow();
        QApplication::setActiveWindow(menu);
        menu->MenuClicked("Id_tdectrn07");
        seen.inFrontAgain = invoiceWindowInFront();
        seen.onlyOneWindow = invoiceWindow() == first;
        seen.afterPending = asked.join(" | ");
        asked.clear();

        // The day, the registered taker (its items and rates come with it), a quantity and a price.
        typeAndTab("edtKZA451", QString::number(day));
        typeAndTab("edtKZA452", "11222333000181");
        typeAndTab("edtKZA485", "3");
        typeAndTab("edtKZA488", "150");
        seen.afterTyping = asked.join(" | ");
        asked.clear();
        kztest::click(control("Btn_enter1"));
        seen.afterPrint = asked.join(" | ");
        asked.clear();
        seen.printedRow = queryValue("SELECT nf_imp || ' ' || nf_val || ' ' || nf_iss FROM dectrn07 WHERE nf_ctr = 501");
        if (KzPreview* preview = kztest::visiblePreview()) seen.previewPages = int(preview->document().pages.size());
        seen.printedShown = control<QComboBox>("cmbKZA513") && control<QComboBox>("cmbKZA513")->currentText() == "Sim";
        kztest::closePreviews();

        kztest::click(control("Btn_report1"));
        seen.afterReport = asked.join(" | ");
        seen.closedByReport = invoiceWindow() == nullptr;
        seen.freeAtTheEnd = otherStationLocks(501).isEmpty();
        kztest::click(kztest::find(menu, "Pbsair"));
    });
    UQUORVIAWEB::KZObjDsp();

    const QString warning = QString::fromUtf8(
        "***ATENÇÃO*** - O FORMULÁRIO MENCIONADO NESTA NF JÁ FOI RESERVADO E BAIXADO DO CONTROLE DE ESTOQUE E "
        "DEVERÁ SER EMITIDO OBRIGATORIAMENTE PORTANTO ESTA OPERAÇÃO NÃO PODERÁ SER CANCELADA!");
    EXPECT_EQ(seen.afterPanel, "");
    EXPECT_TRUE(seen.inFrontAfterPanel) << "the invoice window the panel opened is the one in front";
    EXPECT_TRUE(seen.freeAfterClose) << "closed, the invoice window holds no lock";
    EXPECT_EQ(seen.afterPending, QString::fromUtf8("HÁ UMA NOTA AVULSA PENDENTE PARA EMISSÃO*** | "
                                                   "HÁ UMA NOTA AVULSA PENDENTE PARA EMISSÃO***"));
    EXPECT_TRUE(seen.inFrontFromPending);
    EXPECT_TRUE(seen.inFrontAgain);
    EXPECT_TRUE(seen.onlyOneWindow);
    EXPECT_EQ(seen.afterTyping, "");
    EXPECT_EQ(seen.afterPrint, warning + QString::fromUtf8(" | A Impressora está pronta para emissão da NF ?"));
    // 3 x 150.00 at 2.0 %: the print program marked it printed; one payment document for 9.00.
    EXPECT_EQ(seen.printedRow, "SIM 450.00 9.00");
    EXPECT_TRUE(seen.printedShown);
    EXPECT_EQ(seen.previewPages, 1);
    EXPECT_EQ(queryValue("SELECT count(*) || ' ' || min(rec_vlr) || ' ' || min(usr_cnpj) FROM rectrn01"), "1 9.00 " + kIssuer);
    const QString printed = kztest::pdfText(work.filePath("nf.pdf"), 1);
    EXPECT_TRUE(printed.contains("MADEIREIRA DOESTE LTDA")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("00000501"));
    EXPECT_EQ(seen.afterReport, warning + QString::fromUtf8(" | Esta NF já foi impressa! - Deseja re-imprimir?"));
    EXPECT_TRUE(seen.closedByReport);
    EXPECT_TRUE(seen.freeAtTheEnd) << "after the window closed, another station takes the row at once";
    EXPECT_EQ(queryValue("SELECT count(*) FROM rectrn01"), "1") << "no second print, no second document";
}

// The invoice the competence panel makes is finished in the window the panel opened, as the pending
// one is: the issuer's items to be served elsewhere take their cities there (typed, or from the
// city search beside them), and "Confirmar" stores the invoice with them.
TEST_F(InvoiceRoad, TheInvoiceThePanelMadeIsFinishedInItsOwnWindow) {
    exec(QString("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq, leg_orig) VALUES "
                 "('%1', '07.02', 'EXECUÇÃO DE OBRAS', 3.0, 'NAO'), ('%1', '07.05', 'REPARAÇÃO DE EDIFÍCIOS', 3.0, 'NAO')")
             .arg(kPrf));
    exec(QString("DELETE FROM cadtrn041 WHERE usr_cnpj = '%1'").arg(kIssuer));
    exec(QString("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '07.02'), ('%1', '%2', '07.05')")
             .arg(kPrf, kIssuer));
    TDECTRN07::Desc();
    // The second item's city comes from its search, as a clerk picks it.
    auto citySearch = std::make_unique<kztest::StandIn<searchtargets::CodeSearch>>(
        QStringLiteral("WKZ00J0"), [](const QString&, int32_t& city) {
        city = 4205;
        return int16_t(0);
    });
    QStringList asked;
    boxes().answerWith([&](const kz::MessageBoxRequest& r) {
        asked << r.text;
        return r.text.startsWith("A Impressora") ? kz::mb::No : kz::mb::Ok;
    });
    logInWhenAsked();
    QString mode, cities;
    kztest::whenShown("UQUORVIAWEB", [&] {
        auto* menu = static_cast<UQUORVIAWEB*>(kztest::topLevel("UQUORVIAWEB"));
        newInvoiceThroughThePanel(menu);
        ASSERT_TRUE(invoiceWindowInFront());
        mode = control<QLineEdit>("edtKZVMode")->text();
        asked.clear();
        typeAndTab("edtKZA451", QString::number(day));
        typeAndTab("edtKZA452", "11222333000181");
        typeAndTab("edtKZA485", "2");
        typeAndTab("edtKZA488", "100");
        kztest::focus(control("edtKZA497"));
        typeAndTab("edtKZA497", "4205");
        kztest::click(control("Pescidade2"));
        cities = control<QLineEdit>("edtKZA498")->text();
        kztest::click(control("Btn_enter1"));
        kztest::click(control("Btn_cancel1"));
        kztest::click(kztest::find(menu, "Pbsair"));
    });
    UQUORVIAWEB::KZObjDsp();
    citySearch.reset();

    EXPECT_EQ(mode, "UPD");
    EXPECT_EQ(cities, "004205");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.value(0).startsWith(QString::fromUtf8("***ATENÇÃO***"))) << asked.join(" | ").toStdString();
    EXPECT_FALSE(asked.join(" | ").contains(QString::fromUtf8("local da prestação"))) << asked.join(" | ").toStdString();
    EXPECT_EQ(queryValue("SELECT nf_item1 || ' ' || nf_cid1 || ' ' || nf_cidn1 || '|' || nf_item2 || ' ' || nf_cid2 || ' ' || "
                         "nf_cidn2 || '|' || nf_dia || ' ' || nf_val || ' ' || nf_iss FROM dectrn07 WHERE nf_ctr = 501"),
              QString("07.02 4205 VALE VERDE / SC|07.05 4205 VALE VERDE / SC|%1 200.00 6.00").arg(day));
}

// ---- the windows left when the main menu closes ------------------------------------------------------

// A road that leaves windows open when the main menu closes: how the menu closes, and what stays
// open with it.
struct LeftOpen {
    const char* name;
    enum class MenuClose { Esc, Sair, CloseBox } menuClose;
    // The taker's search over the invoice window is up, with the taxpayer register its
    // "Cadastrar" opened beside it, when the menu closes.
    bool searchAndRegister = false;
    // The invoice is printed: its payment document stays in the preview after the last window.
    bool printed = false;
};

void PrintTo(const LeftOpen& road, std::ostream* os) { *os << road.name; }

class MenuClosedFirst : public InvoiceRoad, public ::testing::WithParamInterface<LeftOpen> {
protected:
    void SetUp() override {
        InvoiceRoad::SetUp();
        // The program starts as it does outside the tests: its keys in its INI, no window counted.
        menutest::setCipherKeys(invoicetest::kStoreKey, invoicetest::kClassKey);
        KZ_DISP_MOD::OpenObjectCount = 0;
        // What the taxpayer register needs of a new taxpayer.
        exec(QString("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('%1', 6201500, 'DESENVOLVIMENTO')").arg(kPrf));
        exec(QString("INSERT INTO cadtrn09 (prf_cod, tuf_cod) VALUES ('%1', 'UFM')").arg(kPrf));
    }
    void TearDown() override {
        // A road gone wrong leaves its windows open: they close here through their own unload, the
        // last of them ending the program as it ends it (the test's watch of the end went with the
        // test's body), so that the next road starts without them.
        QList<QPointer<kz::RecordWindow>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<kz::RecordWindow*>(w); r && r->isLoaded()) left << r;
        for (const QPointer<kz::RecordWindow>& r : left) {
            try {
                if (r && r->isLoaded()) r->unload();
            } catch (const kz::ProgramEnded&) {
            }
        }
        kztest::settle(3);
        InvoiceRoad::TearDown();
    }

    static constexpr const char* Register = "TCADTRN04";
    static kz::RecordWindow* taxpayerRegister() { return kz::RecordWindow::loadedWindow(Register); }
    static void closeMenu(QWidget* menu, LeftOpen::MenuClose how) {
        switch (how) {
        case LeftOpen::MenuClose::Esc:
            kztest::focus(menu);
            kztest::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Escape);
            break;
        case LeftOpen::MenuClose::Sair: kztest::click(kztest::find(menu, "Pbsair")); break;
        case LeftOpen::MenuClose::CloseBox:
            menu->close();
            kztest::settle(1);
            break;
        }
    }
    // The windows on the screen, by name.
    static QString shownWindows() {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) names << w->objectName();
        names.sort();
        return names.join(", ");
    }
};

const QString kNewTaxpayer = QStringLiteral("45.678.912/0001-55");

// Closing the main menu closes that window alone, however it is closed: the windows opened from it
// stay with what was typed in them, and still open, confirm and close windows (a modal search
// gives its caller back, and fills it); they keep the connection and the scratch database. The
// program ends once, with its status, when the last of them closes; after a preview left open
// only, every window hidden meanwhile.
TEST_P(MenuClosedFirst, TheWindowsLeftWorkOnAndTheProgramEndsOnceWithTheLastOfThem) {
    const LeftOpen& road = GetParam();
    TDECTRN07::Desc();
    TCADTRN04::Desc();
    searches::descriptions::wcadwkp11();
    QStringList asked;
    boxes().answerWith([&](const kz::MessageBoxRequest& r) {
        asked << r.text;
        if (r.text.startsWith("A Impressora")) return road.printed ? kz::mb::Yes : kz::mb::No;
        return kz::mb::buttons(r.style) == kz::mb::YesNo ? kz::mb::No : kz::mb::Ok;
    });
    // What the clerk saw, in order, and how the program ended.
    QStringList seen;
    struct End {
        int status = -1;
        bool connected = true, scratchOpen = true;
    };
    std::vector<End> ends;
    const kztest::ProgramEndWatch endWatch([&](int status) {
        ends.push_back({status, kzdatadc_mod::Connected != 0, kz_stdfu_mod::ScratchFile.Open != 0});
        seen << "end";
    });

    logInWhenAsked();
    kztest::whenShown("UQUORVIAWEB", [&] {
        QWidget* menu = kztest::topLevel("UQUORVIAWEB");
        // "Opções de Acesso" > "Emissão de NF Avulsa": a new invoice of the issuer, in its window
        // beside the menu.
        kztest::whenShown("WDECWKP02", [] {
            QWidget* p = kztest::topLevel("WDECWKP02");
            kztest::retype(kztest::find(p, "edtKZVUsr_cnpj"), "63004119000152");
            kztest::click(kztest::find(p, "Btn_enter"));
        });
        static_cast<UQUORVIAWEB*>(menu)->MenuBarObject()->action("Id_tdectrn07")->trigger();
        if (!invoiceWindow()) return ADD_FAILURE() << "no invoice window";
        typeAndTab("edtKZA451", QString::number(day));
        if (!road.searchAndRegister) {
            closeMenu(menu, road.menuClose);
            seen << (kztest::topLevel("UQUORVIAWEB") ? "menu still shown" : "menu closed");
            return;
        }
        // The taker's "..." opens the search over the invoice window; its "Cadastrar" the
        // register beside it, where the clerk types a new taxpayer; then the menu closes, and the
        // search.
        kztest::whenListShown("WCADWKP11", [&, menu](kz::ListWindow& search) {
            kztest::press(search, "kzBtn14");
            if (!taxpayerRegister()) return ADD_FAILURE() << "no register";
            // The CNPJ is masked and keeps the focus: a second Tab leaves it.
            typeAndTab("edtKZA190", "45678912000155", Register);
            kztest::pressKey(control("edtKZA190", Register), Qt::Key_Tab);
            kztest::focus(control("cmbKZA233", Register));
            kztest::pressKey(control("cmbKZA233", Register), Qt::Key_N);  // S.Simples "Não"
            typeAndTab("edtKZA192", "oficina nova", Register);
            closeMenu(menu, road.menuClose);
            seen << (kztest::topLevel("UQUORVIAWEB") ? "menu still shown" : "menu closed");
            kztest::press(search, "Btn_cancel");
        });
        kztest::click(control("kzBtn78"));
        seen << (invoiceWindow()->isEnabled() ? "invoice enabled" : "invoice disabled");
    });

    // The program's start with its main menu; the clerk goes on in the windows left once the
    // menu's display has returned. What is still to run when the body ends goes with it.
    QObject testBody;
    const auto workOn = [&] {
        // The register keeps its lines in the scratch database.
        seen << "left " + shownWindows() + (kzdatadc_mod::Connected ? ", connected" : ", not connected") +
                    (!road.searchAndRegister ? "" : kz_stdfu_mod::ScratchFile.Open ? ", scratch open" : ", no scratch");
        if (!invoiceWindow()) return;
        seen << "day " + control<QLineEdit>("edtKZA451")->text();
        QString taker = "11222333000181";
        if (road.searchAndRegister) {
            if (!taxpayerRegister()) return;
            seen << "register " + control<QLineEdit>("edtKZA190", Register)->text() + " " +
                        control<QLineEdit>("edtKZA192", Register)->text();
            // The register's new taxpayer, confirmed and closed: stored.
            typeAndTab("edtKZA222", "01/02/2010", Register);
            typeAndTab("edtKZA194", "6201500", Register);
            typeAndTab("edtKZA182", "89990220", Register);
            typeAndTab("edtKZA199", "centro", Register);
            typeAndTab("edtKZA200", "rua nova", Register);
            typeAndTab("edtKZA201", "12", Register);
            kztest::click(control("Btn_enter1", Register));
            kztest::click(control("Btn_cancel1", Register));
            seen << "stored " + queryValue(QString("SELECT usr_rsocial FROM cadtrn04 WHERE usr_cnpj = '%1'").arg(kNewTaxpayer));
            // The search over the invoice window picks it, and fills the invoice with it.
            kztest::whenListShown("WCADWKP11", [](kz::ListWindow& search) {
                kztest::press(search, "Btn_refresh");
                const int line = int(kztest::gridColumn(search, 0).indexOf(kNewTaxpayer));
                search.grid()->SetCurrentCell(line, 0);
                kztest::press(search, "Btn_enter");
            });
            kztest::click(control("kzBtn78"));
            taker = control<QLineEdit>("edtKZA452")->text();
            seen << "taker " + taker + (invoiceWindow()->isEnabled() ? ", invoice enabled" : ", invoice disabled");
        }
        typeAndTab("edtKZA452", taker);
        typeAndTab("edtKZA485", "3");
        typeAndTab("edtKZA488", "150");
        kztest::click(control("Btn_enter1"));
        seen << "stored " + queryValue("SELECT nf_cnpj || ' ' || nf_val || ' ' || nf_imp FROM dectrn07 WHERE nf_ctr = 501");
        if (road.printed) {
            seen << (kztest::visiblePreview() ? "preview" : "no preview");
            // The preview is closed once the end has hidden every window.
            kztest::whenShownBy([] { return !kzdatadc_mod::LibraryInitialised && !kztest::topLevel("TDECTRN07"); },
                                [&] {
                                    seen << "shown at the end " + shownWindows();
                                    kztest::closePreviews();
                                    seen << "preview closed";
                                },
                                "the end never came to its final wait", 5000);
        }
        seen << "invoice closing";
        kztest::click(control("Btn_cancel1"));
    };
    try {
        KZ_DISP_MOD::Main([&] {
            UQUORVIAWEB_Display();
            QTimer::singleShot(0, &testBody, [&] { kztest::asTheClerk(workOn); });
        });
        ADD_FAILURE() << "the program went on after its main menu";
    } catch (const kz::ProgramEnded&) {
    }

    QStringList expected{"menu closed"};
    if (road.searchAndRegister) expected << "invoice enabled";
    expected << (road.searchAndRegister ? "left TCADTRN04, TDECTRN07, connected, scratch open" : "left TDECTRN07, connected")
             << "day " + QString::number(day);
    const QString taker = road.searchAndRegister ? kNewTaxpayer : kTaker;
    if (road.searchAndRegister)
        expected << "register " + kNewTaxpayer + " OFICINA NOVA" << "stored OFICINA NOVA"
                 << "taker " + kNewTaxpayer + ", invoice enabled";
    expected << "stored " + taker + " 450.00 " + (road.printed ? "SIM" : "NAO");
    if (road.printed) expected << "preview";
    expected << "invoice closing";
    if (road.printed) expected << "shown at the end KzPreview" << "preview closed";
    expected << "end";
    EXPECT_EQ(seen, expected) << asked.join(" | ").toStdString();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].status, 0);
    EXPECT_FALSE(ends[0].connected);
    EXPECT_FALSE(ends[0].scratchOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, MenuClosedFirst,
    ::testing::Values(LeftOpen{"InvoiceMenuClosedByEsc", LeftOpen::MenuClose::Esc},
                      LeftOpen{"SearchAndRegisterOverTheInvoiceMenuClosedByEsc", LeftOpen::MenuClose::Esc, true},
                      LeftOpen{"SearchAndRegisterOverTheInvoiceMenuClosedBySair", LeftOpen::MenuClose::Sair, true},
                      LeftOpen{"PrintedInvoiceMenuClosedFromItsCloseBox", LeftOpen::MenuClose::CloseBox, false, true}),
    [](const ::testing::TestParamInfo<LeftOpen>& info) { return std::string(info.param.name); });

}  // namespace
