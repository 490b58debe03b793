#pragma once
// Program and document start: starts the system's other programs (waiting for them with the
// windows alive, or not) and opens documents and web addresses with the desktop's own programs.
// Programs named by the system ("OFRMIMP02.EXE") live beside the running program, without ".EXE";
// they are never looked up on PATH or in the working folder, and inherit the working folder.
#include "runtime/core/kz_seams.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class clsKZShell {
public:
    // Opens the folder in the desktop's file manager. Errors are ignored; always 0.
    int32_t KZExploreFolder(const QString& folder, intptr_t window = 0);
    // Opens a web address (text starting with "HTTP", any case) without a check, or an existing
    // file with its associated program. -1, opening nothing, when the file does not exist.
    int32_t KZOpenDoc(const QString& fileOrAddress, intptr_t window = 0);
    // A modal flag that is a non-zero number starts the command line and returns when the program
    // has ended (KZShellModal); otherwise the text is opened and the call returns at once: a
    // program of the system is started, a web address or document is opened. Always 0.
    int32_t KZShellApp(const QString& commandLine, const QString& modalFlag, intptr_t window = 0);
    // This desktop has no print verb: the file is opened with its associated program, from which
    // it is printed. Errors are ignored; always 0.
    int32_t KZPrintDoc(const QString& file, intptr_t window = 0);
    // Starts the program of the command line (program name, then arguments) and waits, the windows
    // processing their events, until it has ended: 0. A program that cannot be started returns its
    // error code at once (2 no such file, 5 not allowed to run).
    int32_t KZShellModal(const QString& commandLine);
};

namespace kz {

// Starts a print program of the system by its name ("OFRMIMP02.EXE": the file "OFRMIMP02" beside
// the running program). The connection's work is committed first: the print program updates rows
// this program may hold (a write, a FOR UPDATE read), and it must never wait on them. With wait
// it returns when the program has ended, the windows handling their events meanwhile, with the
// program's exit status: anything but 0 means the print program did not do all it was asked (it
// told the user what). A program that cannot start gives its error (2 no such file, 5 not allowed
// to run).
ProgramRun StartPrintProgram(const QString& name, const QStringList& args = {}, bool wait = false);

// Opens a page of the system's help in the desktop's browser: the HTML file of that topic
// ("HLP_WfrmWkp04.htm"), shipped beside the programs. False, opening nothing, when the page is not
// there.
bool OpenHelpTopic(const QString& topic);

}  // namespace kz
