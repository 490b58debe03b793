// The main menu's "Emissão de NF Avulsa" with its real pending-invoice check and competence
// panel: a first use reaches the panel and reserves a form; the next use finds that invoice
// still unprinted and opens it instead.
#include "declarations/competence_panel.h"
#include "invoices/invoice_lookups.h"
#include "menu/menu_targets.h"
#include "menu/main_menu_window.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "tests/menu/menu_fixture.h"

#include <QDir>
#include <memory>
#include <QLineEdit>
#include <QTemporaryDir>

using kztest::boxes;
using menutest::kPrf;

namespace {

class InvoiceEntry : public menutest::MenuDb {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        MenuDb::SetUp();
        // Taken before the assertion below, so that TearDown has a directory to return to even
        // when SetUp stops there.
        saved = QDir::currentPath();
        ASSERT_TRUE(work.isValid());
        QDir::setCurrent(work.path());
        KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
        kztest::setNow(QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
        menutest::addMunicipality(kPrf, "Prefeitura de Vale Verde", "valeverde", 1);
        menutest::addUser(7, "Segredo1", kPrf, "Ana Lima");
        menutest::addMonth(kPrf, 2026, 3, "NAO");
        kztest::exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo) "
                                    "VALUES ('%1', '11.222.333/0001-81', 'Oficina', 'SIM')").arg(kPrf));
        // Two unused forms, so that a second reservation would show up as 502 instead of passing
        // for the first.
        kztest::exec(QStringLiteral("INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) "
                                    "VALUES ('%1', 501, 1, 'NAO', 'NAO'), ('%1', 502, 1, 'NAO', 'NAO')").arg(kPrf));
        invoiceWindow = std::make_unique<kztest::StandIn<menutargets::InvoiceWindow>>("TDECTRN07", [this](const QString& prf, const QString& usr, int16_t ano,
                                                            int16_t mes, int32_t ctr, const QString& access) -> int16_t {
            log << QString("TDECTRN07 %1 %2/%3 %4 [%5]").arg(usr).arg(ano).arg(mes).arg(ctr).arg(access);
            return 0;
        });
    }
    void TearDown() override {
        invoiceWindow.reset();
        KZCryptS::ClearKeys();
        // Goes back before work is destroyed, which removes the directory the test was running in.
        QDir::setCurrent(saved);
        MenuDb::TearDown();
    }

    QTemporaryDir work;
    QString saved;
    std::unique_ptr<kztest::StandIn<menutargets::InvoiceWindow>> invoiceWindow;
    QStringList log;
};

TEST_F(InvoiceEntry, TheFirstUseReservesAFormAndTheNextOpensTheInvoiceStillUnprinted) {
    // The real objects answer the menu by name.
    ASSERT_NE(menutargets::PendingInvoiceLookup::find("PDECPRC31"), nullptr);
    ASSERT_NE(menutargets::CompetencePanel::find("WDECWKP02"), nullptr);
    kztest::whenShown("WWKP00WEB", [] {
        QWidget* w = kztest::topLevel("WWKP00WEB");
        kztest::retype(kztest::find(w, "edtKZVV1"), "7");
        kztest::retype(kztest::find(w, "edtKZVV2"), "Segredo1");
        kztest::click(kztest::find(w, "Btn_enter"));
    });
    QStringList messages;
    // Set up before KZObjDsp is called, since the login and the menu are worked from these
    // callbacks while that call runs.
    kztest::whenShown("UQUORVIAWEB", [&] {
        auto* menu = static_cast<UQUORVIAWEB*>(kztest::topLevel("UQUORVIAWEB"));
        // Armed once, for the first click: the second is expected to go straight to the invoice,
        // with no panel to fill in.
        kztest::whenShown("WDECWKP02", [] {
            QWidget* p = kztest::topLevel("WDECWKP02");
            kztest::retype(kztest::find(p, "edtKZVUsr_cnpj"), "11222333000181");
            kztest::click(kztest::find(p, "Btn_enter"));
        });
        menu->MenuClicked("Id_tdectrn07");
        menu->MenuClicked("Id_tdectrn07");
        // Copied before the menu closes, so the check covers what the two clicks told: one
        // message, from the second.
        messages = boxes().texts();
        kztest::click(kztest::find(menu, "Pbsair"));
    });
    UQUORVIAWEB::KZObjDsp();
    // The same 501 twice shows that the second use took no new form: 502 was still free.
    EXPECT_EQ(messages, QStringList{"HÁ UMA NOTA AVULSA PENDENTE PARA EMISSÃO***"});
    // Both with the login's access: the panel's window as the pending one.
    EXPECT_EQ(log, (QStringList{"TDECTRN07 11.222.333/0001-81 2026/3 501 [ADM]",
                                "TDECTRN07 11.222.333/0001-81 2026/3 501 [ADM]"}));
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM dectrn07 WHERE nf_ctr = 501 AND nf_imp = 'NAO'"), 1);

    // Once printed, the invoice no longer holds the way to a new one.
    kzdatadc_mod::EndDatabaseLibrary();
    kztest::exec("UPDATE dectrn07 SET nf_imp = 'SIM'");
    // Starts at -1, so that the 0 expected below can only have been set by the call.
    int16_t found = -1;
    QString usr;
    int16_t ano = 0, mes = 0;
    int32_t ctr = 0;
    PDECPRC31(kPrf, found, usr, ano, mes, ctr);
    EXPECT_EQ(found, 0);
}

}  // namespace
