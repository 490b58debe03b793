// The per-run scratch database: where its file is made, that it never takes over a file it did
// not create, the grid-table recipe, and the builders the windows use.
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "runtime/ui/kz_grids.h"
#include "tests/harness/kztest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

using namespace kz_stdfu_mod;
using kztest::boxes;

namespace {

const QRegularExpression scratchName(QStringLiteral("^_kz0\\d{4}\\.db$"));

// Each test gets its own TEMP and TMP and leaves the scratch database closed.
class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        savedTemp = qgetenv("TEMP");
        savedTmp = qgetenv("TMP");
        savedDir = QDir::currentPath();
        qputenv("TEMP", temp.path().toUtf8());
        qunsetenv("TMP");
        savedHooks = kz::endHooks();
    }
    void TearDown() override {
        OpenScratchDatabase(0);
        QDir::setCurrent(savedDir);
        qputenv("TEMP", savedTemp);
        if (savedTmp.isNull()) qunsetenv("TMP");
        else qputenv("TMP", savedTmp);
        kz::endHooks() = savedHooks;
    }
    static QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files); }
    static void takeEveryName(const QString& dir, const QString& ext) {
        for (int i = 0; i < 10000; ++i) {
            QFile f(dir + QStringLiteral("/_kz0%1").arg(i, 4, 10, QLatin1Char('0')) + ext);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not ours");
        }
    }
    QTemporaryDir temp;
    QByteArray savedTemp, savedTmp;
    QString savedDir;
    kz::EndHooks savedHooks;
};

TEST_F(Scratch, TheFileLiesInTempIsPrivateAndIsCreatedOnce) {
    kz::endHooks().closeScratchDatabase = nullptr;
    OpenScratchDatabase(1);
    ASSERT_EQ(ScratchFile.Open, -1);
    const QFileInfo info(ScratchFile.Name);
    EXPECT_EQ(info.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(scratchName.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
    EXPECT_EQ(info.permissions() & 0x0FFF & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner), 0);
    EXPECT_TRUE(ScratchDatabase.isOpen());
    const QString first = ScratchFile.Name;
    OpenScratchDatabase(1);  // open already: nothing changes
    EXPECT_EQ(ScratchFile.Name, first);
    EXPECT_EQ(filesIn(temp.path()).size(), 1);
    // the end sequence knows how to close it
    ASSERT_TRUE(kz::endHooks().closeScratchDatabase);
    kz::endHooks().closeScratchDatabase();
    EXPECT_EQ(ScratchFile.Open, 0);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(ScratchDatabase.isOpen());
    OpenScratchDatabase(0);  // closing again does nothing
    EXPECT_TRUE(filesIn(temp.path()).isEmpty());
}

TEST_F(Scratch, TmpServesWhenTempIsBlankAndAFolderWithoutSlashWorks) {
    QTemporaryDir tmp;
    qputenv("TEMP", "   ");
    qputenv("TMP", ("  " + tmp.path() + "  ").toUtf8());
    OpenScratchDatabase(1);
    EXPECT_EQ(QFileInfo(ScratchFile.Name).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
    EXPECT_FALSE(ScratchFile.Name.contains(QLatin1String("//")));
    EXPECT_EQ(filesIn(tmp.path()).size(), 1);
}

TEST_F(Scratch, TakenNamesAreNeverReusedNorDeleted) {
    takeEveryName(temp.path(), QStringLiteral(".db"));
    QTemporaryDir here;
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    OpenScratchDatabase(1);
    ASSERT_EQ(ScratchFile.Open, -1);
    EXPECT_EQ(QFileInfo(ScratchFile.Name).absolutePath(), QFileInfo(here.path()).absoluteFilePath());
    const QString ours = ScratchFile.Name;
    OpenScratchDatabase(0);
    EXPECT_FALSE(QFile::exists(ours));
    // every file that was there before is there still, untouched
    const QStringList left = filesIn(temp.path());
    EXPECT_EQ(left.size(), 10000);
    QFile probe(temp.path() + QStringLiteral("/_kz01234.db"));
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    EXPECT_EQ(probe.readAll(), "not ours");
}

TEST_F(Scratch, NoFreeNameAnywhereEndsTheProgramWithTheMessage) {
    takeEveryName(temp.path(), QStringLiteral(".db"));
    QTemporaryDir here;
    takeEveryName(here.path(), QStringLiteral(".db"));
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    EXPECT_PROGRAM_ENDS(OpenScratchDatabase(1));
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.startsWith(QLatin1String(" Error no. 58 "))) << boxes().last().text.toStdString();
    EXPECT_EQ(ScratchFile.Open, 0);
}

TEST_F(Scratch, AFolderThatCannotBeWrittenGivesTheMessage) {
    qputenv("TEMP", (temp.path() + "/missing/folder").toUtf8());
    EXPECT_PROGRAM_ENDS(OpenScratchDatabase(1));
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().last().text.startsWith(QLatin1String(" Error no. 76 Path not found"))) << boxes().last().text.toStdString();
    EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
    EXPECT_TRUE(boxes().last().title.isEmpty());
    EXPECT_EQ(ScratchFile.Open, 0);
    // a file in place of the folder
    QFile plain(temp.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    qputenv("TEMP", (temp.path() + "/plain").toUtf8());
    EXPECT_PROGRAM_ENDS(OpenScratchDatabase(1));
    EXPECT_TRUE(boxes().last().text.startsWith(QLatin1String(" Error no. 76 "))) << boxes().last().text.toStdString();
}

TEST_F(Scratch, RandomNamesRepeatFromASeed) {
    SeedRandom(7);
    QStringList a;
    for (int i = 0; i < 20; ++i) a << MakeScratchName();
    SeedRandom(7);
    QStringList b;
    for (int i = 0; i < 20; ++i) b << MakeScratchName();
    EXPECT_EQ(a, b);
    const QRegularExpression re(QStringLiteral("^_kz0\\d{4}$"));
    for (const QString& n : a) EXPECT_TRUE(re.match(n).hasMatch()) << n.toStdString();
    for (int i = 0; i < 1000; ++i) {
        const double r = RandomNumber();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

QList<kz::FieldDef> taxpayerGridColumns() {
    kz::TableDef d;
    AddField(d, QStringLiteral("leg_cod"), kz::fld::Text, 5, 0);
    AddField(d, QStringLiteral("leg_aliq"), kz::fld::Currency, 0, 0);
    AddPlainField(d, QStringLiteral("leg_nom"), kz::fld::Memo, 0);
    AddField(d, QStringLiteral("leg_locpag"), kz::fld::Text, 60, 0);
    AddField(d, QStringLiteral("leg_dt"), kz::fld::Date, 0, 0);
    return d.Fields;
}

TEST_F(Scratch, TheGridTableRecipe) {
    const QString name = CreateGridTable(taxpayerGridColumns());
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^_kz0\\d{4}$")).match(name).hasMatch());
    EXPECT_TRUE(ScratchDatabase.tableExists(name));
    EXPECT_TRUE(ScratchDatabase.indexExists(name, QStringLiteral("KZ KEY")));
    const kz::TableDef* def = ScratchDatabase.tableDef(name);
    ASSERT_TRUE(def);
    ASSERT_EQ(def->Fields.size(), 6);
    EXPECT_EQ(def->Fields.at(0).Name, "KZ SF LINE");
    EXPECT_EQ(def->Fields.at(0).Type, kz::fld::Long);
    EXPECT_EQ(def->field(QStringLiteral("LEG_LOCPAG"))->Size, 60);
    EXPECT_TRUE(def->field(QStringLiteral("leg_nom"))->AllowZeroLength);

    const QString sixty = QString(59, QLatin1Char('x')) + QStringLiteral("ç");
    {
        kz::ScratchDb::Transaction unit(ScratchDatabase);
        kz::ScratchInsert ins(ScratchDatabase, name);
        for (int line = 0; line < 3; ++line) {
            ins.set(0, line).set(1, QStringLiteral("0%1").arg(line)).set(2, *kz::Money::fromText(QStringLiteral("2.5")))
                .set(3, QString()).set(4, sixty).set(5, *kz::Date::fromYmd(2015, 2, line + 1));
            ins.append();
        }
        ins.set(0, 3).set(1, QStringLiteral("99"));  // the rest NULL
        ins.append();
    }
    EXPECT_EQ(ScratchDatabase.rowCount(name), 4);
    auto rows = ScratchDatabase.prepare(QStringLiteral("SELECT * FROM ") + kz::ScratchDb::quote(name) +
                                        QStringLiteral(" ORDER BY \"KZ SF LINE\""));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.int64(0), 0);
    EXPECT_EQ(rows.text(1), "00");
    EXPECT_EQ(rows.money(2), *kz::Money::fromText(QStringLiteral("2.5")));
    EXPECT_FALSE(rows.isNull(3));  // the empty text is a value, not NULL
    EXPECT_EQ(rows.text(3), "");
    EXPECT_EQ(rows.text(4), sixty);
    EXPECT_EQ(rows.text(4).size(), 60);
    EXPECT_EQ(rows.date(5), *kz::Date::fromYmd(2015, 2, 1));
    ASSERT_TRUE(rows.next());
    ASSERT_TRUE(rows.next());
    ASSERT_TRUE(rows.next());
    EXPECT_TRUE(rows.isNull(2));
    EXPECT_TRUE(rows.date(5).isEmpty());
    EXPECT_FALSE(rows.value(2).isValid());
    EXPECT_FALSE(rows.next());

    // the window unloads while a statement still stands on the table: the table goes anyway
    auto walking = ScratchDatabase.prepare(QStringLiteral("SELECT * FROM ") + kz::ScratchDb::quote(name));
    ASSERT_TRUE(walking.next());
    DropGridTable(name);
    EXPECT_FALSE(ScratchDatabase.tableExists(name));
    EXPECT_FALSE(ScratchDatabase.tableDef(name));
    DropGridTable(name);  // gone already: ignored
    EXPECT_TRUE(boxes().boxes().empty());
}

// Makes the next draws of MakeScratchName collide with existing tables.
void takeNextNames(int n, double seed) {
    SeedRandom(seed);
    for (int i = 0; i < n; ++i) {
        kz::TableDef d;
        d.Name = MakeScratchName();
        AddField(d, QStringLiteral("x"), kz::fld::Long, 0, 0);
        if (!ScratchDatabase.tableExists(d.Name)) ScratchDatabase.appendTable(d);
    }
    SeedRandom(seed);
}

// A load's rows written many to a statement end up exactly as one insert per row would leave
// them: the same values, NULL where a row set nothing (whatever the row before it held), the same
// order of rowids, the rows of a statement not yet complete written by flush.
TEST_F(Scratch, ABatchOfRowsIsWrittenAsOneInsertPerRowWouldWriteIt) {
    const QString batched = CreateGridTable(taxpayerGridColumns()), single = CreateGridTable(taxpayerGridColumns());
    ASSERT_FALSE(batched.isEmpty());
    ASSERT_FALSE(single.isEmpty());
    const auto fill = [](auto& ins, int row) {
        ins.set(0, row);
        // Every third row sets only its line number: the rest must be NULL, not the last values.
        if (row % 3 == 2) return;
        ins.set(1, QStringLiteral("%1ç").arg(row)).set(2, kz::Money::fromRaw(row * 125 - 999));
        if (row % 2 == 0) ins.set(3, QString());  // the empty text, not NULL
        ins.set(4, QString(row % 7, QLatin1Char('x'))).set(5, *kz::Date::fromYmd(2015, 1 + row % 12, 1 + row % 28));
        // A value a window holds as a variant goes in by the variant's type.
        const QVariant held[] = {QVariant(),
                                 QVariant(QMetaType::fromType<QString>()),
                                 QVariant(row * 7),
                                 QVariant(row % 2 == 0),
                                 QVariant(row + 0.25),
                                 QVariant(QStringLiteral("%1é").arg(row)),
                                 QVariant::fromValue(kz::Money::fromRaw(row * 10001)),
                                 QVariant::fromValue(*kz::Date::fromYmd(2016, 2, 1 + row % 28)),
                                 QVariant(QByteArray("bytes")),
                                 QVariant::fromValue<short>(short(-row))};
        if (row % 4 == 1) ins.set(4, held[row % std::size(held)]).set(3, held[(row + 5) % std::size(held)]);
    };
    const int rows = 4 * 3 + 2;  // three full statements of four rows and two rows left
    {
        kz::ScratchDb::Transaction unit(ScratchDatabase);
        kz::ScratchBatchInsert batch(ScratchDatabase, batched, 4);
        kz::ScratchInsert one(ScratchDatabase, single);
        for (int row = 0; row < rows; ++row) {
            fill(batch, row);
            batch.append();
            fill(one, row);
            one.append();
        }
        EXPECT_EQ(ScratchDatabase.rowCount(batched), 12);
        EXPECT_EQ(batch.pendingRows(), 2);
        batch.flush();
        batch.flush();  // nothing left: nothing written twice
        unit.commit();
    }
    ASSERT_EQ(ScratchDatabase.rowCount(batched), rows);
    const auto dump = [](const QString& table) {
        QStringList out;
        auto st = ScratchDatabase.prepare(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(kz::ScratchDb::quote(table)));
        while (st.next()) {
            QStringList cells;
            for (int c = 0; c < st.columnCount(); ++c)
                cells << (st.isNull(c) ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(st.value(c).toString()));
            out << cells.join(QLatin1Char(','));
        }
        return out;
    };
    const QStringList expected = dump(single);
    EXPECT_EQ(dump(batched), expected);
    EXPECT_EQ(expected.value(2), "'3','2',NULL,NULL,NULL,NULL,NULL");
    // The rowids it reports are the ones the rows got, in their order, also after rows were
    // deleted at both ends of the table (the next rowid follows the largest left).
    const auto rowids = [&](int64_t from) {
        QVector<qint64> out;
        auto st = ScratchDatabase.prepare(
            QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid").arg(kz::ScratchDb::quote(batched)));
        st.bind(1, from);
        while (st.next()) out << st.int64(0);
        return out;
    };
    {
        kz::ScratchBatchInsert batch(ScratchDatabase, batched, 4);
        for (int row = 0; row < rows; ++row) batch.set(0, row).append();
        batch.flush();
        EXPECT_EQ(batch.takeRowIds(), rowids(rows + 1));
        EXPECT_TRUE(batch.takeRowIds().isEmpty());
        ScratchDatabase.execute(QStringLiteral("DELETE FROM %1 WHERE rowid IN (1, %2)").arg(kz::ScratchDb::quote(batched)).arg(2 * rows));
        for (int row = 0; row < 5; ++row) batch.set(0, row).append();
        batch.flush();
        const QVector<qint64> got = batch.takeRowIds();
        EXPECT_EQ(got, rowids(2 * rows));
        EXPECT_EQ(got.value(0), 2 * rows);
    }
    DropGridTable(batched);
    DropGridTable(single);
}

// A grid table given back is kept for the next window of the same columns: that window gets it as
// a new one would be (no rows, its line index, rowids from 1, its definition); any other columns
// get a table of their own; a table that is no longer as it was made, the oldest beyond four, and
// every table of a scratch database closed meanwhile are not taken again.
TEST_F(Scratch, AGridTableGivenBackServesTheNextWindowOfItsColumns) {
    const QList<kz::FieldDef> columns = taxpayerGridColumns();
    const QString first = TakeGridTable(columns);
    ASSERT_FALSE(first.isEmpty());
    const auto rowids = [](const QString& table, int rows) {
        QVector<qint64> out;
        kz::ScratchInsert ins(ScratchDatabase, table);
        for (int row = 0; row < rows; ++row) {
            ins.set(0, row).set(1, QStringLiteral("x"));
            ins.append();
            out << ScratchDatabase.lastInsertRowId();
        }
        return out;
    };
    rowids(first, 3);
    // A statement still walking the table when its window unloads.
    auto walking = ScratchDatabase.prepare(QStringLiteral("SELECT * FROM ") + kz::ScratchDb::quote(first));
    ASSERT_TRUE(walking.next());
    ReturnGridTable(first);
    EXPECT_TRUE(ScratchDatabase.tableExists(first));
    EXPECT_EQ(ScratchDatabase.rowCount(first), 0);

    const QString again = TakeGridTable(columns);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(ScratchDatabase.indexExists(again, QStringLiteral("KZ KEY")));
    ASSERT_TRUE(ScratchDatabase.tableDef(again));
    EXPECT_EQ(ScratchDatabase.tableDef(again)->Fields.size(), columns.size() + 1);
    EXPECT_EQ(rowids(again, 2), (QVector<qint64>{1, 2}));
    // Taken, it is no longer kept: a second window of the same columns gets another table.
    QList<kz::FieldDef> other = columns;
    other[0].Size = 6;
    const QString second = TakeGridTable(columns), otherColumns = TakeGridTable(other);
    EXPECT_NE(second, again);
    EXPECT_NE(otherColumns, again);
    EXPECT_NE(otherColumns, second);

    // An index added to it (a sort, say): dropped when given back, not kept.
    AddIndex(ScratchDatabase, again, QStringLiteral("leg_cod"), QStringLiteral("leg_cod"), 0, 0);
    ReturnGridTable(again);
    EXPECT_FALSE(ScratchDatabase.tableExists(again));
    EXPECT_FALSE(ScratchDatabase.tableDef(again));
    ReturnGridTable(again);  // gone already: ignored

    // Four kept at most: the oldest given back goes.
    QStringList tables{second};
    for (int i = 0; i < 4; ++i) tables << TakeGridTable(columns);
    for (const QString& t : tables) ReturnGridTable(t);
    EXPECT_FALSE(ScratchDatabase.tableExists(tables.first()));
    QStringList takenBack;
    for (int i = 0; i < 4; ++i) takenBack << TakeGridTable(columns);
    EXPECT_EQ(QSet<QString>(takenBack.begin(), takenBack.end()), QSet<QString>(tables.begin() + 1, tables.end()));
    const QString fresh = TakeGridTable(columns);
    EXPECT_FALSE(tables.contains(fresh));
    for (const QString& t : takenBack) ReturnGridTable(t);

    // The scratch database closed and opened anew: nothing kept survives it.
    OpenScratchDatabase(0);
    const QString afterReopen = TakeGridTable(columns);
    EXPECT_FALSE(afterReopen.isEmpty());
    EXPECT_TRUE(ScratchDatabase.tableExists(afterReopen));
    EXPECT_EQ(ScratchDatabase.rowCount(afterReopen), 0);
    EXPECT_TRUE(boxes().boxes().empty());
}

// Work left on a table (a sort's line numbers) is done before anything else steps on the
// database, a statement prepared earlier included, and only a read that does not wait sees the
// table without it; work on rows that go (the table emptied, dropped, given back, the database
// closed) is dropped undone.
TEST_F(Scratch, DeferredWorkIsDoneBeforeTheNextStatementOrGoesWithItsRows) {
    enum Outcome { Done, Waiting, Dropped };
    struct Case {
        const char* next;
        std::function<QString(const QString& table)> run;  // what it read of the line, if anything
        Outcome outcome;
    };
    const auto line = [](const QString& table) { return QStringLiteral("SELECT \"KZ SF LINE\" FROM %1").arg(kz::ScratchDb::quote(table)); };
    kz::ScratchStatement earlier;
    const Case cases[] = {
        {"a read of the table", [&](const QString& t) { auto st = ScratchDatabase.prepare(line(t)); return st.next() ? st.text(0) : QString(); }, Done},
        {"a statement prepared before the work",
         [&](const QString&) { return earlier.next() ? earlier.text(0) : QString(); }, Done},
        {"SQL text on another table", [](const QString&) { ScratchDatabase.execute(QStringLiteral("CREATE TABLE other (x)")); return QString(); }, Done},
        {"a count", [](const QString& t) { ScratchDatabase.rowCount(t); return QString(); }, Done},
        {"a read that does not wait",
         [&](const QString& t) { auto st = ScratchDatabase.prepareNoWait(line(t) + QStringLiteral(" WHERE rowid = 1")); return st.next() ? st.text(0) : QString(); },
         Waiting},
        {"the table emptied", [](const QString& t) { ScratchDatabase.clearTable(t); return QString(); }, Dropped},
        {"the table dropped", [](const QString& t) { DropGridTable(t); return QString(); }, Dropped},
        {"the table given back", [](const QString& t) { ReturnGridTable(t); return QString(); }, Dropped},
        {"the database closed", [](const QString&) { OpenScratchDatabase(0); return QString(); }, Dropped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        const QString table = CreateGridTable(taxpayerGridColumns());
        ASSERT_FALSE(table.isEmpty());
        kz::ScratchInsert(ScratchDatabase, table).set(0, 0).append();
        earlier = ScratchDatabase.prepare(line(table));
        int runs = 0;
        ScratchDatabase.defer(table, [&runs, table] {
            ++runs;
            ScratchDatabase.execute(QStringLiteral("UPDATE %1 SET \"KZ SF LINE\" = 7").arg(kz::ScratchDb::quote(table)));
        });
        EXPECT_TRUE(ScratchDatabase.hasDeferred(table.toUpper()));
        const QString read = c.run(table);
        EXPECT_EQ(runs, c.outcome == Done ? 1 : 0);
        if (!read.isEmpty()) {
            EXPECT_EQ(read, c.outcome == Done ? "7" : "0");
        }
        EXPECT_EQ(ScratchDatabase.hasDeferred(), c.outcome == Waiting);
        ScratchDatabase.runDeferred();
        EXPECT_EQ(runs, c.outcome == Dropped ? 0 : 1);
        earlier = kz::ScratchStatement();
        OpenScratchDatabase(0);
    }

    // Later work on a table replaces the earlier; taken out, it is not done.
    const QString table = CreateGridTable(taxpayerGridColumns());
    QStringList ran;
    ScratchDatabase.defer(table, [&ran] { ran << "first"; });
    ScratchDatabase.defer(table, [&ran] { ran << "second"; });
    ScratchDatabase.rowCount(table);
    EXPECT_EQ(ran, QStringList{"second"});
    ScratchDatabase.defer(table, [&ran] { ran << "third"; });
    EXPECT_TRUE(static_cast<bool>(ScratchDatabase.takeDeferred(table)));
    ScratchDatabase.rowCount(table);
    EXPECT_EQ(ran, QStringList{"second"});

    // Work that fails raises its error; done when the program is idle, it is kept for the next
    // statement, which reports the error once.
    int tries = 0;
    ScratchDatabase.defer(table, [&tries] {
        ++tries;
        ScratchDatabase.execute(QStringLiteral("UPDATE no_such_table SET x = 1"));
    });
    EXPECT_THROW(ScratchDatabase.runDeferred(true), kz::KzError);
    EXPECT_TRUE(ScratchDatabase.hasDeferred(table));
    EXPECT_THROW(ScratchDatabase.rowCount(table), kz::KzError);
    EXPECT_EQ(tries, 2);
    EXPECT_FALSE(ScratchDatabase.hasDeferred());
    EXPECT_EQ(ScratchDatabase.rowCount(table), 0);
}

TEST_F(Scratch, TakenTableNamesAreDrawnAgainTenTimes) {
    OpenScratchDatabase(1);
    takeNextNames(9, 11);
    QStringList expected;
    for (int i = 0; i < 10; ++i) expected << MakeScratchName();
    SeedRandom(11);
    const QString name = CreateGridTable({});
    EXPECT_EQ(name, expected.last());  // the tenth draw was free
    EXPECT_TRUE(boxes().boxes().empty());

    takeNextNames(10, 12);
    EXPECT_EQ(CreateGridTable({}), "");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, "Serializer Error");
    EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
}

TEST_F(Scratch, OtherFailuresOfTheRecipeAreReportedWithTheirNumber) {
    kz::FieldDef odd;
    odd.Name = QStringLiteral("odd");
    odd.Type = 99;
    EXPECT_EQ(CreateGridTable({odd}), "");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, " Error creating SubFile3259");
    EXPECT_TRUE(boxes().last().title.isEmpty());
}

TEST_F(Scratch, BuildersAndIndexes) {
    OpenScratchDatabase(1);
    kz::TableDef d;
    d.Name = QStringLiteral("t1");
    AddField(d, QStringLiteral("id"), kz::fld::Long, 8, 1);  // a counter
    AddField(d, QStringLiteral("code"), kz::fld::Text, 5, 0);
    AddField(d, QStringLiteral("n"), kz::fld::Integer, 0, 0x10000);  // the counter flag's high bits do not count
    ScratchDatabase.appendTable(d);
    EXPECT_TRUE(ScratchDatabase.tableDef(QStringLiteral("T1"))->Fields.at(0).AutoIncrement);
    EXPECT_EQ(ScratchDatabase.tableDef(QStringLiteral("t1"))->Fields.at(1).Size, 5);
    EXPECT_FALSE(ScratchDatabase.tableDef(QStringLiteral("t1"))->Fields.at(2).AutoIncrement);
    EXPECT_EQ(ScratchDatabase.tableDef(QStringLiteral("t1"))->Fields.at(2).Type, kz::fld::Integer);
    try {
        ScratchDatabase.appendTable(d);
        FAIL() << "a second table of the name";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), 3010);
    }

    AddIndex(ScratchDatabase, QStringLiteral("t1"), QStringLiteral("by code"), QStringLiteral("code"), -1, 0);
    kz::ScratchInsert ins(ScratchDatabase, QStringLiteral("t1"), {QStringLiteral("code")});
    ins.set(0, QStringLiteral("A")).append();
    try {
        ins.set(0, QStringLiteral("A")).append();
        FAIL() << "a duplicate in a unique index";
    } catch (const kz::KzError& e) {
        EXPECT_EQ(e.number(), 3022);
    }
    // the same name again replaces the index: duplicates are now allowed, descending order works
    AddIndex(ScratchDatabase, QStringLiteral("t1"), QStringLiteral("by code"), QStringLiteral("-code;+[n]"), 0, 0);
    ins.set(0, QStringLiteral("A")).append();
    EXPECT_EQ(ScratchDatabase.rowCount(QStringLiteral("t1")), 2);
    auto ids = ScratchDatabase.prepare(QStringLiteral("SELECT id FROM t1 ORDER BY id"));
    ASSERT_TRUE(ids.next());
    EXPECT_EQ(ids.int64(0), 1);
    ASSERT_TRUE(ids.next());
    EXPECT_EQ(ids.int64(0), 2);  // the failed row took no number

    // the same index name on another table is that table's own
    kz::TableDef d2;
    d2.Name = QStringLiteral("t2");
    AddField(d2, QStringLiteral("code"), kz::fld::Text, 5, 0);
    ScratchDatabase.appendTable(d2);
    AddIndex(ScratchDatabase, QStringLiteral("t2"), QStringLiteral("by code"), QStringLiteral("code"), 0, -1);
    EXPECT_TRUE(ScratchDatabase.indexExists(QStringLiteral("t1"), QStringLiteral("by code")));
    EXPECT_TRUE(ScratchDatabase.indexExists(QStringLiteral("t2"), QStringLiteral("by code")));

    const auto numberOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const kz::KzError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(numberOf([] { AddIndex(ScratchDatabase, QStringLiteral("nope"), QStringLiteral("i"), QStringLiteral("x"), 0, 0); }), 3265);
    EXPECT_EQ(numberOf([] { AddIndex(ScratchDatabase, QStringLiteral("t2"), QStringLiteral("i"), QStringLiteral("nope"), 0, 0); }), 3265);
    EXPECT_EQ(numberOf([] { ScratchDatabase.dropTable(QStringLiteral("nope")); }), 3265);
    EXPECT_EQ(numberOf([] { ScratchDatabase.prepare(QStringLiteral("SELECT * FROM nope")); }), 3265);

    ScratchDatabase.clearTable(QStringLiteral("t1"));
    EXPECT_EQ(ScratchDatabase.rowCount(QStringLiteral("t1")), 0);
    RunLocalSql(QStringLiteral("DELETE FROM nope"));  // errors ignored
    RunLocalSql(QStringLiteral("INSERT INTO t2 (code) VALUES ('z')"));
    EXPECT_EQ(ScratchDatabase.rowCount(QStringLiteral("t2")), 1);
}

// ---- a program that ends from outside ----------------------------------------------------------

// A program with its scratch database open (tests/tools/kz_scratch_child), in a TEMP of its own.
class ScratchChild {
public:
    explicit ScratchChild(const QString& temp) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TEMP", temp);
        m_process.setProcessEnvironment(env);
        // The signals as a program started from a terminal or a desktop has them.
        m_process.setChildProcessModifier([] {
            for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
        });
        m_process.start(kz_stdfu_mod::ResolveProgram(QStringLiteral("kz_scratch_child")), {});
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
            m_file = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~ScratchChild() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    const QString& file() const { return m_file; }
    // Sends the signal and waits until the program has ended; true when the signal ended it.
    bool endWith(int signal) {
        ::kill(pid_t(m_process.processId()), signal);
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::CrashExit;
    }

private:
    QProcess m_process;
    QString m_file;
};

// Makes a file look as if it was last written a minute ago.
void age(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
}

TEST_F(Scratch, AProgramEndedBySignalTakesItsScratchFileAlong) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ScratchChild child(temp.path());
        ASSERT_TRUE(scratchName.match(QFileInfo(child.file()).fileName()).hasMatch()) << child.file().toStdString();
        ASSERT_TRUE(QFile::exists(child.file()));
        EXPECT_TRUE(child.endWith(signal)) << "the signal still ends the program";
        EXPECT_FALSE(QFile::exists(child.file()));
        EXPECT_TRUE(filesIn(temp.path()).isEmpty());
    }
}

// At start a program removes the scratch files that programs killed outright left behind, and
// never the file of a program that still runs, nor what is no scratch file of its own.
TEST_F(Scratch, AtStartTheFilesOfProgramsThatAreGoneAreRemoved) {
    ScratchChild killed(temp.path());
    ASSERT_TRUE(killed.endWith(SIGKILL));
    ASSERT_TRUE(QFile::exists(killed.file())) << "SIGKILL gives no program a chance";
    age(killed.file());
    ScratchChild running(temp.path());
    ASSERT_TRUE(QFile::exists(running.file()));
    age(running.file());
    const auto plant = [&](const QString& name, bool old) {
        QFile f(temp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        if (old) age(f.fileName());
        return f.fileName();
    };
    const QString justMade = plant("_kz01111.db", false);  // its program may be about to lock it
    const QString otherName = plant("_kz1111.db", true);
    const QString otherKind = plant("_kz01111.TMP", true);
    ASSERT_TRUE(QFile::link(killed.file(), temp.filePath("_kz02222.db")));  // a link, dangling now

    RemoveStaleScratchFiles();
    EXPECT_TRUE(QFile::exists(killed.file()) == false) << "the killed program's file";
    EXPECT_TRUE(QFile::exists(running.file())) << "the running program's file";
    EXPECT_TRUE(QFile::exists(justMade));
    EXPECT_TRUE(QFile::exists(otherName));
    EXPECT_TRUE(QFile::exists(otherKind));
    EXPECT_TRUE(QFileInfo(temp.filePath("_kz02222.db")).isSymLink());

    // This run's own file is never taken for one left over.
    OpenScratchDatabase(1);
    age(ScratchFile.Name);
    RemoveStaleScratchFiles();
    EXPECT_TRUE(QFile::exists(ScratchFile.Name));
    EXPECT_TRUE(running.endWith(SIGTERM));
}

TEST_F(Scratch, EditWithLockRetry) {
    int calls = 0;
    EXPECT_EQ(EditWithLockRetry([&] { ++calls; }), 0);
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_EQ(EditWithLockRetry([&] {
                  if (++calls == 1) kz::raiseError(3260, QStringLiteral("locked"));
              }),
              -1);
    EXPECT_EQ(calls, 2);
    calls = 0;
    EXPECT_EQ(EditWithLockRetry([&] {
                  ++calls;
                  kz::raiseError(3022, QStringLiteral("duplicate"));
              }),
              0);
    EXPECT_EQ(calls, 1);
}

}  // namespace

// A statement already walking the table when work is left on it walks on as it began: the work
// (which may empty every statement's place to drop an index) waits for the next statement that
// starts, so no row is read twice and none is lost.
TEST_F(Scratch, AWalkUnderWayIsNotStartedAgainByDeferredWork) {
    const QString table = CreateGridTable(taxpayerGridColumns());
    ASSERT_FALSE(table.isEmpty());
    for (int i = 0; i < 5; ++i) kz::ScratchInsert(ScratchDatabase, table).set(0, i).append();
    kz::ScratchStatement walk =
        ScratchDatabase.prepare(QStringLiteral("SELECT \"KZ SF LINE\" FROM %1 ORDER BY rowid").arg(kz::ScratchDb::quote(table)));
    QStringList read;
    int runs = 0;
    while (walk.next()) {
        read << walk.text(0);
        if (read.size() == 2)
            ScratchDatabase.defer(table, [&runs] {
                ++runs;
                ScratchDatabase.sqlite().resetAllStatements();
            });
    }
    EXPECT_EQ(read, (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ScratchDatabase.rowCount(table), 5);
    EXPECT_EQ(runs, 1);
}

// A statement walks the table in its line order; part-way a sort leaves the new line numbers to be
// written (which drops the line index, emptying every statement's place), and meanwhile another
// statement starts or the program goes idle. The walk goes on as it began, every row once and in
// its order; the statement that started reads the table as the walk does; the numbers are written
// by the next statement that starts once no walk is under way.
TEST_F(Scratch, DeferredWorkNeverStartsAnotherStatementsWalkAgain) {
    struct Case {
        const char* what;
        std::function<QString(const QString& table)> meanwhile;
        const char* readMeanwhile;  // what it read, if anything
    };
    const auto quoted = [](const QString& t) { return kz::ScratchDb::quote(t); };
    const Case cases[] = {
        {"a read of the table",
         [&](const QString& t) {
             kz::ScratchStatement st =
                 ScratchDatabase.prepare(QStringLiteral("SELECT leg_cod FROM %1 WHERE \"KZ SF LINE\" = 0").arg(quoted(t)));
             return st.next() ? st.text(0) : QStringLiteral("none");
         },
         "E"},
        {"a count", [](const QString& t) { return QString::number(ScratchDatabase.rowCount(t)); }, "5"},
        {"SQL text",
         [&](const QString& t) {
             ScratchDatabase.execute(QStringLiteral("UPDATE %1 SET leg_locpag = 'x' WHERE rowid < 0").arg(quoted(t)));
             return QString();
         },
         ""},
        {"the program idle",
         [](const QString&) {
             kztest::settle();
             return QString();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = CreateGridTable(taxpayerGridColumns());
        ASSERT_FALSE(table.isEmpty());
        int line = 0;
        for (const char* code : {"E", "D", "C", "B", "A"})
            kz::ScratchInsert(ScratchDatabase, table).set(0, line++).set(1, QString::fromLatin1(code)).append();
        KZSUBOR sort;
        sort.SubBase(&ScratchDatabase);
        sort.SubControl(nullptr);
        sort.SubTName(table);

        kz::ScratchStatement walk = ScratchDatabase.prepare(
            QStringLiteral("SELECT \"KZ SF LINE\" || ' ' || leg_cod FROM %1 ORDER BY \"KZ SF LINE\"").arg(quoted(table)));
        QStringList read;
        QString other;
        while (walk.next()) {
            read << walk.text(0);
            if (read.size() == 2) {
                sort.Reorder(0);
                other = c.meanwhile(table);
            }
        }
        EXPECT_EQ(read.join(", ").toStdString(), "0 E, 1 D, 2 C, 3 B, 4 A");
        EXPECT_EQ(other.toStdString(), c.readMeanwhile);
        EXPECT_TRUE(ScratchDatabase.hasDeferred(table));

        kz::ScratchStatement after = ScratchDatabase.prepare(
            QStringLiteral("SELECT group_concat(leg_cod, ',') FROM (SELECT leg_cod FROM %1 ORDER BY \"KZ SF LINE\")")
                .arg(quoted(table)));
        ASSERT_TRUE(after.next());
        EXPECT_EQ(after.text(0).toStdString(), "A,B,C,D,E");
        EXPECT_FALSE(ScratchDatabase.hasDeferred());
        DropGridTable(table);
    }
}
