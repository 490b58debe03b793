#include "runtime/app/kz_disp_mod.h"

#include "platform/files/small_file.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_scratch.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace KZ_DISP_MOD {

int16_t OpenObjectCount = 0;
int ExitStatus = 0;

namespace {
// The wait of Main for the windows its main object left open: woken when the last of them closes.
QPointer<QEventLoop> windowsLeftWait;
}  // namespace

void FinalWait() {
    // Report previews stay on the screen: the wait below is for the user to close them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->property("kzReportPreview").toBool()) w->hide();
    const auto& hooks = kz::endHooks();
    kz_stdfu_mod::Pause(800);
    kz::handlePendingEvents();
    // The previews take the clerk's input while the program waits for them: an event loop of the
    // wait's own reads it, as a window's would.
    const auto previewsClosed = [&hooks] { return !hooks.openPreviews || hooks.openPreviews() <= 0; };
    if (previewsClosed()) return;
    kz_stdfu_mod::WaitForHandle(previewsClosed, [&previewsClosed](QEventLoop& loop) {
        auto* poll = new QTimer(&loop);
        QObject::connect(poll, &QTimer::timeout, &loop, [&loop, &previewsClosed] {
            if (previewsClosed()) loop.quit();
        });
        poll->start(800);
    });
}

void CountOpenObject(int16_t delta) {
    OpenObjectCount = static_cast<int16_t>(OpenObjectCount + delta);
    if (OpenObjectCount <= 1 && windowsLeftWait) windowsLeftWait->quit();
    if (OpenObjectCount != 0) return;
    const auto& hooks = kz::endHooks();
    if (hooks.closeScratchDatabase) hooks.closeScratchDatabase();
    if (hooks.endDatabaseLibrary) hooks.endDatabaseLibrary();
    FinalWait();
    kz::seams::endProgram(ExitStatus);
}

void CallObjectByName(const QString& name) {
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::Hourglass);
    if (const auto* fn = CallableObjects::find(name)) {
        (*fn)();
        return;
    }
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
    kz::seams::messageBox(QStringLiteral(" Error Calling ") + name, QString(), kz::mb::OkOnly);
}

void CloseOrHelp(int16_t code) {
    if (code == 0) {
        if (const auto& close = kz::endHooks().closeFrameWindow) close();
    } else if (code > 49) {
        if (QWidget* w = QApplication::activeWindow()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &press);
            QCoreApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &release);
        }
    }
}

void Main(const MainObjectFn& mainObject) {
    // An INI that is no settings file (a folder, a FIFO, a file far larger than any INI) is never
    // read: the program says so and stops before anything else reads it.
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    if (const QString refusal = kzplat::smallFileRefusal(ini); !refusal.isEmpty()) {
        kz::seams::messageBox(
            QStringLiteral("O programa não pode ser iniciado: o arquivo de configuração %1 %2.").arg(ini, refusal),
            QString(), kz::mb::OkOnly | kz::mb::Critical);
        kz::seams::endProgram(1);
    }
    // Without its keys a program could neither hand values over nor read them: stop at once.
    KZCryptS::RequireKeys();
    // A lock wait of 0 would wait for a held row without limit: refused before anything runs.
    kzcsgral_MOD::RequireDatabaseSettings();
    // Scratch files of programs killed outright would otherwise pile up in the temporary folder.
    kz_stdfu_mod::RemoveStaleScratchFiles();
    kz_stdfu_mod::GraphPath = kz_stdfu_mod::ReadIniValue(kz_stdfu_mod::ProgramFolder(), QStringLiteral("GraphPath"));
    KZ_AXFUN::ReadSystemMetrics();
    KZ_AXFUN::SavedMousePointer = KZ_AXFUN::GetMousePointer();
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::Hourglass);
    kzcsgral_MOD::InitDatabaseLibrary();
    CountOpenObject(1);
    mainObject();
    // The windows opened from the main object that do not hold it waiting (an invoice, a register
    // beside the main menu) go on after it has closed, with what was typed in them: the program
    // keeps its count, its connection and its scratch database until the last of them has closed
    // too, and only then ends.
    kz_stdfu_mod::WaitForHandle([] { return OpenObjectCount <= 1; },
                                [](QEventLoop& loop) { windowsLeftWait = &loop; });
    CountOpenObject(-1);
}

}  // namespace KZ_DISP_MOD
