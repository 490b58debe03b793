// The preparation of the items of an item-based declaration before its window opens: the fixed
// banking services of a financial institution, one item per activity of a taxpayer who issues
// no invoices.
#include "declarations/panel_targets.h"
#include "declarations/item_preparation.h"
#include "runtime/db/kz_stmt.h"
#include "tests/declarations/item_fixture.h"

using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace itemtest;

namespace {

class BankingServices : public ItemDb {};

TEST_F(BankingServices, WithoutActivitiesThe29ServicesComeAtRateZeroAndNoHeader) {
    addTaxpayer(kBank, "Banco Vale Verde SA");
    PDECPRC17(kPrf, kBank, 2026, 3, 1);

    const QStringList items = storedItems(kBank, 2026, 3);  // read from another connection: committed
    ASSERT_EQ(items.size(), 29);
    EXPECT_EQ(items.first(), "1|Abertura de Contas em Geral|0.00|0|0.0|0");
    EXPECT_EQ(items.last(), "29|Outros Serviços|0.00|0|0.0|0");
    // The longest description fills the column exactly.
    EXPECT_EQ(PDECPRC17::Service(9).size(), 80);
    EXPECT_EQ(items[8].section('|', 1, 1), PDECPRC17::Service(9));
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn02a"), 0);
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn02a1 WHERE spf_cnae <> 0 OR spf_num <> 1"), 0);
}

TEST_F(BankingServices, RunAgainRenewsDescriptionAndRateKeepsAmountsAndRestoresADeletedItem) {
    addTaxpayer(kBank, "Banco Vale Verde SA");
    addService("0102", "Outra atividade", "5.0");
    addService("0101", "Atividade bancária", "2.5");
    addActivity(kBank, "0102");
    addActivity(kBank, "0101");  // the lowest code gives the rate of every service
    PDECPRC17(kPrf, kBank, 2026, 3, 1);
    EXPECT_EQ(queryValue("SELECT string_agg(DISTINCT spf_itema::text, ',') FROM dectrn02a1"), "2.5");

    // The clerk's work between two openings of the window.
    exec("UPDATE dectrn02a1 SET spf_itemd = 'Mudado', spf_itemv = 100.50, spf_itemq = 3, spf_cnae = 7 WHERE spf_item = 5");
    exec("DELETE FROM dectrn02a1 WHERE spf_item = 7");
    addItem(kBank, 2026, 3, 30, "Serviço a mais", "10.00", 2, "9.0");
    exec("UPDATE cadtrn12 SET leg_aliq = 3.5 WHERE leg_cod = '0101'");
    // Another month of the same taxpayer is no part of it.
    addItem(kBank, 2026, 4, 5, "Abril", "1.00", 1, "1.0");

    PDECPRC17(kPrf, kBank, 2026, 3, 1);
    const QStringList items = storedItems(kBank, 2026, 3);
    ASSERT_EQ(items.size(), 30);
    EXPECT_EQ(items[4], "5|Agenciamento de publicidade e propaganda|100.50|3|3.5|7");
    EXPECT_EQ(items[6], "7|Agenciamento, corretagem ou intermediação de bens móveis ou imóveis|0.00|0|3.5|0");
    EXPECT_EQ(items[29], "30|Serviço a mais|10.00|2|9.0|0");
    EXPECT_EQ(storedItems(kBank, 2026, 4), QStringList{"5|Abril|1.00|1|1.0|0"});
}

TEST_F(BankingServices, ThePanelReachesBothProceduresByName) {
    addTaxpayer(kBank, "Banco Vale Verde SA");
    QString prf = kPrf, usr = kBank;
    int16_t ano = 2026, mes = 3, num = 1;
    EXPECT_TRUE(paneltargets::CallByName<paneltargets::ItemPreparation>("PDECPRC17", prf, usr, ano, mes, num));
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn02a1"), 29);
    EXPECT_TRUE(paneltargets::CallByName<paneltargets::ItemPreparation>("PDECPRC17A", prf, usr, ano, mes, num));
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());
}

class ActivityItems : public ItemDb {};

TEST_F(ActivityItems, OneItemPerActivityByCodeExistingItemsKept) {
    const QString taxpayer = QStringLiteral("529.982.247-25");
    addTaxpayer(taxpayer, "Ana Ribeiro");
    const QString longName = QString(79, QLatin1Char('x')) + QStringLiteral("çYZ");
    addService("0701", "Engenharia", "3.0");
    addService("0801", longName, "2.5");
    addActivity(taxpayer, "0801");
    addActivity(taxpayer, "0701");
    addActivity(taxpayer, "0999");  // no row in the service list: empty name, rate 0
    // Item 2 is there already, with another activity's values: it stays as it is.
    addItem(taxpayer, 2026, 3, 2, "Já declarado", "7.00", 4, "1.0", 123);

    PDECPRC17A(kPrf, taxpayer, 2026, 3, 1);

    EXPECT_EQ(storedItems(taxpayer, 2026, 3),
              (QStringList{"1|Engenharia|0.00|0|3.0|0", "2|Já declarado|7.00|4|1.0|123", "3||0.00|0|0.0|0"}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn02a"), 0);

    // Without the existing item the long name is cut at 80 characters.
    exec("DELETE FROM dectrn02a1");
    PDECPRC17A(kPrf, taxpayer, 2026, 3, 1);
    EXPECT_EQ(queryValue("SELECT spf_itemd FROM dectrn02a1 WHERE spf_item = 2"), longName.left(80));
}

TEST_F(ActivityItems, WithoutActivitiesNothingIsCreatedAndThePendingWorkIsCommitted) {
    addTaxpayer(kBank, "Banco Vale Verde SA");
    // A write of the program still pending on the shared connection.
    kz::Stmt pending(QStringLiteral("TEST"), QStringLiteral("X00001"));
    pending.declare(true, QStringLiteral("UPDATE cadtrn04 SET usr_rsocial = 'Renomeado' WHERE usr_cnpj = ?"));
    pending.setText(1, kBank).execute();
    EXPECT_EQ(queryValue("SELECT usr_rsocial FROM cadtrn04"), "Banco Vale Verde SA");

    PDECPRC17A(kPrf, kBank, 2026, 3, 1);
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn02a1"), 0);
    EXPECT_EQ(queryValue("SELECT usr_rsocial FROM cadtrn04"), "Renomeado");
}

// A closed month's declaration takes no change: neither procedure renews or adds an item there,
// while the same call on an open month does.
class ClosedMonth : public ItemDb {};

TEST_F(ClosedMonth, NeitherProcedureWritesAnItem) {
    addTaxpayer(kBank, "Banco Vale Verde SA");
    addService("0101", "Atividade bancária", "2.5");
    addService("0102", "Outra atividade", "5.0");
    addActivity(kBank, "0101");
    addActivity(kBank, "0102");
    addMonth(2026, 2, "SIM");
    addMonth(2026, 3, "NAO");
    struct Case {
        const char* procedure;
        void (*run)(int16_t month);
    };
    const Case cases[] = {
        {"PDECPRC17", [](int16_t month) { PDECPRC17(kPrf, kBank, 2026, month, 1); }},
        {"PDECPRC17A", [](int16_t month) { PDECPRC17A(kPrf, kBank, 2026, month, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        exec("DELETE FROM dectrn02a1");
        for (int month : {2, 3}) addItem(kBank, 2026, month, 1, "Declarado antes", "10.00", 2, "9.0");
        c.run(2);
        EXPECT_EQ(storedItems(kBank, 2026, 2).join(" / ").toStdString(), "1|Declarado antes|10.00|2|9.0|0");
        c.run(3);
        EXPECT_GT(storedItems(kBank, 2026, 3).size(), 1);
    }
}

}  // namespace
