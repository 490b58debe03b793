// The list frame against a hand-written Qt window and raw libpq and SQLite on the same server and
// scratch file, in one run, as medians of interleaved rounds:
//  (1) the taxpayer search WKZ00D1 with empty filters over N taxpayers, from "Renovar" to the
//      grid painted, against the hand-written window's reload (libpq into its model, painted)
//      and a raw libpq fetch of the same rows with prepared SQLite inserts of them;
//  (2) the paged postal-code list WKZ00B0 over M postal codes: opening to the first page
//      shown, the first page alone and the next page read as the grid scrolls, each against the
//      hand-written window doing the same and a raw libpq LIMIT query of the same rows;
//  (3) a heading click on the loaded taxpayers' name column (first click on a fresh list, and a
//      later click once the column's index is built), against the hand-written window's sort
//      and a raw SQLite ORDER BY of the scratch table read to its end;
//  (4) the first opening in a fresh process of each list (WKZ00D1 with its first "Renovar",
//      WKZ00B0 to its first page), against the hand-written window's in its own fresh process.
// Makes its own database with the schema (PG* environment; the server's "postgres" database for
// administration). Usage: list_frame [--smoke] [taxpayers] [postal codes]
#include "bench/bench_db.h"
#include "bench/common/cold_opening.h"
#include "bench/common/measure.h"
#include "bench/common/no_boxes.h"
#include "bench/common/plain_windows.h"
#include "platform/qt/app_setup.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_migrate.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_grid.h"
#include "searches/register_lists.h"
#include "searches/taxpayer_searches.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

const char* const kPrf = "12.345.678/0001-95";

PGconn* connect(const std::string& db) {
    PGconn* c = PQconnectdb(db.empty() ? "" : ("dbname=" + db).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "connect %s: %s\n", db.c_str(), PQerrorMessage(c));
        std::exit(2);
    }
    return c;
}

void exec(PGconn* c, const std::string& sql) {
    PQclear(plain::query(c, sql));
}

// Runs act once the list of that name is shown, from the event loop of its modal display.
void whenShown(const QString& name, std::function<void(kz::ListWindow&)> act) {
    QTimer::singleShot(0, qApp, [name, act = std::move(act)] {
        kz::ListWindow* w = kz::ListWindow::Find(name);
        if (w && w->isShown()) act(*w);
        else whenShown(name, act);
    });
}

// The rows of a raw prepared statement, every value read, each text right-trimmed.
int rawRows(PGconn* c, const char* stmt, const std::vector<std::string>& params, const std::function<void(PGresult*, int)>& row) {
    std::vector<const char*> vals;
    for (const auto& p : params) vals.push_back(p.c_str());
    PGresult* r = PQexecPrepared(c, stmt, static_cast<int>(vals.size()), vals.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", stmt, PQresultErrorMessage(r));
        std::exit(2);
    }
    const int n = PQntuples(r);
    for (int i = 0; i < n; ++i) row(r, i);
    PQclear(r);
    return n;
}

int textLength(PGresult* r, int row, int col) {
    const char* v = PQgetvalue(r, row, col);
    int n = PQgetlength(r, row, col);
    while (n > 0 && v[n - 1] == ' ') --n;
    return n;
}

// ---- the taxpayer search: statement columns prf_cod, usr_ativo, usr_end, usr_rsocial, usr_inscr, usr_cnpj

const std::vector<std::string> d1Params{kPrf, std::string(60, '%'), std::string(60, '%')};
std::string d1Sql() { return kzdata::rewritePlaceholders(searches::descriptions::wkz00d1().sql.join(QString())).toStdString(); }
const QStringList d1Captions{QStringLiteral("CNPJ/CPF"), QStringLiteral("Inscrição"), QStringLiteral("Razão Social")};

// The hand-written search's "Renovar": the statement run, its rows into the model, painted.
void plainReload(PGconn* c, plain::ListWindow& w) {
    PGresult* r = plain::query(c, d1Sql(), d1Params);
    w.model()->setRows(plain::rowsOf(r, {5, 4, 3}));
    PQclear(r);
    bench::untilPainted(w.table());
}

// ---- the postal codes: statement columns cep_uf, cep_ddd, cep_cep, cep_bai, cid_cod, cep_cod

const std::vector<std::string> b0Params{"0", "0", std::string(40, '%'), std::string(9, '%'), "%%", "0"};
const QStringList b0Captions{QStringLiteral("CEP"), QStringLiteral("Cidade"), QStringLiteral("Bairro"), QStringLiteral("Cep")};

// The statement with a LIMIT (and for a next page, a start) in place of its ORDER BY.
std::string b0Page(const std::string& tail) {
    std::string sql = kzdata::rewritePlaceholders(searches::descriptions::wkz00b0().sql.join(QString())).toStdString();
    sql.replace(sql.find("ORDER BY"), std::string::npos, tail);
    return sql;
}

// The hand-written list's rows: the postal code and the city shown with their pictures.
std::vector<plain::Row> b0Rows(PGresult* r) {
    std::vector<plain::Row> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        const int cep = std::atoi(PQgetvalue(r, i, 5));
        plain::Row row = plain::rowOf(r, i, {4, 3, 2});
        row[0] = QStringLiteral("%1").arg(std::atoi(PQgetvalue(r, i, 4)), 6, 10, QLatin1Char('0'));
        row.prepend(QStringLiteral("%1-%2").arg(cep / 1000, 5, 10, QLatin1Char('0')).arg(cep % 1000, 3, 10, QLatin1Char('0')));
        rows.push_back(std::move(row));
    }
    return rows;
}

// A page of rows into the hand-written list: the first (replacing what it shows) or the next
// (appended); an opening shows and paints the window, a page again paints the table.
enum class Page { Opening, First, Next };
void plainPage(PGconn* c, plain::ListWindow& w, const std::string& sql, Page page) {
    PGresult* r = plain::query(c, sql, b0Params);
    if (page == Page::Next) w.model()->appendRows(b0Rows(r));
    else w.model()->setRows(b0Rows(r));
    PQclear(r);
    if (page == Page::Opening) w.showPainted();
    else bench::untilPainted(w.table());
}

// ---- a first opening in a fresh process ------------------------------------------------------------

int coldChild(const bench::ColdChild& cold) {
    QTemporaryDir temp;
    qputenv("TEMP", temp.path().toUtf8());
    const plain::Shape shape = plain::Shape::fromArgs(cold.extra);
    const bool d1 = cold.what == QLatin1String("d1");
    return bench::timeColdOpening(
        cold,
        [d1](const std::function<void()>& shown) {
            if (d1) {
                whenShown("WKZ00D1", [&](kz::ListWindow& w) {
                    w.findChild<QPushButton*>(QStringLiteral("Btn_refresh"))->click();
                    bench::untilPainted(w.grid());
                    shown();
                    w.RequestClose();
                });
                QString usr;
                WKZ00D1::KZObjDsp(QString::fromLatin1(kPrf), usr);
            } else {
                whenShown("WKZ00B0", [&](kz::ListWindow& w) {
                    bench::untilPainted(w.grid());
                    shown();
                    w.RequestClose();
                });
                int32_t cep = 0;
                WKZ00B0::KZObjDsp(cep);
            }
        },
        [&](PGconn* c) {
            if (d1) {
                plain::ListWindow w(QStringLiteral("Contribuintes"), shape.window, d1Captions, 2);
                shape.applyTo(w);
                w.showPainted();
                plainReload(c, w);
            } else {
                plain::ListWindow w(QStringLiteral("CEP"), shape.window, b0Captions, 6);
                shape.applyTo(w);
                plainPage(c, w, b0Page("ORDER BY cep_cod LIMIT 101"), Page::Opening);
            }
        });
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int taxpayers = 50000, postalCodes = 1000000;
    std::vector<int> sizes;
    const bench::ColdChild cold = bench::coldChild(argc, argv);
    for (int i = 1; i < argc && !cold.active; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.size() > 0) taxpayers = sizes[0];
    if (sizes.size() > 1) postalCodes = sizes[1];
    if (smoke) {
        taxpayers = 2000;
        postalCodes = 5000;
    }
    const int rounds = smoke ? 1 : 7;
    // A page costs a millisecond or so: more rounds, for a steady median.
    const int pagedRounds = smoke ? 1 : 31;
    const int coldRuns = smoke ? 1 : 7;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("list_frame"));
    bench::refuseMessageBoxes();
    if (cold.active) return coldChild(cold);
    QTemporaryDir temp;
    qputenv("TEMP", temp.path().toUtf8());

    // A database of its own with the schema, and the rows.
    const std::string db = "kzbench_list_" + std::to_string(::getpid());
    PGconn* admin = connect("postgres");
    exec(admin, "CREATE DATABASE " + db + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    PGconn* raw = connect(db);
    kz::migrate::run(raw, {QStringLiteral(KZ_SOURCE_DIR "/db/schema"), QString()});
    exec(raw, "INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_end, usr_inscr, usr_ativo) SELECT '" + std::string(kPrf) +
                  "', lpad(g::text, 8, '0') || '/0001-' || lpad((g % 97)::text, 2, '0'), upper(md5(g::text)) || ' LTDA', "
                  "'RUA ' || upper(substr(md5((g * 7)::text), 1, 12)) || ', ' || g % 9999, (g * 13 % 1000000)::text, 'SIM' "
                  "FROM generate_series(1, " + std::to_string(taxpayers) + ") g");
    exec(raw, "INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_bai, cep_cep, cep_uf, cep_ddd) SELECT 10000000 + 7 * g, 4205 + g % 50, "
              "'BAIRRO ' || g % 1000, lpad(((10000000 + 7 * g) / 1000)::text, 5, '0') || '-' || lpad(((10000000 + 7 * g) % 1000)::text, 3, '0'), "
              "'SC', 49 FROM generate_series(1, " + std::to_string(postalCodes) + ") g");
    exec(raw, "ANALYZE");
    bench::useDatabase(db);
    KZ_DISP_MOD::OpenObjectCount = 1;  // a main window's count: closing a list ends nothing
    bench::Report report("list_frame: " + std::to_string(taxpayers) + " taxpayers, " + std::to_string(postalCodes) +
                         " postal codes; medians of " + std::to_string(rounds) + " interleaved rounds, cold of " +
                         std::to_string(coldRuns) + " process runs each");
    PGconn* hand = connect(db);        // the hand-written window's connection

    // ---- (1) load-all and (3) sort -------------------------------------------------------------------
    const kz::ListDesc& d1 = searches::descriptions::wkz00d1();
    PQclear(PQprepare(raw, "d1", d1Sql().c_str(), 0, nullptr));
    // One raw load into a scratch table of the list's fields: emptied first, as a reload empties
    // the list's.
    QString rawTable;
    {
        kz::TableDef def;
        for (const kz::ListColumn& c : d1.columns) kz_stdfu_mod::AddField(def, c.field, c.type, static_cast<int16_t>(c.size), 0);
        rawTable = kz_stdfu_mod::CreateGridTable(def.Fields);
    }
    bench::Series rawLoad{"raw-load-all"}, plainLoad{"hand-load-all"}, ourLoad{"load-all"}, rawSort, plainSort, firstSort{"first-click"}, nextSort{"next-click"},
        idleAfter{"idle-after-click"};
    const auto rawLoadOnce = [&] {
        sqlite3* lite = kz_stdfu_mod::ScratchDatabase.sqlite().handle();
        const QByteArray insert = QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?, ?)").arg(rawTable).toUtf8();
        sqlite3_exec(lite, QStringLiteral("DELETE FROM \"%1\"").arg(rawTable).toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(lite, insert.constData(), -1, &ins, nullptr);
        sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
        int line = 0;
        rawRows(raw, "d1", d1Params, [&](PGresult* r, int i) {
            sqlite3_bind_int64(ins, 1, line++);
            sqlite3_bind_text(ins, 2, PQgetvalue(r, i, 5), textLength(r, i, 5), SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, PQgetvalue(r, i, 4), textLength(r, i, 4), SQLITE_STATIC);
            sqlite3_bind_text(ins, 4, PQgetvalue(r, i, 3), textLength(r, i, 3), SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        });
        sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(ins);
        if (line != taxpayers) std::exit(3);
    };
    std::unique_ptr<plain::ListWindow> plainD1;
    plain::Shape d1Shape;
    // Each round opens the list afresh (a new scratch table, so the first click sorts without an
    // index); the first round only makes the statement and the windows and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        const bool counted = round > 0;
        whenShown("WKZ00D1", [&](kz::ListWindow& w) {
            QPushButton* refresh = w.findChild<QPushButton*>(QStringLiteral("Btn_refresh"));
            if (!plainD1) {
                refresh->click();
                bench::untilPainted(w.grid());
                d1Shape = plain::Shape::of(&w, w.grid());
                plainD1 = std::make_unique<plain::ListWindow>(QStringLiteral("Contribuintes"), d1Shape.window, d1Captions, 2);
                d1Shape.applyTo(*plainD1);
                plainD1->showPainted();
            }
            // The three sides in turns, each round starting with another.
            const std::function<void()> sides[3] = {
                [&] { bench::Series s; bench::timed(counted ? rawLoad : s, rawLoadOnce); },
                [&] {
                    bench::Series s;
                    bench::timed(counted ? plainLoad : s, [&] { plainReload(hand, *plainD1); });
                },
                [&] {
                    bench::Series s;
                    bench::timed(counted ? ourLoad : s, [&] {
                        refresh->click();
                        bench::untilPainted(w.grid());
                    });
                }};
            for (int k = 0; k < 3; ++k) sides[(k + round) % 3]();
            if (w.grid()->Rows() != taxpayers || plainD1->model()->rowCount() != taxpayers) std::exit(5);

            // The raw engine reads the scratch table in the name's order, before any index on it.
            sqlite3* lite = kz_stdfu_mod::ScratchDatabase.sqlite().handle();
            const QByteArray sql = QStringLiteral("SELECT rowid, \"KZ SF LINE\", usr_cnpj, usr_inscr, usr_rsocial FROM \"%1\" ORDER BY usr_rsocial")
                                       .arg(w.scratchTable())
                                       .toUtf8();
            bench::Series unused;
            bench::timed(counted ? rawSort : unused, [&] {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(lite, sql.constData(), -1, &st, nullptr);
                int64_t sum = 0;
                while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 4);
                sqlite3_finalize(st);
                if (sum == 0) std::exit(4);
            });
            bench::timed(counted ? plainSort : unused, [&] {
                plain::sortByHeading(plainD1->table(), 2);
                bench::untilPainted(plainD1->table());
            });
            bench::timed(counted ? firstSort : unused, [&] {
                plain::clickHeading(w.grid(), 2);
                bench::untilPainted(w.grid());
            });
            // Both sorted by the name, whichever way.
            const QString ourFirst = w.grid()->gridModel()->text(0, 2), ourLast = w.grid()->gridModel()->text(taxpayers - 1, 2);
            const QString handFirst = plainD1->model()->row(0).at(2), handLast = plainD1->model()->row(taxpayers - 1).at(2);
            if (ourFirst >= ourLast || handFirst == handLast || std::min(handFirst, handLast) != ourFirst) {
                std::fprintf(stderr, "not sorted: ours %s..%s, hand-written %s..%s\n", qPrintable(ourFirst), qPrintable(ourLast),
                             qPrintable(handFirst), qPrintable(handLast));
                std::exit(6);
            }
            // Idle: the line numbers are written and the column's index is built.
            bench::timed(counted ? idleAfter : unused, [] { QCoreApplication::processEvents(); });
            if (kz_stdfu_mod::ScratchDatabase.hasDeferred()) std::exit(7);
            bench::timed(counted ? nextSort : unused, [&] {
                plain::clickHeading(w.grid(), 2);
                bench::untilPainted(w.grid());
            });
            w.RequestClose();
        });
        QString usr;
        WKZ00D1::KZObjDsp(QString::fromLatin1(kPrf), usr);
    }
    plainD1.reset();
    kz_stdfu_mod::DropGridTable(rawTable);

    // ---- (2) paged ------------------------------------------------------------------------------------
    const std::string firstPage = b0Page("ORDER BY cep_cod LIMIT 101");
    PQclear(PQprepare(raw, "b0first", firstPage.c_str(), 0, nullptr));
    const auto rawPage = [&](const char* name) {
        int64_t sink = 0;
        return rawRows(raw, name, b0Params, [&](PGresult* r, int i) {
            for (int c = 0; c < 6; ++c) sink += textLength(r, i, c);
        });
    };
    bench::Series rawFirst, plainOpen, ourOpen{"paged-open"}, plainFirst, ourFirst{"first-page"}, rawNext, plainNext, ourNext{"next-page"};
    // Our pages also without their paint: the raw query draws nothing.
    bench::Series ourFirstWork{"first-page-work"}, ourNextWork{"next-page-work"};
    plain::Shape b0Shape;
    int firstRows = 0, nextRows = 0;
    for (int round = 0; round <= pagedRounds; ++round) {
        const bool counted = round > 0;
        bench::Series unused;
        QElapsedTimer open;
        std::unique_ptr<plain::ListWindow> hw;
        const auto plainOpening = [&] {
            bench::timed(counted ? plainOpen : unused, [&] {
                hw = std::make_unique<plain::ListWindow>(QStringLiteral("CEP"), b0Shape.window, b0Captions, 6);
                b0Shape.applyTo(*hw);
                plainPage(hand, *hw, firstPage, Page::Opening);
            });
        };
        // The hand-written opening before ours in odd rounds, after it in even ones.
        if (round > 0 && round % 2) plainOpening();
        std::optional<bench::ProfileScope> openProfile;
        whenShown("WKZ00B0", [&](kz::ListWindow& w) {
            bench::untilPainted(w.grid());
            (counted ? ourOpen : unused).add(bench::msSince(open));
            openProfile.reset();
            firstRows = w.grid()->Rows();
            if (round == 0) {
                b0Shape = plain::Shape::of(&w, w.grid());
                plainOpening();
            } else if (round % 2 == 0) {
                plainOpening();
            }
            // The first page alone (the statement run again, 101 lines, the grid painted), and
            // the next page as the grid asks for it when it scrolls down: the rows it shows and a
            // page more. The sides in turns.
            const int visible = std::max(1, w.grid()->viewport()->height() / std::max(1, w.grid()->RowHeightOf(0)));
            const std::function<void()> first[3] = {
                [&] { bench::timed(counted ? rawFirst : unused, [&] { rawPage("b0first"); }); },
                [&] { bench::timed(counted ? plainFirst : unused, [&] { plainPage(hand, *hw, firstPage, Page::First); }); },
                [&] {
                    bench::timed(counted ? ourFirst : unused, [&] {
                        bench::timed(counted ? ourFirstWork : unused,
                                     [&] { Q_EMIT w.findChild<QPushButton*>(QStringLiteral("Btn_refresh"))->clicked(); });
                        bench::untilPainted(w.grid());
                    });
                }};
            for (int k = 0; k < 3; ++k) first[(k + round) % 3]();
            const qint64 last = w.grid()->gridModel()->stored(w.grid()->Rows() - 1, 0).toLongLong();
            const std::string next = b0Page("AND cep_cod > " + std::to_string(last) + " ORDER BY cep_cod LIMIT " +
                                            std::to_string(visible + kz::ListWindow::PageSize));
            const std::string name = "b0next" + std::to_string(round);
            PQclear(PQprepare(raw, name.c_str(), next.c_str(), 0, nullptr));
            const int before = w.grid()->Rows();
            const std::function<void()> more[3] = {
                [&] { bench::timed(counted ? rawNext : unused, [&] { nextRows = rawPage(name.c_str()); }); },
                [&] { bench::timed(counted ? plainNext : unused, [&] { plainPage(hand, *hw, next, Page::Next); }); },
                [&] {
                    bench::timed(counted ? ourNext : unused, [&] {
                        bench::timed(counted ? ourNextWork : unused, [&] { w.grid()->gridModel()->loadMore(2, visible); });
                        bench::untilPainted(w.grid());
                    });
                }};
            for (int k = 0; k < 3; ++k) more[(k + round) % 3]();
            if (w.grid()->Rows() - before != nextRows || hw->model()->rowCount() != firstRows + nextRows) {
                std::fprintf(stderr, "next page: %d lines, raw %d rows (first %d), hand-written %d\n", w.grid()->Rows() - before,
                             nextRows, before, hw->model()->rowCount());
                std::exit(7);
            }
            w.RequestClose();
        });
        int32_t cep = 0;
        if (counted) openProfile.emplace(ourOpen.tag());
        open.start();
        WKZ00B0::KZObjDsp(cep);
    }

    // ---- (4) cold --------------------------------------------------------------------------------------
    kzdatadc_mod::EndDatabaseLibrary();
    auto coldD1 = bench::coldRuns({QStringLiteral("ours"), QStringLiteral("plain")}, QStringLiteral("d1"), d1Shape.args(), coldRuns);
    auto coldB0 = bench::coldRuns({QStringLiteral("ours"), QStringLiteral("plain")}, QStringLiteral("b0"), b0Shape.args(), coldRuns);

    PQfinish(hand);
    PQfinish(raw);
    exec(admin, "DROP DATABASE " + db + " WITH (FORCE)");
    PQfinish(admin);
    kz_stdfu_mod::OpenScratchDatabase(0);

    report.section("(1) load-all, \"Renovar\" to the grid painted");
    report.baseline("raw", "raw libpq fetch + SQLite prepared inserts", rawLoad);
    report.baseline("hand", "hand-written window: libpq into its model, painted", plainLoad);
    report.figure("WKZ00D1", ourLoad, {{"raw"}, {"hand", 1.5}});
    report.section("(2) paged: " + std::to_string(firstRows) + " lines, then " + std::to_string(nextRows) + " more (" +
                   std::to_string(pagedRounds) + " rounds)");
    report.baseline("raw", "raw libpq LIMIT 101", rawFirst);
    report.baseline("hand-open", "hand-written window opened to its first page", plainOpen);
    report.baseline("hand", "hand-written window's first page again", plainFirst);
    report.figure("WKZ00B0 opened to its first page shown", ourOpen, {{"raw", 3}, {"hand-open", 1.5}});
    report.figure("WKZ00B0 first page again (\"Renovar\"), painted", ourFirst, {{"raw"}, {"hand", 1.5}});
    report.figure("WKZ00B0 first page again, its work without the paint", ourFirstWork, {{"raw", 3}});
    report.baseline("raw", "raw libpq LIMIT of the next page's rows", rawNext);
    report.baseline("hand", "hand-written window's next page", plainNext);
    report.figure("WKZ00B0 next page, as the grid scrolls, painted", ourNext, {{"raw"}, {"hand", 1.5}});
    report.figure("WKZ00B0 next page, its work without the paint", ourNextWork, {{"raw", 3}});
    report.section("(3) heading click on the name over the loaded taxpayers");
    report.baseline("raw", "raw SQLite ORDER BY the name, every row read", rawSort);
    report.baseline("hand", "hand-written window's sort in memory, painted", plainSort);
    report.figure("first click (a fresh list)", firstSort, {{"raw", 2}, {"hand", 1.5}});
    report.figure("next click (the column's index)", nextSort, {{"raw", 2}, {"hand", 1.5}});
    report.figure("idle after the first click: line numbers written, the column's index built", idleAfter, {{"hand", 0}});
    report.section("(4) first opening in a fresh process");
    report.baseline("hand", "hand-written search, shown, first \"Renovar\"", coldD1[QStringLiteral("plain")]);
    report.figure("WKZ00D1, shown, first \"Renovar\"", coldD1[QStringLiteral("ours")], {{"hand", 1.5}});
    report.baseline("hand", "hand-written postal codes to the first page", coldB0[QStringLiteral("plain")]);
    report.figure("WKZ00B0 to its first page", coldB0[QStringLiteral("ours")], {{"hand", 1.5}});
    return 0;
}
