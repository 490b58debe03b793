// The two lists of a taxpayer's stand-alone invoices of a month: what each shows and hands back.
#include "declarations/panel_targets.h"
#include "invoices/invoice_lists.h"
#include "tests/searches/search_fixture.h"

#include <QComboBox>
#include <QLineEdit>

using namespace searchtest;
using kztest::control;
using kztest::press;

namespace {

// Seeds five stand-alone invoices and drives two list windows over them. Each test runs a table of
// cases: it registers an action for the named list, makes the call that opens the list, and then
// compares the number that comes back through the reference argument. The action must be
// registered before that call, because it does the choosing and closing, and the result is read as
// soon as the call returns. The starting values 777 and 555 differ from each expected choice, so a
// number left alone can be told from one written.
const QString kUsr = QStringLiteral("63.004.119/0001-52");

class InvoiceLists : public SearchDb {
protected:
    void SetUp() override {
        SearchDb::SetUp();
        // The clock is pinned for the whole test, so nothing depends on the real date; TearDown
        // has to release it again.
        kztest::setNow(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
        insert("cadtrn04", {"prf_cod", q(kPrf), "usr_cnpj", q(kUsr), "usr_rsocial", q("CONSTRUTORA EMISSORA LTDA")});
        // Control numbers 120, 95 and 130; another month and another taxpayer beside them.
        addInvoice(kUsr, 2026, 4, 120, 7, "TOMADOR B", "1500.50", 12);
        // This row goes in after 120 but must be listed first, so insertion order cannot pass for
        // control-number order.
        addInvoice(kUsr, 2026, 4, 95, 1200, "TOMADOR A", "80.00", 3);
        addInvoice(kUsr, 2026, 4, 130, 8, "TOMADOR C", "0.00", 0);
        // If the month were ignored, number 90 would become the first line.
        addInvoice(kUsr, 2026, 3, 90, 6, "OUTRO MES", "1.00", 1);
        // If the taxpayer were ignored, number 96 would fall between 95 and 120 and shift the row
        // picked below.
        addInvoice("11.222.333/0001-81", 2026, 4, 96, 5, "OUTRO CONTRIBUINTE", "1.00", 1);
    }
    void TearDown() override {
        kztest::resetClock();
        SearchDb::TearDown();
    }
    static void addInvoice(const QString& usr, int year, int month, int ctr, int num, const char* taker, const char* value,
                           int day) {
        insert("dectrn07", {"prf_cod", q(kPrf), "usr_cnpj", q(usr), "cpt_ano", QString::number(year), "cpt_mes",
                            QString::number(month), "nf_ctr", QString::number(ctr), "nf_num", QString::number(num),
                            "nf_rsocial", q(taker), "nf_val", value, "nf_dia", QString::number(day)});
    }
};

TEST_F(InvoiceLists, TheControlNumberListShowsTheMonthInOrderAndHandsBackTheControlNumber) {
    struct Case {
        const char* what;
        int16_t year;
        std::function<void(kz::ListWindow&)> act;
        int32_t result;
    };
    const Case cases[] = {
        {"the second line chosen", 2026,
         [](kz::ListWindow& w) {
             EXPECT_EQ(w.windowTitle(), "Declaração/Pesquisa de NF Avulsas");
             EXPECT_EQ(kztest::gridCaptions(w), (QStringList{"N/Controle", "N/N.Fiscal", "Dia", "Vr.Total Serviços",
                                                             "Razão Social", "CNPJ/CPF"}));
             EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"00000095", "00000120", "00000130"}));
             EXPECT_EQ(kztest::gridColumn(w, 3), (QStringList{"80.00", "1,500.50", "0.00"}));
             // This list repeats the issuer's registered name from cadtrn04 on each line, not the
             // invoice's taker; the other list shows the takers in the same column.
             EXPECT_EQ(kztest::gridColumn(w, 4), QStringList(3, "CONSTRUTORA EMISSORA LTDA"));
             EXPECT_EQ(kztest::gridColumn(w, 5), QStringList(3, kUsr));
             EXPECT_EQ(control<QLineEdit>(w, "edtKZA190")->text(), kUsr);
             EXPECT_EQ(control<QComboBox>(w, "cmbKZA342")->currentText(), "2026");
             EXPECT_EQ(control<QComboBox>(w, "cmbKZA343")->currentText(), "04");
             // Rows count from 0, so row 1 is the second line, control number 120.
             w.grid()->SetCurrentCell(1, 0);
             press(w, "Btn_enter");
         },
         120},
        {"closed without a choice: the caller's number", 2026, [](kz::ListWindow& w) { press(w, "Btn_cancel"); }, 777},
        {"a year without invoices: empty, Confirmar gives 0", 2004,
         [](kz::ListWindow& w) {
             // Confirming with no rows overwrites the caller's 777 with 0, whereas cancelling
             // leaves 777 in place.
             EXPECT_EQ(w.grid()->Rows(), 0);
             EXPECT_EQ(control<QComboBox>(w, "cmbKZA342")->currentIndex(), -1);
             press(w, "Btn_enter");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::whenListShown("WDECWKP17", c.act);
        int32_t ctr = 777;
        // By name, as the competence panel opens it.
        EXPECT_TRUE(paneltargets::CallByName<paneltargets::InvoiceList>(QStringLiteral("WDECWKP17"), kPrf, kUsr, c.year,
                                                                         int16_t(4), ctr));
        EXPECT_EQ(ctr, c.result);
    }
}

TEST_F(InvoiceLists, TheInvoiceNumberListShowsEachTakerAndHandsBackTheInvoiceNumber) {
    struct Case {
        const char* what;
        std::function<void(kz::ListWindow&)> act;
        int32_t result;
    };
    const Case cases[] = {
        {"the first line: invoice number 1200 of control number 95",
         [](kz::ListWindow& w) {
             EXPECT_EQ(w.windowTitle(), "Declaração/Pesquisa de NF Avulsa");
             // The lines still follow control numbers 95, 120 and 130, so invoice number 1200
             // stands before 7 and 8.
             EXPECT_EQ(kztest::gridColumn(w, 0), (QStringList{"001200", "000007", "000008"}));
             EXPECT_EQ(kztest::gridColumn(w, 4), (QStringList{"TOMADOR A", "TOMADOR B", "TOMADOR C"}));
             w.grid()->SetCurrentCell(0, 0);
             press(w, "Btn_enter");
         },
         1200},
        {"closed without a choice: 0 whatever was passed", [](kz::ListWindow& w) { press(w, "Btn_cancel"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::whenListShown("WKZ0134", c.act);
        // A start other than 0 proves that cancelling here really writes 0, unlike the first list,
        // which keeps the caller's number.
        int32_t result = 555;
        WKZ0134::KZObjDsp(kPrf, kUsr, 2026, 4, result);
        EXPECT_EQ(result, c.result);
    }
}

}  // namespace
