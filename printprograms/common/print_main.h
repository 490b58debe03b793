#pragma once
// The shared start of every print program: the application object, the runtime's entry, and the
// program's print class in place of a main menu window.
#include <QString>
#include <functional>

namespace kzprint {

// Runs the print program named programName; printJob is its print class's work.
int runPrintProgram(int argc, char** argv, const QString& programName, const std::function<void()>& printJob);

}  // namespace kzprint
