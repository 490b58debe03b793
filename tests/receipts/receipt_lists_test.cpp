// The receipt selection lists on the real schema: the taxpayer's receipts only, the "from"
// filters (number, date, code list), an impossible date, the number handed back.
#include "receipts/receipt_lists.h"
#include "tests/harness/lists.h"
#include "tests/searches/search_fixture.h"

#include <QComboBox>
#include <QLineEdit>

using kztest::control;
using kztest::press;
using namespace searchtest;

namespace {

// Runs two receipt selection lists through their real windows and checks which rows they show and
// which number they return. The script given to whenListShown is registered first and runs while
// KZObjDsp has the list open; its last button press closes the list, and only then is the caller's
// number compared. Inside a script a filter is set, the list is reloaded and the grid is read, in
// that order.
const QString kUsr = QStringLiteral("11.222.333/0001-81");

class ReceiptLists : public SearchDb {
protected:
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand for the window to react as it would to a clerk.
    static void pick(kz::ListWindow& w, const char* name, const QString& caption) {
        auto* list = control<QComboBox>(w, name);
        kztest::focus(list);
        list->setCurrentIndex(list->findText(caption));
        Q_EMIT list->activated(list->currentIndex());
        kztest::settle();
    }
    // Moving the focus into the grid is what makes the list read its rows again with the filters
    // as they stand.
    static void reload(kz::ListWindow& w) { kztest::focus(w.grid()); }
};

TEST_F(ReceiptLists, TheIssuersListNarrowsByEveryLowerBoundAndHandsBackTheChosenNumber) {
    // Receipts 7 and 8 each differ from the others in one part of the key, the taxpayer or the
    // municipality, so a list that ignored either part would show an extra number.
    kztest::exec(QStringLiteral("INSERT INTO dectrn08 (prf_cod, usr_cnpj, den_num, den_dat, tdf_cod, den_nf1, den_nf2) VALUES "
                                "('%1', '%2', 5, '2041-01-10', 1, 10, 20), ('%1', '%2', 9, '2041-02-10', 3, 21, 40), "
                                "('%1', '%2', 12, '2041-03-01', 2, 41, 60), ('%1', 'OUTRO', 7, '2041-03-01', 2, 1, 2), "
                                "('%3', '%2', 8, '2041-03-01', 2, 1, 2)")
                     .arg(kPrf, kUsr, kPrf2));
    int32_t number = 0;
    kztest::whenListShown("WKZ0122", [](kz::ListWindow& w) {
        EXPECT_EQ(w.windowTitle(), "Lista de Seleçao DECTRN08");
        EXPECT_EQ(control<QLineEdit>(w, "edtKZA190")->text(), kUsr);
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"000005", "000009", "000012"}));
        EXPECT_EQ(kztest::gridColumn(w, 1), (QStringList{"NF. Serviços", "Talonário", "NF. Conjugada"}));
        struct Case {
            const char* what;
            std::function<void()> set;
            QStringList numbers;
        };
        const Case cases[] = {
            {"number from 6", [&] { kztest::retype(control(w, "edtKZVC324"), "6"); }, {"000009", "000012"}},
            {"and from February", [&] { kztest::retype(control(w, "edtKZVC325"), "01/02/2041"); }, {"000009", "000012"}},
            {"and type from 3", [&] { pick(w, "cmbKZVC107", "Talonário"); }, {"000009"}},
            {"and first invoice from 22", [&] { kztest::retype(control(w, "edtKZVC326"), "22"); }, {}},
        };
        // The filters add up from case to case. Number from 6 drops 5, the February bound drops
        // nothing more, type from 3 drops 12 (type 2), and first invoice from 22 drops 9, whose
        // den_nf1 is 21.
        for (const Case& c : cases) {
            c.set();
            reload(w);
            EXPECT_EQ(kztest::gridColumn(w, 0), c.numbers) << c.what;
        }
        // Zero lifts the invoice bound while the other three still hold, so receipt 9 is the one
        // row that Btn_enter can hand back.
        kztest::retype(control(w, "edtKZVC326"), "0");
        reload(w);
        press(w, "Btn_enter");
    });
    WKZ0122::KZObjDsp(kPrf, kUsr, number);
    EXPECT_EQ(number, 9);
}

TEST_F(ReceiptLists, AnImpossibleDateIsRefusedAndAListClosedWithoutAChoiceHandsBackZero) {
    kztest::exec(QStringLiteral("INSERT INTO dectrn13 (prf_cod, usr_cnpj, den4_num, den4_dat) VALUES "
                                "('%1', '%2', 3, '2041-01-10'), ('%1', '%2', 4, '2041-02-10')")
                     .arg(kPrf, kUsr));
    kztest::exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'PADARIA')").arg(kPrf, kUsr));
    // Starts at an existing receipt number, so the final 0 must have been written by the cancelled
    // list.
    int32_t number = 4;
    kztest::whenListShown("WKZ0172", [](kz::ListWindow& w) {
        EXPECT_EQ(w.grid()->Rows(), 0);  // loaded at the first reload
        auto* date = control<QLineEdit>(w, "edtKZVC543");
        kztest::retype(date, "31/02/2041");
        reload(w);
        EXPECT_EQ(kztest::boxes().texts(), QStringList({"Data invalida"}));
        EXPECT_TRUE(date->hasFocus());
        kztest::retype(date, "01/02/2041");
        reload(w);
        EXPECT_EQ(kztest::gridColumn(w, 0), QStringList({"000004"}));
        EXPECT_EQ(kztest::gridColumn(w, 2), QStringList({"PADARIA"}));
        press(w, "Btn_cancel");
    });
    WKZ0172::KZObjDsp(kPrf, kUsr, number);
    EXPECT_EQ(number, 0);
}

}  // namespace
