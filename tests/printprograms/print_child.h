#pragma once
// A print program run as a process of its own, as the main program starts it, for the tests of
// what a run does while another station holds its rows: the stand-in kz_print_child, copied into
// the test's working folder under the program's name, runs that program with the value store of
// that folder, writes its message boxes to its output and ends with the program's exit status.
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/invoices/invoice_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace printtest {

// The stand-in under the program's name in folder, with the value-store keys, the test database
// and a short lock timeout in its INI. Returns its path.
inline QString installPrintProgram(const QString& folder, const QString& program) {
    const QString path = QDir(folder).filePath(program);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(kz_stdfu_mod::ResolveProgram(QStringLiteral("kz_print_child.EXE")), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    const QString ini = path + QStringLiteral(".INI");
    EXPECT_TRUE(kzplat::writeIniString(ini, "KZCrypt", "ValueStoreKey", invoicetest::kStoreKey));
    EXPECT_TRUE(kzplat::writeIniString(ini, "KZCrypt", "ClassKey", invoicetest::kClassKey));
    kztest::nameDatabaseIn(ini);
    EXPECT_TRUE(kzplat::writeIniString(ini, "Database", "LockTimeoutSeconds", "1"));
    return path;
}

struct ChildRun {
    int exitCode = -1;  // -1 when it did not end in time
    QString said;       // its message boxes, one a line
};

// Runs the program in the current working folder and waits for it, a minute at most; prepare
// may set its environment and what its child process does before the program runs.
inline ChildRun runPrintProgram(const QString& path, const std::function<void(QProcess&)>& prepare = {}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    if (prepare) prepare(child);
    child.start(path, {});
    ChildRun run;
    if (!child.waitForStarted(10000)) return run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
    run.said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    return run;
}

}  // namespace printtest
