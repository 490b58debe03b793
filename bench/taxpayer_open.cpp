// Opening a taxpayer with 200 service-list items in the taxpayer register: the key typed, the key
// check (header read for update, its look-ups), the items read with their service-list rows into
// the grid's scratch table, and the grid shown, through the real window; against the same selects
// through raw libpq plus the SQLite inserts of the items, in the same run.
//   taxpayer_open [--smoke]
#include "bench/bench_db.h"
#include "registers/taxpayer_register.h"
#include "runtime/app/kz_disp_mod.h"
#include "platform/kzdata/kzdata.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/ui/kz_grid.h"

#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int lines = smoke ? 20 : 200;
    const int rounds = smoke ? 2 : 30;
    const std::string prf = "12.345.678/0001-95", usr = "11.222.333/0001-81";
    bench::SchemaDatabase db;
    PGconn* raw = db.conn();
    bench::exec(raw, "INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('" + prf + "', 'PREFEITURA')");
    bench::exec(raw, "INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (1, 'CIDADE', 'SP')");
    bench::exec(raw, "INSERT INTO cadtrn01 (cep_cod, cid_cod) VALUES (1001000, 1)");
    bench::exec(raw, "INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('" + prf + "', 6201500, 'ATIVIDADE')");
    bench::exec(raw, "INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_locpag, leg_obs, leg_aliq) SELECT '" + prf +
                         "', lpad(g::text, 5, '0'), 'ITEM DA LISTA DE SERVICOS ' || g, 'ISS devido no local do "
                         "Estabelecimento Prestador', '', 2.5 FROM generate_series(1, 1000) g");
    bench::exec(raw, "INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, cnae_cod, cep_cod) VALUES ('" + prf + "', '" + usr +
                         "', 'EMPRESA', 6201500, 1001000)");
    bench::exec(raw, "INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) SELECT '" + prf + "', '" + usr +
                         "', lpad((g * 3)::text, 5, '0') FROM generate_series(1, " + std::to_string(lines) + ") g");
    bench::exec(raw, "ANALYZE");

    const kz::RecordDesc& desc = TCADTRN04::Desc();
    const auto prepare = [&](const char* name, const kz::StatementDesc& s, std::string sql = {}) {
        if (sql.empty()) sql = s.sql.toStdString();
        std::string out;
        int n = 0;
        for (char c : sql) out += c == '?' ? "$" + std::to_string(++n) : std::string(1, c);
        PGresult* r = PQprepare(raw, name, out.c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s: %s\n", name, PQresultErrorMessage(r));
            std::exit(2);
        }
        PQclear(r);
    };
    prepare("header", desc.keyRead);
    prepare("activity", desc.lookups[1]);
    prepare("postal", desc.lookups[2]);
    prepare("city", desc.lookups[3]);
    prepare("lines", desc.lines.navigation);
    prepare("item", desc.lines.itemLookup);

    // The program's own count, so that the window's unload does not end the program.
    KZ_DISP_MOD::OpenObjectCount = 1;
    TCADTRN04::KZObjDsp(QString::fromStdString(prf), QStringLiteral("ADM"));
    QApplication::processEvents();
    kz::RecordWindow* window = kz::RecordWindow::loadedWindow(QStringLiteral("TCADTRN04"));
    if (!window) return 2;
    kz::TwoLevelMachine& machine = *window->twoLevel();
    kz::KzDataGrid* grid = window->lineGrid();

    kz::ScratchDb& scratch = *machine.lineTable().database();
    const QString table = QStringLiteral("_kzbench");
    kz::TableDef def;
    def.Name = table;
    for (const char* name : {"KZ SF LINE", "leg_cod", "leg_aliq", "leg_nom", "leg_locpag", "leg_obs"}) {
        kz::FieldDef f;
        f.Name = QString::fromLatin1(name);
        f.Type = kz::fld::Text;
        f.AllowZeroLength = true;
        def.Fields << f;
    }
    scratch.appendTable(def);

    long long sink = 0;
    int trips = 0;
    qint64 rawBest = -1, ourBest = -1;
    const auto best = [](qint64& b, qint64 v) { if (b < 0 || v < b) b = v; };
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            const char* key[2] = {prf.c_str(), usr.c_str()};
            bench::exec(raw, "BEGIN");
            PGresult* h = PQexecPrepared(raw, "header", 2, key, nullptr, nullptr, 0);
            for (int c = 0; c < PQnfields(h); ++c) sink += std::string(PQgetvalue(h, 0, c)).size();
            const std::string cnae = PQgetvalue(h, 0, 8), cep = PQgetvalue(h, 0, 11);
            PQclear(h);
            const char* a[2] = {prf.c_str(), cnae.c_str()};
            PGresult* r = PQexecPrepared(raw, "activity", 2, a, nullptr, nullptr, 0);
            sink += PQntuples(r);
            PQclear(r);
            const char* p[1] = {cep.c_str()};
            r = PQexecPrepared(raw, "postal", 1, p, nullptr, nullptr, 0);
            const std::string city = PQgetvalue(r, 0, 0);
            PQclear(r);
            const char* ci[1] = {city.c_str()};
            r = PQexecPrepared(raw, "city", 1, ci, nullptr, nullptr, 0);
            sink += PQntuples(r);
            PQclear(r);
            const char* l[3] = {prf.c_str(), usr.c_str(), ""};
            PGresult* rows = PQexecPrepared(raw, "lines", 3, l, nullptr, nullptr, 0);
            scratch.clearTable(table);
            kz::ScratchDb::Transaction unit(scratch);
            kz::ScratchStatement ins = scratch.prepare(
                QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)").arg(kz::ScratchDb::quote(table)));
            for (int i = 0; i < PQntuples(rows); ++i) {
                const char* code = PQgetvalue(rows, i, 2);
                const char* ik[2] = {prf.c_str(), code};
                PGresult* item = PQexecPrepared(raw, "item", 2, ik, nullptr, nullptr, 0);
                ins.bind(1, int64_t(i)).bind(2, QString::fromUtf8(code));
                for (int c = 0; c < 4; ++c) ins.bind(c + 3, QString::fromUtf8(PQgetvalue(item, 0, c)));
                ins.execute();
                PQclear(item);
            }
            unit.commit();
            PQclear(rows);
            bench::exec(raw, "COMMIT");
        }
        best(rawBest, t.nsecsElapsed());

        const int tripsBefore = kzdata::counters().roundTrips;
        t.start();
        machine.setValue(QStringLiteral("usr_cnpj"), QString::fromStdString(usr));
        machine.validateField(1);
        grid->repaint();
        QApplication::processEvents();
        best(ourBest, t.nsecsElapsed());
        trips = kzdata::counters().roundTrips - tripsBefore;
        if (grid->Rows() != lines || machine.text(QStringLiteral("usr_rsocial")) != QStringLiteral("EMPRESA")) {
            std::fprintf(stderr, "the taxpayer was not shown: %d lines\n", grid->Rows());
            return 1;
        }
        // The key read holds the row until the next commit, as the window does when it leaves it.
        machine.db().commit();
    }
    scratch.dropTable(table);
    window->unload();
    QApplication::processEvents();
    kzdatadc_mod::EndDatabaseLibrary();
    std::printf("opening a taxpayer with %d service-list items, best of %d rounds\n", lines, rounds);
    std::printf("  round trips of the window: %d (raw: %d)\n", trips, 4 + 1 + lines + 2);
    std::printf("  window %8.2f ms   raw selects + scratch inserts %8.2f ms   ratio %5.2fx\n", ourBest / 1e6, rawBest / 1e6,
                double(ourBest) / double(rawBest));
    return sink >= 0 ? 0 : 1;
}
