// The drawing module's HTML output and text fitting, the ask dialog, the two-button message
// window and the registry-style settings.
#include "runtime/ui/kz_askm_mod.h"
#include "runtime/app/kz_regacc.h"
#include "runtime/core/kz_error.h"
#include "runtime/ui/kz_draw_mod.h"
#include "runtime/ui/kz_msgbox.h"
#include "runtime/ui/wkzabout.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

using kztest::boxes;

namespace {

// Tests the ask dialog, the two-button window, the HTML and screen drawing and the settings store,
// mostly through their outer calls. Modal windows are driven by an action queued with whenIdle
// before the call that blocks, and the result is checked once that call returns. The drawing
// module and the settings keep state between calls (an output file, a bound painter, a file path),
// so these tests set that state up first and release it at the end.
TEST(Ask, SplitFirst) {
    struct Case { const char* text; const char* first; const char* rest; };
    const Case cases[] = {
        {"Destino|Tela|Impressora", "Destino", "Tela|Impressora"},
        {"only", "only", ""},
        {"|x", "", "x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        QString t = c.text;
        EXPECT_EQ(kz_askm_mod::SplitFirst(t), c.first) << c.text;
        EXPECT_EQ(t, c.rest) << c.text;
    }
}

TEST(Ask, FieldsFilterTheirKeysAndDeviceChoicesComeBackAsCodes) {
    // Goes in as the starting values and comes back as the answers, one per field.
    QStringList values{"", "", "old"};
    bool cancelled = true;
    kztest::whenIdle([] {
        auto* dlg = qobject_cast<AskDia2*>(kztest::topLevel("AskDia2"));
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Relatório");
        // A combo field's text holds its label up to the first bar; the parts after it are the
        // choices.
        EXPECT_EQ(dlg->AskLabel[2]->text(), "Destino");
        // This numeric field drops the letters as they are typed, leaving 12.5; the "@!" mask of
        // the next one turns abc into ABC.
        QTest::keyClicks(dlg->AskTBox[0], "12a.5x");
        QTest::keyClicks(dlg->AskTBox[1], "abc");
        // Index 1 is "Impressora", which is returned as the code PRN and not as its caption.
        dlg->AskCombo[2]->setCurrentIndex(1);
        kztest::click(dlg->AskBtn[0]);
    });
    // The lists run in parallel, one entry per field, and the last marks the third field as a
    // combo.
    kz_askm_mod::AskValues(3, "Relatório", {0, 2, 2}, {8, 10, 0}, {"Valor", "Nome", "Destino|Tela|Impressora|Arquivo"},
                           values, {"", "@!", ""}, {0, 0, 1}, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(values, (QStringList{"12.5", "ABC", "PRN"}));

    kztest::whenIdle([] {
        auto* dlg = qobject_cast<AskDia2*>(kztest::topLevel("AskDia2"));
        ASSERT_NE(dlg, nullptr);
        QTest::keyClicks(dlg->AskTBox[0], "99");
        kztest::click(dlg->AskBtn[1]);
    });
    kz_askm_mod::AskValues(1, "Outro", {1}, {10}, {"Data"}, values, {""}, {0}, cancelled);
    EXPECT_TRUE(cancelled);
    // Cancelling leaves the caller's values alone: the typed 99 is discarded and the earlier 12.5
    // remains.
    EXPECT_EQ(values[0], "12.5");
}

TEST(MessageWindow, TheTagTellsWhichButton) {
    for (int which : {0, 1}) {
        KZ_MsgBox box;
        box.M->setText("Continuar?");
        box.CM1[0]->setText("Não");
        box.CM1[1]->setText("Sim");
        kztest::whenIdle([&] { kztest::click(box.CM1[which]); });
        box.exec();
        // The tag is the index of the clicked button as text, so "1" means "Sim" here.
        EXPECT_EQ(box.tag(), QString::number(which));
    }
    KZ_MsgBox box;
    kztest::whenIdle([&] { kztest::pressKey(&box, Qt::Key_Escape); });
    box.exec();
    // Esc gives the same tag as button 0, so closing the window without a choice counts as that
    // button's answer.
    EXPECT_EQ(box.tag(), "0");
}

TEST(Draw, HtmlPageLines) {
    // Closes any output left open earlier, so that the lines compared below come from this page
    // alone.
    KZ_DRAW_MOD::CloseOutputFile();
    KZ_DRAW_MOD::WriteHtmlFrame(0, "T");
    // Of the four flags the first gives bold and the third underline, as the expected style line
    // shows.
    KZ_DRAW_MOD::WriteHtmlStyle("s1", "Arial", 10, true, false, true, false, "000000", "FFFFFF");
    KZ_DRAW_MOD::WriteHtmlFrame(1, "Título");
    // The offset 2 is added to the top, 10 + 2 = 12 px, and the final 1 draws the border; the next
    // call passes 0 for both and gets neither.
    KZ_DRAW_MOD::WriteHtmlText("c1", 5, 10, "Olá", 2, 1);
    KZ_DRAW_MOD::WriteHtmlText("c2", 0, 0, "x", 0, 0);
    KZ_DRAW_MOD::WriteHtmlFrame(2, "");
    KZ_DRAW_MOD::WriteHtmlFrame(7, "");  // other parts write nothing
    const QString name = KZ_DRAW_MOD::OutputFileName();
    // Closed before it is read, so that the whole text is in the file.
    KZ_DRAW_MOD::CloseOutputFile();
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    f.remove();
    const QStringList expected{
        "", "<HTML>", "<BODY BGCOLOR=\"#FFFFFF\">", "", "<HEAD>", "<STYLE TYPE=\"text/css\">", "<!--",
        "#s1 { font: bold underline 10pt Arial; color: #000000; background-color:#FFFFFF; }",
        "", "--></STYLE>", "<TITLE>Título</TITLE>", "</HEAD>", "<P CLAss=hide>", "<BODY>",
        "<P><SPAN STYLE=\"position: absolute; top: 12 px; left: 5 px; border-style: solid; border-width: 1px;\"><SPAN ID=\"c1\">Olá</SPAN></SPAN>",
        "<P><SPAN STYLE=\"position: absolute; top: 0 px; left: 0 px; \"><SPAN ID=\"c2\">x</SPAN></SPAN>",
        "</BODY>", "</HTML>", "", ""};
    EXPECT_EQ(lines, expected);
}

TEST(Draw, TextFittingPicturesAndTheMissingDevice) {
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setFont(QFont("Liberation Mono", 10));
    KZ_DRAW_MOD::BindScreen(&p);
    // Converts pixels to the module's units of 1440 to the inch: at 96 dots per inch, 8 pixels
    // make 120.
    const double charWidth = QFontMetricsF(p.font(), p.device()).horizontalAdvance('M') * 1440.0 / p.device()->logicalDpiX();
    // The extra 20 absorbs rounding but is less than a ninth character needs.
    const double width = charWidth * 8 + 20;  // room for 8 characters
    QString line, rest;
    // "alpha beta" has 10 characters and 8 fit, so the break falls at the blank, which goes to
    // neither part.
    KZ_DRAW_MOD::SplitTextToWidth("SCR", "alpha beta gamma", width, line, rest);
    EXPECT_EQ(line, "alpha");
    EXPECT_EQ(rest, "beta gamma");
    // With no blank to break at, the word is cut after the 8 characters that fit.
    KZ_DRAW_MOD::SplitTextToWidth("SCR", "abcdefghijklmnop", width, line, rest);
    EXPECT_EQ(line, "abcdefgh");
    EXPECT_EQ(rest, "ijklmnop");
    // A line break ends the line even with room left, and both of its characters are dropped.
    KZ_DRAW_MOD::SplitTextToWidth("SCR", "one\r\ntwo", width, line, rest);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(rest, "two");
    // The number says how many leading characters are measured: 8 fit, 9 do not.
    EXPECT_TRUE(KZ_DRAW_MOD::FitsWidth("SCR", "abcdefghij", 8, width));
    EXPECT_FALSE(KZ_DRAW_MOD::FitsWidth("SCR", "abcdefghij", 9, width));

    // A missing picture draws nothing and raises nothing.
    KZ_DRAW_MOD::DrawPictureFile("SCR", 0, 0, "/no/such/picture.bmp", 0, 0, 1440, 1440);
    EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::white));
    KZ_DRAW_MOD::DrawLineOrBox("SCR", 0, 0, 1440, 1440, 1, 0, Qt::black, Qt::black, true, true);
    EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::black));
    // Right alignment puts the text at the right end of its width.
    KZ_DRAW_MOD::DrawTextAt("SCR", 3000, 0, "X", 1, 0, 0, 7200);
    bool leftInk = false, rightInk = false;
    // At 96 dots per inch the top of 3000 is pixel row 200, below the black box that ends at 96.
    // The width of 7200 is 480 pixels, so right-aligned ink lies beyond column 300.
    for (int x = 0; x < 800; ++x)
        for (int y = 200; y < 230; ++y)
            if (page.pixelColor(x, y) != QColor(Qt::white)) (x < 300 ? leftInk : rightInk) = true;
    EXPECT_FALSE(leftInk);
    EXPECT_TRUE(rightInk);
    p.end();

    QRectF r(0, 0, 200, 200);
    // Shrinks the rectangle in place and keeps its corner: a ratio of 4 to 2 in 200 by 200 gives
    // 200 by 100.
    KZ_DRAW_MOD::FitToAspect(r, QSizeF(4, 2));
    EXPECT_EQ(r, QRectF(0, 0, 200, 100));
    EXPECT_THROW(KZ_DRAW_MOD::PrintLineToDevice("x"), kz::KzError);
    // The module holds a pointer to the local painter, so it is released here; drawing to "SCR"
    // then raises an error.
    KZ_DRAW_MOD::BindScreen(nullptr);
    EXPECT_THROW(KZ_DRAW_MOD::DrawTextAt("SCR", 0, 0, "x", 0, 0, 0, 100), kz::KzError);
}

TEST(RegistryValues, KeptInAPerUserFile) {
    QTemporaryDir dir;
    // The path is shared by all KZRegAcc objects, hence the reset at the end, before the temporary
    // folder goes.
    KZRegAcc::setSettingsFile(dir.path() + "/registry.ini");
    KZRegAcc reg;
    EXPECT_EQ(reg.WriteRegKey("HKEY_CURRENT_USER\\Software\\Quorvia\\Setup\\Pasta", QString("/srv/q")), 0);
    // The root's name is matched without regard to case: written in small letters, the value is
    // read back below under capitals. Numbers read back as text.
    EXPECT_EQ(reg.WriteRegKey("hkey_current_user\\Software\\Quorvia\\Setup\\Vezes", 3), 0);
    EXPECT_EQ(reg.ReadRegKey("HKEY_CURRENT_USER\\Software\\Quorvia\\Setup\\Pasta"), "/srv/q");
    EXPECT_EQ(reg.ReadRegKey("HKEY_CURRENT_USER\\Software\\Quorvia\\Setup\\Vezes"), "3");
    EXPECT_EQ(reg.ReadRegKey("HKEY_CURRENT_USER\\Software\\Quorvia\\Setup\\Nada"), "");
    QString v;
    // Success is -1 and failure 0. A number comes back in hexadecimal, and a failed read empties
    // the result.
    EXPECT_EQ(WKZABOUT::GetKeyValue("HKEY_CURRENT_USER", "Software\\Quorvia\\Setup", "Vezes", v), -1);
    EXPECT_EQ(v, "&h0003");
    EXPECT_EQ(WKZABOUT::GetKeyValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", v), 0);
    EXPECT_EQ(v, "");
    EXPECT_TRUE(boxes().boxes().empty());
    // A root without a path reads as empty. Together with the unknown root below it accounts for
    // the two messages, while HKEY_USERS is accepted.
    EXPECT_EQ(reg.ReadRegKey("HKEY_CURRENT_USER"), "");
    EXPECT_EQ(reg.CreateRegKey("HKEY_NOWHERE\\x"), KZRegAcc::InvalidKey);
    EXPECT_EQ(reg.CreateRegKey("HKEY_USERS\\x"), 0);
    EXPECT_EQ(boxes().texts(), (QStringList{"Invalid Registry Key", "Invalid Registry Key"}));
    KZRegAcc::setSettingsFile(QString());
}

}  // namespace
