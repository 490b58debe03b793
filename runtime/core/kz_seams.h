#pragma once
// The points where the program touches the outside world: message boxes, the clock, starting
// other programs, opening web pages and documents, and the end of the program. Production code
// calls these functions only; tests replace the implementations with scripted ones.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace kz {

// Message box styles and answers, with the classic numeric values that the windows combine
// (buttons + icon + default button).
namespace mb {
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
inline int buttons(int style) { return style & 0x0F; }
inline int icon(int style) { return style & 0x70; }
inline int defaultButton(int style) { return (style & 0x300) >> 8; }  // 0-based
}  // namespace mb

struct MessageBoxRequest {
    QString text;
    QString title;  // empty: the program's own title
    int style = 0;  // mb:: buttons + icon + default button
};

using MessageBoxFn = std::function<int(const MessageBoxRequest&)>;
using ClockFn = std::function<QDateTime()>;
using UrlOpenerFn = std::function<bool(const QUrl&)>;
using ProgramEndFn = std::function<void(int exitCode)>;

// What became of a program that was started.
struct ProgramRun {
    int startError = 0;  // 0: it started; else it did not: 2 no such file, 5 not allowed to run
    int exitStatus = 0;  // of a program waited for: 0 when it did what it was asked; -1 when it crashed
    bool succeeded() const { return startError == 0 && exitStatus == 0; }
};

// A program started by another: the launcher resolves nothing, it gets the full path.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts the program. With wait = true it returns only after the program has ended, keeping
    // the windows alive, with the program's exit status.
    virtual ProgramRun start(const QString& program, const QStringList& args, bool wait) = 0;
};

// What the end sequence (KZ_DISP_MOD::CountOpenObject) runs of the modules that came into use;
// each sets its hook when it does, so the end reaches down to them without depending on them.
struct EndHooks {
    std::function<void()> closeScratchDatabase;   // close and delete the scratch database
    std::function<void()> endDatabaseLibrary;     // end the central database library
    std::function<int()> openPreviews;            // number of report previews still open
    std::function<void()> closeFrameWindow;       // unload the frame window (CloseOrHelp 0)
};
EndHooks& endHooks();

// Ends the program after a failure it cannot go on from (a database failure, missing keys, an error
// before the login): closes and deletes the run's scratch database and exits with a non-zero
// status. Nothing is committed: the connection to the central database goes with the process and
// the server rolls its open transaction back. No window is unloaded. Does not return.
[[noreturn]] void fatalEnd(int exitCode = 1);

namespace seams {
// Shows a message box and returns the answer (mb::Ok, mb::Yes, ...).
int messageBox(const QString& text, const QString& title = {}, int style = mb::OkOnly);
int messageBox(const MessageBoxRequest& request);
// The program's own message box, shown for real: what messageBox shows when no replacement is set.
int showMessageBox(const MessageBoxRequest& request);
// How many message boxes were shown in this run (a window tells by it whether a step spoke).
int messageBoxesShown();
// The title a box without a title of its own shows: the program's name.
QString programTitle();
void setProgramTitle(const QString& title);

QDateTime now();
QDate today();

bool openUrl(const QUrl& url);
ProgramRun startProgram(const QString& program, const QStringList& args, bool wait);

// Ends the program at once with the given code. Does not return.
[[noreturn]] void endProgram(int exitCode = 0);
// How many times this run asked for its end: once, unless a replacement (a test's) carried the
// ends out without ending the process.
int programEndsAsked();

// Replacements; an empty function restores the default.
void setMessageBox(MessageBoxFn fn);
void setClock(ClockFn fn);
void setUrlOpener(UrlOpenerFn fn);
void setProgramLauncher(std::shared_ptr<ProgramLauncher> launcher);
std::shared_ptr<ProgramLauncher> programLauncher();
void setProgramEnd(ProgramEndFn fn);
}  // namespace seams

}  // namespace kz
