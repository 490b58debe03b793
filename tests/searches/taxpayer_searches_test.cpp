// The searches by name and address over the real schema: which rows each lists, its window, its
// result; the filters with hostile text; "Cadastrar" beside the list.
#include "declarations/competence_panel.h"
#include "searches/search_targets.h"
#include "searches/taxpayer_searches.h"
#include "tests/searches/search_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

using namespace searchtest;
using kztest::control;
using kztest::press;

namespace {

// Inserts one cadtrn04 row. Text goes through q() because insert() pastes values into the SQL as
// they stand, while numbers go in bare. usr_inscr is the first three characters of the code, so
// "11.111.111/0001-11" gets "11.".
void taxpayer(const QString& prf, const QString& cnpj, const QString& name, const QString& address, const QString& active,
              const QString& substitute, int group, int documentType, int postalCode) {
    insert("cadtrn04", {"prf_cod", q(prf), "usr_cnpj", q(cnpj), "usr_rsocial", q(name), "usr_end", q(address), "usr_inscr",
                        q(cnpj.left(3)), "usr_ativo", q(active), "usr_substr", q(substitute), "usr_grpfis",
                        QString::number(group), "usr_tpd", QString::number(documentType), "cep_cod", QString::number(postalCode)});
}

// SetUp builds one shared set of rows in which each taxpayer differs from the others in the fields
// the searches tell apart. The tests' expected lists rest on it, so a row added here can change
// the lines, their order and the counts of several tests.
class TaxpayerSearches : public SearchDb {
protected:
    void SetUp() override {
        SearchDb::SetUp();
        // The municipality's city is 4106902. Through cadtrn01, ALFA's postal code 80010000 leads
        // to that city and BETA's 1001000 to 3550308, which is why the form issuers' searches
        // expect ALFA alone.
        insert("admtrn01", {"prf_cod", q(kPrf), "prf_nom", q("VALE VERDE"), "prf_cidcod", "4106902"});
        insert("cadtrn01", {"cep_cod", "80010000", "cid_cod", "4106902"});
        insert("cadtrn01", {"cep_cod", "1001000", "cid_cod", "3550308"});
        // The municipality's taxpayers: each search lists those of its category.
        taxpayer(kPrf, "11.111.111/0001-11", "ALFA SERVICOS", "RUA A", "SIM", "NAO", 0, 1, 80010000);
        // The only active row of kPrf with substitute "SIM" and group 1, hence the single line
        // expected from WCADWKP01 and WCADWKP08.
        taxpayer(kPrf, "22.222.222/0001-22", "BETA BANCO", "RUA B", "SIM", "SIM", 1, 1, 1001000);
        // Group 6 and document type 2 make this the single line expected from WCADWKP13 and
        // WCADWKP15. Its postal code 0 has no cadtrn01 row.
        taxpayer(kPrf, "33.333.333/0001-33", "GAMA CONJUGADA", "AV C", "SIM", "NAO", 6, 2, 0);
        // The code is a CPF, which sorts last as text ("6" after "3"). Postal code 99999999 has no
        // cadtrn01 row.
        taxpayer(kPrf, "666.666.666-66", "ZETA SEM CEP", "RUA Z", "SIM", "", 0, 1, 99999999);
        // Never listed: inactive, or of another municipality.
        taxpayer(kPrf, "44.444.444/0001-44", "DELTA INATIVA", "RUA D", "NAO", "SIM", 1, 1, 80010000);
        // Apart from the municipality it would fit the same searches as BETA, so it would turn up
        // in WCADWKP01 and WCADWKP08 if the filter on prf_cod were lost.
        taxpayer(kPrf2, "55.555.555/0001-55", "EPSILON OUTRA", "RUA E", "SIM", "SIM", 1, 1, 80010000);
        // Only ALFA and OMEGA are both active and of kPrf, and these are the two lines expected of
        // WKZ00F1 and WCADWKP12. The other two rows each miss one of those conditions.
        for (const auto& [cnpj, name, active, prf] :
             {std::tuple{"11.111.111/0001-11", "ALFA SERVICOS", "SIM", kPrf}, std::tuple{"77.777.777/0001-77", "OMEGA TOMADORA", "SIM", kPrf},
              std::tuple{"88.888.888/0001-88", "INATIVO TOMADOR", "NAO", kPrf}, std::tuple{"99.999.999/0001-99", "OUTRA PREF", "SIM", kPrf2}})
            insert("cadtrn05", {"prf_cod", q(prf), "out_cnpj", q(cnpj), "out_rsocial", q(name), "out_ativo", q(active)});
        for (const auto& [cnpj, type, active] : {std::tuple{"11.111.111/0001-11", 1, "SIM"}, std::tuple{"99.999.999/0001-99", 2, "SIM"},
                                                 std::tuple{"12.121.212/0001-12", 1, "NAO"}})
            insert("cadtrn04kz", {"prf_cod", q(kPrf), "usrkz_cnpj", q(cnpj), "usrkz_rsocial", q("ENTIDADE"), "usrkz_tpd",
                                  QString::number(type), "usrkz_ativo", q(active)});
    }
};

using Entry = int16_t (*)(const QString&, QString&);

// Each case queues the steps with whenListShown first and then calls the entry, which runs them
// while its window is open. The entry returns once the window is closed, so the key can be checked
// right after it.
TEST_F(TaxpayerSearches, EachListsItsCategoryInCodeOrderAndHandsBackTheChosenCode) {
    const QStringList taxpayerGrid{"CNPJ/CPF", "Inscr.Municipal", "Razão Social"};
    struct Case {
        const char* name;
        Entry entry;
        const char* caption;
        const char* program;
        QStringList captions;
        QStringList codes;  // the key column, line by line
    };
    // The four active rows of kPrf in text order of their codes. DELTA (inactive) and EPSILON
    // (kPrf2) must be missing.
    const QStringList all{"11.111.111/0001-11", "22.222.222/0001-22", "33.333.333/0001-33", "666.666.666-66"};
    const Case cases[] = {
        {"WKZ00D1", &WKZ00D1::KZObjDsp, "Cadastros/Pesquisa de Contribuintes", "", taxpayerGrid, all},
        {"WCADWKP11", &WCADWKP11::KZObjDsp, "Cadastros/Pesquisa de Contribuintes", "", taxpayerGrid, all},
        {"WKZ00F1", &WKZ00F1::KZObjDsp, "Cadastros/Pesquisa de Tomadores", "", {"Razão Social", "CNPJ", "Inscr.Municipal"},
         {"11.111.111/0001-11", "77.777.777/0001-77"}},
        {"WCADWKP12", &WCADWKP12::KZObjDsp, "Cadastros/Pesquisa de Tomadores", "", {"Razão Social", "CNPJ", "Inscr.Municipal"},
         {"11.111.111/0001-11", "77.777.777/0001-77"}},
        {"WCADWKP01", &WCADWKP01::KZObjDsp, "Cadastros/Pesquisa de Contribuintes Substitutos", "WcadWkp01", taxpayerGrid,
         {"22.222.222/0001-22"}},
        {"WCADWKP08", &WCADWKP08::KZObjDsp, "Cadastros/Pesquisa de Instituições Financeiras", "WcadWkp08", taxpayerGrid,
         {"22.222.222/0001-22"}},
        {"WCADWKP13", &WCADWKP13::KZObjDsp, "Cadastros/Pesquisa de Contribuintes que não emitem NF", "WcadWkp13", taxpayerGrid,
         {"33.333.333/0001-33"}},
        {"WCADWKP15", &WCADWKP15::KZObjDsp, "Cadastros/Pesquisa de Contribuintes com NF.Conjugada", "WcadWkp15", taxpayerGrid,
         {"33.333.333/0001-33"}},
        // Only the municipality's own city; a postal code with no row of its own is left out.
        {"WCADWKP16", &WCADWKP16::KZObjDsp, "Cadastros/Pesquisa de Contribuintes (Emissão de Formulários)", "WcadWkp16",
         taxpayerGrid, {"11.111.111/0001-11"}},
        {"WCADWKP16A", &WCADWKP16A::KZObjDsp, "Cadastros/Pesquisa de Contribuintes (Emissão de Formulários)", "WcadWkp16a",
         {"CNPJ/CPF", "Inscr. Municipal", "Razão Social"}, {"11.111.111/0001-11"}},
    };
    for (const Case& c : cases) {
        // QStringList::contains compares whole entries, so "CNPJ/CPF" does not count as "CNPJ".
        // The taxpayer grids therefore give column 0 and the takers' grids, with "CNPJ" second,
        // column 1.
        const int keyColumn = c.captions.indexOf(c.captions.contains("CNPJ") ? "CNPJ" : "CNPJ/CPF");
        // Starts non-empty so that a search which leaves the caller's variable alone fails the
        // check below.
        QString key = "caller's";
        kztest::whenListShown(c.name, [&](kz::ListWindow& w) {
            EXPECT_EQ(w.windowTitle(), c.caption) << c.name;
            EXPECT_EQ(control<QLabel>(w, "Pgm")->text(), c.program) << c.name;
            EXPECT_EQ(kztest::gridCaptions(w), c.captions) << c.name;
            EXPECT_EQ(w.grid()->Rows(), 0) << c.name;  // empty until asked
            press(w, "Btn_refresh");
            EXPECT_EQ(kztest::gridColumn(w, keyColumn), c.codes) << c.name;
            // Picks the last line and a column next to the key: with four codes and key column 0
            // that is cell (3, 1), with the takers' two codes and key column 1 it is (1, 2).
            w.grid()->SetCurrentCell(c.codes.size() - 1, (keyColumn + 1) % 3);  // the code, whatever column is current
            press(w, "Btn_enter");
        });
        c.entry(kPrf, key);
        EXPECT_EQ(key, c.codes.last()) << c.name;
    }
}

// The lines are loaded before Escape is pressed, so the test also shows that closing hands back
// nothing even with lines in the grid. The second call is made from inside the first one's window
// and must come back without touching its argument.
TEST_F(TaxpayerSearches, ClosingEmptiesTheCallersCodeAndASecondCallWhileShownLeavesIt) {
    QString key = "22.222.222/0001-22", second = "kept";
    kztest::whenListShown("WKZ00D1", [&](kz::ListWindow& w) {
        WKZ00D1::KZObjDsp(kPrf, second);
        press(w, "Btn_refresh");
        kztest::focus(w.grid());
        kztest::pressKey(w.grid(), Qt::Key_Escape);
    });
    WKZ00D1::KZObjDsp(kPrf, key);
    EXPECT_EQ(key, "");
    EXPECT_EQ(second, "kept");
}

// The added rows come in near pairs: taken as a raw LIKE pattern, "50%" would also find "500
// LOJAS", and "RUA_" would also find "RUAX 2" and "RUA A".
TEST_F(TaxpayerSearches, FiltersMatchTheStartOfNameAndAddressAndTypedWildcardsMatchThemselves) {
    taxpayer(kPrf, "70.000.000/0001-70", "50% DESCONTOS", "RUA_X 1", "SIM", "NAO", 0, 1, 0);
    taxpayer(kPrf, "71.000.000/0001-71", "500 LOJAS", "RUAX 2", "SIM", "NAO", 0, 1, 0);
    // The C++ literal holds a single backslash. q() doubles the quote for SQL and leaves the
    // backslash as it is.
    taxpayer(kPrf, "72.000.000/0001-72", "O'HARA \\ FILHOS", "RUA Y", "SIM", "NAO", 0, 1, 0);
    struct Case {
        const char* name;
        const char* address;
        QStringList names;
    };
    // Lower-case "be" must find "BETA BANCO". With "a" and "rua" both filters have to hold, so
    // BETA in "RUA B" stays out. A lone backslash finds nothing, because O'HARA's name contains
    // one but does not start with it.
    const Case cases[] = {
        {"be", "", {"BETA BANCO"}},
        {"", "av", {"GAMA CONJUGADA"}},
        {"a", "rua", {"ALFA SERVICOS"}},
        {"50%", "", {"50% DESCONTOS"}},          // "%" typed is a percent sign, not "anything"
        {"", "RUA_", {"50% DESCONTOS"}},         // and "_" an underscore
        {"O'HARA \\", "", {"O'HARA \\ FILHOS"}},  // a quote and the escape character are plain text
        {"\\", "", {}},
        {"zz", "", {}},
    };
    kztest::whenListShown("WKZ00D1", [&](kz::ListWindow& w) {
        // All cases share one window, so both boxes are retyped each time, the empty ones too.
        // Otherwise "be" would still be filtering names when "av" is tried.
        for (const Case& c : cases) {
            kztest::retype(control(w, "edtKZVC96"), c.name);
            kztest::retype(control(w, "edtKZVUsr_end"), c.address);
            kztest::focus(w.grid());  // a changed filter reloads when the grid is entered
            EXPECT_EQ(kztest::gridColumn(w, 2), c.names) << c.name << "/" << c.address;
        }
        press(w, "Btn_cancel");
    });
    QString key;
    EXPECT_PROGRAM_GOES_ON(WKZ00D1::KZObjDsp(kPrf, key));
}

TEST_F(TaxpayerSearches, CadastrarOpensTheRegisterBesideTheListWhichKeepsItsLines) {
    struct Opened {
        QString prf, access;
        bool closeRefused = false;
    };
    std::vector<Opened> opened;
    auto taxpayerRegister = std::make_unique<kztest::StandIn<searchtargets::RegisterWindow>>(
        "TCADTRN04", [&opened](const QString& prf, const QString& access) -> int16_t {
        kz::ListWindow* list = kz::ListWindow::Find("WCADWKP11");
        list->RequestClose();  // a close while the register opens is refused
        opened.push_back({prf, access, list->isShown()});
        // The register saves a new taxpayer; the list shows it only after the next reload.
        taxpayer(kPrf, "10.000.000/0001-10", "AAA NOVO", "RUA N", "SIM", "NAO", 0, 1, 0);
        return 0;
    });
    QString key;
    kztest::whenListShown("WCADWKP11", [](kz::ListWindow& w) {
        press(w, "Btn_refresh");
        w.grid()->SetCurrentCell(1, 2);
        press(w, "kzBtn14");
        EXPECT_EQ(w.grid()->Rows(), 4);
        EXPECT_EQ(w.grid()->Row(), 1);
        press(w, "Btn_refresh");
        EXPECT_EQ(kztest::gridColumn(w, 2).first(), "AAA NOVO");
        w.grid()->SetCurrentCell(0, 0);
        press(w, "Btn_enter");
    });
    WCADWKP11::KZObjDsp(kPrf, key);
    taxpayerRegister.reset();
    // ASSERT ends the test on a wrong count, so opened[0] is never read from an empty vector.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].prf, kPrf);
    // The caller passed no access to WCADWKP11, so "USR" is what the search itself hands to the
    // register.
    EXPECT_EQ(opened[0].access, "USR");
    EXPECT_TRUE(opened[0].closeRefused);
    EXPECT_EQ(key, "10.000.000/0001-10");

    // With no register linked in (the service takers' is taken out for this), the button says so
    // and the search stays as it was.
    auto noTakersRegister = std::make_unique<kztest::StandIn<searchtargets::RegisterWindow>>("TCADTRN05");
    kztest::whenListShown("WKZ00F1", [](kz::ListWindow& w) {
        press(w, "kzBtn14");
        EXPECT_TRUE(w.isShown());
        press(w, "Btn_cancel");
    });
    WKZ00F1::KZObjDsp(kPrf, key);
    noTakersRegister.reset();
    // The whole list is compared, so a second message box, or one from the first half of the test,
    // would fail as well.
    EXPECT_EQ(kztest::boxes().texts(), QStringList{"Não disponível"});
}

// With admtrn01 empty there is no city to filter by, and the search must fall back to 0. The new
// postal code 99000000 is the only one mapped to city 0, while ALFA's still leads to 4106902.
TEST_F(TaxpayerSearches, TheFormIssuersSearchFiltersOnCityZeroWithoutAMunicipalityRecord) {
    kztest::exec("DELETE FROM admtrn01");
    insert("cadtrn01", {"cep_cod", "99000000", "cid_cod", "0"});
    taxpayer(kPrf, "12.000.000/0001-12", "CIDADE ZERO", "RUA 0", "SIM", "NAO", 0, 1, 99000000);
    kztest::whenListShown("WCADWKP16", [](kz::ListWindow& w) {
        press(w, "Btn_refresh");
        // GAMA and ZETA stay out too: a postal code without a cadtrn01 row does not count as city
        // 0.
        EXPECT_EQ(kztest::gridColumn(w, 0), QStringList{"12.000.000/0001-12"});
        press(w, "Btn_cancel");
    });
    QString key;
    WCADWKP16::KZObjDsp(kPrf, key);
}

TEST_F(TaxpayerSearches, TheCompetencePanelsSearchButtonOpensTheSearchOfItsOptionByName) {
    // Option 2 (financial institutions) searches with WCADWKP08; the code chosen there comes back
    // into the panel's taxpayer box.
    insert("dectrn05", {"prf_cod", q(kPrf), "cpt_ano", "2026", "cpt_mes", "3", "cpt_fech", q("NAO")});
    insert("cadtrn04kz", {"prf_cod", q(kPrf), "usrkz_cnpj", q("22.222.222/0001-22"), "usrkz_rsocial", q("BETA BANCO"),
                          "usrkz_ativo", q("SIM")});
    QString inTheBox;
    kztest::whenShown("WDECWKP02", [&inTheBox] {
        QWidget* panel = kztest::topLevel("WDECWKP02");
        // Queued from inside the panel's own steps and before the click, because the click opens
        // the search and comes back only when it is closed. The box is then read before the panel
        // is cancelled.
        kztest::whenListShown("WCADWKP08", [](kz::ListWindow& w) {
            press(w, "Btn_refresh");
            // No cell is set first: BETA is the only line of WCADWKP08, and the reload must leave
            // it current.
            press(w, "Btn_enter");
        });
        kztest::click(kztest::find<QPushButton>(panel, "kzBtn14"));
        inTheBox = kztest::find<QLineEdit>(panel, "edtKZVUsr_cnpj")->text();
        kztest::click(kztest::find<QPushButton>(panel, "Btn_cancel"));
    });
    WDECWKP02::KZObjDsp(kPrf, "VALE VERDE", 2, "USR");
    EXPECT_EQ(inTheBox, "22.222.222/0001-22");
    EXPECT_TRUE(kztest::boxes().texts().isEmpty()) << kztest::boxes().texts().join("|").toStdString();
}

}  // namespace
