// Opening a taxpayer with 200 service-list items in the taxpayer register: the key typed, the key
// check (header read for update, its look-ups), the items read with their service-list rows into
// the grid's scratch table, and the window painted, through the real window; against a
// hand-written window that runs the same selects through libpq and shows the header in its line
// edits and the items in its table, and against the same selects through raw libpq plus the
// SQLite inserts of the items; medians of interleaved rounds. Then the first opening in a fresh
// process of each window, to the taxpayer shown.
//   taxpayer_open [--smoke]
#include "bench/bench_db.h"
#include "bench/common/cold_opening.h"
#include "bench/common/measure.h"
#include "bench/common/no_boxes.h"
#include "bench/common/plain_record.h"
#include "platform/kzdata/kzdata.h"
#include "platform/qt/app_setup.h"
#include "registers/taxpayer_register.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/ui/kz_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <functional>

namespace {

// Two taxpayers, opened in turns, so that each opening shows other values than the one before.
const std::string prf = "12.345.678/0001-95";
// A name belongs to the taxpayer at the same index: the rounds pick both with the same number, and
// the checks after an opening compare the shown name with it.
const std::string taxpayers[2] = {"11.222.333/0001-81", "22.333.444/0001-81"};
const char* const names[2] = {"EMPRESA", "OUTRA EMPRESA LTDA"};

// libpq takes parameters as $1, $2 and so on, so the descriptor's SQL passes through the program's
// own rewriting before it is sent or prepared.
std::string placeholders(const QString& sql) { return kzdata::rewritePlaceholders(sql).toStdString(); }

// The hand-written window's opening of the taxpayer: the header read for update and shown in its
// line edits, the activity, postal code and city looked up, the items read with their service-list
// rows into the table, the window painted. The transaction stays open, as the window's does.
void plainOpen(PGconn* c, plain::FormWindow& w, const std::string& usr) {
    // The statements come from the descriptor of the program's own window, so a change to its
    // selects reaches the hand-written side too.
    const kz::RecordDesc& desc = TCADTRN04::Desc();
    PQclear(plain::query(c, "BEGIN"));
    PGresult* h = plain::query(c, placeholders(desc.keyRead.sql), {prf, usr});
    // The descriptor's column list follows the order of the select, so index i serves both the
    // field name and the result column. A column without a line edit is passed over.
    for (int i = 0; i < desc.keyRead.columns.size(); ++i)
        if (QLineEdit* e = w.field(desc.keyRead.columns[i])) e->setText(plain::rowOf(h, 0, {i}).at(0));
    // Copied out before PQclear, which frees the memory PQgetvalue points into. Positions 8 and 11
    // depend on the column order of the key read: the activity and the postal code.
    const std::string cnae = PQgetvalue(h, 0, 8), cep = PQgetvalue(h, 0, 11);
    PQclear(h);
    PGresult* r = plain::query(c, placeholders(desc.lookups[1].sql), {prf, cnae});
    if (PQntuples(r)) w.field(QStringLiteral("cnae_nom"))->setText(plain::rowOf(r, 0, {0}).at(0));
    PQclear(r);
    r = plain::query(c, placeholders(desc.lookups[2].sql), {cep});
    // The city code found by the postal code is the key of the next look-up, so these two selects
    // can't change places.
    const std::string city = PQgetvalue(r, 0, 0);
    w.field(QStringLiteral("cid_cod"))->setText(QString::fromStdString(city));
    PQclear(r);
    r = plain::query(c, placeholders(desc.lookups[3].sql), {city});
    const plain::Row names = plain::rowOf(r, 0, {0, 1});
    w.field(QStringLiteral("cid_nom"))->setText(names[0]);
    w.field(QStringLiteral("cid_uf"))->setText(names[1]);
    PQclear(r);
    PGresult* lines = plain::query(c, placeholders(desc.lines.navigation.sql), {prf, usr, ""});
    std::vector<plain::Row> rows;
    // One select per item, as many round trips as there are rows. The code pointer reaches into
    // the lines result, which is therefore cleared only after the loop.
    for (int i = 0; i < PQntuples(lines); ++i) {
        const char* code = PQgetvalue(lines, i, 2);
        PGresult* item = plain::query(c, placeholders(desc.lines.itemLookup.sql), {prf, code});
        // The item's columns are put in the table's order: result column 3 first, then 0, 1 and 2,
        // with the code then placed in front of them, giving five cells.
        plain::Row row = plain::rowOf(item, 0, {3, 0, 1, 2});
        row.prepend(QString::fromUtf8(code));
        rows.push_back(std::move(row));
        PQclear(item);
    }
    PQclear(lines);
    w.model()->setRows(std::move(rows));
    w.showPainted();
}

// Runs in the fresh process of one cold run. It hands over both ways of opening the first
// taxpayer, the program's window and the hand-written one, and its result is the exit code of the
// process.
int coldChild(const bench::ColdChild& cold) {
    return bench::timeColdOpening(
        cold,
        [](const std::function<void()>& shown) {
            TCADTRN04::KZObjDsp(QString::fromStdString(prf), QStringLiteral("ADM"));
            kz::RecordWindow* window = kz::RecordWindow::loadedWindow(QStringLiteral("TCADTRN04"));
            // Setting the value alone does not open the taxpayer: the validation of field 1, the
            // key, is what starts the reads.
            window->twoLevel()->setValue(QStringLiteral("usr_cnpj"), QString::fromStdString(taxpayers[0]));
            window->twoLevel()->validateField(1);
            bench::untilPainted(window);
            // The moment is reported only when items are in the grid, so an opening that brought
            // no rows does not pass for a fast one.
            if (window->lineGrid()->Rows() > 0) shown();
        },
        [&](PGconn* c) {
            // The hand-written window takes its shape from the arguments the parent passed on,
            // since this process has no window of the program to copy it from.
            auto w = plain::formLike(TCADTRN04::Desc(), plain::Shape::fromArgs(cold.extra));
            plainOpen(c, *w, taxpayers[0]);
        });
}

}  // namespace

// Fills a database, prepares the three sides, times them in turns, closes the windows and then
// starts the cold runs. Exit code 1 means that an opening showed the wrong taxpayer, 2 that a
// statement could not be prepared or the window was not loaded.
int main(int argc, char** argv) {
    const bench::ColdChild cold = bench::coldChild(argc, argv);
    // Has to precede QApplication, which chooses its platform plugin while it is built. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("taxpayer_open"));
    bench::refuseMessageBoxes();
    // A cold child leaves here, before the parent's database is set up and its rounds are run.
    if (cold.active) return coldChild(cold);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int lines = smoke ? 20 : 200;
    const int rounds = smoke ? 2 : 15;
    const int coldRuns = smoke ? 1 : 7;
    bench::SchemaDatabase db;
    PGconn* raw = db.conn();
    bench::exec(raw, "INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('" + prf + "', 'PREFEITURA')");
    bench::exec(raw, "INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (1, 'CIDADE', 'SP')");
    bench::exec(raw, "INSERT INTO cadtrn01 (cep_cod, cid_cod) VALUES (1001000, 1)");
    bench::exec(raw, "INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom) VALUES ('" + prf + "', 6201500, 'ATIVIDADE')");
    // Codes run from 00001 to 01000. The taxpayers' items below go no higher than 00601, so each
    // of them finds its row in this list.
    bench::exec(raw, "INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_locpag, leg_obs, leg_aliq) SELECT '" + prf +
                         "', lpad(g::text, 5, '0'), 'ITEM DA LISTA DE SERVICOS ' || g, 'ISS devido no local do "
                         "Estabelecimento Prestador', '', 2.5 FROM generate_series(1, 1000) g");
    for (int k = 0; k < 2; ++k) {
        bench::exec(raw, "INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, cnae_cod, cep_cod) VALUES ('" + prf + "', '" +
                             taxpayers[k] + "', '" + names[k] + "', 6201500, 1001000)");
        // Taxpayer 0 gets the codes 00003, 00006 up to 00600, taxpayer 1 gets 00004, 00007 up to
        // 00601 (with 200 lines). The two sets share no code, so each opening has to replace all
        // the item rows.
        bench::exec(raw, "INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) SELECT '" + prf + "', '" + taxpayers[k] +
                             "', lpad((g * 3 + " + std::to_string(k) + ")::text, 5, '0') FROM generate_series(1, " +
                             std::to_string(lines) + ") g");
    }
    // Gives the planner statistics on the rows just inserted, before any of the timed statements
    // is prepared.
    bench::exec(raw, "ANALYZE");
    bench::Report report("taxpayer_open: a taxpayer with " + std::to_string(lines) + " service-list items; medians of " +
                         std::to_string(rounds) + " interleaved rounds, cold of " + std::to_string(coldRuns) + " process runs");

    const kz::RecordDesc& desc = TCADTRN04::Desc();
    // Parameter types are left for the server to infer, as the values are sent as text. A
    // statement that fails to prepare ends the program with 2, before anything is timed.
    const auto prepare = [&](const char* name, const kz::StatementDesc& s) {
        PGresult* r = PQprepare(raw, name, placeholders(s.sql).c_str(), 0, nullptr);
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
    bench::untilPainted(window);
    // Taken from the program's window once it is painted, so that the hand-written one is laid out
    // alike. The same shape goes to the cold children as arguments.
    const plain::Shape shape = plain::Shape::of(window, grid);
    auto hand = plain::formLike(desc, shape);
    hand->showPainted();
    // The hand-written window has a connection of its own, because its transaction stays open
    // after the timed part and must not mix with that of the raw side.
    PGconn* handConn = bench::connect("");

    // The raw side writes into the very scratch database that holds the window's grid rows, so
    // both pay for the same kind of store.
    kz::ScratchDb& scratch = *machine.lineTable().database();
    const QString table = QStringLiteral("_kzbench");
    kz::TableDef def;
    def.Name = table;
    // Six columns, one for each placeholder of the raw side's insert; a column added here needs
    // another placeholder and bind there.
    for (const char* name : {"KZ SF LINE", "leg_cod", "leg_aliq", "leg_nom", "leg_locpag", "leg_obs"}) {
        kz::FieldDef f;
        f.Name = QString::fromLatin1(name);
        f.Type = kz::fld::Text;
        f.AllowZeroLength = true;
        def.Fields << f;
    }
    scratch.appendTable(def);

    // Adds up what the raw side reads, so that the values fetched are used and the reading can't
    // be dropped as dead work.
    long long sink = 0;
    int trips = 0;
    bench::Series rawOpen, plainOpening, ourOpen{"open"};
    // Set by the round loop; the openings below capture them by reference and so see the values of
    // the current round.
    std::string usr, name;
    // The raw side's time covers its BEGIN and COMMIT. The two windows are committed outside their
    // timed part.
    const auto rawOpening = [&] {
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
        // Emptied first, or the rows of the earlier rounds would pile up in the table.
        scratch.clearTable(table);
        // One transaction around all the inserts: outside one, SQLite would commit each row by
        // itself, and the baseline would measure those commits.
        kz::ScratchDb::Transaction unit(scratch);
        kz::ScratchStatement ins = scratch.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)").arg(kz::ScratchDb::quote(table)));
        for (int i = 0; i < PQntuples(rows); ++i) {
            const char* code = PQgetvalue(rows, i, 2);
            const char* ik[2] = {prf.c_str(), code};
            PGresult* item = PQexecPrepared(raw, "item", 2, ik, nullptr, nullptr, 0);
            ins.bind(1, int64_t(i)).bind(2, QString::fromUtf8(code));
            // Bind positions count from 1; the row number and the code take 1 and 2, so result
            // columns 0 to 3 go to 3 to 6.
            for (int c = 0; c < 4; ++c) ins.bind(c + 3, QString::fromUtf8(PQgetvalue(item, 0, c)));
            ins.execute();
            PQclear(item);
        }
        unit.commit();
        PQclear(rows);
        bench::exec(raw, "COMMIT");
    };
    const auto ourOpening = [&] {
        const int tripsBefore = kzdata::counters().roundTrips;
        bench::timed(ourOpen, [&] {
            machine.setValue(QStringLiteral("usr_cnpj"), QString::fromStdString(usr));
            machine.validateField(1);
            bench::untilPainted(window);
        });
        // Taken before the commit below, which is therefore not in the count. Each round
        // overwrites it, so the report shows the last round's figure.
        trips = kzdata::counters().roundTrips - tripsBefore;
        // The name differs from one round to the next, so a window still showing the former
        // taxpayer is caught even though the number of lines is the same.
        if (grid->Rows() != lines || machine.text(QStringLiteral("usr_rsocial")) != QString::fromStdString(name)) {
            std::fprintf(stderr, "the taxpayer was not shown: %d lines\n", grid->Rows());
            std::exit(1);
        }
        // The key read holds the row until the next commit, as the window does when it leaves it.
        machine.db().commit();
    };
    const auto handOpening = [&] {
        bench::timed(plainOpening, [&] { plainOpen(handConn, *hand, usr); });
        if (hand->model()->rowCount() != lines || hand->field(QStringLiteral("usr_rsocial"))->text() != QString::fromStdString(name)) {
            std::fprintf(stderr, "the hand-written window did not show the taxpayer\n");
            std::exit(1);
        }
        // Frees the header row read for update; otherwise the next side to open this taxpayer
        // would wait for it without end.
        PQclear(plain::query(handConn, "COMMIT"));
    };
    for (int round = 0; round < rounds; ++round) {
        usr = taxpayers[round % 2];
        name = names[round % 2];
        const std::function<void()> sides[3] = {[&] { bench::timed(rawOpen, rawOpening); }, handOpening, ourOpening};
        // The order rotates: raw, hand, ours in round 0; hand, ours, raw in round 1; ours, raw,
        // hand in round 2. No side keeps the place after the same neighbour's warm caches.
        for (int k = 0; k < 3; ++k) sides[(k + round) % 3]();
    }
    // Dropped while the window is still loaded, since the scratch database was reached through its
    // machine.
    scratch.dropTable(table);
    window->unload();
    QApplication::processEvents();
    kzdatadc_mod::EndDatabaseLibrary();
    PQfinish(handConn);
    auto coldOpen = bench::coldRuns({QStringLiteral("ours"), QStringLiteral("plain")}, QStringLiteral("open"), shape.args(), coldRuns);

    report.section("the key typed to the taxpayer shown with its items");
    // The comparison figure is four header selects, one for the lines, one per item, and BEGIN and
    // COMMIT: 207 for 200 lines.
    report.note("round trips of the window: " + std::to_string(trips) + " (raw and hand-written: " + std::to_string(4 + 1 + lines + 2) + ")");
    report.baseline("raw", "raw selects + scratch inserts", rawOpen);
    report.baseline("hand", "hand-written window: the selects shown, painted", plainOpening);
    report.figure("TCADTRN04", ourOpen, {{"raw"}, {"hand", 1.5}});
    report.section("first opening in a fresh process, to the taxpayer shown");
    report.baseline("hand", "hand-written window", coldOpen[QStringLiteral("plain")]);
    report.figure("TCADTRN04", coldOpen[QStringLiteral("ours")], {{"hand", 1.5}});
    return sink >= 0 ? 0 : 1;
}
