// The postal-code list over 100,000 postal codes to PDF: the report (its statement, the report
// frame's pages recorded through the report layer, the preview, saved as PDF) against reading the
// same rows with raw libpq and drawing the same texts and rules straight onto a QPdfWriter, in the
// same run.
//   postal_report [--smoke] [--keep FOLDER]
#include "bench/bench_db.h"
#include "platform/qt/app_setup.h"
#include "registers/register_list_reports.h"
#include "runtime/db/kz_db.h"
#include "runtime/reports/kz_rpreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>

namespace {

KzPreview* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// Seconds of processor time of this process (the server's work is not in it).
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }
double cpuReport = 1e9, cpuDirect = 1e9;

double throughReport(const QString& pdf) {
    QElapsedTimer t;
    t.start();
    const double c0 = cpuSeconds();
    RCADRPT05();
    KzPreview* p = openPreview();
    if (!p || !p->saveAsPdf(pdf)) std::exit(3);
    const double s = t.elapsed() / 1000.0;
    cpuReport = std::min(cpuReport, cpuSeconds() - c0);
    p->close();
    // The preview and its pages go now, not inside the next timed run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return s;
}

// The same page: header, column heads, 65 lines of five cells, footer; same boxes and fonts.
double direct(PGconn* raw, const QString& pdf) {
    QElapsedTimer t;
    t.start();
    const double c0 = cpuSeconds();
    PGresult* r = PQexec(raw, "SELECT T1.cid_cod, T2.cid_uf, T1.cep_ddd, T2.cid_nom, T1.cep_cod FROM (CADTRN01 T1 "
                              "LEFT JOIN CADTRN10 T2 ON T2.cid_cod = T1.cid_cod) ORDER BY T1.cep_cod");
    const int n = PQntuples(r);
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QStringLiteral("Cadastros/CEP"));
    QPainter painter(&writer);
    const double s = writer.resolution() / 96.0;
    QFont regular(QStringLiteral("Liberation Mono"));
    regular.setPointSizeF(8);
    QFont bold = regular;
    bold.setBold(true);
    const auto box = [&](int l, int top, int right, int bottom) { return QRectF(l * s, top * s, (right - l) * s, (bottom - top) * s); };
    const auto text = [&](const QString& v, int l, int top, int right, int bottom, int flags) {
        painter.drawText(box(l, top, right, bottom), flags, v);
    };
    // The report's text flags: 256 no clipping, 258 right-aligned, 272 wrapped at word breaks.
    const int left = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, rightAl = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip;
    const int wrapped = left | Qt::TextWordWrap;
    int page = 0;
    for (int i = 0; i < n;) {
        if (page > 0) writer.newPage();
        ++page;
        const int T = 14;
        painter.setFont(bold);
        painter.drawLine(QLineF(14 * s, (T + 80) * s, 749 * s, (T + 80) * s));
        text(QStringLiteral("CEP"), 14, T + 98, 34, T + 111, left);
        text(QStringLiteral("Cidade"), 84, T + 98, 125, T + 111, left);
        text(QStringLiteral("DDD"), 623, T + 98, 643, T + 111, left);
        text(QStringLiteral("UF"), 525, T + 98, 538, T + 111, left);
        text(QStringLiteral("Data"), 651, T + 52, 678, T + 65, left);
        text(QStringLiteral("05/03/26"), 686, T + 52, 748, T + 65, rightAl);
        text(QStringLiteral("Hora"), 539, T + 52, 566, T + 65, left);
        text(QStringLiteral("Pág."), 651, T + 67, 678, T + 80, left);
        text(QString::number(page), 686, T + 66, 748, T + 79, rightAl);
        text(QStringLiteral("CADASTROS/CEP"), 91, T + 66, 510, T + 79, wrapped);
        text(QString(), 91, T + 52, 461, T + 65, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        text(QStringLiteral("10:00:00"), 574, T + 52, 636, T + 65, rightAl);
        text(QStringLiteral("Código"), 560, T + 98, 601, T + 111, left);
        painter.setFont(regular);
        for (int line = 126; line + 14 <= 1036 && i < n; line += 14, ++i) {
            const int cep = std::atoi(PQgetvalue(r, i, 4));
            text(QStringLiteral("%1-%2").arg(cep / 1000, 5, 10, QLatin1Char('0')).arg(cep % 1000, 3, 10, QLatin1Char('0')),
                 14, line, 76, line + 13, rightAl);
            text(QString::fromUtf8(PQgetvalue(r, i, 3)).toUpper(), 84, line, 503, line + 13, wrapped);
            text(QString::fromUtf8(PQgetvalue(r, i, 2)), 623, line, 636, line + 13, rightAl);
            text(QString::fromUtf8(PQgetvalue(r, i, 1)).toUpper(), 525, line, 538, line + 13, left);
            text(QStringLiteral("%1").arg(std::atoi(PQgetvalue(r, i, 0)), 6, 10, QLatin1Char('0')), 560, line, 601,
                 line + 13, rightAl);
        }
        const int f = 1037;
        painter.setFont(bold);
        painter.drawLine(QLineF(14 * s, f * s, 749 * s, f * s));
        text(QString(), 679, f, 748, f + 13, rightAl | Qt::TextWordWrap);
        text(QString(), 252, f, 671, f + 13, rightAl | Qt::TextWordWrap);
        text(QStringLiteral("RcadRpt05"), 14, f, 244, f + 13, left);
    }
    painter.end();
    PQclear(r);
    cpuDirect = std::min(cpuDirect, cpuSeconds() - c0);
    return t.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("postal_report"));
    const QStringList args = app.arguments();
    const int rows = args.contains("--smoke") ? 200 : 100000;
    QTemporaryDir tmp;
    QString dir = tmp.path();
    if (const int i = int(args.indexOf("--keep")); i > 0 && i + 1 < args.size()) dir = args[i + 1];
    bench::SchemaDatabase db;
    bench::exec(db.conn(), "INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) SELECT g, 'Cidade ' || g, 'MG' FROM "
                           "generate_series(1, 5000) g");
    bench::exec(db.conn(), "INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd) SELECT g * 7, g % 5000 + 1, 31 FROM "
                           "generate_series(1, " + std::to_string(rows) + ") g");
    bench::exec(db.conn(), "ANALYZE");
    const QString a = dir + "/report.pdf", b = dir + "/direct.pdf";
    // A warm-up round each, so fonts and plug-ins are loaded before the clock runs.
    // KZ_BENCH_ONLY=report or direct runs one side (for a profiler).
    const QByteArray only = qgetenv("KZ_BENCH_ONLY");
    if (only != "direct") throughReport(a);
    if (only != "report") direct(db.conn(), b);
    // Best of a few alternating rounds: the machine's other work weighs on single runs.
    double tReport = 1e9, tDirect = 1e9;
    for (int round = 0; round < (args.contains("--smoke") ? 1 : 3); ++round) {
        if (only != "direct") tReport = std::min(tReport, throughReport(a));
        if (only != "report") tDirect = std::min(tDirect, direct(db.conn(), b));
    }
    kzdatadc_mod::EndDatabaseLibrary();
    std::printf("postal-code list of %d postal codes to PDF\n", rows);
    std::printf("  RCADRPT05 through the report frame : %7.3f s  (%lld bytes)\n", tReport, QFileInfo(a).size());
    std::printf("  direct libpq + QPdfWriter          : %7.3f s  (%lld bytes)\n", tDirect, QFileInfo(b).size());
    std::printf("  ratio                              : %7.2fx\n", tDirect > 0 ? tReport / tDirect : 0.0);
    std::printf("  processor time of this process     : %7.3f s against %7.3f s, %5.2fx\n", cpuReport, cpuDirect,
                cpuDirect > 0 ? cpuReport / cpuDirect : 0.0);
    return QFileInfo(a).size() > 0 && QFileInfo(b).size() > 0 ? 0 : 1;
}
