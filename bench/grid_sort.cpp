// Opening a grid on a scratch table and sorting it by a text column, against a raw SQLite
// ORDER BY of the same table in the same run.
// Usage: grid_sort [--smoke] [rows]
#include "runtime/ui/kz_grid.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/ui/kz_grids.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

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

void fill(const QString& table, int rows) {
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
}

// The raw engine: every row of the table in the order of the text column, read to the end.
double rawOrderBy(const QString& table) {
    sqlite3* db = kz_stdfu_mod::ScratchDatabase.sqlite().handle();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT rowid, \"KZ SF LINE\", usr_cnpj, usr_rsocial, usr_end, dec_valor FROM \"%1\" "
                                          "ORDER BY usr_rsocial")
                               .arg(table)
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) std::abort();
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 3);
    sqlite3_finalize(st);
    const double ms = t.nsecsElapsed() / 1e6;
    if (sum == 0) std::abort();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int rows = 100000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else rows = std::atoi(argv[i]);
    }
    if (smoke) rows = 2000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("TEMP", dir.path().toUtf8());

    const QString table = kz_stdfu_mod::CreateGridTable(columns());
    if (table.isEmpty()) return 1;
    fill(table, rows);

    // The raw ORDER BY first, while no index on the column exists yet: best of three.
    double raw = 1e18;
    for (int i = 0; i < 3; ++i) raw = std::min(raw, rawOrderBy(table));

    double open = 0, firstSort = 0, nextSort = 0;
    {
        QElapsedTimer t;
        t.start();
        kz::KzDataGrid grid;
        grid.resize(900, 600);
        grid.gridModel()->setTable(&kz_stdfu_mod::ScratchDatabase, table);
        grid.show();
        grid.viewport()->repaint();
        open = t.nsecsElapsed() / 1e6;
        if (grid.Rows() != rows) return 2;

        KZSUBOR sub;
        sub.SubBase(&kz_stdfu_mod::ScratchDatabase);
        sub.SubControl(&grid);
        sub.SubTName(table);
        // A heading click: renumber by the column, the grid reads its rows again and paints.
        auto click = [&] {
            QElapsedTimer c;
            c.start();
            sub.Reorder(1);
            grid.ReBind();
            grid.viewport()->repaint();
            return c.nsecsElapsed() / 1e6;
        };
        firstSort = click();
        // Between clicks the program is idle: the column's index is built then, and the next
        // clicks read in its order. Best of three (descending, ascending, descending).
        nextSort = 1e18;
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            nextSort = std::min(nextSort, click());
        }
        if (!sub.indexed(1)) return 3;
        grid.gridModel()->setTable(nullptr, QString());
    }
    kz_stdfu_mod::DropGridTable(table);
    kz_stdfu_mod::OpenScratchDatabase(0);

    std::printf("grid_sort: %d rows of 4 columns in a scratch table\n", rows);
    std::printf("  raw SQLite ORDER BY the text column, every row read:   %8.1f ms\n", raw);
    std::printf("  grid opened on the table, to its first paint:          %8.1f ms\n", open);
    std::printf("  sort by the text column, first click:                  %8.1f ms  (%.2fx raw)\n", firstSort, firstSort / raw);
    std::printf("  sort by the text column, next clicks (index; best of 3):%7.1f ms  (%.2fx raw)\n", nextSort, nextSort / raw);
    return 0;
}
