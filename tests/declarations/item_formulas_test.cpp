// A service item's tax, the one every window, printout and payment document takes: to the cent,
// from the exact product of value and rate, as the database keeps the exact tax in a money column.
#include "declarations/item_formulas.h"
#include "tests/harness/kztest.h"

using kz::Money;

namespace {

Money money(const char* text) { return *Money::fromText(QLatin1String(text)); }

class ItemFormulas : public kztest::DbTest {};

TEST_F(ItemFormulas, TheTaxIsTheExactProductRoundedToTheCentHalvesAwayFromZero) {
    struct Case {
        const char *value, *rate, *tax;
    };
    const Case cases[] = {
        {"3000.50", "3.0", "90.02"},        // 90.015: half a cent goes up
        {"800.50", "3.0", "24.02"},         // 24.015
        {"0.20", "2.5", "0.01"},            // 0.005
        {"8.03", "3.3", "0.26"},            // 0.26499: a hair under half a cent goes down
        {"1.97", "3.3", "0.07"},            // 0.06501: a hair over goes up
        {"0.99", "0.5", "0.00"},            // 0.00495: no step to four decimals (0.0050) between
        {"333.33", "2.5", "8.33"},          // 8.33325
        {"1.11", "0.5", "0.01"},            // 0.00555
        {"233.31", "2.0", "4.67"},          // 4.6662
        {"999999999.99", "5.0", "50000000.00"},
        {"9999999999.99", "100", "9999999999.99"},
        {"-0.20", "2.5", "-0.01"},          // below zero the half goes away from zero too
        {"-10.00", "3.5", "-0.35"},
        {"0", "5.0", "0.00"},
        {"100.00", "0.0", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " at " + c.rate);
        const Money tax = itemdecl::itemTax(money(c.value), money(c.rate));
        EXPECT_EQ(tax, money(c.tax));
        // What a money column of the payment documents keeps of the exact tax.
        EXPECT_EQ(kztest::queryValue(QStringLiteral("SELECT CAST(%1::numeric * %2::numeric / 100 AS numeric(12,2))")
                                         .arg(QLatin1String(c.value), QLatin1String(c.rate))),
                  tax.toFixedText().chopped(2));
    }
}

}  // namespace
