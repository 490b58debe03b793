/*
 * Combines two requests for a pointer shape, the program's own number and the busy flag of a wait,
 * into at most one override cursor on Qt's stack. Each setter stores its half and calls
 * showPointer, which compares the shape wanted with shownShape before it touches that stack.
 * ReadSystemMetrics works apart from this and fills the module variables.
 */
#include "runtime/core/kz_axfun_screen.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyle>
#include <optional>

namespace KZ_AXFUN {

int16_t SavedMousePointer = DefaultPointer;
QString UserName;
int16_t CaptionHeight = 0, BorderWidth = 0, BorderHeight = 0, FrameWidth = 0, FrameHeight = 0,
        CaptionButtonHeight = 0, DialogFrameWidth = 0, DialogFrameHeight = 0;
int16_t TwipsPerPixelX = 15, TwipsPerPixelY = 15;

namespace {
int16_t currentPointer = DefaultPointer;
bool waitShowsBusy = false;
// The shape of the one override cursor this module keeps on the application's stack; none when it
// keeps none.
std::optional<Qt::CursorShape> shownShape;

// Shows what the program's pointer and the wait ask for together.
void showPointer() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    std::optional<Qt::CursorShape> wanted;
    if (waitShowsBusy || currentPointer == Hourglass) wanted = Qt::WaitCursor;
    else if (currentPointer != DefaultPointer) wanted = Qt::ArrowCursor;
    // With pointer 11 set during a wait, the wait's end still wants the wait cursor, so nothing
    // changes.
    if (wanted == shownShape) return;
    // One push, changes in place, then one pop: a second push would leave a cursor behind after
    // the single restore.
    if (!wanted) QGuiApplication::restoreOverrideCursor();
    else if (!shownShape) QGuiApplication::setOverrideCursor(QCursor(*wanted));
    else QGuiApplication::changeOverrideCursor(QCursor(*wanted));
    shownShape = wanted;
}
}  // namespace

int16_t GetMousePointer() { return currentPointer; }

void SetMousePointer(int16_t pointer) {
    currentPointer = pointer;
    showPointer();
}

void ShowWaitPointer(bool busy) {
    waitShowsBusy = busy;
    showPointer();
}

void ReadSystemMetrics() {
    const QString login = qEnvironmentVariable("LOGNAME").trimmed();
    UserName = login.isEmpty() ? QStringLiteral("GUEST") : login;
    TwipsPerPixelX = TwipsPerPixelY = 15;
    BorderWidth = BorderHeight = 1;
    // The style belongs to a widgets application; without one the frame and caption sizes keep
    // their earlier values.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QStyle* s = QApplication::style();
    CaptionHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_TitleBarHeight));
    CaptionButtonHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_TitleBarButtonSize));
    FrameWidth = FrameHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    DialogFrameWidth = DialogFrameHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

}  // namespace KZ_AXFUN
