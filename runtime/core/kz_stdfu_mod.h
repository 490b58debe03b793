#pragma once
// Standard functions of the runtime: INI reading, the program's own folder and name, and the
// two waits the user interface rests on. The number, text and date functions are in
// runtime/text (kz_stdfu_format, kz_stdfu_dates, kz_stdfu_misc), the scratch database's in
// runtime/db/kz_scratch.h.
#include <QString>
#include <functional>

class QEventLoop;

namespace kz_stdfu_mod {

// The picture folder, always ending in "/"; set by Main from the INI.
extern QString GraphPath;
// The SQL text of the statement being declared (kept for the look of the declaration code).
extern QString SqlText;

// The running program's folder (no trailing "/") and file name without extension.
QString ProgramFolder();
QString ProgramName();
// Makes folder the program's folder: its INI, the programs it starts and the files it finds
// beside itself are then taken from there (a test program runs the system's programs from a
// folder of its own, never touching the INI files beside the installed ones). An empty folder
// gives the program its own folder back.
void SetProgramFolder(const QString& folder);
// The running program's INI file: its folder, "/", its name, ".INI".
QString ProgramIniFile();
// The file that a program name of the system ("OFRMIMP02.EXE") stands for: the running program's
// folder, the name's file part with a trailing ".EXE" (any case) dropped. "" for an empty name.
QString ResolveProgram(const QString& name);
// Whether that file exists: the existence check the callers make before a start.
bool ProgramExists(const QString& name);

// The value of key in section "KZFiles" of the program's INI file in directory; the directory
// itself when the file, section or key is missing. The result always ends in "/".
QString ReadIniValue(const QString& directory, const QString& key);

// Waits until isSignalled() is true, processing window events meanwhile. connect (optional)
// ties the object that signals to the loop's quit, so the wait wakes at once; without it the
// wait polls every millisecond. Nested waits end inner first. While work holds the clerk's input
// (kz_inputhold.h), only the windows shown since it began take input meanwhile; the others' is
// held for its end.
void WaitForHandle(const std::function<bool()>& isSignalled,
                   const std::function<void(QEventLoop&)>& connect = {});

// Waits up to ms milliseconds, returning early when an event arrives for the thread (while work
// holds the clerk's input, what is given meanwhile is held for its end).
void Pause(int ms);

}  // namespace kz_stdfu_mod

