// The clerk's keys under a real window system and window manager (openbox on an X display of the
// test's own, scripts/with-wm.sh), typed with xdotool as the keyboard types them: keys typed as a
// message box comes up, before the window manager has given the box the keyboard, are still
// addressed by the window system to the window the clerk typed into, which the box blocks. They
// reach the box all the same, in their order, as they do when the box was up before they were typed.
#include "runtime/core/kz_seams.h"
#include "tests/harness/wm.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <memory>

namespace {

using namespace kztest::wm;

class BoxKeys : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (IsSkipped()) return;
        window.reset(plainWindow(QStringLiteral("panel"), QRect(40, 60, 500, 300)));
        box = new QLineEdit(window.get());
        box->setGeometry(20, 20, 200, 24);
        box->show();
        window->activateWindow();
        box->setFocus();
        ASSERT_TRUE(waitUntil([&] { return managed(*window) && QApplication::activeWindow() == window.get(); }))
            << "the window is not the active one";
        // The program's own box, shown for real.
        kztest::boxes().showForReal(true, 5000);
    }

    // The question asked, and how it was answered: "Sim", "Não", or "left up" when the clerk's keys
    // never reached it (it is closed after a while so that the test goes on).
    QString ask() {
        const int answer = kz::seams::messageBox(QStringLiteral("Confirma?"), QString(), kz::mb::YesNo);
        if (kztest::boxes().last().leftUp) return QStringLiteral("left up");
        return answer == kz::mb::Yes ? QStringLiteral("Sim") : QStringLiteral("Não");
    }

    // Waits for the box asked to be up with the keyboard.
    static void boxHasTheKeyboard() {
        waitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) &&
                              QApplication::activeWindow() == QApplication::activeModalWidget(); },
                  5000);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
};

// The keys come before the box (the program was busy, its events not read, as the clerk typed
// them after a Tab whose check reads the server), or once the box is up and has the keyboard. Tab
// moves the box's focus from "Sim" to "Não", and Return answers with the button it is on: the keys
// arrive whole and in their order, and none goes to the window behind the box.
TEST_F(BoxKeys, KeysTypedAsABoxComesUpReachTheBoxInTheirOrder) {
    for (const bool beforeTheBox : {true, false}) {
        SCOPED_TRACE(beforeTheBox ? "typed as the box comes up" : "typed once the box has the keyboard");
        box->clear();
        const QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("1"),
                               QStringLiteral("Tab"), QStringLiteral("Return")};
        if (beforeTheBox) {
            // xdotool returns once the window system has the keys; the program reads them only in
            // the box's own loop, the box shown by then.
            xdotool(keys);
        } else {
            QTimer::singleShot(0, [&] {
                boxHasTheKeyboard();
                xdotool(keys);
            });
        }
        EXPECT_EQ(ask().toStdString(), "Não");
        EXPECT_EQ(box->text().toStdString(), "") << "a key went to the window behind the box";
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    }
}

// The keys typed as the box comes up run on past the one that answers it: those after it are for
// the window behind the box, as they are when the box was up before they were typed, and reach it
// once the window manager has given it the keyboard back, none lost with the box.
TEST_F(BoxKeys, KeysTypedAfterTheOneThatAnswersABoxComingUpReachTheWindowBehindIt) {
    box->clear();
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("Tab"),
             QStringLiteral("Return"), QStringLiteral("4"), QStringLiteral("5")});
    EXPECT_EQ(ask().toStdString(), "Não");
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get() && box->text().size() >= 2; }, 10000));
    EXPECT_EQ(box->text().toStdString(), "45");
}

// The key typed right after the one that answers a box comes to the box's window when the window
// system has not heard yet that the box is gone (it closes on the answer, as the next key arrives):
// it is for the window behind the box and reaches it, never dropped with the box.
TEST_F(BoxKeys, AKeyThatComesToABoxJustClosedReachesTheWindowBehindIt) {
    box->clear();
    struct KeyAsItCloses : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && qobject_cast<QMessageBox*>(watched)) {
                const QString boxWindow = QString::number(static_cast<QWidget*>(watched)->winId());
                xdotool({QStringLiteral("key"), QStringLiteral("--window"), boxWindow, QStringLiteral("4")});
            }
            return false;
        }
    } keyAsItCloses;
    QTimer::singleShot(0, [&] {
        boxHasTheKeyboard();
        qApp->installEventFilter(&keyAsItCloses);
        xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Return")});
    });
    EXPECT_EQ(ask().toStdString(), "Não");
    qApp->removeEventFilter(&keyAsItCloses);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get() && !box->text().isEmpty(); }, 10000));
    EXPECT_EQ(box->text().toStdString(), "4");
}

}  // namespace
