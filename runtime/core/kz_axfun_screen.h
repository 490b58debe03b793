#pragma once
// The screen part of the form helpers (KZ_AXFUN): the program-wide mouse pointer and the system
// metrics read at start-up. It lives in the core, under everything else, because the program's
// start and every procedure's end set the pointer; the window helpers of KZ_AXFUN are in
// runtime/ui/kz_axfun.h.
#include <QString>
#include <cstdint>

namespace KZ_AXFUN {

// Mouse pointers by their classic numbers.
constexpr int16_t DefaultPointer = 0;
constexpr int16_t Hourglass = 11;

// The screen's mouse pointer as it was when the program started.
extern int16_t SavedMousePointer;
// "LOGNAME", trimmed, or "GUEST" (read with the system metrics at start-up).
extern QString UserName;
// Screen metrics in pixels, read at start-up.
extern int16_t CaptionHeight, BorderWidth, BorderHeight, FrameWidth, FrameHeight, CaptionButtonHeight,
    DialogFrameWidth, DialogFrameHeight;
// Twips per screen pixel (geometry given in twips converts at 15 twips per pixel).
extern int16_t TwipsPerPixelX, TwipsPerPixelY;

// The mouse pointer has one owner, here: the program's own pointer (set by its code, and given
// back by every window that becomes active) and the busy pointer of a wait for the server make one
// pointer shown, never two stacked, so that neither can take away or leave behind the other's.
// The wait's busy pointer shows over whatever the program's pointer is while the wait lasts.
int16_t GetMousePointer();
void SetMousePointer(int16_t pointer);
// The busy pointer of a wait for the server, on or off.
void ShowWaitPointer(bool busy);

// Reads the screen metrics and the user's name into the module variables.
void ReadSystemMetrics();

}  // namespace KZ_AXFUN
