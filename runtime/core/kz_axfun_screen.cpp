#include "runtime/core/kz_axfun_screen.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyle>

namespace KZ_AXFUN {

int16_t SavedMousePointer = DefaultPointer;
QString UserName;
int16_t CaptionHeight = 0, BorderWidth = 0, BorderHeight = 0, FrameWidth = 0, FrameHeight = 0,
        CaptionButtonHeight = 0, DialogFrameWidth = 0, DialogFrameHeight = 0;
int16_t TwipsPerPixelX = 15, TwipsPerPixelY = 15;

namespace {
int16_t currentPointer = DefaultPointer;
}  // namespace

int16_t GetMousePointer() { return currentPointer; }

void SetMousePointer(int16_t pointer) {
    if (pointer == currentPointer) return;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        currentPointer = pointer;
        return;
    }
    if (currentPointer != DefaultPointer) QGuiApplication::restoreOverrideCursor();
    currentPointer = pointer;
    if (pointer == Hourglass) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (pointer != DefaultPointer) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

void ReadSystemMetrics() {
    const QString login = qEnvironmentVariable("LOGNAME").trimmed();
    UserName = login.isEmpty() ? QStringLiteral("GUEST") : login;
    TwipsPerPixelX = TwipsPerPixelY = 15;
    BorderWidth = BorderHeight = 1;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QStyle* s = QApplication::style();
    CaptionHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_TitleBarHeight));
    CaptionButtonHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_TitleBarButtonSize));
    FrameWidth = FrameHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    DialogFrameWidth = DialogFrameHeight = static_cast<int16_t>(s->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

}  // namespace KZ_AXFUN
