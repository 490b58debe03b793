// The month declarations of services rendered (plain and conjugated invoices) driven through
// their real widgets on the real database: the tax to the cent, the refusals, a closed month,
// the conjugated form's own rows and a taker registered on the way.
#include "declarations/panel_targets.h"
#include "declarations/rendered_declaration_window.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordwindow.h"
#include "tests/harness/kztest.h"
#include "tests/harness/lists.h"
#include "tests/harness/panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString kUsr = QStringLiteral("11.222.333/0001-81");
const QString kTaker = QStringLiteral("529.982.247-25");

// Messages as told; the Confirm button's focus and its click each check the fields again.
QStringList distinct(QStringList texts) {
    texts.removeDuplicates();
    return texts;
}

class ServicesRendered : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        kztest::DbTest::SetUp();
        kztest::setNow(QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_cep) VALUES ('%1', 'PREFEITURA DE TESTE', 0)").arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'Oficina Boa Vista Ltda')")
                 .arg(kPrf, kUsr));
        exec(QStringLiteral("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', 2026, 1, 'SIM'), "
                            "('%1', 2026, 2, 'NAO')")
                 .arg(kPrf));
        exec("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (1, 'NF. Serviços'), (2, 'NF. Conjugada')");
        exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (355030, 'SAO PAULO', 'SP')");
        exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq, leg_orig) VALUES "
                            "('%1', '01.01', 'Análise de sistemas', 2.0, 'SIM'), ('%1', '07.02', 'Obras', 5.0, 'NAO')")
                 .arg(kPrf));
        exec(QStringLiteral("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '01.01'), ('%1', '%2', '07.02')")
                 .arg(kPrf, kUsr));
        exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial) VALUES ('%1', '%2', 'Ana Ribeiro')").arg(kPrf, kTaker));
        for (int ctr : {101, 102, 103})
            exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, tdf_cod, cfc_nf) VALUES ('%1', '%2', %3, 1, %4)")
                     .arg(kPrf, kUsr)
                     .arg(ctr)
                     .arg(ctr + 5000));
    }
    void TearDown() override {
        for (const char* name : {"TDECTRN02", "TDECTRN09"})
            if (kz::RecordWindow* w = kz::RecordWindow::loadedWindow(name)) w->unload();
        kztest::settle(3);
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        kzdatadc_mod::EndDatabaseLibrary();
    }

    // Opens the window as the competence panel does, by its name.
    kz::RecordWindow* open(const char* name, int16_t mes = 2, const QString& access = QStringLiteral("USR")) {
        // The windows linked in: their descriptions' object brings their registration by name.
        EXPECT_EQ(TDECTRN02::Desc().objectName, "TDECTRN02");
        EXPECT_TRUE(BKZM_MOD::CallByName<paneltargets::CompetenceWindow>(QLatin1String(name), kPrf, kUsr, int16_t(2026), mes,
                                                                         access));
        kztest::settle(2);
        m_window = kz::RecordWindow::loadedWindow(QLatin1String(name));
        EXPECT_TRUE(m_window);
        return m_window;
    }
    template <typename T = QLineEdit>
    T* w(const char* control) {
        T* c = kztest::find<T>(m_window, control);
        EXPECT_TRUE(c) << control;
        return c;
    }
    QString text(const char* control) { return w(control)->text(); }
    void type(const char* control, const QString& value) {
        kztest::typeInto(w(control), value);
        kztest::pressKey(w(control), Qt::Key_Tab);
    }
    void choose(const char* control, const QString& caption) {
        auto* combo = w<QComboBox>(control);
        kztest::focus(combo);
        const int i = combo->findText(caption);
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
        kztest::settle(1);
    }
    void click(const char* button) { kztest::click(w<QPushButton>(button)); }
    QString row(const QString& columns, int ctr, const char* table = "dectrn02", const char* key = "cfc_ctr") {
        return queryValue(QStringLiteral("SELECT concat_ws('|', %1) FROM %2 WHERE prf_cod = '%3' AND usr_cnpj = '%4' AND %5 = %6")
                              .arg(columns, QLatin1String(table), kPrf, kUsr, QLatin1String(key))
                              .arg(ctr));
    }

    kz::RecordWindow* m_window = nullptr;
};

TEST_F(ServicesRendered, ADeclarationIsWrittenWithItsTaxToTheCentAndTheFormRecordsItsCompetence) {
    open("TDECTRN02");
    EXPECT_EQ(text("edtKZA190"), kUsr);
    EXPECT_EQ(text("edtKZA192"), "OFICINA BOA VISTA LTDA");
    EXPECT_EQ(w<QComboBox>("cmbKZA342")->currentText(), "2026");
    EXPECT_EQ(w<QComboBox>("cmbKZA343")->currentText(), "02");
    EXPECT_EQ(w<QComboBox>("cmbKZA344")->currentText(), "Não");
    EXPECT_EQ(text("edtKZVMode"), "INS");

    type("edtKZA345", "101");
    // The form's data and the taxpayer's activities, the second rendered elsewhere.
    EXPECT_EQ(text("edtKZA349"), "005101");
    EXPECT_EQ(text("edtKZA351"), "01.01");
    EXPECT_EQ(text("edtKZA357"), "2.0");
    EXPECT_EQ(text("edtKZA358"), "5.0");
    type("edtKZA252", kTaker);
    EXPECT_EQ(text("edtKZA254"), "ANA RIBEIRO");
    type("edtKZA346", "5");
    type("edtKZA348", "");
    EXPECT_EQ(text("edtKZA348"), "05/02/2026");
    choose("cmbKZA350", "Sim");
    kztest::pressKey(w<QComboBox>("cmbKZA350"), Qt::Key_Tab);
    type("edtKZA360", "1234.25");
    type("edtKZA366", "355030");
    EXPECT_EQ(text("edtKZA369"), "SAO PAULO / SP");
    type("edtKZA361", "33.30");
    type("edtKZA367", "355030");
    type("edtKZA362", "0");
    type("edtKZA368", "0");
    // 24.685 and 1.665: each item's tax to the cent, and the ISS their sum.
    EXPECT_EQ(text("edtKZA363"), "24.69");
    EXPECT_EQ(text("edtKZA364"), "1.67");
    EXPECT_EQ(text("edtKZA375"), "1,267.55");
    EXPECT_EQ(text("edtKZA377"), "26.36");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("; ").toStdString();
    click("Btn_enter1");

    EXPECT_EQ(row("spu_dia, spu_dat, spu_dte, spu_impret, out_cnpj", 101), "5|2026-02-05|2026-02-05|SIM|" + kTaker);
    EXPECT_EQ(row("spu_val1, spu_val2, spu_val, spu_valtrib, spu_iss, spu_issret", 101),
              "1234.25|33.30|1267.55|1267.55|26.36|26.36");
    EXPECT_EQ(row("spu_item2, spu_aliq2, spu_locr2, spu_cid2, spu_cidn2", 101), "07.02|5.0|NAO|355030|SAO PAULO / SP");
    EXPECT_EQ(queryValue(QStringLiteral("SELECT cfc_ano || '/' || cfc_mes FROM frmtrn02 WHERE cfc_ctr = 101")), "2026/2");
    // Ready for the next invoice.
    EXPECT_EQ(text("edtKZVMode"), "INS");
    EXPECT_EQ(text("edtKZA345"), "00000000");
    EXPECT_EQ(text("edtKZA375"), "0.00");
}

TEST_F(ServicesRendered, EachFieldRuleRefusesOnceAndAWarningDoesNotHoldTheCursor) {
    exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr) VALUES ('%1', '%2', 2025, 12, 102)")
             .arg(kPrf, kUsr));
    open("TDECTRN02");
    // A control number that is no form of the taxpayer.
    type("edtKZA345", "999");
    EXPECT_EQ(boxes().texts(), QStringList({"Não existe Formulários/Controle Contribuinte"}));
    EXPECT_EQ(QApplication::focusWidget(), w("edtKZA345"));
    // A form declared in another competence: told once, the field stays valid.
    boxes().clear();
    type("edtKZA345", "102");
    EXPECT_EQ(boxes().texts(), QStringList({"Este formulário já foi lançado em outra competência!"}));
    kztest::pressKey(w("edtKZA345"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w("edtKZA252"));
    EXPECT_EQ(boxes().texts().size(), 1);
    // An empty taker: refused without a message.
    boxes().clear();
    type("edtKZA252", "");
    EXPECT_EQ(QApplication::focusWidget(), w("edtKZA252"));
    EXPECT_TRUE(boxes().texts().isEmpty());
    type("edtKZA252", kTaker);
    // 30 February: refused instead of becoming 2 March.
    type("edtKZA346", "30");
    EXPECT_EQ(boxes().texts(), QStringList({"Dia inválido neste mês de competência!"}));
    EXPECT_EQ(QApplication::focusWidget(), w("edtKZA346"));
    boxes().clear();
    type("edtKZA346", "28");
    type("edtKZA348", "31/02/2026");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, "Data invalida");
    EXPECT_EQ(boxes().last().title, "decTrn02");
    boxes().clear();
    type("edtKZA348", "");
    // Item 2 is rendered elsewhere: its place is asked at the city and required by the Confirm.
    type("edtKZA360", "10");
    type("edtKZA366", "0");
    type("edtKZA361", "20");
    type("edtKZA367", "0");
    EXPECT_EQ(boxes().texts(), QStringList({"Obrigatório informar o local da prestação de serviços!"}));
    boxes().clear();
    click("Btn_enter1");
    EXPECT_EQ(boxes().texts(), QStringList({"ITEM (2) - Obrigatório informar o local da prestação de serviços!"}));
    EXPECT_EQ(queryCount(QStringLiteral("SELECT count(*) FROM dectrn02 WHERE cpt_mes = 2")), 0);
    // The typed record is still there to be put right.
    EXPECT_EQ(text("edtKZA361"), "20.00");
    boxes().clear();
    type("edtKZA367", "355030");
    click("Btn_enter1");
    EXPECT_EQ(queryValue("SELECT spu_dia || '|' || spu_val || '|' || spu_iss FROM dectrn02 WHERE cpt_mes = 2"), "28|30.00|1.20");
    EXPECT_EQ(queryValue("SELECT spu_dia || '|' || spu_val FROM dectrn02 WHERE cpt_mes = 12"), "0|0.00");  // the other competence's
}

TEST_F(ServicesRendered, AClosedMonthTakesNoNewDeclarationNoChangeAndNoDelete) {
    exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dia, spu_val1, out_cnpj) "
                        "VALUES ('%1', '%2', 2026, 1, 103, 4, 80, '%3')")
             .arg(kPrf, kUsr, kTaker));
    open("TDECTRN02", 1, QStringLiteral("ADM"));
    EXPECT_EQ(w<QComboBox>("cmbKZA344")->currentText(), "Sim");
    // A new control number: the fields stay locked, and the Confirm is refused.
    type("edtKZA345", "101");
    EXPECT_EQ(text("edtKZVMode"), "INS");
    for (const char* field : {"edtKZA252", "edtKZA346", "edtKZA360", "edtKZA366", "edtKZA375"})
        EXPECT_TRUE(w(field)->isReadOnly()) << field;
    boxes().clear();
    click("Btn_enter1");
    EXPECT_EQ(distinct(boxes().texts()), QStringList({"Mês fechado! - Alteração não permitida!"}));
    EXPECT_EQ(queryCount(QStringLiteral("SELECT count(*) FROM dectrn02 WHERE cfc_ctr = 101")), 0);
    // The declared one: no change, no delete.
    boxes().clear();
    type("edtKZA345", "103");
    EXPECT_EQ(text("edtKZVMode"), "UPD");
    click("Btn_enter1");
    EXPECT_EQ(distinct(boxes().texts()), QStringList({"Mês fechado! - Alteração não permitida!"}));
    boxes().clear();
    click("Btn_delete1");
    EXPECT_EQ(boxes().texts(), QStringList({"Mês fechado! - Exclusão não permitida!"}));
    EXPECT_EQ(row("spu_dia || '|' || spu_val1", 103), "4|80.00");
}

TEST_F(ServicesRendered, TheConjugatedTwinWritesItsFormBackAndACancelledFormCountsNothing) {
    exec(QStringLiteral("INSERT INTO frmtrn04 (prf_cod, usr_cnpj, cfc1_ctr, cfc1_canc, tdf_cod, cfc1_nf) VALUES "
                        "('%1', '%2', 201, '', 1, 7201), ('%1', '%2', 202, 'SIM', 3, 7202)")
             .arg(kPrf, kUsr));
    // A plain form of the same number as a conjugated one is not touched by the twin.
    exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, tdf_cod) VALUES ('%1', '%2', 201, 1)").arg(kPrf, kUsr));
    open("TDECTRN09");
    EXPECT_EQ(m_window->windowTitle(), "Declaração/Prestação de Serviços - NF Conjugada");
    type("edtKZA526", "201");
    EXPECT_EQ(w<QComboBox>("cmbKZA527")->currentText(), "Não");
    EXPECT_EQ(w<QComboBox>("dynKZA165")->currentText(), "NF. Conjugada");
    EXPECT_EQ(text("edtKZA531"), "007201");
    type("edtKZA252", kTaker);
    type("edtKZA528", "9");
    type("edtKZA530", "");
    kztest::pressKey(w<QComboBox>("cmbKZA532"), Qt::Key_Tab);
    type("edtKZA542", "100");
    type("edtKZA548", "355030");
    type("edtKZA543", "50");
    type("edtKZA549", "355030");
    type("edtKZA544", "0");
    click("Btn_enter1");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("; ").toStdString();
    EXPECT_EQ(row("spu1_dia, spu1_impret, spu1_val, spu1_valtrib, spu1_iss, spu1_issret", 201, "dectrn09", "cfc1_ctr"),
              "9|NAO|150.00|150.00|4.50|0.00");
    EXPECT_EQ(row("cfc1_canc, tdf_cod", 201, "frmtrn04", "cfc1_ctr"), "NAO|2");
    EXPECT_EQ(row("cfc_ano, cfc_mes, tdf_cod", 201, "frmtrn02"), "0|0|1");

    // The cancelled form: the items keep their taxes, the totals and benefits are 0.
    type("edtKZA526", "202");
    EXPECT_EQ(w<QComboBox>("cmbKZA527")->currentText(), "Sim");
    type("edtKZA252", kTaker);
    type("edtKZA528", "9");
    type("edtKZA530", "");
    kztest::pressKey(w<QComboBox>("cmbKZA532"), Qt::Key_Tab);
    type("edtKZA542", "100");
    type("edtKZA548", "355030");
    type("edtKZA543", "0");
    type("edtKZA549", "355030");
    type("edtKZA544", "0");
    EXPECT_EQ(text("edtKZA545"), "2.00");
    type("edtKZA550", "0");
    type("edtKZA557", "");
    EXPECT_EQ(text("edtKZA557"), "0.00");
    click("Btn_enter1");
    EXPECT_EQ(row("spu1_val1, spu1_val, spu1_valtrib, spu1_iss, spu1_benef", 202, "dectrn09", "cfc1_ctr"),
              "100.00|0.00|0.00|0.00|0.00");
    EXPECT_EQ(row("cfc1_canc, tdf_cod", 202, "frmtrn04", "cfc1_ctr"), "SIM|2");
}

// The taker validation commits the shared connection (the taxpayer is mirrored into the takers);
// the declaration read for update before it is locked again before its UPDATE.
TEST_F(ServicesRendered, ATakerRegisteredOnTheWayAndTheRowLockTakenAgainBeforeTheUpdate) {
    exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd, cep_cep, cep_cid, cep_uf) VALUES (35500000, 355030, 11, 'T', 'C', 'U')");
    exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dia, out_cnpj, spu_impret, "
                        "spu_cid1, spu_cid2) VALUES ('%1', '%2', 2026, 2, 101, 3, '%3', 'NAO', 355030, 355030)")
             .arg(kPrf, kUsr, kTaker));
    kztest::OtherStation other;
    open("TDECTRN02", 2, QStringLiteral("ADM"));
    type("edtKZA345", "101");
    EXPECT_EQ(text("edtKZVMode"), "UPD");
    // Held: another station cannot lock the row.
    EXPECT_EQ(other.run(QStringLiteral("SELECT 1 FROM dectrn02 WHERE cfc_ctr = 101 FOR UPDATE NOWAIT")), "55P03");

    kztest::whenShown("WCADWKP10", [] {
        QWidget* d = kztest::topLevel("WCADWKP10");
        kztest::typeInto(kztest::find<QLineEdit>(d, "edtKZVOut_rsocialx"), "Tomador Novo");
        kztest::typeInto(kztest::find<QLineEdit>(d, "edtKZVCep_codx"), "35500000");
        kztest::pressKey(kztest::find<QLineEdit>(d, "edtKZVCep_codx"), Qt::Key_Tab);
        kztest::click(kztest::find<QPushButton>(d, "Btn_enter"));
    });
    type("edtKZA252", "11444777000161");
    EXPECT_EQ(text("edtKZA252"), "11.444.777/0001-61");
    EXPECT_EQ(text("edtKZA254"), "TOMADOR NOVO");
    // The mirror's commit let the lock go; another station's short lock comes and goes.
    EXPECT_EQ(other.run(QStringLiteral("SELECT 1 FROM dectrn02 WHERE cfc_ctr = 101 FOR UPDATE NOWAIT")), "");
    click("Btn_enter1");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("; ").toStdString();
    EXPECT_EQ(row("out_cnpj", 101), "11.444.777/0001-61");
    EXPECT_EQ(queryValue("SELECT out_rsocial || '|' || out_ativo || '|' || cep_cod FROM cadtrn05 WHERE out_cnpj = '11.444.777/0001-61'"),
              "TOMADOR NOVO|SIM|35500000");

    // The Confirm committed: the row is free again.
    EXPECT_EQ(other.run(QStringLiteral("SELECT 1 FROM dectrn02 WHERE cfc_ctr = 101 FOR UPDATE NOWAIT")), "");
}

// Item values stored at the limit of their columns sum to a document value one cent past its own
// (numeric(12,2)): "Confirmar" refuses it before anything is written, naming the total and what its
// box shows at most, and the program goes on with the declaration as shown; a total its column
// holds but its box cannot show is refused alike; put right, it is written.
TEST_F(ServicesRendered, ATotalBeyondItsColumnIsRefusedAndTheDeclarationStaysAsShown) {
    const QStringList beyond = {"Valor acima do limite do campo \"Valor Doc.\" (máximo 999,999,999.99)!"};
    exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dia, out_cnpj, spu_impret, "
                        "spu_val1, spu_val2, spu_cid1, spu_cid2) VALUES ('%1', '%2', 2026, 2, 101, 3, '%3', 'NAO', "
                        "9999999999.99, 0.01, 355030, 355030)")
             .arg(kPrf, kUsr, kTaker));
    open("TDECTRN02", 2, QStringLiteral("ADM"));
    type("edtKZA345", "101");
    EXPECT_EQ(text("edtKZVMode"), "UPD");
    boxes().clear();
    EXPECT_PROGRAM_GOES_ON(click("Btn_enter1"));
    EXPECT_EQ(distinct(boxes().texts()), beyond);
    EXPECT_EQ(row("spu_val, spu_val2", 101), "0.00|0.01");
    EXPECT_EQ(text("edtKZVMode"), "UPD");
    EXPECT_EQ(text("edtKZA345"), "00000101");
    EXPECT_EQ(text("edtKZA361"), "0.01");

    boxes().clear();
    type("edtKZA361", "0");
    EXPECT_PROGRAM_GOES_ON(click("Btn_enter1"));
    EXPECT_EQ(distinct(boxes().texts()), beyond);
    EXPECT_EQ(row("spu_val, spu_val2", 101), "0.00|0.01");

    boxes().clear();
    type("edtKZA360", "999999999.99");
    click("Btn_enter1");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("; ").toStdString();
    EXPECT_EQ(row("spu_val, spu_valtrib, spu_val1, spu_val2", 101), "999999999.99|999999999.99|999999999.99|0.00");
}

// Another station holds the declaration when it is deleted (a commit elsewhere in the program
// had let this window's lock go): the delete fails, and the form keeps the competence of the
// declaration that is still there.
class HeldDeclaration : public ServicesRendered {
protected:
    static void SetUpTestSuite() {
        kztest::freshDatabase();
        // A short lock timeout keeps the wait for the held row short.
        kzcsgral_MOD::SetLockTimeoutMs(300);
    }
    static void TearDownTestSuite() { kzcsgral_MOD::SetLockTimeoutMs(std::nullopt); }
};

TEST_F(HeldDeclaration, AFailedDeleteLeavesTheFormsCompetence) {
    exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dia, out_cnpj) VALUES "
                        "('%1', '%2', 2026, 2, 101, 3, '%3')")
             .arg(kPrf, kUsr, kTaker));
    exec("UPDATE frmtrn02 SET cfc_ano = 2026, cfc_mes = 2 WHERE cfc_ctr = 101");
    open("TDECTRN02", 2, QStringLiteral("ADM"));
    type("edtKZA345", "101");
    ASSERT_EQ(text("edtKZVMode"), "UPD");
    kz::CommitWork();
    kztest::OtherStation other;
    ASSERT_EQ(other.run("BEGIN"), "");
    ASSERT_EQ(other.value("SELECT cfc_ctr FROM dectrn02 WHERE cfc_ctr = 101 FOR UPDATE"), "101");
    boxes().clear();
    boxes().answer(kz::mb::Yes);  // "Deseja realmente eliminar estes dados? "
    click("Btn_delete1");
    kztest::settle(2);
    EXPECT_TRUE(boxes().texts().contains("O registro esta sendo utilizado")) << boxes().texts().join("; ").toStdString();
    ASSERT_EQ(other.run("ROLLBACK"), "");
    kz::CommitWork();
    EXPECT_EQ(other.value("SELECT count(*) FROM dectrn02 WHERE cfc_ctr = 101"), "1");
    EXPECT_EQ(other.value("SELECT cfc_ano || '/' || cfc_mes FROM frmtrn02 WHERE cfc_ctr = 101"), "2026/2");
}

TEST_F(ServicesRendered, BothWindowsOpenFromThePanelsOptionsOnceEach) {
    open("TDECTRN02");
    EXPECT_EQ(m_window->windowTitle(), "Declaração/Prestação de Serviços");
    EXPECT_EQ(kztest::find<QLabel>(m_window, "Pgm")->text(), "TdecTrn02");
    // Opened again for another month: the open window keeps its own.
    EXPECT_TRUE(BKZM_MOD::CallByName<paneltargets::CompetenceWindow>("TDECTRN02", kPrf, kUsr, int16_t(2026), int16_t(1),
                                                                     QStringLiteral("USR")));
    EXPECT_EQ(w<QComboBox>("cmbKZA343")->currentText(), "02");
    // F4 in the control number: the taxpayer's forms, the chosen one's number in the box.
    kztest::whenListShown("WKZ01E2", [](kz::ListWindow& list) {
        EXPECT_EQ(kztest::gridColumn(list, 0).value(1), "00000102");
        list.grid()->setCurrentIndex(list.grid()->model()->index(1, 0));
        kztest::press(list, "Btn_enter");
    });
    kztest::focus(w("edtKZA345"));
    kztest::pressKey(w("edtKZA345"), Qt::Key_F4);
    EXPECT_EQ(text("edtKZA345"), "00000102");
    m_window->unload();
    kztest::settle(2);
    open("TDECTRN09");
    EXPECT_EQ(kztest::find<QLabel>(m_window, "Pgm")->text(), "TdecTrn09");
}

}  // namespace
