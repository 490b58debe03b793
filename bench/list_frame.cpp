// The list frame against raw libpq and SQLite on the same server and scratch file, in one run:
//  (1) the taxpayer search WKZ00D1 with empty filters over N taxpayers, from "Renovar" (the reload
//      "Confirmar" runs after a changed filter) to the grid's first paint, against a raw libpq
//      fetch of the same rows and prepared SQLite inserts of them;
//  (2) the paged postal-code list WKZ00B0 over M postal codes: opening to the first page shown,
//      and the next page read as the grid scrolls, each against a raw libpq LIMIT query of the
//      same rows;
//  (3) a heading click on the loaded taxpayers' name column (first click, and later clicks once
//      the column's index is built), against a raw SQLite ORDER BY of the scratch table read to
//      its end.
// Makes its own database with the schema (PG* environment; the server's "postgres" database for
// administration). Usage: list_frame [--smoke] [taxpayers] [postal codes]
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_migrate.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_grid.h"
#include "searches/register_lists.h"
#include "searches/taxpayer_searches.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

const char* const kPrf = "12.345.678/0001-95";

PGconn* connect(const std::string& db) {
    PGconn* c = PQconnectdb(("dbname=" + db).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "connect %s: %s\n", db.c_str(), PQerrorMessage(c));
        std::exit(2);
    }
    return c;
}

void exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.substr(0, 200).c_str(), PQresultErrorMessage(r));
        std::exit(2);
    }
    PQclear(r);
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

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

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int taxpayers = 50000, postalCodes = 1000000;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    qputenv("PGDATABASE", QByteArray::fromStdString(db));
    KZ_DISP_MOD::OpenObjectCount = 1;  // a main window's count: closing a list ends nothing

    // ---- (1) load-all: raw libpq fetch + SQLite prepared inserts ----------------------------------
    const kz::ListDesc& d1 = searches::descriptions::wkz00d1();
    const std::string d1Sql = kzdata::rewritePlaceholders(d1.sql.join(QString())).toStdString();
    PQclear(PQprepare(raw, "d1", d1Sql.c_str(), 0, nullptr));
    const std::vector<std::string> d1Params{kPrf, std::string(60, '%'), std::string(60, '%')};
    double rawLoad = 1e18;
    // One raw load into a scratch table of the list's fields: emptied first, as a reload empties
    // the list's.
    QString rawTable;
    {
        kz::TableDef def;
        for (const kz::ListColumn& c : d1.columns) kz_stdfu_mod::AddField(def, c.field, c.type, static_cast<int16_t>(c.size), 0);
        rawTable = kz_stdfu_mod::CreateGridTable(def.Fields);
    }
    const auto rawLoadOnce = [&] {
        sqlite3* lite = kz_stdfu_mod::ScratchDatabase.sqlite().handle();
        const QByteArray insert = QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?, ?)").arg(rawTable).toUtf8();
        QElapsedTimer t;
        t.start();
        sqlite3_exec(lite, QStringLiteral("DELETE FROM \"%1\"").arg(rawTable).toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(lite, insert.constData(), -1, &ins, nullptr);
        sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
        int line = 0;
        // Statement columns: prf_cod, usr_ativo, usr_end, usr_rsocial, usr_inscr, usr_cnpj.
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
        rawLoad = std::min(rawLoad, ms(t));
    };

    // ---- (1) and (3) through the window ---------------------------------------------------------
    double ourLoad = 1e18, rawSort = 1e18, firstSort = 0, nextSort = 1e18;
    int loaded = 0;
    whenShown("WKZ00D1", [&](kz::ListWindow& w) {
        QPushButton* refresh = w.findChild<QPushButton*>(QStringLiteral("Btn_refresh"));
        refresh->click();  // the statement's first run prepares it on the server: once per run
        // Raw and ours in turns, so that both meet the machine in the same state.
        for (int round = 0; round < rounds; ++round) {
            rawLoadOnce();
            QElapsedTimer t;
            t.start();
            refresh->click();
            w.grid()->viewport()->repaint();
            ourLoad = std::min(ourLoad, ms(t));
        }
        loaded = w.grid()->Rows();
        // The raw engine reads the scratch table in the name's order, before any index on it.
        sqlite3* lite = kz_stdfu_mod::ScratchDatabase.sqlite().handle();
        const QByteArray sql = QStringLiteral("SELECT rowid, \"KZ SF LINE\", usr_cnpj, usr_inscr, usr_rsocial FROM \"%1\" ORDER BY usr_rsocial")
                                   .arg(w.scratchTable())
                                   .toUtf8();
        const auto rawSortOnce = [&] {
            QElapsedTimer t;
            t.start();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(lite, sql.constData(), -1, &st, nullptr);
            int64_t sum = 0;
            while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 4);
            sqlite3_finalize(st);
            rawSort = std::min(rawSort, ms(t));
            if (sum == 0) std::exit(4);
        };
        QHeaderView* heading = w.grid()->horizontalHeader();
        const auto click = [&] {
            QElapsedTimer t;
            t.start();
            Q_EMIT heading->sectionClicked(2);
            w.grid()->viewport()->repaint();
            return ms(t);
        };
        // The raw reads before any index on the column exists, as the first click sorts.
        for (int round = 0; round < rounds; ++round) rawSortOnce();
        firstSort = click();
        for (int round = 0; round < rounds; ++round) {
            QCoreApplication::processEvents();  // idle: the column's index is built
            nextSort = std::min(nextSort, click());
        }
        w.RequestClose();
    });
    QString usr;
    WKZ00D1::KZObjDsp(QString::fromLatin1(kPrf), usr);
    if (loaded != taxpayers) return 5;
    kz_stdfu_mod::DropGridTable(rawTable);

    // ---- (2) paged: raw LIMIT queries of the same rows ----------------------------------------------
    const kz::ListDesc& b0 = searches::descriptions::wkz00b0();
    const std::string b0Sql = kzdata::rewritePlaceholders(b0.sql.join(QString())).toStdString();
    const std::vector<std::string> b0Params{"0", "0", std::string(40, '%'), std::string(9, '%'), "%%", "0"};
    // The raw query of the same rows: the statement with a LIMIT (and for a next page, a start).
    const auto rawPage = [&](const char* name, const std::string& tail) {
        std::string sql = b0Sql;
        sql.replace(sql.find("ORDER BY"), std::string::npos, tail);
        PQclear(PQprepare(raw, name, sql.c_str(), 0, nullptr));
        return [&raw, &b0Params, name](double& best) {
            QElapsedTimer t;
            t.start();
            int64_t sink = 0;
            const int n = rawRows(raw, name, b0Params, [&](PGresult* r, int i) {
                for (int c = 0; c < 6; ++c) sink += textLength(r, i, c);
            });
            best = std::min(best, ms(t));
            return n;
        };
    };
    double rawFirst = 1e18, rawNext = 1e18, ourOpen = 1e18, ourFirst = 1e18, ourNext = 1e18;
    int firstRows = 0, nextRows = 0, rawFirstRows = 0;
    const auto rawFirstOnce = rawPage("b0first", "ORDER BY cep_cod LIMIT 101");
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer open;
        whenShown("WKZ00B0", [&](kz::ListWindow& w) {
            w.grid()->viewport()->repaint();
            ourOpen = std::min(ourOpen, ms(open));
            firstRows = w.grid()->Rows();
            const int visible = std::max(1, w.grid()->viewport()->height() / std::max(1, w.grid()->RowHeightOf(0)));
            // The first page alone (the statement run again, 101 lines, the grid painted), and
            // the next page as the grid asks for it when it scrolls down: the rows it shows and a
            // page more. Raw queries in turn.
            rawFirstRows = rawFirstOnce(rawFirst);
            QElapsedTimer t;
            t.start();
            Q_EMIT w.findChild<QPushButton*>(QStringLiteral("Btn_refresh"))->clicked();
            w.grid()->viewport()->repaint();
            ourFirst = std::min(ourFirst, ms(t));
            const qint64 last = w.grid()->gridModel()->stored(w.grid()->Rows() - 1, 0).toLongLong();
            static int next = 0;
            const std::string name = "b0next" + std::to_string(next++);
            const auto rawNextOnce = rawPage(name.c_str(), "AND cep_cod > " + std::to_string(last) + " ORDER BY cep_cod LIMIT " +
                                                                std::to_string(visible + kz::ListWindow::PageSize));
            nextRows = rawNextOnce(rawNext);
            t.start();
            const int before = w.grid()->Rows();
            w.grid()->gridModel()->loadMore(2, visible);
            w.grid()->viewport()->repaint();
            ourNext = std::min(ourNext, ms(t));
            if (w.grid()->Rows() - before != nextRows) {
                std::fprintf(stderr, "next page: %d lines, raw %d rows (first %d)\n", w.grid()->Rows() - before, nextRows, before);
                std::exit(7);
            }
            w.RequestClose();
        });
        int32_t cep = 0;
        open.start();
        WKZ00B0::KZObjDsp(cep);
    }

    kzdatadc_mod::EndDatabaseLibrary();
    PQfinish(raw);
    exec(admin, "DROP DATABASE " + db + " WITH (FORCE)");
    PQfinish(admin);
    kz_stdfu_mod::OpenScratchDatabase(0);

    std::printf("list_frame: %d taxpayers, %d postal codes (best of %d)\n", taxpayers, postalCodes, rounds);
    std::printf("  (1) load-all, raw libpq fetch + SQLite prepared inserts:   %9.1f ms\n", rawLoad);
    std::printf("      WKZ00D1, \"Renovar\" to the grid's first paint:        %9.1f ms  (%.2fx raw)\n", ourLoad, ourLoad / rawLoad);
    std::printf("  (2) paged, raw libpq LIMIT 101:                            %9.2f ms  (%d rows)\n", rawFirst, rawFirstRows);
    std::printf("      WKZ00B0 first page (statement run, 101 lines, painted):%8.2f ms  (%.2fx raw, %d lines)\n", ourFirst,
                ourFirst / rawFirst, firstRows);
    std::printf("      WKZ00B0 opened to its first page shown (window and all):%7.2f ms  (%.2fx raw)\n", ourOpen, ourOpen / rawFirst);
    std::printf("      raw libpq LIMIT of the next page's rows:              %9.2f ms  (%d rows)\n", rawNext, nextRows);
    std::printf("      WKZ00B0 next page, as the grid scrolls:               %9.2f ms  (%.2fx raw)\n", ourNext, ourNext / rawNext);
    std::printf("  (3) sort, raw SQLite ORDER BY the name, every row read:   %9.1f ms\n", rawSort);
    std::printf("      heading click, first (sorts, index built when idle):  %9.1f ms  (%.2fx raw)\n", firstSort, firstSort / rawSort);
    std::printf("      heading click, next (the column's index; best of 3):  %9.1f ms  (%.2fx raw)\n", nextSort, nextSort / rawSort);
    return 0;
}
