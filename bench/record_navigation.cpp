// The record window's navigation on the postal-code register over 1,000,000 postal codes: "next"
// from the middle of the table and "last", as medians of interleaved rounds (time per step):
//  - the window's machine alone (statements, buffer, row load with its city look-up, display
//    into a view without widgets) against one raw libpq prepared single-row query on the key's
//    index doing the same move;
//  - the real window TCADTRN01, its button clicked and the window painted, against a
//    hand-written window of line edits that runs the single-row query and the city look-up,
//    shows the row and paints;
//  - the first opening in a fresh process, to its last row shown, of each window.
//   record_navigation [--smoke]
#include "bench/bench_db.h"
#include "bench/common/cold_opening.h"
#include "bench/common/measure.h"
#include "bench/common/no_boxes.h"
#include "bench/common/plain_record.h"
#include "platform/qt/app_setup.h"
#include "registers/postal_code_register.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// A view that keeps nothing: what the machine shows costs it the call only.
class NoView : public kz::RecordView {
public:
    QString text(const QString&) const override { return {}; }
    // The lengths are added up in sink, which main reads for its exit code, so the text handed
    // over is put to some use at almost no cost.
    void setText(const QString&, const QString& t) override { sink += t.size(); }
    QVariant comboKey(const QString&) const override { return {}; }
    void selectComboKey(const QString&, const QVariant&) override {}
    void setLocked(const QString&, bool) override {}
    bool isLocked(const QString&) const override { return false; }
    void setControlEnabled(const QString&, bool) override {}
    void selectAllText(const QString&) override {}
    void focusControl(const QString&) override {}
    void focusFirstAvailable(const QStringList&) override {}
    QString activeControl() const override { return {}; }
    void showMode(const QString&) override {}
    void setProgramLabel(const QString&) override {}
    void setDeleteEnabled(bool) override {}
    // Stays true whatever setDeleteEnabled was told, since the view keeps no state for the machine
    // to read back.
    bool isDeleteEnabled() const override { return true; }
    void setNavigationEnabled(bool) override {}
    // Hands the value straight back, so a field that goes through the calculator keeps what it
    // had.
    double calculator(const QString&, double v) override { return v; }
    void pumpEvents() override {}
    void takeFocusBack() override {}
    long long sink = 0;
};

// The order of the columns matters: plainMove and rawMove read them by position, with cep_cod at
// 0, cid_cod at 1 and the three fields shown by plainMove at 2 to 4.
const char* const kColumns = "SELECT cep_cod, cid_cod, cep_bai, cep_end, cep_ddd, cep_cep, cep_cid, cep_uf FROM cadtrn01 ";
// The strict comparison leaves out the current row, and the ascending order with LIMIT 1 picks its
// nearest follower: from 5000000 the row 5000010 comes back.
const std::string kNext = std::string(kColumns) + "WHERE cep_cod > $1 ORDER BY cep_cod LIMIT 1";
// Takes no parameter, which is why rawMove passes a count of zero for it.
const std::string kLast = std::string(kColumns) + "ORDER BY cep_cod DESC LIMIT 1";
const std::string kCity = "SELECT cid_nom, cid_uf FROM cadtrn10 WHERE cid_cod = $1";

// Runs act once the record window of that name is shown, from the event loop of its modal display.
void whenShown(const QString& name, std::function<void(kz::RecordWindow&)> act) {
    // Must be called before the window is opened, because the modal display blocks its caller. The
    // timer then fires inside that display's event loop and posts itself again until the window is
    // there, so events go on being handled between two tries.
    QTimer::singleShot(0, qApp, [name, act = std::move(act)] {
        // The pointer is null as long as no window of that name is loaded. A loaded window that is
        // not yet visible also counts as too early.
        kz::RecordWindow* w = kz::RecordWindow::loadedWindow(name);
        if (w && w->isVisible()) act(*w);
        else whenShown(name, act);
    });
}

// The hand-written register: the row the query finds and its city shown in the line edits, the
// window painted. Returns the postal code shown.
int plainMove(PGconn* c, plain::FormWindow& w, const std::string& sql, const std::vector<std::string>& params) {
    // Reads row 0 without asking for the row count, so the caller must pass a query that finds a
    // row. Both do here, as kNext is only run from codes below the last one.
    PGresult* r = plain::query(c, sql, params);
    const int cep = std::atoi(PQgetvalue(r, 0, 0));
    const int city = std::atoi(PQgetvalue(r, 0, 1));
    // Five digits, a dash and three digits, padded with zeros: 5000010 gives 5000 and 10, shown as
    // 05000-010.
    w.field("cep_cod")->setText(QStringLiteral("%1-%2").arg(cep / 1000, 5, 10, QLatin1Char('0')).arg(cep % 1000, 3, 10, QLatin1Char('0')));
    // Padded to six digits, so city 1 is shown as 000001.
    w.field("cid_cod")->setText(QStringLiteral("%1").arg(city, 6, 10, QLatin1Char('0')));
    const plain::Row row = plain::rowOf(r, 0, {2, 3, 4});
    w.field("cep_bai")->setText(row[0]);
    w.field("cep_end")->setText(row[1]);
    w.field("cep_ddd")->setText(row[2]);
    // The first result is released before r is used again for the city; the values needed from it
    // are already in the line edits or in city.
    PQclear(r);
    r = plain::query(c, kCity, {std::to_string(city)});
    // A postal code whose city has no row blanks both city fields, so the name of the row shown
    // before does not stay behind.
    const plain::Row names = PQntuples(r) ? plain::rowOf(r, 0, {0, 1}) : plain::Row{QString(), QString()};
    w.field("cid_nom")->setText(names[0]);
    w.field("cid_uf")->setText(names[1]);
    PQclear(r);
    // Waiting for the paint is part of the move and so of its measured time, as it is for the
    // clicks on the real window.
    bench::untilPainted(&w);
    return cep;
}

int coldChild(const bench::ColdChild& cold) {
    // Runs in the child process and measures one opening. The first function opens the real
    // window, the second the hand-written one, in the order of the names "ours" and "plain" that
    // main gives to coldRuns.
    return bench::timeColdOpening(
        cold,
        [](const std::function<void()>& shown) {
            // Set up before KZObjDsp blocks. The references it captures stay valid because the
            // display runs within this same call.
            whenShown(QStringLiteral("TCADTRN01"), [&](kz::RecordWindow& w) {
                static_cast<QPushButton*>(w.widget(QStringLiteral("Btn_last1")))->click();
                bench::untilPainted(&w);
                // Called after the last row is painted and before the cancel click, so that
                // closing the window comes after the moment of interest.
                shown();
                static_cast<QPushButton*>(w.widget(QStringLiteral("Btn_cancel1")))->click();
            });
            TCADTRN01::KZObjDsp(QStringLiteral("ADM"));
        },
        [&](PGconn* c) {
            // The shape comes from the arguments the parent process took from the real window, so
            // the child need not open that window to build one like it.
            auto w = plain::formLike(TCADTRN01::Desc(), plain::Shape::fromArgs(cold.extra));
            w->show();
            plainMove(c, *w, kLast, {});
        });
}

}  // namespace

int main(int argc, char** argv) {
    // Read from the raw arguments before QApplication exists, since QApplication takes the options
    // it knows out of argv.
    const bench::ColdChild cold = bench::coldChild(argc, argv);
    // Qt chooses its platform when QApplication is built, so the default must be set before that.
    // A platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("record_navigation"));
    bench::refuseMessageBoxes();
    // A child leaves here, before the test database is created and filled, so it never repeats the
    // parent's set-up.
    if (cold.active) return coldChild(cold);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rows = smoke ? 2000 : 1000000;
    // Must stay below half of rows, or "next" from the middle would run past the end of the table.
    // The smoke run takes 20 steps with 1000 rows above the middle.
    const int steps = smoke ? 20 : 500;
    const int rounds = smoke ? 1 : 7;
    const int coldRuns = smoke ? 1 : 7;
    bench::SchemaDatabase db;
    PGconn* raw = db.conn();
    bench::exec(raw, "INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) SELECT g, 'CIDADE ' || g, 'MG' FROM "
                     "generate_series(1, 1000) g");
    // The codes are the multiples of 10 up to rows * 10, so each "next" adds exactly 10. The city
    // g % 1000 + 1 lies between 1 and 1000 and therefore has a row in cadtrn10: g = 500000 gives
    // code 5000000 and city 1.
    bench::exec(raw, "INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_bai, cep_end, cep_ddd) SELECT g * 10, g % 1000 + 1, "
                     "'BAIRRO ' || g, 'RUA ' || g, 31 FROM generate_series(1, " + std::to_string(rows) + ") g");
    // Gives the planner statistics for the rows just loaded, so that it does not plan the
    // single-row queries on the figures of empty tables.
    bench::exec(raw, "ANALYZE");
    // The statement names belong to this connection, and rawMove refers to them by name; they must
    // be prepared on raw before the first round.
    PQclear(PQprepare(raw, "next", kNext.c_str(), 0, nullptr));
    PQclear(PQprepare(raw, "last", kLast.c_str(), 0, nullptr));
    // The hand-written window has a connection of its own, apart from the one that holds the
    // prepared statements.
    PGconn* hand = bench::connect("");
    bench::Report report("record_navigation: " + std::to_string(rows) + " postal codes, " + std::to_string(steps) +
                         " steps a round; medians of " + std::to_string(rounds) + " interleaved rounds (time per step), cold of " +
                         std::to_string(coldRuns) + " process runs");

    NoView view;
    kz::RecordDb database;
    kz::RecordMachine machine(TCADTRN01::Desc(), view, database);
    // The machine is brought to its start by hand, in this order, before the first navigate. It
    // gets the same "ADM" that the real window is opened with.
    machine.memberReset();
    machine.setParameters(QString(), QStringLiteral("ADM"));
    machine.levelStart();

    long long sink = 0;
    // Divided before multiplying, so the result is a code that exists: 1000000 rows give 5000000
    // and 2000 rows give 10000.
    const int middle = rows / 2 * 10;
    bench::Series rawNext, ourNext{"machine-next"}, rawLast, ourLast{"machine-last"}, plainNext, windowNext{"window-next"}, plainLast,
        windowLast{"window-last"};
    // Times steps moves of body as one sample per step, each after an untimed prepare.
    const auto perStep = [&](bench::Series& series, const std::function<void()>& body, const std::function<void()>& prepare = {}) {
        // Each call adds one value to the series, the mean over its steps: the nanoseconds are
        // summed, turned into milliseconds and divided by steps. A sum of 50,000,000 ns over 500
        // steps adds 0.1.
        qint64 ns = 0;
        for (int i = 0; i < steps; ++i) {
            if (prepare) prepare();
            bench::ProfileScope profile(series.tag());
            QElapsedTimer t;
            // Started anew in each step and after prepare, so neither the way back to the middle
            // nor the opening of the profile scope is counted.
            t.start();
            body();
            ns += t.nsecsElapsed();
        }
        series.add(ns / 1e6 / steps);
    };
    const auto rawMove = [&](const char* name, const std::string& key) {
        const char* values[1] = {key.c_str()};
        // An empty key means a statement without parameters. The array is passed all the same, but
        // libpq does not look at it when the count is 0.
        PGresult* r = PQexecPrepared(raw, name, key.empty() ? 0 : 1, values, nullptr, nullptr, 0);
        // Copies the other seven fields, so the raw move also pays for reading the row and not
        // only for fetching it.
        for (int c = 1; c < 8; ++c) sink += std::string(PQgetvalue(r, 0, c)).size();
        const int cep = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return cep;
    };

    // Declared outside the callback because the cold runs need it after the window has closed.
    plain::Shape shape;
    KZ_DISP_MOD::OpenObjectCount = 1;
    // All rounds run inside this callback, within the modal display opened by KZObjDsp further
    // down. The locals captured by reference are still alive then, as main is waiting in that
    // call.
    whenShown(QStringLiteral("TCADTRN01"), [&](kz::RecordWindow& w) {
        shape = plain::Shape::of(&w, nullptr);
        // Built from the same description and the shape just taken from the real window, so both
        // windows have comparable fields to fill and paint.
        auto hw = plain::formLike(TCADTRN01::Desc(), shape);
        hw->showPainted();
        bench::untilPainted(&w);
        kz::RecordMachine& wm = w.machine();
        auto* next = static_cast<QPushButton*>(w.widget(QStringLiteral("Btn_next1")));
        auto* last = static_cast<QPushButton*>(w.widget(QStringLiteral("Btn_last1")));
        for (int round = 0; round < rounds; ++round) {
            // Each of the four contenders keeps its own position: the raw query in key, the
            // hand-written window in handKey, the two machines in themselves. All four go back to
            // the middle at the start of a round.
            int key = middle, handKey = middle;
            machine.setValue(QStringLiteral("cep_cod"), int32_t(middle));
            // Once the key field is set, navigate(5) makes that code the current row. The later
            // navigate(2) goes on from there to the next row and navigate(4) to the last, which
            // the checks below confirm.
            machine.navigate(5);
            wm.setValue(QStringLiteral("cep_cod"), int32_t(middle));
            wm.navigate(5);
            const std::function<void()> nexts[4] = {
                [&] { perStep(rawNext, [&] { key = rawMove("next", std::to_string(key)); }); },
                [&] { perStep(ourNext, [&] { machine.navigate(2); }); },
                [&] { perStep(plainNext, [&] { handKey = plainMove(hand, *hw, kNext, {std::to_string(handKey)}); }); },
                [&] {
                    perStep(windowNext, [&] {
                        next->click();
                        bench::untilPainted(&w);
                    });
                }};
            // Shifts the order by one each round, 0 1 2 3 and then 1 2 3 0, so that the place of
            // going first moves around the contenders.
            for (int k = 0; k < 4; ++k) nexts[(k + round) % 4]();
            // With 500 steps from 5000000 this is 5005000. A contender that skipped, repeated or
            // failed a move ends elsewhere, and its times would not be comparable.
            const int expected = middle + 10 * steps;
            if (key != expected || handKey != expected || machine.longValue(QStringLiteral("cep_cod")) != expected ||
                wm.longValue(QStringLiteral("cep_cod")) != expected) {
                std::fprintf(stderr, "next went astray: raw %d, hand-written %d, machine %d, window %d\n", key, handKey,
                             machine.longValue(QStringLiteral("cep_cod")), wm.longValue(QStringLiteral("cep_cod")));
                std::exit(1);
            }
            // Each "last" from the middle again, so that the window shows another row.
            const std::function<void()> lasts[4] = {
                [&] { perStep(rawLast, [&] { key = rawMove("last", std::string()); }); },
                [&] {
                    perStep(ourLast, [&] { machine.navigate(4); }, [&] {
                        // Goes back to the middle in the untimed part; otherwise every "last"
                        // after the first would start on the last row.
                        machine.setValue(QStringLiteral("cep_cod"), int32_t(middle));
                        machine.navigate(5);
                    });
                },
                [&] {
                    // Its way back uses kNext from the middle, so it shows the row after the
                    // middle one, 5000010. That serves as well, since it only has to differ from
                    // the last row.
                    perStep(plainLast, [&] { handKey = plainMove(hand, *hw, kLast, {}); },
                            [&] { plainMove(hand, *hw, kNext, {std::to_string(middle)}); });
                },
                [&] {
                    perStep(windowLast, [&] {
                        last->click();
                        bench::untilPainted(&w);
                    }, [&] {
                        wm.setValue(QStringLiteral("cep_cod"), int32_t(middle));
                        wm.navigate(5);
                        // Paints the middle row before the clock starts, so the click is not
                        // charged with the repainting left over from the way back.
                        bench::untilPainted(&w);
                    });
                }};
            for (int k = 0; k < 4; ++k) lasts[(k + round) % 4]();
            // The highest code is rows * 10. The text shown is compared too, which proves that the
            // real window displays the row and not only that its machine holds it: both must read
            // 10000-000 for 10000000.
            if (key != rows * 10 || handKey != rows * 10 || machine.longValue(QStringLiteral("cep_cod")) != rows * 10 ||
                wm.longValue(QStringLiteral("cep_cod")) != rows * 10 ||
                w.text(QStringLiteral("edtKZA182")) != hw->field(QStringLiteral("cep_cod"))->text()) {
                std::fprintf(stderr, "last went astray: %s, %s\n", qPrintable(w.text(QStringLiteral("edtKZA182"))),
                             qPrintable(hw->field(QStringLiteral("cep_cod"))->text()));
                std::exit(1);
            }
        }
        // Ends the modal display, so that KZObjDsp returns and main goes on to the report.
        static_cast<QPushButton*>(w.widget(QStringLiteral("Btn_cancel1")))->click();
    });
    TCADTRN01::KZObjDsp(QStringLiteral("ADM"));
    // The measuring in this process is over, so its connections are closed before the child
    // processes are timed.
    kzdatadc_mod::EndDatabaseLibrary();
    PQfinish(hand);
    auto coldLast = bench::coldRuns({QStringLiteral("ours"), QStringLiteral("plain")}, QStringLiteral("last"), shape.args(), coldRuns);

    report.section("\"next\" from the middle, per step");
    // The figures of a section refer to the baselines by these short keys, so the baselines come
    // first. "raw" and "hand" are given again in the second section with the series for "last".
    report.baseline("raw", "raw libpq single-row query", rawNext);
    report.baseline("hand", "hand-written window: query, city, shown, painted", plainNext);
    report.figure("the window's machine (no widgets)", ourNext, {{"raw", 3}});
    report.figure("TCADTRN01, \">\" clicked, painted", windowNext, {{"raw"}, {"hand", 1.5}});
    report.section("\"last\" from the middle, per step");
    report.baseline("raw", "raw libpq single-row query", rawLast);
    report.baseline("hand", "hand-written window: query, city, shown, painted", plainLast);
    report.figure("the window's machine (no widgets)", ourLast, {{"raw", 3}});
    report.figure("TCADTRN01, \">|\" clicked, painted", windowLast, {{"raw"}, {"hand", 1.5}});
    report.section("first opening in a fresh process, to the last row shown");
    report.baseline("hand", "hand-written window", coldLast[QStringLiteral("plain")]);
    report.figure("TCADTRN01", coldLast[QStringLiteral("ours")], {{"hand", 1.5}});
    // Both sums are made of text lengths, so the test holds; it is there to read them, which keeps
    // the copied fields in use.
    return sink >= 0 && view.sink >= 0 ? 0 : 1;
}
