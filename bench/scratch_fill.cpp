// Filling a grid's scratch table: our table builders and insert path against a raw SQLite
// prepared-insert loop in one transaction, same rows, same schema and index, in one run.
// Usage: scratch_fill [--smoke] [rows]
#include "runtime/db/kz_scratch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// A row in the types the insert path takes, so that ours is timed with its conversion to what
// SQLite stores.
struct Row {
    int64_t line;
    QString cnpj;
    QString name;
    kz::Money value;
    kz::Date date;
};

// The same row already converted to UTF-8 text and plain integers. It is filled before the clock
// starts, so the raw loop binds without converting.
struct RawRow {
    int64_t line;
    std::string cnpj;
    std::string name;
    int64_t value;
    std::string date;
};

// Holds the four data columns only. The line number is not listed, yet it takes position 0 in the
// inserts, so the data columns start at 1 there.
QList<kz::FieldDef> columns() {
    kz::TableDef d;
    kz_stdfu_mod::AddField(d, QStringLiteral("usr_cnpj"), kz::fld::Text, 20, 0);
    kz_stdfu_mod::AddField(d, QStringLiteral("usr_rsocial"), kz::fld::Text, 60, 0);
    kz_stdfu_mod::AddField(d, QStringLiteral("dec_valor"), kz::fld::Currency, 0, 0);
    kz_stdfu_mod::AddField(d, QStringLiteral("dec_data"), kz::fld::Date, 0, 0);
    return d.Fields;
}

double ours(const std::vector<Row>& rows) {
    QElapsedTimer t;
    t.start();
    // Creating the table and its index is timed, as it is in raw.
    const QString table = kz_stdfu_mod::CreateGridTable(columns());
    {
        // The block ends the insert and then the transaction, in that order, before the time is
        // read, so their clean-up is counted.
        kz::ScratchDb::Transaction unit(kz_stdfu_mod::ScratchDatabase);
        kz::ScratchInsert ins(kz_stdfu_mod::ScratchDatabase, table);
        for (const Row& r : rows) {
            ins.set(0, r.line).set(1, r.cnpj).set(2, r.name).set(3, r.value).set(4, r.date);
            ins.append();
        }
        unit.commit();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    // Checked outside the measured time; a run that lost rows stops the program rather than giving
    // a good figure.
    if (kz_stdfu_mod::ScratchDatabase.rowCount(table) != static_cast<int64_t>(rows.size())) std::abort();
    kz_stdfu_mod::DropGridTable(table);
    return ms;
}

void check(int rc, sqlite3* db) {
    // A finished insert step answers SQLITE_DONE, not SQLITE_OK, so both count as success.
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

double raw(const std::vector<RawRow>& rows) {
    // Uses the connection of the scratch database itself, so both sides run with the same file and
    // settings.
    sqlite3* db = kz_stdfu_mod::ScratchDatabase.sqlite().handle();
    QElapsedTimer t;
    t.start();
    check(sqlite3_exec(db,
                       "CREATE TABLE raw_t (\"KZ SF LINE\" INTEGER, usr_cnpj TEXT, usr_rsocial TEXT, dec_valor INTEGER, "
                       "dec_data TEXT); CREATE INDEX \"raw_t.KZ KEY\" ON raw_t (\"KZ SF LINE\");",
                       nullptr, nullptr, nullptr),
          db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO raw_t VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr), db);
    for (const RawRow& r : rows) {
        // SQLite counts parameters from 1, while the set calls in ours count from 0.
        sqlite3_bind_int64(st, 1, r.line);
        // SQLITE_STATIC makes SQLite use the bytes in place without a copy. They must stay
        // unchanged until the step is done, which holds because rows outlives the loop.
        sqlite3_bind_text(st, 2, r.cnpj.data(), static_cast<int>(r.cnpj.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 4, r.value);
        sqlite3_bind_text(st, 5, r.date.data(), static_cast<int>(r.date.size()), SQLITE_STATIC);
        check(sqlite3_step(st), db);
        // A statement that has been stepped must be reset before it can take new values; the next
        // row then overwrites all five.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Read before the table is dropped, as in ours. The drop lets the next round create raw_t
    // again.
    const double ms = t.nsecsElapsed() / 1e6;
    check(sqlite3_exec(db, "DROP TABLE raw_t", nullptr, nullptr, nullptr), db);
    return ms;
}

// Takes a copy, so the caller's order is kept. The list must not be empty; seven values give the
// fourth smallest, and an even count gives the upper of the middle two.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    int n = smoke ? 1000 : 100000;
    // Any positive number is taken as the row count, and the last one wins. Words such as --smoke
    // convert to 0 and are passed over.
    for (const QString& a : args.mid(1))
        if (a.toInt() > 0) n = a.toInt();
    const int rounds = smoke ? 1 : 7;

    QTemporaryDir temp;
    // Set before the scratch database is opened, so that a look at TEMP during the opening finds
    // this folder.
    qputenv("TEMP", temp.path().toUtf8());
    kz_stdfu_mod::OpenScratchDatabase(1);

    std::vector<Row> rows;
    std::vector<RawRow> rawRows;
    rows.reserve(n);
    rawRows.reserve(n);
    for (int i = 0; i < n; ++i) {
        Row r;
        r.line = i;
        // For i = 12345 the parts are 45, 345, 12 and 26, which gives 45.345.012/0001-26.
        r.cnpj = QStringLiteral("%1.%2.%3/0001-%4").arg(i % 100, 2, 10, QLatin1Char('0')).arg(i % 1000, 3, 10, QLatin1Char('0'))
                     .arg(i / 1000 % 1000, 3, 10, QLatin1Char('0')).arg(i % 97, 2, 10, QLatin1Char('0'));
        r.name = QStringLiteral("CONTRIBUINTE DE SERVIÇOS NÚMERO %1 LTDA").arg(i);
        // Widened to 64 bits before the product, which would no longer fit an int from about
        // 174,000 rows on. The remainder keeps the raw value below 1000000000.
        r.value = kz::Money::fromRaw(static_cast<int64_t>(i) * 12345 % 1000000000);
        // The day stays between 1 and 28, so it exists in every month and value() has a date to
        // return: i = 12345 gives 26 October 2005.
        r.date = kz::Date::fromYmd(2000 + i % 20, i % 12 + 1, i % 28 + 1).value();
        // Must come before the next line, which moves the strings out of r.
        rawRows.push_back({r.line, r.cnpj.toStdString(), r.name.toStdString(), r.value.raw(), r.date.toIsoText().toStdString()});
        rows.push_back(std::move(r));
    }

    std::vector<double> o, w;
    for (int i = 0; i < rounds; ++i) {
        // The two sides take turns within a round, so a slow spell of the machine is likely to
        // touch both.
        o.push_back(ours(rows));
        w.push_back(raw(rawRows));
    }
    const double om = median(o), wm = median(w);
    std::printf("scratch fill, %d rows of 5 columns, median of %d rounds\n", n, rounds);
    std::printf("  ours (CreateGridTable + ScratchInsert): %8.2f ms  (%.0f ns/row)\n", om, om * 1e6 / n);
    std::printf("  raw SQLite prepared inserts:           %8.2f ms  (%.0f ns/row)\n", wm, wm * 1e6 / n);
    std::printf("  ratio ours/raw: %.2fx (target at most 1.30x)\n", om / wm);
    // Done while temp still exists; its folder is removed only when main returns.
    kz_stdfu_mod::OpenScratchDatabase(0);
    return 0;
}
