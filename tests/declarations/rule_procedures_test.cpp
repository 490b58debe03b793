// The rule procedures that the declaration and invoice windows ask while a row is entered.
#include "declarations/rule_procedures.h"
#include "runtime/db/kz_db.h"
#include "tests/harness/kztest.h"

using kztest::exec;
using kztest::queryValue;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString kUsr = QStringLiteral("11.222.333/0001-81");
const QString kUsr2 = QStringLiteral("529.982.247-25");

class RuleProcedures : public kztest::DbTest {
protected:
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
};

// Needs no database, hence a plain TEST. The date and the flag are separate results: 2025-02-29
// yields the usable date 2025-03-01 with found 0, so a caller has to go by the flag and not by
// whether the date is empty.
TEST(DayOfCompetence, TheDateAndWhetherItLiesInTheMonth) {
    struct Case {
        int year, month, day;
        const char* date;  // "yyyy-mm-dd", "" for the empty date
        int found;
    };
    // February 29 of a common year is the one overflow that still yields a date; February 30 and
    // the 31st of a 30-day month give the empty date. Years 5 and 45 are expanded to 2005 and
    // 1945, and since the resulting year differs from the one passed, found is 0.
    const Case cases[] = {
        {2026, 3, 15, "2026-03-15", 1},
        {2026, 1, 31, "2026-01-31", 1},
        {2024, 2, 29, "2024-02-29", 1},  // leap year
        {2000, 2, 29, "2000-02-29", 1},  // leap by the 400 rule
        {2025, 2, 29, "2025-03-01", 0},  // common year: rolls over, refused
        {2100, 2, 29, "2100-03-01", 0},  // not leap by the 100 rule
        {2026, 2, 30, "", 0},
        {2026, 4, 31, "", 0},
        {2026, 11, 31, "", 0},
        {2026, 12, 31, "2026-12-31", 1},
        {2026, 3, 0, "", 0},
        {2026, 3, -4, "", 0},
        {2026, 3, 32, "", 0},
        {2026, 0, 10, "", 0},
        {2026, 13, 10, "", 0},
        {5, 3, 10, "2005-03-10", 0},   // a short year is another year
        {45, 3, 10, "1945-03-10", 0},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that no case expects, so a path that leaves one of them
        // unwritten fails, including the cases whose expected date is empty.
        kz::Date date = *kz::Date::fromYmd(1999, 9, 9);
        int16_t found = -1;
        PDECPRC02(int16_t(c.year), int16_t(c.month), int16_t(c.day), date, found);
        const QString label = QString("%1-%2-%3").arg(c.year).arg(c.month).arg(c.day);
        EXPECT_EQ(date.isEmpty() ? QString() : date.toIsoText(), QString::fromLatin1(c.date)) << label.toStdString();
        EXPECT_EQ(found, c.found) << label.toStdString();
    }
}

TEST(MoneyCopy, TheCopyTakesTheValueExactly) {
    const kz::Money value = *kz::Money::fromText("1234567.89");
    // Starts at another amount, so the comparison holds only if the call overwrites it.
    kz::Money copy = *kz::Money::fromText("5");
    PDECPRC03(value, copy);
    EXPECT_EQ(copy, value);
}

TEST_F(RuleProcedures, TheFormRecordsItsCompetenceAndTheCallCommitsEvenWithoutAForm) {
    // Control number 700 exists for both taxpayers, and 701 already has a competence. An update
    // that ignored the taxpayer would change the second 700, and one that ignored the control
    // number would change 701.
    exec(QString("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, cfc_ano, cfc_mes) VALUES "
                 "('%1', '%2', 700, 0, 0), ('%1', '%2', 701, 2025, 7), ('%1', '%3', 700, 0, 0)")
             .arg(kPrf, kUsr, kUsr2));
    PDECPRC04(kPrf, kUsr, 700, 2026, 3);
    // Seen from outside the program's connection: committed; only the taxpayer's form changed.
    EXPECT_EQ(queryValue(QString("SELECT cfc_ano || '/' || cfc_mes FROM frmtrn02 WHERE usr_cnpj = '%1' AND cfc_ctr = 700").arg(kUsr)),
              "2026/3");
    EXPECT_EQ(queryValue(QString("SELECT cfc_ano || '/' || cfc_mes FROM frmtrn02 WHERE usr_cnpj = '%1'").arg(kUsr2)), "0/0");
    EXPECT_EQ(queryValue(QString("SELECT cfc_ano || '/' || cfc_mes FROM frmtrn02 WHERE cfc_ctr = 701")), "2025/7");

    // A deleted declaration gives the form back its empty competence.
    PDECPRC04(kPrf, kUsr, 701, 0, 0);
    EXPECT_EQ(queryValue(QString("SELECT cfc_ano || '/' || cfc_mes FROM frmtrn02 WHERE cfc_ctr = 701")), "0/0");

    // A control number the taxpayer does not hold changes nothing, and what the program's
    // connection had pending is committed all the same.
    kz::Stmt pending(QStringLiteral("TEST"), QStringLiteral("TPENDING"));
    pending.declare(true, QStringLiteral("UPDATE frmtrn02 SET cfc_mes = 9 WHERE usr_cnpj = ?"));
    pending.setText(1, kUsr2);
    pending.execute();
    pending.release();
    PDECPRC04(kPrf, kUsr, 999, 2026, 4);
    EXPECT_EQ(queryValue(QString("SELECT cfc_mes FROM frmtrn02 WHERE usr_cnpj = '%1'").arg(kUsr2)), "9");
    // The one form in 2026 is 700 from the first call. Had the call for 999 created a form or
    // altered another one, the count would be higher.
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM frmtrn02 WHERE cfc_ano = 2026"), 1);
}

// The answer is 1 only if the taxpayer's form exists, has a competence recorded and that
// competence differs from the one asked. Form 11 holds 2026/3, so asking 2026/4 gives 1 and asking
// 2026/3 gives 0; form 10 holds 0/0 and gives 0.
TEST_F(RuleProcedures, AConjugatedFormIsReportedOnlyWhenRecordedForAnotherCompetence) {
    exec(QString("INSERT INTO frmtrn04 (prf_cod, usr_cnpj, cfc1_ctr, cfc1_ano, cfc1_mes) VALUES "
                 "('%1', '%2', 10, 0, 0), ('%1', '%2', 11, 2026, 3), ('%1', '%3', 12, 2026, 5)")
             .arg(kPrf, kUsr, kUsr2));
    struct Case {
        const char* name;
        const QString& usr;
        int ctr, year, month, found;
    };
    // A 0/0 in the question gets no special treatment: it differs from the recorded 2026/3 and is
    // reported. Form 12 holds 2026/5, so it would be reported too if the lookup ignored its
    // taxpayer.
    const Case cases[] = {
        {"never recorded", kUsr, 10, 2026, 3, 0},
        {"same competence", kUsr, 11, 2026, 3, 0},
        {"same year, another month", kUsr, 11, 2026, 4, 1},
        {"another year, same month", kUsr, 11, 2025, 3, 1},
        {"deleted row's 0/0", kUsr, 11, 0, 0, 1},
        {"missing form", kUsr, 99, 2026, 3, 0},
        {"another taxpayer's form", kUsr, 12, 2026, 3, 0},
    };
    for (const Case& c : cases) {
        int16_t found = -1;
        PDECPRC04C(kPrf, c.usr, c.ctr, int16_t(c.year), int16_t(c.month), found);
        EXPECT_EQ(found, c.found) << c.name;
    }
}

// Declarations are stored by year and month, so just those two parts of the date decide: February
// 1 and 28 find the same row. A row counts only with dnm_canc 'NAO', which is why March, though
// present, gives 0.
TEST_F(RuleProcedures, AValidNoMovementDeclarationIsFoundForAnyDayOfItsMonth) {
    exec(QString("INSERT INTO dectrn04 (prf_cod, usr_cnpj, dnm_ano, dnm_mes, dnm_canc) VALUES "
                 "('%1', '%2', 2026, 2, 'NAO'), ('%1', '%2', 2026, 3, 'SIM'), ('%1', '%3', 2026, 4, 'NAO')")
             .arg(kPrf, kUsr, kUsr2));
    struct Case {
        const char* name;
        kz::Date date;
        int found;
    };
    const Case cases[] = {
        {"first day", *kz::Date::fromYmd(2026, 2, 1), 1},
        {"last day", *kz::Date::fromYmd(2026, 2, 28), 1},
        {"cancelled one", *kz::Date::fromYmd(2026, 3, 10), 0},
        {"another taxpayer's", *kz::Date::fromYmd(2026, 4, 10), 0},
        {"another year", *kz::Date::fromYmd(2025, 2, 10), 0},
        {"empty date", kz::Date::empty(), 0},
    };
    for (const Case& c : cases) {
        int16_t found = -1;
        PDECPRC06(kPrf, kUsr, c.date, found);
        EXPECT_EQ(found, c.found) << c.name;
    }
}

// PDECPRC09 takes no taxpayer: it looks at the declarations of a control number across the whole
// prf_cod and answers 1 as soon as one has a competence other than that asked. Number 500 is
// declared for 2026/3, so 2026/3 gives 0 and 2026/4 gives 1.
TEST_F(RuleProcedures, AControlNumberDeclaredElsewhereInTheMunicipalityIsFound) {
    exec(QString("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr) VALUES "
                 "('%1', '%2', 2026, 3, 500), ('%1', '%3', 2026, 5, 501), ('%1', '%2', 2026, 3, 501), "
                 "('98.765.432/0001-98', '%2', 2026, 1, 502)")
             .arg(kPrf, kUsr, kUsr2));
    struct Case {
        const char* name;
        int ctr, year, month, found;
    };
    // Number 502 is declared for 2026/1, which differs from the 2026/3 asked, so only the prf_cod
    // condition keeps its answer at 0.
    const Case cases[] = {
        {"own competence only", 500, 2026, 3, 0},
        {"another competence", 500, 2026, 4, 1},
        {"0/0 finds any declaration", 500, 0, 0, 1},
        // The other taxpayer's row comes after the matching one: the walk goes on past it.
        {"another taxpayer's competence", 501, 2026, 3, 1},
        {"nowhere", 777, 2026, 3, 0},
        {"another municipality's", 502, 2026, 3, 0},
    };
    for (const Case& c : cases) {
        int16_t found = -1;
        PDECPRC09(kPrf, c.ctr, int16_t(c.year), int16_t(c.month), found);
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST_F(RuleProcedures, TheFirstThreeServiceItemsByCode) {
    // 70 letters and two trailing blanks; the name is expected back as exactly 60 letters, so it
    // is cut to that length. The blank stored after "Análise de sistemas" is trimmed as well.
    const QString longName = QString(70, QLatin1Char('N')) + "  ";
    exec(QString("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq, leg_orig) VALUES "
                 "('%1', '01.01', 'Análise de sistemas ', 2.5, 'NAO'), ('%1', '07.02', '%2', 5.0, 'SIM'), "
                 "('%1', '14.01', 'Conserto', 3.0, 'NAO'), ('%1', '17.01', 'Assessoria', 4.0, 'NAO')")
             .arg(kPrf, longName));
    struct Result {
        QString code[3], name[3], origin[3];
        kz::Money rate[3];
    };
    // Fills all twelve outputs with leftovers before the call, so a slot the procedure skips shows
    // up as "old" or 9.99 instead of its default.
    auto call = [](const QString& usr) {
        Result r;
        for (int n = 0; n < 3; ++n) {
            r.code[n] = r.name[n] = r.origin[n] = QStringLiteral("old");
            r.rate[n] = *kz::Money::fromText("9.99");
        }
        // The arguments are grouped by field, not by item: three codes, then three names, three
        // rates and three origins. Several groups have the same type, so a swapped order would
        // still compile.
        PDECPRC28A(kPrf, usr, r.code[0], r.code[1], r.code[2], r.name[0], r.name[1], r.name[2], r.rate[0], r.rate[1],
                   r.rate[2], r.origin[0], r.origin[1], r.origin[2]);
        return r;
    };

    // No items: every slot at its default.
    Result none = call(kUsr);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(none.code[n], "");
        EXPECT_EQ(none.name[n], "");
        EXPECT_EQ(none.rate[n], kz::Money());
        // The default origin is "SIM", not empty, so by itself it does not tell an unused slot
        // from a filled one; the empty code does.
        EXPECT_EQ(none.origin[n], "SIM");
    }

    // Five items, inserted out of order: the three lowest codes. One of them (03.05) is missing
    // from the service list.
    exec(QString("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '17.01'), ('%1', '%2', '07.02'), "
                 "('%1', '%2', '14.01'), ('%1', '%2', '03.05'), ('%1', '%2', '01.01')")
             .arg(kPrf, kUsr));
    Result five = call(kUsr);
    EXPECT_EQ(five.code[0], "01.01");
    EXPECT_EQ(five.name[0], "Análise de sistemas");
    EXPECT_EQ(five.rate[0], *kz::Money::fromText("2.5"));
    EXPECT_EQ(five.origin[0], "NAO");
    // An item missing from the service list still takes its place in code order. It keeps its code
    // and gets the default name, rate and origin, and 07.02 moves to the third slot, leaving out
    // 14.01 and 17.01.
    EXPECT_EQ(five.code[1], "03.05");
    EXPECT_EQ(five.name[1], "");
    EXPECT_EQ(five.rate[1], kz::Money());
    EXPECT_EQ(five.origin[1], "SIM");
    EXPECT_EQ(five.code[2], "07.02");
    EXPECT_EQ(five.name[2], QString(60, QLatin1Char('N')));
    EXPECT_EQ(five.rate[2], *kz::Money::fromText("5"));
    // This "SIM" is read from the list but equals the default; the "NAO" of 01.01 is the value
    // that shows the origin really comes from the service list.
    EXPECT_EQ(five.origin[2], "SIM");

    // One item: the other two slots at their defaults, not the caller's old values.
    exec(QString("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '14.01')").arg(kPrf, kUsr2));
    Result one = call(kUsr2);
    EXPECT_EQ(one.code[0], "14.01");
    EXPECT_EQ(one.rate[0], *kz::Money::fromText("3"));
    // The joined text is empty only if all four strings are, so one check covers both unused
    // slots.
    EXPECT_EQ(one.code[1] + one.code[2] + one.name[1] + one.name[2], "");
    EXPECT_EQ(one.origin[2], "SIM");
}

}  // namespace
