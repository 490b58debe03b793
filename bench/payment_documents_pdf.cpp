// The payment-document report to PDF against drawing the same pages directly, in one run.
//   layer : RDECRPT13 reads the documents through the database layer and records its pages
//           (three copies each, boxes, texts, bars), then the report layer writes the PDF;
//   direct: the same rows read with plain libpq, and the same pages drawn with QPainter
//           straight onto a QPdfWriter (the drawing operations the report made, replayed by a
//           plain loop: fonts, boxes, lines, texts and bars, no recording, no layer).
// A database of its own is made by the schema migrations on the server of the PG* environment and
// dropped at the end.
// By default two sizes, 1,000 and 3,000 documents, each in a database of its own.
//   payment_documents_pdf [--smoke] [--documents N] [--keep FOLDER]
#include "bench/bench_db.h"
#include "invoices/collection_barcode.h"
#include "invoices/payment_document_report.h"
#include "platform/qt/app_setup.h"
#include "platform/report/i2of5.h"
#include "platform/report/report_document.h"
#include "platform/report/report_output.h"
#include "platform/report/report_painter.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_migrate.h"
#include "runtime/reports/kz_rpreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <unistd.h>

namespace {

// The rows inserted by fill() and the filters of both timed paths use these same two codes, so a
// change here reaches both sides together.
const char* const Prf = "12.345.678/0001-95";
const char* const Taxpayer = "11.222.333/0001-81";

// Only the database name is given, so libpq takes host, port and user from the PG* environment or
// its defaults. A failed connection ends the process, so callers need no check; they own the
// result and must PQfinish() it.
PGconn* connectTo(const QString& db) {
    PGconn* c = PQconnectdb(QStringLiteral("dbname=%1").arg(db).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "connect failed: %s\n", PQerrorMessage(c));
        std::exit(2);
    }
    return c;
}

// Accepts statements with or without rows and drops what they return. Any error ends the run with
// code 2, and the echoed SQL is cut to 200 characters because the batched inserts are very long.
void exec(PGconn* c, const QString& sql) {
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), PQresultErrorMessage(r));
        std::exit(2);
    }
    PQclear(r);
}

// The single rows form the chain that the report's joins follow: taxpayer to postal code 35500000,
// to city 10. All documents hang on that one taxpayer.
void fill(PGconn* c, int documents) {
    exec(c, QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_convenio, prf_idbarra) VALUES ('%1', "
                           "'PREFEITURA MUNICIPAL DE VALE VERDE', '0123', 45)").arg(Prf));
    exec(c, "INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (10, 'Vale Verde', 'MG')");
    exec(c, "INSERT INTO cadtrn01 (cep_cod, cid_cod) VALUES (35500000, 10)");
    exec(c, QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial, usr_end, usr_numero, usr_bairro, "
                           "cep_cod, usr_inscr) VALUES ('%1', '%2', 'Oficina Mecânica São José Ltda', 'Rua das Flores', "
                           "'12', 'Centro', 35500000, '44556')").arg(Prf, Taxpayer));
    QStringList values;
    for (int n = 1; n <= documents; ++n) {
        // The zero padding makes text order equal to numeric order: n = 1 gives 8000000100 and n =
        // 12 gives 8000001200. measure() relies on this form for its upper bounds.
        const QString number = QStringLiteral("8%1").arg(n, 7, 10, QLatin1Char('0')) + QStringLiteral("00");
        // The widening comes before the multiplication; in 32 bits the product would overflow from
        // n = 173,956 on.
        const kz::Money tax = kz::Money::fromRaw(int64_t(n) * 12345);
        const QString code = collection::buildCode(tax, "0123", *kz::Date::fromYmd(2014, 8, 20), number, 45);
        // The three 'NAO' values and the year and month 2014, 8 are what ReportSql filters on; a
        // row with others would drop out of the direct read.
        values << QStringLiteral("('%1', '%2', '%3', 2014, 8, '%4', %5, 'NAO', 'NAO', 'NAO', '2014-08-14', "
                                 "'2014-08-20', '2014-08-20', 1.50)")
                      .arg(Prf, number, Taxpayer, code, tax.toFixedText());
        // Sends 500 rows per statement, and the second condition flushes the remainder: 1,000
        // documents take two inserts, 3 take one.
        if (values.size() == 500 || n == documents) {
            exec(c, "INSERT INTO rectrn01 (prf_cod, rec_doc, usr_cnpj, rec_ano, rec_mes, rec_ref, rec_vlr, rec_carne, "
                    "rec_canc, rec_ss, rec_dte, rec_dtv, rec_dtvo, rec_txe) VALUES " +
                        values.join(','));
            values.clear();
        }
    }
    // Gives the planner statistics on the freshly loaded tables before either side is timed.
    exec(c, "ANALYZE");
}

// Returns the document of the first visible preview, or null if there is none. An earlier preview
// left open could be found instead of the newest, so closePreviews() has to run between reports.
const kzreport::Document* previewDocument() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible()) return &p->document();
    return nullptr;
}

void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<KzPreview*>(w)) w->close();
    QCoreApplication::processEvents();
}

// The report's statement, as plain libpq runs it.
const char* const ReportSql =
    "SELECT T4.cid_cod, T1.prf_cod, T1.rec_ano, T1.rec_mes, T1.usr_cnpj, T1.rec_carne, T1.rec_canc, T1.rec_ss, "
    "T1.rec_ref, T1.rec_aliq, T3.usr_endcob, T3.usr_numcob, T3.usr_baicob, T3.usr_cepcob, T3.usr_cidcob, "
    "T3.usr_ufcob, T3.usr_numero, T3.usr_end, T3.usr_compl, T3.usr_bairro, T3.cep_cod, T5.cid_nom, T5.cid_uf, "
    "T1.rec_dtv, T1.rec_txe, T1.rec_desc, T1.rec_juros, T1.rec_multa, T1.rec_cm, T1.rec_dtvo, T1.rec_vlr, "
    "T1.rec_obs, T1.rec_fat, T1.rec_dte, T3.usr_inscr, T3.usr_rsocial, T2.prf_nom, T1.rec_doc FROM ((((RECTRN01 T1 "
    "LEFT JOIN ADMTRN01 T2 ON T2.prf_cod = T1.prf_cod) LEFT JOIN CADTRN04 T3 ON T3.prf_cod = T1.prf_cod AND "
    "T3.usr_cnpj = T1.usr_cnpj) LEFT JOIN CADTRN01 T4 ON T4.cep_cod = T3.cep_cod) LEFT JOIN CADTRN10 T5 ON "
    "T5.cid_cod = T4.cid_cod) WHERE (T1.prf_cod = $1) AND (T1.rec_ano = $2) AND (T1.rec_mes = $3) AND "
    "((T1.rec_vlr + T1.rec_cm + T1.rec_multa + T1.rec_juros - T1.rec_desc + T1.rec_txe) > 0) AND "
    "(T1.rec_carne = 'NAO') AND (T1.rec_canc = 'NAO') AND (T1.rec_ss = 'NAO') ORDER BY T1.prf_cod, T1.rec_doc";

// Times the report call and the PDF writing together. The preview stays open on return, because
// measure() then takes its document for direct(); last is the upper end of the document numbers.
double throughLayer(const QString& pdf, const QString& last) {
    QElapsedTimer t;
    t.start();
    RDECRPT13(Prf, {Taxpayer, Taxpayer}, 2014, 8, {QString(), last});
    const kzreport::Document* doc = previewDocument();
    if (!doc || !kzreport::writePdf(*doc, pdf)) {
        std::fprintf(stderr, "the report made no PDF\n");
        std::exit(1);
    }
    return t.elapsed() / 1000.0;
}

// The same rows read plainly and the same pages drawn straight onto the PDF writer.
double direct(PGconn* c, const kzreport::Document& doc, const QString& pdf) {
    QElapsedTimer t;
    t.start();
    const char* params[] = {Prf, "2014", "8"};
    // The null arrays leave parameter types to the server and send the values as text; the final 0
    // asks for text results, which the loop below decodes as UTF-8.
    PGresult* r = PQexecParams(c, ReportSql, 3, nullptr, params, nullptr, nullptr, 0);
    int rows = PQntuples(r);
    QStringList fields;
    // The pages are drawn from doc, not from these strings; the loop puts the cost of fetching and
    // converting each value into the measured time.
    for (int i = 0; i < rows; ++i)
        for (int f = 0; f < PQnfields(r); ++f) fields << QString::fromUtf8(PQgetvalue(r, i, f));
    PQclear(r);

    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    // With zero margins the painter's origin is the corner of the sheet, so recorded coordinates
    // need scaling but no offset.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(doc.title);
    QPainter p(&writer);
    // Recorded coordinates count 96 to the inch, the writer 1200, so s is 12.5: a box 100 wide
    // becomes 1250 device units.
    const double s = writer.resolution() / 96.0;
    // Built once and kept in the order of doc.styles, so a text's style number indexes both. Point
    // sizes are not multiplied by s, since Qt already scales them by the writer's resolution.
    std::vector<QFont> fonts;
    for (const auto& style : doc.styles) {
        QFont f(style.family.isEmpty() ? QStringLiteral("Liberation Sans") : style.family);
        f.setPointSizeF(style.size > 0 ? style.size : 10);
        f.setBold(style.bold);
        fonts.push_back(f);
    }
    const auto rect = [s](const QRect& b) { return QRectF(b.x() * s, b.y() * s, b.width() * s, b.height() * s); };
    for (size_t page = 0; page < doc.pages.size(); ++page) {
        // The writer opens with its first page in place; a call for page 0 would leave a blank
        // sheet in front.
        if (page > 0) writer.newPage();
        for (const auto& op : doc.pages[page].ops) {
            if (const auto* text = std::get_if<kzreport::TextOp>(&op)) {
                const auto& style = doc.styles[size_t(text->style)];
                if (kzreport::isBarCodeFont(style.family)) {
                    const auto bars = kzreport::i2of5::layout(text->text);
                    // Centres the bars in their box: a box at 100, 300 wide, with bars 200 wide
                    // starts them at 150. Their height is a fixed 48 units, half an inch, whatever
                    // the box's height.
                    const double x = text->box.left() + (text->box.width() - bars.width) / 2.0;
                    for (const auto& b : bars.bars)
                        p.fillRect(QRectF((x + b.x) * s, text->box.top() * s, b.width * s, 48 * s), Qt::black);
                    continue;
                }
                p.setFont(fonts[size_t(text->style)]);
                p.setPen(Qt::black);
                p.drawText(rect(text->box), kzreport::qtTextFlags(text->flags), text->text);
            } else if (const auto* line = std::get_if<kzreport::LineOp>(&op)) {
                // One recorded unit wide, 1/96 inch; a width of 1 would be a hairline of 1/1200
                // inch.
                p.setPen(QPen(Qt::black, s));
                p.drawLine(QPointF(line->line.x1() * s, line->line.y1() * s), QPointF(line->line.x2() * s, line->line.y2() * s));
            } else if (const auto* box = std::get_if<kzreport::RectOp>(&op)) {
                p.setPen(QPen(Qt::black, s));
                p.setBrush(box->filled ? QBrush(QColor::fromRgb(box->back)) : QBrush(Qt::NoBrush));
                p.drawRect(rect(box->rect));
                p.setBrush(Qt::NoBrush);
            }
        }
    }
    // Ending the painter completes the PDF, so this must precede reading the clock for the figure
    // to include it.
    p.end();
    return t.elapsed() / 1000.0;
}

// One size: a database of its own from the schema files, filled with that many documents, the
// report timed both ways, the figures printed. True when both PDFs came out whole.
bool measure(int documents, const QString& dir) {
    // The process id and the size keep simultaneous runs and the sizes of one run apart.
    const QString db = QStringLiteral("kzbench_docs_%1_%2").arg(::getpid()).arg(documents);
    // A database cannot be dropped from a connection to itself, so this second connection stays
    // open until the end.
    PGconn* admin = connectTo(QStringLiteral("postgres"));
    // PostgreSQL allows an encoding and locale other than the template's only with template0. The
    // C collation compares text byte by byte.
    exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(db));
    PGconn* c = connectTo(db);
    kz::migrate::run(c, {QStringLiteral(KZ_SOURCE_DIR "/db/schema"), QString()});
    fill(c, documents);
    bench::useDatabase(db.toStdString());

    const QString a = dir + "/layer.pdf", b = dir + "/direct.pdf";
    // One warm-up round each (a single document), so fonts, plug-ins and the statement are ready.
    throughLayer(a, QStringLiteral("8000000100"));
    // throughLayer() exits when it finds no preview, so the pointer is not null here. The one-page
    // preview must be closed before the timed run, or its document could be drawn instead.
    direct(c, *previewDocument(), b);
    closePreviews();

    // Document numbers all start with 8, so "9" sorts above every one and the whole set is
    // reported.
    const double tLayer = throughLayer(a, QStringLiteral("9"));
    // A reference into the open preview, so direct() and the page count come before
    // closePreviews().
    const kzreport::Document& doc = *previewDocument();
    const double tDirect = direct(c, doc, b);
    const size_t pages = doc.pages.size();
    std::printf("%d payment documents (%zu pages, three copies each) to PDF\n", documents, pages);
    std::printf("  RDECRPT13 through the report layer : %7.3f s  (%lld bytes)\n", tLayer, QFileInfo(a).size());
    std::printf("  libpq + direct QPdfWriter          : %7.3f s  (%lld bytes)\n", tDirect, QFileInfo(b).size());
    std::printf("  ratio                              : %7.2fx\n", tDirect > 0 ? tLayer / tDirect : 0.0);
    std::fflush(stdout);
    closePreviews();

    // The layer lets go of this database before it is dropped and before the next size uses
    // another; FORCE disconnects any session still left.
    kzdatadc_mod::EndDatabaseLibrary();
    PQfinish(c);
    exec(admin, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(db));
    PQfinish(admin);
    // Each document fills one page holding its three copies, so 1,000 documents must give exactly
    // 1,000 pages.
    return QFileInfo(a).size() > 0 && QFileInfo(b).size() > 0 && int(pages) == documents;
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plug-in while being constructed, so the default has to be
    // set first; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("payment_documents_pdf"));
    const QStringList args = app.arguments();
    // By default the report of 1,000 and of 3,000 documents.
    QList<int> sizes = args.contains("--smoke") ? QList<int>{3} : QList<int>{1000, 3000};
    // A number given here replaces the size list, including that of --smoke. Without a following
    // value the option is ignored.
    if (const int i = args.indexOf("--documents"); i > 0 && i + 1 < args.size()) sizes = {args[i + 1].toInt()};
    QTemporaryDir tmp;
    QString dir = tmp.path();
    // The temporary folder and its PDFs vanish when main() returns; a folder named here stays.
    // File names are the same for each size, so the last size's PDFs remain.
    if (const int i = args.indexOf("--keep"); i > 0 && i + 1 < args.size()) dir = args[i + 1];
    QDir().mkpath(dir);
    bool whole = true;
    // measure() stands left of && so that later sizes still run after one has failed.
    for (int documents : sizes) whole = measure(documents, dir) && whole;
    return whole ? 0 : 1;
}
