// A declaration of 2,000 items in the item-based declaration window, through the real window:
//   (a) opening it until the grid shows its lines (the window built, the taxpayer's name and the
//       month's state read, the items summed for the header totals, the items read into the
//       grid's scratch table, and read into it again by the key check that locks the header, the
//       window painted);
//   (b) adding one item on the grid's new line: the clerk types the quantity, Tab and the unit
//       value, then the Enter that ends the line is timed until the line is written, its scratch
//       row added and the header totals moved in their boxes, and apart the paint after it;
//   (c) the first opening in a fresh process;
// each against a hand-written window of line edits and a table that runs the same statements
// through libpq and shows what they read, and (a) and (b) against the same statements through
// raw libpq and the SQLite scratch database alone; medians of interleaved rounds.
//   item_declaration [--smoke]
#include "bench/bench_db.h"
#include "bench/common/cold_opening.h"
#include "bench/common/measure.h"
#include "bench/common/plain_record.h"
#include "platform/qt/app_setup.h"
#include "declarations/item_formulas.h"
#include "declarations/item_declaration_windows.h"
#include "platform/kzdata/kzdata.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/ui/kz_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <functional>

namespace {

const std::string prf = "12.345.678/0001-95", usr = "11.222.333/0001-81";

// A key typed into whatever has the focus, as the keyboard sends it.
void type(int key, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

void typeText(const QString& text) {
    for (const QChar ch : text) type(ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_Period, QString(ch));
}

PGresult* run(PGconn* c, const char* name, std::initializer_list<const char*> params) {
    std::vector<const char*> v(params);
    PGresult* r = PQexecPrepared(c, name, int(v.size()), v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", name, PQresultErrorMessage(r));
        std::exit(2);
    }
    return r;
}

kz::Money money(const QString& text) { return kz::Money::fromText(text).value_or(kz::Money()); }

const QString kSum = QStringLiteral(
    "SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itema, spf_itemq, spf_itemv FROM DECTRN02A1 "
    "WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? ORDER BY prf_cod, usr_cnpj, "
    "cpt_ano, cpt_mes, spf_num");

std::string placeholders(const QString& sql) { return kzdata::rewritePlaceholders(sql).toStdString(); }

QString amount(double v) { return QString::number(v, 'f', 2); }

// The hand-written declaration window: its totals kept as it shows them.
struct PlainDeclaration {
    std::unique_ptr<plain::FormWindow> window;
    double total = 0, tax = 0;

    void showTotals() {
        window->field(QStringLiteral("spf_val"))->setText(amount(total));
        window->field(QStringLiteral("spf_valtrib"))->setText(amount(total));
        window->field(QStringLiteral("spf_iss"))->setText(amount(tax));
    }
    // The name, the month's state and the items summed, as the window's header start reads them.
    void headerStart(PGconn* c) {
        const kz::RecordDesc& desc = TDECTRN02A::Desc();
        PGresult* r = plain::query(c, placeholders(desc.constants[0].sql), {prf, usr});
        window->field(QStringLiteral("usr_rsocial"))->setText(plain::rowOf(r, 0, {0}).at(0));
        PQclear(r);
        PQclear(plain::query(c, placeholders(desc.constants[1].sql), {prf, "2026", "3"}));
        r = plain::query(c, placeholders(kSum), {prf, usr, "2026", "3", "1"});
        total = tax = 0;
        for (int i = 0; i < PQntuples(r); ++i) {
            const double t = std::atof(PQgetvalue(r, i, 8)) * std::atoi(PQgetvalue(r, i, 7));
            total += t;
            tax += t * std::atof(PQgetvalue(r, i, 6)) / 100;
        }
        PQclear(r);
        showTotals();
    }
    // The window's statements in its order: the header's start, the items into the table, the
    // header's start again, the header read for update and the items again (the key check shows
    // the lines as they are stored then); then the window shown and painted.
    void open(PGconn* c, const plain::Shape& shape) {
        const kz::RecordDesc& desc = TDECTRN02A::Desc();
        window = plain::formLike(desc, shape);
        window->field(QStringLiteral("usr_cnpj"))->setText(QString::fromStdString(usr));
        headerStart(c);
        loadItems(c);
        headerStart(c);
        PGresult* r = plain::query(c, placeholders(desc.keyRead.sql), {prf, usr, "2026", "3", "1"});
        window->field(QStringLiteral("spf_num"))->setText(QString::fromLatin1(PQgetvalue(r, 0, 4)));
        window->field(QStringLiteral("spf_dia"))->setText(QString::fromLatin1(PQgetvalue(r, 0, 10)));
        window->field(QStringLiteral("spf_benef"))->setText(amount(std::atof(PQgetvalue(r, 0, 11))));
        PQclear(r);
        loadItems(c);
        QApplication::processEvents();
        window->showPainted();
    }
    // The items into the table.
    void loadItems(PGconn* c) {
        const kz::RecordDesc& desc = TDECTRN02A::Desc();
        PGresult* r = plain::query(c, placeholders(desc.lines.navigation.sql), {prf, usr, "2026", "3", "1", "0"});
        std::vector<plain::Row> rows;
        rows.reserve(static_cast<size_t>(PQntuples(r)));
        for (int i = 0; i < PQntuples(r); ++i) {
            const double unit = std::atof(PQgetvalue(r, i, 7)), rate = std::atof(PQgetvalue(r, i, 9));
            const int quantity = std::atoi(PQgetvalue(r, i, 8));
            const double t = unit * quantity;
            rows.push_back({QString::fromLatin1(PQgetvalue(r, i, 5)), QString::number(quantity), amount(unit), amount(t),
                            QString::number(rate, 'f', 1), amount(t * rate / 100), plain::rowOf(r, i, {6}).at(0)});
        }
        PQclear(r);
        window->model()->setRows(std::move(rows));
    }
    // The Enter that ends a new item: the line read for update and written, its row added, the
    // totals moved, painted.
    void add(PGconn* c, const char* item) {
        const kz::RecordDesc& desc = TDECTRN02A::Desc();
        PQclear(plain::query(c, placeholders(desc.lines.lockRead.sql), {prf, usr, "2026", "3", "1", item}));
        PQclear(plain::query(c, placeholders(desc.lines.insert.sql), {prf, usr, "2026", "3", "1", item, "", "10.00", "3", "0"}));
        window->model()->appendRows({{QString::fromLatin1(item), QStringLiteral("3"), amount(10), amount(30), QStringLiteral("0.0"),
                                      amount(0), QString()}});
        total += 30;
        showTotals();
        bench::untilPainted(window.get());
    }
};

// Our window opened, until it has run what its opening asked for and is painted.
kz::RecordWindow* ourOpening() {
    TDECTRN02A::KZObjDsp(QString::fromStdString(prf), QString::fromStdString(usr), 2026, 3, 1, QStringLiteral("ADM"));
    kz::RecordWindow* window = kz::RecordWindow::loadedWindow(QStringLiteral("TDECTRN02A"));
    if (!window) std::exit(2);
    QApplication::processEvents();
    bench::untilPainted(window);
    return window;
}

int coldChild(const bench::ColdChild& cold) {
    kz_stdfu_mod::OpenScratchDatabase(1);
    return bench::timeColdOpening(
        cold,
        [](const std::function<void()>& shown) {
            if (ourOpening()->lineGrid()->Rows() > 0) shown();
        },
        [&](PGconn* c) {
            PlainDeclaration hand;
            hand.open(c, plain::Shape::fromArgs(cold.extra));
        });
}

}  // namespace

int main(int argc, char** argv) {
    const bench::ColdChild cold = bench::coldChild(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("item_declaration"));
    // The print question after a commit: no; the deletion of a line: yes.
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) {
        return r.text.startsWith(QStringLiteral("Imprimir")) ? kz::mb::No : kz::mb::Yes;
    });
    if (cold.active) return coldChild(cold);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int items = smoke ? 50 : 2000;
    const int rounds = smoke ? 2 : 15;
    const int coldRuns = smoke ? 1 : 7;
    bench::SchemaDatabase db;
    PGconn* raw = db.conn();
    bench::exec(raw, "INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('" + prf + "', 'PREFEITURA')");
    bench::exec(raw, "INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('" + prf + "', '" + usr + "', 'BANCO')");
    bench::exec(raw, "INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('" + prf + "', 2026, 3, 'NAO')");
    bench::exec(raw, "INSERT INTO dectrn02a (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_dia) VALUES ('" + prf + "', '" +
                         usr + "', 2026, 3, 1, 10)");
    bench::exec(raw, "INSERT INTO dectrn02a1 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itemd, spf_itemv, "
                     "spf_itemq, spf_itema) SELECT '" + prf + "', '" + usr + "', 2026, 3, 1, g, 'SERVICO BANCARIO ' || g, "
                     "1 + g / 100.0, 1 + g % 7, 2.5 FROM generate_series(1, " + std::to_string(items) + ") g");
    bench::exec(raw, "ANALYZE");
    bench::Report report("item_declaration: a declaration of " + std::to_string(items) + " items; medians of " +
                         std::to_string(rounds) + " interleaved rounds, cold of " + std::to_string(coldRuns) + " process runs");

    const kz::RecordDesc& desc = TDECTRN02A::Desc();
    const auto prepare = [&](const char* name, const QString& sql) {
        PGresult* r = PQprepare(raw, name, placeholders(sql).c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s: %s\n", name, PQresultErrorMessage(r));
            std::exit(2);
        }
        PQclear(r);
    };
    prepare("name", desc.constants[0].sql);
    prepare("month", desc.constants[1].sql);
    prepare("sum", kSum);
    prepare("items", desc.lines.navigation.sql);
    prepare("key", desc.keyRead.sql);
    prepare("line", desc.lines.lockRead.sql);
    prepare("insert", desc.lines.insert.sql);
    PGconn* handConn = bench::connect("");

    // The program's own count, so that the window's unload does not end the program.
    KZ_DISP_MOD::OpenObjectCount = 1;
    kz::ScratchDb& scratch = kz_stdfu_mod::ScratchDatabase;
    const QString table = QStringLiteral("_kzbench");
    kz_stdfu_mod::OpenScratchDatabase(1);
    {
        // The grid's columns, as the window's scratch table has them.
        kz::TableDef def;
        def.Name = table;
        const std::pair<const char*, int16_t> columns[] = {
            {"KZ SF LINE", kz::fld::Long},   {"spf_item", kz::fld::Integer},  {"spf_itemq", kz::fld::Long},
            {"spf_itemv", kz::fld::Currency}, {"spf_itemt", kz::fld::Currency}, {"spf_itema", kz::fld::Currency},
            {"spf_itemi", kz::fld::Currency}, {"spf_itemd", kz::fld::Text}};
        for (const auto& [name, type] : columns) {
            kz::FieldDef f;
            f.Name = QString::fromLatin1(name);
            f.Type = type;
            f.Size = type == kz::fld::Text ? 80 : 0;
            f.AllowZeroLength = type == kz::fld::Text;
            def.Fields << f;
        }
        scratch.appendTable(def);
    }

    long long sink = 0;
    int openTrips = 0, addTrips = 0;
    bench::Series rawOpen{"raw-open"}, plainOpen{"hand-open"}, ourOpen{"open"}, rawAdd, plainAdd, ourAdd{"add"}, ourPaint{"add-paint"}, ourAddPainted, ourTyping;
    kz::RecordWindow* window = nullptr;
    plain::Shape shape;

    // The raw opening, the window's statements in its order: the name and the month's state and
    // the items summed (when the header level starts), the items read into a scratch table of the
    // grid's columns, the name, the state and the sum again (the header's start once more), the
    // header read for update and the items read into the scratch table again (the key check when
    // the window takes the focus shows the lines as they are stored then).
    const auto headerStart = [&] {
        PGresult* r = run(raw, "name", {prf.c_str(), usr.c_str()});
        sink += PQntuples(r);
        PQclear(r);
        r = run(raw, "month", {prf.c_str(), "2026", "3"});
        sink += PQntuples(r);
        PQclear(r);
        r = run(raw, "sum", {prf.c_str(), usr.c_str(), "2026", "3", "1"});
        kz::Money total, tax;
        for (int i = 0; i < PQntuples(r); ++i) {
            const kz::Money t = itemdecl::itemTotal(money(QString::fromLatin1(PQgetvalue(r, i, 8))),
                                                    std::atoi(PQgetvalue(r, i, 7)));
            total += t;
            tax += itemdecl::itemTax(t, money(QString::fromLatin1(PQgetvalue(r, i, 6))));
        }
        sink += total.raw() + tax.raw();
        PQclear(r);
    };
    const auto rawItems = [&] {
        PGresult* r = run(raw, "items", {prf.c_str(), usr.c_str(), "2026", "3", "1", "0"});
        scratch.clearTable(table);
        kz::ScratchDb::Transaction unit(scratch);
        // The rows written many to a statement, as the window's load writes them.
        kz::ScratchBatchInsert ins(scratch, table);
        for (int i = 0; i < PQntuples(r); ++i) {
            const kz::Money unitValue = money(QString::fromLatin1(PQgetvalue(r, i, 7)));
            const int quantity = std::atoi(PQgetvalue(r, i, 8));
            const kz::Money rate = money(QString::fromLatin1(PQgetvalue(r, i, 9)));
            const kz::Money t = itemdecl::itemTotal(unitValue, quantity);
            ins.set(0, int64_t(i)).set(1, int64_t(std::atoi(PQgetvalue(r, i, 5)))).set(2, int64_t(quantity));
            ins.set(3, unitValue).set(4, t).set(5, rate).set(6, itemdecl::itemTax(t, rate));
            ins.set(7, QString::fromUtf8(PQgetvalue(r, i, 6)).trimmed());
            ins.append();
        }
        ins.flush();
        unit.commit();
        PQclear(r);
    };
    const auto rawOpening = [&] {
        headerStart();
        rawItems();
        headerStart();
        PGresult* r = run(raw, "key", {prf.c_str(), usr.c_str(), "2026", "3", "1"});
        sink += PQntuples(r);
        PQclear(r);
        rawItems();
    };

    for (int round = 0; round < rounds; ++round) {
        PlainDeclaration hand;
        const std::function<void()> sides[3] = {
            [&] { bench::timed(rawOpen, rawOpening); },
            [&] {
                if (shape.window.isEmpty()) return;  // the first round gives it our window's shape
                bench::timed(plainOpen, [&] { hand.open(handConn, shape); });
            },
            [&] {
                const int before = kzdata::counters().roundTrips;
                bench::timed(ourOpen, [&] { window = ourOpening(); });
                openTrips = kzdata::counters().roundTrips - before;
                if (window->lineGrid()->Rows() != items) {
                    std::fprintf(stderr, "the declaration was not shown: %d lines\n", window->lineGrid()->Rows());
                    std::exit(1);
                }
                // The key check's row lock lasts until the session's next commit; the clerk's next
                // commit comes before anyone else's opening, so the others' locking reads are not
                // kept waiting.
                kz::CommitWork();
                if (shape.window.isEmpty()) {
                    shape = plain::Shape::of(window, window->lineGrid());
                    hand.open(handConn, shape);
                }
            }};
        for (int k = 0; k < 3; ++k) sides[(k + round) % 3]();
        if (hand.window->model()->rowCount() != items) {
            std::fprintf(stderr, "the hand-written window shows %d lines\n", hand.window->model()->rowCount());
            std::exit(1);
        }
        if (round + 1 < rounds) {
            window->unload();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // (b) The items entered (the header written), then one item added per round on the new line.
    PlainDeclaration hand;
    hand.open(handConn, shape);
    kz::TwoLevelMachine& machine = *window->twoLevel();
    kz::KzDataGrid* grid = window->lineGrid();
    // Ours the active window again, over the hand-written one.
    window->raise();
    window->activateWindow();
    for (int i = 0; i < 1000 && QApplication::activeWindow() != window; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    grid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    if (machine.level() != 2) {
        std::fprintf(stderr, "the items were not entered (level %d)\n", machine.level());
        return 1;
    }
    auto* totalBox = window->findChild<QLineEdit*>(QStringLiteral("edtKZA395"));
    bench::exec(raw, "BEGIN");
    bench::exec(raw, "SAVEPOINT s");
    PQclear(plain::query(handConn, "BEGIN"));
    PQclear(plain::query(handConn, "SAVEPOINT s"));
    for (int round = 0; round < rounds; ++round) {
        // Other new item numbers than the window's: its deleted item stays locked by its
        // transaction until the items are left.
        const auto rawAdding = [&] {
            bench::timed(rawAdd, [&] {
                PGresult* r = run(raw, "line", {prf.c_str(), usr.c_str(), "2026", "3", "1", "30000"});
                sink += PQntuples(r);
                PQclear(r);
                r = run(raw, "insert", {prf.c_str(), usr.c_str(), "2026", "3", "1", "30000", "", "10.00", "3", "0"});
                PQclear(r);
                kz::ScratchStatement ins =
                    scratch.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(kz::ScratchDb::quote(table)));
                ins.bind(1, int64_t(items)).bind(2, int64_t(30000)).bind(3, int64_t(3)).bind(4, *kz::Money::fromText(QStringLiteral("10.00")));
                ins.bind(5, *kz::Money::fromText(QStringLiteral("30.00"))).bind(6, kz::Money()).bind(7, kz::Money()).bind(8, QString());
                ins.execute();
            });
            bench::exec(raw, "ROLLBACK TO SAVEPOINT s");
            scratch.prepare(QStringLiteral("DELETE FROM %1 WHERE spf_item = 30000").arg(kz::ScratchDb::quote(table))).execute();
        };
        const auto handAdding = [&] {
            const QString before = hand.window->field(QStringLiteral("spf_val"))->text();
            bench::timed(plainAdd, [&] { hand.add(handConn, "30001"); });
            if (hand.window->model()->rowCount() != items + 1 || hand.window->field(QStringLiteral("spf_val"))->text() == before)
                std::exit(1);
            PQclear(plain::query(handConn, "ROLLBACK TO SAVEPOINT s"));
            hand.window->model()->truncate(items);
            hand.total -= 30;
            hand.showTotals();
            bench::untilPainted(hand.window.get());
        };
        const auto ourAdding = [&] {
            const QString totalBefore = totalBox->text();
            const int before = kzdata::counters().roundTrips;
            bench::timed(ourTyping, [&] {
                grid->SetCurrentCell(grid->Rows(), 1);
                typeText(QStringLiteral("3"));
                type(Qt::Key_Tab);
                typeText(QStringLiteral("10.00"));
            });
            QElapsedTimer t;
            t.start();
            bench::timed(ourAdd, [&] {
                QWidget* editor = QApplication::focusWidget();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(editor, &press);
                if (QApplication::focusWidget()) QApplication::sendEvent(QApplication::focusWidget(), &release);
            });
            bench::timed(ourPaint, [&] { bench::untilPainted(window); });
            ourAddPainted.add(bench::msSince(t));
            addTrips = kzdata::counters().roundTrips - before;
            if (grid->Rows() != items + 1 || totalBox->text() == totalBefore) {
                std::fprintf(stderr, "the item was not added: %d lines, total %s -> %s\n", grid->Rows(), qPrintable(totalBefore),
                             qPrintable(totalBox->text()));
                std::exit(1);
            }
            // The new item deleted again through the grid, outside the timing.
            grid->SetCurrentCell(items, 1);
            machine.deleteClicked();
            QApplication::processEvents();
            if (grid->Rows() != items || totalBox->text() != totalBefore) {
                std::fprintf(stderr, "the item was not deleted: %d lines, total %s\n", grid->Rows(), qPrintable(totalBox->text()));
                std::exit(1);
            }
        };
        const std::function<void()> sides[3] = {rawAdding, handAdding, ourAdding};
        for (int k = 0; k < 3; ++k) sides[(k + round) % 3]();
    }
    bench::exec(raw, "ROLLBACK");
    PQclear(plain::query(handConn, "ROLLBACK"));
    scratch.dropTable(table);
    window->unload();
    QApplication::processEvents();
    kzdatadc_mod::EndDatabaseLibrary();
    PQfinish(handConn);
    auto coldOpen = bench::coldRuns({QStringLiteral("ours"), QStringLiteral("plain")}, QStringLiteral("open"), shape.args(), coldRuns);

    report.section("(a) opening it to the grid shown");
    report.note("round trips of the window: " + std::to_string(openTrips) + " (raw and hand-written: 9)");
    report.baseline("raw", "raw selects + scratch inserts", rawOpen);
    report.baseline("hand", "hand-written window: the statements shown, painted", plainOpen);
    report.figure("TDECTRN02A", ourOpen, {{"raw", 2}, {"hand", 1.5}});
    report.section("(b) adding one item on the new line, from its Enter");
    report.note("round trips of the window: " + std::to_string(addTrips) + " (raw and hand-written: 2)");
    report.baseline("raw", "raw select + insert + scratch insert", rawAdd);
    report.baseline("hand", "hand-written window: select + insert, row and totals shown, painted", plainAdd);
    report.figure("TDECTRN02A, to the line written and the totals moved", ourAdd, {{"raw", 2}});
    report.figure("TDECTRN02A, the paint after it", ourPaint, {});
    report.figure("TDECTRN02A, from the Enter to the window painted", ourAddPainted, {{"raw"}, {"hand", 1.5}});
    report.figure("the typing before the Enter (8 keys, each painted)", ourTyping, {});
    report.section("(c) first opening in a fresh process");
    report.baseline("hand", "hand-written window", coldOpen[QStringLiteral("plain")]);
    report.figure("TDECTRN02A", coldOpen[QStringLiteral("ours")], {{"hand", 1.5}});
    return sink >= 0 ? 0 : 1;
}
