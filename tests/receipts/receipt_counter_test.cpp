// The receipt number counter on a real database, with a second station drawing beside the
// program.
#include "receipts/receipt_counter.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "tests/harness/kztest.h"


using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
constexpr int LockTimeoutMs = 300;

// Each test starts from one municipality row whose counter stands at 41. The column holds the last
// number handed out, so the first draw gives 41 + 1 = 42.
class Counter : public kztest::DbTest {
protected:
    static void SetUpTestSuite() {
        kztest::freshDatabase();
        // A short lock timeout keeps the wait for a held counter short.
        kzcsgral_MOD::SetLockTimeoutMs(LockTimeoutMs);
    }
    // Clears the 300 ms limit so that it does not carry over to suites run later in the same
    // process.
    static void TearDownTestSuite() { kzcsgral_MOD::SetLockTimeoutMs(std::nullopt); }
    void SetUp() override {
        kztest::DbTest::SetUp();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_cpent) VALUES ('%1', 'PREFEITURA', 41)").arg(kPrf));
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
    // PDECPRC21 hands the number back through its argument, so a draw that finds no row returns
    // the value passed in, 0 by default.
    static int32_t draw(int32_t number = 0) {
        PDECPRC21(kPrf, number);
        return number;
    }
    static QString stored() { return queryValue("SELECT prf_cpent FROM admtrn01"); }
    // What another copy of the program does when it draws a number: the same locking read, the
    // increase and the commit.
    static int32_t drawElsewhere(kztest::OtherStation& other) {
        EXPECT_EQ(other.run("BEGIN"), "");
        // FOR UPDATE keeps the row locked from this read until the COMMIT. Without it, two
        // stations could both read 41 and both hand out 42.
        const int32_t next =
            other.value(QStringLiteral("SELECT prf_cpent + 1 FROM admtrn01 WHERE prf_cod = '%1' FOR UPDATE OF admtrn01").arg(kPrf))
                .toInt();
        EXPECT_EQ(other.run(QStringLiteral("UPDATE admtrn01 SET prf_cpent = %1 WHERE prf_cod = '%2'").arg(next).arg(kPrf)), "");
        EXPECT_EQ(other.run("COMMIT"), "");
        return next;
    }
};

TEST_F(Counter, EachDrawIsTheNextNumberAndIsKeptAtOnce) {
    EXPECT_EQ(draw(), 42);
    EXPECT_EQ(stored(), "42");  // committed: seen from outside the program's connection
    EXPECT_EQ(draw(), 43);
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());
}

TEST_F(Counter, TwoStationsDrawingInTurnGetDistinctNumbersWithoutAGap) {
    kztest::OtherStation other;
    const int32_t a = draw();
    const int32_t b = drawElsewhere(other);
    const int32_t c = draw();
    const int32_t d = drawElsewhere(other);
    EXPECT_EQ(QVector<int32_t>({a, b, c, d}), QVector<int32_t>({42, 43, 44, 45}));
    EXPECT_EQ(stored(), "45");
}

TEST_F(Counter, ACounterHeldElsewhereDrawsNothingUntilItIsFreeAndThenTheNextNumber) {
    kztest::OtherStation other;
    ASSERT_EQ(other.run("BEGIN"), "");
    // The update stays uncommitted, so the other station keeps the row lock and the draw below
    // gives up after the short lock timeout.
    ASSERT_EQ(other.run("UPDATE admtrn01 SET prf_cpent = 50"), "");
    // 7 is neither the default 0 nor a number this counter could give, so finding it unchanged
    // shows that the failed draw wrote nothing.
    int32_t number = 7;
    try {
        PDECPRC21(kPrf, number);
        ADD_FAILURE() << "a held counter must not hand out a number";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), kz::err::RowInUse);
    }
    EXPECT_EQ(number, 7);
    kz::CommitWork();
    ASSERT_EQ(other.run("COMMIT"), "");
    // The other station's 50 is committed by now, so the draw continues from it and not from the
    // 41 of the setup.
    EXPECT_EQ(draw(), 51);  // never one the other station has handed out
}

TEST_F(Counter, AMunicipalityWithoutItsRowLeavesTheNumberAsItWasAndSaysNothing) {
    int32_t number = 17;
    PDECPRC21(QStringLiteral("98.765.432/0001-98"), number);
    EXPECT_EQ(number, 17);
    EXPECT_EQ(stored(), "41");
    // A draw for an unknown municipality does not create a counter row for it.
    EXPECT_EQ(queryCount("SELECT count(*) FROM admtrn01"), 1);
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());
}

TEST_F(Counter, DrawingCommitsWhatIsPendingOnTheConnection) {
    kz::Stmt pending(QStringLiteral("TEST"), QStringLiteral("TPEND1"));
    pending.declare(true, QStringLiteral("INSERT INTO dectrn13 (prf_cod, usr_cnpj, den4_num) VALUES (?, ?, ?)"));
    pending.setText(1, kPrf).setText(2, QStringLiteral("1")).setLong(3, 5);
    ASSERT_EQ(pending.tryExecute(), 0);
    pending.release();
    // The count is taken outside the program's connection, so the uncommitted insert is not
    // visible yet. The draw's own commit makes it visible, which means a caller cannot roll back
    // earlier work once it has drawn a number.
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn13"), 0);
    draw();
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn13"), 1);
}

TEST_F(Counter, TheSixDigitsOfAReceiptNumberAreNeverExceeded) {
    // 999998 leaves room for one more draw. The one after it would need 1000000, seven digits, so
    // it throws and leaves both the argument and the stored counter at 999999.
    exec("UPDATE admtrn01 SET prf_cpent = 999998");
    EXPECT_EQ(draw(), 999999);
    int32_t number = 999999;
    EXPECT_THROW(PDECPRC21(kPrf, number), kz::KzError);
    EXPECT_EQ(number, 999999);
    EXPECT_EQ(stored(), "999999");
}

}  // namespace
