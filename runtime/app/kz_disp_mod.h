#pragma once
// Program start-up, the program-wide counter of open objects and the end of the program.
#include "runtime/core/kz_registry.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace KZ_DISP_MOD {

extern int16_t OpenObjectCount;
// The status the program ends with when its last object closes: 0 unless the program's main
// object set another (a print program that did not print all it was asked to).
extern int ExitStatus;

// Adds delta to the counter; at zero runs the end sequence, which does not return.
void CountOpenObject(int16_t delta);

// Hides every window and waits, in pauses of 800 ms, until no report preview is open.
void FinalWait();

// Creates and runs an object named by text; an unknown name is reported with " Error Calling ".
void CallObjectByName(const QString& name);

// 0 closes the frame window; above 49 presses F1 in the active window; else nothing.
void CloseOrHelp(int16_t code);

// The program's main object, run by Main between +1 and -1 of the counter.
using MainObjectFn = std::function<void()>;
// The entry of a program: reads the INI, saves the mouse pointer, initialises the database
// library and runs mainObject. Its count is held until every window opened meanwhile has closed
// (the windows work on meanwhile), so the end sequence runs here, once, after the last window.
// Returns only when the end sequence did not run (it normally does).
void Main(const MainObjectFn& mainObject);

// Objects the call by name knows.
struct CallableObjects : kz::NamedRegistry<CallableObjects, void()> {};

}  // namespace KZ_DISP_MOD
