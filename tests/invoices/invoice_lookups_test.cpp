// The pending-invoice check of the main menu's invoice entry and the taker's withholding flag.
#include "invoices/invoice_lookups.h"
#include "tests/menu/menu_fixture.h"

using kztest::exec;
using menutest::kPrf;
using menutest::kPrf2;

namespace {

// Checks two lookups that answer through reference arguments, PDECPRC31 for the pending invoice
// and PDECPRC29 for a taker's flag. Each call starts from marker values, so the tests see both
// what a hit writes and that a miss leaves the caller's values alone. The first test empties the
// tables and inserts its own invoices for each case, while the second reads one shared set of
// takers.
struct Invoice {
    const char* prf;
    const char* usr;
    int year, month, ctr;
    const char* printed;    // nf_imp
    const char* cancelled;  // nf_canc
};

// Each arg call fills the lowest-numbered markers still left, so the calls must stay in column
// order: the two codes, the three numbers, then the two flags.
void add(const Invoice& i) {
    exec(QStringLiteral("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_imp, nf_canc) "
                        "VALUES ('%1', '%2', %3, %4, %5, '%6', '%7')")
             .arg(QString::fromLatin1(i.prf), QString::fromLatin1(i.usr))
             .arg(i.year)
             .arg(i.month)
             .arg(i.ctr)
             .arg(QString::fromLatin1(i.printed), QString::fromLatin1(i.cancelled)));
}

class InvoiceLookups : public menutest::MenuDb {};

TEST_F(InvoiceLookups, ThePendingInvoiceIsTheFirstUnprintedUncancelledOneOfTheMunicipality) {
    const char* prf = "12.345.678/0001-95";
    const char* other = "98.765.432/0001-98";
    struct Case {
        const char* name;
        std::vector<Invoice> invoices;
        const char* expected;  // "usr year/month ctr", or "" when none is pending
    };
    // Where a case holds two invoices, the expected one is inserted second, so returning the first
    // row stored would fail. Together they fix the order: taxpayer code, then year and month, then
    // control number. December 2025 comes before March 2026 although 12 is greater than 3, so the
    // year must be compared first.
    const Case cases[] = {
        {"none", {}, ""},
        {"one unprinted", {{prf, "11.222.333/0001-81", 2026, 3, 7, "NAO", ""}}, "11.222.333/0001-81 2026/3 7"},
        {"blank printed flag", {{prf, "11.222.333/0001-81", 2026, 3, 7, "   ", "NAO"}}, "11.222.333/0001-81 2026/3 7"},
        {"printed", {{prf, "11.222.333/0001-81", 2026, 3, 7, "SIM", "NAO"}}, ""},
        {"cancelled, never printed", {{prf, "11.222.333/0001-81", 2026, 3, 7, "NAO", "SIM"}}, ""},
        {"cancelled beside a pending one",
         {{prf, "11.222.333/0001-81", 2026, 1, 3, "NAO", "SIM"}, {prf, "11.222.333/0001-81", 2026, 3, 8, "NAO", "NAO"}},
         "11.222.333/0001-81 2026/3 8"},
        {"two months of one taxpayer: the older wins",
         {{prf, "11.222.333/0001-81", 2026, 3, 5, "NAO", ""}, {prf, "11.222.333/0001-81", 2025, 12, 9, "NAO", ""}},
         "11.222.333/0001-81 2025/12 9"},
        {"the lower taxpayer code wins over the older month",
         {{prf, "529.982.247-25", 2025, 1, 2, "NAO", ""}, {prf, "11.222.333/0001-81", 2026, 3, 8, "NAO", ""}},
         "11.222.333/0001-81 2026/3 8"},
        {"one month: the lower control number wins",
         {{prf, "11.222.333/0001-81", 2026, 3, 12, "NAO", ""}, {prf, "11.222.333/0001-81", 2026, 3, 4, "", ""}},
         "11.222.333/0001-81 2026/3 4"},
        {"another municipality's invoice is never seen", {{other, "11.222.333/0001-81", 2026, 3, 7, "NAO", ""}}, ""},
    };
    for (const Case& c : cases) {
        kzdatadc_mod::EndDatabaseLibrary();  // the reads' open transaction would hold the tables
        kztest::truncateAll();
        for (const Invoice& i : c.invoices) add(i);
        // Twice in one run: the second call reuses the declared statement and answers the same.
        for (int call = 0; call < 2; ++call) {
            // The lookup must set this to 0 on a miss. Left at -1 it would count as found, and the
            // text built below would be "caller -2/-3 -4" instead of the expected empty one.
            int16_t found = -1;
            QString usr = "caller";
            int16_t year = -2, month = -3;
            int32_t ctr = -4;
            PDECPRC31(kPrf, found, usr, year, month, ctr);
            const QString got = found ? QString("%1 %2/%3 %4").arg(usr).arg(year).arg(month).arg(ctr) : QString();
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.name;
            if (!found) {
                // On a miss the four key values must come back exactly as passed in, so a caller
                // may not take them as an answer without testing found.
                EXPECT_EQ(QString("%1 %2/%3 %4").arg(usr).arg(year).arg(month).arg(ctr), "caller -2/-3 -4") << c.name;
            }
        }
    }
}

TEST_F(InvoiceLookups, TheTakersWithholdingFlagComesFromItsSubstituteFlag) {
    // The same code layout is stored under two municipalities: %1 owns the first two takers and %2
    // the third, which a lookup for kPrf must not find.
    exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_substr) VALUES "
                        "('%1', '11.222.333/0001-81', 'SIM'), ('%1', '529.982.247-25', '   '), ('%2', '33.444.555/0001-81', 'SIM')")
             .arg(kPrf, kPrf2));
    // Three outcomes are told apart: a stored flag, an empty text for a taker whose flag is blank,
    // and "before" when no row matches.
    struct Case {
        const char* taker;
        const char* expected;
    };
    const Case cases[] = {
        {"11.222.333/0001-81", "SIM"},
        {"529.982.247-25", ""},              // blank: the invoice takes it as "NAO"
        {"33.444.555/0001-81", "before"},    // another municipality's taker
        {"11222333000181", "before"},        // stored codes are masked
        {"99.999.999/0001-91", "before"},    // no such taker: the caller's value stays
    };
    for (const Case& c : cases) {
        // Set anew for each case, otherwise a miss would show the flag of the case before it.
        QString flag = "before";
        PDECPRC29(kPrf, QString::fromLatin1(c.taker), flag);
        EXPECT_EQ(flag, QString::fromLatin1(c.expected)) << c.taker;
    }
}

}  // namespace
