#include "runtime/core/kz_seams.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"

#include "runtime/core/kz_stdfu_mod.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace kz {
namespace {

QString& titleStore() {
    static QString title;
    return title;
}

// The room the window manager's frame takes from a title bar beside the title: its icon at the
// left, its minimise, maximise and close buttons at the right, and the margins between them.
// openbox with its default theme takes 108 px there: the narrowest window whose title bar shows a
// title whole is that much wider than the title's letters.
constexpr int TitleBarRoomBesideTheTitle = 108;

// A message box at least as wide as its title needs in the window manager's title bar. The box
// sizes itself to its text and buttons each time it is shown or laid out again, and with a short
// text would cut its title ("decTrn07" read as "."). An empty row as wide as the title needs is
// kept in its layout, so that it takes that width itself, before it is mapped, and the window
// manager frames it once at its final size: a box widened after it is mapped is framed twice, and
// for a moment shows its title cut. Where the box caps its own width below that (a title longer
// than a box may be on a small screen), it is widened afterwards, each time.
//
// Only the figures the box works out from its layout count, never the size the window system last
// told it: that may be a size from before the box's own (a configure that crossed it, the box made
// at a small default size first), and a box fixed from it would stand cut, its text and buttons in
// part. Once the box has sized itself, it stands at that size again whatever it was told.
class TitledMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void setVisible(bool visible) override {
        if (!visible) windowAboutToClose(this);
        QMessageBox::setVisible(visible);
    }

protected:
    bool event(QEvent* event) override {
        const bool showOrLayout = event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest;
        if (showOrLayout) keepTitleRoom();
        const bool handled = QMessageBox::event(event);
        if (showOrLayout && isVisible()) standAtItsOwnSize();
        return handled;
    }

private:
    QPointer<QLayout> roomIn;  // the layout the title's row was put in; the box builds new ones
    QSpacerItem* room = nullptr;

    int titleWidth() const {
        // Window managers draw titles in bold, in the desktop's font for window titles.
        QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        titleFont.setBold(true);
        const int needed = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + TitleBarRoomBesideTheTitle;
        return screen() ? std::min(needed, screen()->availableGeometry().width()) : needed;
    }

    // The box, visible, has just fixed its size from its layout (its minimum and maximum sizes).
    void standAtItsOwnSize() {
        QSize own = minimumSize();
        if (own.isEmpty() || own != maximumSize()) return;
        if (own.width() < titleWidth()) {
            own.setWidth(titleWidth());
            setFixedWidth(own.width());
        }
        if (size() != own) resize(own);
    }

    void keepTitleRoom() {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid) return;
        const QMargins margins = grid->contentsMargins();
        const int width = std::max(0, titleWidth() - margins.left() - margins.right());
        if (roomIn != grid) {
            room = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            grid->addItem(room, grid->rowCount(), 0, 1, -1);
            roomIn = grid;
        } else if (room->sizeHint().width() != width) {
            room->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            grid->invalidate();
        }
    }
};

int defaultMessageBox(const MessageBoxRequest& r) {
    TitledMessageBox box(windowForABox());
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
// What the run has asked for so far: boxes shown, ends of the program.
int boxesShown = 0;
int endsAsked = 0;
}  // namespace

int messageBoxesShown() { return boxesShown; }

int showMessageBox(const MessageBoxRequest& request) { return defaultMessageBox(request); }

int messageBox(const MessageBoxRequest& request) {
    ++boxesShown;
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

int programEndsAsked() { return endsAsked; }

void endProgram(int exitCode) {
    ++endsAsked;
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
