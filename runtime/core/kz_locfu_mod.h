#pragma once
// The one object error handler every window trap hands its errors to.
#include "runtime/core/kz_error.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace KZ_LOCFU_MOD {

extern int16_t ErrorNumber;  // kept for the handler; never cleared by it
extern QString ErrorText;    // kept for one handling; cleared after it

// Handles the current error (null: none is current, the kept number is handled). Returns the
// number handled; outCode is that number too, 0 for no error, and -10 (result -11) for an error
// to be ignored. Error 1060 is shown and ends the program.
int16_t HandleObjectError(int16_t& outCode, const kz::KzError* current = nullptr);

// A message box with the prompt and buttons and no title of its own.
void ShowMessage(const QString& prompt, int buttons);

// Runs BeforeEnd and ends the program at once, as a failure (kz::fatalEnd: non-zero status, the
// scratch file deleted, nothing committed).
[[noreturn]] void EndProgram();
extern std::function<void()> BeforeEnd;

}  // namespace KZ_LOCFU_MOD

namespace kz {

// The error trap of a window event: runs body; an error raised inside it goes to the object
// error handler. Returns the handler's out code: 0 when body finished, -10 when the error was
// one to ignore, else the error number (the event was abandoned).
int16_t trap(const std::function<void()>& body);

}  // namespace kz
