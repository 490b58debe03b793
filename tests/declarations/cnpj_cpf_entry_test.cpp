// The CNPJ/CPF entry of a taxpayer field (PADMPRC08) and of a service-taker field (PADMPRC08A):
// the check, the mask, the lookup, the search offered instead, and the taker registered after the
// name dialog, left for the caller's commit.
#include "declarations/cnpj_cpf_entry.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "searches/search_targets.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"

#include <QLineEdit>
#include <QPushButton>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;

namespace {

// Drives the two number-entry procedures against a test database, with message boxes captured and
// the search that a number may fall back to replaced by a script. The number is passed by
// reference and may come back masked, replaced by the search's choice, or emptied when that search
// is closed. Taker tests also script the name dialog, and must do so before the call, because
// PADMPRC08A does not return until the dialog is answered. The new taker row is then read from the
// program's own connection and from a second one, which tells an uncommitted row from a committed
// one.
const QString kPrf = QStringLiteral("12.345.678/0001-95");
// Both numbers carry correct check digits, so they pass the check as they stand. Raising the last
// digit of this CNPJ from 1 to 2 gives the invalid 11222333000182 used below.
const QString kCnpj = QStringLiteral("11.222.333/0001-81");
const QString kCpf = QStringLiteral("529.982.247-25");

// Stands in for a search reached by name: records the key it was opened with and hands back the
// scripted choice ("" is a search closed without a choice). The real search is put back after.
class ScriptedSearch {
public:
    // The registered function is copied out before add puts the script in its place; in the
    // opposite order the script would save itself. The script captures this, so the object must
    // stay where it is and outlive the calls to the search.
    explicit ScriptedSearch(QString name) : m_name(std::move(name)) {
        if (const auto* fn = searchtargets::TextSearch::find(m_name)) m_saved = *fn;
        searchtargets::TextSearch::add(m_name, [this](const QString& prf, QString& key) -> int16_t {
            opened << key;
            EXPECT_EQ(prf, kPrf);
            // key is both input and output, so the number searched for has to be logged before the
            // choice overwrites it.
            key = choice;
            return 0;
        });
    }
    ~ScriptedSearch() {
        if (m_saved) searchtargets::TextSearch::add(m_name, m_saved);
    }
    QStringList opened;
    QString choice;

private:
    QString m_name;
    searchtargets::TextSearch::Fn m_saved;
};

class CnpjCpfEntry : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;  // the program's main window: closing the dialog ends nothing
    void SetUp() override {
        kztest::DbTest::SetUp();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_cep) VALUES ('%1', 'PREFEITURA DE TESTE', 0)").arg(kPrf));
    }
    // Ends the program's connection with the test. A test that stops early, for example at an
    // ASSERT before its commit, then leaves no open transaction to the next one.
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
};

TEST_F(CnpjCpfEntry, TaxpayerNumberIsMaskedAndLookedUpOrReplacedInTheSearch) {
    // Two active entities and an inactive one. The third number has correct check digits, so
    // usrkz_ativo alone is what sends it to the search.
    exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo) VALUES "
                        "('%1', '%2', 'Oficina Boa Vista Ltda', 'SIM'), ('%1', '%3', 'Ana Ribeiro', 'SIM'), "
                        "('%1', '33.444.555/0001-81', 'Fechada SA', 'NAO')")
             .arg(kPrf, kCnpj, kCpf));
    struct Case {
        const char* what;
        QString typed;
        QString choice;       // what the search hands back, if it opens
        QStringList messages;
        QStringList searched;  // the keys the search was opened with
        QString result;
    };
    // The choice "x" marks cases in which no search may open: had one opened, x would come back as
    // the number. An invalid number reaches the search as typed (11222333000182), while a valid
    // one that is not found reaches it masked (33444555000181 becomes 33.444.555/0001-81).
    const std::vector<Case> cases = {
        {"empty", "", "x", {}, {}, ""},
        {"blank", "   ", "x", {}, {}, "   "},
        {"a CNPJ of 14 digits", "11222333000181", "x", {}, {}, kCnpj},
        {"a CPF of 11 digits", "52998224725", "x", {}, {}, kCpf},
        {"a CPF typed masked", kCpf, "x", {}, {}, kCpf},
        {"an invalid number, search closed", "11222333000182", "", {"CNPJ/CPF Inválido!"}, {"11222333000182"}, ""},
        {"an invalid number, another chosen", "123", kCpf, {"CNPJ/CPF Inválido!"}, {"123"}, kCpf},
        {"valid but inactive: the search without a notice", "33444555000181", kCnpj, {}, {"33.444.555/0001-81"}, kCnpj},
        {"\"0\" is valid and looked up as it stands", "0", "", {}, {"0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        // Built anew for each case, so opened starts empty and the previous search is back in
        // place before the next case.
        ScriptedSearch search("WCADWKP11");
        search.choice = c.choice;
        QString number = c.typed;
        PADMPRC08(kPrf, number);
        EXPECT_EQ(boxes().texts(), c.messages);
        EXPECT_EQ(search.opened, c.searched);
        EXPECT_EQ(number, c.result);
    }
}

TEST_F(CnpjCpfEntry, TakerNumberInvalidOpensTheTakerSearchAndWritesNothing) {
    ScriptedSearch search("WCADWKP12");
    // This choice has no taker row either, so the zero count below also shows that a number taken
    // from the search is not registered within the same call.
    search.choice = kCpf;
    QString number = QStringLiteral("123.456.789-00");
    PADMPRC08A(kPrf, number);
    EXPECT_EQ(boxes().texts(), QStringList({"CNPJ/CPF Inválido!"}));
    EXPECT_EQ(search.opened, QStringList({"123.456.789-00"}));
    EXPECT_EQ(number, kCpf);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05"), 0);
}

TEST_F(CnpjCpfEntry, TakerOfARegisteredTaxpayerIsCopiedWithoutAskingAName) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, cep_cod) VALUES ('%1', '%2', 'Oficina Boa Vista', 0)")
             .arg(kPrf, kCnpj));
    // The dialog is not expected. If it does appear, Escape closes it, so the test fails at
    // shown() instead of waiting for an answer.
    const kztest::ShowWatch nameDialog("WCADWKP10", [] {
        QWidget* d = kztest::topLevel("WCADWKP10");
        kztest::pressKey(kztest::find<QLineEdit>(d, "edtKZVOut_rsocialx"), Qt::Key_Escape);
    });
    QString number = QStringLiteral("11222333000181");
    PADMPRC08A(kPrf, number);
    kztest::settle();
    EXPECT_FALSE(nameDialog.shown());
    EXPECT_EQ(number, kCnpj);
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(queryValue(QStringLiteral("SELECT out_rsocial FROM cadtrn05 WHERE out_cnpj = '%1'").arg(kCnpj)).trimmed(),
              "Oficina Boa Vista");
}

// The dialog answered with a name and a postal code; or closed, which registers nothing.
TEST_F(CnpjCpfEntry, AbsentTakerIsRegisteredFromTheNameDialogForTheCallersCommit) {
    exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (1, 'VALE VERDE', 'MG')");
    // The postal code typed into the dialog further down; its cid_cod 1 points to the city
    // inserted above.
    exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd, cep_cep, cep_cid, cep_uf) VALUES (35500000, 1, 37, 'T', 'C', 'U')");
    kztest::OtherStation other;

    // Closed without a name: the notice, nothing written, the number kept masked.
    kztest::whenShown("WCADWKP10", [&] {
        QWidget* d = kztest::topLevel("WCADWKP10");
        kztest::focus(kztest::find<QLineEdit>(d, "edtKZVOut_rsocialx"));
        kztest::pressKey(kztest::find<QLineEdit>(d, "edtKZVOut_rsocialx"), Qt::Key_Escape);
    });
    QString number = QStringLiteral("52998224725");
    PADMPRC08A(kPrf, number);
    EXPECT_EQ(number, kCpf);
    EXPECT_EQ(boxes().texts(), QStringList({"Nome/Razão Social do tomador inválida!"}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05"), 0);

    // Answered: one row of the name and postal code, seen by this connection only until its commit.
    boxes().clear();
    // The same number can be entered again because the closed dialog left no row behind.
    kztest::whenShown("WCADWKP10", [&] {
        QWidget* d = kztest::topLevel("WCADWKP10");
        kztest::typeInto(kztest::find<QLineEdit>(d, "edtKZVOut_rsocialx"), "Ana Ribeiro");
        kztest::typeInto(kztest::find<QLineEdit>(d, "edtKZVCep_codx"), "35500000");
        // Tab takes the focus out of the postal code box, as a user would, before the button is
        // clicked.
        kztest::pressKey(kztest::find<QLineEdit>(d, "edtKZVCep_codx"), Qt::Key_Tab);
        kztest::click(kztest::find<QPushButton>(d, "Btn_enter"));
    });
    number = QStringLiteral("52998224725");
    PADMPRC08A(kPrf, number);
    EXPECT_EQ(number, kCpf);
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn05"), "0");
    {
        // This statement runs on the program's connection, so it sees the row that the other
        // station does not see yet.
        kz::Stmt own(QStringLiteral("TEST"), QStringLiteral("T1"));
        own.declare(false, QStringLiteral(" SELECT out_rsocial, cep_cod, out_substr, out_ativo, out_inscr, out_fone FROM CADTRN05 "
                                          "WHERE prf_cod = ? AND out_cnpj = ? "));
        own.setText(1, kPrf).setText(2, kCpf);
        ASSERT_EQ(own.fetchFirst(), 0);
        // The name was typed as "Ana Ribeiro" and is stored in capitals.
        EXPECT_EQ(own.text(1, 60).trimmed(), "ANA RIBEIRO");
        EXPECT_EQ(own.text(2, 0).trimmed(), "35500000");
        // The test enters a name and a postal code and nothing else, so the remaining columns show
        // their starting values. The blank in out_inscr is compared untrimmed, since trimming
        // would make it look the same as an empty text.
        EXPECT_EQ(own.text(3, 0).trimmed(), "NAO");
        EXPECT_EQ(own.text(4, 0).trimmed(), "SIM");
        EXPECT_EQ(own.text(5, 0), " ");
        EXPECT_EQ(own.text(6, 0).trimmed(), "0");
        own.release();
    }
    // The test plays the caller here: until this commit the other station counts 0 rows, and after
    // it 1.
    kz::CommitWork();
    EXPECT_EQ(other.value("SELECT count(*) FROM cadtrn05"), "1");
}

// A taker that another station registered while the name dialog was open is left as it is.
TEST_F(CnpjCpfEntry, TakerRegisteredMeanwhileElsewhereIsNotInsertedTwice) {
    exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (1, 'VALE VERDE', 'MG')");
    exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd, cep_cep, cep_cid, cep_uf) VALUES (35500000, 1, 37, 'T', 'C', 'U')");
    kztest::OtherStation other;
    // The insert runs while the dialog is open, after PADMPRC08A has found no taker and before it
    // writes one. It stands outside a transaction block and so commits at once; the program then
    // meets a row with the same municipality and number.
    kztest::whenShown("WCADWKP10", [&] {
        EXPECT_EQ(other.run(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial) VALUES ('%1', '%2', 'Outro')")
                                .arg(kPrf, kCnpj)),
                  "");
        QWidget* d = kztest::topLevel("WCADWKP10");
        kztest::typeInto(kztest::find<QLineEdit>(d, "edtKZVOut_rsocialx"), "Meu Nome");
        kztest::typeInto(kztest::find<QLineEdit>(d, "edtKZVCep_codx"), "35500000");
        kztest::pressKey(kztest::find<QLineEdit>(d, "edtKZVCep_codx"), Qt::Key_Tab);
        kztest::click(kztest::find<QPushButton>(d, "Btn_enter"));
    });
    QString number = kCnpj;
    PADMPRC08A(kPrf, number);
    // Checks for the duplicate notice alone, so a different message would not fail here.
    EXPECT_TRUE(boxes().texts().filter("Ja existe").isEmpty());
    kz::CommitWork();
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05"), 1);
    // The other station's name remains, which shows that the existing row was neither replaced nor
    // updated with "Meu Nome".
    EXPECT_EQ(queryValue("SELECT out_rsocial FROM cadtrn05").trimmed(), "Outro");
}

}  // namespace
