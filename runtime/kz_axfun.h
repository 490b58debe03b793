#pragma once
// Form and control helpers: module variables and the screen's mouse pointer.
#include <cstdint>

namespace KZ_AXFUN {

// Mouse pointers by their classic numbers.
constexpr int16_t DefaultPointer = 0;
constexpr int16_t Hourglass = 11;

// The screen's mouse pointer as it was when the program started.
extern int16_t SavedMousePointer;

int16_t GetMousePointer();
void SetMousePointer(int16_t pointer);

// Reads the screen metrics the form helpers size windows with.
void ReadSystemMetrics();

}  // namespace KZ_AXFUN
