// A declaration of 2,000 items in the item-based declaration window, through the real window:
//   (a) opening it until the grid shows its lines (the window built, the taxpayer's name and the
//       month's state read, the items summed for the header totals, the items read into the
//       grid's scratch table, and read into it again by the key check that locks the header, the
//       grid painted);
//   (b) adding one item on the grid's new line: the clerk types the quantity, Tab and the unit
//       value, then the Enter that ends the line is timed until the line is written, its scratch
//       row added and the header totals moved in their boxes;
// each against the same statements through raw libpq and the SQLite scratch database alone, in
// the same run, best of N rounds. The raw side draws nothing: (a) includes the painting because
// the grid shown is what an opening is for; for (b) the typing before the Enter (each key with its
// paint pass) and the paint pass after it are printed apart.
//   item_declaration [--smoke]
#include "bench/bench_db.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int items = smoke ? 50 : 2000;
    const int rounds = smoke ? 2 : 15;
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

    // The print question after a commit: no; the deletion of a line: yes.
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) {
        return r.text.startsWith(QStringLiteral("Imprimir")) ? kz::mb::No : kz::mb::Yes;
    });

    const kz::RecordDesc& desc = TDECTRN02A::Desc();
    const auto prepare = [&](const char* name, const QString& sql) {
        std::string out;
        int n = 0;
        for (char c : sql.toStdString()) out += c == '?' ? "$" + std::to_string(++n) : std::string(1, c);
        PGresult* r = PQprepare(raw, name, out.c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s: %s\n", name, PQresultErrorMessage(r));
            std::exit(2);
        }
        PQclear(r);
    };
    prepare("name", desc.constants[0].sql);
    prepare("month", desc.constants[1].sql);
    prepare("sum", QStringLiteral(
        "SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itema, spf_itemq, spf_itemv FROM DECTRN02A1 "
        "WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? ORDER BY prf_cod, usr_cnpj, "
        "cpt_ano, cpt_mes, spf_num"));
    prepare("items", desc.lines.navigation.sql);
    prepare("key", desc.keyRead.sql);
    prepare("line", desc.lines.lockRead.sql);
    prepare("insert", desc.lines.insert.sql);

    // The program's own count, so that the window's unload does not end the program.
    KZ_DISP_MOD::OpenObjectCount = 1;
    const QString qprf = QString::fromStdString(prf), qusr = QString::fromStdString(usr);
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
    qint64 rawOpen = -1, ourOpen = -1, rawAdd = -1, ourAdd = -1, ourTyping = -1, ourPaint = -1;
    const auto best = [](qint64& b, qint64 v) { if (b < 0 || v < b) b = v; };
    kz::RecordWindow* window = nullptr;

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
        QElapsedTimer t;
        t.start();
        rawOpening();
        best(rawOpen, t.nsecsElapsed());

        const int before = kzdata::counters().roundTrips;
        t.start();
        TDECTRN02A::KZObjDsp(qprf, qusr, 2026, 3, 1, QStringLiteral("ADM"));
        window = kz::RecordWindow::loadedWindow(QStringLiteral("TDECTRN02A"));
        if (!window) return 2;
        window->lineGrid()->repaint();
        QApplication::processEvents();
        best(ourOpen, t.nsecsElapsed());
        openTrips = kzdata::counters().roundTrips - before;
        if (window->lineGrid()->Rows() != items) {
            std::fprintf(stderr, "the declaration was not shown: %d lines\n", window->lineGrid()->Rows());
            return 1;
        }
        if (round + 1 < rounds) {
            window->unload();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A closed window's row lock lasts until the session's next commit; the clerk's next
            // commit comes before the next opening, so the raw side's locking read is not kept waiting.
            kz::CommitWork();
        }
    }
    std::printf("a declaration of %d items, best of %d rounds\n", items, rounds);
    std::printf("(a) opening it to the grid shown: round trips of the window %d (raw: 9)\n", openTrips);
    std::printf("  window %8.2f ms   raw selects + scratch inserts %8.2f ms   ratio %5.2fx\n", ourOpen / 1e6, rawOpen / 1e6,
                double(ourOpen) / double(rawOpen));
    std::fflush(stdout);

    // (b) The items entered (the header written), then one item added per round on the new line.
    kz::TwoLevelMachine& machine = *window->twoLevel();
    kz::KzDataGrid* grid = window->lineGrid();
    window->activateWindow();
    grid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    if (machine.level() != 2) {
        std::fprintf(stderr, "the items were not entered (level %d)\n", machine.level());
        return 1;
    }
    auto* totalBox = window->findChild<QLineEdit*>(QStringLiteral("edtKZA395"));
    bench::exec(raw, "BEGIN");
    bench::exec(raw, "SAVEPOINT s");
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            // Another new item number than the window's: its deleted item 0 stays locked by its
            // transaction until the items are left.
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
        }
        best(rawAdd, t.nsecsElapsed());
        bench::exec(raw, "ROLLBACK TO SAVEPOINT s");
        scratch.prepare(QStringLiteral("DELETE FROM %1 WHERE spf_item = 30000").arg(kz::ScratchDb::quote(table))).execute();

        const QString totalBefore = totalBox->text();
        const int before = kzdata::counters().roundTrips;
        t.start();
        grid->SetCurrentCell(grid->Rows(), 1);
        typeText(QStringLiteral("3"));
        type(Qt::Key_Tab);
        typeText(QStringLiteral("10.00"));
        best(ourTyping, t.nsecsElapsed());
        t.start();
        {
            QWidget* editor = QApplication::focusWidget();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor, &press);
            if (QApplication::focusWidget()) QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
        best(ourAdd, t.nsecsElapsed());
        t.start();
        QApplication::processEvents();
        best(ourPaint, t.nsecsElapsed());
        addTrips = kzdata::counters().roundTrips - before;
        if (grid->Rows() != items + 1 || totalBox->text() == totalBefore) {
            std::fprintf(stderr, "the item was not added: %d lines, total %s -> %s\n", grid->Rows(), qPrintable(totalBefore),
                         qPrintable(totalBox->text()));
            return 1;
        }
        // The new item deleted again through the grid, outside the timing.
        grid->SetCurrentCell(items, 1);
        machine.deleteClicked();
        QApplication::processEvents();
        if (grid->Rows() != items || totalBox->text() != totalBefore) {
            std::fprintf(stderr, "the item was not deleted: %d lines, total %s\n", grid->Rows(), qPrintable(totalBox->text()));
            return 1;
        }
    }
    bench::exec(raw, "ROLLBACK");
    scratch.dropTable(table);
    window->unload();
    QApplication::processEvents();
    kzdatadc_mod::EndDatabaseLibrary();
    std::printf("(b) adding one item on the new line, from its Enter to the line written and the totals moved: round trips "
                "of the window %d (raw: 2)\n", addTrips);
    std::printf("  window %8.2f ms   raw select + insert + scratch insert %8.2f ms   ratio %5.2fx\n", ourAdd / 1e6,
                rawAdd / 1e6, double(ourAdd) / double(rawAdd));
    std::printf("  apart: the paint pass after the Enter %.2f ms; the typing before it (8 keys, each painted) %.2f ms\n",
                ourPaint / 1e6, ourTyping / 1e6);
    return sink >= 0 ? 0 : 1;
}
