// The taxpayer register: its statements against the schema, its header rules, and the window
// driven through its real widgets offscreen: a new taxpayer with two service-list items saved,
// mirrored into the service takers and read back, and a delete refused by a referring table.
#include "registers/taxpayer_register_rules.h"
#include "registers/taxpayer_register.h"
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "searches/search_targets.h"
#include "tests/registers/registers_fixture.h"
#include "tests/runtime/frames/record_double.h"

#include <QTabBar>
#include <QTest>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace regtest;

namespace {

// The name under which the window is registered once loaded; window() and control() look it up by
// this text.
const QString W = QStringLiteral("TCADTRN04");

TEST_F(RegisterTest, EveryStatementOfTheTaxpayerRegisterIsValidOnTheSchema) {
    // The count is pinned because expectValidStatements checks just the statements it finds: a
    // deletion check lost from the description would otherwise go unnoticed. Adding or removing a
    // check means changing this number.
    EXPECT_EQ(TCADTRN04::Desc().deletionChecks.size(), 24);
    expectValidStatements(TCADTRN04::Desc());
}

// ---- header rules -----------------------------------------------------------------------------------------

struct RuleCase {
    // The name of the header value to spoil; broken replaces its valid content, and message is the
    // one text the rules must then show.
    const char* value;
    kz::Value broken;
    QString message;
};

// Runs the rules on a record machine with a view double and a scripted database, without a window.
// Each case starts from a fully valid header and spoils one value, so the message shown can come
// from that value alone.
TEST_F(RegisterTest, EachHeaderRuleRefusesWithItsOwnMessageInItsOrder) {
    const kz::RecordDesc& desc = TCADTRN04::Desc();
    recordtest::ViewDouble view(desc);
    recordtest::ScriptedDb db;
    kz::RecordMachine m(desc, view, db);
    // The machine is built on the view, so the view can be given its pointer back to the machine
    // only after both exist.
    view.machine = &m;
    // Sets every value that a case below spoils, so calling it again undoes the case before. A new
    // case on another value needs that value set here too. The billing street is filled because
    // the billing rules apply only when there is one.
    const auto valid = [&] {
        m.setValue("usr_cnpj", QStringLiteral("11.222.333/0001-81"));
        m.setValue("usr_rsocial", QStringLiteral("EMPRESA"));
        m.setValue("usr_nomefan", QStringLiteral("FANTASIA"));
        m.setValue("usr_dti", *kz::Date::fromYmd(2010, 2, 1));
        m.setValue("cep_cod", int32_t(1001000));
        m.setValue("usr_bairro", QStringLiteral("CENTRO"));
        m.setValue("usr_end", QStringLiteral("RUA A"));
        m.setValue("usr_numero", QStringLiteral("10"));
        m.setValue("usr_endcob", QStringLiteral("RUA DA COBRANCA"));
        m.setValue("usr_cidcob", QStringLiteral("CIDADE"));
        m.setValue("usr_numcob", QStringLiteral("5"));
        m.setValue("usr_baicob", QStringLiteral("BAIRRO"));
        m.setValue("usr_cepcob", int32_t(2002000));
        m.setValue("usr_ss", QStringLiteral("NAO"));
    };
    // Today is pinned to 14 December 2026, which makes the 15th in the cases below a future date.
    // A missing date, one in 1899 and one after today all give the same message.
    kztest::setNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const std::vector<RuleCase> cases = {
        {"usr_cnpj", QStringLiteral("   "), "CNPJ/CPF Obrigatório!"},
        {"usr_rsocial", QString(), "Razão Social obrigatória!"},
        {"usr_nomefan", QString(), "Nome Fantasia obrigatório!"},
        {"usr_dti", kz::Date(), "Data Início Atividade obrigatório!"},
        {"usr_dti", *kz::Date::fromYmd(1899, 12, 31), "Data Início Atividade obrigatório!"},
        {"usr_dti", *kz::Date::fromYmd(2026, 12, 15), "Data Início Atividade obrigatório!"},
        {"cep_cod", int32_t(0), "CEP obrigatório!"},
        {"usr_bairro", QString(), "Bairro obrigatório!"},
        {"usr_end", QString(), "Endereço obrigatório!"},
        {"usr_numero", QString(), "Número do endereço obrigatório!"},
        {"usr_cidcob", QString(), "Cidade do endereço de cobrança obrigatória!"},
        {"usr_numcob", QString(), "Número do endereço de cobrança obrigatório!"},
        {"usr_baicob", QString(), "Bairro do endereço de cobrança obrigatório!"},
        {"usr_cepcob", int32_t(0), "CEP do endereço de cobrança obrigatório!"},
        {"usr_ss", QString(), "Status Super Simple obrigatório!"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        valid();
        m.setValue(c.value, c.broken);
        boxes().clear();
        // The list must hold exactly one text: a second rule firing on the same spoiled value
        // would fail the comparison as well.
        EXPECT_FALSE(m.rulesPass());
        EXPECT_EQ(boxes().texts(), QStringList({c.message}));
    }
    // Dates from 2040 on pass when today is later; today itself passes; without a billing street
    // the billing address is not asked for.
    valid();
    kztest::setNow(QDateTime(QDate(2041, 3, 1), QTime(9, 0)));
    m.setValue("usr_dti", *kz::Date::fromYmd(2041, 3, 1));
    m.setValue("usr_endcob", QString());
    // A billing postal code of 0 was refused in the cases above; here it passes because the
    // billing street is empty.
    m.setValue("usr_cepcob", int32_t(0));
    boxes().clear();
    EXPECT_TRUE(m.rulesPass());
    EXPECT_TRUE(boxes().texts().isEmpty());
    // RegisterTest::TearDown has no step that resets the clock, so the pinned time is lifted here.
    kztest::resetClock();
}

// These procedures change their arguments in place, and the test needs neither a window nor rows
// of its own, so it uses no fixture.
TEST(TaxpayerProcedures, FiscalGroupDefaultsAndTheEstimateExclusion) {
    struct Group {
        int16_t group, nature, regime, benefit;
    };
    for (const Group& g : {Group{0, 0, 0, 0}, Group{2, 0, 1, 0}, Group{4, 1, 2, 0}, Group{6, 7, 7, 7}}) {
        // 7 marks a value as untouched. Groups 0, 2 and 4 overwrite all three values, group 0 with
        // zeros; group 6 has no defaults, so the three sevens must survive.
        int16_t nature = 7, regime = 7, benefit = 7;
        PCADPRC04(g.group, nature, regime, benefit);
        EXPECT_EQ(std::tuple(nature, regime, benefit), std::tuple(g.nature, g.regime, g.benefit)) << g.group;
    }
    // With both values set, the percentage wins and the quantity is cleared. In the second call
    // the percentage is zero, so the quantity stays.
    kz::Money quantity = kz::Money::fromRaw(50000), percentage = kz::Money::fromRaw(20000);
    PCADPRC20(quantity, percentage);
    EXPECT_EQ(quantity, kz::Money());
    EXPECT_EQ(percentage, kz::Money::fromRaw(20000));
    quantity = kz::Money::fromRaw(50000), percentage = kz::Money();
    PCADPRC20(quantity, percentage);
    EXPECT_EQ(quantity, kz::Money::fromRaw(50000));
}

TEST_F(RegisterTest, PostalCodeFillsOnlyBlankAddressFieldsAndTheFirstUnitTypeIsTheLowest) {
    exec("INSERT INTO cadtrn01 (cep_cod, cep_bai, cep_end) VALUES (1001000, 'CENTRO', 'RUA DO CEP')");
    // The street is already typed and must survive although the postal code has one of its own.
    // The district holds two spaces, which count as blank, so it becomes CENTRO.
    QString street = "RUA TYPED", district = "  ";
    PCADPRC01(1001000, street, district);
    EXPECT_EQ(std::pair(street, district), std::pair(QString("RUA TYPED"), QString("CENTRO")));
    street = district = "";
    PCADPRC01(9999999, street, district);
    // Qt treats a null and an empty QString as equal, so this shows that an unknown postal code
    // fills nothing, not which of the two kinds of string is left.
    EXPECT_EQ(std::pair(street, district), std::pair(QString(), QString()));
    // B is inserted before A, so the result A shows that the lowest code is taken and not the
    // first one stored. A municipality without unit types leaves the argument as it was, hence the
    // X at the end.
    exec(QStringLiteral("INSERT INTO cadtrn09 (prf_cod, tuf_cod) VALUES ('%1', 'B'), ('%1', 'A')").arg(kPrf));
    QString type = "X";
    PCADPRC33(kPrf, type);
    EXPECT_EQ(type, "A");
    type = "X";
    PCADPRC33("OTHER", type);
    EXPECT_EQ(type, "X");
}

// ---- the window ---------------------------------------------------------------------------------------------

class TaxpayerWindow : public RegisterTest {
protected:
    // The rows that the typed codes must find. UFM is the single unit type, so it is the one a new
    // taxpayer receives without typing it, and the two cadtrn03 rows are the two entries later
    // counted in a list.
    void SetUp() override {
        RegisterTest::SetUp();
        addMunicipality();
        addCity(3550308, "SAO PAULO", "SP");
        exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_bai, cep_end) VALUES (1001000, 3550308, 'SE', 'PRACA DA SE')");
        exec(QStringLiteral("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('%1', 6201500, 'DESENVOLVIMENTO')").arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn09 (prf_cod, tuf_cod) VALUES ('%1', 'UFM')").arg(kPrf));
        exec("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (0, 'NOTA FISCAL'), (1, 'CUPOM')");
        for (const char* code : {"0101", "0102", "0701"})
            exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq) VALUES ('%1', '%2', 'ITEM %2', 2.5)")
                     .arg(kPrf, code));
    }
    // Gives back the window found by its name after the event loop has settled, or null if it did
    // not open, which is why tests assert the result before using the controls. The default access
    // is that of a clerk, which limits the fields open on an existing taxpayer.
    QWidget* open(const QString& access = "USR") {
        TCADTRN04::KZObjDsp(kPrf, access);
        kztest::settle(2);
        return window(W);
    }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(W, name); }
    QComboBox* combo(const char* name) { return control<QComboBox>(W, name); }
    kz::KzDataGrid* grid() { return control<kz::KzDataGrid>(W, "ctrS22gs"); }
    void addItem(const QString& code) { addGridItem(grid(), code); }
    // From the CNPJ of a new taxpayer just typed, the header fields a new taxpayer needs, up to its
    // postal code (which fills the blank address).
    void fillNewTaxpayerHeader() {
        // Nothing is typed here: the first Tab masked the CNPJ and brought the focus back to it,
        // so a second Tab is needed to move on. Call this after the unmasked CNPJ was entered with
        // typeAndTab.
        kztest::pressKey(edit("edtKZA190"), Qt::Key_Tab);
        choose(combo("cmbKZA233"), "Não");
        typeAndTab(edit("edtKZA222"), "01/02/2010");
        typeAndTab(edit("edtKZA192"), "empresa de teste");
        typeAndTab(edit("edtKZA194"), "6201500");
        // The column is a number, so the typed 01001000 finds the row stored as 1001000.
        typeAndTab(edit("edtKZA182"), "01001000");
    }
};

// Follows one taxpayer through the whole path, and the order of the steps is what is tested:
// entering the grid writes the header, each item adds a line, and going back to the header commits
// everything.
TEST_F(TaxpayerWindow, ANewTaxpayerWithTwoItemsIsSavedMirroredAndReadBack) {
    QWidget* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Cadastros/Contribuintes");
    EXPECT_EQ(control<QTabBar>(W, "cTab20")->count(), 2);
    EXPECT_EQ(combo("cmbKZA231")->count(), 27);
    EXPECT_EQ(combo("dynKZA223")->count(), 2);

    // An unmasked CNPJ is masked and the focus comes back to it.
    typeAndTab(edit("edtKZA190"), "11222333000181");
    EXPECT_EQ(edit("edtKZA190")->text(), "11.222.333/0001-81");
    EXPECT_TRUE(edit("edtKZA190")->hasFocus());
    EXPECT_EQ(combo("cmbKZA221")->currentText(), "Sim");  // a new taxpayer is active
    EXPECT_EQ(combo("cmbKZA198")->currentText(), "Não");
    fillNewTaxpayerHeader();
    // The postal code's street and district fill the blank address.
    EXPECT_EQ(edit("edtKZA200")->text(), "PRACA DA SE");
    // The city name is reached in two steps: the postal code gives city 3550308, and that city's
    // row gives the name.
    EXPECT_EQ(edit("edtKZA184")->text(), "SAO PAULO");
    typeAndTab(edit("edtKZA201"), "100");
    // Typed with capitals on purpose: the stored address is expected in small letters.
    typeAndTab(edit("edtKZA214"), "Contato@Empresa.COM");

    // Into the grid: the header is checked and written, not committed.
    kztest::focus(grid());
    kztest::settle(1);
    ASSERT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
    EXPECT_EQ(control<QLineEdit>(W, "edtKZA193")->text(), "EMPRESA DE TESTE");  // trade name from the name
    EXPECT_EQ(control<QLineEdit>(W, "edtKZVMode")->text(), "INS");
    // The count is 0 because the header is still inside the open transaction; these queries see
    // committed rows.
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04"), 0);
    addItem("0101");
    addItem("0701");
    ASSERT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
    EXPECT_EQ(grid()->Rows(), 2);
    // Row 1 is the second item and column 2 its name, which was looked up from the code, as the
    // code was all that was typed.
    EXPECT_EQ(grid()->gridModel()->text(1, 2), "ITEM 0701");
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn041"), 0);

    // Back to the header: committed and mirrored; a new header is blanked for the next one.
    kztest::focus(edit("edtKZA191"));
    kztest::settle(1);
    // In SQL, joining a null with || gives null for the whole text, so this comparison also proves
    // that none of the six columns is null. The unit type UFM was never typed.
    EXPECT_EQ(queryValue("SELECT usr_rsocial || '|' || usr_nomefan || '|' || usr_mail || '|' || usr_ativo || '|' || "
                         "tuf_cod || '|' || usr_dti FROM cadtrn04"),
              "EMPRESA DE TESTE|EMPRESA DE TESTE|contato@empresa.com|SIM|UFM|2010-02-01");
    // The brackets make the single space stored in pru_alqu visible.
    EXPECT_EQ(queryValue("SELECT pru_nirr || '[' || pru_alqu || ']' FROM cadtrn04"), "0[ ]");
    EXPECT_EQ(queryValue("SELECT string_agg(leg_cod, ',' ORDER BY leg_cod) FROM cadtrn041"), "0101,0701");
    EXPECT_EQ(queryValue("SELECT out_rsocial FROM cadtrn05 WHERE out_cnpj = '11.222.333/0001-81'"), "EMPRESA DE TESTE");
    EXPECT_EQ(edit("edtKZA190")->text(), "");
    EXPECT_EQ(grid()->Rows(), 0);

    // Read back by its key: the header in mode "UPD" with its two items.
    typeAndTab(edit("edtKZA190"), "11.222.333/0001-81");
    EXPECT_EQ(control<QLineEdit>(W, "edtKZVMode")->text(), "UPD");
    EXPECT_EQ(edit("edtKZA192")->text(), "EMPRESA DE TESTE");
    EXPECT_EQ(edit("edtKZA195")->text(), "DESENVOLVIMENTO");
    ASSERT_EQ(grid()->Rows(), 2);
    EXPECT_EQ(grid()->gridModel()->text(0, 0), "0101");
    // 2.5 is the rate of the seeded service-list row; the taxpayer's own line was entered by code
    // alone.
    EXPECT_EQ(grid()->gridModel()->text(0, 1), "2.5");
    // A clerk may change the registrations and the billing address of an existing taxpayer only.
    EXPECT_TRUE(edit("edtKZA192")->isReadOnly());
    EXPECT_FALSE(edit("edtKZA226")->isReadOnly());
    EXPECT_FALSE(edit("edtKZA227")->isReadOnly());
}

// A telephone box walks its picture "####-###0": a ninth digit it has no place for makes no
// number of the text, refused with one beep as any text that is no number, never cut to the first
// eight digits and stored in silence. "Fone", "Fax" and "Celular" of a new taxpayer.
TEST_F(TaxpayerWindow, ANinthDigitOfATelephoneIsRefusedNeverCut) {
    ASSERT_TRUE(open());
    typeAndTab(edit("edtKZA190"), "11222333000181");
    fillNewTaxpayerHeader();
    typeAndTab(edit("edtKZA201"), "100");
    // typed must be refused; mended is entered in the same box afterwards and must be accepted.
    struct Case { const char* box; const char* typed; const char* mended; };
    // The first three cases have nine digits. The last has just eight, but five of them stand
    // before the hyphen, where the picture has four places. The second is mended without a hyphen,
    // to show that the box puts it in.
    const Case cases[] = {{"edtKZA209", "999887766", "9998-8776"}, {"edtKZA211", "999887766", "99988776"},
                          {"edtKZA213", "988776655", "8877-6655"}, {"edtKZA213", "98877-665", "8877-6655"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        QLineEdit* box = edit(c.box);
        kztest::typeInto(box, c.typed);
        kztest::expectTabRefused(box, c.typed);
        typeAndTab(box, c.mended);
        EXPECT_NE(QApplication::focusWidget(), box);
        // A mended text that has its hyphen must stay as typed. The one without, 99988776, must be
        // shown as 9998-8776.
        EXPECT_EQ(box->text(), QString(c.mended).contains('-') ? c.mended : "9998-8776");
    }
    ASSERT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
    kztest::focus(grid());
    kztest::settle(1);
    addItem("0101");
    kztest::focus(edit("edtKZA191"));
    kztest::settle(1);
    // The hyphen belongs to the display: the columns hold bare digits. The mobile number is the
    // last one entered in its box, 8877-6655.
    EXPECT_EQ(queryValue("SELECT usr_fone || '|' || usr_fax || '|' || usr_cel FROM cadtrn04"), "99988776|99988776|88776655");
}

// Two tables refer to the taxpayer, yet one message is expected, naming the electronic invoices:
// that check comes before the one on cadtrn07, and the first hit ends the search.
TEST_F(TaxpayerWindow, ADeleteIsRefusedByTheFirstReferringTableInTheOrder) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '11.222.333/0001-81', 'X')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn07 (prf_cod, usr_cnpj) VALUES ('%1', '11.222.333/0001-81')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO webnfe (prf_cod, usr_cnpj) VALUES ('%1', '11.222.333/0001-81')").arg(kPrf));
    open();
    typeAndTab(edit("edtKZA190"), "11.222.333/0001-81");
    boxes().clear();
    kztest::click(control<QPushButton>(W, "Btn_delete1"));
    EXPECT_EQ(boxes().texts(), QStringList({"Eliminação inválida, existe informação em \"WEB - Nota Fiscal Eletrônica\"."}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04"), 1);
    // Without references the delete asks, then goes at once with the items.
    exec("DELETE FROM webnfe");
    exec("DELETE FROM cadtrn07");
    exec(QStringLiteral("INSERT INTO cadtrn041 VALUES ('%1', '11.222.333/0001-81', '0101')").arg(kPrf));
    // The taxpayer is read again by its key before the second attempt, now that no row refers to
    // it.
    typeAndTab(edit("edtKZA190"), "11.222.333/0001-81");
    boxes().clear();
    // The answer is set before the click because the question is asked while the click is being
    // handled.
    boxes().answer(kz::mb::Yes);
    kztest::click(control<QPushButton>(W, "Btn_delete1"));
    EXPECT_EQ(boxes().texts(), QStringList({"Eliminar toda a informação em Cadastros/Contribuintes?"}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04"), 0);
    // The item inserted above must go together with its header, leaving no orphan line.
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn041"), 0);
}

TEST_F(TaxpayerWindow, TheSearchesCadastrarOpensItByName) {
    // The caller names the window as text and passes the same two arguments as open() does. A true
    // result alone would not show that a window came up, so it is also looked up by name.
    EXPECT_TRUE(BKZM_MOD::CallByName<searchtargets::RegisterWindow>("TCADTRN04", kPrf, QStringLiteral("USR")));
    kztest::settle(2);
    EXPECT_NE(window(W), nullptr);
}

}  // namespace
