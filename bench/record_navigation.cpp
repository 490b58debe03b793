// The record window's navigation on the postal-code register over 1,000,000 postal codes: "next"
// from the middle of the table and "last", through the window's machine (statements, buffer, row
// load with its city look-up, display into a window without widgets), against one raw libpq
// prepared single-row query on the key's index doing the same move, in the same run.
//   record_navigation [--smoke]
#include "bench/bench_db.h"
#include "registers/postal_code_register.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/db/kz_db.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

// A view that keeps nothing: what the machine shows costs it the call only.
class NoView : public kz::RecordView {
public:
    QString text(const QString&) const override { return {}; }
    void setText(const QString&, const QString& t) override { sink += t.size(); }
    QVariant comboKey(const QString&) const override { return {}; }
    void selectComboKey(const QString&, const QVariant&) override {}
    void setLocked(const QString&, bool) override {}
    bool isLocked(const QString&) const override { return false; }
    void setBlue(const QString&) override {}
    void setControlEnabled(const QString&, bool) override {}
    void selectAllText(const QString&) override {}
    void focusControl(const QString&) override {}
    void focusFirstAvailable(const QStringList&) override {}
    QString activeControl() const override { return {}; }
    void showMode(const QString&) override {}
    void setProgramLabel(const QString&) override {}
    void setDeleteEnabled(bool) override {}
    bool isDeleteEnabled() const override { return true; }
    void setNavigationEnabled(bool) override {}
    double calculator(const QString&, double v) override { return v; }
    void pumpEvents() override {}
    void takeFocusBack() override {}
    long long sink = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rows = smoke ? 2000 : 1000000;
    const int steps = smoke ? 20 : 2000;
    const int rounds = smoke ? 1 : 5;
    bench::SchemaDatabase db;
    PGconn* raw = db.conn();
    bench::exec(raw, "INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) SELECT g, 'CIDADE ' || g, 'MG' FROM "
                     "generate_series(1, 1000) g");
    bench::exec(raw, "INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_bai, cep_end, cep_ddd) SELECT g * 10, g % 1000 + 1, "
                     "'BAIRRO ' || g, 'RUA ' || g, 31 FROM generate_series(1, " + std::to_string(rows) + ") g");
    bench::exec(raw, "ANALYZE");

    const char* nextSql = "SELECT cep_cod, cid_cod, cep_bai, cep_end, cep_ddd, cep_cep, cep_cid, cep_uf FROM cadtrn01 "
                          "WHERE cep_cod > $1 ORDER BY cep_cod LIMIT 1";
    const char* lastSql = "SELECT cep_cod, cid_cod, cep_bai, cep_end, cep_ddd, cep_cep, cep_cid, cep_uf FROM cadtrn01 "
                          "ORDER BY cep_cod DESC LIMIT 1";
    PQclear(PQprepare(raw, "next", nextSql, 0, nullptr));
    PQclear(PQprepare(raw, "last", lastSql, 0, nullptr));

    NoView view;
    kz::RecordDb database;
    kz::RecordMachine machine(TCADTRN01::Desc(), view, database);
    machine.memberReset();
    machine.setParameters(QString(), QStringLiteral("ADM"));
    machine.levelStart();

    long long sink = 0;
    qint64 rawNext = -1, ourNext = -1, rawLast = -1, ourLast = -1;
    const auto best = [](qint64& b, qint64 v) { if (b < 0 || v < b) b = v; };
    const int middle = rows / 2 * 10;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        int key = middle;
        for (int i = 0; i < steps; ++i) {
            const std::string k = std::to_string(key);
            const char* values[1] = {k.c_str()};
            PGresult* r = PQexecPrepared(raw, "next", 1, values, nullptr, nullptr, 0);
            key = std::atoi(PQgetvalue(r, 0, 0));
            for (int c = 1; c < 8; ++c) sink += std::string(PQgetvalue(r, 0, c)).size();
            PQclear(r);
        }
        best(rawNext, t.nsecsElapsed() / steps);

        machine.setValue(QStringLiteral("cep_cod"), int32_t(middle));
        machine.navigate(5);
        t.start();
        for (int i = 0; i < steps; ++i) machine.navigate(2);
        best(ourNext, t.nsecsElapsed() / steps);
        if (machine.longValue(QStringLiteral("cep_cod")) != middle + 10 * steps) {
            std::fprintf(stderr, "next went astray: %d\n", machine.longValue(QStringLiteral("cep_cod")));
            return 1;
        }

        t.start();
        for (int i = 0; i < steps; ++i) {
            PGresult* r = PQexecPrepared(raw, "last", 0, nullptr, nullptr, nullptr, 0);
            for (int c = 0; c < 8; ++c) sink += std::string(PQgetvalue(r, 0, c)).size();
            PQclear(r);
        }
        best(rawLast, t.nsecsElapsed() / steps);
        t.start();
        for (int i = 0; i < steps; ++i) machine.navigate(4);
        best(ourLast, t.nsecsElapsed() / steps);
        if (machine.longValue(QStringLiteral("cep_cod")) != rows * 10) {
            std::fprintf(stderr, "last went astray\n");
            return 1;
        }
    }
    kzdatadc_mod::EndDatabaseLibrary();
    std::printf("navigation over %d postal codes, %d steps, best of %d rounds (time per step)\n", rows, steps, rounds);
    std::printf("  next from the middle: window %8.1f us   raw single-row query %8.1f us   ratio %5.2fx\n",
                ourNext / 1000.0, rawNext / 1000.0, double(ourNext) / double(rawNext));
    std::printf("  last                : window %8.1f us   raw single-row query %8.1f us   ratio %5.2fx\n",
                ourLast / 1000.0, rawLast / 1000.0, double(ourLast) / double(rawLast));
    return sink >= 0 && view.sink >= 0 ? 0 : 1;
}
