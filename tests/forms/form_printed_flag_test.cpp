// The marking of printed forms on PostgreSQL: the range of one taxpayer's forms, both ends
// included, and nothing beyond it, even where another taxpayer or municipality holds the same
// control numbers.
#include "forms/form_printed_flag.h"
#include "tests/printprograms/form_print_fixture.h"

using namespace formtest;

namespace {

using FormMarking = FormDb;

// Forms 1, 5, 7 and 9 of taxpayer A, 5 and 7 of B, and A's 5 in another municipality; each call
// runs on what the calls before it left.
TEST_F(FormMarking, RangesOfOneTaxpayer) {
    for (int control : {1, 5, 7, 9}) addForm({kA, control, 1, "2024-01-15", "SIM"});
    addForm({kB, 5, 1, "2024-01-15", "SIM"});
    addForm({kB, 7, 1, "2024-01-15", "SIM"});
    addForm({kA, 5, 1, "2024-01-15", "SIM", QString(), kOtherPrf});
    const auto flags = [] {
        return kztest::queryValue(
            QStringLiteral("SELECT string_agg(CASE usr_cnpj WHEN '%1' THEN 'A' ELSE 'B' END || cfc_ctr || ':' || cfc_imp, "
                           "' ' ORDER BY usr_cnpj, cfc_ctr) FROM frmtrn02 WHERE prf_cod = '%2'")
                .arg(kA, kPrf));
    };
    struct Case { const char* what; QString taxpayer; int first, last; QString value; QString expected; };
    const Case cases[] = {
        {"first and last equal", kA, 5, 5, "NAO", "A1:SIM A5:NAO A7:SIM A9:SIM B5:SIM B7:SIM"},
        {"a release from a number on", kA, 6, 99999999, "NAO", "A1:SIM A5:NAO A7:NAO A9:NAO B5:SIM B7:SIM"},
        {"first above last", kA, 9, 1, "SIM", "A1:SIM A5:NAO A7:NAO A9:NAO B5:SIM B7:SIM"},
        {"the other taxpayer", kB, 0, 99999999, "NAO", "A1:SIM A5:NAO A7:NAO A9:NAO B5:NAO B7:NAO"},
        {"a blank taxpayer", "", 0, 99999999, "SIM", "A1:SIM A5:NAO A7:NAO A9:NAO B5:NAO B7:NAO"},
        {"printed one by one", kA, 7, 7, "SIM", "A1:SIM A5:NAO A7:SIM A9:NAO B5:NAO B7:NAO"},
        {"the value it already holds", kA, 7, 7, "SIM", "A1:SIM A5:NAO A7:SIM A9:NAO B5:NAO B7:NAO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PFRMPRC03(kPrf, c.taxpayer, c.first, c.last, c.value);
        EXPECT_EQ(flags(), c.expected);
    }
    EXPECT_EQ(kztest::queryValue(QStringLiteral("SELECT cfc_imp FROM frmtrn02 WHERE prf_cod = '%1'").arg(kOtherPrf)),
              QStringLiteral("SIM"));
}

}  // namespace
