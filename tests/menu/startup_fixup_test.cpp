/*
 * Tests the start-up fix-up against a real database: it turns blank receipt flags into NAO for all
 * municipalities and copies one municipality's connection settings from a semicolon-separated
 * table into its record. The fixture writes a small table and seeds flags and old connection
 * values, then each test runs the fix-up for a code and reads both back as one line of text. The
 * reads show committed data only, so they also tell whether the fix-up committed. A last test,
 * without a database, checks the shape of the sample table.
 */
#include "menu/startup_fixup.h"
#include "runtime/db/kz_stmt.h"
#include "tests/menu/menu_fixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace menutest;

namespace {

class StartupFixup : public MenuDb {
protected:
    void SetUp() override {
        MenuDb::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its settings table.
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath("PRFCONEX.CSV");
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# code;kind;address;name;database;user;password\n"
                "11.111.111/0001-11;POSTGRES;10.1.1.1;;issdb;issusr;\n"
                "\n"
                "98.765.432/0001-98;ACCESS;;;;;\n"
                "12.345.678/0001-95;POSTGRES;192.168.100.200;servidor-iss-001;basemunicipal;usuarioiss;\n"
                "12.345.678/0001-95;ACCESS;;;;;\n");  // a second row of the same code never applies
        // Closing flushes the buffered rows to disk; the fix-up opens the file by its path and
        // could otherwise read it incomplete.
        f.close();
        addMunicipality(kPrf, "PREFEITURA A", "a", 1);
        addMunicipality(kPrf2, "PREFEITURA B", "b", 2);
        // Both records start with the same recognisable values, so a record the fix-up should
        // leave alone can be told from one it rewrote.
        kztest::exec("UPDATE admtrn01 SET prf_db = 'OLD', prf_srvip = 'old', prf_srvnom = 'old', prf_dbname = 'old', "
                     "prf_dbusr = 'old', prf_dbsnh = 'old'");
        // Between them the two flag columns hold empty, blanks-only, NULL, SIM and NAO, so the
        // repair is tried on each kind of value.
        kztest::exec("INSERT INTO rectrn01 (prf_cod, rec_doc, rec_canc, rec_dva) VALUES "
                     "('" + kPrf + "', '1', '', 'SIM'), ('" + kPrf + "', '2', '   ', NULL), "
                     "('" + kPrf2 + "', '1', 'SIM', ''), ('" + kPrf2 + "', '2', NULL, 'NAO'), "
                     "('" + kPrf2 + "', '3', 'NAO', ' ')");
    }
    void run(const QString& code) { PP_INICIALIZA(code, settings); }
    // The committed flags, as another client sees them.
    QString flags() {
        // Without coalesce a NULL flag would make the whole concatenation NULL, and string_agg
        // would silently leave that receipt out.
        return kztest::queryValue("SELECT string_agg(prf_cod || '/' || rec_doc || ':' || coalesce(rec_canc, 'null') || ','"
                                  " || coalesce(rec_dva, 'null'), ' ' ORDER BY prf_cod, rec_doc) FROM rectrn01");
    }
    QString connection(const QString& prf) {
        // concat_ws skips NULLs but keeps empty text, so five separators in a row prove the
        // columns are empty and not NULL.
        return kztest::queryValue("SELECT concat_ws('|', prf_db, prf_srvip, prf_srvnom, prf_dbname, prf_dbusr, prf_dbsnh)"
                                  " FROM admtrn01 WHERE prf_cod = '" + prf + "'");
    }
    QTemporaryDir dir;
    QString settings;
};

// (Blank fixed-width flags read back as empty text.)
const QString kUntouched = "12.345.678/0001-95/1:,SIM 12.345.678/0001-95/2:,null 98.765.432/0001-98/1:SIM, "
                           "98.765.432/0001-98/2:null,NAO 98.765.432/0001-98/3:NAO,";
// Only blank flags change: '' and '   ' become NAO, while NULL, SIM and NAO stay as they were.
const QString kRepaired = "12.345.678/0001-95/1:NAO,SIM 12.345.678/0001-95/2:NAO,null 98.765.432/0001-98/1:SIM,NAO "
                          "98.765.432/0001-98/2:null,NAO 98.765.432/0001-98/3:NAO,NAO";
const QString kOld = "OLD|old|old|old|old|old";

TEST_F(StartupFixup, RepairsBlankFlagsOfAllMunicipalitiesAndWritesTheListedConnection) {
    ASSERT_EQ(flags(), kUntouched);
    run(kPrf);
    EXPECT_EQ(flags(), kRepaired);  // committed: another client sees it
    // The table's server name has 16 characters and the record keeps 15: servidor-iss-001 is
    // stored as servidor-iss-00.
    EXPECT_EQ(connection(kPrf), "POSTGRES|192.168.100.200|servidor-iss-00|basemunicipal|usuarioiss|");
    EXPECT_EQ(connection(kPrf2), kOld);
}

TEST_F(StartupFixup, AnAccessRowEmptiesTheOtherFiveColumns) {
    run(kPrf2);
    EXPECT_EQ(connection(kPrf2), "ACCESS|||||");
    EXPECT_EQ(connection(kPrf), kOld);
    EXPECT_EQ(flags(), kRepaired);
}

TEST_F(StartupFixup, CodesThatAreNoMunicipalityTouchAndCommitNothing) {
    // Something the program wrote earlier stays uncommitted: the fix-up commits nothing here.
    kz::Stmt pending("TEST", "TPENDING1");
    pending.declare(true, "UPDATE admtrn01 SET prf_nom = ? WHERE prf_cod = ?");
    pending.setText(1, "NOVO NOME").setText(2, kPrf).execute();
    for (const QString& code : {QString("123.456.789-09"), QString(""), QString("00.000.000/0000-00"),
                                QString("00.000.000/0000-00  "), QString("12.345.678/0001-9")}) {
        run(code);
        EXPECT_EQ(flags(), kUntouched) << code.toStdString();
        EXPECT_EQ(connection(kPrf), kOld);
        // The pending name would show here if the fix-up had committed, since a commit takes
        // everything open on the program's connection with it.
        EXPECT_EQ(kztest::queryValue("SELECT prf_nom FROM admtrn01 WHERE prf_cod = '" + kPrf + "'"), "PREFEITURA A");
    }
}

TEST_F(StartupFixup, AnUnlistedOrUnknownCodeStillRepairsTheFlags) {
    // Not in the table; with a leading blank the code never matches a key.
    for (const QString& code : {QString("55.555.555/0001-55"), QString(" 12.345.678/0001-95")}) {
        // Blanked again on each pass, as the pass before has already repaired it and the second
        // code would have nothing to prove.
        kztest::exec("UPDATE rectrn01 SET rec_canc = '' WHERE rec_doc = '1' AND prf_cod = '" + kPrf + "'");
        run(code);
        EXPECT_EQ(flags(), kRepaired) << code.toStdString();
        EXPECT_EQ(connection(kPrf), kOld);
        EXPECT_EQ(connection(kPrf2), kOld);
    }
    // Listed, but the municipality has no record: no row is created.
    kztest::exec("DELETE FROM admtrn01 WHERE prf_cod = '" + kPrf + "'");
    kztest::exec("UPDATE rectrn01 SET rec_dva = '' WHERE rec_doc = '1' AND prf_cod = '" + kPrf2 + "'");
    run(kPrf);
    EXPECT_EQ(flags(), kRepaired);
    // Only the other municipality's record is left, so the settings are written by updating and
    // never by inserting.
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM admtrn01"), 1);
}

TEST_F(StartupFixup, EachTableRowHasItsOwnStatementsDeclaredOncePerRun) {
    run(kPrf);  // third row of the table
    int16_t h = -1;
    const int16_t conn = kzmdlcon_MOD::ConnectionId;
    EXPECT_EQ(kzdatadc_mod::IsStatementDeclared(conn, "P032410", h), -1);
    EXPECT_EQ(kzdatadc_mod::IsStatementDeclared(conn, "P032411", h), -1);
    EXPECT_NE(kzdatadc_mod::IsStatementDeclared(conn, "P03246", h), -1);
    const int declared = kzdata::counters().declarations;
    // This also turns the other municipality's NULL into blank, which the repair then makes NAO;
    // the flags no longer equal kRepaired, so the check below counts blanks instead.
    kztest::exec("UPDATE rectrn01 SET rec_canc = '' WHERE rec_doc = '2'");
    run(kPrf);  // a second activation in the same run
    EXPECT_EQ(kzdata::counters().declarations, declared);
    EXPECT_EQ(connection(kPrf), "POSTGRES|192.168.100.200|servidor-iss-00|basemunicipal|usuarioiss|");
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM rectrn01 WHERE trim(rec_canc) = ''"), 0);
}

TEST(ConnectionSettings, TheShippedSampleHasTheShapeOfTheTable) {
    const auto rows = PP_INICIALIZA::LoadSettings(QStringLiteral(KZ_SOURCE_DIR "/config/PRFCONEX.CSV"));
    ASSERT_EQ(rows.size(), 29);
    int postgres = 0, access = 0;
    QSet<QString> keys;
    for (const auto& r : rows) {
        EXPECT_EQ(r.key.size(), 18);
        keys.insert(r.key);
        EXPECT_TRUE(r.dbsnh.isEmpty());
        if (r.db == "POSTGRES") {
            ++postgres;
            EXPECT_TRUE(!r.srvip.isEmpty() || !r.srvnom.isEmpty());
            EXPECT_FALSE(r.dbname.isEmpty());
            EXPECT_FALSE(r.dbusr.isEmpty());
        } else {
            ++access;
            EXPECT_EQ(r.db, "ACCESS");
            EXPECT_TRUE((r.srvip + r.srvnom + r.dbname + r.dbusr).isEmpty());
        }
    }
    // As many distinct keys as rows: no code is listed twice, where the later row would be
    // ignored.
    EXPECT_EQ(keys.size(), 29);
    EXPECT_EQ(postgres, 20);
    EXPECT_EQ(access, 9);
    EXPECT_TRUE(PP_INICIALIZA::LoadSettings("/nonexistent/PRFCONEX.CSV").isEmpty());
}

}  // namespace
