// The city and activity-code searches over the real schema: the state list and name prefix of
// the cities, the description matched anywhere in the activity codes, their pictures, sorting,
// results, and "Cadastrar" with the login's access level.
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_pp_var.h"
#include "searches/city_activity_searches.h"
#include "searches/search_targets.h"
#include "tests/searches/search_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace searchtest;
using kztest::control;
using kztest::press;

namespace {

// Fills the schema prepared by SearchDb with a few cities and activity codes, then drives the two
// search windows as a user would. An act is registered with whenListShown before KZObjDsp opens
// the window, because the result is checked as soon as that call returns. Each act therefore ends
// by confirming or closing the list itself.
class CityActivitySearches : public SearchDb {
protected:
    void SetUp() override {
        SearchDb::SetUp();
        // Three cities are in SC, and SÃO PAULO also begins with S, so a search for "s" in SC
        // gives the right lines only if state and prefix are applied together.
        for (const auto& [code, name, state] :
             {std::tuple{4205, "VALE VERDE", "SC"}, std::tuple{4208, "SÃO JOSÉ DAS PEDRAS", "SC"}, std::tuple{4210, "SERRA ALTA", "SC"},
              std::tuple{3550, "SÃO PAULO", "SP"}, std::tuple{4106, "CURITIBA", "PR"}})
            insert("cadtrn10", {"cid_cod", QString::number(code), "cid_nom", q(name), "cid_uf", q(state)});
        // The short codes 123 and 124 show the padding to seven digits. "ITEM 7" and "ITEM_X"
        // differ in the one character that the "#" and "_" wildcards have to tell apart.
        for (const auto& [code, name] :
             {std::pair{6201501, "DESENVOLVIMENTO DE PROGRAMAS DE COMPUTADOR SOB ENCOMENDA"},
              std::pair{6202300, "DESENVOLVIMENTO E LICENCIAMENTO DE PROGRAMAS DE COMPUTADOR CUSTOMIZÁVEIS"},
              std::pair{6204000, "CONSULTORIA EM TECNOLOGIA DA INFORMAÇÃO"}, std::pair{123, "ITEM 7 DA LISTA"},
              std::pair{124, "ITEM_X"}})
            insert("cadtrn06", {"prf_cod", q(kPrf), "cnae_cod", QString::number(code), "cnae_nom", q(name)});
        // The same code under a second prefecture: without the prefecture restriction it would add
        // a sixth line to the unfiltered list and a match for "OUTRA PREFEITURA".
        insert("cadtrn06", {"prf_cod", q(kPrf2), "cnae_cod", "6201501", "cnae_nom", q("DE OUTRA PREFEITURA")});
    }
};

TEST_F(CityActivitySearches, TheCitySearchListsOneStateByNamePrefixAndHandsBackTheCityOrZero) {
    struct Case {
        const char* what;
        std::function<void(kz::ListWindow&)> act;
        int32_t result;
    };
    const Case cases[] = {
        {"confirmed with no state picked", [](kz::ListWindow& w) { press(w, "Btn_enter"); }, 0},
        {"closed",
         [](kz::ListWindow& w) {
             kztest::pickEntry(w, "cmbKZVC500", "SC");
             press(w, "Btn_refresh");
             press(w, "Btn_cancel");
         },
         0},
        {"a state and a name prefix, then Enter",
         [](kz::ListWindow& w) {
             kztest::pickEntry(w, "cmbKZVC500", "SC");
             kztest::retype(control(w, "edtKZVCid_nom"), "s");
             // Return in the name box is enough without Btn_refresh: it applies the filter and
             // takes the first line, here SERRA ALTA, 4210.
             kztest::pressKey(control(w, "edtKZVCid_nom"), Qt::Key_Return);
         },
         4210},
        {"a state's whole list, a line chosen",
         [](kz::ListWindow& w) {
             EXPECT_EQ(control<QLabel>(w, "Pgm")->text(), "WKz00J0");
             kztest::pickEntry(w, "cmbKZVC500", "SC");
             // Moving the focus to the grid loads the list for the state just picked; no button is
             // pressed.
             kztest::focus(w.grid());
             EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"SC", "SC", "SC"}));
             // SERRA comes before SÃO because "Ã" sorts after the plain letters, so row 1, chosen
             // below, is 4208.
             EXPECT_EQ(kztest::gridColumn(w, 1), (QStringList{"004210", "004208", "004205"}));
             EXPECT_EQ(kztest::gridColumn(w, 2), (QStringList{"SERRA ALTA", "SÃO JOSÉ DAS PEDRAS", "VALE VERDE"}));
             w.grid()->SetCurrentCell(1, 2);
             press(w, "Btn_enter");
         },
         4208},
    };
    for (const Case& c : cases) {
        // 77 is neither 0 nor a seeded city, so a result of 0 proves that the search wrote to the
        // caller's variable, even when closed.
        int32_t city = 77;
        kztest::whenListShown("WKZ00J0", c.act);
        WKZ00J0::KZObjDsp(city);
        EXPECT_EQ(city, c.result) << c.what;
    }
    // The state list: 27 codes, "SP" first, each once.
    kztest::whenListShown("WKZ00J0", [](kz::ListWindow& w) {
        auto* list = control<QComboBox>(w, "cmbKZVC500");
        QStringList states;
        for (int i = 0; i < list->count(); ++i) states << list->itemText(i);
        EXPECT_EQ(states.size(), 27);
        EXPECT_EQ(states.first(), "SP");
        EXPECT_EQ(QSet<QString>(states.begin(), states.end()).size(), 27);
        // The list opens with no state selected, which is why confirming at once in the first case
        // gives 0.
        EXPECT_EQ(list->currentIndex(), -1);
        press(w, "Btn_cancel");
    });
    int32_t city = 0;
    WKZ00J0::KZObjDsp(city);
}

TEST_F(CityActivitySearches, TheActivitySearchMatchesTheDescriptionAnywhereWithItsOwnWildcards) {
    struct Case {
        const char* filter;
        QStringList codes;
    };
    // Each filter is matched inside the description and without regard to case: "programas" finds
    // both PROGRAMAS lines. The first entry, the whole list, is used again below as the order that
    // must survive a click on the description heading.
    const Case cases[] = {
        {"", {"6204000", "6201501", "6202300", "0000123", "0000124"}},  // in description order
        {"programas", {"6201501", "6202300"}},
        {"INFORMAÇÃO", {"6204000"}},
        {"DESENV%COMPUTADOR", {"6201501", "6202300"}},  // "%" is any run of characters here
        {"ITEM_X", {"0000124"}},                         // "_" any one character
        {"ITEM #", {"0000123"}},                         // "#" any one digit
        {"OUTRA PREFEITURA", {}},
    };
    int32_t code = 55;
    kztest::whenListShown("WKZ00G1", [&](kz::ListWindow& w) {
        EXPECT_EQ(control<QLabel>(w, "Pgm")->text(), "WKz00G1");
        for (const Case& c : cases) {
            kztest::retype(control(w, "edtKZVCnae_nom"), c.filter);
            press(w, "Btn_refresh");
            EXPECT_EQ(kztest::gridColumn(w, 0), c.codes) << c.filter;
        }
        // The last filter found nothing, so it is emptied to give the sorting checks all five
        // lines again.
        kztest::retype(control(w, "edtKZVCnae_nom"), "");
        press(w, "Btn_refresh");
        // The description is a memo: its heading leaves the order; the code's sorts both ways.
        kztest::clickHeading(w, 1);
        EXPECT_EQ(kztest::gridColumn(w, 0), cases[0].codes);
        kztest::clickHeading(w, 0);
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"0000123", "0000124", "6201501", "6202300", "6204000"}));
        kztest::clickHeading(w, 0);
        EXPECT_EQ(kztest::gridColumn(w, 0).first(), "6204000");
        // The second click on the code heading left the codes descending: 6204000, 6202300,
        // 6201501 and so on. Row 1 is therefore 6202300, the code expected from Btn_enter.
        w.grid()->SetCurrentCell(1, 1);
        press(w, "Btn_enter");
    });
    WKZ00G1::KZObjDsp(kPrf, code);
    EXPECT_EQ(code, 6202300);

    // Closed, it keeps the caller's code; confirmed on an empty list it gives 0.
    kztest::whenListShown("WKZ00G1", [](kz::ListWindow& w) { press(w, "Btn_cancel"); });
    WKZ00G1::KZObjDsp(kPrf, code);
    EXPECT_EQ(code, 6202300);
    kztest::whenListShown("WKZ00G1", [](kz::ListWindow& w) {
        // The filter is typed but not refreshed; Btn_enter has to apply it first, otherwise a line
        // of the earlier list would be handed back instead of 0.
        kztest::retype(control(w, "edtKZVCnae_nom"), "NADA ASSIM");
        press(w, "Btn_enter");
    });
    WKZ00G1::KZObjDsp(kPrf, code);
    EXPECT_EQ(code, 0);
}

TEST_F(CityActivitySearches, CadastrarOpensTheActivityRegisterWithTheLoginsAccessLevel) {
    QTemporaryDir work;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(work.path());  // the value store lives in the working folder
    KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
    QStringList accesses;
    // Stands in for the activity register and records the access level of each opening. It holds a
    // reference to accesses, so it must not outlive that list.
    auto activityRegister = std::make_unique<kztest::StandIn<searchtargets::RegisterWindow>>(
        "TCADTRN06", [&accesses](const QString& prf, const QString& access) -> int16_t {
        EXPECT_EQ(prf, kPrf);
        accesses << access;
        return 0;
    });
    // One full visit to the search: load, select a line, open the register, close. It runs twice
    // so that the same steps can be compared without and with a stored access level.
    const auto cadastrar = [] {
        int32_t code = 0;
        kztest::whenListShown("WKZ00G1", [](kz::ListWindow& w) {
            press(w, "Btn_refresh");
            w.grid()->SetCurrentCell(0, 0);
            press(w, "kzBtn11");
            EXPECT_EQ(w.grid()->Rows(), 5);  // no reload
            EXPECT_EQ(kztest::gridColumn(w, 1).first(), "CONSULTORIA EM TECNOLOGIA DA INFORMAÇÃO");
            press(w, "Btn_cancel");
        });
        WKZ00G1::KZObjDsp(kPrf, code);
    };
    cadastrar();  // no access level stored: the register gets none, and locks what it shows
    // The level is stored between the two visits, so the second opening must pass "ADM" where the
    // first passed an empty text: it is looked up anew, not remembered.
    PP_VARPUT("tipoacc", "ADM");
    cadastrar();
    activityRegister.reset();
    KZCryptS::ClearKeys();
    // The current folder belongs to the whole process; it is put back before the temporary folder
    // is removed, so that later tests do not run in a deleted folder.
    QDir::setCurrent(saved);
    EXPECT_EQ(accesses, (QStringList{"", "ADM"}));
}

}  // namespace
