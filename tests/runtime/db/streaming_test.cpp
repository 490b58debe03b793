// Reading in bounded batches: what a read costs, that the client never holds a large table, that
// several reads stay open at once and that commits between fetches neither lose nor repeat rows;
// one SQL text per cursor id; parameters set anew for every run.
#include "runtime/core/kz_error.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "tests/harness/kztest.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Rows = 20000;

class Streaming : public kztest::DbTest {
protected:
    static void SetUpTestSuite() {
        kztest::freshDatabase();
        kztest::exec("CREATE TABLE IF NOT EXISTS kzt_big (cod integer PRIMARY KEY, nom varchar(30), flag char(3))");
    }
    void SetUp() override {
        kztest::DbTest::SetUp();
        kztest::exec(QStringLiteral("INSERT INTO kzt_big SELECT g, 'nome ' || g, 'NAO' FROM generate_series(1, %1) g")
                         .arg(Rows));
        kztest::exec("ANALYZE kzt_big");
        kzdata::counters().largestBatch = 0;
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }

    static int trips() { return kzdata::counters().roundTrips; }
};

QString cursorId(const char* base) {
    static int n = 0;
    return QStringLiteral("%1_%2").arg(base).arg(++n);
}

// Every key a statement gives from its current row on, walked to the end.
std::vector<int> walk(kz::Stmt& s, int16_t first) {
    std::vector<int> keys;
    for (int16_t st = first; st == 0; st = s.fetchNext()) keys.push_back(s.longValue(1));
    return keys;
}

std::vector<int> range(int from, int to, int step = 1) {
    std::vector<int> out;
    for (int k = from; step > 0 ? k <= to : k >= to; k += step) out.push_back(k);
    return out;
}

TEST_F(Streaming, AKeyReadOrTheFirstRowOfALargeTableIsOneRoundTripAndOneBatch) {
    kz::Stmt key("TEST", cursorId("K"));
    key.declare(false, "SELECT cod, nom FROM kzt_big WHERE cod = ?");
    kz::Stmt all("TEST", cursorId("A"));
    all.declare(false, "SELECT cod, nom FROM kzt_big ORDER BY cod");
    key.setLong(1, 1);
    key.fetchFirst();  // connects and begins; the exchanges below are counted from here

    for (int cod : {7, 19999, 12}) {
        const int before = trips();
        key.setLong(1, cod);
        ASSERT_EQ(key.fetchFirst(), 0);
        EXPECT_EQ(key.trimmed(2), QStringLiteral("nome %1").arg(cod));
        EXPECT_EQ(key.fetchNext(), 101);
        EXPECT_EQ(trips() - before, 1) << cod;
    }

    // The first run finds out that the result is large; from then on the first row of the whole
    // table is one exchange, and the client holds one batch, not the table.
    ASSERT_EQ(all.fetchFirst(), 0);
    for (int opening = 0; opening < 3; ++opening) {
        kzdata::counters().largestBatch = 0;
        const int before = trips();
        ASSERT_EQ(all.fetchFirst(), 0);
        EXPECT_EQ(all.longValue(1), 1);
        EXPECT_EQ(trips() - before, 1);
        EXPECT_LE(kzdata::counters().largestBatch, 101);
    }
    // Walked to its end, every row comes once, in order, in a few exchanges of bounded size.
    const int before = trips();
    EXPECT_EQ(walk(all, 0), range(1, Rows));
    EXPECT_LE(trips() - before, 20);
    EXPECT_LT(kzdata::counters().largestBatch, Rows / 2);
    EXPECT_EQ(all.fetchNext(), 101);
}

// A read its caller walks to the end (a record's lines loaded, a sum over them): up to the largest
// batch it comes whole in one exchange, also when marked after it ran in small batches; past it,
// every row still comes once and in order, and the client never holds more than that batch.
TEST_F(Streaming, AReadWalkedToItsEndComesWholeUpToTheLargestBatch) {
    kz::Stmt upTo("TEST", cursorId("E"));
    upTo.declare(false, "SELECT cod FROM kzt_big WHERE cod <= ? ORDER BY cod");
    upTo.setLong(1, 500);
    ASSERT_EQ(upTo.fetchFirst(), 0);  // unmarked: found large, read through the cursor
    EXPECT_EQ(walk(upTo, 0), range(1, 500));
    upTo.readToEnd();

    struct Case {
        int rows;
        int maxTrips;  // for the whole walk, the first run included
    };
    const Case cases[] = {{3000, 1}, {4096, 1}, {1, 1}, {Rows, 20}, {3000, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        kzdata::counters().largestBatch = 0;
        const int before = trips();
        upTo.setLong(1, c.rows);
        EXPECT_EQ(walk(upTo, upTo.fetchFirst()), range(1, c.rows));
        EXPECT_EQ(upTo.fetchNext(), 101);
        EXPECT_LE(trips() - before, c.maxTrips);
        EXPECT_LE(kzdata::counters().largestBatch, 4097);
    }
    upTo.release();
}

TEST_F(Streaming, SeveralReadsStayOpenAtOnce) {
    kz::Stmt up("TEST", cursorId("U"));
    up.declare(false, "SELECT cod FROM kzt_big WHERE cod >= ? ORDER BY cod");
    kz::Stmt down("TEST", cursorId("D"));
    down.declare(false, "SELECT cod FROM kzt_big WHERE cod <= ? ORDER BY cod DESC");
    kz::Stmt lookup("TEST", cursorId("L"));
    lookup.declare(false, "SELECT nom FROM kzt_big WHERE cod = ?");

    up.setLong(1, 101);
    down.setLong(1, 3000);
    ASSERT_EQ(up.fetchFirst(), 0);
    ASSERT_EQ(down.fetchFirst(), 0);
    std::vector<int> ups{up.longValue(1)}, downs{down.longValue(1)};
    // Interleaved across several batch ends, with a lookup between fetches as a window does.
    for (int i = 1; i < 3000; ++i) {
        ASSERT_EQ(up.fetchNext(), 0);
        ups.push_back(up.longValue(1));
        ASSERT_EQ(down.fetchNext(), 0);
        downs.push_back(down.longValue(1));
        if (i % 250 == 0) {
            lookup.setLong(1, i);
            ASSERT_EQ(lookup.fetchFirst(), 0);
            EXPECT_EQ(lookup.trimmed(1), QStringLiteral("nome %1").arg(i));
        }
    }
    EXPECT_EQ(ups, range(101, 3100));
    EXPECT_EQ(downs, range(3000, 1, -1));
    // Running a statement again starts it over; the other keeps its place.
    up.setLong(1, 5);
    ASSERT_EQ(up.fetchFirst(), 0);
    EXPECT_EQ(up.longValue(1), 5);
    EXPECT_EQ(down.fetchNext(), 101);
}

// A COMMIT between two fetches of an open read: from the first batch, across batch ends, with
// the walker changing the rows it read so that they no longer match (the print loop: read the
// forms not yet printed, mark each one printed, commit), and with another station changing rows
// ahead of the walk. The read gives the rows as they were when it was run, each exactly once.
TEST_F(Streaming, CommitsBetweenFetchesNeitherLoseNorRepeatRows) {
    struct Case {
        const char* what;
        int commitEvery;      // rows read between two commits
        bool markRead;        // the walker updates each row it read
        bool otherStation;    // another station deletes and inserts rows ahead meanwhile
    };
    const Case cases[] = {
        {"commit after every row", 1, false, false},
        {"commit after the first batch only", 100, false, false},
        {"print loop: mark each row, commit each", 1, true, false},
        {"print loop with another station at work", 7, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::exec("UPDATE kzt_big SET flag = 'NAO'");
        kztest::exec("DELETE FROM kzt_big WHERE cod > 1000");
        kz::Stmt open("TEST", cursorId("O"));
        open.declare(false, "SELECT cod FROM kzt_big WHERE flag = ? ORDER BY cod");
        kz::Stmt mark("TEST", cursorId("M"));
        mark.declare(true, "UPDATE kzt_big SET flag = 'SIM' WHERE cod = ?");
        open.setText(1, "NAO");
        std::vector<int> seen;
        for (int16_t st = open.fetchFirst(); st == 0; st = open.fetchNext()) {
            const int cod = open.longValue(1);
            seen.push_back(cod);
            if (c.markRead) {
                mark.setLong(1, cod);
                mark.execute();
            }
            if (c.otherStation && cod == 300) {
                kztest::exec("DELETE FROM kzt_big WHERE cod BETWEEN 600 AND 610");
                kztest::exec("INSERT INTO kzt_big VALUES (5000, 'new', 'NAO')");
                kztest::exec("UPDATE kzt_big SET flag = 'SIM' WHERE cod = 700");
            }
            if (int(seen.size()) % c.commitEvery == 0) kz::CommitWork();
        }
        kz::CommitWork();
        EXPECT_EQ(seen, range(1, 1000));
        if (c.markRead) {
            EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM kzt_big WHERE flag = 'SIM'"),
                      c.otherStation ? 1000 - 11 : 1000);
        }
        open.release();
        mark.release();
    }
}

TEST_F(Streaming, StatementsThatLockRunWhole) {
    kz::Stmt lock("TEST", cursorId("F"));
    lock.declare(true, "SELECT cod FROM kzt_big WHERE cod <= ? ORDER BY cod FOR UPDATE OF kzt_big");
    lock.setLong(1, 500);
    const int cursors = kzdata::counters().cursors;
    ASSERT_EQ(lock.fetchFirst(), 0);
    EXPECT_EQ(kzdata::counters().cursors, cursors);
    // Every row is locked as soon as the statement has run, not as it is walked.
    kztest::OtherStation other;
    EXPECT_EQ(other.value("SELECT count(*) FROM (SELECT 1 FROM kzt_big WHERE cod <= 500 FOR UPDATE SKIP LOCKED) x"),
              "0");
    EXPECT_EQ(walk(lock, 0), range(1, 500));
    kz::CommitWork();
    EXPECT_EQ(other.value("SELECT count(*) FROM (SELECT 1 FROM kzt_big WHERE cod <= 500 FOR UPDATE SKIP LOCKED) x"),
              "500");
}

TEST_F(Streaming, ACursorIdHoldsOneSqlTextForTheRun) {
    const QString id = cursorId("T00155");
    kz::Stmt first("TCADTRN01", id);
    first.declare(false, "SELECT nom FROM kzt_big WHERE cod = ?");
    kz::Stmt same("TCADTRN01", id);
    EXPECT_FALSE(same.declare(false, "SELECT nom FROM kzt_big WHERE cod = ?"));

    kz::Stmt other("TCADTRN02", id);
    try {
        other.declare(false, "DELETE FROM kzt_big WHERE cod = ?");
        FAIL() << "a second text under a used cursor id was accepted";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_TRUE(e.description().contains(id)) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("DELETE FROM kzt_big")) << e.description().toStdString();
    }
    // Nothing was run or replaced: the statement still reads.
    first.setLong(1, 3);
    ASSERT_EQ(first.fetchFirst(), 0);
    EXPECT_EQ(first.trimmed(1), "nome 3");
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM kzt_big"), Rows);

    // Through the library calls: a second declaration of the id, or a second text for the handle,
    // fails the program at the status check (an unchecked text fails at the statement's next use).
    int16_t h = -1;
    const int16_t rc = kzdata::KZ_DB_Declare_StmtEx(kzmdlcon_MOD::ConnectionId, "X", id, QString(), 0, h);
    EXPECT_THROW(kzmdlcon_MOD::CheckCallStatusWithRetry(rc, kzmdlcon_MOD::ConnectionId, QString(), "X", 0, 7),
                 kz::KzError);
    kz::Stmt again("TCADTRN01", id);
    again.declare(false, "SELECT nom FROM kzt_big WHERE cod = ?");
    kzdata::KZ_DB_Set_StmtCmdText(again.handle(), "DELETE FROM kzt_big WHERE cod = ?");
    again.setLong(1, 3);
    try {
        again.fetchFirst();
        FAIL() << "a statement whose text was changed ran";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), kz::err::Database);
        EXPECT_TRUE(e.description().contains("another SQL text")) << e.description().toStdString();
    }
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM kzt_big"), Rows);
}

TEST_F(Streaming, EveryParameterIsSetForEachRun) {
    const QString id = cursorId("P");
    const auto statement = [&] {
        auto s = std::make_unique<kz::Stmt>("TEST", id);
        s->declare(false, "SELECT count(*) FROM kzt_big WHERE cod BETWEEN ? AND ?");
        return s;
    };
    auto s = statement();
    s->setLong(1, 10).setLong(2, 19);
    ASSERT_EQ(s->fetchFirst(), 0);
    EXPECT_EQ(s->longValue(1), 10);
    // A NULL is a value too.
    kzdata::KZ_DB_SetNull(s->handle(), 1);
    s->setLong(2, 19);
    ASSERT_EQ(s->fetchFirst(), 0);
    EXPECT_EQ(s->longValue(1), 0);

    struct Case { const char* what; std::function<void(kz::Stmt&)> set; const char* missing; };
    const Case cases[] = {
        {"nothing set again", [](kz::Stmt&) {}, "parameter 1 "},
        {"only the first", [](kz::Stmt& st) { st.setLong(1, 10); }, "parameter 2 "},
        {"only the second", [](kz::Stmt& st) { st.setLong(2, 10); }, "parameter 1 "},
    };
    for (const Case& c : cases) {
        s = statement();
        s->setLong(1, 1).setLong(2, 5);
        ASSERT_EQ(s->fetchFirst(), 0);
        c.set(*s);
        try {
            s->fetchFirst();
            ADD_FAILURE() << c.what << ": ran with the last run's values";
        } catch (const kz::KzError& e) {
            EXPECT_EQ(e.number(), kz::err::Database) << c.what;
            EXPECT_TRUE(e.description().contains(c.missing)) << c.what << ": " << e.description().toStdString();
        }
    }
}

}  // namespace
