/*
 * Builds the paths of the program's INI and sibling programs, and runs the waits that keep windows
 * alive. ProgramIniFile and ResolveProgram ask ProgramFolder() anew at each call, so a folder set
 * later takes effect at once; ReadIniValue uses its caller's directory but the same program name.
 * Both waits process events while a kz::EventWait stands.
 */
#include "runtime/core/kz_stdfu_mod.h"

#include "platform/ini/ini_file.h"
#include "runtime/core/kz_inputhold.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace kz_stdfu_mod {

QString GraphPath;
QString SqlText;

namespace {
QString& programFolderSet() {
    static QString folder;
    return folder;
}
}  // namespace

QString ProgramFolder() {
    const QString& set = programFolderSet();
    return set.isEmpty() ? QCoreApplication::applicationDirPath() : set;
}

void SetProgramFolder(const QString& folder) {
    // Stops at one character, so the root "/" survives; "/opt/kz//" becomes "/opt/kz".
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
    programFolderSet() = f;
}

QString ProgramName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().trimmed(); }

QString ProgramIniFile() { return ProgramFolder() + QLatin1Char('/') + ProgramName() + QStringLiteral(".INI"); }

QString ResolveProgram(const QString& name) {
    // Backslashes become "/" first, as QFileInfo splits only on "/" here: "C:\KZ\Ofrm.exe" gives
    // "Ofrm.exe", then "Ofrm", its case kept.
    QString file = QFileInfo(QString(name.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (file.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive)) file.chop(4);
    if (file.isEmpty()) return {};
    return ProgramFolder() + QLatin1Char('/') + file;
}

bool ProgramExists(const QString& name) {
    const QString path = ResolveProgram(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString ReadIniValue(const QString& directory, const QString& key) {
    QString dir = directory;
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    const QString file = dir + ProgramName() + QStringLiteral(".INI");
    QString value = kzplat::readIniString(file, QStringLiteral("KZFiles"), key, dir, 2047);
    // The cut comes before the closing "/" is added, which would otherwise stand behind the NUL
    // and be lost with it.
    const int nul = value.indexOf(QChar(0));
    if (nul >= 0) value.truncate(nul);
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!value.endsWith(QLatin1Char('/'))) value += QLatin1Char('/');
    return value;
}

void WaitForHandle(const std::function<bool()>& isSignalled, const std::function<void(QEventLoop&)>& connect) {
    // The window waited for takes its input; while work holds the input, the other windows' is
    // held for its end.
    {
        kz::EventWait wait;
        // A loop may quit before the signal is there, so each round tests again with a fresh loop
        // and connection.
        while (!isSignalled()) {
            QEventLoop loop;
            QTimer poll;
            if (connect) {
                connect(loop);
            } else {
                QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    if (isSignalled()) loop.quit();
                });
                poll.start(1);
            }
            // The signal may have come between the test above and the connecting; its quit would
            // be missed and exec() could block forever.
            if (isSignalled()) break;
            loop.exec();
        }
    }
    // Runs after the block has destroyed the EventWait, even when no waiting was needed.
    kz::handlePendingEvents();
}

void Pause(int ms) {
    if (ms <= 0) return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    // A thread without an event dispatcher returns at once, without sleeping.
    if (!dispatcher) return;
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    // One blocking round: it returns when the timer fires or any other event arrives. While work
    // holds the input, the clerk's is held for its end.
    kz::EventWait wait;
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace kz_stdfu_mod
