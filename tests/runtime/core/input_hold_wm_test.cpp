// The clerk's keys under a real window system and window manager (openbox on an X display of the
// test's own, scripts/with-wm.sh), typed with xdotool as the keyboard types them: keys typed as a
// message box comes up, before the window manager has given the box the keyboard, are still
// addressed by the window system to the window the clerk typed into, which the box blocks. They
// reach the box all the same, in their order, as they do when the box was up before they were typed.
#include "runtime/core/kz_inputhold_internal.h"
#include "runtime/core/kz_seams.h"
#include "tests/harness/wm.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using namespace kztest::wm;

constexpr xcb_keysym_t XK_4 = 0x34;
constexpr xcb_keysym_t XK_Return = 0xff0d;

xcb_connection_t* programsConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The key of the keyboard that types the symbol (0 for none).
xcb_keycode_t keycodeOf(xcb_keysym_t keysym) {
    xcb_connection_t* c = programsConnection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t code = 0;
    for (int k = 0; k < count && !code; ++k)
        for (int n = 0; n < map->keysyms_per_keycode && !code; ++n)
            if (syms[k * map->keysyms_per_keycode + n] == keysym) code = xcb_keycode_t(setup->min_keycode + k);
    std::free(map);
    return code;
}

// A key pressed and released on the keyboard now, from within the program (no process started in
// between): the window system gives it to the window with the keyboard at that moment, as it gives
// a key the clerk types.
void pressNow(xcb_keysym_t keysym) {
    const xcb_keycode_t code = keycodeOf(keysym);
    if (!code) return;
    xcb_connection_t* c = programsConnection();
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

// Another program on the display, with a window of its own that the clerk turns to: it takes the
// keyboard from the program's windows, and it gives one of them a key, as the window system gives
// a window the key typed into it before the keyboard moved.
class AnotherProgram {
public:
    AnotherProgram() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection)) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Left alone by the window manager, so that only the program itself moves the keyboard.
        const uint32_t unmanaged = 1;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 900, 700, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &unmanaged);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~AnotherProgram() { xcb_disconnect(m_connection); }
    AnotherProgram(const AnotherProgram&) = delete;
    AnotherProgram& operator=(const AnotherProgram&) = delete;

    bool ok() const { return !xcb_connection_has_error(m_connection) && m_window != 0; }

    // The clerk turns to this program's window: the keyboard goes there.
    void takesTheKeyboard() {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // A key pressed and released, given to a window of the program as the window system gives it.
    void keyTo(const QWidget& window, xcb_keycode_t code) {
        for (const uint8_t kind : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t key{};
            key.response_type = kind;
            key.detail = code;
            key.time = XCB_CURRENT_TIME;
            key.root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
            key.event = xcb_window_t(window.winId());
            key.same_screen = 1;
            xcb_send_event(m_connection, false, key.event, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&key));
        }
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

// The keys that reach the program sent (by another program, or by the program to itself), not
// typed: how many, while it lives.
struct KeysSent : QAbstractNativeEventFilter {
    int count = 0;
    KeysSent() { qApp->installNativeEventFilter(this); }
    ~KeysSent() override { qApp->removeNativeEventFilter(this); }
    KeysSent(const KeysSent&) = delete;
    KeysSent& operator=(const KeysSent&) = delete;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if ((event->response_type & 0x80) && (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)) ++count;
        return false;
    }
};

// The processor time the program has used so far, in milliseconds.
double processorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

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

    // The question answered by the clerk's Tab and Return once it has the keyboard, a key given as
    // the box closes (asItCloses, from the box's Hide): what reached the window behind the box.
    QString keyAsTheBoxCloses(std::function<void(QWidget* closing)> asItCloses) {
        box->clear();
        struct AsItCloses : QObject {
            std::function<void(QWidget*)> act;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Hide && qobject_cast<QMessageBox*>(watched))
                    act(static_cast<QWidget*>(watched));
                return false;
            }
        } closes;
        closes.act = std::move(asItCloses);
        QTimer::singleShot(0, [&] {
            boxHasTheKeyboard();
            qApp->installEventFilter(&closes);
            xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Return")});
        });
        EXPECT_EQ(ask().toStdString(), "Não");
        qApp->removeEventFilter(&closes);
        EXPECT_TRUE(waitUntil(
            [&] { return QApplication::activeWindow() == window.get() && !box->text().isEmpty(); }, 10000));
        return box->text();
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
        const QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"),
                               QStringLiteral("1"),   QStringLiteral("Tab"),     QStringLiteral("Return")};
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
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("1"),
             QStringLiteral("Tab"), QStringLiteral("Return"), QStringLiteral("4"), QStringLiteral("5")});
    EXPECT_EQ(ask().toStdString(), "Não");
    EXPECT_TRUE(waitUntil(
        [&] { return QApplication::activeWindow() == window.get() && box->text().size() >= 2; }, 10000));
    EXPECT_EQ(box->text().toStdString(), "45");
}

// The key typed right after the one that answers a box comes to the box's window when the window
// system has not heard yet that the box is gone (it closes on the answer, as the next key arrives):
// it is for the window behind the box and reaches it, never dropped with the box.
TEST_F(BoxKeys, AKeyThatComesToABoxJustClosedReachesTheWindowBehindIt) {
    const QString reached = keyAsTheBoxCloses([](QWidget* closing) {
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), QString::number(closing->winId()),
                 QStringLiteral("4")});
    });
    EXPECT_EQ(reached.toStdString(), "4");
}

// The key typed as a box closes on the answer before it, once the window system has taken the
// keyboard from the box and before the window manager has given it to another window (the pointer
// over no window of the program): it goes to the window with the keyboard then, which is the one
// behind the box, never none, and it reaches that window.
TEST_F(BoxKeys, AKeyTypedAsABoxClosesReachesTheWindowBehindIt) {
    // The clerk's pointer rests where no window of the program is.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    xdotool({QStringLiteral("mousemove"), QString::number(screen.right() - 2), QString::number(screen.bottom() - 2)});
    const QString reached = keyAsTheBoxCloses([](QWidget*) {
        // The window manager is kept from acting meanwhile (it would give the keyboard to another
        // window in its own time): the key comes at once.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_grab_server(x11->connection());
        pressNow(XK_4);
        xcb_ungrab_server(x11->connection());
        xcb_flush(x11->connection());
    });
    EXPECT_EQ(reached.toStdString(), "4");
}

// The window system gives the window behind a box the keyboard back as the box closes, and the
// toolkit misses the focus event that says so (seen on a loaded machine): the window shows no focus
// and the keys typed after the answer wait for it. The program finds the keyboard back with that
// window and the window takes it, shows its focus and takes the key, within the wait for the
// keyboard; for every box, not only the first the program shows (the second comes after the wait
// of the first has passed).
TEST_F(BoxKeys, TheWindowBehindABoxTakesTheKeyboardBackWhenTheToolkitMissesItsFocusEvent) {
    // Drops the window system's focus events for the window behind the box once the box closes.
    struct MissesTheFocus : QObject, QAbstractNativeEventFilter {
        xcb_window_t behind = XCB_WINDOW_NONE;
        bool missing = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && qobject_cast<QMessageBox*>(watched)) missing = true;
            return false;
        }
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
            if (!missing || type != "xcb_generic_event_t") return false;
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            return (event->response_type & 0x7f) == XCB_FOCUS_IN &&
                   reinterpret_cast<const xcb_focus_in_event_t*>(event)->event == behind;
        }
    } misses;
    misses.behind = xcb_window_t(window->winId());
    for (const int boxNumber : {1, 2}) {
        SCOPED_TRACE(boxNumber == 1 ? "the first box" : "a box after the wait of the one before has passed");
        if (boxNumber == 2) {
            QElapsedTimer pause;
            pause.start();
            waitUntil([&] { return pause.elapsed() > kz::hold::KeyboardGuardMs + 500; },
                      kz::hold::KeyboardGuardMs + 2000);
        }
        box->clear();
        misses.missing = false;
        qApp->installEventFilter(&misses);
        qApp->installNativeEventFilter(&misses);
        QTimer::singleShot(0, [&] {
            boxHasTheKeyboard();
            xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Return"), QStringLiteral("4")});
        });
        EXPECT_EQ(ask().toStdString(), "Não");
        // Well within the wait for the keyboard, past which a key goes on without it.
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get() && box->hasFocus(); }, 1500))
            << "the window behind the box did not take the keyboard back";
        EXPECT_TRUE(waitUntil([&] { return !box->text().isEmpty(); }, 1500));
        EXPECT_EQ(box->text().toStdString(), "4");
        qApp->removeNativeEventFilter(&misses);
        qApp->removeEventFilter(&misses);
    }
}

// A key the window system gives the window a message box has just blocked, while no window of the
// program has the keyboard (the clerk turned to another program's window as the box came up, and
// the window manager has not given the box the keyboard): it waits, at no cost, sent nowhere, until
// a window of the program has the keyboard (the box, which it then answers), or, should none get it,
// until the guard of a wait for the keyboard has passed: it then goes to the box once.
TEST_F(BoxKeys, AKeyTakenForABoxWaitsAtNoCostWhileNoWindowOfTheProgramHasTheKeyboard) {
    const xcb_keycode_t returnKey = keycodeOf(XK_Return);
    ASSERT_NE(returnKey, 0);
    kztest::boxes().showForReal(true, kz::hold::KeyboardGuardMs + 10000);
    for (const bool keyboardComesBack : {true, false}) {
        SCOPED_TRACE(keyboardComesBack ? "the box gets the keyboard" : "no window of the program gets the keyboard");
        AnotherProgram other;
        ASSERT_TRUE(other.ok());
        KeysSent sent;
        int sentWhileWaiting = -1;
        double processorWhileWaiting = -1;
        bool answeredWhileWaiting = false;
        QTimer::singleShot(0, [&] {
            boxHasTheKeyboard();
            QPointer<QWidget> asked = QApplication::activeModalWidget();
            other.takesTheKeyboard();
            waitUntil([] { return QGuiApplication::focusWindow() == nullptr; }, 5000);
            other.keyTo(*window, returnKey);
            // The program waits well within the guard.
            const double processorBefore = processorMs();
            QElapsedTimer waited;
            waited.start();
            waitUntil([&] { return waited.elapsed() >= 1500; }, 3000);
            processorWhileWaiting = processorMs() - processorBefore;
            sentWhileWaiting = sent.count;
            answeredWhileWaiting = !asked;
            if (keyboardComesBack && asked) {
                xcb_set_input_focus(programsConnection(), XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(asked->winId()),
                                    XCB_CURRENT_TIME);
                xcb_flush(programsConnection());
            }
        });
        QElapsedTimer answeredIn;
        answeredIn.start();
        EXPECT_EQ(ask().toStdString(), "Sim");
        // The two sent by the other program (the press and the release) and, at most, the same
        // two sent again by the program once.
        EXPECT_EQ(sentWhileWaiting, 2) << "the key was sent again while no window had the keyboard";
        EXPECT_FALSE(answeredWhileWaiting) << "the key went on before a window had the keyboard or the guard passed";
        EXPECT_LT(processorWhileWaiting, 500) << "the program worked while the key waited";
        EXPECT_LE(sent.count, 4);
        if (!keyboardComesBack) {
            EXPECT_GE(answeredIn.elapsed(), kz::hold::KeyboardGuardMs);
        }
        EXPECT_EQ(box->text().toStdString(), "");
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    }
}

}  // namespace
