// The selection lists of a taxpayer's forms over the real schema: what each lists and shows,
// the conjugated forms' filters, and the control number handed back.
#include "forms/form_lists.h"
#include "tests/searches/search_fixture.h"

#include <QComboBox>
#include <QLineEdit>

using namespace searchtest;
using kztest::boxes;
using kztest::control;
using kztest::press;

namespace {

const QString kA = QStringLiteral("11.222.333/0001-81");
const QString kB = QStringLiteral("44.555.666/0001-81");

class FormLists : public SearchDb {
protected:
    // The clock is set after the base SetUp has run, so this date is the one that stands. With a
    // fixed day, the years the windows offer do not change with the day the tests run.
    void SetUp() override {
        SearchDb::SetUp();
        kztest::setNow(QDateTime(QDate(2026, 3, 17), QTime(9, 0)));
    }
};

// The document type is fixed at 1 because this list has no column for it. A date of 0001-01-01
// stands for no date and comes out as an empty cell.
void addForm(const QString& prf, const QString& usr, int ctr, int nf, const char* deadline, const char* printed,
             const char* delivered, int year, int month) {
    insert("frmtrn02", {"prf_cod", q(prf), "usr_cnpj", q(usr), "cfc_ctr", QString::number(ctr), "tdf_cod", "1", "cfc_nf",
                        QString::number(nf), "cfc_dtl", q(deadline), "cfc_imp", q(printed), "cfc_entregue", q(delivered),
                        "cfc_ano", QString::number(year), "cfc_mes", QString::number(month)});
}

void addConjugated(const QString& prf, const QString& usr, int ctr, int type, int nf, const char* deadline,
                   const char* printed) {
    insert("frmtrn04", {"prf_cod", q(prf), "usr_cnpj", q(usr), "cfc1_ctr", QString::number(ctr), "tdf_cod",
                        QString::number(type), "cfc1_nf", QString::number(nf), "cfc1_dtl", q(deadline), "cfc1_imp",
                        q(printed)});
}

// Forms 7, 3 and 5 go in out of order and must come out as 3, 5, 7. Form 4 belongs to kB and form
// 1 to kPrf2, so either one in the grid would mean a lost condition.
TEST_F(FormLists, TheFormListShowsEveryFormOfTheTaxpayerAndHandsBackItsControlNumber) {
    addForm(kPrf, kA, 7, 12, "2026-05-31", "SIM", "SIM", 2026, 3);
    addForm(kPrf, kA, 3, 1, "0001-01-01", "NAO", "NAO", 0, 0);   // not yet declared: no competence
    addForm(kPrf, kA, 5, 123456, "2025-12-01", "", "", 2004, 13);  // outside the year and month lists
    addForm(kPrf, kB, 4, 9, "2026-01-01", "NAO", "NAO", 2025, 1);
    addForm(kPrf2, kA, 1, 9, "2026-01-01", "NAO", "NAO", 2025, 1);

    kztest::whenListShown("WKZ01E2", [](kz::ListWindow& w) {
        EXPECT_EQ(w.windowTitle(), "Formulários/Pesquisa");
        EXPECT_EQ(kztest::gridCaptions(w),
                  (QStringList{"N/Controle", "N/Nota Fiscal", "Data Limite Emissão", "Impresso", "Entregue", "Ano", "Mês"}));
        // Control numbers are padded to eight digits and invoice numbers to six, so 12 becomes
        // 000012. In form 5 the year 2004 and the month 13 are stored but match no entry, and both
        // cells stay empty.
        const QStringList expected[] = {
            {"00000003", "000001", "", "Não", "Não", "", ""},
            {"00000005", "123456", "01/12/2025", "", "", "", ""},
            {"00000007", "000012", "31/05/2026", "Sim", "Sim", "2026", "03"},
        };
        ASSERT_EQ(w.grid()->Rows(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c) EXPECT_EQ(w.grid()->gridModel()->text(r, c), expected[r][c]) << r << "," << c;
        // Row 2 is the third line, form 7. Column 3 shows the printed flag, so the 7 handed back
        // below comes from the line and not from the cell under the cursor.
        w.grid()->SetCurrentCell(2, 3);
        press(w, "Btn_enter");
    });
    int32_t ctr = 99;
    WKZ01E2::KZObjDsp(kPrf, kA, ctr);
    EXPECT_EQ(ctr, 7);

    // Closed without a choice, or confirmed on a taxpayer without forms: 0, whatever the caller held.
    for (const char* button : {"Btn_cancel", "Btn_enter"}) {
        // The cancel run uses kA, which has lines that could have been chosen. The Enter run uses
        // kB with an X added, a code no form was stored under, so Enter meets an empty grid.
        kztest::whenListShown("WKZ01E2", [button](kz::ListWindow& w) { press(w, button); });
        ctr = 99;
        WKZ01E2::KZObjDsp(kPrf, button == QLatin1String("Btn_cancel") ? kA : kB + "X", ctr);
        EXPECT_EQ(ctr, 0) << button;
    }
}

TEST_F(FormLists, TheConjugatedFormFiltersEachKeepWhatIsAtLeastTheirValue) {
    addConjugated(kPrf, kA, 10, 1, 100, "2026-01-10", "SIM");
    addConjugated(kPrf, kA, 20, 2, 50, "2026-06-30", "NAO");
    addConjugated(kPrf, kA, 30, 4, 300, "0001-01-01", "NAO");
    addConjugated(kPrf, kA, 40, 0, 400, "2026-12-31", "SIM");
    addConjugated(kPrf, kB, 15, 1, 1, "2026-01-01", "NAO");
    addConjugated(kPrf2, kA, 25, 1, 1, "2026-01-01", "NAO");

    struct Case {
        const char* what;
        std::function<void(kz::ListWindow&)> filter;
        QStringList lines;
        int32_t chosen;  // by Enter right after the filter was set
    };
    // Control number 20 keeps 20, 30 and 40; invoice number 301 drops 100, 50 and 300 and leaves
    // 400; 01/02/2026 drops the deadline of 10 January and the empty one. The printed filter works
    // otherwise: Não leaves the two NAO forms, although SIM sorts after NAO and a plain lower
    // bound would have let it through.
    const Case cases[] = {
        {"no filter: every form of the taxpayer, type 0 included", [](kz::ListWindow&) {},
         {"00000010", "00000020", "00000030", "00000040"}, 40},
        {"control number", [](kz::ListWindow& w) { kztest::retype(control(w, "edtKZVC332"), "20"); },
         {"00000020", "00000030", "00000040"}, 20},
        {"document type Talonário keeps types 3 and up",
         [](kz::ListWindow& w) { kztest::pickEntry(w, "cmbKZVC107", "Talonário"); }, {"00000030"}, 30},
        {"invoice number", [](kz::ListWindow& w) { kztest::retype(control(w, "edtKZVC336"), "301"); }, {"00000040"}, 40},
        {"deadline: an empty deadline is below every date",
         [](kz::ListWindow& w) { kztest::retype(control(w, "edtKZVC377"), "01/02/2026"); }, {"00000020", "00000040"}, 20},
        {"printed Não", [](kz::ListWindow& w) { kztest::pickEntry(w, "cmbKZVC378", "Não"); }, {"00000020", "00000030"}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList lines;
        kztest::whenListShown("WKZ01G2", [&](kz::ListWindow& w) {
            c.filter(w);
            kztest::focus(w.grid());  // entering the grid carries the changed filter out
            lines = kztest::gridColumn(w, 0);
            press(w, "Btn_cancel");
        });
        int32_t ctr = -1;
        WKZ01G2::KZObjDsp(kPrf, kA, ctr);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(ctr, 0);

        // A filter changed and Enter at once: the list is reloaded first and its first line chosen.
        kztest::whenListShown("WKZ01G2", [&](kz::ListWindow& w) {
            // The cursor starts on the fourth line, form 40. With a filter set, getting form 20
            // shows that the reload moved the choice to the first line; without a filter form 40
            // itself is chosen.
            w.grid()->SetCurrentCell(3, 0);
            c.filter(w);
            kztest::pressKey(QApplication::focusWidget(), Qt::Key_Return);
        });
        WKZ01G2::KZObjDsp(kPrf, kA, ctr);
        EXPECT_EQ(ctr, c.chosen);
    }
}

TEST_F(FormLists, TheConjugatedFormListShowsTheTaxpayerLockedTheTypesAndRefusesANonDate) {
    // Both forms are stored under the lower-case code and are still listed, though the locked box
    // shows it in capitals. Type 9 and the empty printed flag match no entry, so form 11 gives
    // empty cells.
    addConjugated(kPrf, "ab.123", 10, 2, 100, "2026-01-10", "SIM");
    addConjugated(kPrf, "ab.123", 11, 9, 100, "2026-01-10", "");
    kztest::whenListShown("WKZ01G2", [](kz::ListWindow& w) {
        EXPECT_EQ(w.windowTitle(), "Lista de Seleçao FRMTRN04");
        auto* taxpayer = control<QLineEdit>(w, "edtKZA190");
        EXPECT_EQ(taxpayer->text(), "AB.123");
        EXPECT_TRUE(taxpayer->isReadOnly());
        EXPECT_EQ(control<QLineEdit>(w, "edtKZVC332")->text(), "00000000");
        EXPECT_EQ(control<QLineEdit>(w, "edtKZVC336")->text(), "000000");
        EXPECT_EQ(control<QLineEdit>(w, "edtKZVC377")->text(), "");
        EXPECT_EQ(control<QComboBox>(w, "cmbKZVC107")->currentIndex(), -1);
        EXPECT_EQ(control<QComboBox>(w, "cmbKZVC378")->currentIndex(), -1);
        EXPECT_EQ(kztest::gridColumn(w, 1), (QStringList{"NF. Conjugada", ""}));
        EXPECT_EQ(kztest::gridColumn(w, 4), (QStringList{"Sim", ""}));

        // February has no 31st day. The check runs when the focus leaves the box, so the message
        // comes with the move to another box, and the refused text is cleared instead of being
        // left for correction.
        kztest::retype(control(w, "edtKZVC377"), "31/02/2026");
        kztest::focus(control(w, "edtKZVC336"));
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, "Data invalida");
        EXPECT_EQ(boxes().last().title, "Kz01G2");
        EXPECT_EQ(control<QLineEdit>(w, "edtKZVC377")->text(), "");
        press(w, "Btn_cancel");
    });
    int32_t ctr = 5;
    WKZ01G2::KZObjDsp(kPrf, "ab.123", ctr);
    EXPECT_EQ(ctr, 0);
}

}  // namespace
