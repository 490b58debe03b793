/*
 * Turns file names, addresses and command lines into either a desktop open or a program start,
 * both handed to kz::seams. Names may carry backslashes, which become "/" before the file system
 * sees them. Program names go through ResolveProgram first, and arguments are passed as a list.
 */
#include "runtime/app/kz_shell.h"

#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_stmt.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int FileNotFound = 2;

QString slashes(QString s) { return s.replace(QLatin1Char('\\'), QLatin1Char('/')); }

bool isWebAddress(const QString& text) {
    // A scheme of two letters or more ("C:" is a drive, not a scheme).
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

// A relative name is resolved against the working folder, since a file URL needs a full path.
QUrl localFile(const QString& name) { return QUrl::fromLocalFile(QFileInfo(slashes(name)).absoluteFilePath()); }

// A folder does not count as a file.
bool isFile(const QString& name) {
    const QFileInfo fi(slashes(name));
    return !name.isEmpty() && fi.exists() && fi.isFile();
}

}  // namespace

int32_t clsKZShell::KZExploreFolder(const QString& folder, intptr_t) {
    kz::seams::openUrl(localFile(folder));
    return 0;
}

int32_t clsKZShell::KZOpenDoc(const QString& fileOrAddress, intptr_t) {
    const QString text = fileOrAddress.trimmed();
    if (text.left(4).toUpper() == QLatin1String("HTTP")) {
        kz::seams::openUrl(QUrl(text));
        return 0;
    }
    if (!isFile(text)) return -1;
    kz::seams::openUrl(localFile(text));
    return 0;
}

int32_t clsKZShell::KZShellApp(const QString& commandLine, const QString& modalFlag, intptr_t) {
    bool isNumber = false;
    // Blank or non-numeric flags count as not modal: " 1 " waits, "0" and "" do not.
    const double flag = modalFlag.trimmed().toDouble(&isNumber);
    if (isNumber && flag != 0) {
        KZShellModal(commandLine);
        return 0;
    }
    const QString text = commandLine.trimmed();
    if (text.isEmpty()) return 0;
    if (isWebAddress(text)) {
        kz::seams::openUrl(QUrl(text));
        return 0;
    }
    QStringList words = QProcess::splitCommand(text);
    const QString first = words.isEmpty() ? QString() : words.takeFirst();
    const QString program = kz_stdfu_mod::ResolveProgram(first);
    // A name ending in ".EXE" is always taken as a program; any other must have no "/" and resolve
    // to an executable file, else the text is tried as a document.
    const bool namesProgram = first.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive) ||
                              (!first.contains(QLatin1Char('/')) && QFileInfo(program).isExecutable() &&
                               QFileInfo(program).isFile());
    if (namesProgram) {
        kz::seams::startProgram(program, words, false);
        return 0;
    }
    // Tests the whole text, not its first word, so an unquoted "My letter.pdf" still opens.
    if (isFile(text)) kz::seams::openUrl(localFile(text));
    return 0;
}

int32_t clsKZShell::KZPrintDoc(const QString& file, intptr_t) {
    if (isFile(file.trimmed())) kz::seams::openUrl(localFile(file.trimmed()));
    return 0;
}

int32_t clsKZShell::KZShellModal(const QString& commandLine) {
    QStringList words = QProcess::splitCommand(commandLine.trimmed());
    if (words.isEmpty()) return FileNotFound;
    const QString program = kz_stdfu_mod::ResolveProgram(words.takeFirst());
    if (program.isEmpty()) return FileNotFound;
    // Gives the start error only; the program's own exit status is not passed on.
    return kz::seams::startProgram(program, words, true).startError;
}

kz::ProgramRun kz::StartPrintProgram(const QString& name, const QStringList& args, bool wait) {
    const QString program = kz_stdfu_mod::ResolveProgram(name);
    // Checked before the commit, so a missing program leaves the caller's transaction open.
    if (program.isEmpty()) return {FileNotFound};
    CommitWork();
    return seams::startProgram(program, args, wait);
}

bool kz::OpenHelpTopic(const QString& topic) {
    // Keeps only the last part of the path: "help\a.htm" becomes "a.htm", so the page always comes
    // from the program folder.
    const QString name = QFileInfo(slashes(topic.trimmed())).fileName();
    if (name.isEmpty()) return false;
    const QString page = kz_stdfu_mod::ProgramFolder() + QLatin1Char('/') + name;
    if (!isFile(page)) return false;
    seams::openUrl(QUrl::fromLocalFile(page));
    return true;
}
