// The lookup procedures of the registers and the two mirror procedures between taxpayers and
// service takers, on a real database.
#include "registers/register_lookups.h"
#include "registers/taxpayer_taker_sync.h"
#include "runtime/app/kz_disp_mod.h"
#include "tests/registers/registers_fixture.h"

using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace regtest;

namespace {

// Calls the register procedures directly on seeded rows and checks their output parameters and the
// rows they leave behind. The lookups only read. The mirror procedures copy between cadtrn04 and
// cadtrn05 under the same municipality and code, PCADPRC05 from taxpayer to taker and PCADPRC05A
// the other way, and each runs twice to tell its first insert from a later update. Output
// variables start with a value that differs from the expected one, so a procedure that wrote
// nothing would be noticed.
class Lookups : public RegisterTest {};

TEST_F(Lookups, ServiceTakerAndPostalCodeAreFoundByTheirExactKey) {
    exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj) VALUES ('%1', '11.222.333/0001-81')").arg(kPrf));
    exec("INSERT INTO cadtrn01 (cep_cod) VALUES (0), (35500000)");
    struct Case {
        const char* what;
        std::function<void(int16_t&)> call;
        int16_t found;
    };
    // The code is compared as text with its punctuation, so the same digits unmasked are not
    // found. Postal code 0 is an ordinary key and not a sign for "none".
    const std::vector<Case> cases = {
        {"taker, masked", [](int16_t& f) { PCADPRC15(kPrf, "11.222.333/0001-81", f); }, 1},
        {"taker, same number unmasked", [](int16_t& f) { PCADPRC15(kPrf, "11222333000181", f); }, 0},
        {"taker of another municipality", [](int16_t& f) { PCADPRC15("98.765.432/0001-98", "11.222.333/0001-81", f); }, 0},
        {"postal code", [](int16_t& f) { PCADPRC16(35500000, f); }, 1},
        {"postal code 0, registered", [](int16_t& f) { PCADPRC16(0, f); }, 1},
        {"postal code not registered", [](int16_t& f) { PCADPRC16(35500001, f); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 7 is neither of the two answers, so a 0 or 1 must come from the call.
        int16_t found = 7;
        c.call(found);
        EXPECT_EQ(found, c.found);
        c.call(found);  // a second call finds its statement and answers the same
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(Lookups, ACityReadsAsNameSlashStateOrLocal) {
    exec("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (1, 'Vale Verde  ', 'MG'), (2, 'Sem Estado', '')");
    // The blanks after the stored name are dropped before the slash. An empty state still leaves
    // the separator, and code 3, which has no row, gives the fixed text.
    for (const auto& [code, text] : std::vector<std::pair<int32_t, QString>>{
             {1, "Vale Verde / MG"}, {2, "Sem Estado / "}, {3, "LOCAL***"}}) {
        QString shown = "antes";
        PCADPRC31(code, shown);
        EXPECT_EQ(shown, text);
    }
}

TEST_F(Lookups, TheWriteHookChangesNothingAndIsReachedByName) {
    exec("INSERT INTO cadtrn01 (cep_cod) VALUES (1)");
    PCADPRC30();
    // An unknown name would raise an error box, so the empty list of boxes shows that the
    // procedure is registered under its name.
    KZ_DISP_MOD::CallObjectByName("PCADPRC30");
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());  // no " Error Calling "
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn01"), 1);
}

// ---- mirrors ---------------------------------------------------------------------------------------------

const QString kCode = QStringLiteral("11.222.333/0001-81");

// The address is made of 50 letters so that its length can be checked after the copy. The four
// texts fill %1 to %4 together; the postal code and the address then take the marks that remain.
void addTaxpayer(const QString& name, const QString& substr, int cep) {
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_nomefan, usr_substr, usr_end, "
                        "usr_numero, usr_compl, usr_bairro, cep_cod, usr_foneddd, usr_fone, usr_faxddd, usr_fax, "
                        "usr_mail, usr_ativo, usr_obs, usr_inscr) VALUES ('%1', '%2', '%3', 'FANTASIA', '%4', "
                        "'RUA DAS FLORES', '12', 'SALA 3', 'CENTRO', %5, 31, 32221100, 31, 32221101, '%6', 'SIM', "
                        "'OBS', '123')")
             .arg(kPrf, kCode, name, substr)
             .arg(cep)
             .arg(QString(50, QLatin1Char('m'))));
}

class Mirrors : public RegisterTest {};

TEST_F(Mirrors, ATaxpayerBecomesATakerAndLaterSavesOverwriteAllButTheSimplifiedFlag) {
    // A name of 60 characters shows that the copy does not shorten it.
    const QString longName(60, QLatin1Char('N'));
    addTaxpayer(longName, "SIM", 35500000);
    int16_t found = 0;
    PCADPRC05(kPrf, kCode, found);
    EXPECT_EQ(found, 1);
    // In SQL a null makes the whole joined text null, so the closing [] also shows that out_ss was
    // stored as an empty value and not as null.
    EXPECT_EQ(queryValue(QStringLiteral("SELECT out_rsocial || '|' || out_nomefan || '|' || out_substr || '|' || "
                                        "cep_cod || '|' || out_fone || '|' || length(out_mail) || '|' || out_ativo || "
                                        "'|' || out_inscr || '|[' || out_ss || ']' FROM cadtrn05")),
              longName + "|FANTASIA|SIM|35500000|32221100|50|SIM|123|[]");
    // Sets the flag by hand on the taker's side. The second run must replace the name and postal
    // code but leave this SIM in place.
    exec("UPDATE cadtrn05 SET out_ss = 'SIM'");
    exec("UPDATE cadtrn04 SET usr_rsocial = 'NOVO NOME', cep_cod = 1");
    PCADPRC05(kPrf, kCode, found);
    EXPECT_EQ(queryValue("SELECT out_rsocial || '|' || cep_cod || '|' || out_ss FROM cadtrn05"), "NOVO NOME|1|SIM");
    // Still one row: the second run updates the taker it created in the first.
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05"), 1);
}

TEST_F(Mirrors, ACodeThatIsNoTaxpayerWritesNothingButStillCommits) {
    // The caller's pending work is committed with the procedure's.
    kz::Stmt pending("TEST", "T_PENDING");
    // Written through a statement of the test's own and left pending, so the procedure finds open
    // work when it is called.
    pending.declare(true, "INSERT INTO cadtrn01 (cep_cod) VALUES (77)");
    pending.execute();
    int16_t found = 9;
    PCADPRC05(kPrf, kCode, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05"), 0);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn01 WHERE cep_cod = 77"), 1);
}

TEST_F(Mirrors, ATakerBecomesABareTaxpayerAndLaterOnlyItsSubstituteFlagTravels) {
    exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial, out_substr, cep_cod) VALUES "
                        "('%1', '%2', 'TOMADOR', 'SIM', 35500000)")
             .arg(kPrf, kCode));
    int16_t found = 0;
    PCADPRC05A(kPrf, kCode, found);
    EXPECT_EQ(found, 1);
    // The new taxpayer takes the substitute flag and the postal code from the taker but not its
    // name: TOMADOR is left behind and a single blank stored. The two dates get 0001-01-01 and
    // cnae_cod gets 0. The casts to text drop the padding of fixed-length columns.
    EXPECT_EQ(queryValue("SELECT '[' || usr_rsocial::text || '][' || usr_ativo::text || '][' || usr_ss::text || ']' || "
                         "usr_substr || '|' || cep_cod || '|' || usr_dtest || '|' || usr_dti || '|' || cnae_cod "
                         "FROM cadtrn04"),
              "[ ][][]SIM|35500000|0001-01-01|0001-01-01|0");
    // Changes the flag and the postal code together; afterwards the taxpayer has the new NAO but
    // still 35500000.
    exec("UPDATE cadtrn05 SET out_substr = 'NAO', cep_cod = 1");
    exec("UPDATE cadtrn04 SET usr_rsocial = 'CONTRIBUINTE'");
    PCADPRC05A(kPrf, kCode, found);
    EXPECT_EQ(queryValue("SELECT usr_rsocial || '|' || usr_substr || '|' || cep_cod FROM cadtrn04"),
              "CONTRIBUINTE|NAO|35500000");
}

TEST_F(Mirrors, ADeletedTakerLeavesItsTaxpayerAlone) {
    // There is a taxpayer but no taker row, so the procedure has no flag to copy and must keep the
    // stored SIM rather than blank it.
    addTaxpayer("CONTRIBUINTE", "SIM", 1);
    int16_t found = 5;
    PCADPRC05A(kPrf, kCode, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(queryValue("SELECT usr_substr FROM cadtrn04"), "SIM");
}

}  // namespace
