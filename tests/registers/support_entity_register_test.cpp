// The support-entity register driven through its real widgets offscreen on the test database: a
// new entity and its line, each asked about before it is written (answered No, then Yes); the
// field checks that refuse a code the municipality does not have; and a delete that a referring
// form blocks and that otherwise takes the entity's lines with it.
#include "menu/menu_targets.h"
#include "registers/support_entity_register.h"
#include "tests/registers/registers_fixture.h"


using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace regtest;

namespace {

const QString W = QStringLiteral("TCADTRN04KZ");
const QString Question = QStringLiteral("Os dados estão corretos (S/N)?");

TEST_F(RegisterTest, EveryStatementOfTheEntityRegisterIsValidOnTheSchema) { expectValidStatements(TCADTRN04KZ::Desc()); }

class EntityWindow : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        addMunicipality();
        exec(QStringLiteral("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('%1', 6201500, 'desenvolvimento')").arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn09 (prf_cod, tuf_cod) VALUES ('%1', 'UFM')").arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_locpag, leg_obs, leg_aliq) VALUES "
                            "('%1', '01.01', 'ANALISE DE SISTEMAS', 'ISS devido no local da Execução do Serviço', "
                            "'Há retenção na fonte', 2.5), ('%1', '07.02', 'EXECUCAO DE OBRAS', '', '', 5)")
                 .arg(kPrf));
    }
    QWidget* open() {
        menutargets::Call<menutargets::SupportEntitiesWindow>(W, kPrf);
        kztest::settle(2);
        return window(W);
    }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(W, name); }
    QComboBox* combo(const char* name) { return control<QComboBox>(W, name); }
    kz::KzDataGrid* grid() { return control<kz::KzDataGrid>(W, "ctrS102gs"); }
    QString mode() { return edit("edtKZVMode")->text(); }
    void addEntity(const QString& code, const QStringList& items) {
        exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, cnae_cod, tuf_cod) "
                            "VALUES ('%1', '%2', 'ENTIDADE %2', 6201500, 'UFM')")
                 .arg(kPrf, code));
        for (const QString& item : items)
            exec(QStringLiteral("INSERT INTO cadtrn04kz1 VALUES ('%1', '%2', '%3')").arg(kPrf, code, item));
    }
    void addItem(const QString& code) { addGridItem(grid(), code); }
};

TEST_F(EntityWindow, ANewEntityAndItsLineAreWrittenOnlyWhenTheQuestionIsAnsweredYes) {
    QWidget* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Cadastro de Entidades (Apoio)");
    EXPECT_EQ(mode(), "INS");
    EXPECT_EQ(edit("edtKZA71")->text(), kPrf);
    EXPECT_EQ(edit("edtKZA72")->text(), "PREFEITURA DE TESTE");
    // A new entity has no defaults: the number lists show their key 0, the yes/no lists nothing.
    EXPECT_EQ(combo("cmbKZA881")->currentText(), "Prest. Serviços - Emite N F");
    EXPECT_EQ(combo("cmbKZA906")->currentIndex(), -1);
    EXPECT_EQ(combo("cmbKZA908")->currentIndex(), -1);

    typeAndTab(edit("edtKZA877"), "abc-123");  // any text is a key, upper-cased
    EXPECT_EQ(edit("edtKZA877")->text(), "ABC-123");
    typeAndTab(edit("edtKZA879"), "entidade de apoio");
    typeAndTab(edit("edtKZA194"), "6201500");
    EXPECT_EQ(edit("edtKZA195")->text(), "DESENVOLVIMENTO");
    typeAndTab(edit("edtKZA921"), "sc");       // kept as typed
    typeAndTab(edit("edtKZA922"), "89990-02");  // free text
    typeAndTab(edit("edtKZA894"), "(49) ramal");
    EXPECT_EQ(edit("edtKZA894")->text(), "(49) RAMAL");
    typeAndTab(edit("edtKZA896"), "3606-0498");
    EXPECT_EQ(edit("edtKZA896")->text(), "3606-0498");
    typeAndTab(edit("edtKZA899"), "Contato@Apoio.org");
    typeAndTab(edit("edtKZA178"), "UFM");
    choose(combo("cmbKZA908"), "Talonário");

    // No: nothing is written and the window stays on the entity as typed.
    boxes().clear();
    boxes().answer(kz::mb::No);
    kztest::focus(grid());
    kztest::settle(1);
    EXPECT_EQ(boxes().texts(), QStringList({Question}));
    EXPECT_EQ(edit("edtKZA879")->text(), "ENTIDADE DE APOIO");
    EXPECT_EQ(mode(), "INS");
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04kz"), 0);

    // Yes: written in the open transaction, the focus in the lines.
    boxes().clear();
    kztest::focus(grid());
    kztest::settle(1);
    EXPECT_EQ(boxes().texts(), QStringList({Question}));
    EXPECT_TRUE(grid()->hasFocus());

    // A line answered No is not written; Yes writes it with its item's values shown.
    boxes().clear();
    boxes().answer(kz::mb::No);
    addItem("07.02");
    EXPECT_EQ(boxes().texts(), QStringList({Question}));
    boxes().clear();
    kztest::pressKey(grid()->ActiveCell() ? grid()->ActiveCell() : static_cast<QWidget*>(grid()), Qt::Key_Escape);
    kztest::settle(1);
    addItem("01.01");
    EXPECT_EQ(boxes().texts(), QStringList({Question}));
    ASSERT_EQ(grid()->Rows(), 1);
    EXPECT_EQ(grid()->gridModel()->text(0, 1), "ANALISE DE SISTEMAS");
    EXPECT_EQ(grid()->gridModel()->text(0, 2), "ISS devido no local da Execução do Serviço");
    EXPECT_EQ(grid()->gridModel()->text(0, 3), "Há retenção na fonte");
    EXPECT_EQ(grid()->gridModel()->text(0, 4), "2.5");

    // Back to the entity: committed as entered, "Ativo?" blank since nothing was chosen.
    boxes().clear();
    kztest::focus(edit("edtKZA878"));
    kztest::settle(1);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
    EXPECT_EQ(queryValue("SELECT usrkz_rsocial || '|' || cnae_cod || '|' || usrkz_uf || '|' || usrkz_cep || '|' || usrkz_fone "
                         "|| '|' || usrkz_fax || '|' || usrkz_mail || '|' || tuf_cod || '|' || usrkz_tpd || '|[' || usrkz_ativo "
                         "|| ']|' || usrkz_dti FROM cadtrn04kz WHERE usrkz_cnpj = 'ABC-123'"),
              "ENTIDADE DE APOIO|6201500|sc|89990-02|(49) RAMAL|36060498|Contato@Apoio.org|UFM|3|[]|0001-01-01");
    EXPECT_EQ(queryValue("SELECT string_agg(leg_cod, ',') FROM cadtrn04kz1 WHERE usrkz_cnpj = 'ABC-123'"), "01.01");

    // Read again by its key: "UPD", the line in the grid, "Eliminar" on.
    typeAndTab(edit("edtKZA877"), "ABC-123");
    EXPECT_EQ(mode(), "UPD");
    EXPECT_EQ(grid()->Rows(), 1);
    EXPECT_TRUE(control<QPushButton>(W, "Btn_delete1")->isEnabled());
}

struct Refusal {
    const char* field;
    const char* typed;
    const char* message;
    const char* shownAfter;  // an invalid date goes back to the date the field had
};

TEST_F(EntityWindow, CodesTheMunicipalityDoesNotHaveAndBadDatesAreRefusedInTheirField) {
    open();
    typeAndTab(edit("edtKZA877"), "X1");
    const Refusal cases[] = {
        {"edtKZA194", "1234567", "Não existe Cadastros/CNAE", "1234567"},
        {"edtKZA178", "ZZ", "Não existe Cadastros/Tipo de Unidade Fiscal", "ZZ"},
        {"edtKZA178", "", "Não existe Cadastros/Tipo de Unidade Fiscal", ""},
        {"edtKZA902", "31/02/2020", "Data invalida", ""},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        typeAndTab(edit("edtKZA194"), "6201500");
        typeAndTab(edit("edtKZA178"), "UFM");
        boxes().clear();
        QLineEdit* field = edit(c.field);
        typeAndTab(field, c.typed);
        EXPECT_EQ(boxes().texts(), QStringList({c.message}));
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), c.shownAfter);
        if (QString::fromLatin1(c.message).startsWith("Não existe")) {
            // Moving on into the lines validates it again: the refusal holds there too.
            boxes().clear();
            kztest::focus(grid());
            kztest::settle(1);
            EXPECT_EQ(boxes().texts(), QStringList({c.message}));
            EXPECT_TRUE(field->hasFocus());
        }
        EXPECT_EQ(mode(), "INS");
    }
    // A refused CNAE leaves the name it showed.
    typeAndTab(edit("edtKZA194"), "6201500");
    typeAndTab(edit("edtKZA194"), "1");
    EXPECT_EQ(edit("edtKZA195")->text(), "DESENVOLVIMENTO");
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04kz"), 0);
}

TEST_F(EntityWindow, ADeleteIsBlockedByAFormAndOtherwiseTakesTheLinesAndShowsTheNextEntity) {
    addEntity("A-1", {"01.01", "07.02", "99.99"});
    addEntity("B-2", {"01.01"});
    exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, usrkz_cnpj) VALUES ('%1', 'X', 1, 'A-1')").arg(kPrf));
    open();
    typeAndTab(edit("edtKZA877"), "A-1");
    ASSERT_EQ(mode(), "UPD");
    EXPECT_EQ(grid()->Rows(), 3);
    boxes().clear();
    kztest::click(control<QPushButton>(W, "Btn_delete1"));
    EXPECT_EQ(boxes().texts(), QStringList({"Eliminação inválida, existe informação em \"Formulários/Controle Contribuinte\"."}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04kz1 WHERE usrkz_cnpj = 'A-1'"), 3);

    exec("DELETE FROM frmtrn02");
    typeAndTab(edit("edtKZA877"), "A-1");
    boxes().clear();
    boxes().answer(kz::mb::Yes);
    kztest::click(control<QPushButton>(W, "Btn_delete1"));
    EXPECT_EQ(boxes().texts(), QStringList({"Eliminar toda a informação em cadTrn04kz?"}));
    // Committed at once (another connection sees it), the other entity's line untouched.
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04kz WHERE usrkz_cnpj = 'A-1'"), 0);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04kz1 WHERE usrkz_cnpj = 'A-1'"), 0);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn04kz1"), 1);
    EXPECT_EQ(edit("edtKZA877")->text(), "B-2");
    EXPECT_EQ(mode(), "UPD");
    EXPECT_EQ(grid()->Rows(), 1);
}

}  // namespace
