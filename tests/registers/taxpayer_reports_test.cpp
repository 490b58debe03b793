// The taxpayer reports: the list of a fiscal group's active taxpayers, the record sheet of one
// taxpayer, both rendered to PDF from their preview and read back as text; the panel that prints
// the list, through its widgets; and the taxpayer register's two buttons that reach them.
#include "registers/register_list_reports.h"
#include "registers/taxpayer_record_sheet.h"
#include "registers/taxpayer_register.h"
#include "registers/taxpayer_report_panel.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_pp_var.h"
#include "tests/harness/preview_pages.h"
#include "tests/registers/registers_fixture.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

using kztest::exec;
using kztest::matchingLines;
using namespace regtest;

namespace {

// Keeps its punctuation because the tests store, type and look up the taxpayer by this exact text.
const QString kCnpj = QStringLiteral("11.222.333/0001-81");

// Each test inserts rows, runs a report through pages() and checks the text of the pages that come
// back. Clock, working folder, keys and municipality name are the same for each test, so the
// headings can be compared literally.
class TaxpayerReports : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // A fixed clock makes the heading predictable: the pages must show 05/03/41 and 14:07:09.
        kztest::setNow(QDateTime(QDate(2041, 3, 5), QTime(14, 7, 9)));
        // The municipality's name, as the login leaves it in the value store of the working folder.
        m_saved = QDir::currentPath();
        // The old folder is saved before this check because a failed ASSERT leaves SetUp at once,
        // while TearDown still runs and needs m_saved to go back.
        ASSERT_TRUE(m_work.isValid());
        QDir::setCurrent(m_work.path());
        // The keys are process-wide, so TearDown clears them again. They are set before the first
        // value goes into the store.
        KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
        PP_VARPUT(QStringLiteral("sysCli"), QStringLiteral("Prefeitura de Vale Verde"));
        addMunicipality();
    }
    // Previews are closed while the fixture's data and folders still exist. The working folder is
    // restored here because m_work deletes its directory when the fixture is destroyed, and the
    // process must not be standing in it then.
    void TearDown() override {
        kztest::closePreviews();
        KZCryptS::ClearKeys();
        QDir::setCurrent(m_saved);
        RegisterTest::TearDown();
    }
    // Gives one string per page, in page order. An empty list means that the report opened no
    // preview, which the tests for missing data rely on.
    QStringList pages(const std::function<void()>& report) { return kztest::previewPages(report, m_dir); }
    // count taxpayers of the municipality named "<prefix> 001" ... in that group and state.
    static void addTaxpayers(int count, const QString& prefix, int group, const QString& active,
                             const QString& prf = kPrf) {
        // The code is the prefix and number joined, the name has a blank between them: "acme" and
        // 1 give acme001, "acme 001", IM1 and CNAE 6201501. Padding to three digits makes name
        // order equal number order up to 999; beyond that lpad would cut the number and repeat
        // codes.
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_inscr, cnae_cod, usr_grpfis, usr_ativo) "
                            "SELECT '%1', '%2' || lpad(g::text, 3, '0'), '%2 ' || lpad(g::text, 3, '0'), 'IM' || g, 6201500 + g, "
                            "%3, '%4' FROM generate_series(1, %5) g")
                 .arg(prf, prefix)
                 .arg(group)
                 .arg(active)
                 .arg(count));
    }
    // Writes the service items first, then the taxpayer's links to them by code. Existing items
    // are kept, so the list can be shared by several taxpayers. The rate is half the item number,
    // for example 0.5 for item 1 and 6.0 for item 12.
    static void addItems(const QString& usr, int count) {
        exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq) SELECT '%1', lpad(g::text, 4, '0'), "
                            "'servico numero ' || g, g / 2.0 FROM generate_series(1, %2) g ON CONFLICT DO NOTHING")
                 .arg(kPrf)
                 .arg(count));
        exec(QStringLiteral("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) SELECT '%1', '%2', lpad(g::text, 4, '0') "
                            "FROM generate_series(1, %3) g")
                 .arg(kPrf, usr)
                 .arg(count));
    }
    // m_dir is handed to the preview helper, while m_work is the current folder during a test, so
    // the helper's output stays apart from the value store.
    QTemporaryDir m_dir, m_work;
    QString m_saved;
};

// ---- the list of a fiscal group ----------------------------------------------------------------

TEST_F(TaxpayerReports, AGroupsActiveTaxpayersFillSixtyThreeLinesAPageInNameOrder) {
    // With the one "acme" row below this makes 65 taxpayers that qualify, two more than a page
    // holds.
    addTaxpayers(64, "zeta", 6, "SIM");
    // This row and the next three each miss one condition of the list: active state "NAO", a blank
    // state, another group, another municipality.
    addTaxpayers(1, "inactive", 6, "NAO");
    addTaxpayers(1, "blank", 6, "");
    addTaxpayers(1, "othergroup", 5, "SIM");
    addTaxpayers(1, "othertown", 6, "SIM", "98.765.432/0001-98");
    // Inserted last but expected first, so the order on the page must come from sorting by name
    // and not from the order of insertion.
    addTaxpayers(1, "acme", 6, "SIM");
    // Constructing the object runs the whole report; the lambda has nothing else to call. The
    // group number selects the rows and the caption is only printed.
    const QStringList p = pages([] { RCADRPT01{kPrf, 6, QStringLiteral("Prest. Serviços - NÃO Emite NF")}; });
    ASSERT_EQ(p.size(), 2);
    for (const QString& page : p) {
        EXPECT_TRUE(page.contains("CADASTROS/CONTRIBUINTES"));
        EXPECT_TRUE(page.contains("Prefeitura de Vale Verde"));
        EXPECT_TRUE(page.contains("05/03/41"));
        EXPECT_TRUE(page.contains("14:07:09"));
        // The caption as the caller passed it, upper-cased.
        EXPECT_EQ(matchingLines(page, "Grupo Fiscal\\s+PREST\\. SERVIÇOS - NÃO EMITE NF"), 1);
        EXPECT_EQ(matchingLines(page, "R\\.Social/Nome\\s+CNPJ/CPF\\s+Inscr\\.Mun\\.\\s+CNAE"), 1);
        EXPECT_TRUE(page.contains("RcadRpt01"));
    }
    // 65 active taxpayers of the group: 63 on the first page, then 2.
    EXPECT_EQ(matchingLines(p[0], "^\\s*(ACME|ZETA) \\d{3}\\s"), 63);
    // ACME 001 and ZETA 001 to 062 fill the first page, which leaves ZETA 063 and 064 for this
    // one.
    EXPECT_EQ(matchingLines(p[1], "^\\s*ZETA \\d{3}\\s"), 2);
    EXPECT_EQ(matchingLines(p[0], "^\\s*ACME 001\\s+ACME001\\s+IM1\\s+6201501\\s*$"), 1);
    EXPECT_LT(p[0].indexOf("ACME 001"), p[0].indexOf("ZETA 001"));
    EXPECT_TRUE(p[1].contains("ZETA 064"));
    EXPECT_TRUE(QRegularExpression("Pág\\.\\s+2").match(p[1]).hasMatch());
    // The list prints names in capitals, so the search must use capitals too; the lower-case
    // prefixes would never be found and the check would pass for nothing.
    for (const char* absent : {"INACTIVE", "BLANK", "OTHERGROUP", "OTHERTOWN"})
        EXPECT_FALSE(p.join('\f').contains(absent)) << absent;
}

TEST_F(TaxpayerReports, AGroupWithoutActiveTaxpayersOpensNoPreviewAndCanBePrintedAgain) {
    // The group has taxpayers, but none is active, so it is the filter that leaves the list empty.
    addTaxpayers(2, "inactive", 1, "NAO");
    EXPECT_TRUE(pages([] { RCADRPT01{kPrf, 1, QStringLiteral("Instituição Financeira")}; }).isEmpty());
    // The statement stays declared for the run; the next call only sets its parameters.
    addTaxpayers(1, "bank", 1, "SIM");
    const QStringList p = pages([] { RCADRPT01{kPrf, 1, QStringLiteral("Instituição Financeira")}; });
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(matchingLines(p[0], "^\\s*BANK 001\\s"), 1);
}

// ---- the record sheet ----------------------------------------------------------------------------

class RecordSheet : public TaxpayerReports {
protected:
    // Adds the rows that the sheet looks up by code: postal code 1001000 leads to city 3550308,
    // and CNAE 6201500 to its name.
    void SetUp() override {
        TaxpayerReports::SetUp();
        addCity(3550308, "sao paulo", "sp");
        addPostalCode(1001000, 3550308);
        exec(QStringLiteral("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('%1', 6201500, 'desenvolvimento')").arg(kPrf));
    }
    // The billing columns are left out, so that block prints empty. In the SQL %4 stands before
    // %3, but arg() fills the lowest number first, so the postal code goes to %3 and the group to
    // %4.
    static void addTaxpayer(int32_t cep, int group = 6) {
        exec(QStringLiteral(
                 "INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_nomefan, usr_inscr, cnae_cod, usr_grpfis, "
                 "usr_natjur, usr_beneficio, usr_regime, usr_ativo, usr_substr, usr_dti, cep_cod, usr_end, usr_numero, "
                 "usr_bairro, usr_foneddd, usr_fone, usr_qtde, usr_perc, usr_mail) VALUES ('%1', '%2', 'empresa de teste', "
                 "'fantasia', 'IM-77', 6201500, %4, 1, 2, 9, 'SIM', 'NAO', '2010-02-01', %3, 'rua das flores', '100', "
                 "'centro', 11, 32345678, 12.5, 2.25, 'contato@empresa.com')")
                 .arg(kPrf, kCnpj)
                 .arg(cep)
                 .arg(group));
    }
};

TEST_F(RecordSheet, TwelveItemsBreakAfterTheEleventhAndTheBlocksFollowOnPageTwo) {
    addTaxpayer(1001000);
    // One item more than the eleven that fit on the first page, the smallest count that forces the
    // break.
    addItems(kCnpj, 12);
    const QStringList p = pages([] { RCADRPT09{kPrf, kCnpj}; });
    ASSERT_EQ(p.size(), 2);
    for (const QString& page : p) {
        EXPECT_TRUE(page.contains("CADASTROS/PRONTUÁRIO"));
        EXPECT_TRUE(page.contains("Prefeitura de Vale Verde"));
        EXPECT_TRUE(page.contains("05/03/41"));
    }
    // Identification: the register's caption for group 6, the coded fields beside their codes.
    EXPECT_EQ(matchingLines(p[0], "CNPJ/CPF\\s+11\\.222\\.333/0001-81"), 1);
    EXPECT_EQ(matchingLines(p[0], "Razão Social\\s+EMPRESA DE TESTE"), 1);
    EXPECT_EQ(matchingLines(p[0], "Inscr\\.Municipal\\s+IM-77\\s+Início Ativ\\.\\s+01/02/2010\\s+Subst\\.Tribut\\.\\s+NAO"), 1);
    // The sheet finds this caption from the stored code and prints it in mixed case, whereas the
    // list prints its caller's caption in capitals.
    EXPECT_EQ(matchingLines(p[0], "Grupo Fiscal\\s+6\\s+Prest\\. Serviços - NÃO Emite NF"), 1);
    EXPECT_EQ(matchingLines(p[0], "Nat\\.Jurídica\\s+1\\s+Comércio, Indústria, Órgão Público, O N Gs"), 1);
    EXPECT_EQ(matchingLines(p[0], "CNAE\\s+6201500\\s+DESENVOLVIMENTO"), 1);
    EXPECT_EQ(matchingLines(p[0], "Lista de Serviços / Alíquota ISSQN \\(%\\)"), 1);
    // Eleven items on page 1, in the table's order, the twelfth on page 2 without a new heading.
    EXPECT_EQ(matchingLines(p[0], "^\\s*\\d{4}\\s+servico numero \\d+\\s+\\d+\\.\\d\\s*$"), 11);
    EXPECT_EQ(matchingLines(p[0], "^\\s*0001\\s+servico numero 1\\s+0\\.5\\s*$"), 1);
    EXPECT_EQ(matchingLines(p[1], "^\\s*0012\\s+servico numero 12\\s+6\\.0\\s*$"), 1);
    EXPECT_FALSE(p[1].contains("Lista de Serviços"));
    // The address block must not start on page one, since it follows the last item.
    EXPECT_FALSE(p[0].contains("Endereço"));
    // Address and contact data, then the billing block, empty as it is.
    EXPECT_EQ(matchingLines(p[1], "CEP\\s+01001-000\\s+UF\\s+SP"), 1);
    EXPECT_EQ(matchingLines(p[1], "Cidade\\s+SAO PAULO"), 1);
    EXPECT_EQ(matchingLines(p[1], "Endereço\\s+RUA DAS FLORES\\s+Número\\s+100"), 1);
    EXPECT_EQ(matchingLines(p[1], "Fone\\s+11\\s+3234-5678"), 1);
    EXPECT_EQ(matchingLines(p[1], "Benefício\\s+2\\s+Imune"), 1);
    // Regime 9 has no caption, so a fallback text is printed beside the code instead of a blank.
    EXPECT_EQ(matchingLines(p[1], "Regime\\s+9\\s+SEM REGIME\\*\\*\\*"), 1);
    // Quantities print with three decimals and percentages with four, so 12.5 becomes 12.500 and
    // 2.25 becomes 2.2500.
    EXPECT_EQ(matchingLines(p[1], "Quantidade\\s+12\\.500"), 1);
    EXPECT_EQ(matchingLines(p[1], "Perc\\.\\(%\\)\\s+2\\.2500\\s+Ativo \\?\\s+SIM"), 1);
    EXPECT_EQ(matchingLines(p[1], "Endereço de Cobrança"), 1);
    EXPECT_EQ(matchingLines(p[1], "CEP\\s+00000-000"), 1);  // a billing postal code of 0
    EXPECT_FALSE(p.join('\f').contains("RcadRpt"));  // no footer
}

TEST_F(RecordSheet, WithoutItemsAndWithAnUnknownPostalCodeItStillPrintsOnOnePage) {
    // SetUp adds no postal code 99999999, and group 7 has no caption. Neither gap may drop the
    // taxpayer from the sheet.
    addTaxpayer(99999999, 7);
    const QStringList p = pages([] { RCADRPT09{kPrf, kCnpj}; });
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(matchingLines(p[0], "Grupo Fiscal\\s+7\\s+SEM GRUPO FISCAL\\*\\*\\*"), 1);
    // The heading of the item list prints even when no item follows it.
    EXPECT_EQ(matchingLines(p[0], "Lista de Serviços / Alíquota ISSQN \\(%\\)"), 1);
    EXPECT_EQ(matchingLines(p[0], "servico numero"), 0);
    // The postal code as stored; no city joins it.
    EXPECT_EQ(matchingLines(p[0], "CEP\\s+99999-999\\s+UF\\s*$"), 1);
    EXPECT_EQ(matchingLines(p[0], "Cidade\\s*$"), 2);  // the city of the address and the billing one
    EXPECT_EQ(matchingLines(p[0], "Endereço\\s+RUA DAS FLORES"), 1);
    EXPECT_EQ(matchingLines(p[0], "Endereço de Cobrança"), 1);
}

TEST_F(RecordSheet, ATaxpayerTheRegisterDoesNotHoldGivesNoDocument) {
    EXPECT_TRUE(pages([] { RCADRPT09{kPrf, kCnpj}; }).isEmpty());
    // The missing taxpayer is passed over silently: no preview and no message box either.
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());
}

// ---- the panel and the register's buttons ----------------------------------------------------------

TEST_F(TaxpayerReports, ThePanelPrintsTheChosenGroupAndStaysOpenUntilClosed) {
    // The two groups match the two entries chosen below: 3 is "Autônomo/Prof.Liberal", 0 is the
    // entry the panel starts with. Each print must show only its own group's names.
    addTaxpayers(2, "autonomo", 3, "SIM");
    addTaxpayers(1, "prestador", 0, "SIM");
    kztest::CallerWindow caller;
    QStringList before, after;
    QString selectedAfter;
    bool stillShown = false;
    // The steps are registered before KZObjDsp is called, because that call comes back only once
    // the panel is closed. Results go into the outer variables and are checked afterwards.
    kztest::whenShown("WCADWKP09", [&] {
        QWidget* panel = kztest::topLevel("WCADWKP09");
        auto* combo = kztest::find<QComboBox>(panel, "cmbKZVUsr_grpfis");
        EXPECT_EQ(panel->windowTitle(), "Cadastros/Rel.Contribuintes");
        EXPECT_EQ(kztest::find<QLabel>(panel, "Pgm")->text(), "WcadWkp09");
        EXPECT_EQ(combo->count(), 7);
        EXPECT_EQ(combo->currentText(), "Prest. Serviços - Emite N F");
        EXPECT_EQ(kztest::openPreview(), nullptr);  // nothing printed before "Confirmar"
        choose(combo, "Autônomo/Prof.Liberal - EmiteNF");
        before = pages([&] { kztest::click(kztest::find<QPushButton>(panel, "Btn_enter")); });
        // Read inside the callback, while the panel should still be open; after KZObjDsp returns
        // it would be too late to tell.
        stillShown = kz::WorkPanel::IsShown("WCADWKP09");
        selectedAfter = combo->currentText();
        // Enter prints the group chosen again.
        choose(combo, "Prest. Serviços - Emite N F");
        after = pages([&] { kztest::pressKey(combo, Qt::Key_Return); });
        // The panel has the keyboard back after its print: Esc goes where the keyboard is.
        EXPECT_EQ(QApplication::activeWindow(), panel);
        // Closes the panel and so lets KZObjDsp return. The panel itself gets the key if no widget
        // has the focus.
        kztest::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_Escape);
    });
    WCADWKP09::KZObjDsp(kPrf);
    EXPECT_FALSE(kz::WorkPanel::IsShown("WCADWKP09"));
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(selectedAfter, "Autônomo/Prof.Liberal - EmiteNF");
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(matchingLines(before[0], "Grupo Fiscal\\s+AUTÔNOMO/PROF\\.LIBERAL - EMITENF"), 1);
    // The pattern accepts 001 and 002, the two taxpayers added to group 3.
    EXPECT_EQ(matchingLines(before[0], "^\\s*AUTONOMO 00\\d\\s"), 2);
    EXPECT_FALSE(before[0].contains("PRESTADOR"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(matchingLines(after[0], "^\\s*PRESTADOR 001\\s"), 1);
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());
}

TEST_F(TaxpayerReports, TheRegistersButtonsOpenThePanelAndPrintTheRecordSheet) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_ativo) VALUES ('%1', '%2', 'empresa', 'SIM')")
             .arg(kPrf, kCnpj));
    // Unlike the panel, the register stays open after this call returns, so the test works on its
    // window from outside.
    TCADTRN04::KZObjDsp(kPrf, QStringLiteral("USR"));
    kztest::settle(2);
    QWidget* w = window("TCADTRN04");
    ASSERT_TRUE(w);
    auto* prontuario = kztest::find<QPushButton>(w, "Prontuario");
    ASSERT_TRUE(prontuario);

    // Without a taxpayer code the record sheet prints nothing.
    EXPECT_TRUE(pages([&] { kztest::click(prontuario); }).isEmpty());
    // Leaving the field with Tab completes the entry, as a clerk would, before the button reads
    // the code.
    typeAndTab(control<QLineEdit>("TCADTRN04", "edtKZA190"), kCnpj);
    const QStringList sheet = pages([&] { kztest::click(prontuario); });
    ASSERT_EQ(sheet.size(), 1);
    EXPECT_EQ(matchingLines(sheet[0], "Razão Social\\s+EMPRESA"), 1);

    // Checked after the click, so the test fails if the panel never opens; expectations placed
    // only in the callback would then not run at all.
    bool panelShown = false, registerDisabled = false;
    kztest::whenShown("WCADWKP09", [&] {
        panelShown = true;
        // The register must be locked while the panel is open, and usable again once Btn_cancel
        // has closed it.
        registerDisabled = !w->isEnabled();
        kztest::click(kztest::find<QPushButton>(kztest::topLevel("WCADWKP09"), "Btn_cancel"));
    });
    w->activateWindow();  // the clerk's window again, after the preview
    kztest::settle(2);
    kztest::click(kztest::find<QPushButton>(w, "Btn_report1"));
    kztest::settle(2);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(registerDisabled);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(kztest::boxes().texts().isEmpty()) << kztest::boxes().texts().join(" | ").toStdString();
}

}  // namespace
