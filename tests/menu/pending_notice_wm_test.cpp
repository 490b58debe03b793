// The main menu's note of a pending invoice under a real window system and window manager (openbox
// on an X display of the test's own, scripts/with-wm.sh), on the demo rows, straight to the server
// and through one that holds each of its answers: the clerk answers the note with Return and
// presses Return again at once. The note's answer opens the invoice, and the second Return is the
// invoice's, whatever the window manager's pace: it presses the invoice's "Confirmar", never lands
// in the main menu the note came up over. The keys are real X input, the active window the window
// manager's own.
#include "runtime/core/kz_inputhold.h"
#include "runtime/ui/kz_window.h"
#include "tests/menu/window_entries.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using namespace kztest::wm;
using namespace windowentries;

const QString kInvoice = QStringLiteral("TDECTRN07");

// Return pressed and released on the keyboard now, from within the program, while the window
// manager is kept from acting: the window system gives it to the window that has the keyboard at
// this moment.
void returnPressedNow() {
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!map) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t code = 0;
    for (int k = 0; k < count && !code; ++k)
        for (int n = 0; n < map->keysyms_per_keycode && !code; ++n)
            if (syms[k * map->keysyms_per_keycode + n] == 0xff0d) code = xcb_keycode_t(setup->min_keycode + k);
    std::free(map);
    if (!code) return;
    xcb_grab_server(c);
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_ungrab_server(c);
    xcb_flush(c);
}

// The clerk at the note: Return as it has the keyboard, and Return again the moment the window
// manager gives the keyboard to a window of the program after it (the main menu, behind the note,
// before the invoice). Notes the window the second Return reaches; the boxes that come after it are
// answered "Não", or with their one button.
class TwoReturns : public QObject {
public:
    TwoReturns() { qApp->installEventFilter(this); }
    ~TwoReturns() override { qApp->removeEventFilter(this); }
    TwoReturns(const TwoReturns&) = delete;
    TwoReturns& operator=(const TwoReturns&) = delete;

    bool secondPressed = false;
    QString secondReached;  // the window whose control took the second Return

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (!w->isWindow()) break;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                if (!m_noticeAnswered && box->text().contains(QLatin1String("PENDENTE"))) {
                    m_noticeAnswered = true;
                    QTimer::singleShot(0, qApp, [] { returnPressedNow(); });
                } else if (secondPressed) {
                    QTimer::singleShot(300, box, [box] {
                        QAbstractButton* no = box->button(QMessageBox::No);
                        if (!no && box->buttons().size() == 1) no = box->buttons().first();
                        if (no) no->click();
                    });
                }
            } else if (m_noticeClosed && !secondPressed) {
                secondPressed = true;
                returnPressedNow();
            }
            break;
        case QEvent::Hide:
            if (m_noticeAnswered && qobject_cast<QMessageBox*>(w)) m_noticeClosed = true;
            break;
        case QEvent::KeyPress: {
            if (!secondPressed || !secondReached.isEmpty() || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
                break;
            // The control with its window's focus takes the key first.
            QWidget* first = w->window()->focusWidget();
            if (w == (first ? first : w->window())) secondReached = w->window()->objectName();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool m_noticeAnswered = false;
    bool m_noticeClosed = false;
};

class PendingNoticeOnScreen : public DemoWindowsBehindARelay {
protected:
    void SetUp() override {
        if (const QString why = whyItCannotRun(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString() << ": run it with scripts/with-wm.sh";
        DemoWindowsBehindARelay::SetUp();
    }
    void TearDown() override {
        if (!IsSkipped()) DemoWindowsBehindARelay::TearDown();
    }
};

TEST_F(PendingNoticeOnScreen, TheReturnPressedRightAfterTheOneThatAnswersTheNoteIsTheInvoices) {
    for (const int delayMs : {0, 60, 300}) {
        SCOPED_TRACE(delayMs == 0 ? std::string("straight to the server")
                                  : "through a server " + std::to_string(delayMs) + " ms away");
        kztest::HangGuard hang("the pending invoice's note", 240);
        kzdatadc_mod::EndDatabaseLibrary();
        kztest::truncateAll();
        loadDemoRows();
        kztest::boxes().clear();
        m_server->setAnswerDelay(delayMs);
        connectThroughTheRelay(delayMs != 0);
        TwoReturns clerk;
        // The clerk logs in once the login has come up and has the keyboard.
        kztest::whenShown(kLogin, [] {
            QPointer<QWidget> login = kztest::topLevel(kLogin);
            EXPECT_TRUE(waitUntil([&] { return managed(*login) && QApplication::activeWindow() == login; }))
                << "the login did not come up active";
            kztest::retype(kztest::find(login, "edtKZVV1"), kDemoUser);
            kztest::retype(kztest::find(login, "edtKZVV2"), kDemoPassword);
            kztest::click(kztest::find(login, "Btn_enter"));
        });
        kztest::whenShown(kMenu, [&] {
            QPointer<QWidget> menu = kztest::topLevel(kMenu);
            EXPECT_TRUE(waitUntil([&] { return managed(*menu) && QApplication::activeWindow() == menu; }))
                << "the main menu did not come up active";
            kztest::boxes().showForReal(true, 15000);
            EXPECT_EQ(click(static_cast<kz::WorkPanel*>(menu.data()),
                            {QStringLiteral("Id_tdectrn07"), QStringLiteral("Emissão de NF Avulsa")}).toStdString(),
                      "");
            EXPECT_TRUE(waitUntil([&] { return !clerk.secondReached.isEmpty(); }, 20000))
                << (clerk.secondPressed ? "the second Return reached no control"
                                        : "the second Return was never pressed");
            EXPECT_EQ(clerk.secondReached.toStdString(), kInvoice.toStdString());
            // What the second Return set going is done with; the invoice and the menu are closed.
            waitUntil([] { return !QApplication::activeModalWidget() && !kz::clerksInputWaits(); }, 20000);
            kztest::settle(5);
            kztest::boxes().showForReal(false);
            if (auto* invoice = qobject_cast<kz::KzWindow*>(kztest::topLevel(kInvoice)); invoice && invoice->isLoaded())
                invoice->unload();
            kztest::settle(3);
            if (menu) press(menu, Qt::Key_Escape);
        });
        UQUORVIAWEB::KZObjDsp();
        const QStringList boxes = kztest::boxes().texts();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.first().contains(QLatin1String("PENDENTE"))) << boxes.join("\n").toStdString();
        // The invoice's "Confirmar" took it: it says the form is reserved.
        EXPECT_TRUE(boxes.size() >= 2 && boxes.at(1).contains(QStringLiteral("***ATENÇÃO***")))
            << boxes.join("\n").toStdString();
        kztest::expectNoProgramFaults();
    }
}

}  // namespace
