// The paged selection lists of the registers over the real schema: pages, each list's filters
// (numbers from, masked numbers, value lists, LIKE widths), their columns, results and the
// standard menu.
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_calc.h"
#include "runtime/ui/kz_menubar.h"
#include "searches/register_lists.h"
#include "tests/harness/calculator.h"
#include "tests/searches/search_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

using namespace searchtest;
using kztest::control;
using kztest::press;

namespace {

// Drives the paged lists through their filter boxes, grid and menu commands. Each test inserts its
// own rows, registers its steps with whenListShown and then calls KZObjDsp, whose result is
// checked after the steps have closed the list. The two helpers cover what the steps share:
// reloading after a filter change and sending a menu command.
class RegisterLists : public SearchDb {
protected:
    // A changed filter takes effect when the focus leaves its box for the grid, so giving the grid
    // the focus is the reload. With no box changed it reloads nothing, which the calculator test
    // relies on.
    static void reloadWith(kz::ListWindow& w) { kztest::focus(w.grid()); }
    // The standard commands act on the active window.
    static void command(kz::ListWindow& w, const char* id) {
        QApplication::setActiveWindow(&w);
        w.MenuClicked(id);
        kztest::settle();
    }
};

// Row g has the code 80000000 + 5 * g. Even rows are city 4205, CENTRO, SC, area code 41; odd rows
// are city 4206, BATEL, PR, area code 49. The last row, g = 249, is 80001245.
TEST_F(RegisterLists, ThePostalCodeListPagesAndHandsBackTheFirstCodeFromTheOneTyped) {
    // 250 postal codes five apart, alternately of two states.
    kztest::exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_bai, cep_cep, cep_uf, cep_ddd) SELECT 80000000 + 5 * g, 4205 + g % 2, "
                 "CASE WHEN g % 2 = 0 THEN 'CENTRO' ELSE 'BATEL' END, '', CASE WHEN g % 2 = 0 THEN 'SC' ELSE 'PR' END, "
                 "41 + g % 2 * 8 FROM generate_series(0, 249) g");
    struct Case {
        const char* what;
        std::function<void(kz::ListWindow&)> act;
        int32_t result;
    };
    const Case cases[] = {
        {"opened: the first page, from the lowest code",
         [](kz::ListWindow& w) {
             EXPECT_EQ(w.windowTitle(), "Lista de Seleçao CADTRN01");
             // Just 101 of the 250 rows are read on opening, so allLoaded is still false; the rest
             // come when the user moves on.
             EXPECT_EQ(w.grid()->Rows(), 101);
             EXPECT_FALSE(w.allLoaded());
             EXPECT_EQ(kztest::gridColumn(w, 0).mid(0, 2), (QStringList{"80000-000", "80000-005"}));
             EXPECT_EQ(kztest::gridColumn(w, 1).mid(0, 2), (QStringList{"004205", "004206"}));
             w.grid()->SetCurrentCell(1, 2);
             press(w, "Btn_enter");
         },
         80000005},
        {"a code typed that does not exist, then Enter",
         [](kz::ListWindow& w) {
             // The code typed is a lower bound, not an exact match: from 80000007 up, the first
             // existing code is 80000010.
             kztest::retype(control(w, "edtKZVC182"), "80000-007");
             kztest::pressKey(control(w, "edtKZVC182"), Qt::Key_Return);
         },
         80000010},
        {"a state picked, the rest of the list read by Ctrl+End",
         [](kz::ListWindow& w) {
             kztest::pickEntry(w, "cmbKZVC828", "PR");
             reloadWith(w);
             // 125 of the rows are of PR, more than the first page holds. Ctrl+End must read the
             // remainder before it can stop on the last one, index 124, which is 80001245.
             kztest::pressKey(w.grid(), Qt::Key_End, Qt::ControlModifier);
             EXPECT_EQ(w.grid()->Rows(), 125);
             const QStringList districts = kztest::gridColumn(w, 2);
             EXPECT_EQ(QSet<QString>(districts.begin(), districts.end()).size(), 1);
             EXPECT_EQ(w.grid()->Row(), 124);
             kztest::pressKey(w.grid(), Qt::Key_Return);
         },
         80001245},
        {"district and area code", [](kz::ListWindow& w) {
             // CENTRO rows are all of SC, so finding them here also shows that the PR picked in
             // the case before was cleared when the list opened again.
             kztest::retype(control(w, "edtKZVC186"), "cen");
             kztest::retype(control(w, "edtKZVC188"), "45");  // from 45 up: only the 49s of the other state
             reloadWith(w);
             EXPECT_EQ(w.grid()->Rows(), 0);
             // Area code 41 as lower bound lets the CENTRO rows back in, while the district filter
             // still holds back the BATEL rows with 49.
             kztest::retype(control(w, "edtKZVC188"), "41");
             reloadWith(w);
             EXPECT_EQ(kztest::gridColumn(w, 2).mid(0, 1), QStringList{"CENTRO"});
             press(w, "Btn_enter");
         },
         80000000},
        {"closed", [](kz::ListWindow& w) { press(w, "Btn_cancel"); }, 0},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so that the 0 of the closed list is seen to be
        // written.
        int32_t cep = 123;
        kztest::whenListShown("WKZ00B0", c.act);
        WKZ00B0::KZObjDsp(cep);
        EXPECT_EQ(cep, c.result) << c.what;
    }
}

TEST_F(RegisterLists, TheMunicipalityListsFilterTheirOwnRowsAndHandBackTheirKeys) {
    for (const QString t : {"A1", "AB", "ABC", "ABCD", "ABCE", "ABX"})
        insert("cadtrn09", {"prf_cod", q(kPrf), "tuf_cod", q(t), "tuf_nom", q("TIPO " + t)});
    // A row of the second prefecture, which must be missing from the unfiltered list below.
    insert("cadtrn09", {"prf_cod", q(kPrf2), "tuf_cod", q("A2"), "tuf_nom", q("OUTRA")});
    // The remarks are chosen against the entries of the value list: an empty one, one equal to an
    // entry, the same text with a full stop added, and one that is no entry.
    for (const auto& [code, obs, rate, origin] :
         {std::tuple{"1.01", "", "2.0", "SIM"}, std::tuple{"1.02", "Há retenção na fonte", "5.0", "NAO"},
          std::tuple{"1.03", "Há retenção na fonte.", "1.5", "SIM"}, std::tuple{"1.04", "Outra observação", "3.0", "NAO"}})
        insert("cadtrn12", {"prf_cod", q(kPrf), "leg_cod", q(code), "leg_obs", q(obs), "leg_aliq", rate, "leg_orig", q(origin)});
    // The groups 0, 1 and 6 have an entry in the value list and 7 has none; natures and
    // substitutes vary so that each further filter drops other rows.
    for (const auto& [cnpj, group, nature, substitute] :
         {std::tuple{"11.111.111/0001-11", 0, 0, "SIM"}, std::tuple{"22.222.222/0001-22", 1, 1, "NAO"},
          std::tuple{"33.333.333/0001-33", 6, 0, "NAO"}, std::tuple{"44.444.444/0001-44", 7, 1, "SIM"}})
        insert("cadtrn04kz", {"prf_cod", q(kPrf), "usrkz_cnpj", q(cnpj), "usrkz_grpfis", QString::number(group), "usrkz_natjur",
                              QString::number(nature), "usrkz_substr", q(substitute), "cnae_cod", "6201501"});

    QString key;
    kztest::whenListShown("WKZ0091", [](kz::ListWindow& w) {
        EXPECT_EQ(control<QLineEdit>(w, "edtKZA71")->text(), kPrf);
        EXPECT_TRUE(control<QLineEdit>(w, "edtKZA71")->isReadOnly());
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"A1", "AB", "ABC", "ABCD", "ABCE", "ABX"}));
        // Width 4: a prefix of one, three or four characters; three keeps its last one.
        for (const auto& [typed, codes] :
             {std::pair{"A", QStringList{"A1", "AB", "ABC", "ABCD", "ABCE", "ABX"}},
              std::pair{"ABC", QStringList{"ABC", "ABCD", "ABCE"}}, std::pair{"ABCD", QStringList{"ABCD"}}}) {
            // "ABC" must leave out ABX as well as AB: had its last character been lost, the prefix
            // "AB" would let both in.
            kztest::retype(control(w, "edtKZVC178"), typed);
            reloadWith(w);
            EXPECT_EQ(kztest::gridColumn(w, 0), codes) << typed;
        }
        // The box still holds "ABCD", so the one line left is the key handed back.
        press(w, "Btn_enter");
    });
    WKZ0091::KZObjDsp(kPrf, key);
    EXPECT_EQ(key, "ABCD");

    kztest::whenListShown("WKZ00M1", [](kz::ListWindow& w) {
        EXPECT_EQ(control<QComboBox>(w, "cmbKZVC237")->currentText(), "-*-");  // no restriction
        // The cell shows the value list's entry for the stored text, and needs an exact match. The
        // empty remark shows as "-*-", while "Há retenção na fonte." with its full stop shows as
        // empty.
        EXPECT_EQ(kztest::gridColumn(w, 1), (QStringList{"-*-", "Há retenção na fonte", "", ""}));
        EXPECT_EQ(kztest::gridColumn(w, 2), (QStringList{"2.0", "5.0", "1.5", "3.0"}));
        EXPECT_EQ(kztest::gridColumn(w, 3), (QStringList{"Sim", "Não", "Sim", "Não"}));
        // The filter is wider than the cell's lookup: it takes remarks that begin with the entry,
        // so 1.03 is found although its cell is empty.
        kztest::pickEntry(w, "cmbKZVC237", "Há retenção na fonte");  // begins with it
        reloadWith(w);
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"1.02", "1.03"}));
        // A rate from 2 up, together with the remark: 1.02 has 5.0 and stays, 1.03 has 1.5 and
        // goes.
        kztest::retype(control(w, "edtKZVC238"), "2");
        reloadWith(w);
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"1.02"}));
        // Too many digits are cut to the largest number the box can hold, and no seeded rate
        // reaches 999.9.
        kztest::retype(control(w, "edtKZVC238"), "12345");
        reloadWith(w);
        EXPECT_EQ(control<QLineEdit>(w, "edtKZVC238")->text(), "999.9");  // limited to the box's digits
        EXPECT_EQ(w.grid()->Rows(), 0);
        press(w, "Btn_cancel");
    });
    // Closing this list empties the caller's key, where the activity-code search keeps what the
    // caller passed in.
    key = "caller's";
    WKZ00M1::KZObjDsp(kPrf, key);
    EXPECT_EQ(key, "");

    kztest::whenListShown("WKZ01N1", [](kz::ListWindow& w) {
        EXPECT_EQ(control<QComboBox>(w, "cmbKZVC881")->currentText(), "Prest. Serviços - Emite N F");
        // A group without an entry shows an empty cell.
        EXPECT_EQ(kztest::gridColumn(w, 3),
                  (QStringList{"Prest. Serviços - Emite N F", "Instituição Financeira", "Prest. Serviços - NÃO Emite NF", ""}));
        EXPECT_EQ(kztest::gridColumn(w, 2).first(), "6201501");
        kztest::pickEntry(w, "cmbKZVC881", "Instituição Financeira");  // group 1 or above
        reloadWith(w);
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"22.222.222/0001-22", "33.333.333/0001-33", "44.444.444/0001-44"}));
        // The filters add up. Group 1 or above leaves the companies 22, 33 and 44; the nature
        // drops 33, whose value is 0; the substitute "Sim" then drops 22.
        kztest::pickEntry(w, "cmbKZVC882", "Comércio, Indústria, Órgão Público, O N Gs");
        kztest::pickEntry(w, "cmbKZVC883", "Sim");
        reloadWith(w);
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"44.444.444/0001-44"}));
        // The standard menu's "Confirma" chooses, as Enter does.
        command(w, "Kz_confirm");
    });
    WKZ01N1::KZObjDsp(kPrf, key);
    EXPECT_EQ(key, "44.444.444/0001-44");
}

// A number confirmed in the calculator reaches the box and the filter value at once, but the rows
// wait for "Renovar".
TEST_F(RegisterLists, ANumberSetThroughTheCalculatorIsKeptWithoutAReload) {
    kztest::exec("INSERT INTO cadtrn01 (cep_cod, cid_cod) VALUES (80000000, 4205), (80000100, 4206), (80000200, 4207)");
    int32_t cep = 0;
    kztest::whenListShown("WKZ00B0", [](kz::ListWindow& w) {
        auto* city = control<QLineEdit>(w, "edtKZVC183");
        // Confirmed as it opened: the value stays; then a new one: shown, kept, not yet loaded.
        for (const char* typed : {"", "4206"}) {
            // The steps inside the calculator are queued before the right click that opens it,
            // since they have to run while it is open.
            kztest::whenIdle([typed] {
                auto* calc = qobject_cast<Calc*>(kztest::topLevel("Calc"));
                ASSERT_TRUE(calc);
                QTest::keyClicks(calc, typed);
                QTest::mouseClick(calc->findChild<QPushButton*>("Select"), Qt::LeftButton);
            });
            QTest::mouseClick(city, Qt::RightButton);
            kztest::settle();
        }
        EXPECT_EQ(city->text(), "004206");
        // Filter 1 of this list is the city; it already holds the new number before any search has
        // used it.
        EXPECT_EQ(w.filterValue(1).toInt(), 4206);
        kztest::focus(w.grid());
        // Focus on the grid, which reloads after a typed change, leaves all three rows here. The
        // refresh that follows applies 4206 as lower bound and drops 4205.
        EXPECT_EQ(w.grid()->Rows(), 3);
        press(w, "Btn_refresh");
        EXPECT_EQ(kztest::gridColumn(w, 1), (QStringList{"004206", "004207"}));
        press(w, "Btn_cancel");
    });
    WKZ00B0::KZObjDsp(cep);
}

// A filter box's calculator opens on the number typed into it, not yet read, as the box reads
// it (a text that is no number opens it on 0); the masked "CEP" under its picture.
TEST_F(RegisterLists, AFilterBoxsCalculatorOpensOnTheNumberTypedIntoIt) {
    int32_t cep = 0;
    QStringList starts;
    kztest::whenListShown("WKZ00B0", [&](kz::ListWindow& w) {
        struct Case { const char* box; const char* typed; };
        // The comma in "1,234" is skipped as a thousands separator, giving 1234. "5301-" is no
        // number and gives 0, not 5301. In the masked box the hyphen at its place in the picture
        // is dropped, giving 12345678, while "5-" does not fit and gives 0.
        const Case cases[] = {{"edtKZVC183", "-5"}, {"edtKZVC183", "1,234"}, {"edtKZVC183", "5301-"},
                              {"edtKZVC182", "12345-678"}, {"edtKZVC182", "5-"}};
        for (const Case& c : cases) {
            auto* box = control<QLineEdit>(w, c.box);
            // The text is typed without leaving the box, so the calculator has to read the box
            // itself and not the filter value stored earlier.
            kztest::typeInto(box, c.typed);
            starts << kztest::calculatorStart(box);
        }
        press(w, "Btn_cancel");
    });
    WKZ00B0::KZObjDsp(cep);
    EXPECT_EQ(starts, (QStringList{"-5", "1234", "0", "12345678", "0"}));
}

// A number filter refuses a text that is no number as it refuses a decimal comma: one beep, the
// text and the focus stay, and the list is not searched again, "Renovar" included; never 000000
// and every row. The postal-code list's "Cidade", and its masked "CEP" given a ninth digit.
TEST_F(RegisterLists, ANumberFilterThatIsNoNumberIsRefusedAndSearchesNothing) {
    // City 4205 lies below the filter used here: if a refused text were read as 0, its row would
    // appear as a third line.
    kztest::exec("INSERT INTO cadtrn01 (cep_cod, cid_cod) VALUES (80000000, 4205), (80000100, 5301), (80000200, 5302)");
    int32_t cep = 0;
    kztest::whenListShown("WKZ00B0", [](kz::ListWindow& w) {
        auto* city = control<QLineEdit>(w, "edtKZVC183");
        kztest::typeInto(city, "5301");
        reloadWith(w);
        const QStringList found{"005301", "005302"};
        ASSERT_EQ(kztest::gridColumn(w, 1), found);
        struct Case { const char* box; const char* typed; };
        // Hyphens at the end, doubled, alone or between digits, and a decimal point, for the city;
        // for the masked code, a ninth digit and a hyphen after the fourth digit instead of the
        // fifth.
        const Case cases[] = {{"edtKZVC183", "5301-"}, {"edtKZVC183", "53.01"}, {"edtKZVC183", "--5"}, {"edtKZVC183", "-"},
                              {"edtKZVC183", "5-301"}, {"edtKZVC182", "800001001"}, {"edtKZVC182", "8000-0100"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            auto* box = control<QLineEdit>(w, c.box);
            // The accepted text is kept so that it can be typed back after the checks; a refused
            // text left in the box would hold the focus and spoil the next case.
            const QString shown = box->text();
            kztest::typeInto(box, c.typed);
            kztest::expectTabRefused(box, c.typed);
            press(w, "Btn_refresh");
            EXPECT_EQ(box->text(), c.typed);
            EXPECT_EQ(QApplication::focusWidget(), box);
            // Also checked when the masked code is the box refused: a bad text in one box must not
            // disturb the filter of another.
            EXPECT_EQ(w.filterValue(1).toInt(), 5301);
            EXPECT_EQ(kztest::gridColumn(w, 1), found);
            kztest::typeInto(box, shown);
            reloadWith(w);
        }
        // After all the refusals a valid number is still accepted and searched, so the box has not
        // stayed locked.
        kztest::typeInto(city, "5302");
        reloadWith(w);
        EXPECT_EQ(kztest::gridColumn(w, 1), QStringList{"005302"});
        press(w, "Btn_cancel");
    });
    WKZ00B0::KZObjDsp(cep);
}

TEST_F(RegisterLists, TheStandardMenuToolbarAndStatusBarOfAPagedList) {
    QString key = "caller's";
    kztest::whenListShown("WKZ0091", [](kz::ListWindow& w) {
        auto* toolbar = w.findChild<QToolBar*>("kztbr");
        auto* status = w.findChild<QStatusBar*>("KzStatusBar");
        ASSERT_TRUE(toolbar && status);
        EXPECT_TRUE(toolbar->isHidden());
        EXPECT_TRUE(status->isVisible());
        QStringList tops;
        for (QAction* a : w.MenuBarObject()->menuBar()->actions()) tops << a->text();
        EXPECT_EQ(tops, (QStringList{"&Arquivo", "&Editar", "&Visualizar", "Açõe&s", "&Janela", "Aj&uda"}));
        // The height is taken while the status bar is visible, because hiding the bar has to make
        // the window shorter.
        const int height = w.height();
        command(w, "Kz_statusbar");
        EXPECT_TRUE(status->isHidden());
        EXPECT_LT(w.height(), height);
        command(w, "Kz_toolbar");
        EXPECT_FALSE(toolbar->isHidden());
        command(w, "Kz_close");  // the frame's child: the list stays
        EXPECT_TRUE(w.isShown());
        press(w, "Btn_help");  // the help key: nothing of the list's own
        EXPECT_TRUE(w.isShown());
        // The list is kept for the run: it goes with its bars as it came.
        command(w, "Kz_statusbar");
        command(w, "Kz_toolbar");
        EXPECT_FALSE(status->isHidden());
        EXPECT_TRUE(toolbar->isHidden());
        // Leaving through the menu counts as closing without a choice, so the caller's key comes
        // back empty.
        command(w, "Kz_exit");
    });
    WKZ0091::KZObjDsp(kPrf, key);
    EXPECT_EQ(key, "");
    // None of the commands, help and exit included, may have raised a message box.
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());
}

}  // namespace
