// The data grid over a scratch table: reading on demand, the three kinds of window it carries
// (full lists, paged lists, editable line grids) and the sort by a column heading.
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_grids.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"
#include "tests/runtime/ui/scratch_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QImage>
#include <QStyledItemDelegate>
#include <QLineEdit>

namespace {

using kztest::GridTable;
using kztest::textField;
using kztest::typedField;

QList<kz::FieldDef> codeAndName() { return {textField("code", 20), textField("name", 60)}; }

QStringList gridColumn(kz::KzDataGrid& g, int c) {
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r) out << g.gridModel()->text(r, c);
    return out;
}

TEST(Grid, ReadsALargeTableOnDemandAndShowsItInLineOrder) {
    GridTable t(codeAndName());
    t.fill(0, 100000);
    kz::KzDataGrid grid;
    grid.resize(400, 300);
    grid.gridModel()->setTable(t.db(), t.name());
    grid.show();
    kztest::settle();
    EXPECT_EQ(grid.Rows(), 100000);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.Columns(1).DataField(), "name");
    EXPECT_EQ(grid.gridModel()->text(0, 0), "K000000");
    EXPECT_EQ(grid.gridModel()->text(99999, 1), "name 99999");
    // Painting and two look-ups read a screenful of rows, not the table.
    EXPECT_LT(grid.gridModel()->rowsFetched(), 200);
    grid.scrollToBottom();
    kztest::settle();
    EXPECT_LT(grid.gridModel()->rowsFetched(), 400);
}

TEST(Grid, NoTableAndNoRowsAreEmptyGrids) {
    kz::KzDataGrid grid;
    EXPECT_EQ(grid.Rows(), 0);
    EXPECT_EQ(grid.Row(), -1);
    EXPECT_TRUE(grid.Bookmark().isNull());
    EXPECT_FALSE(grid.Update() == false);
    GridTable t({textField("code", 20)});
    grid.gridModel()->setTable(t.db(), t.name());
    EXPECT_EQ(grid.Rows(), 0);
    EXPECT_FALSE(grid.MoveLast());
    grid.DeleteSelected();  // nothing to delete, nothing happens
}

TEST(Grid, HeadingClickReportsTheColumnAndLeavesTheCurrentCell) {
    GridTable t(codeAndName());
    t.fill(0, 5);
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    grid.resize(400, 300);
    grid.show();
    kztest::settle();
    ASSERT_TRUE(grid.SetCurrentCell(2, 0));
    int clicked = -1;
    grid.events.headClick = [&](int c) { clicked = c; };
    QHeaderView* h = grid.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 0);
}

// The reorder object as a list window sets it up: its scratch database, its grid, its table.
void bindReorder(KZSUBOR& sub, GridTable& t, kz::KzDataGrid& grid) {
    sub.SubBase(t.db());
    sub.SubControl(&grid);
    sub.SubTName(t.name());
}

TEST(Subor, SortsByAColumnAlternatingAndRenumbersFromZero) {
    GridTable t({textField("code", 20), textField("name", 60), kztest::typedField("memo", kz::fld::Memo)});
    t.exec("INSERT INTO {t} VALUES (0, 'B', 'beta', 'x'), (1, 'C', 'gamma', 'y'), (2, 'A', 'alpha', 'z')");
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    KZSUBOR sub;
    bindReorder(sub, t, grid);

    EXPECT_EQ(sub.Reorder(0), 0);
    grid.ReBind();
    EXPECT_EQ(gridColumn(grid, 0), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(t.column("\"KZ SF LINE\""), (QStringList{"0", "1", "2"}));
    sub.Reorder(0);
    grid.ReBind();
    EXPECT_EQ(gridColumn(grid, 0), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(t.column("\"KZ SF LINE\""), (QStringList{"0", "1", "2"}));

    // Each column keeps its own direction: the first click on another column is ascending.
    sub.Reorder(1);
    grid.ReBind();
    EXPECT_EQ(gridColumn(grid, 1), (QStringList{"alpha", "beta", "gamma"}));
    sub.Reorder(0);
    grid.ReBind();
    EXPECT_EQ(gridColumn(grid, 0), (QStringList{"A", "B", "C"}));

    // The sorted columns got their indexes once the program was idle.
    EXPECT_FALSE(sub.indexed(1));
    kztest::settle();
    EXPECT_TRUE(sub.indexed(0));
    EXPECT_TRUE(sub.indexed(1));
    EXPECT_TRUE(t.db()->indexExists(t.name(), "name"));
    sub.Reorder(1);  // descending, through the index
    grid.ReBind();
    EXPECT_EQ(gridColumn(grid, 1), (QStringList{"gamma", "beta", "alpha"}));

    // A row written between the sort and the grid's reading is not lost.
    sub.Reorder(0);
    t.exec("INSERT INTO {t} VALUES (3, 'D', 'delta', 'w')");
    grid.ReBind();
    EXPECT_EQ(gridColumn(grid, 0), (QStringList{"C", "B", "A", "D"}));

    // A memo column is no sort key.
    const QStringList before = t.column("code");
    EXPECT_EQ(sub.Reorder(2), 0);
    EXPECT_EQ(t.column("code"), before);
    EXPECT_EQ(t.value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%memo%'"), "0");
}

TEST(Subor, SortsInTheDatabasesOwnOrderWhateverTheStoredValues) {
    // Whatever a column holds - NULLs, whole and fractional numbers at the ends of their range
    // (the largest whole number and the real just above it convert to the same double), texts
    // sharing long beginnings, accents, a NUL inside a text, blobs, repeated values - a click
    // orders the rows as the database orders them by the column and rowid, with and without the
    // column's index.
    GridTable t({textField("word", 20), kztest::typedField("amount", kz::fld::Currency)});
    t.exec("INSERT INTO {t} VALUES "
           "(0, 'ABCDEFGH0', 7), (1, NULL, 'abc'), (2, 'a', -5), (3, 'ç', 4503599627370495.5), (4, '', 9223372036854775808.0), "
           "(5, X'FF', 9223372036854775807), (6, 'ABCDEFGH', 1e19), (7, 'z', -9223372036854775808), (8, 'A', 2.5), "
           "(9, CAST(X'610062' AS TEXT), 4503599627370496), (10, 'ABCDEFGHI', -1e19), (11, 'a', 7), (12, X'00', ''), "
           "(13, 'ÿ', -0.5), (14, 'ab', X'01'), (15, NULL, 4503599627370495), (16, '😀', 0), (17, 'ABCDEFG', NULL), "
           "(18, 'b', 'abc'), (19, X'', 2.5)");
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    KZSUBOR sub;
    bindReorder(sub, t, grid);
    for (int c = 0; c < 2; ++c) {
        const QString field = c == 0 ? "word" : "amount";
        QStringList expected;
        kz::ScratchStatement st = t.db()->prepare(t.sql("SELECT rowid FROM {t} ORDER BY " + field + ", rowid"));
        while (st.next()) expected << st.text(0);
        QStringList reversed = expected;
        std::reverse(reversed.begin(), reversed.end());
        for (const bool indexed : {false, true}) {
            for (const bool descending : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1%2%3").arg(field, descending ? " descending" : "", indexed ? " by its index" : "").toStdString());
                EXPECT_EQ(sub.indexed(c), indexed);
                sub.Reorder(c);
                grid.ReBind();
                QStringList shown;
                for (int r = 0; r < grid.Rows(); ++r) shown << QString::number(grid.gridModel()->bookmark(r));
                EXPECT_EQ(shown, descending ? reversed : expected);
                EXPECT_EQ(t.column("rowid"), shown);
            }
            kztest::settle();
        }
    }
}

TEST(Subor, OrderArgumentEmptyTableAndBadOrder) {
    GridTable t({textField("code", 20)});
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    KZSUBOR sub;
    bindReorder(sub, t, grid);
    // Empty: nothing changes, no index is made.
    EXPECT_EQ(sub.Reorder(0), 0);
    EXPECT_EQ(t.value("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "1");  // "KZ KEY" alone

    t.exec("INSERT INTO {t} VALUES (0, 'A'), (1, 'C'), (2, 'B')");
    // Order 1 on a column never clicked sorts descending first; the next click is ascending.
    sub.Reorder(0, 1);
    EXPECT_EQ(t.column("code"), (QStringList{"C", "B", "A"}));
    sub.Reorder(0);
    EXPECT_EQ(t.column("code"), (QStringList{"A", "B", "C"}));
    EXPECT_THROW(sub.Reorder(0, 2), kz::KzError);
}

TEST(Subor, RenumbersMoreRowsThanASixteenBitCounterHolds) {
    GridTable t(codeAndName());
    t.fill(0, 40000);
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    KZSUBOR sub;
    bindReorder(sub, t, grid);
    sub.Reorder(0, 1);
    grid.ReBind();
    EXPECT_EQ(grid.gridModel()->text(0, 0), "K039999");
    EXPECT_EQ(grid.gridModel()->text(39999, 0), "K000000");
    EXPECT_EQ(t.value("SELECT max(\"KZ SF LINE\") FROM {t}"), "39999");
}

// A list that loads pages of 101 lines as the grid needs them.
struct PagedList {
    GridTable& t;
    int total;
    int loaded = 0;
    int loads = 0;
    void loadPage(int count) {
        const int to = std::min(total, loaded + count);
        t.fill(loaded, to);
        loaded = to;
        ++loads;
    }
    kz::KzGridModel::Pager pager() {
        return {[this] { return loaded >= total; },
                [this](int mode, int asked) { loadPage(mode == 3 ? total : asked + 100); }};
    }
};

TEST(Grid, PagedListLoadsMoreAtTheEndAndEverythingOnCtrlEnd) {
    GridTable t(codeAndName());
    PagedList list{t, 1000};
    list.loadPage(101);
    kz::KzDataGrid grid;
    grid.resize(300, 200);
    grid.gridModel()->setTable(t.db(), t.name());
    grid.gridModel()->setPager(list.pager());
    grid.show();
    kztest::settle();
    EXPECT_EQ(grid.Rows(), 101);
    ASSERT_TRUE(grid.SetCurrentCell(0, 0));
    // Scrolling to the end of what is loaded asks for the next page.
    grid.scrollToBottom();
    kztest::settle();
    EXPECT_GT(grid.Rows(), 101);
    EXPECT_EQ(grid.Rows(), list.loaded);
    // Ctrl+End loads the rest and goes to the last line.
    kztest::pressKey(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.Rows(), 1000);
    EXPECT_EQ(grid.Row(), 999);
    EXPECT_EQ(grid.gridModel()->text(999, 0), "K000999");
    const int loads = list.loads;
    grid.MoveLast();
    EXPECT_EQ(list.loads, loads);  // all loaded: no further call
}

TEST(Grid, PagedListSortedAfterTheFirstPageAppendsLaterPagesAfterIt) {
    GridTable t(codeAndName());
    PagedList list{t, 250};
    list.loadPage(101);
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    grid.gridModel()->setPager(list.pager());
    KZSUBOR sub;
    bindReorder(sub, t, grid);
    sub.Reorder(0, 1);
    grid.ReBind();
    EXPECT_EQ(grid.gridModel()->text(0, 0), "K000100");
    // The last row is read while the sort's line numbers still wait: the next page goes on from
    // its number as the table has it by then.
    EXPECT_EQ(grid.gridModel()->text(100, 0), "K000000");
    grid.MoveLast();
    EXPECT_EQ(grid.Rows(), 250);
    EXPECT_EQ(grid.gridModel()->text(100, 0), "K000000");
    EXPECT_EQ(grid.gridModel()->text(101, 0), "K000101");
    EXPECT_EQ(grid.gridModel()->text(249, 0), "K000249");
}

TEST(Subor, TheSortedRowsAreShownBeforeTheirLineNumbersAreWritten) {
    GridTable t(codeAndName());
    t.exec("INSERT INTO {t} VALUES (0, 'B', 'beta'), (1, 'C', 'gamma'), (2, 'A', 'alpha')");
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    grid.resize(400, 300);
    grid.show();
    kztest::settle();
    KZSUBOR sub;
    bindReorder(sub, t, grid);
    grid.events.headClick = [&](int c) {
        sub.Reorder(c);
        grid.ReBind();
    };
    struct Paints : QObject {
        GridTable& t;
        kz::KzDataGrid& grid;
        QStringList seen;  // the first row and whether the numbers were still to be written
        Paints(GridTable& table, kz::KzDataGrid& g) : t(table), grid(g) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                seen << grid.gridModel()->text(0, 0) + (t.db()->hasDeferred(t.name()) ? " waiting" : " written");
            return false;
        }
    } paints(t, grid);
    grid.viewport()->installEventFilter(&paints);
    QHeaderView* h = grid.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
    kztest::settle();
    ASSERT_FALSE(paints.seen.isEmpty());
    EXPECT_EQ(paints.seen.first(), "A waiting");
    EXPECT_FALSE(t.db()->hasDeferred());
    EXPECT_TRUE(sub.indexed(0));
    EXPECT_EQ(t.column("code"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(t.column("\"KZ SF LINE\""), (QStringList{"0", "1", "2"}));
    grid.viewport()->removeEventFilter(&paints);
}

TEST(Grid, RowsAddedAfterTheShownOnesComeFromAnAdoptedOrderOnlyWhileTheTableIsUnchanged) {
    // The loader that added rows may hand their order over; the grid takes it only when it goes
    // on from the rows shown and nothing changed the database since, else it reads the table.
    enum class Meanwhile { Nothing, RowInserted, OtherStart };
    for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::RowInserted, Meanwhile::OtherStart}) {
        GridTable t(codeAndName());
        t.fill(0, 3);
        kz::KzDataGrid grid;
        grid.gridModel()->setTable(t.db(), t.name());
        const QVector<kz::Bookmark> shown = grid.gridModel()->order();
        t.fill(3, 5);
        QVector<kz::Bookmark> adopted = shown;
        adopted << shown.last() + 2 << shown.last() + 1;  // the two new rows, the later one first
        if (meanwhile == Meanwhile::OtherStart) std::swap(adopted[0], adopted[1]);
        grid.gridModel()->adoptOrder(adopted);
        if (meanwhile == Meanwhile::RowInserted) t.fill(5, 6);
        grid.gridModel()->appendNewRows();
        const QStringList expected = meanwhile == Meanwhile::Nothing
                                         ? QStringList{"K000000", "K000001", "K000002", "K000004", "K000003"}
                                     : meanwhile == Meanwhile::RowInserted
                                         ? QStringList{"K000000", "K000001", "K000002", "K000003", "K000004", "K000005"}
                                         : QStringList{"K000000", "K000001", "K000002", "K000003", "K000004"};
        EXPECT_EQ(gridColumn(grid, 0), expected) << static_cast<int>(meanwhile);
    }
}

// Tab past the grid's last cell shown, Shift+Tab before its first, and either key in a grid
// without rows leave the grid for the next (previous) control of the window, once: the keys the
// grid takes from the clerk, from its cell editor and from a handler that presses Tab itself.
TEST(Grid, TabAndShiftTabPastTheEdgeCellsMoveTheFocusToTheNeighbourControlOnce) {
    enum class Rows { NoTable, None, Two };
    enum class From { Grid, Editor, PressedByHandler };
    struct Case {
        const char* what;
        Rows rows;
        bool hiddenLast;  // a third column, hidden, after the two shown
        int column;       // the current column before the key (-1: none)
        bool forward;
        From from;
    };
    const Case cases[] = {
        {"no table, Tab", Rows::NoTable, false, -1, true, From::Grid},
        {"no table, Shift+Tab", Rows::NoTable, false, -1, false, From::Grid},
        {"no rows, Tab", Rows::None, false, -1, true, From::Grid},
        {"no rows, Shift+Tab", Rows::None, false, -1, false, From::Grid},
        {"last column, Tab", Rows::Two, false, 1, true, From::Grid},
        {"first column, Shift+Tab", Rows::Two, false, 0, false, From::Grid},
        {"last column shown, Tab", Rows::Two, true, 1, true, From::Grid},
        {"last column, Tab in the cell editor", Rows::Two, false, 1, true, From::Editor},
        {"first column, Shift+Tab in the cell editor", Rows::Two, false, 0, false, From::Editor},
        {"last column, Tab pressed by a handler", Rows::Two, false, 1, true, From::PressedByHandler},
        {"first column, Shift+Tab pressed by a handler", Rows::Two, false, 0, false, From::PressedByHandler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridTable t(c.hiddenLast ? QList<kz::FieldDef>{textField("code", 20), textField("name", 60), textField("note", 10)}
                                 : codeAndName());
        if (c.rows == Rows::Two) t.exec("INSERT INTO {t} VALUES (0, 'A1', 'first'" + QString(c.hiddenLast ? ", 'x'" : "") +
                                        "), (1, 'A2', 'second'" + QString(c.hiddenLast ? ", 'y'" : "") + ")");
        QWidget window;
        auto* before = new QLineEdit(&window);
        auto* grid = new kz::KzDataGrid(&window);
        auto* after = new QLineEdit(&window);
        before->setGeometry(0, 0, 100, 20);
        grid->setGeometry(0, 30, 300, 200);
        after->setGeometry(0, 240, 100, 20);
        if (c.rows != Rows::NoTable) grid->gridModel()->setTable(t.db(), t.name());
        if (c.hiddenLast) grid->Columns(2).Visible(false);
        int tabsSeen = 0;
        grid->events.keyDown = [&](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) ++tabsSeen;
        };
        window.show();
        kztest::focus(grid);
        if (c.column >= 0) {
            ASSERT_TRUE(grid->SetCurrentCell(0, c.column));
        }
        QWidget* target = grid;
        if (c.from == From::Editor) {
            QTest::keyClicks(grid, "z");
            kztest::settle(1);
            ASSERT_NE(grid->ActiveCell(), nullptr);
            target = grid->ActiveCell();
        }
        if (c.from == From::PressedByHandler) {
            if (c.forward) KZ_AXFUN::PressTab();
            else KZ_AXFUN::PressShiftTab();
        } else {
            QTest::keyClick(target, c.forward ? Qt::Key_Tab : Qt::Key_Backtab, c.forward ? Qt::NoModifier : Qt::ShiftModifier);
        }
        kztest::settle(1);
        EXPECT_EQ(QApplication::focusWidget(), c.forward ? after : before);
        EXPECT_EQ(tabsSeen, 1);
    }
}

// An editable line grid as the record windows run it: the window answers the add, write and
// delete requests from its scratch table and refuses through the cancel points.
struct LineGrid {
    GridTable t{codeAndName()};
    kz::KzDataGrid grid;
    QStringList log;
    QString refuseCode;      // a code cell with this text is refused
    bool refuseWrite = false;
    bool refusedCell = false;  // the window's cell-refused flag
    LineGrid() {
        t.exec("INSERT INTO {t} VALUES (0, 'A1', 'first'), (1, 'A2', 'second')");
        grid.gridModel()->setTable(t.db(), t.name(), kz::KzGridModel::RowOrder::Insertion);
        grid.AllowAddNew(true);
        grid.resize(400, 300);
        auto& e = grid.events;
        e.beforeColUpdate = [this](int col, const QString& old, bool& cancel) {
            log << QStringLiteral("cell %1 %2->%3").arg(col).arg(old, grid.Columns(col).Text());
            if (grid.Columns(col).Text() == refuseCode) {
                cancel = true;
                refusedCell = true;
            }
        };
        e.beforeRowColChange = [this](bool& cancel) {
            if (refusedCell) {
                refusedCell = false;
                cancel = true;
                log << "move cancelled";
            }
        };
        e.beforeUpdate = [this](bool&) { log << "row"; };
        e.addRequest = [this](const QVector<QVariant>& buf) -> QVariant {
            log << "add " + buf[0].toString() + "|" + buf[1].toString();
            if (refuseWrite) return {};
            kz::ScratchStatement ins = t.db()->prepare(t.sql("INSERT INTO {t} (code, name) VALUES (?, ?)"));
            ins.bind(1, buf[0]).bind(2, buf[1]).execute();
            return QVariant(static_cast<qlonglong>(t.db()->lastInsertRowId()));
        };
        e.writeRequest = [this](const QVector<QVariant>& buf, const QVariant& bm) {
            log << "write " + bm.toString() + " " + buf[1].toString();
            if (refuseWrite) return false;
            return grid.gridModel()->writeRow(bm.toLongLong(), buf);
        };
        e.deleteRequest = [this](const QVariant& bm) {
            log << "delete " + bm.toString();
            t.db()->prepare(t.sql("DELETE FROM {t} WHERE rowid = ?")).bind(1, bm).execute();
        };
        grid.show();
        kztest::settle();
    }
    void typeCell(int row, int col, const QString& text) {
        ASSERT_TRUE(grid.SetCurrentCell(row, col));
        kztest::focus(&grid);
        QTest::keyClicks(&grid, text.left(1));
        kztest::settle(1);
        ASSERT_NE(grid.ActiveCell(), nullptr);
        QTest::keyClicks(grid.ActiveCell(), text.mid(1));
    }
};

TEST(LineGrid, TypingOnTheAddRowAddsTheRowWhenItIsLeft) {
    LineGrid g;
    EXPECT_EQ(g.grid.Rows(), 2);
    g.typeCell(2, 0, "B7");
    EXPECT_TRUE(g.grid.AddNewMode());
    kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Tab);
    EXPECT_EQ(g.grid.Col(), 1);
    EXPECT_TRUE(g.grid.DataChanged());
    QTest::keyClicks(&g.grid, "x");
    QTest::keyClicks(g.grid.ActiveCell(), "yz");
    kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Up);  // leaving the row writes it
    EXPECT_EQ(g.log, (QStringList{"cell 0 ->B7", "cell 1 ->xyz", "row", "add B7|xyz"}));
    EXPECT_EQ(g.grid.Rows(), 3);
    EXPECT_EQ(g.grid.Row(), 1);
    EXPECT_EQ(g.t.value("SELECT name FROM {t} WHERE code = 'B7'"), "xyz");
    EXPECT_EQ(g.grid.gridModel()->text(2, 0), "B7");
    EXPECT_TRUE(g.grid.gridModel()->isAddRow(3));
}

// The headers' sections are measured once per label (per grid, and across grids that share the
// application's style): both headers must stay as wide as the view's own measure makes them, with
// the edit mark, the new line's mark, after a font change, in a grid made with another font after
// one with the default font, and with the sort mark.
TEST(LineGrid, HeadersAreAsWideAsTheViewWouldMakeThem) {
    struct Case {
        int rows;
        int editedRow;     // -1: none
        int pointSize;     // 0: the grid's font
        bool fontAtStart;  // the point size given before the grid is shown, else after
        bool sortMark;
    };
    for (const Case c : {Case{3, -1, 0, false, false}, Case{3, 1, 0, false, false}, Case{300, -1, 0, false, false},
                         Case{300, 2, 0, false, false}, Case{300, 150, 0, false, false}, Case{300, 299, 0, false, false},
                         Case{300, 2, 30, false, false}, Case{3, -1, 25, true, false}, Case{3, -1, 0, false, true},
                         Case{3, -1, 25, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, edited " << c.editedRow << ", size " << c.pointSize
                                        << (c.fontAtStart ? " at start" : "") << (c.sortMark ? ", sort mark" : ""));
        GridTable t(codeAndName());
        t.fill(0, c.rows);
        kz::KzDataGrid grid;
        QFont f = grid.font();
        if (c.pointSize) f.setPointSize(c.pointSize);
        if (c.fontAtStart) grid.setFont(f);
        grid.gridModel()->setTable(t.db(), t.name(), kz::KzGridModel::RowOrder::Insertion);
        grid.AllowAddNew(true);
        grid.horizontalHeader()->setSortIndicatorShown(c.sortMark);
        grid.resize(400, 300);
        grid.show();
        kztest::settle();
        const QSize before = grid.verticalHeader()->sizeHint();
        if (c.editedRow >= 0) grid.gridModel()->setCellText(c.editedRow, 1, "x");
        if (c.pointSize && !c.fontAtStart) {
            grid.setFont(f);
            kztest::settle();
        }
        grid.verticalHeader()->headerDataChanged(Qt::Vertical, 0, grid.gridModel()->rowCount() - 1);
        for (QHeaderView* header : {grid.horizontalHeader(), grid.verticalHeader()}) {
            QHeaderView measured(header->orientation(), &grid);
            measured.setSortIndicatorShown(header->isSortIndicatorShown());
            measured.setModel(grid.gridModel());
            EXPECT_EQ(header->sizeHint(), measured.sizeHint()) << header->orientation();
            if (header->orientation() == Qt::Horizontal) {
                for (int column = 0; column < header->count(); ++column)
                    EXPECT_EQ(header->sectionSizeHint(column), measured.sectionSizeHint(column)) << column;
            }
        }
        if (c.pointSize && !c.fontAtStart) {
            EXPECT_GT(grid.verticalHeader()->sizeHint().height(), before.height());
        }
    }
}

TEST(LineGrid, ARefusedCellKeepsTheTypedTextAndCancelsTheMoveOnce) {
    LineGrid g;
    g.refuseCode = "ZZ";
    g.typeCell(2, 0, "ZZ");
    kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Tab);
    EXPECT_EQ(g.grid.Col(), 0);
    ASSERT_NE(g.grid.ActiveCell(), nullptr);
    EXPECT_EQ(g.grid.ActiveCell()->text(), "ZZ");
    EXPECT_EQ(g.grid.Columns(0).Text(), "");  // the refused text is not the cell's
    EXPECT_EQ(g.log, (QStringList{"cell 0 ->ZZ", "move cancelled"}));
    // Corrected, the cell is taken and the grid moves on.
    g.grid.ActiveCell()->setText("B1");
    kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Tab);
    EXPECT_EQ(g.grid.Col(), 1);
    EXPECT_EQ(g.grid.Columns(0).Text(), "B1");
}

TEST(LineGrid, RefusedAddOrWriteKeepsTheRowInEdit) {
    LineGrid g;
    g.refuseWrite = true;
    g.typeCell(0, 1, "changed");
    kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Down);
    EXPECT_EQ(g.grid.Row(), 0);
    EXPECT_TRUE(g.grid.DataChanged());
    EXPECT_EQ(g.t.value("SELECT name FROM {t} WHERE code = 'A1'"), "first");
    g.refuseWrite = false;
    EXPECT_TRUE(g.grid.Update());
    EXPECT_FALSE(g.grid.DataChanged());
    EXPECT_EQ(g.t.value("SELECT name FROM {t} WHERE code = 'A1'"), "changed");
    EXPECT_EQ(g.log.filter("write").size(), 2);

    g.refuseWrite = true;
    g.typeCell(2, 0, "N1");
    EXPECT_FALSE(g.grid.Update());
    EXPECT_EQ(g.grid.Rows(), 2);
    EXPECT_TRUE(g.grid.AddNewMode());
}

TEST(LineGrid, ChangedFlagClearedBeforeTheUpdateDropsTheRow) {
    LineGrid g;
    g.grid.events.beforeUpdate = [&](bool&) { g.grid.DataChanged(false); };
    g.typeCell(1, 1, "half typed");
    kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Up);
    EXPECT_EQ(g.grid.Row(), 0);
    EXPECT_TRUE(g.log.filter("write").isEmpty());
    EXPECT_EQ(g.grid.gridModel()->text(1, 1), "second");
}

TEST(LineGrid, DeleteAsksTheWindowPerRowAndKeepsWhatItKept) {
    LineGrid g;
    bool veto = false;
    g.grid.events.beforeDelete = [&](bool& cancel) { cancel = veto; };
    ASSERT_TRUE(g.grid.SetCurrentCell(0, 0));
    veto = true;
    g.grid.DeleteSelected();
    EXPECT_EQ(g.grid.Rows(), 2);
    veto = false;
    g.grid.DeleteSelected();
    EXPECT_EQ(g.grid.Rows(), 1);
    EXPECT_EQ(g.grid.gridModel()->text(0, 0), "A2");
    // A window that keeps the record (the user said No) keeps the row.
    g.grid.events.deleteRequest = [&](const QVariant&) { g.log << "kept"; };
    g.grid.DeleteSelected();
    EXPECT_EQ(g.grid.Rows(), 1);
}

TEST(LineGrid, AFailingCallbackIsReportedAndRefusesWhatItGuarded) {
    // Each callback raises a run-time error; the grid reports it through the window's trap and
    // then behaves as if the window had said no: nothing written, the row stays in edit.
    struct Case {
        const char* name;
        std::function<void(LineGrid&)> breakIt;
    };
    const auto fail = [] { kz::raiseError(1055, "checking failed"); };
    const Case cases[] = {
        {"before the cell is taken", [&](LineGrid& g) { g.grid.events.beforeColUpdate = [&](int, const QString&, bool&) { fail(); }; }},
        {"before the row is written", [&](LineGrid& g) { g.grid.events.beforeUpdate = [&](bool&) { fail(); }; }},
        {"the write request",
         [&](LineGrid& g) {
             g.grid.events.writeRequest = [&](const QVector<QVariant>&, const QVariant&) -> bool {
                 fail();
                 return true;
             };
         }},
    };
    for (const Case& c : cases) {
        kztest::boxes().clear();
        LineGrid g;
        c.breakIt(g);
        g.typeCell(0, 1, "changed");
        kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Down);
        EXPECT_EQ(g.grid.Row(), 0) << c.name;
        EXPECT_EQ(g.t.value("SELECT name FROM {t} WHERE code = 'A1'"), "first") << c.name;
        EXPECT_EQ(kztest::boxes().texts(), QStringList{"checking failed"}) << c.name;
    }
    // A key whose handler failed goes no further.
    kztest::boxes().clear();
    LineGrid g;
    ASSERT_TRUE(g.grid.SetCurrentCell(0, 0));
    g.grid.events.keyDown = [&](int&, Qt::KeyboardModifiers) { fail(); };
    kztest::focus(&g.grid);
    kztest::pressKey(&g.grid, Qt::Key_Down);
    EXPECT_EQ(g.grid.Row(), 0);
    EXPECT_EQ(kztest::boxes().texts(), QStringList{"checking failed"});
}

// A cell being typed into is taken only by a step of the editing (a move, Enter, Tab): not when
// another window becomes the active one (a message box, a preview, a window the clerk clicks),
// and, while a statement waits for the server, by nothing at all, whatever the window system or
// the view does meanwhile. The editor keeps the typed text, and the next move takes it once.
TEST(LineGrid, ACellBeingTypedIsTakenByAStepOfTheEditingOnlyNeverInTheMiddleOfAWait) {
    // Another window with a box of its own, which gets the focus as the window becomes active.
    QWidget other;
    other.resize(100, 60);
    (new QLineEdit(&other))->setFocus();
    other.show();
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    };
    struct Case {
        const char* what;
        bool inAWait;
        std::function<void(LineGrid&)> meanwhile;
    };
    const Case cases[] = {
        {"another window activated", false, [&](LineGrid&) { activate(&other); }},
        {"another window activated during a wait", true, [&](LineGrid&) { activate(&other); }},
        {"the view closing the editor itself during a wait", true,
         [](LineGrid& l) {
             Q_EMIT l.grid.itemDelegate()->closeEditor(l.grid.ActiveCell(), QAbstractItemDelegate::NoHint);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineGrid g;
        activate(g.grid.window());
        g.typeCell(0, 1, "typed");
        ASSERT_TRUE(g.grid.EditActive());
        if (c.inAWait) kztest::whileAStatementWaits([&] { c.meanwhile(g); });
        else c.meanwhile(g);
        kztest::settle();
        EXPECT_TRUE(g.log.isEmpty()) << g.log.join("; ").toStdString();
        ASSERT_TRUE(g.grid.EditActive()) << "the editor was closed";
        EXPECT_EQ(g.grid.ActiveCell()->text(), "typed");
        activate(g.grid.window());
        kztest::pressKey(g.grid.ActiveCell(), Qt::Key_Down);
        EXPECT_EQ(g.log, QStringList({"cell 1 first->typed", "row", "write 1 typed"}));
        EXPECT_EQ(g.grid.Row(), 1);
        EXPECT_EQ(g.t.value("SELECT name FROM {t} WHERE code = 'A1'"), "typed");
    }
}

// A cell left by Tab while another window is the active one (the clerk clicked it while the
// cell's check waited for the server) hands its window's focus to the grid, as it does in the
// active window: when the clerk comes back, the keys go on in the grid.
TEST(LineGrid, ACellLeftWhileAnotherWindowIsActiveLeavesTheGridWithItsWindowsFocus) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "its window active" : "another window active");
        LineGrid g;
        QWidget other;
        other.resize(100, 40);
        other.show();
        g.typeCell(0, 0, QStringLiteral("x"));
        ASSERT_NE(g.grid.ActiveCell(), nullptr);
        QApplication::setActiveWindow(active ? static_cast<QWidget*>(&g.grid) : &other);
        kztest::settle(1);
        ASSERT_EQ(g.grid.isActiveWindow(), active);
        QTest::keyClick(g.grid.ActiveCell(), Qt::Key_Tab);
        kztest::settle(1);
        EXPECT_EQ(g.grid.Col(), 1);
        EXPECT_EQ(g.grid.ActiveCell(), nullptr);
        EXPECT_EQ(g.grid.window()->focusWidget(), &g.grid) << "the grid's window has lost its focus";
    }
}

// The current cell moved by the model or the view while a statement waits for the server is told
// to the window once the wait has ended, once, from the cell it was told of last.
TEST(LineGrid, ACurrentCellMovedDuringAWaitIsToldAfterTheWait) {
    LineGrid g;
    ASSERT_TRUE(g.grid.SetCurrentCell(0, 1));
    QStringList told;
    g.grid.events.rowColChange = [&](const QVariant& lastBookmark, int lastColumn) {
        told << QStringLiteral("from %1,%2 to %3,%4")
                    .arg(g.grid.gridModel()->rowOf(lastBookmark.toLongLong()))
                    .arg(lastColumn)
                    .arg(g.grid.Row())
                    .arg(g.grid.Col());
    };
    kztest::whileAStatementWaits([&] {
        g.grid.selectionModel()->setCurrentIndex(g.grid.model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        told << "moved";
    });
    EXPECT_EQ(told, QStringList{"moved"});
    kztest::settle();
    EXPECT_EQ(told, QStringList({"moved", "from 0,1 to 1,0"}));
}

// A click on the current cell opens its editor once the time of a double click has passed; a key
// typed before that opens it at once, with that key (the first digit of what the clerk typed right
// after the click is never dropped); a double click opens nothing by the click's wait, and the
// click opens its editor once.
TEST(LineGrid, AKeyTypedRightAfterAClickOnTheCurrentCellOpensTheCellWithIt) {
    struct Case {
        const char* what;
        std::function<void(LineGrid&, const QPoint&)> after;
        QString editor;  // the editor's text once the time of a double click has passed, "-" none
    };
    const Case cases[] = {
        {"a key at once", [](LineGrid& g, const QPoint&) { QTest::keyClick(&g.grid, Qt::Key_9); }, "9"},
        {"nothing", [](LineGrid&, const QPoint&) {}, "first"},
        {"a double click", [](LineGrid& g, const QPoint& at) { QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, {}, at); },
         "-"},
        // The window answers the double click itself (a list chooses its line): the click's wait
        // is over all the same.
        {"a double click the window answers",
         [](LineGrid& g, const QPoint& at) {
             g.grid.events.dblClick = [&g] { g.log << "double click"; };
             QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, {}, at);
             EXPECT_EQ(g.log, QStringList{"double click"});
         },
         "-"},
        // The editor the click opened, closed again with Esc, stays closed: the click's wait
        // opened it once.
        {"Esc once the editor has opened",
         [](LineGrid& g, const QPoint&) {
             QTest::qWait(2 * QApplication::doubleClickInterval());
             ASSERT_NE(g.grid.ActiveCell(), nullptr);
             QTest::keyClick(g.grid.ActiveCell(), Qt::Key_Escape);
             kztest::settle(1);
             ASSERT_EQ(g.grid.ActiveCell(), nullptr);
         },
         "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineGrid g;
        ASSERT_TRUE(g.grid.SetCurrentCell(0, 1));
        kztest::focus(&g.grid);
        const QPoint at = g.grid.visualRect(g.grid.model()->index(0, 1)).center();
        QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, at);
        c.after(g, at);
        QTest::qWait(2 * QApplication::doubleClickInterval());
        EXPECT_EQ(g.grid.ActiveCell() ? g.grid.ActiveCell()->text() : QStringLiteral("-"), c.editor)
            << "the cell's editor once the time of a double click has passed (\"-\": none open)";
    }
}

// The pointer crossing a grid while a statement waits for the server (on the clerk's way to
// another window) is told to the window after the wait, its last place only, and not at all once
// it has left the grid; no window logic runs in the middle of the wait.
TEST(LineGrid, APointerCrossingTheGridDuringAWaitIsToldAfterTheWaitItsLastPlaceOnly) {
    for (const bool leftMeanwhile : {false, true}) {
        SCOPED_TRACE(leftMeanwhile ? "the pointer left the grid meanwhile" : "the pointer still over the grid");
        LineGrid g;
        QStringList told;
        g.grid.events.mouseMove = [&](int x, int y) { told << QStringLiteral("%1,%2").arg(x).arg(y); };
        QWidget* viewport = g.grid.viewport();
        const auto move = [&](QPoint at) {
            QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        };
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(viewport, &enter);
        kztest::whileAStatementWaits([&] {
            move({10, 10});
            move({20, 12});
            if (leftMeanwhile) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(viewport, &leave);
            }
        });
        EXPECT_TRUE(told.isEmpty()) << told.join("; ").toStdString();
        kztest::settle();
        EXPECT_EQ(told, leftMeanwhile ? QStringList() : QStringList{"20,12"});
    }
}

TEST(Grid, TypedValuesThatAreNoValueOfTheirFieldRefuseTheRow) {
    GridTable t({textField("code", 20), typedField("amount", kz::fld::Currency), typedField("count", kz::fld::Long),
                 typedField("small", kz::fld::Integer)});
    t.exec("INSERT INTO {t} VALUES (0, 'A', 125000, 7, 3)");
    kz::KzGridModel m;
    m.setTable(t.db(), t.name());
    const kz::Bookmark bm = m.bookmark(0);
    struct Case {
        int column;
        const char* typed;
        bool written;
        const char* stored;  // the field afterwards
    };
    const Case cases[] = {
        {1, "1,234.5", true, "12345000"},
        {1, " -0.01 ", true, "-100"},
        {1, "", true, ""},  // an emptied cell empties the field
        {1, "R$ 10", false, "125000"},
        {1, "12,50", false, "125000"},  // a decimal comma, not thousands
        {1, "0,500", false, "125000"},  // nor after a leading zero
        {1, "10.00.1", false, "125000"},
        {2, "42", true, "42"},
        {2, "4.2", false, "7"},
        {2, "3000000000", false, "7"},
        {2, "1,234", true, "1234"},  // thousands as the boxes take them
        {2, "1,5", false, "7"},      // a decimal comma is no whole number either
        {2, "12,50", false, "7"},
        {2, ".0", true, "0"},  // numbers by the one reading, with nothing before the point
        {2, "-.0", true, "0"},
        {2, "-2.00", true, "-2"},
        {3, ".0", true, "0"},
        {3, "40000", false, "3"},
        {3, "-12", true, "-12"},
    };
    const QStringList fields{"", "amount", "count", "small"};
    for (const Case& c : cases) {
        t.exec("UPDATE {t} SET amount = 125000, count = 7, small = 3");
        m.invalidate(bm);
        QVector<QVariant> buffer(4);
        buffer[c.column] = QString(c.typed);
        buffer[0] = "B";  // a valid cell beside it is not written either when the row is refused
        QString refusal;
        EXPECT_EQ(m.writeRow(bm, buffer, &refusal), c.written) << c.typed;
        EXPECT_EQ(t.value("SELECT " + fields[c.column] + " FROM {t}"), c.stored) << c.typed;
        EXPECT_EQ(t.value("SELECT code FROM {t}"), c.written ? "B" : "A") << c.typed;
        EXPECT_EQ(refusal.isEmpty(), c.written) << c.typed;
        if (!c.written) {
            EXPECT_TRUE(refusal.contains(fields[c.column])) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QString(c.typed).trimmed())) << refusal.toStdString();
        }
        t.exec("UPDATE {t} SET code = 'A'");
    }
}

TEST(Grid, ARowTypedWithAWrongAmountIsRefusedWithAMessageAndKept) {
    GridTable t({textField("code", 20), typedField("amount", kz::fld::Currency)});
    t.exec("INSERT INTO {t} VALUES (0, 'A', 99)");
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    grid.resize(400, 300);
    grid.show();
    kztest::settle();
    ASSERT_TRUE(grid.SetCurrentCell(0, 1));
    grid.Columns(1).Value("12,50");
    EXPECT_FALSE(grid.Update());
    ASSERT_EQ(kztest::boxes().boxes().size(), 1u);
    EXPECT_TRUE(kztest::boxes().last().text.contains("12,50"));
    EXPECT_TRUE(grid.DataChanged());
    EXPECT_EQ(grid.Columns(1).Text(), "12,50");
    EXPECT_EQ(t.value("SELECT amount FROM {t}"), "99");
    grid.Columns(1).Value("12.50");
    EXPECT_TRUE(grid.Update());
    EXPECT_EQ(t.value("SELECT amount FROM {t}"), "125000");
}

TEST(Grid, AColumnNumberTheGridDoesNotHaveIsAnErrorAndStylesGoWithTheTable) {
    GridTable t(codeAndName());
    t.fill(0, 3);
    kz::KzDataGrid grid;
    grid.gridModel()->setTable(t.db(), t.name());
    for (int c : {-1, 2, 50}) {
        try {
            grid.Columns(c).Locked(true);
            ADD_FAILURE() << "no error for column " << c;
        } catch (const kz::KzError& e) {
            EXPECT_EQ(e.number(), 9) << c;
        }
        EXPECT_THROW(grid.Columns(c).Caption(), kz::KzError);
        EXPECT_THROW(grid.Columns(c).Value("x"), kz::KzError);
        EXPECT_THROW(grid.Columns(c).CellStyleSet("red", 0), kz::KzError);
    }
    grid.AddStyleSet("red");
    grid.Columns(1).CellStyleSet("red", 1);
    const kz::Bookmark second = grid.gridModel()->bookmark(1);
    EXPECT_EQ(grid.gridModel()->cellStyle(second, 1), "red");
    // Another table's rows may carry the same bookmarks: their cells start without styles.
    GridTable other(codeAndName());
    other.fill(0, 3);
    grid.gridModel()->setTable(other.db(), other.name());
    EXPECT_EQ(grid.gridModel()->cellStyle(grid.gridModel()->bookmark(1), 1), "");
}

// The grid draws plain cells' texts itself: every pixel must be what the item style draws, for
// texts that fit and texts that must be elided, each alignment, colours and fonts of style sets,
// the selected and current cell, a row being typed, with and without the focus, disabled and
// right to left.
TEST(Grid, CellsLookTheSameAsTheItemStyleDrawsThem) {
    struct Case {
        const char* name;
        bool focused;
        bool enabled;
        Qt::LayoutDirection direction;
        bool typing;
    };
    for (const Case c : {Case{"focused", true, true, Qt::LeftToRight, false},
                         Case{"unfocused", false, true, Qt::LeftToRight, false},
                         Case{"typing", true, true, Qt::LeftToRight, true},
                         Case{"disabled", false, false, Qt::LeftToRight, false},
                         Case{"right to left", true, true, Qt::RightToLeft, false}}) {
        SCOPED_TRACE(c.name);
        GridTable t({textField("code", 20), textField("name", 80), typedField("amount", kz::fld::Currency),
                     textField("mark", 10)});
        t.exec("INSERT INTO {t} VALUES (0, 'A1', 'short', 10000, 'x'), "
               "(1, 'A2', 'a name far too long to be shown whole in its narrow column', 123456789, 'centre'), "
               "(2, '', 'ãõç ÉÍ ü', -50000, ''), (3, 'A4', ' spaced  ', 0, 'yy'), "
               "(4, 'WWWWWWWWWWWWWWWW', 'iiii', 99990000, 'a\nb')");
        kz::KzDataGrid grid;
        grid.gridModel()->setTable(t.db(), t.name(), kz::KzGridModel::RowOrder::Insertion);
        grid.AllowAddNew(true);
        grid.setLayoutDirection(c.direction);
        grid.resize(420, 200);
        grid.setColumnWidth(0, 60);
        grid.setColumnWidth(1, 120);
        grid.AddStyleSet("right");
        grid.StyleSets("right")->alignment = 1;
        grid.AddStyleSet("centre");
        grid.StyleSets("centre")->alignment = 2;
        grid.AddStyleSet("code");
        grid.StyleSets("code")->foreColor = QColor(0, 0, 255);
        grid.StyleSets("code")->backColor = QColor(255, 255, 0);
        grid.AddStyleSet("bold");
        grid.StyleSets("bold")->hasFont = true;
        grid.StyleSets("bold")->font.setBold(true);
        grid.Columns(2).StyleSet("right");
        grid.Columns(3).StyleSet("centre");
        grid.Columns(0).CellStyleSet("code", 0);
        grid.Columns(1).CellStyleSet("bold", 3);
        grid.show();
        kztest::settle();
        ASSERT_TRUE(grid.SetCurrentCell(1, 1));
        if (c.focused) kztest::focus(&grid);
        if (c.typing) {
            grid.gridModel()->setCellText(1, 0, "typed");
            // The row selectors measured again with the edit mark and laid out, as the change of
            // painters below does, so that both pictures have the same geometry.
            grid.verticalHeader()->headerDataChanged(Qt::Vertical, 0, grid.gridModel()->rowCount() - 1);
            grid.doItemsLayout();
        }
        grid.setEnabled(c.enabled);
        kztest::settle();

        const qint64 before = grid.plainCellsPainted();
        const QImage ours = grid.grab().toImage();
        const qint64 plain = grid.plainCellsPainted() - before;
        // Painted again from the lines laid out for the first paint.
        const QImage again = grid.grab().toImage();
        grid.setItemDelegate(new QStyledItemDelegate(&grid));
        const QImage styles = grid.grab().toImage();
        EXPECT_TRUE(ours == styles);
        EXPECT_TRUE(again == styles);
        // Most cells are plain; the selected one, the elided and the two-line texts are not.
        EXPECT_GE(plain, 12);
        EXPECT_LE(plain, 17);
        if (ours != styles) {
            ours.save(QStringLiteral("grid-ours-%1.png").arg(c.name));
            styles.save(QStringLiteral("grid-style-%1.png").arg(c.name));
        }
    }
}

// A grid's scroll bars at rest are painted from a picture of what the style drew: every pixel
// must be what the bar draws itself, at each position, disabled, right to left, after a palette
// change, and while the pointer is over the slider or presses it (the bar's own drawing then).
TEST(Grid, ScrollBarsLookTheSameAsTheyDrawThemselves) {
    struct Case {
        const char* name;
        int row;  // first row scrolled to
        bool enabled;
        Qt::LayoutDirection direction;
        bool repalette;  // another palette after the first paints
        bool hover;      // the pointer over the vertical bar's slider
        bool press;      // and pressing it
    };
    for (const Case c : {Case{"top", 0, true, Qt::LeftToRight, false, false, false},
                         Case{"middle", 140, true, Qt::LeftToRight, false, false, false},
                         Case{"end", 299, true, Qt::LeftToRight, false, false, false},
                         Case{"disabled", 140, false, Qt::LeftToRight, false, false, false},
                         Case{"right to left", 140, true, Qt::RightToLeft, false, false, false},
                         Case{"palette", 140, true, Qt::LeftToRight, true, false, false},
                         Case{"hovered", 0, true, Qt::LeftToRight, false, true, false},
                         Case{"pressed", 0, true, Qt::LeftToRight, false, true, true}}) {
        SCOPED_TRACE(c.name);
        GridTable t(codeAndName());
        t.fill(0, 300);
        kz::KzDataGrid grid;
        grid.gridModel()->setTable(t.db(), t.name());
        grid.setLayoutDirection(c.direction);
        grid.resize(260, 220);
        grid.setColumnWidth(1, 400);  // wider than the grid: both bars shown
        grid.move(200, 200);          // away from the pointer, which hovers what is at the corner
        grid.show();
        kztest::settle();
        grid.verticalScrollBar()->setValue(c.row);
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum() / 2);
        grid.setEnabled(c.enabled);
        kztest::settle();
        QScrollBar* bars[] = {grid.verticalScrollBar(), grid.horizontalScrollBar()};
        ASSERT_TRUE(bars[0]->isVisible() && bars[1]->isVisible());

        const auto shots = [&] {
            std::vector<QImage> out;
            for (QScrollBar* bar : bars) out.push_back(bar->grab().toImage());
            return out;
        };
        const auto own = [&] {
            kz::KzDataGrid::useScrollBarPictures(false);
            std::vector<QImage> out = shots();
            kz::KzDataGrid::useScrollBarPictures(true);
            return out;
        };
        const std::vector<QImage> atRest = own();
        // A look seen for the first time is drawn by the bar, the next time into a picture, then
        // from the picture kept.
        EXPECT_TRUE(shots() == atRest);
        EXPECT_TRUE(shots() == atRest);
        qint64 before = kz::KzDataGrid::scrollBarPicturesPainted();
        EXPECT_TRUE(shots() == atRest);
        EXPECT_EQ(kz::KzDataGrid::scrollBarPicturesPainted() - before, 2);

        if (c.repalette) {
            QPalette palette = grid.palette();
            palette.setColor(QPalette::Button, QColor(200, 120, 40));
            palette.setColor(QPalette::Base, QColor(20, 40, 90));
            grid.setPalette(palette);
            kztest::settle();
            const std::vector<QImage> recoloured = own();
            EXPECT_TRUE(recoloured != atRest);
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(shots() == recoloured);
        }
        if (c.hover) {
            // On the slider: below the arrow at the top of the bar scrolled to its top.
            const QPoint onSlider(bars[0]->width() / 2, bars[0]->width() + 4);
            // What the application does when the pointer enters a widget, then the hover events.
            bars[0]->setAttribute(Qt::WA_UnderMouse, true);
            QHoverEvent enter(QEvent::HoverEnter, onSlider, onSlider, QPoint(-1, -1));
            QApplication::sendEvent(bars[0], &enter);
            QHoverEvent move(QEvent::HoverMove, onSlider, onSlider, onSlider);
            QApplication::sendEvent(bars[0], &move);
            if (c.press) {
                QMouseEvent press(QEvent::MouseButtonPress, onSlider, bars[0]->mapToGlobal(onSlider), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(bars[0], &press);
                ASSERT_TRUE(bars[0]->isSliderDown());
            }
            const std::vector<QImage> touched = own();
            EXPECT_TRUE(touched[0] != atRest[0]);
            before = kz::KzDataGrid::scrollBarPicturesPainted();
            EXPECT_TRUE(shots() == touched);
            // Only the untouched horizontal bar came from its picture.
            EXPECT_EQ(kz::KzDataGrid::scrollBarPicturesPainted() - before, 1);
            if (c.press) {
                QMouseEvent release(QEvent::MouseButtonRelease, onSlider, bars[0]->mapToGlobal(onSlider),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(bars[0], &release);
            }
            const QPoint outside(-5, -5);
            QHoverEvent leave(QEvent::HoverLeave, outside, outside, onSlider);
            QApplication::sendEvent(bars[0], &leave);
            bars[0]->setAttribute(Qt::WA_UnderMouse, false);
            EXPECT_TRUE(own() == atRest);
            EXPECT_TRUE(shots() == atRest);
        }
    }
}

TEST(Grids, RowChangeClickClassesAndEditableCells) {
    EXPECT_TRUE(KZ_GRIDS::IsRowChanged({}, {}, 0, 0, true));
    EXPECT_FALSE(KZ_GRIDS::IsRowChanged({}, {}, 0, 0, false));
    EXPECT_TRUE(KZ_GRIDS::IsRowChanged({}, QVariant(4), 1, 0, false));
    EXPECT_FALSE(KZ_GRIDS::IsRowChanged(QVariant(4), QVariant(QString("4")), 1, 0, true));
    EXPECT_TRUE(KZ_GRIDS::IsRowChanged(QVariant(4), QVariant(5), 1, 1, false));

    LineGrid g;
    for (int c = 0; c < 2; ++c) g.grid.Columns(c).Locked(true);
    ASSERT_TRUE(g.grid.SetCurrentCell(0, 1));
    int16_t dir = 2;
    int col = 9, row = 9;
    KZ_GRIDS::FindNextEditableCell(g.grid, dir, col, row, {});
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(dir, 0);
    g.grid.Columns(0).Locked(false);
    ASSERT_TRUE(g.grid.SetCurrentCell(1, 1));
    dir = 1;
    KZ_GRIDS::FindNextEditableCell(g.grid, dir, col, row, {});
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 2);
    dir = 2;
    KZ_GRIDS::FindNextEditableCell(g.grid, dir, col, row, {});
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 1);
    // Past the last editable column of an existing row the listed columns stay locked; on the add
    // row they open for the line that follows.
    g.grid.Columns(0).Locked(true);
    dir = 1;
    KZ_GRIDS::FindNextEditableCell(g.grid, dir, col, row, {"code"});
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, 2);
    EXPECT_TRUE(g.grid.Columns(0).Locked());
    ASSERT_TRUE(g.grid.SetCurrentCell(2, 1));
    ASSERT_TRUE(g.grid.AddNewMode());
    dir = 1;
    KZ_GRIDS::FindNextEditableCell(g.grid, dir, col, row, {"code"});
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 3);
    EXPECT_FALSE(g.grid.Columns(0).Locked());
    EXPECT_TRUE(g.grid.Columns(1).Locked());
    ASSERT_TRUE(g.grid.SetCurrentCell(1, 1));

    // Clicks: a row above gives 3, a column left in the current row gives 2, only from 0.
    const int y0 = g.grid.RowTop(0) + 2, y1 = g.grid.RowTop(1) + 2;
    const int x0 = g.grid.columnViewportPosition(0) + 2;
    int16_t code = 0;
    KZ_GRIDS::ClassifyClickPosition(g.grid, code, x0, y0);
    EXPECT_EQ(code, 3);
    code = 0;
    KZ_GRIDS::ClassifyClickPosition(g.grid, code, x0, y1);
    EXPECT_EQ(code, 2);
    code = 1;
    KZ_GRIDS::ClassifyClickPosition(g.grid, code, x0, y0);
    EXPECT_EQ(code, 1);
    code = 0;
    KZ_GRIDS::ClassifyClickPosition(g.grid, code, x0, 10000);
    EXPECT_EQ(code, 0);
}

}  // namespace
