// The road of one stand-alone invoice as a clerk walks it, through the real windows of the program
// on a real database: the main menu's "Emissão de NF Avulsa", the competence panel with a typed
// code, the form's reservation, the invoice window, "Confirmar", the real print program printing
// to a PDF and marking the invoice printed, the payment document in the preview; then the
// printed invoice's "Relatório" and the row free for another station once the window is closed.
#include "declarations/competence_panel.h"
#include "invoices/invoice_lookups.h"
#include "invoices/invoice_window.h"
#include "menu/menu_targets.h"
#include "menu/main_menu_window.h"
#include "platform/ini/ini_file.h"
#include "platform/report/report_document.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/frames/kz_recordwindow.h"
#include "searches/search_targets.h"
#include "tests/harness/preview.h"
#include "tests/invoices/invoice_fixture.h"
#include "tests/menu/menu_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using kztest::boxes;
using kztest::exec;
using kztest::queryValue;
using menutest::kPrf;

namespace {

const QString kIssuer = QStringLiteral("63.004.119/0001-52");
const QString kTaker = QStringLiteral("11.222.333/0001-81");

class InvoiceRoad : public menutest::MenuDb {
protected:
    void SetUp() override {
        MenuDb::SetUp();
        KZ_DISP_MOD::OpenObjectCount = 1;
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
        KZ_DISP_MOD::OpenObjectCount = 0;
        KZCryptS::ClearKeys();
        QDir::setCurrent(saved);
        MenuDb::TearDown();
    }

    static kz::RecordWindow* invoiceWindow() { return kz::RecordWindow::loadedWindow("TDECTRN07"); }
    template <typename T = QWidget>
    static T* control(const char* name) {
        return invoiceWindow() ? kztest::find<T>(invoiceWindow(), name) : nullptr;
    }
    static void typeAndTab(const char* name, const QString& text) {
        auto* f = control<QLineEdit>(name);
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
    searchtargets::CodeSearch::add(QStringLiteral("WKZ00J0"), [](const QString&, int32_t& city) {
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
    searchtargets::CodeSearch::remove(QStringLiteral("WKZ00J0"));

    EXPECT_EQ(mode, "UPD");
    EXPECT_EQ(cities, "004205");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.value(0).startsWith(QString::fromUtf8("***ATENÇÃO***"))) << asked.join(" | ").toStdString();
    EXPECT_FALSE(asked.join(" | ").contains(QString::fromUtf8("local da prestação"))) << asked.join(" | ").toStdString();
    EXPECT_EQ(queryValue("SELECT nf_item1 || ' ' || nf_cid1 || ' ' || nf_cidn1 || '|' || nf_item2 || ' ' || nf_cid2 || ' ' || "
                         "nf_cidn2 || '|' || nf_dia || ' ' || nf_val || ' ' || nf_iss FROM dectrn07 WHERE nf_ctr = 501"),
              QString("07.02 4205 VALE VERDE / SC|07.05 4205 VALE VERDE / SC|%1 200.00 6.00").arg(day));
}

}  // namespace
