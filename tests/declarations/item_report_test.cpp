// The printout of an item-based declaration, rendered to PDF from its preview and read back as
// text: the header's names and month, the items with their recomputed totals and taxes, the
// totals line and where the page breaks put it.
#include "declarations/item_declaration_report.h"
#include "runtime/app/kz_pp_var.h"
#include "tests/declarations/item_fixture.h"
#include "tests/harness/preview_pages.h"

using kztest::exec;
using kztest::matchingLines;
using namespace itemtest;

namespace {

class ItemReport : public ItemDb {
protected:
    void SetUp() override {
        ItemDb::SetUp();
        kztest::setNow(QDateTime(QDate(2026, 4, 2), QTime(9, 30, 5)));
        addTaxpayer(kBank, "Banco Vale Verde SA");
    }
    void TearDown() override {
        kztest::closePreviews();
        ItemDb::TearDown();
    }
    QStringList print09(int month = 3) {
        return kztest::previewPages([&] { RDECRPT09(kPrf, kBank, 2026, int16_t(month), 1); }, m_dir);
    }
    QTemporaryDir m_dir;
};

TEST_F(ItemReport, ItemsPrintWithRecomputedTotalsAndTaxesAndTheSumsOfBoth) {
    addItem(kBank, 2026, 3, 1, "Abertura de contas", "10.10", 3, "5.0");  // tax 1.515: 1.52
    addItem(kBank, 2026, 3, 2, "Custódia", "0.20", 1, "2.5");             // tax 0.005: 0.01
    addItem(kBank, 2026, 3, 3, "Sem movimento", "0.00", 0, "4.0");  // zero amounts print all the same
    addItem(kBank, 2026, 3, 4, "Cobrança", "1234567.89", 2, "3.3");
    addItem(kBank, 2026, 4, 1, "Outro mês", "99.00", 1, "5.0");
    // Stored header totals are not read: the sums are those of the items.
    exec(QStringLiteral("INSERT INTO dectrn02a (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_val, spf_iss) "
                        "VALUES ('%1', '%2', 2026, 3, 1, 1.00, 1.00)")
             .arg(kPrf, kBank));

    const QStringList p = print09();
    ASSERT_EQ(p.size(), 1);
    const QString& page = p[0];
    EXPECT_TRUE(page.contains("DECLARAÇÕES/INSTITUIÇÃO FINANCEIRA"));
    EXPECT_EQ(matchingLines(page, "Prefeitura\\s+12\\.345\\.678/0001-95\\s+PREFEITURA DE VALE VERDE"), 1);
    EXPECT_EQ(matchingLines(page, "Competência\\s+03\\s*/\\s*2026"), 1);
    EXPECT_EQ(matchingLines(page, "Razão Social\\s+BANCO VALE VERDE SA"), 1);
    EXPECT_EQ(matchingLines(page, "Descrição dos Serviços\\s+Qtde\\.\\s+Vr\\.Unitário\\s+Vr\\.Total\\s+Aliq\\.\\s+Vr\\.ISSQN"), 1);
    EXPECT_EQ(matchingLines(page, "Abertura de contas\\s+3\\s+10\\.10\\s+30\\.30\\s+5\\.0\\s+1\\.52\\s*$"), 1);
    EXPECT_EQ(matchingLines(page, "Custódia\\s+1\\s+0\\.20\\s+0\\.20\\s+2\\.5\\s+0\\.01\\s*$"), 1);
    EXPECT_EQ(matchingLines(page, "Sem movimento\\s+0\\s+0\\.00\\s+0\\.00\\s+4\\.0\\s+0\\.00\\s*$"), 1);
    // 2,469,135.78 at 3.3 % = 81,481.48074 -> 81,481.48
    EXPECT_EQ(matchingLines(page, "Cobrança\\s+2\\s+1,234,567\\.89\\s+2,469,135\\.78\\s+3\\.3\\s+81,481\\.48\\s*$"), 1);
    EXPECT_FALSE(page.contains("Outro mês"));
    // The sums of the lines as printed: 1.52 + 0.01 + 81,481.48
    EXPECT_EQ(matchingLines(page, "Total\\s+2,469,166\\.28\\s+81,483\\.01\\s*$"), 1);
    EXPECT_TRUE(page.contains("RdecRpt09"));
    EXPECT_TRUE(page.contains("02/04/26"));
}

TEST_F(ItemReport, TheTotalsLineMovesToANewPageWhenTwoLinesDoNotFit) {
    // Rows stand from y 196 to 1022 (60 lines); the totals line needs two line heights.
    struct Case {
        int items, pages, itemsOnFirst;
    };
    for (const Case c : {Case{0, 1, 0}, Case{58, 1, 58}, Case{59, 2, 59}, Case{60, 2, 60}, Case{61, 2, 60}}) {
        SCOPED_TRACE(c.items);
        exec("DELETE FROM dectrn02a1");
        if (c.items > 0)
            exec(QStringLiteral("INSERT INTO dectrn02a1 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, "
                                "spf_itemd, spf_itemv, spf_itemq, spf_itema) SELECT '%1', '%2', 2026, 3, 1, g, 'Item ' "
                                "|| g, 2.00, 1, 5.0 FROM generate_series(1, %3) g")
                     .arg(kPrf, kBank)
                     .arg(c.items));
        const QStringList p = print09();
        ASSERT_EQ(p.size(), c.pages);
        EXPECT_EQ(matchingLines(p[0], "^\\s*Item \\d+\\s"), c.itemsOnFirst);
        const QString money = QString::number(2 * c.items) + ".00";
        EXPECT_EQ(matchingLines(p.last(), "Total\\s+" + money + "\\s+" + QString::number(c.items / 10.0, 'f', 2) + "\\s*$"), 1);
        for (int i = 0; i < p.size(); ++i) {
            // The full header and the footer on every page, the page number in the header.
            EXPECT_EQ(matchingLines(p[i], "Razão Social\\s+BANCO VALE VERDE SA"), 1);
            EXPECT_EQ(matchingLines(p[i], "Pág\\.\\s+" + QString::number(i + 1)), 1);
            EXPECT_TRUE(p[i].contains("RdecRpt09"));
        }
    }
}

TEST_F(ItemReport, TheSecondReportHasItsOwnTitleAndProgramAndAnUnknownTaxpayerPrintsWithoutNames) {
    const QString other = QStringLiteral("529.982.247-25");  // no taxpayer row
    addItem(other, 2026, 3, 1, "Consultoria", "100.00", 2, "2.0", 6201501);
    const QStringList p =
        kztest::previewPages([&] { RDECRPT18(kPrf, other, 2026, 3, 1); }, m_dir);
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains("DECLARAÇÕES/CONTRIBUINTES QUE NÃO EMITEM NF"));
    EXPECT_TRUE(p[0].contains("RdecRpt18"));
    EXPECT_FALSE(p[0].contains("PREFEITURA DE VALE VERDE"));  // names come from the taxpayer's row
    EXPECT_EQ(matchingLines(p[0], "CNPJ\\s+529\\.982\\.247-25"), 1);
    EXPECT_EQ(matchingLines(p[0], "Consultoria\\s+2\\s+100\\.00\\s+200\\.00\\s+2\\.0\\s+4\\.00\\s*$"), 1);
    EXPECT_FALSE(p[0].contains("6201501"));  // the activity code is not printed
    EXPECT_EQ(matchingLines(p[0], "Total\\s+200\\.00\\s+4\\.00\\s*$"), 1);
}

}  // namespace
