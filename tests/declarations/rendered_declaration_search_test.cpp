// The month search of services-rendered declarations: one taxpayer's rows of one competence, in
// control-number order, the taker's name beside them, the chosen control number handed back.
#include "declarations/rendered_declaration_search.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "tests/harness/lists.h"

#include <QComboBox>
#include <QLineEdit>

using kztest::exec;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString kUsr = QStringLiteral("11.222.333/0001-81");

// Stores one declaration row under kPrf. The amounts go into the SQL unquoted, as numeric
// literals, so val and iss must be valid numbers: "1234567.8", not "1,234,567.80". Day 0 cannot go
// through make_date, so such a row gets '0001-01-01', which the grid is expected to show as an
// empty date cell.
void declare(const QString& usr, int ano, int mes, int ctr, int dia, const char* val, const char* iss, const char* impret,
             const QString& taker) {
    exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dia, spu_dat, spu_val, "
                        "spu_iss, spu_impret, out_cnpj) VALUES ('%1', '%2', %3, %4, %5, %6, %7, %8, %9, '%10', '%11')")
             .arg(kPrf, usr)
             .arg(ano)
             .arg(mes)
             .arg(ctr)
             .arg(dia)
             .arg(dia > 0 ? QStringLiteral("make_date(%1, %2, %3)").arg(ano).arg(mes).arg(dia) : QStringLiteral("'0001-01-01'"))
             .arg(QLatin1String(val), QLatin1String(iss), QLatin1String(impret), taker));
}

class MonthSearch : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        kztest::DbTest::SetUp();
        // The clock stands in March while the searches ask for January and February, so the month
        // on the window has to come from the arguments, not from today.
        kztest::setNow(QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
        exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial) VALUES ('%1', '529.982.247-25', 'Ana Ribeiro')")
                 .arg(kPrf));
        // The three matching rows go in as 30, 7, 12, so a list in insertion order would fail the
        // check for 7, 12, 30.
        declare(kUsr, 2026, 2, 30, 9, "1234567.8", "24691.36", "SIM", "529.982.247-25");
        declare(kUsr, 2026, 2, 7, 0, "100", "2", "NAO", "99.999.999/0001-91");  // taker not registered
        declare(kUsr, 2026, 2, 12, 3, "0", "0", "", "529.982.247-25");
        declare(kUsr, 2026, 3, 8, 1, "1", "1", "NAO", "529.982.247-25");  // another month
        declare("33.444.555/0001-81", 2026, 2, 9, 1, "1", "1", "NAO", "529.982.247-25");  // another taxpayer
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
};

TEST_F(MonthSearch, ListsTheTaxpayersMonthInControlOrderAndHandsBackTheChoice) {
    int32_t chosen = -1;
    // The handler is armed before KZObjDsp because its checks run while the list is open. It has
    // to press a button that ends the list, and each later call arms its own handler.
    kztest::whenListShown("WKZ00U4", [](kz::ListWindow& w) {
        EXPECT_EQ(kztest::control<QLineEdit>(w, "edtKZA190")->text(), kUsr);
        EXPECT_EQ(kztest::control<QComboBox>(w, "cmbKZA342")->currentText(), "2026");
        EXPECT_EQ(kztest::control<QComboBox>(w, "cmbKZA343")->currentText(), "02");
        EXPECT_EQ(kztest::gridCaptions(w), (QStringList{"N/Controle", "Dia", "Dt.Declaração", "Valor Doc.", "Total do ISSQN",
                                                       "Imposto Retido", "Razão Social", "CNPJ"}));
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"00000007", "00000012", "00000030"}));
        EXPECT_EQ(kztest::gridColumn(w, 1), (QStringList{"0", "3", "9"}));
        EXPECT_EQ(kztest::gridColumn(w, 2), (QStringList{"", "03/02/2026", "09/02/2026"}));
        EXPECT_EQ(kztest::gridColumn(w, 3), (QStringList{"100.00", "0.00", "1,234,567.80"}));
        EXPECT_EQ(kztest::gridColumn(w, 4), (QStringList{"2.00", "0.00", "24,691.36"}));
        EXPECT_EQ(kztest::gridColumn(w, 5), (QStringList{"Não", "", "Sim"}));
        // A taker without a registration keeps its row: the name stays blank while the next column
        // still shows the number stored in the declaration.
        EXPECT_EQ(kztest::gridColumn(w, 6), (QStringList{"", "Ana Ribeiro", "Ana Ribeiro"}));
        EXPECT_EQ(kztest::gridColumn(w, 7), (QStringList{"99.999.999/0001-91", "529.982.247-25", "529.982.247-25"}));
        // Sorted by value, the current line still hands back its own control number.
        kztest::clickHeading(w, 3);
        // The order is numeric: 0, 100, 1234567.8. Compared as displayed text, "1,234,567.80"
        // would come before "100.00" and give 12, 30, 7.
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"00000012", "00000007", "00000030"}));
        // Row 1 holds 7 after the sort but held 12 before it, so a choice looked up in the
        // original order would hand back 12.
        w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
        kztest::press(w, "Btn_enter");
    });
    WKZ00U4::KZObjDsp(kPrf, kUsr, 2026, 2, chosen);
    EXPECT_EQ(chosen, 7);

    // Closed without a choice, or a month without rows: 0.
    kztest::whenListShown("WKZ00U4", [](kz::ListWindow& w) { kztest::press(w, "Btn_cancel"); });
    WKZ00U4::KZObjDsp(kPrf, kUsr, 2026, 2, chosen);
    EXPECT_EQ(chosen, 0);
    // The previous call left 0 here; a nonzero start makes the 0 below prove that Enter on an
    // empty list writes the result.
    chosen = 5;
    kztest::whenListShown("WKZ00U4", [](kz::ListWindow& w) {
        EXPECT_TRUE(kztest::gridColumn(w, 0).isEmpty());
        kztest::press(w, "Btn_enter");
    });
    WKZ00U4::KZObjDsp(kPrf, kUsr, 2026, 1, chosen);
    EXPECT_EQ(chosen, 0);
}

TEST_F(MonthSearch, RenovarShowsWhatWasDeclaredMeanwhile) {
    int32_t chosen = -1;
    kztest::whenListShown("WKZ00U4", [](kz::ListWindow& w) {
        EXPECT_EQ(kztest::gridColumn(w, 0).size(), 3);
        // The row is inserted while the list is already open, so it can appear only if the refresh
        // reads the table again.
        declare(kUsr, 2026, 2, 1, 1, "5", "0.1", "NAO", "529.982.247-25");
        kztest::press(w, "Btn_refresh");
        EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"00000001", "00000007", "00000012", "00000030"}));
        // No line is selected by hand: the result 1 shows that after the refresh the current line
        // is the new first row, not 7, which was first before.
        kztest::press(w, "Btn_enter");
    });
    WKZ00U4::KZObjDsp(kPrf, kUsr, 2026, 2, chosen);
    EXPECT_EQ(chosen, 1);
}

}  // namespace
