// Opening a grid on a scratch table and sorting it by a text column, against a hand-written
// QTableView window that reads the same table into its own model and sorts it in memory, and a
// raw SQLite ORDER BY of the table; medians of interleaved rounds, each on a table filled afresh
// (so that the first sort finds no index), and the first opening in a fresh process of each.
// Usage: grid_sort [--smoke] [rows]
#include "bench/common/measure.h"
#include "bench/common/plain_windows.h"
#include "platform/qt/app_setup.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_grids.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

const QSize kWindow(900, 600);

QList<kz::FieldDef> columns() {
    kz::TableDef d;
    kz_stdfu_mod::AddField(d, QStringLiteral("usr_cnpj"), kz::fld::Text, 20, 0);
    kz_stdfu_mod::AddField(d, QStringLiteral("usr_rsocial"), kz::fld::Text, 60, 0);
    kz_stdfu_mod::AddField(d, QStringLiteral("usr_end"), kz::fld::Text, 60, 0);
    kz_stdfu_mod::AddField(d, QStringLiteral("dec_valor"), kz::fld::Currency, 0, 0);
    return d.Fields;
}

QString word(QRandomGenerator& r, int letters) {
    QString s;
    for (int i = 0; i < letters; ++i) s += QChar('A' + static_cast<int>(r.bounded(26)));
    return s;
}

// A new table of the grid's columns with rows of random texts.
QString filledTable(int rows) {
    const QString table = kz_stdfu_mod::CreateGridTable(columns());
    if (table.isEmpty()) std::exit(1);
    QRandomGenerator r(20240611);
    kz::ScratchDb::Transaction unit(kz_stdfu_mod::ScratchDatabase);
    kz::ScratchInsert ins(kz_stdfu_mod::ScratchDatabase, table);
    for (int i = 0; i < rows; ++i) {
        ins.set(0, i)
            .set(1, QStringLiteral("%1.%2/0001-%3").arg(r.bounded(100), 2, 10, QChar('0')).arg(i, 6, 10, QChar('0')).arg(r.bounded(100), 2, 10, QChar('0')))
            .set(2, word(r, 8) + QLatin1Char(' ') + word(r, 12) + QStringLiteral(" LTDA"))
            .set(3, QStringLiteral("RUA ") + word(r, 10) + QStringLiteral(", ") + QString::number(r.bounded(9999)))
            .set(4, kz::Money::fromRaw(r.bounded(100000000)));
        ins.append();
    }
    unit.commit();
    return table;
}

sqlite3* lite() { return kz_stdfu_mod::ScratchDatabase.sqlite().handle(); }

// The raw engine: every row of the table in the order of the text column, read to the end.
void rawOrderBy(const QString& table) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT rowid, \"KZ SF LINE\", usr_cnpj, usr_rsocial, usr_end, dec_valor FROM \"%1\" "
                                          "ORDER BY usr_rsocial")
                               .arg(table)
                               .toUtf8();
    if (sqlite3_prepare_v2(lite(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) std::abort();
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 3);
    sqlite3_finalize(st);
    if (sum == 0) std::abort();
}

// The hand-written window: the table's rows read into its model in line order (the amount shown
// with two decimals), shown and painted.
std::unique_ptr<plain::FormWindow> plainOpen(const QString& table) {
    auto w = std::make_unique<plain::FormWindow>(QStringLiteral("grade"), kWindow);
    w->addTable(QRect(QPoint(0, 0), kWindow), {QStringLiteral("usr_cnpj"), QStringLiteral("usr_rsocial"), QStringLiteral("usr_end"),
                                                QStringLiteral("dec_valor")});
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("SELECT usr_cnpj, usr_rsocial, usr_end, dec_valor FROM \"%1\" ORDER BY \"KZ SF LINE\"").arg(table).toUtf8();
    sqlite3_prepare_v2(lite(), sql.constData(), -1, &st, nullptr);
    std::vector<plain::Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        plain::Row row = plain::rowOf(st, 3);
        row << QString::number(sqlite3_column_int64(st, 3) / 1e4, 'f', 2);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    w->model()->setRows(std::move(rows));
    w->showPainted();
    return w;
}

// Our grid on the table, shown and painted.
std::unique_ptr<kz::KzDataGrid> ourOpen(const QString& table) {
    auto grid = std::make_unique<kz::KzDataGrid>();
    grid->resize(kWindow);
    grid->gridModel()->setTable(&kz_stdfu_mod::ScratchDatabase, table);
    grid->show();
    bench::untilPainted(grid.get());
    return grid;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int rows = 100000;
    const bench::ColdChild cold = bench::coldChild(argc, argv);
    for (int i = 1; i < argc && !cold.active; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else rows = std::atoi(argv[i]);
    }
    if (smoke) rows = 2000;
    if (cold.active) rows = cold.extra.value(0).toInt();
    const int rounds = smoke ? 1 : 7;
    const int coldRuns = smoke ? 1 : 7;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("grid_sort"));
    QTemporaryDir dir;
    qputenv("TEMP", dir.path().toUtf8());

    if (cold.active) {
        const QString table = filledTable(rows);
        QElapsedTimer t;
        t.start();
        if (cold.side == QLatin1String("ours")) {
            auto grid = ourOpen(table);
            bench::printCold(bench::msSince(t));
            grid->gridModel()->setTable(nullptr, QString());
        } else {
            auto w = plainOpen(table);
            bench::printCold(bench::msSince(t));
        }
        kz_stdfu_mod::DropGridTable(table);
        kz_stdfu_mod::OpenScratchDatabase(0);
        return 0;
    }

    bench::Report report("grid_sort: " + std::to_string(rows) + " rows of 4 columns in a scratch table, a " +
                         std::to_string(kWindow.width()) + "x" + std::to_string(kWindow.height()) + " grid; medians of " +
                         std::to_string(rounds) + " interleaved rounds, cold of " + std::to_string(coldRuns) + " process runs");
    bench::Series rawSort, plainOpening, ourOpening{"open"}, plainSort, firstSort{"first-click"}, nextSort{"next-click"},
        idleAfter{"idle-after-click"};
    for (int round = 0; round < rounds; ++round) {
        const QString table = filledTable(rows);
        std::unique_ptr<kz::KzDataGrid> grid;
        std::unique_ptr<plain::FormWindow> hand;
        // The openings in turns; the raw ORDER BY while no index on the column exists yet.
        if (round % 2) {
            bench::timed(plainOpening, [&] { hand = plainOpen(table); });
            bench::timed(ourOpening, [&] { grid = ourOpen(table); });
        } else {
            bench::timed(ourOpening, [&] { grid = ourOpen(table); });
            bench::timed(plainOpening, [&] { hand = plainOpen(table); });
        }
        if (grid->Rows() != rows || hand->model()->rowCount() != rows) return 2;
        bench::timed(rawSort, [&] { rawOrderBy(table); });

        KZSUBOR sub;
        sub.SubBase(&kz_stdfu_mod::ScratchDatabase);
        sub.SubControl(grid.get());
        sub.SubTName(table);
        // A heading click: renumber by the column, the grid reads its rows again and paints.
        const auto click = [&] {
            sub.Reorder(1);
            grid->ReBind();
            bench::untilPainted(grid.get());
        };
        bench::timed(plainSort, [&] {
            plain::sortByHeading(hand->table(), 1);
            bench::untilPainted(hand->table());
        });
        bench::timed(firstSort, click);
        if (grid->gridModel()->text(0, 1) != hand->model()->row(0).at(1)) {
            std::fprintf(stderr, "not sorted alike: %s, %s\n", qPrintable(grid->gridModel()->text(0, 1)),
                         qPrintable(hand->model()->row(0).at(1)));
            return 4;
        }
        // Between clicks the program is idle: the line numbers are written and the column's index
        // is built then, and the next click reads in its order.
        bench::timed(idleAfter, [] { QCoreApplication::processEvents(); });
        if (kz_stdfu_mod::ScratchDatabase.hasDeferred()) return 5;
        bench::timed(nextSort, click);
        if (!sub.indexed(1)) return 3;
        grid->gridModel()->setTable(nullptr, QString());
        grid.reset();
        kz_stdfu_mod::DropGridTable(table);
    }
    auto coldOpen = bench::coldRuns({QStringLiteral("ours"), QStringLiteral("plain")}, QStringLiteral("open"),
                                    {QString::number(rows)}, coldRuns);
    kz_stdfu_mod::OpenScratchDatabase(0);

    report.section("opening, to the grid painted");
    report.baseline("hand", "hand-written window: the rows read into its model", plainOpening);
    report.figure("our grid on the table", ourOpening, {{"hand", 1.5}});
    report.section("sort by the text column");
    report.baseline("raw", "raw SQLite ORDER BY the column, every row read", rawSort);
    report.baseline("hand", "hand-written window's sort in memory, painted", plainSort);
    report.figure("first click", firstSort, {{"raw", 2}, {"hand", 1.5}});
    report.figure("next click (the column's index)", nextSort, {{"raw", 2}, {"hand", 1.5}});
    report.figure("idle after the first click: line numbers written, the column's index built", idleAfter, {{"hand", 0}});
    report.section("first opening in a fresh process");
    report.baseline("hand", "hand-written window", coldOpen[QStringLiteral("plain")]);
    report.figure("our grid", coldOpen[QStringLiteral("ours")], {{"hand", 1.5}});
    return 0;
}
