#include "runtime/core/kz_seams.h"

#include "runtime/core/kz_error.h"

#include "runtime/core/kz_stdfu_mod.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <cstdio>
#include <unistd.h>

namespace kz {
namespace {

QString& titleStore() {
    static QString title;
    return title;
}

int defaultMessageBox(const MessageBoxRequest& r) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(r.title.isEmpty() ? seams::programTitle() : r.title);
    box.setText(r.text);
    switch (mb::icon(r.style)) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { QMessageBox::StandardButton qt; int answer; };
    std::vector<B> list;
    switch (mb::buttons(r.style)) {
    case mb::OkCancel: list = {{QMessageBox::Ok, mb::Ok}, {QMessageBox::Cancel, mb::Cancel}}; break;
    case mb::AbortRetryIgnore:
        list = {{QMessageBox::Abort, mb::Abort}, {QMessageBox::Retry, mb::Retry}, {QMessageBox::Ignore, mb::Ignore}};
        break;
    case mb::YesNoCancel:
        list = {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}, {QMessageBox::Cancel, mb::Cancel}};
        break;
    case mb::YesNo: list = {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}}; break;
    case mb::RetryCancel: list = {{QMessageBox::Retry, mb::Retry}, {QMessageBox::Cancel, mb::Cancel}}; break;
    default: list = {{QMessageBox::Ok, mb::Ok}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& b : list) all |= b.qt;
    box.setStandardButtons(all);
    const int def = std::min<int>(mb::defaultButton(r.style), int(list.size()) - 1);
    box.setDefaultButton(list[def].qt);
    // Esc answers Cancel where there is one, else the only button.
    for (const auto& b : list)
        if (b.answer == mb::Cancel) box.setEscapeButton(b.qt);
    if (list.size() == 1) box.setEscapeButton(list[0].qt);
    // The window manager draws the title in the box's frame, beside its own icon and buttons: a
    // box sized to a short text alone cuts its title ("decTrn07" read as ".").
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const auto& b : list)
        if (b.qt == clicked) return b.answer;
    return list.back().answer;
}

// Starts a program as a separate process; a waiting start keeps the windows alive. The program
// comes as a full path; it is never looked up on PATH. The codes are the classic ones the callers
// know: 2 the file is not there, 5 it may not be run.
class ProcessLauncher : public ProgramLauncher {
public:
    static constexpr int FileNotFound = 2;
    static constexpr int AccessDenied = 5;

    ProgramRun start(const QString& program, const QStringList& args, bool wait) override {
        const QFileInfo file(program);
        if (program.isEmpty() || !file.isAbsolute() || !file.exists() || file.isDir()) return {FileNotFound};
        if (!file.isExecutable()) return {AccessDenied};
        if (!wait) return {QProcess::startDetached(program, args, QString()) ? 0 : FileNotFound};
        QProcess proc;
        proc.setProcessChannelMode(QProcess::ForwardedChannels);
        proc.setInputChannelMode(QProcess::ForwardedInputChannel);
        proc.start(program, args);
        if (!proc.waitForStarted(-1)) return {proc.error() == QProcess::FailedToStart ? AccessDenied : FileNotFound};
        kz_stdfu_mod::WaitForHandle([&proc] { return proc.state() == QProcess::NotRunning; },
                                    [&proc](QEventLoop& loop) {
                                        QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
                                    });
        return {0, proc.exitStatus() == QProcess::CrashExit ? -1 : proc.exitCode()};
    }
};

MessageBoxFn& boxFn() { static MessageBoxFn fn; return fn; }
ClockFn& clockFn() { static ClockFn fn; return fn; }
UrlOpenerFn& urlFn() { static UrlOpenerFn fn; return fn; }
ProgramEndFn& endFn() { static ProgramEndFn fn; return fn; }
std::shared_ptr<ProgramLauncher>& launcher() {
    static std::shared_ptr<ProgramLauncher> l;
    return l;
}

}  // namespace

EndHooks& endHooks() {
    static EndHooks h;
    return h;
}

void fatalEnd(int exitCode) {
    if (exitCode == 0) exitCode = 1;
    // The scratch file holds this run's work tables only; a failure while removing it must not
    // keep the program from ending.
    if (const auto& close = endHooks().closeScratchDatabase) {
        try {
            close();
        } catch (...) {
        }
    }
    seams::endProgram(exitCode);
}

namespace seams {

QString programTitle() {
    if (!titleStore().isEmpty()) return titleStore();
    return QCoreApplication::applicationName();
}
void setProgramTitle(const QString& title) { titleStore() = title; }

namespace {
int& boxesShown() {
    static int n = 0;
    return n;
}
}  // namespace

int messageBoxesShown() { return boxesShown(); }

int messageBox(const MessageBoxRequest& request) {
    ++boxesShown();
    return boxFn() ? boxFn()(request) : defaultMessageBox(request);
}
int messageBox(const QString& text, const QString& title, int style) {
    return messageBox(MessageBoxRequest{text, title, style});
}

QDateTime now() { return clockFn() ? clockFn()() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }

bool openUrl(const QUrl& url) { return urlFn() ? urlFn()(url) : QDesktopServices::openUrl(url); }

ProgramRun startProgram(const QString& program, const QStringList& args, bool wait) {
    return programLauncher()->start(program, args, wait);
}

void endProgram(int exitCode) {
    if (endFn()) {
        endFn()(exitCode);
        // A replacement that returns still must not let the caller go on.
        throw ProgramEnded{exitCode};
    }
    std::fflush(nullptr);
    ::_exit(exitCode);
}

void setMessageBox(MessageBoxFn fn) { boxFn() = std::move(fn); }
void setClock(ClockFn fn) { clockFn() = std::move(fn); }
void setUrlOpener(UrlOpenerFn fn) { urlFn() = std::move(fn); }
void setProgramLauncher(std::shared_ptr<ProgramLauncher> l) { launcher() = std::move(l); }
std::shared_ptr<ProgramLauncher> programLauncher() {
    if (!launcher()) launcher() = std::make_shared<ProcessLauncher>();
    return launcher();
}
void setProgramEnd(ProgramEndFn fn) { endFn() = std::move(fn); }

}  // namespace seams
}  // namespace kz
