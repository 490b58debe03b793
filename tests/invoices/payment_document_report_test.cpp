// The payment-document report: which documents it prints, what each page carries, and the page
// as it comes out of a PDF: the typeable line as text, the bars scanned back to the 44 digits.
#include "invoices/collection_barcode.h"
#include "invoices/payment_document.h"
#include "invoices/payment_document_report.h"
#include "platform/report/report_document.h"
#include "platform/report/report_output.h"
#include "platform/report/report_painter.h"
#include "runtime/reports/kz_rpreview.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/invoices/invoice_fixture.h"
#include "tests/harness/qt_print.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace invoicetest;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdf, int page) {
    return run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

// The bar codes a scanner reads on one page of the PDF rendered at 300 dots an inch: the collection
// copy's and the cashier's, each scanned on its own strip of the page (a scanner reports one
// code of a picture only once).
QStringList scannedCodes(const QString& pdf, int page, const QString& dir) {
    QStringList codes;
    const int strips[][2] = {{580, 700}, {925, 1040}};  // page units of the two copies' lower parts
    for (const auto& strip : strips) {
        const QString image = dir + QStringLiteral("/page%1-%2").arg(page).arg(strip[0]);
        const auto px = [](int units) { return QString::number(units * 300 / 96); };
        run("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", "-f", QString::number(page), "-l",
                         QString::number(page), "-x", "0", "-y", px(strip[0]), "-W", px(794), "-H",
                         px(strip[1] - strip[0]), pdf, image});
        codes << run("zbarimg", {"--quiet", "--raw", "-Si25.enable", image + ".png"}).split('\n', Qt::SkipEmptyParts);
    }
    return codes;
}

// A document row written directly; settings is a list of "column = value" in SQL.
void addDocument(const QString& number, const QString& taxpayer, const QString& settings = QString()) {
    kztest::exec(QStringLiteral("INSERT INTO rectrn01 (prf_cod, rec_doc, usr_cnpj, rec_ano, rec_mes, rec_ref, rec_vlr, "
                                "rec_carne, rec_canc, rec_ss, rec_dte, rec_dtv, rec_dtvo) VALUES ('%1', '%2', '%3', 2014, "
                                "8, '81730000001259501232014082080000123000000045', 10, 'NAO', 'NAO', 'NAO', "
                                "'2014-08-14', '2014-08-20', '2014-08-20')")
                     .arg(kPrf, number, taxpayer));
    if (!settings.isEmpty())
        kztest::exec(QStringLiteral("UPDATE rectrn01 SET %1 WHERE rec_doc = '%2'").arg(settings, number));
}

class PaymentDocumentReport : public InvoiceDb {
protected:
    void SetUp() override {
        InvoiceDb::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        kztest::setNow(QDateTime(QDate(2014, 8, 14), QTime(10, 0)));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<KzPreview*>(w)) w->close();
        kztest::settle();
        InvoiceDb::TearDown();
    }
    // Runs the report and returns the document its preview shows (null: no preview opened).
    std::shared_ptr<const kzreport::Document> report(const QString& firstTaxpayer, const QString& lastTaxpayer,
                                                      const QString& firstDocument, const QString& lastDocument,
                                                      int16_t month = 8) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<KzPreview*>(w)) w->close();
        kztest::settle();
        RDECRPT13(kPrf, {firstTaxpayer, lastTaxpayer}, 2014, month, {firstDocument, lastDocument});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible())
                return std::shared_ptr<const kzreport::Document>(std::shared_ptr<void>(), &p->document());
        return nullptr;
    }
    static QStringList numbersPrinted(const kzreport::Document& doc) {
        QStringList numbers;
        for (int p = 0; p < int(doc.pages.size()); ++p) {
            for (const QString& s : doc.texts(p))
                if (QRegularExpression("^8\\d{9}$").match(s).hasMatch()) {
                    numbers << s;
                    break;
                }
        }
        return numbers;
    }
    QTemporaryDir m_dir;
};

// The main road: three documents of an invoice, each on its page with its three copies, the
// typeable line readable as text and the bars scanned back to the document's 44 digits.
TEST_F(PaymentDocumentReport, ThreeCopiesTypeableLineAndBarsThatScan) {
    Municipality m;
    m.fee = QStringLiteral("1.50");
    addMunicipality(m);
    addCity(3550308, QStringLiteral("São Paulo"), QStringLiteral("SP"));
    addPostalCode(1310100, 3550308);
    addTaxpayer(kTaxpayer, QStringLiteral("Oficina Açaí Ltda"),
                QStringLiteral("usr_end = 'Av. Paulista', usr_numero = '1000', usr_compl = 'cj 12', "
                               "usr_bairro = 'Bela Vista', cep_cod = 1310100, usr_inscr = '12345'"));
    QStringList numbers;
    for (const char* tax : {"10.00", "250.75", "0.01"}) {
        QString n;
        PDECPRC01(kPrf, kTaxpayer, 2014, 8, *kz::Money::fromText(tax), kz::Money(), kz::Money(), QStringLiteral("Avulso"),
                  n, kz::Money(), kz::Money(), kz::Money(), kz::Money(), QStringLiteral("NAO"));
        numbers << n;
    }
    const auto doc = report(kTaxpayer, kTaxpayer, numbers.first(), numbers.last());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 3u);
    EXPECT_EQ(doc->title, QStringLiteral("Declarações/Guia de Recolhimento"));
    EXPECT_EQ(numbersPrinted(*doc), numbers);

    const QString pdf = m_dir.filePath("guias.pdf");
    ASSERT_TRUE(kzreport::writePdf(*doc, pdf));
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString ref = kztest::queryValue(
            QStringLiteral("SELECT rec_ref FROM rectrn01 WHERE rec_doc = '%1'").arg(numbers[page - 1]));
        ASSERT_EQ(ref.size(), 44);
        const QStringList texts = doc->texts(page - 1);
        for (const char* caption : {"via cliente", "via arrecadação", "via caixa"})
            EXPECT_EQ(texts.count(QString::fromUtf8(caption)), 1) << caption;
        EXPECT_EQ(texts.count(QStringLiteral("- ").repeated(142)), 2);
        EXPECT_EQ(texts.count(ref), 3) << "the code under \"04 - Referência\" in every copy";
        EXPECT_EQ(texts.count(QString::fromUtf8("OFICINA AÇAÍ LTDA")), 4);
        EXPECT_TRUE(texts.contains(QStringLiteral("Av. Paulista, 1000 - cj 12")));
        EXPECT_TRUE(texts.contains(QString::fromUtf8("CEP:1310100 - São Paulo - SP")));

        const QString text = pdfText(pdf, page);
        for (const QString& block : collection::typeableBlocks(ref)) EXPECT_EQ(text.count(block), 2) << block.toStdString();
        EXPECT_EQ(scannedCodes(pdf, page, m_dir.path()), QStringList({ref, ref}));
    }
    // The amount to pay of the second document: its tax and the fee.
    EXPECT_TRUE(pdfText(pdf, 2).contains(QStringLiteral("252.25")));
}

// The statement's flags and total, and the two ranges with both ends included.
TEST_F(PaymentDocumentReport, WhichDocumentsPrint) {
    addMunicipality();
    addDocument("8000000100", "A");
    addDocument("8000000200", "B");
    addDocument("8000000300", "C");
    addDocument("8000000400", "B", "rec_ss = 'SIM'");
    addDocument("8000000500", "B", "rec_canc = 'SIM'");
    addDocument("8000000600", "B", "rec_carne = '   '");                     // blank is not "NAO"
    addDocument("8000000700", "B", "rec_vlr = 2, rec_desc = 2");             // total 0
    addDocument("8000000800", "B", "rec_vlr = 0, rec_cm = 0.01");            // total above 0
    addDocument("8000000900", "B", "rec_mes = 9");                           // another month
    struct Case { QString t1, t2, d1, d2; QStringList printed; };
    const Case cases[] = {
        {"A", "C", "8000000100", "8000000900", {"8000000100", "8000000200", "8000000300", "8000000800"}},
        {"B", "B", "", "8000000999", {"8000000200", "8000000800"}},
        {"B  ", "B", "8000000200  ", "8000000200", {"8000000200"}},  // trailing blanks make no difference
        {"A", "C", "8000000101", "8000000299", {"8000000200"}},
        {"A", "A", "8000000200", "8000000900", {}},
        {"C", "A", "", "9", {}},                                     // an inverted range prints nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t1.toStdString() + ".." + c.t2.toStdString() + " / " + c.d1.toStdString() + ".." +
                     c.d2.toStdString());
        const auto doc = report(c.t1, c.t2, c.d1, c.d2);
        if (c.printed.isEmpty()) {
            EXPECT_FALSE(doc) << "a document without pages opens no preview";
            continue;
        }
        ASSERT_TRUE(doc);
        EXPECT_EQ(numbersPrinted(*doc), c.printed);
    }
}

// The taxpayer's copy: the billing address when there is one, else the register's with the city
// of its postal code; what missing parts leave behind.
TEST_F(PaymentDocumentReport, AddressOfTheTaxpayersCopy) {
    addMunicipality();
    addCity(10, QStringLiteral("Vale Verde"), QStringLiteral("MG"));
    addPostalCode(1001000, 10);
    addPostalCode(35500000, 10);
    struct Case { QString taxpayer; QString settings; QStringList lines; };
    const Case cases[] = {
        {"A", "usr_end = 'Rua A', usr_numero = '5', usr_compl = 'fundos', usr_bairro = 'Centro', cep_cod = 35500000",
         {"Rua A, 5 - fundos", "Centro", "CEP:35500000 - Vale Verde - MG"}},
        {"B", "usr_end = 'Rua B', usr_numero = '', usr_compl = '', cep_cod = 1001000",
         {"Rua B, - ", "", "CEP:1001000 - Vale Verde - MG"}},  // the leading zero of the code is dropped
        {"C", "usr_end = 'Rua C', usr_endcob = 'Caixa Postal 9', usr_numcob = '9', usr_baicob = 'Sul', "
              "usr_cepcob = 12345678, usr_cidcob = 'Outra', usr_ufcob = 'RJ', cep_cod = 35500000",
         {"Caixa Postal 9, 9", "Sul", "CEP:12345678 - Outra - RJ"}},
        {"D", "usr_end = 'Rua D', cep_cod = 99999999", {"Rua D, - ", "", "CEP:99999999 - - "}},  // no such code
        {"E", "usr_endcob = '   ', usr_end = 'Rua E', usr_numero = '1'", {"Rua E, 1 - ", "", "CEP:0 - - "}},
    };
    int n = 0;
    for (const auto& c : cases) {
        addTaxpayer(c.taxpayer, "Nome " + c.taxpayer, c.settings);
        const QString number = QStringLiteral("80000%1").arg(++n, 3, 10, QLatin1Char('0')) + "00";
        addDocument(number, c.taxpayer);
        const auto doc = report(c.taxpayer, c.taxpayer, number, number);
        ASSERT_TRUE(doc);
        const QStringList texts = doc->texts(0);
        // The bold 8 texts of the taxpayer's copy, drawn last of the name's: the name, then the
        // three address lines.
        const int at = texts.lastIndexOf("NOME " + c.taxpayer);
        ASSERT_GE(at, 0) << c.taxpayer.toStdString();
        QStringList lines;
        for (const QString& t : texts.mid(at + 1, 3)) lines << t;
        EXPECT_EQ(lines, c.lines) << c.taxpayer.toStdString();
    }
    // A taxpayer without a register row still gets its document.
    addDocument("8000009900", "Z");
    const auto doc = report("Z", "Z", "", "9");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pages.size(), 1u);
}

// The worked example's typeable line; a short code; dates that hold nothing.
TEST_F(PaymentDocumentReport, TypeableLineAndEmptyDates) {
    addMunicipality();
    addDocument("8000012300", "A", "rec_dte = '0001-01-01'");
    addDocument("8000012400", "A", "rec_ref = '8173000000125'");
    const auto doc = report("A", "A", "", "9");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 2u);
    const QStringList first = doc->texts(0);
    for (const char* block : {"81730000001-2", "25950123201-3", "40820800001-3", "23000000045-8"})
        EXPECT_EQ(first.count(QString::fromLatin1(block)), 2) << block;
    EXPECT_EQ(first.count(QStringLiteral("20/08/2014")), 6);  // the due date and its copy, three times each
    EXPECT_EQ(first.count(QStringLiteral("14/08/2014")), 0);  // the issue date is empty: nothing
    const QStringList second = doc->texts(1);
    for (const char* block : {"81730000001-2", "25-1", "-0"}) EXPECT_GE(second.count(QString::fromLatin1(block)), 2) << block;
    EXPECT_EQ(second.count(QStringLiteral("-0")), 4);
}

// Every caption and every amount and date of a document can be read whole at the font the page
// is drawn with: the ink of a text its box cuts lies inside the box; a caption that may leave its
// box runs into no other text and over no frame's edge. The texts of the taxpayer's own data,
// which may be as long as their columns, are not measured here; the amounts are as large as a
// municipality's documents carry.
TEST_F(PaymentDocumentReport, CaptionsAmountsAndDatesCanBeReadWhole) {
    Municipality m;
    m.fee = QStringLiteral("2.50");
    addMunicipality(m);
    addTaxpayer(kTaxpayer, QStringLiteral("Oficina Ltda"));
    addDocument("8000000100", kTaxpayer,
                "rec_vlr = 1234567.89, rec_cm = 88888.88, rec_multa = 77777.77, rec_juros = 66666.66, rec_desc = 5555.55, "
                "rec_fat = 98765432.10, rec_dtvo = '2014-12-28', rec_dtv = '2014-12-28'");
    const auto doc = report(kTaxpayer, kTaxpayer, "", "9");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages.size(), 1u);
    // The page's units are pixels at 96 dots an inch.
    QImage device(8, 8, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QStringList data = {"OFICINA LTDA", kTaxpayer, QStringLiteral("PREFEITURA MUNICIPAL DE VALE VERDE"), kPrf};
    struct Drawn {
        QString text;
        QRectF box, ink;
        bool clipped;
    };
    std::vector<Drawn> texts;
    std::vector<QRect> frames;
    for (const kzreport::Op& op : doc->pages[0].ops) {
        if (const auto* r = std::get_if<kzreport::RectOp>(&op)) frames.push_back(r->rect);
        const auto* t = std::get_if<kzreport::TextOp>(&op);
        if (!t) continue;
        const kzreport::TextStyle& style = doc->styles[size_t(t->style)];
        if (kzreport::isBarCodeFont(style.family) || data.contains(t->text) || t->text.startsWith("- - ") ||
            t->text.startsWith("8173") || t->text.trimmed().isEmpty())
            continue;
        QFont f(style.family);
        f.setPointSizeF(style.size);
        f.setBold(style.bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        const QFontMetricsF fm(f, &device);
        const QRectF box(t->box);
        // The line the text is laid out on, then the ink of its glyphs on that line.
        const QRectF line = fm.boundingRect(box, kzreport::qtTextFlags(t->flags), t->text);
        const QRectF ink = fm.tightBoundingRect(t->text).translated(line.left(), line.top() + fm.ascent());
        texts.push_back({QStringLiteral("%1 (%2pt)").arg(t->text).arg(style.size), box, ink,
                         !(t->flags & kzreport::align::NoClip)});
    }
    EXPECT_GT(texts.size(), 60u);
    QStringList unreadable;
    const auto show = [](const QRectF& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const Drawn& d = texts[i];
        if (d.clipped) {
            // A unit of slack: the glyphs' outlines are measured to whole units.
            if (!d.box.adjusted(-1, -1, 1, 1).contains(d.ink)) unreadable << d.text + " cut: its ink " + show(d.ink) + " in " + show(d.box);
            continue;
        }
        for (size_t j = 0; j < texts.size(); ++j)
            if (j != i && d.ink.intersects(texts[j].ink))
                unreadable << d.text + show(d.ink) + " over " + texts[j].text + show(texts[j].ink);
        for (const QRect& f : frames)
            for (const int edge : {f.left(), f.right() + 1})
                if (d.ink.top() < f.bottom() && d.ink.bottom() > f.top() && d.ink.left() < edge && d.ink.right() > edge)
                    unreadable << d.text + show(d.ink) + " over the frame edge at " + QString::number(edge);
    }
    EXPECT_EQ(unreadable, QStringList{});
}

}  // namespace
