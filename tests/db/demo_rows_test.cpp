// The demo rows, loaded the way the run command loads them into a new database: every register
// code is a valid CNPJ or CPF in its masked form, every reference resolves, stored totals agree
// with their items, the counters continue after the rows, and each window finds rows to show.
#include "runtime/db/kz_migrate.h"
#include "runtime/procs/pp_cnpjcpf.h"
#include "tests/harness/kztest.h"

#include <libpq-fe.h>

namespace {

// Builds one database for the whole suite and shares it through the static db. The tests only run
// SELECTs on it, so they can run in any order; one that changed rows would affect those after it.
class DemoRows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Created first because the migration below works through its connection.
        db = new kztest::OwnDatabase;
        // The schema directory is listed before the demo one, whose rows need the tables to exist.
        const auto r = kz::migrate::run(db->conn(), {QStringLiteral(KZ_SOURCE_DIR "/db/schema"),
                                                    QStringLiteral(KZ_SOURCE_DIR "/db/demo")});
        ASSERT_TRUE(r.newDatabase);
        // Without demo rows most of the checks below would mean nothing: a query that looks for
        // bad rows finds none in an empty table.
        ASSERT_FALSE(r.demo.isEmpty());
    }
    // Deletes the database after the last test of the suite and clears the pointer, so nothing is
    // left pointing at the deleted object.
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }
    static QString value(const QString& sql) { return db->value(sql); }
    // Returns the first column of every row as text, with NULL read as "". A failing query records
    // a test failure itself, because the empty list it leaves is just what the orphan and mismatch
    // tests expect and would otherwise pass for success.
    static QStringList values(const QString& sql) {
        PGresult* r = PQexec(db->conn(), sql.toUtf8().constData());
        QStringList out;
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
        else
            ADD_FAILURE() << PQresultErrorMessage(r) << sql.toStdString();
        // Comes after both branches, since a failed result also has to be freed and its error
        // message is read from it.
        PQclear(r);
        return out;
    }
    static kztest::OwnDatabase* db;
};
// The static member needs this definition outside the class; it stays null until SetUpTestSuite
// runs.
kztest::OwnDatabase* DemoRows::db = nullptr;

// Puts each stored code through the program's own validation and masking procedures. A code passes
// when its check succeeds, its length fits its kind and masking it again changes nothing.
TEST_F(DemoRows, EveryCodeIsAValidCnpjOrCpfInItsMaskedForm) {
    // Written as "table.column" and split at the dot below; a new column that holds such a code
    // only needs an entry here.
    const QStringList columns = {
        "admtrn01.prf_cod",  "cadtrn04.usr_cnpj",  "cadtrn05.out_cnpj", "cadtrn04kz.usrkz_cnpj",
        "dectrn07.nf_cnpj",  "dectrn02.out_cnpj",  "dectrn09.out_cnpj", "dectrn03.out_cnpj",
        "dectrn03.usr_cnpj", "dectrn14.out_cnpj",  "dectrn14.usr_cnpj", "frmtrn02.usrkz_cnpj",
        "rectrn01.usr_cnpj", "dectrn08.usr_cnpj",  "dectrn12.usr_cnpj"};
    int checked = 0;
    for (const QString& c : columns) {
        const QString table = c.section('.', 0, 0), column = c.section('.', 1, 1);
        // %1 is filled in twice: "admtrn01.prf_cod" becomes SELECT DISTINCT prf_cod FROM admtrn01
        // WHERE trim(prf_cod) <> ''. Blank and NULL codes are left out, so an optional code may be
        // missing but not malformed.
        for (const QString& code : values(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE trim(%1) <> ''").arg(column, table))) {
            // Adds the column and the code to the message of any failure in this pass of the loop.
            SCOPED_TRACE((c + " " + code).toStdString());
            // Starts at 1 so that a call that left it untouched would count as a failure.
            int16_t invalid = 1;
            QString kind;
            PP_CNPJCPF(code, invalid, kind);
            EXPECT_EQ(invalid, 0);
            // A masked CPF has 11 digits and 3 marks, 14 characters in all; a masked CNPJ has 14
            // digits and 4 marks, 18 in all.
            EXPECT_EQ(code.size(), kind == "CPF" ? 14 : 18);
            QString masked;
            PP_MASKCNPJCPF(code, masked);
            // Catches a code whose digits are valid but whose punctuation differs from what the
            // procedure writes.
            EXPECT_EQ(masked, code);
            ++checked;
        }
    }
    // Guards against passing on too little data: with empty columns the loops would check nothing.
    // A code counts once for each column it appears in.
    EXPECT_GT(checked, 60);
    // A CPF given as a receipt's identity document (type 12) is a valid one too.
    for (const QString& doc : values("SELECT den_doc FROM dectrn08 WHERE den_tpd = 12")) {
        // Only validity is checked for these documents, not their length or mask.
        int16_t invalid = 1;
        QString kind;
        PP_CNPJCPF(doc, invalid, kind);
        EXPECT_EQ(invalid, 0) << doc.toStdString();
    }
}

// In a UNION the first SELECT names the columns. In the panel query dectrn03 and dectrn14
// therefore give their out_cnpj under the name usr_cnpj, since the declaring taxpayer is the taker
// there; the provider query reads their real usr_cnpj. The invoice query turns the three item
// columns into rows with VALUES, so one subquery checks them all and blank items are skipped.
TEST_F(DemoRows, EveryReferenceResolves) {
    // Each query lists the rows whose reference finds nothing.
    const QList<QPair<const char*, QString>> orphans = {
        {"postal code of a city", "SELECT cep_cod FROM cadtrn01 p WHERE NOT EXISTS (SELECT 1 FROM cadtrn10 c WHERE c.cid_cod = p.cid_cod)"},
        {"the municipality's city", "SELECT prf_cod FROM admtrn01 a WHERE NOT EXISTS (SELECT 1 FROM cadtrn10 c WHERE c.cid_cod = a.prf_cidcod)"
                                    " OR NOT EXISTS (SELECT 1 FROM cadtrn01 p WHERE p.cep_cod = a.prf_cep AND p.cid_cod = a.prf_cidcod)"},
        {"taxpayer's postal code", "SELECT usr_cnpj FROM cadtrn04 t WHERE NOT EXISTS (SELECT 1 FROM cadtrn01 p WHERE p.cep_cod = t.cep_cod)"},
        {"taxpayer's activity code", "SELECT usr_cnpj FROM cadtrn04 t WHERE NOT EXISTS (SELECT 1 FROM cadtrn06 a WHERE a.prf_cod = t.prf_cod AND a.cnae_cod = t.cnae_cod)"},
        {"taxpayer's fiscal unit", "SELECT usr_cnpj FROM cadtrn04 t WHERE NOT EXISTS (SELECT 1 FROM cadtrn09 u WHERE u.prf_cod = t.prf_cod AND u.tuf_cod = t.tuf_cod)"},
        {"taxpayer's document type", "SELECT usr_cnpj FROM cadtrn04 t WHERE NOT EXISTS (SELECT 1 FROM cadtrn03 d WHERE d.tdf_cod = t.usr_tpd)"},
        {"taxpayer's service item", "SELECT leg_cod FROM cadtrn041 l WHERE NOT EXISTS (SELECT 1 FROM cadtrn12 s WHERE s.prf_cod = l.prf_cod AND s.leg_cod = l.leg_cod)"},
        {"entity's service item", "SELECT leg_cod FROM cadtrn04kz1 l WHERE NOT EXISTS (SELECT 1 FROM cadtrn12 s WHERE s.prf_cod = l.prf_cod AND s.leg_cod = l.leg_cod)"},
        {"entity's activity code", "SELECT usrkz_cnpj FROM cadtrn04kz t WHERE NOT EXISTS (SELECT 1 FROM cadtrn06 a WHERE a.prf_cod = t.prf_cod AND a.cnae_cod = t.cnae_cod)"},
        {"taker's postal code", "SELECT out_cnpj FROM cadtrn05 t WHERE NOT EXISTS (SELECT 1 FROM cadtrn01 p WHERE p.cep_cod = t.cep_cod)"},
        {"taxpayer mirrored as a taker", "SELECT usr_cnpj FROM cadtrn04 t WHERE NOT EXISTS (SELECT 1 FROM cadtrn05 k WHERE k.prf_cod = t.prf_cod AND k.out_cnpj = t.usr_cnpj)"},
        // The competence panel takes a taxpayer only when it is an active support entity.
        {"panel taxpayer is an active entity",
         "SELECT usr_cnpj FROM (SELECT prf_cod, usr_cnpj FROM dectrn07 UNION SELECT prf_cod, usr_cnpj FROM dectrn02"
         " UNION SELECT prf_cod, usr_cnpj FROM dectrn09 UNION SELECT prf_cod, usr_cnpj FROM dectrn02a"
         " UNION SELECT prf_cod, out_cnpj FROM dectrn03 UNION SELECT prf_cod, out_cnpj FROM dectrn14"
         " UNION SELECT prf_cod, usr_cnpj FROM dectrn08 UNION SELECT prf_cod, usr_cnpj FROM dectrn10"
         " UNION SELECT prf_cod, usr_cnpj FROM dectrn11 UNION SELECT prf_cod, usr_cnpj FROM dectrn12"
         " UNION SELECT prf_cod, usr_cnpj FROM dectrn13) d WHERE NOT EXISTS (SELECT 1 FROM cadtrn04kz e"
         " WHERE e.prf_cod = d.prf_cod AND e.usrkz_cnpj = d.usr_cnpj AND e.usrkz_ativo = 'SIM')"},
        {"form's printed issuer", "SELECT cfc_ctr FROM frmtrn02 f WHERE trim(usrkz_cnpj) <> '' AND NOT EXISTS (SELECT 1 FROM cadtrn04kz e WHERE e.prf_cod = f.prf_cod AND e.usrkz_cnpj = f.usrkz_cnpj)"},
        {"invoice on a used stock form with the form's number",
         "SELECT nf_ctr FROM dectrn07 i WHERE NOT EXISTS (SELECT 1 FROM frmtrn01 s WHERE s.prf_cod = i.prf_cod AND s.cfc_num = i.nf_ctr AND s.cfc_utiliz = 'SIM')"
         " OR NOT EXISTS (SELECT 1 FROM frmtrn02 f WHERE f.prf_cod = i.prf_cod AND f.usr_cnpj = i.usr_cnpj AND f.cfc_ctr = i.nf_ctr AND f.cfc_nf = i.nf_num)"},
        // The invoice waiting to be printed is the one the main menu's entry opens: its taker is found
        // in the register (no "Tomador não cadastrado!" each time the window checks it).
        {"waiting invoice's taker is a registered taxpayer",
         "SELECT nf_ctr FROM dectrn07 i WHERE nf_imp = 'NAO' AND NOT EXISTS (SELECT 1 FROM cadtrn04 t"
         " WHERE t.prf_cod = i.prf_cod AND t.usr_cnpj = i.nf_cnpj AND t.usr_rsocial = i.nf_rsocial AND t.cep_cod = i.nf_cep)"},
        {"invoice's taker and items",
         "SELECT nf_ctr FROM dectrn07 i WHERE NOT EXISTS (SELECT 1 FROM cadtrn05 k WHERE k.prf_cod = i.prf_cod AND k.out_cnpj = i.nf_cnpj)"
         " OR EXISTS (SELECT 1 FROM (VALUES (i.nf_item1), (i.nf_item2), (i.nf_item3)) v(c) WHERE c <> '' AND NOT EXISTS"
         " (SELECT 1 FROM cadtrn12 s WHERE s.prf_cod = i.prf_cod AND s.leg_cod = v.c))"},
        {"declared form recorded in its month",
         "SELECT cfc_ctr FROM dectrn02 d WHERE NOT EXISTS (SELECT 1 FROM frmtrn02 f WHERE f.prf_cod = d.prf_cod AND f.usr_cnpj = d.usr_cnpj"
         " AND f.cfc_ctr = d.cfc_ctr AND f.cfc_ano = d.cpt_ano AND f.cfc_mes = d.cpt_mes)"},
        {"declared conjugated form recorded in its month",
         "SELECT cfc1_ctr FROM dectrn09 d WHERE NOT EXISTS (SELECT 1 FROM frmtrn04 f WHERE f.prf_cod = d.prf_cod AND f.usr_cnpj = d.usr_cnpj"
         " AND f.cfc1_ctr = d.cfc1_ctr AND f.cfc1_ano = d.cpt_ano AND f.cfc1_mes = d.cpt_mes)"},
        {"declaration's taker",
         "SELECT out_cnpj FROM (SELECT prf_cod, out_cnpj FROM dectrn02 UNION SELECT prf_cod, out_cnpj FROM dectrn09) d"
         " WHERE NOT EXISTS (SELECT 1 FROM cadtrn05 k WHERE k.prf_cod = d.prf_cod AND k.out_cnpj = d.out_cnpj)"},
        {"contracted document's provider",
         "SELECT usr_cnpj FROM (SELECT prf_cod, usr_cnpj FROM dectrn03 UNION SELECT prf_cod, usr_cnpj FROM dectrn14) d"
         " WHERE NOT EXISTS (SELECT 1 FROM cadtrn04 t WHERE t.prf_cod = d.prf_cod AND t.usr_cnpj = d.usr_cnpj)"},
        {"declaration in a month of the municipality",
         "SELECT cpt_ano FROM (SELECT prf_cod, cpt_ano, cpt_mes FROM dectrn02 UNION SELECT prf_cod, cpt_ano, cpt_mes FROM dectrn09"
         " UNION SELECT prf_cod, cpt_ano, cpt_mes FROM dectrn02a UNION SELECT prf_cod, cpt_ano, cpt_mes FROM dectrn03"
         " UNION SELECT prf_cod, cpt_ano, cpt_mes FROM dectrn14 UNION SELECT prf_cod, cpt_ano, cpt_mes FROM dectrn07) d"
         " WHERE NOT EXISTS (SELECT 1 FROM dectrn05 m WHERE m.prf_cod = d.prf_cod AND m.cpt_ano = d.cpt_ano AND m.cpt_mes = d.cpt_mes)"},
        {"item's place required by its service item",
         "SELECT cfc_ctr FROM dectrn02 WHERE (spu_locr1 = 'NAO' AND spu_cid1 = 0) OR (spu_locr2 = 'NAO' AND spu_cid2 = 0)"
         " OR (spu_locr3 = 'NAO' AND spu_cid3 = 0) UNION ALL SELECT nf_ctr FROM dectrn07 WHERE (nf_locr1 = 'NAO' AND nf_cid1 = 0)"
         " OR (nf_locr2 = 'NAO' AND nf_cid2 = 0) OR (nf_locr3 = 'NAO' AND nf_cid3 = 0) UNION ALL SELECT 0 FROM dectrn03"
         " WHERE (scu_locr1 = 'NAO' AND scu_cid1 = 0) OR (scu_locr2 = 'NAO' AND scu_cid2 = 0) OR (scu_locr3 = 'NAO' AND scu_cid3 = 0)"},
    };
    // The offending keys are joined into one string, so a failure prints them beside the label.
    // EXPECT lets the remaining queries run after one has failed.
    for (const auto& [what, sql] : orphans) EXPECT_EQ(values(sql).join(", ").toStdString(), "") << what;
}

// Tax is rounded per item before it is added up. Three items of 0.10 at 5 percent give 0.005 each,
// rounded to 0.01, so 0.03 in all; rounding the tax on their sum, 0.015, would give 0.02. Tax
// withheld has to equal the tax when the impret flag is 'SIM' and 0 otherwise. The item-based
// query does the same over the rows of dectrn02a1, grouped by the five columns that join them to
// their header.
TEST_F(DemoRows, StoredTotalsAgreeWithTheirItems) {
    // Item tax: value times rate in percent, to the cent.
    const QList<QPair<const char*, QString>> mismatches = {
        {"services rendered",
         "SELECT cfc_ctr FROM dectrn02 WHERE spu_val <> spu_val1 + spu_val2 + spu_val3 OR spu_valtrib <> spu_val"
         " OR spu_iss <> round(spu_val1 * spu_aliq1 / 100, 2) + round(spu_val2 * spu_aliq2 / 100, 2) + round(spu_val3 * spu_aliq3 / 100, 2)"
         " OR spu_issret <> CASE spu_impret WHEN 'SIM' THEN spu_iss ELSE 0 END"},
        {"conjugated (a cancelled form totals 0)",
         "SELECT d.cfc1_ctr FROM dectrn09 d JOIN frmtrn04 f USING (prf_cod, usr_cnpj, cfc1_ctr) WHERE"
         " spu1_val <> CASE f.cfc1_canc WHEN 'SIM' THEN 0 ELSE spu1_val1 + spu1_val2 + spu1_val3 END OR spu1_valtrib <> spu1_val"
         " OR spu1_iss <> CASE f.cfc1_canc WHEN 'SIM' THEN 0 ELSE round(spu1_val1 * spu1_aliq1 / 100, 2)"
         " + round(spu1_val2 * spu1_aliq2 / 100, 2) + round(spu1_val3 * spu1_aliq3 / 100, 2) END"
         " OR spu1_issret <> CASE spu1_impret WHEN 'SIM' THEN spu1_iss ELSE 0 END"},
        {"stand-alone invoice",
         "SELECT nf_ctr FROM dectrn07 WHERE nf_val <> nf_val1 + nf_val2 + nf_val3 OR nf_valtrib <> nf_val"
         " OR nf_val1 <> nf_qtd1 * nf_vun1 OR nf_val2 <> nf_qtd2 * nf_vun2 OR nf_val3 <> nf_qtd3 * nf_vun3"
         " OR nf_iss <> round(nf_val1 * nf_aliq1 / 100, 2) + round(nf_val2 * nf_aliq2 / 100, 2) + round(nf_val3 * nf_aliq3 / 100, 2)"
         " OR nf_issret <> CASE nf_impret WHEN 'SIM' THEN nf_iss ELSE 0 END"},
        {"contracted",
         "SELECT scu_num FROM dectrn03 WHERE scu_val <> scu_val1 + scu_val2 + scu_val3 OR scu_valtrib <> scu_val"
         " OR scu_iss <> round(scu_val1 * scu_aliq1 / 100, 2) + round(scu_val2 * scu_aliq2 / 100, 2) + round(scu_val3 * scu_aliq3 / 100, 2)"
         " OR scu_issret <> CASE scu_impret WHEN 'SIM' THEN scu_iss ELSE 0 END"
         " UNION ALL SELECT scu1_num FROM dectrn14 WHERE scu1_val <> scu1_val1 + scu1_val2 + scu1_val3"
         " OR scu1_iss <> round(scu1_val1 * scu1_aliq1 / 100, 2) + round(scu1_val2 * scu1_aliq2 / 100, 2) + round(scu1_val3 * scu1_aliq3 / 100, 2)"
         " OR scu1_issret <> CASE scu1_impret WHEN 'SIM' THEN scu1_iss ELSE 0 END"},
        {"item-based",
         "SELECT h.spf_num FROM dectrn02a h JOIN (SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, sum(spf_itemv * spf_itemq) AS t,"
         " sum(round(spf_itemv * spf_itemq * spf_itema / 100, 2)) AS i FROM dectrn02a1 GROUP BY 1, 2, 3, 4, 5) s"
         " USING (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num) WHERE h.spf_val <> s.t OR h.spf_valtrib <> s.t OR h.spf_iss <> s.i"},
        {"payment document's bar code: amount to pay, due date, number, identifier",
         "SELECT rec_doc FROM rectrn01 r, admtrn01 a WHERE a.prf_cod = r.prf_cod AND (length(rec_ref) <> 44"
         " OR substr(rec_ref, 1, 3) <> '817' OR substr(rec_ref, 5, 11)::bigint <> (rec_vlr + rec_cm + rec_multa + rec_juros - rec_desc + rec_txe) * 100"
         " OR substr(rec_ref, 16, 4) <> a.prf_convenio OR substr(rec_ref, 20, 8) <> to_char(rec_dtv, 'YYYYMMDD')"
         " OR substr(rec_ref, 28, 10) <> rec_doc OR substr(rec_ref, 38, 7)::integer <> a.prf_idbarra)"},
    };
    // The bar code query cuts the 44 characters at fixed places: 1-3, amount 5-15, agreement
    // 16-19, due date 20-27, document 28-37, identifier 38-44; the fourth is not compared. The
    // amount is in cents, so 123.45 to pay has to read 00000012345.
    for (const auto& [what, sql] : mismatches) EXPECT_EQ(values(sql).join(", ").toStdString(), "") << what;
}

// Compares the rows with the database's current date, so they have to be dated relative to the day
// they are loaded. On 15 March the open months counted are those from 1 January up to that day:
// January, February and March. An open month further ahead or further back would not be counted.
TEST_F(DemoRows, CountersContinueAfterTheRowsAndTheMonthsFitTheDate) {
    // The counter has to equal the highest number in use. Characters 2 to 8 of rec_doc hold it, so
    // 1000012300 gives 0000123, that is 123. The comparison is done in SQL and comes back as "t"
    // when it holds.
    EXPECT_EQ(value("SELECT prf_guia = (SELECT max(substr(rec_doc, 2, 7)::integer) FROM rectrn01) FROM admtrn01"), "t");
    // Five receipt tables share one counter, so the highest number is taken over all of them
    // together.
    EXPECT_EQ(value("SELECT prf_cpent = (SELECT max(n) FROM (SELECT den_num FROM dectrn08 UNION SELECT den2_num FROM dectrn10"
                    " UNION SELECT ced_num FROM dectrn11 UNION SELECT den3_num FROM dectrn12 UNION SELECT den4_num FROM dectrn13) r(n))"
                    " FROM admtrn01"),
              "t");
    // The open months are the last three, the current one among them; closed declarations exist.
    EXPECT_EQ(value("SELECT count(*) FROM dectrn05 WHERE cpt_fech = 'NAO' AND make_date(cpt_ano, cpt_mes, 1)"
                    " >= date_trunc('month', current_date) - interval '2 months'"
                    " AND make_date(cpt_ano, cpt_mes, 1) <= current_date"),
              "3");
    // Joins on municipality, year and month, so it takes a declaration stored in a closed month
    // and not merely a closed month.
    EXPECT_NE(value("SELECT count(*) FROM dectrn02 d JOIN dectrn05 m USING (prf_cod, cpt_ano, cpt_mes) WHERE m.cpt_fech = 'SIM'"), "0");
    // One invoice of the current month waits to be printed, and free forms remain to reserve.
    EXPECT_EQ(value("SELECT count(*) FROM dectrn07 WHERE nf_imp = 'NAO' AND nf_dat <= current_date"
                    " AND cpt_ano = extract(year FROM current_date) AND cpt_mes = extract(month FROM current_date)"),
              "1");
    // Free means neither used nor cancelled; a cancelled form does not count even if it was never
    // used.
    EXPECT_NE(value("SELECT count(*) FROM frmtrn01 WHERE cfc_utiliz = 'NAO' AND cfc_canc = 'NAO'"), "0");
    // Forms wait to be printed for two taxpayers.
    EXPECT_EQ(value("SELECT count(DISTINCT usr_cnpj) FROM frmtrn02 WHERE cfc_imp = 'NAO'"), "2");
}

// The conditions at the end repeat those of the searches' statements, active rows included, and
// have to change with them. City 4205 is a literal here, while WCADWKP16 reads its city from
// prf_cidcod in ADMTRN01; moving the demo municipality to another city means changing it here too.
TEST_F(DemoRows, EveryWindowFindsRows) {
    // A table added to the demo rows is checked only once it is listed here.
    const QStringList tables = {"cadtrn01", "cadtrn03", "cadtrn04", "cadtrn041", "cadtrn04kz", "cadtrn04kz1", "cadtrn05",
                                "cadtrn06", "cadtrn09", "cadtrn10", "cadtrn12", "dectrn01", "dectrn01a", "dectrn02",
                                "dectrn02a", "dectrn02a1", "dectrn03", "dectrn04", "dectrn07", "dectrn08", "dectrn09",
                                "dectrn10", "dectrn11", "dectrn12", "dectrn13", "dectrn14", "frmtrn01", "frmtrn02",
                                "frmtrn04", "rectrn01"};
    // Names the table in the message and goes on, so one run reports all the empty ones.
    for (const QString& t : tables) EXPECT_NE(value("SELECT count(*) FROM " + t), "0") << t.toStdString();
    // The searches of the competence panel each list someone: tax substitutes, financial
    // institutions, taxpayers without invoices, conjugated invoices, and the form issuers of the
    // municipality's own city.
    for (const char* where : {"usr_substr = 'SIM'", "usr_grpfis = 1", "usr_grpfis = 6", "usr_tpd = 2",
                              "usr_tpd = 1 AND cep_cod IN (SELECT cep_cod FROM cadtrn01 WHERE cid_cod = 4205)"})
        EXPECT_NE(value(QStringLiteral("SELECT count(*) FROM cadtrn04 WHERE usr_ativo = 'SIM' AND ") + where), "0") << where;
}

}  // namespace
