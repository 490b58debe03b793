/*
 * Drives the report object KZRView the way a report does and checks what comes out. A test opens a
 * document (KZPrintInit, then KZSetDocName), starts pages, draws, ends the document and ends the
 * printer; what was drawn is recorded in a kzreport::Document, which is read back directly,
 * painted into an image, printed to a PDF or shown in the preview. The document must be fetched
 * before KZEndPrinter, since the handle leads to none afterwards. Current folder, picture path and
 * drawing attributes are shared by the whole process, so the fixture and openA4 set them anew. The
 * bar-code tests decode the painted bars again.
 */
#include "platform/files/exclusive_file.h"
#include "platform/ini/ini_file.h"
#include "platform/report/i2of5.h"
#include "platform/report/report_document.h"
#include "platform/report/report_painter.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/reports/kz_rpager.h"
#include "runtime/reports/kz_rpreview.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/ui/kz_prnsetup.h"
#include "tests/harness/kztest.h"
#include "tests/harness/pdf.h"
#include "tests/harness/qt_print.h"
#include "tests/harness/unprivileged.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using kztest::boxes;

namespace {

// ---- helpers -------------------------------------------------------------------------------------

using kztest::pdfPages;
using kztest::pdfPageSize;
using kztest::pdfText;

// The attributes hold until the next KZAttris, so an opening starts from an empty font and zeros;
// otherwise the last font of one test would carry over into the next.
void resetAttributes() { KZRView::KZAttris("", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
// Black text with no background painted: after the three zeros of the text colour comes the 0 that
// turns the background off, so the white behind it has no effect. Bold takes any value but 0;
// drawList passes -1.
void plainAttributes(const QString& font, int size, int bold = 0) {
    KZRView::KZAttris(font, size, bold, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255);
}

// Opens an A4 portrait document the way the reports do; returns the page height the library gave.
int openA4(int destination, const QString& title, const QString& printer = "") {
    // Clears what an earlier document left before the new one opens, so the order of the tests
    // does not matter.
    resetAttributes();
    KZ_RPRIN_MOD::SetReportLanguage("por");
    KZRView::KZPrintMax();
    KZRView::KZPrintOnTop();
    int32_t x = 96, y = 96;
    // x and y go in as 96 and come back as the page size in units. Lengths and widths are in
    // 1440ths of an inch, height before width: 16838 and 11906 are A4.
    KZRView::KZPrintInit(destination, x, y, "KZPRN.INI", "", printer, 2, 1, 9, 16838, 11906, 0, 1, 1, 0, 1, 1);
    // A refused opening shows here as 0, since the result of KZPrintInit is not looked at. The
    // printer is ended at once, so a caller that gets -1 has no document left to close.
    if (KZRView::KZSetDocName(title) == 0) {
        KZRView::KZEndPrinter();
        return -1;
    }
    return y;
}

// Finds the document by the object's current handle, so it gives null once KZEndPrinter has run.
// The shared pointer keeps the recorded pages alive for a caller that took it earlier.
std::shared_ptr<const kzreport::Document> currentDocument() { return RPAGER::DocumentOf(KZRView::Handle()); }

// A three-page list with a header picture, rules, boxes and texts in the attributes reports use.
void drawList(int pages, int linesPerPage) {
    // KZNewPage ends the page before it, so the loop has no KZEndPage of its own; the one after
    // the loop closes the last page.
    for (int p = 1; p <= pages; ++p) {
        KZRView::KZNewPage();
        resetAttributes();
        KZRView::KzDrawLine(14, 94, 749, 94, 1, 0, 0, 0);
        KZRView::KzDrawBitmap(".\\imagens\\cliente.gif", 14, 14, 89, 93);
        plainAttributes("Courier New", 10, -1);
        KZRView::KZDrawText(QString("RELAÇÃO DE CONTRIBUINTES - Pág. %1").arg(p), 14, 40, 749, 53, 1);
        plainAttributes("Courier New", 10);
        for (int l = 0; l < linesPerPage; ++l) {
            // Lines are 14 units apart and 13 high. With 60 of them the last starts at 112 + 14 *
            // 59 = 938 and ends at 951, clear of the grey box at 1000; more than 63 would run into
            // it.
            const int top = 112 + 14 * l;
            KZRView::KZDrawText(QString("Linha %1.%2 Razão Social").arg(p).arg(l, 2, 10, QChar('0')), 14, top, 400, top + 13, 256);
            KZRView::KZDrawText(QString("%1,00").arg(p * 100 + l), 600, top, 749, top + 13, 258);
        }
        KZRView::KzDrawRect(14, 1000, 749, 1040, 1, 0, 0, 0, 1, 224, 224, 224);
    }
    KZRView::KZEndPage();
}

// Gives each test a folder of its own as current folder and picture path, with one picture in it,
// so relative names such as KZPRN.INI or pdf:ini.pdf land there and no test sees the settings of
// another.
class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        m_savedGraph = kz_stdfu_mod::GraphPath;
        kz_stdfu_mod::GraphPath = m_dir.path() + "/";
        QDir().mkdir("imagens");
        QImage logo(40, 40, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        // Qt reads GIF but does not write it, so the format is named here; taken from the suffix,
        // the save would fail.
        ASSERT_TRUE(logo.save("imagens/cliente.gif", "PNG"));  // read by its content
    }
    void TearDown() override {
        // A preview outlives the report that opened it, so one left by a failed test is closed
        // here before the next test counts or looks for previews. topLevelWidgets returns a list
        // of its own, which closing a window does not disturb.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<KzPreview*>(w)) w->close();
        kztest::settle();
        kz_stdfu_mod::GraphPath = m_savedGraph;
        // The process must leave the temporary folder before the fixture is destroyed, because
        // m_dir removes the folder at that point.
        QDir::setCurrent(m_saved);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Owns the folder and deletes it with all its files when the fixture goes. The two strings
    // below hold the current folder and the picture path that TearDown puts back.
    QTemporaryDir m_dir;
    QString m_saved, m_savedGraph;
};

// The first preview that is visible, or null. A preview that was closed but is not yet deleted is
// still a top-level widget, and the visibility test skips it.
KzPreview* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<KzPreview*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// ---- the object's state machine ------------------------------------------------------------

TEST_F(Reports, NewPageEndsTheOpenPageFirstAndStopsWhenThatEndIsRefused) {
    ASSERT_GT(openA4(1, "Páginas"), 0);
    const int32_t handle = KZRView::Handle();
    EXPECT_EQ(KZRView::KZDrawText("fora de página", 0, 0, 100, 13, 0), 0) << "no page is open yet";
    EXPECT_EQ(KZRView::KZNewPage(), 1);
    EXPECT_EQ(currentDocument()->pages.size(), 1u);
    EXPECT_EQ(KZRView::KZNewPage(), 1);
    EXPECT_EQ(currentDocument()->pages.size(), 2u);

    // The library refuses to end a page of a handle it does not know: no new page, the page stays open.
    KZRView::Handle(handle + 1000);
    EXPECT_EQ(KZRView::KZNewPage(), 0);
    // The true handle must be back before anything else is checked: currentDocument and the calls
    // below all go by it.
    KZRView::Handle(handle);
    EXPECT_EQ(currentDocument()->pages.size(), 2u);
    EXPECT_EQ(KZRView::KZDrawText("ainda aberta", 0, 0, 100, 13, 0), 1);
    EXPECT_EQ(KZRView::KZNewPage(), 1);
    EXPECT_EQ(currentDocument()->pages.size(), 3u);
    // Pages count from 0, so this is the second page. The text drawn after the refused KZNewPage
    // is on it, which shows that the refusal neither closed the page nor began another.
    EXPECT_EQ(currentDocument()->texts(1), QStringList{"ainda aberta"});

    EXPECT_EQ(KZRView::KZEndPage(), 1);
    EXPECT_EQ(KZRView::KZEndPage(), 0) << "no page is open";
    EXPECT_EQ(KZRView::KZEndPrinter(), 1);
    // From here on the object has no document, and calls that come too late return 0.
    EXPECT_EQ(currentDocument(), nullptr);
    EXPECT_EQ(KZRView::KZSetDocName("depois"), 0);
    EXPECT_EQ(KZRView::KZPrintCmd("\x1b@"), 0);
}

TEST_F(Reports, LanguageAttributesAndTextsAsRecorded) {
    // The language is passed by reference and comes back in lower case, which is also the form
    // RPAGER keeps.
    QString lang = "POR";
    EXPECT_EQ(KZRView::SetLang(lang), 1);
    EXPECT_EQ(lang, "por");
    EXPECT_EQ(RPAGER::Language(), "por");

    ASSERT_GT(openA4(1, "Atributos"), 0);
    KZRView::KZNewPage();
    // After font and size come bold, then (fifth) underline; the three values 10, 20, 30 are the
    // text colour, the 1 after them paints the background and the last three are its colour. The
    // checks on the style below rest on these positions.
    EXPECT_EQ(KZRView::KZAttris("Courier New", 10, 1, 0, 1, 0, 0, 10, 20, 30, 1, 224, 224, 224), -1);
    KZRView::KZDrawText("um", 14, 14, 200, 27, 0);
    KZRView::KZDrawText("dois", 14, 28, 200, 41, 258);
    plainAttributes("Arial", 8);
    KZRView::KZDrawText("três", 14, 42, 200, 55, 16);
    KZRView::KZDrawTextL("quatro", 14, 56, 200, 69, 2);
    // Held in a variable for the rest of the test: the references to operations and styles below
    // point into this document.
    const auto doc = currentDocument();
    const auto& ops = doc->pages[0].ops;
    ASSERT_EQ(ops.size(), 4u);
    const auto& t0 = std::get<kzreport::TextOp>(ops[0]);
    const auto& t1 = std::get<kzreport::TextOp>(ops[1]);
    const auto& t2 = std::get<kzreport::TextOp>(ops[2]);
    const auto& t3 = std::get<kzreport::TextOp>(ops[3]);
    // A text stores the index of its style, not the style itself, so equal indexes mean that both
    // texts share one entry of doc->styles.
    EXPECT_EQ(t0.style, t1.style) << "the attributes hold until the next KZAttris";
    EXPECT_NE(t1.style, t2.style);
    const auto& s = doc->styles[size_t(t0.style)];
    EXPECT_EQ(s.family, "Courier New");
    EXPECT_EQ(s.size, 10);
    EXPECT_TRUE(s.bold && s.underline && !s.italic && !s.strikeOut);
    EXPECT_EQ(s.fore, qRgb(10, 20, 30));
    EXPECT_TRUE(s.opaque);
    EXPECT_EQ(s.back, qRgb(224, 224, 224));
    EXPECT_EQ(doc->styles[size_t(t2.style)].family, "Arial");
    // KZDrawText takes two corners, the second one exclusive: from (14, 28) to (200, 41) is 186
    // wide and 13 high.
    EXPECT_EQ(t1.box, QRect(14, 28, 186, 13));
    EXPECT_EQ(t1.flags, 258);
    // KZDrawTextL was given 2 and the recorded flags hold 16 as well: this form adds the wrapping
    // itself.
    EXPECT_EQ(t3.flags, 2 | 16);
    KZRView::KZEndPrinter();
}

TEST_F(Reports, PageSizesComeBackInUnits) {
    int32_t x = 96, y = 96;
    // A4 portrait as the reports ask for it.
    ASSERT_EQ(KZRView::KZPrintInit(1, x, y, "KZPRN.INI", "", "", 2, 1, 9, 16838, 11906, 0, 1, 1, 0, 1, 1), 1);
    // Units are 96 to the inch and fractions are cut off: 11906 / 1440 * 96 = 793.7 gives 793, and
    // 16838 / 1440 * 96 = 1122.5 gives 1122.
    EXPECT_EQ(x, 793);
    EXPECT_EQ(y, 1122);
    KZRView::KZEndPrinter();
    // Landscape.
    x = y = 96;
    KZRView::KZPrintInit(1, x, y, "KZPRN.INI", "", "", 2, 2, 9, 16838, 11906, 0, 1, 1, 0, 1, 1);
    EXPECT_EQ(x, 1122);
    EXPECT_EQ(y, 793);
    KZRView::KZEndPrinter();
    // Orientation and paper 0: the printer settings file decides.
    kzreport::PrinterSettings letter;
    // Paper 1 is 8.5 by 11 inches and orientation 2 lies across, so the page is 11 * 96 = 1056
    // wide and 8.5 * 96 = 816 high.
    letter.paperSize = 1;
    letter.orientation = 2;
    ASSERT_TRUE(kzreport::writePrinterSettings(path("KZPRN.INI"), letter));
    // x and y still hold the landscape page's 1122 and 793 here, and the sizes expected are again
    // at 96 units to the inch: what goes in does not set the scale.
    KZRView::KZPrintInit(1, x, y, "KZPRN.INI", "", "", 2, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1);
    EXPECT_EQ(x, 1056);
    EXPECT_EQ(y, 816);
    KZRView::KZEndPrinter();
    // A paper given by length (11 inches) and width (14 inches), "portrait" as the deadline note asks.
    KZRView::KZPrintInit(1, x, y, "KZPRN.INI", "", "", 2, 1, 256, 15840, 20160, 0, 1, 1, 0, 1, 1);
    // The width given, 20160, is 14 inches, or 1344 units; the length, 15840, is 11 inches, or
    // 1056. Orientation 1 takes them as given and 2, in the next call, swaps them.
    EXPECT_EQ(x, 1344);
    EXPECT_EQ(y, 1056);
    KZRView::KZEndPrinter();
    KZRView::KZPrintInit(1, x, y, "KZPRN.INI", "", "", 2, 2, 256, 15840, 20160, 0, 1, 1, 0, 1, 1);
    EXPECT_EQ(x, 1056);
    EXPECT_EQ(y, 1344);
    KZRView::KZEndPrinter();
    // A text-mode document: paper of 14 by 11 inches, 51 lines of 17 units.
    KZRView::KZPrintTextInit(1, x, y, "KZPRN.INI", "", "", 2, 15840, 20160, 8, 17, 51);
    EXPECT_EQ(x, 1344);
    // In text mode the height that comes back is that of the grid, 51 * 17 = 867, not the 1056
    // units of the 11-inch paper; the width is still the paper's.
    EXPECT_EQ(y, 51 * 17);
    EXPECT_TRUE(currentDocument()->isTextMode());
    KZRView::KZEndPrinter();
}

// ---- pictures and bad input --------------------------------------------------------------------

TEST_F(Reports, PicturesComeFromThePictureFolderAndAMissingOneDrawsNothing) {
    ASSERT_GT(openA4(1, "Figuras"), 0);
    KZRView::KZNewPage();
    // The same picture by three names: the backslash form the reports use, the slash form, and a
    // full path. The file is found by all three, and each call records one operation.
    EXPECT_EQ(KZRView::KzDrawBitmap(".\\imagens\\cliente.gif", 14, 14, 89, 93), 1);
    EXPECT_EQ(KZRView::KzDrawBitmap("./imagens/cliente.gif", 100, 14, 175, 93), 1);
    EXPECT_EQ(KZRView::KzDrawBitmap(path("imagens/cliente.gif"), 200, 14, 275, 93), 1);
    EXPECT_EQ(KZRView::KzDrawBitmap("./imagens/nao_existe.gif", 14, 14, 89, 93), 0);
    EXPECT_EQ(KZRView::KzDrawBitmap("", 14, 14, 89, 93), 0);
    QFile bad(path("imagens/quebrada.gif"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closed before it is drawn, so the bytes are in the file and the refusal is due to the
    // content, not to an empty file.
    bad.close();
    EXPECT_EQ(KZRView::KzDrawBitmap("./imagens/quebrada.gif", 14, 14, 89, 93), 0);
    // The three good calls are recorded and the three refused ones leave no operation behind; the
    // report goes on without a message box.
    EXPECT_EQ(currentDocument()->pages[0].ops.size(), 3u);
    EXPECT_TRUE(boxes().boxes().empty());
    KZRView::KZEndPrinter();
}

// What a text longer than its box gets, painted for real: clipped to the box unless told not to.
TEST_F(Reports, LongTextsAreClippedOrWrappedAsTheirFlagsSay) {
    ASSERT_GT(openA4(1, "Caixas"), 0);
    KZRView::KZNewPage();
    plainAttributes("Courier New", 10);
    const QString longText = QString("palavra ").repeated(40);
    // What the painted page must show for one set of flags: whether there is ink to the right of
    // the box and whether there is ink below it. Ink inside the box is expected in all cases.
    struct Case { int flags; QRect box; bool inkRightOfBox, inkBelowBox; };
    const Case cases[] = {
        {0, QRect(10, 10, 200, 14), false, false},     // clipped
        {16, QRect(10, 100, 200, 14), false, false},   // wrapped, clipped to the box
        {256, QRect(10, 200, 200, 14), true, false},   // one line, runs on
        {272, QRect(10, 300, 200, 14), false, true},   // wrapped, runs on below
        {258, QRect(400, 500, 200, 14), false, false}, // right aligned, runs on to the left
    };
    // QRect::right() and bottom() name the last column and row inside, while KZDrawText takes the
    // first ones outside: a box at 10 that is 200 wide has right() 209 and is passed as 210.
    for (const auto& c : cases)
        KZRView::KZDrawText(longText, c.box.left(), c.box.top(), c.box.right() + 1, c.box.bottom() + 1, c.flags);
    // Nothing below looks for these last three texts. They have to get through recording and
    // painting without stopping the program: a word that no line can hold, an empty text in an
    // empty box, and a box whose right and bottom lie before its left and top.
    KZRView::KZDrawText(QString(5000, 'x'), 700, 1000, 710, 1001, 16);  // a word longer than any box
    KZRView::KZDrawText("", 0, 0, 0, 0, 0);
    KZRView::KZDrawText("caixa ao contrário", 300, 900, 200, 880, 0);
    const auto doc = currentDocument();
    QImage page(doc->pageSizeUnits().toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of its image are read. One pixel is
        // one unit here, so boxes and pixels share their coordinates.
        QPainter p(&page);
        kzreport::PagePainter(p, *doc).paint(0);
    }
    // True when any pixel in the rectangle is darker than mid grey. The rectangle is cut to the
    // page first, because the strips looked at beside a box may reach beyond the image.
    auto ink = [&](const QRect& r) {
        for (int y = std::max(0, r.top()); y <= std::min(page.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(page.width() - 1, r.right()); ++x)
                if (qGray(page.pixel(x, y)) < 128) return true;
        return false;
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ink(c.box)) << c.flags;
        // The strips start at the second pixel outside the box, so a soft edge in the first one
        // does not count. The boxes stand far enough apart: the strip under the one at 100 covers
        // rows 115 to 174, and the next box starts at 200.
        EXPECT_EQ(ink(QRect(c.box.right() + 2, c.box.top(), 300, c.box.height())), c.inkRightOfBox) << c.flags;
        EXPECT_EQ(ink(QRect(c.box.left(), c.box.bottom() + 2, c.box.width(), 60)), c.inkBelowBox) << c.flags;
    }
    EXPECT_TRUE(ink(QRect(0, 500, 398, 14))) << "a right-aligned text that runs on goes left";
    KZRView::KZEndPrinter();
}

// ---- destinations ------------------------------------------------------------------------------

// A report rendered to PDF: every page there, its texts read back, on A4.
TEST_F(Reports, AReportPrintedToAPdfPrinterReadsBack) {
    // A printer name that starts with "pdf:" writes to the file named after it. Destination 0
    // prints, while 1 shows on the screen.
    const QString pdf = path("saida/lista.pdf");
    QDir().mkdir("saida");
    ASSERT_GT(openA4(0, "Relação de Contribuintes", "pdf:" + pdf), 0);
    drawList(3, 60);
    EXPECT_EQ(KZRView::KZEndDocument(), 1);
    EXPECT_EQ(KZRView::KZEndPrinter(), 1);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(pdf), 3);
    // "Courier New" is drawn in its metric twin.
    const QString fonts = kztest::runTool("pdffonts", {pdf});
    // The space in "LiberationMono " matters: it matches the regular face alone in the tool's
    // table, as the bold one goes on with "-Bold".
    EXPECT_TRUE(fonts.contains("LiberationMono-Bold") && fonts.contains("LiberationMono ")) << fonts.toStdString();
    // PDF sizes are in points, 72 to the inch, and the 210 mm of A4 are 595 points.
    EXPECT_TRUE(pdfPageSize(pdf).startsWith("595")) << pdfPageSize(pdf).toStdString();
    for (int p = 1; p <= 3; ++p) {
        const QString text = pdfText(pdf, p);
        EXPECT_TRUE(text.contains(QString("RELAÇÃO DE CONTRIBUINTES - Pág. %1").arg(p))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("Linha %1.00 Razão Social").arg(p)));
        EXPECT_TRUE(text.contains(QString("Linha %1.59 Razão Social").arg(p)));
        EXPECT_FALSE(text.contains(QString("Linha %1.00").arg(p + 1)));
        // The right-aligned amounts end in one column.
        QList<int> ends;
        // Collects the column where each amount ends: the length of the trimmed line plus its
        // indent. Two blanks before "12,00" give 5 + 2 = 7.
        for (const QString& line : text.split('\n'))
            if (line.contains(QRegularExpression("\\d+,00\\s*$"))) ends << line.trimmed().size() + line.indexOf(line.trimmed());
        // Has to stop the test when the count is wrong, because ends.first() below needs a list
        // that is not empty.
        ASSERT_EQ(ends.size(), 60);
        EXPECT_EQ(std::count(ends.begin(), ends.end(), ends.first()), 60);
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

// The printer named in the settings file; a printer that is not there refuses the document.
TEST_F(Reports, ThePrinterComesFromTheSettingsFileAndAMissingOneIsTold) {
    kzreport::PrinterSettings s;
    s.printer = "pdf:ini.pdf";
    ASSERT_TRUE(kzreport::writePrinterSettings(path("KZPRN.INI"), s));
    // openA4 passes an empty printer name here, which leaves the choice to KZPRN.INI. The relative
    // PDF name is taken from the current folder, which is the test's own.
    ASSERT_GT(openA4(0, "Pelo arquivo"), 0);
    drawList(1, 3);
    KZRView::KZEndDocument();
    KZRView::KZEndPrinter();
    EXPECT_EQ(pdfPages(path("ini.pdf")), 1);

    s.printer = "Impressora Que Nao Existe";
    ASSERT_TRUE(kzreport::writePrinterSettings(path("KZPRN.INI"), s));
    EXPECT_EQ(openA4(0, "Sem impressora"), -1) << "the document is refused, as the reports expect";
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, "Impressora não disponível: Impressora Que Nao Existe");
    // The screen needs no printer.
    EXPECT_GT(openA4(1, "Na tela"), 0);
    KZRView::KZEndPrinter();
}

// A printer settings file that is no settings file (a FIFO, a folder, a file larger than any
// settings file), that the clerk's user cannot read, or that is a link which leads nowhere (its
// target not there, a loop) is refused at once, with a message that says so: no document opens,
// on paper or on the screen (never on the default printer in place of the one the file names),
// and the set-up dialog does not open over it. The file is left as it was.
TEST_F(Reports, APrinterSettingsFileThatIsNotARegularFileOfAtMostOneMegabyteIsRefusedAtOnce) {
    // The settings name a printer that works, so a refusal that went on to print all the same
    // would leave fora.pdf behind; the end of each pass checks that it is not there.
    const QString file = path("KZPRN.INI");
    const QByteArray settings = "[Printer]\nName=pdf:" + path("fora.pdf").toUtf8() + "\n";
    struct Case {
        const char* what;
        // Creates the bad file and returns false when that fails, which ends the test rather than
        // letting it pass on a file that was not made. The text after it is the end of the
        // expected message.
        std::function<bool()> make;
        QString says;
        bool asTheClerk = false;  // read as an unprivileged user (no file mode keeps root out)
    };
    const Case cases[] = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; }, "não é um arquivo comum"},
        {"folder", [&] { return QDir().mkdir(file); }, "não é um arquivo comum"},
        {"1 MB and a byte", [&] { return kztest::makeFileOfSize(file, settings, 1024 * 1024 + 1); },
         "tem mais de 1 MB"},
        {"write-only",
         [&] {
             // All three steps are needed: the content, a mode that lets the owner write but not
             // read, and the folder handed to the user the test then becomes. Opening the file
             // then fails with EACCES.
             return kztest::makeFileOfSize(file, settings, settings.size()) &&
                    ::chmod(QFile::encodeName(file).constData(), S_IWUSR) == 0 && kztest::giveToNobody(m_dir.path());
         },
         "não pode ser lido (" + kzplat::systemErrorText(EACCES) + ")", true},
        {"link to a share not mounted", [&] { return QFile::link(path("share/KZPRN.INI"), file); },
         "é um link que não leva a lugar nenhum (" + kzplat::systemErrorText(ENOENT) + ")"},
        {"link through a file",
         [&] {
             // The link's path goes through "comum" as if it were a folder, but it is a plain
             // file, so the system answers ENOTDIR and not the ENOENT of a missing target.
             return kztest::makeFileOfSize(path("comum"), settings, settings.size()) &&
                    QFile::link(path("comum/KZPRN.INI"), file);
         },
         "é um link que não leva a lugar nenhum (" + kzplat::systemErrorText(ENOTDIR) + ")"},
        {"link to itself", [&] { return ::symlink("KZPRN.INI", QFile::encodeName(file).constData()) == 0; },
         "não pode ser lido (" + kzplat::systemErrorText(ELOOP) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        // Filled for the unreadable file alone. It lives to the end of the pass, so all the checks
        // on that file run as the other user.
        std::optional<kztest::AsNobody> clerk;
        if (c.asTheClerk) clerk.emplace();
        ASSERT_TRUE(!clerk || clerk->ok());
        const QString told =
            QStringLiteral("Não é possível ler a configuração da impressora: %1 %2.").arg(file, c.says);
        // Opening a FIFO that nobody writes to waits for a writer, so code that opened the file
        // before looking at its kind would hang here.
        kztest::HangGuard guard(c.what);
        for (int destination : {0, 1}) {
            boxes().clear();
            EXPECT_EQ(openA4(destination, "Recusado"), -1) << destination;
            KZRView::KZEndPrinter();
            ASSERT_EQ(boxes().boxes().size(), 1u);
            EXPECT_EQ(boxes().last().text, told);
        }
        boxes().clear();
        int32_t x = 96, y = 96;
        // The text-mode opening reports the refusal in its own result, while openA4 learns of it
        // from KZSetDocName.
        EXPECT_EQ(KZRView::KZPrintTextInit(0, x, y, "KZPRN.INI", "", "", 2, 15840, 20160, 8, 17, 51), 0);
        KZRView::KZEndPrinter();
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, told);

        bool dialogOpened = false;
        // Set up before the call, because a modal dialog would not return until it is closed.
        // Rejecting one that should not be there lets the test fail instead of waiting for a
        // click.
        kztest::whenIdle([&] {
            if (auto* d = qobject_cast<KzPrinterSetup*>(QApplication::activeModalWidget())) {
                dialogOpened = true;
                d->reject();
            }
        });
        boxes().clear();
        EXPECT_EQ(KZRView::KzSetFrm1(), 0);
        // The idle callback refers to dialogOpened, a local of this pass, so it gets its turn
        // here, before the flag is read and goes out of scope.
        kztest::settle();
        EXPECT_FALSE(dialogOpened);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, told);
        // The lines below then remove the name for the next case: unlink takes files, FIFOs and
        // links, rmdir takes the folder, and the one that does not apply fails without effect.
        EXPECT_FALSE(QFileInfo::exists(path("fora.pdf")));
        ::unlink(QFile::encodeName(file).constData());
        ::rmdir(QFile::encodeName(file).constData());
    }
}

// With no page begun, ending the document returns 0 for both destinations: the printer creates no
// PDF, the screen opens no preview, and no message appears.
TEST_F(Reports, ADocumentWithNoPageShowsAndPrintsNothing) {
    ASSERT_GT(openA4(0, "Vazio", "pdf:" + path("vazio.pdf")), 0);
    EXPECT_EQ(KZRView::KZEndPage(), 0);
    EXPECT_EQ(KZRView::KZEndDocument(), 0);
    KZRView::KZEndPrinter();
    EXPECT_FALSE(QFileInfo::exists(path("vazio.pdf")));
    ASSERT_GT(openA4(1, "Vazio"), 0);
    EXPECT_EQ(KZRView::KZEndDocument(), 0);
    KZRView::KZEndPrinter();
    EXPECT_EQ(KZRView::IsAlive(), 0);
    EXPECT_TRUE(boxes().boxes().empty());
}

// The print programs' text-mode forms: texts on the character grid, printer codes dropped.
TEST_F(Reports, ATextModeDocumentLaysItsTextsOnTheGrid) {
    const QString pdf = path("form.pdf");
    int32_t x = 96, y = 96;
    KZRView::KZAttris("Courier New", 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(KZRView::KZPrintTextInit(0, x, y, "KZPRN.INI", "", "pdf:" + pdf, 2, 15840, 20160, 8, 17, 67), 1);
    // 67 * 17 = 1139 units of grid, more than the 1056 units of 11-inch paper. The grid must
    // therefore be fitted to the paper, which the check on the last line below proves.
    EXPECT_EQ(y, 67 * 17);
    ASSERT_EQ(KZRView::KZSetDocName("Declarações/Impressão NF Avulsa (Modelo 1)"), 1);
    KZRView::KZNewPage();
    auto item = [](const QString& text, int line, int c1, int c2, int align) {
        KZRView::KZDrawText(text, 8 * c1, 17 * line, 8 * (c2 + 1) - 1, 17 * line + 16, align);
    };
    item(QString(QChar(15)), 0, 0, 4, 272);
    item(QString(QChar(27)) + "0", 0, 6, 10, 272);
    item("NOTA FISCAL AVULSA", 1, 10, 60, 256);
    item("Tomador", 2, 10, 30, 256);
    item("1.234,56", 3, 40, 59, 258);
    item("99,00", 4, 40, 59, 258);
    item("Linha sessenta e sete", 66, 10, 60, 256);
    KZRView::KZNewPage();
    item("Segunda via", 0, 10, 40, 256);
    KZRView::KZEndPage();
    KZRView::KZEndDocument();
    KZRView::KZEndPrinter();
    ASSERT_EQ(pdfPages(pdf), 2);
    // In points: 14 * 72 = 1008 by 11 * 72 = 792.
    EXPECT_TRUE(pdfPageSize(pdf).startsWith("1008 x 792")) << pdfPageSize(pdf).toStdString();
    const QStringList lines = pdfText(pdf, 1).split('\n');
    auto find = [&](const QString& t) {
        for (const QString& l : lines)
            if (l.contains(t)) return l;
        return QString();
    };
    EXPECT_FALSE(pdfText(pdf, 1).contains(QChar(27)));
    const QString title = find("NOTA FISCAL AVULSA"), taker = find("Tomador");
    EXPECT_EQ(title.indexOf("NOTA"), taker.indexOf("Tomador")) << "one column, one start";
    const QString a = find("1.234,56"), b = find("99,00");
    // Adding the length of each amount (8 and 5 characters) to where it starts compares the
    // columns where they end.
    EXPECT_EQ(a.indexOf("1.234,56") + 8, b.indexOf("99,00") + 5) << "right-aligned to one column";
    EXPECT_FALSE(find("Linha sessenta e sete").isEmpty()) << "all 67 lines fit on the paper";
    EXPECT_TRUE(pdfText(pdf, 2).contains("Segunda via"));
}

// ---- the preview -------------------------------------------------------------------------------

TEST_F(Reports, TheScreenPreviewShowsTheSamePagesAndOutlivesTheReport) {
    kzreport::PrinterSettings s;
    s.printer = "pdf:impresso.pdf";
    ASSERT_TRUE(kzreport::writePrinterSettings(path("KZPRN.INI"), s));
    ASSERT_GT(openA4(1, "Relação na Tela"), 0);
    drawList(3, 20);
    // Taken before KZEndPrinter, after which the handle no longer leads to it. The address is
    // compared below, to show that the preview holds this very document and not a copy.
    const auto recorded = currentDocument();
    EXPECT_EQ(KZRView::KZEndDocument(), 1);
    KZRView::KZEndPrinter();
    EXPECT_EQ(KZRView::IsAlive(), 1);
    KzPreview* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(&preview->document(), recorded.get());
    EXPECT_EQ(preview->windowTitle(), "Relação na Tela");
    // openA4 calls KZPrintOnTop before it opens the document, and the window carries the flag.
    EXPECT_TRUE(preview->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(preview->currentPage(), 0);
    auto* label = preview->findChild<QLabel*>("pages");
    EXPECT_EQ(label->text().trimmed(), "de 3");
    auto act = [&](const char* name) { return preview->findChild<QAction*>(name); };
    EXPECT_FALSE(act("previous")->isEnabled());
    act("next")->trigger();
    act("next")->trigger();
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_FALSE(act("next")->isEnabled());
    act("first")->trigger();
    EXPECT_EQ(preview->currentPage(), 0);
    kztest::pressKey(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview->currentPage(), 1);
    // The page box counts from 1 and currentPage() from 0, so 3 stands for page 2.
    preview->findChild<QSpinBox*>("page")->setValue(3);
    EXPECT_EQ(preview->currentPage(), 2);
    act("zoomIn")->trigger();
    // Taken after one step in, so that one more step in and one out must lead back to exactly this
    // value.
    const double z = preview->zoom();
    act("zoomIn")->trigger();
    EXPECT_GT(preview->zoom(), z);
    act("zoomOut")->trigger();
    EXPECT_DOUBLE_EQ(preview->zoom(), z);

    // What the page view paints has the page's ink on it.
    QWidget* view = preview->findChild<QWidget*>("pageView");
    ASSERT_NE(view, nullptr);
    const QImage shot = view->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);

    // Save as PDF: the same pages.
    const QString saved = path("tela.pdf");
    QString suggested;
    // Stands in for the file dialog, which would wait for a user. The chooser is static and the
    // lambda refers to locals of this test, so it is taken out again right after use.
    KzPreview::setFileChooser([&](QWidget*, const QString& s) {
        suggested = s;
        return saved;
    });
    act("savePdf")->trigger();
    KzPreview::setFileChooser(nullptr);
    EXPECT_TRUE(suggested.endsWith("Relação na Tela.pdf")) << suggested.toStdString();
    ASSERT_EQ(pdfPages(saved), 3);
    EXPECT_TRUE(pdfText(saved, 2).contains("Linha 2.19 Razão Social"));

    // Print: on the printer of the settings file.
    preview->findChild<QAction*>("print")->trigger();
    EXPECT_EQ(boxes().boxes().size(), 0u);
    EXPECT_EQ(pdfPages(path("impresso.pdf")), 3);

    act("close")->trigger();
    kztest::settle();
    EXPECT_EQ(KZRView::IsAlive(), 0);
    EXPECT_EQ(openPreview(), nullptr);
}

// The end of the program waits while a preview is open, without hiding it.
TEST_F(Reports, TheProgramsEndWaitsForOpenPreviews) {
    ASSERT_GT(openA4(1, "Espera"), 0);
    drawList(1, 2);
    KZRView::KZEndDocument();
    KZRView::KZEndPrinter();
    // An empty hook cannot be called, so the test stops here if the report code has not registered
    // it.
    ASSERT_TRUE(kz::endHooks().openPreviews);
    EXPECT_EQ(kz::endHooks().openPreviews(), 1);
    QWidget other;
    other.show();
    bool visibleDuringWait = false;
    // Fires inside FinalWait, whose event loop runs the timer. It notes whether the preview is
    // still visible at that moment and then closes it, which is what lets FinalWait return.
    QTimer::singleShot(900, &other, [&] {
        KzPreview* p = openPreview();
        visibleDuringWait = p != nullptr;
        if (p) p->close();
    });
    QElapsedTimer t;
    t.start();
    KZ_DISP_MOD::FinalWait();
    EXPECT_TRUE(visibleDuringWait);
    // The clock starts a little after the 900 ms timer, so 800 leaves room for that and for a
    // coarse timer, yet still shows that FinalWait did wait.
    EXPECT_GE(t.elapsed(), 800);
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(KZRView::IsAlive(), 0);
}

// ---- printer set-up ------------------------------------------------------------------------------

TEST_F(Reports, PrinterSetUpSavesIntoKzprnIniOrNothingOnCancel) {
    // Queued first, because LoadPrinterSetup runs the dialog and does not return until OK is
    // pressed in here.
    kztest::whenIdle([] {
        auto* d = qobject_cast<KzPrinterSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Configurar impressora");
        auto* printer = d->findChild<QComboBox*>("printer");
        printer->setEditText("pdf:relatorios/saida.pdf");
        auto* paper = d->findChild<QComboBox*>("paper");
        paper->setCurrentIndex(paper->findText("Ofício"));
        auto* orientation = d->findChild<QComboBox*>("orientation");
        orientation->setCurrentIndex(orientation->findText("Paisagem"));
        d->findChild<QSpinBox*>("copies")->setValue(2);
        auto* duplex = d->findChild<QComboBox*>("duplex");
        duplex->setCurrentIndex(2);
        kztest::click(d->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok));
    });
    EXPECT_EQ(KZ_RPRIN_MOD::LoadPrinterSetup(), 1);
    // What the choices are stored as: the paper "Ofício" as 5, "Paisagem" as 2, and the duplex
    // entry at index 2 as 3, so list positions are not the values in the file.
    kzreport::PrinterSettings expected;
    expected.printer = "pdf:relatorios/saida.pdf";
    expected.paperSize = 5;
    expected.orientation = 2;
    expected.copies = 2;
    expected.duplex = 3;
    EXPECT_EQ(kzreport::readPrinterSettings(path("KZPRN.INI")), expected);

    // The dialog opens on what the file holds; Cancel leaves the file as it was.
    kztest::whenIdle([] {
        auto* d = qobject_cast<KzPrinterSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->settings().printer, "pdf:relatorios/saida.pdf");
        EXPECT_EQ(d->settings().paperSize, 5);
        // A change that must get lost: if Cancel saved it, the file would no longer equal the
        // settings expected below.
        d->findChild<QComboBox*>("orientation")->setCurrentIndex(0);
        kztest::click(d->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Cancel));
    });
    EXPECT_EQ(KZRView::KzSetFrm1(), 0);
    EXPECT_EQ(kzreport::readPrinterSettings(path("KZPRN.INI")), expected);

    // The next document prints where the set-up said, on its paper.
    QDir().mkdir("relatorios");
    int32_t x = 96, y = 96;
    // Orientation and paper are 0 and the printer name is empty, so all three come from the file
    // just saved. 8.5 inches of height are 816 units, and 612 points in the PDF.
    KZRView::KZPrintInit(0, x, y, "KZPRN.INI", "", "", 2, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0);
    EXPECT_EQ(y, 816) << "legal, landscape";
    KZRView::KZSetDocName("Configurado");
    drawList(1, 1);
    KZRView::KZEndDocument();
    KZRView::KZEndPrinter();
    EXPECT_EQ(pdfPages(path("relatorios/saida.pdf")), 1);
    EXPECT_TRUE(pdfPageSize(path("relatorios/saida.pdf")).startsWith("1008 x 612"));
}

// A set-up that cannot be saved (here: its folder is not there) says so in Portuguese, naming the
// file, whatever the language of the dialog's own captions; the dialog stays open and nothing is
// written.
TEST_F(Reports, PrinterSetUpThatCannotBeSavedSaysSoInPortuguese) {
    const QString file = path("sem-pasta/KZPRN.INI");
    for (const char* language : {"por", "eng", ""}) {
        SCOPED_TRACE(language);
        boxes().clear();
        // The dialog is not run, only built, and accept() is called as its OK would. A failed save
        // must leave result() at something other than Accepted, which is how the dialog stays
        // open.
        KzPrinterSetup dialog(file, language);
        dialog.accept();
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, "Não é possível gravar a configuração da impressora: " + file);
        EXPECT_EQ(boxes().last().icon(), kz::mb::Exclamation);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// ---- bar codes -----------------------------------------------------------------------------------

// Reads Interleaved 2 of 5 back from the widths of dark and light runs along one row.
QString decodeRow(const QImage& img, int y) {
    // Pairs of colour and length, neighbours of one colour merged. The white margins are then cut
    // off at both ends, so the list starts and ends with a bar. An empty row, or one with too few
    // runs for start and stop (4 + 3), gives "?".
    std::vector<std::pair<bool, int>> runs;
    for (int x = 0; x < img.width(); ++x) {
        const bool dark = qGray(img.pixel(x, y)) < 128;
        if (!runs.empty() && runs.back().first == dark) ++runs.back().second;
        else runs.push_back({dark, 1});
    }
    if (!runs.empty() && !runs.front().first) runs.erase(runs.begin());
    if (!runs.empty() && !runs.back().first) runs.pop_back();
    if (runs.size() < 7) return "?";
    // The narrowest run serves as the module, so any scale can be read. A run counts as wide above
    // twice that width, which lies between the 1 and the 3 modules the bars are drawn with.
    int narrow = INT_MAX;
    for (auto& r : runs) narrow = std::min(narrow, r.second);
    std::vector<int> wide;
    for (auto& r : runs) wide.push_back(r.second > narrow * 2 ? 1 : 0);
    // start: 4 narrow; stop: wide bar, narrow space, narrow bar
    if (wide.size() < 7 || wide[0] || wide[1] || wide[2] || wide[3]) return "bad start";
    const size_t n = wide.size();
    if (!(wide[n - 3] == 1 && wide[n - 2] == 0 && wide[n - 1] == 0)) return "bad stop";
    // One pattern for each digit 0 to 9, with 1 for a wide element; each has exactly two wide
    // ones. A pattern not found gives '?', so a damaged pair shows up in the result instead of
    // being skipped.
    static const char* patterns[10] = {"00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};
    auto digit = [&](const std::string& p) {
        for (int d = 0; d < 10; ++d)
            if (p == patterns[d]) return char('0' + d);
        return '?';
    };
    QString out;
    // Ten runs hold two digits: the five bars carry the first and the five spaces between them the
    // second. For "01" the bars read 00110 and the spaces 10001. One pair makes 4 + 10 + 3 = 17
    // runs, and the loop runs once, from 4 to 14.
    for (size_t i = 4; i + 10 <= n - 3; i += 10) {
        std::string bars, spaces;
        for (int k = 0; k < 5; ++k) {
            bars += char('0' + wide[i + 2 * k]);
            spaces += char('0' + wide[i + 2 * k + 1]);
        }
        out += digit(bars);
        out += digit(spaces);
    }
    return out;
}

TEST(BarCode, EveryPairHasItsCharacterAndItsBars) {
    for (int pair = 0; pair < 100; ++pair) EXPECT_EQ(kzreport::i2of5::pairOf(kzreport::i2of5::charOf(pair)), pair);
    // '#' is 35 and '~' is 126, so pair 91 sits 91 places after pair 0, at the end of printable
    // ASCII. Pair 92 has to go on above it, at 0xC4.
    EXPECT_EQ(kzreport::i2of5::charOf(0), QChar('#'));
    EXPECT_EQ(kzreport::i2of5::charOf(91), QChar('~'));
    EXPECT_EQ(kzreport::i2of5::charOf(92), QChar(0xC4));
    EXPECT_EQ(kzreport::i2of5::charOf(99), QChar(0xE1));
    // These two characters frame a text as its start and stop, so they must not stand for a pair.
    EXPECT_EQ(kzreport::i2of5::pairOf('!'), -1);
    EXPECT_EQ(kzreport::i2of5::pairOf('"'), -1);
    // Start, one pair, stop: 4 + 18 + 5 narrow modules with wide = 3.
    EXPECT_DOUBLE_EQ(kzreport::i2of5::layout("!#\"").width, 27.0);
    EXPECT_TRUE(kzreport::i2of5::layout("").bars.empty());
}

// The bar-code font's text, drawn through the report object, scans back to its digits.
TEST_F(Reports, BarCodeFontTextsAreDrawnAsBarsThatScanBack) {
    // Every pair, in texts as long as the 44-digit collection code, which is one of them.
    QStringList digits;
    // 22 pairs make 44 digits. The texts start at 0, 22, 44, 66 and 88, and the last one holds the
    // remaining 12 pairs.
    for (int first = 0; first < 100; first += 22) {
        QString d;
        for (int pair = first; pair < std::min(first + 22, 100); ++pair) d += QString("%1").arg(pair, 2, 10, QChar('0'));
        digits << d;
    }
    // The second text has an odd number of digits: the loop below takes whole pairs, so the 7 is
    // left out and 123456 is what must scan back.
    digits << "23791234500000012345678901234567890123456789" << "1234567";
    for (const QString& d : digits) {
        QString text = "!";
        for (int i = 0; i + 1 < d.size(); i += 2) text += kzreport::i2of5::charOf(d.mid(i, 2).toInt());
        text += '"';
        const QString even = d.left(d.size() / 2 * 2);
        ASSERT_GT(openA4(1, "Barras"), 0);
        KZRView::KZNewPage();
        KZRView::KZAttris("cb", 36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255);
        EXPECT_EQ(KZRView::KZDrawText(text, 10, 623, 780, 676, 17), 1);
        const auto doc = currentDocument();
        // Two pixels to the unit, in the image and in the painter alike, so rows are read at twice
        // their place in units: 650 and 660 both lie inside the box from 623 to 676.
        QImage page((doc->pageSizeUnits() * 2).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            kzreport::PagePainter(p, *doc, 2.0).paint(0);
        }
        EXPECT_EQ(decodeRow(page, 2 * 650), even) << d.toStdString();
        EXPECT_EQ(decodeRow(page, 2 * 660), even);
        // Nothing above the box's top.
        EXPECT_EQ(decodeRow(page, 2 * 620), "?");
        KZRView::KZEndPrinter();
    }
}

// A box too narrow for the bars: they shrink to fit with ten modules of white on either side,
// painted over whatever lies beneath, so a scanner still finds where the code begins and ends.
TEST_F(Reports, BarsKeepTheirQuietZonesInANarrowBox) {
    const QString digits = "81730000001259501232014082080000123000000045";
    QString text = "!";
    for (int i = 0; i + 1 < digits.size(); i += 2) text += kzreport::i2of5::charOf(digits.mid(i, 2).toInt());
    text += '"';
    for (const int align : {16, 17, 18}) {
        ASSERT_GT(openA4(1, "Barras"), 0);
        KZRView::KZNewPage();
        // A dark band under the whole box: the quiet zones must still be white.
        KZRView::KzDrawRect(90, 100, 410, 148, 1, 0, 0, 0, 1, 0, 0, 0);
        KZRView::KZAttris("cb", 36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255);
        EXPECT_EQ(KZRView::KZDrawText(text, 100, 100, 400, 148, align), 1);
        const auto doc = currentDocument();
        QImage page((doc->pageSizeUnits() * 4).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            kzreport::PagePainter(p, *doc, 4.0).paint(0);
        }
        // Cuts two pixels inside the box edges (402 to 1597 of 400 to 1600). The dark band sticks
        // out ten units on each side and would otherwise be read as bars.
        const QImage box = page.copy(4 * 100 + 2, 0, 4 * 300 - 4, page.height());  // inside the box
        EXPECT_EQ(decodeRow(box, 4 * 120), digits) << align;
        // Light runs at both ends of the box, each at least ten narrow modules wide.
        int left = 0, right = 0;
        while (left < box.width() && qGray(box.pixel(left, 4 * 120)) >= 128) ++left;
        while (right < box.width() && qGray(box.pixel(box.width() - 1 - right, 4 * 120)) >= 128) ++right;
        // 44 digits take 4 + 22 * 18 + 5 = 405 modules, and the quiet zones add 20. The 1200
        // pixels of the box give about 2.82 pixels to a module, so ten make 28; the 3 taken off
        // cover the two pixels cut away above and one of rounding.
        const double module = 4.0 * 300 / (405 + 20);
        EXPECT_GE(left, int(10 * module) - 3) << align;
        EXPECT_GE(right, int(10 * module) - 3) << align;
        KZRView::KZEndPrinter();
    }
}

}  // namespace
