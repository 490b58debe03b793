#pragma once
// For the tests under a real window system and window manager (openbox on an X display of the
// test's own, scripts/with-wm.sh): the window manager's view of the windows (xprop on the root
// window) and the clerk's real clicks and keys (xdotool).
#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_workpanel.h"
#include "tests/harness/kztest.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <functional>
#include <memory>

namespace kztest::wm {

// What xprop prints for a property ("" when it cannot tell).
inline QString xprop(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xprop"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

// The windows a property of type WINDOW names ("... window id # 0x400005, 0x4000ff").
inline QList<WId> windowsNamed(const QString& said) {
    QList<WId> ids;
    const int hash = said.indexOf(QLatin1Char('#'));
    if (hash < 0) return ids;
    for (const QString& id : said.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << WId(id.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// The windows the window manager shows, from the bottom up.
inline QList<WId> stacking() {
    return windowsNamed(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}
inline WId activeWindow() {
    const QList<WId> ids = windowsNamed(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    return ids.isEmpty() ? 0 : ids.first();
}

inline int placeOf(const QWidget& w) { return int(stacking().indexOf(w.winId())); }
inline bool managed(const QWidget& w) { return placeOf(w) >= 0; }

// Waits with the events running until done, 20 seconds at most.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > milliseconds) return false;
        QTest::qWait(50);
    }
    return true;
}

// Runs xdotool with those arguments and waits for it.
inline void xdotool(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }

// A click of the clerk on a point of a window (in its own coordinates). The pointer is moved there
// first, unless it is there already: xdotool waits for a move it was told to wait for, and one to
// where the pointer stands never comes.
inline void clickOn(const QWidget& w, QPoint at) {
    const QPoint screen = w.mapToGlobal(at);
    if (QCursor::pos() != screen)
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screen.x()), QString::number(screen.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The object name of the control that has the focus once the window is the active one with the
// focus in it, as the window manager's activation leaves it ("nothing" when it has none within
// five seconds).
inline QString focusOnceActive(const QWidget& window) {
    const auto focused = [&window] {
        QWidget* w = QApplication::focusWidget();
        return QApplication::activeWindow() == &window && w && w->window() == &window ? w : nullptr;
    };
    waitUntil([&] { return focused() != nullptr; }, 5000);
    QWidget* w = focused();
    return w ? w->objectName() : QStringLiteral("nothing");
}

// Waits for the panel to close after the clerk's click or key that closes it; one that stays open
// fails the test and is closed, so that its modal wait ends.
inline void expectClosed(kz::WorkPanel& panel) {
    if (waitUntil([&] { return !panel.isShown(); }, 5000)) return;
    ADD_FAILURE() << panel.objectName().toStdString() << " stayed open";
    panel.RequestClose();
}

// Why the tests cannot run here ("" when they can).
inline QString whyItCannotRun() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return QStringLiteral("no X display");
    for (const char* tool : {"xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return QStringLiteral("no ") + tool;
    if (!xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains(QLatin1Char('#')))
        return QStringLiteral("no window manager");
    return {};
}

// A plain window of the program, shown.
inline QWidget* plainWindow(const QString& title, const QRect& geometry) {
    auto* w = new QWidget;
    w->setWindowTitle(title);
    w->setGeometry(geometry);
    w->show();
    return w;
}

// A test under the window manager: skipped, saying why, where there is none; the main menu's count
// of open windows held meanwhile, so that no unload ends the program. A fixture built on it goes
// on with its own set-up only when the test is not skipped (IsSkipped()).
class WindowManagerTest : public ::testing::Test {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        if (const QString why = whyItCannotRun(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString() << ": run it with scripts/with-wm.sh";
    }
};

// The caller: a plain window shown and made the active one, which a modal window opened from it
// disables and is owned by. Fails the test when the window manager does not make it active.
inline std::unique_ptr<QWidget> activeCaller() {
    std::unique_ptr<QWidget> caller(plainWindow(QStringLiteral("caller"), QRect(40, 60, 700, 600)));
    caller->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return managed(*caller) && QApplication::activeWindow() == caller.get(); }))
        << "the caller is not the active window";
    return caller;
}

// The actions the window manager allows on a window, as it lists them on the window ("RESIZE",
// "MAXIMIZE_HORZ", "MINIMIZE", ...).
inline QStringList allowedActions(const QWidget& w) {
    const QString said = xprop({QStringLiteral("-id"), QString::number(w.winId()), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    QStringList out;
    for (QString action : said.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        action = action.trimmed();
        action.remove(QStringLiteral("_NET_WM_ACTION_"));
        out << action;
    }
    return out;
}

}  // namespace kztest::wm
