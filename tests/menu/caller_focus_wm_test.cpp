// The clerk's way back to the window that called a search, under a real window system and window
// manager (openbox on an X display of the test's own, scripts/with-wm.sh), on the demo rows: in
// the invoice window the clerk opens the taker search ("..."), in it "Cadastrar" (the taxpayer
// register opens beside it), works in the register, comes back to the search and closes it with
// Esc or "Fechar". The invoice is then the active window, with the focus in it; the register stays
// open beside it and takes the clerk's typing. The clicks and keys are real X input (xdotool), the
// active window the window manager's own.
#include "runtime/ui/kz_window.h"
#include "tests/menu/window_entries.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

using namespace kztest::wm;
using namespace windowentries;

class CallerFocus : public DemoWindowsOnScreen {};

bool activeOnScreen(const QWidget* w) { return w && activeWindow() == w->winId() && QApplication::activeWindow() == w; }

// The clerk drags a window aside by its title bar, once the window manager has framed it (under
// load the program learns the frame's size a moment after the window shows), in steps with the
// button held; a window that did not follow (a window manager slow to take the press as a drag)
// is dragged again. True when it moved.
bool dragAside(QWidget& w, int by) {
    const QPoint before = w.pos();
    for (int attempt = 0; attempt < 3; ++attempt) {
        waitUntil([&] { return w.frameGeometry().top() < w.geometry().top(); }, 5000);
        const QRect frame = w.frameGeometry();
        const QPoint grip(frame.center().x(), frame.top() + (w.geometry().top() - frame.top()) / 2);
        // No further than the screen's edge, where the pointer stops.
        const int distance = std::min(by, w.screen()->geometry().right() - 10 - grip.x());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x()), QString::number(grip.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 4; ++step) {
            QTest::qWait(50);
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x() + distance * step / 4),
                     QString::number(grip.y())});
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (waitUntil([&] { return w.pos() != before; }, 5000)) return true;
    }
    return false;
}

// Unloads a window the test leaves open, so that no modal wait outlives it and no window goes on
// into the next case.
struct UnloadWhenDone {
    QPointer<QWidget>& window;
    ~UnloadWhenDone() {
        if (auto* k = qobject_cast<kz::KzWindow*>(window.data()); k && k->isLoaded()) k->unload();
        kztest::settle(3);
    }
};

TEST_F(CallerFocus, ASearchClosedAfterItsRegisterWasUsedGivesTheFocusBackToTheWindowThatCalledIt) {
    // An invoice made out to a registered taxpayer.
    const QStringList invoice = kztest::queryValue(
                                    "SELECT i.usr_cnpj || '|' || i.cpt_ano || '|' || i.cpt_mes || '|' || i.nf_ctr FROM dectrn07 i "
                                    "JOIN cadtrn04 t ON t.prf_cod = i.prf_cod AND t.usr_cnpj = i.nf_cnpj ORDER BY i.nf_ctr LIMIT 1")
                                    .split(QLatin1Char('|'));
    ASSERT_EQ(invoice.size(), 4);
    struct Case {
        const char* closedWith;
        QStringList keys;  // xdotool's, in the search; none: a click on "Fechar"
    };
    const Case cases[] = {{"Esc", {QStringLiteral("key"), QStringLiteral("Escape")}}, {"\"Fechar\"", {}}};
    for (const Case& closing : cases) {
        SCOPED_TRACE(closing.closedWith);
        const auto* open = menutargets::InvoiceWindow::find(QStringLiteral("TDECTRN07"));
        ASSERT_NE(open, nullptr);
        (*open)(c.prf, invoice.value(0), int16_t(invoice.value(1).toShort()), int16_t(invoice.value(2).toShort()),
                int32_t(invoice.value(3).toInt()), c.access);
        QPointer<QWidget> invoiceWindow = kztest::topLevel(QStringLiteral("TDECTRN07"));
        UnloadWhenDone closeTheInvoice{invoiceWindow};
        ASSERT_TRUE(invoiceWindow);
        ASSERT_TRUE(waitUntil([&] { return managed(*invoiceWindow) && activeOnScreen(invoiceWindow); }))
            << "the invoice window did not come up active";
        QPointer<QWidget> search, registerWindow, registerBox;
        UnloadWhenDone closeTheRegister{registerWindow};
        kztest::whenShown(QStringLiteral("WCADWKP11"), [&] {
            search = kztest::topLevel(QStringLiteral("WCADWKP11"));
            UnloadWhenDone closeTheSearchAnyway{search};
            ASSERT_TRUE(waitUntil([&] { return managed(*search) && activeOnScreen(search); }));
            QWidget* add = search->findChild<QPushButton*>(QStringLiteral("kzBtn14"));
            ASSERT_TRUE(add);
            clickOn(*add, add->rect().center());
            ASSERT_TRUE(waitUntil([&] {
                registerWindow = kztest::topLevel(QStringLiteral("TCADTRN04"));
                return registerWindow && managed(*registerWindow) && activeOnScreen(registerWindow);
            })) << "the register did not come up active";
            // The clerk types into the register where its cursor is.
            registerBox = QApplication::focusWidget();
            ASSERT_TRUE(qobject_cast<QLineEdit*>(registerBox) && registerBox->window() == registerWindow);
            xdotool({QStringLiteral("type"), QStringLiteral("12")});
            ASSERT_TRUE(waitUntil([&] { return static_cast<QLineEdit*>(registerBox.data())->text().startsWith("12"); }))
                << "the register did not take the typing";
            // Back in the search, which the clerk closes: the register, which lies over it, dragged
            // aside first.
            ASSERT_TRUE(dragAside(*registerWindow, search->frameGeometry().right() - registerWindow->frameGeometry().left() + 20))
                << "the register was not dragged aside";
            clickOn(*search, QPoint(10, search->height() / 2));
            ASSERT_TRUE(waitUntil([&] { return activeOnScreen(search); })) << "the search did not become active again";
            if (!closing.keys.isEmpty()) {
                xdotool(closing.keys);
            } else {
                QWidget* close = search->findChild<QPushButton*>(QStringLiteral("Btn_cancel"));
                ASSERT_TRUE(close);
                clickOn(*close, close->rect().center());
            }
            EXPECT_TRUE(waitUntil([&] { return !search->isVisible(); }, 5000)) << "the search stayed open";
        });
        QWidget* searchButton = invoiceWindow->findChild<QPushButton*>(QStringLiteral("kzBtn78"));
        ASSERT_TRUE(searchButton);
        clickOn(*searchButton, searchButton->rect().center());
        ASSERT_TRUE(waitUntil([&] { return search && !search->isVisible(); }, 30000)) << "the search never closed";

        // The clerk is back in the invoice, the focus in it; the register is still there beside it.
        EXPECT_TRUE(waitUntil([&] { return activeOnScreen(invoiceWindow); }, 5000))
            << "the active window is " << activeWindow() << " ("
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
            << "), the invoice " << invoiceWindow->winId();
        EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->window() == invoiceWindow);
        EXPECT_TRUE(invoiceWindow->isEnabled());
        ASSERT_TRUE(registerWindow);
        EXPECT_TRUE(registerWindow->isVisible());
        EXPECT_TRUE(registerWindow->isEnabled());
        // It takes a click and typing as before.
        auto* box = qobject_cast<QLineEdit*>(registerBox.data());
        ASSERT_TRUE(box);
        clickOn(*box, QPoint(box->width() - 4, box->height() / 2));
        EXPECT_TRUE(waitUntil([&] { return activeOnScreen(registerWindow) && QApplication::focusWidget() == box; }))
            << "the register does not take a click";
        xdotool({QStringLiteral("key"), QStringLiteral("End")});
        xdotool({QStringLiteral("type"), QStringLiteral("3")});
        EXPECT_TRUE(waitUntil([&] { return box->text().startsWith("123"); })) << "the register holds " << box->text().toStdString();
    }
}

}  // namespace
