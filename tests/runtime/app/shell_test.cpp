/*
 * Checks how the shell calls turn a program name, a document or a web address into a started
 * program, an opened URL or a result code. Each test works in a fresh temporary folder made the
 * current one, so relative names resolve there while programs are looked for beside the running
 * program. The earlier tests read back what the harness recorded in programs() and openedUrls(),
 * lists they clear where a count must start again. The tests that call useRealPrograms() first
 * start real processes and judge them by result, elapsed time and the files left in the folder.
 */
#include "runtime/core/kz_seams.h"
#include "runtime/app/kz_shell.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using kztest::programs;

namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    // The working folder belongs to the whole process, so it is put back before m_dir is destroyed
    // and its folder removed.
    void TearDown() override { QDir::setCurrent(m_saved); }
    static QString bin(const QString& name) { return kz_stdfu_mod::ProgramFolder() + "/" + name; }
    QTemporaryDir m_dir;
    QString m_saved;
    clsKZShell shell;
};

TEST_F(Shell, ProgramsAreFoundBesideTheRunningProgramWithoutExe) {
    struct Case { QString name, path; };
    const Case cases[] = {
        {"OFRMIMP02.EXE", bin("OFRMIMP02")},
        {"ofrmimp02.exe", bin("ofrmimp02")},
        {"  OAVLIMP01.Exe ", bin("OAVLIMP01")},
        {"OFRMIMP09", bin("OFRMIMP09")},
        {"some/folder/OFRMIMP01.EXE", bin("OFRMIMP01")},
        {"C:\\Sistema\\OFRMIMP03.EXE", bin("OFRMIMP03")},
        {"", ""},
        {".EXE", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kz_stdfu_mod::ResolveProgram(c.name), c.path) << c.name.toStdString();
    EXPECT_TRUE(kz_stdfu_mod::ProgramExists("OFRMIMP01.EXE"));
    EXPECT_FALSE(kz_stdfu_mod::ProgramExists("OFRMIMP99.EXE"));
    // A file of that name in the working folder is not the program.
    QFile(m_dir.filePath("OFRMIMP99")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(kz_stdfu_mod::ProgramExists("OFRMIMP99.EXE"));
}

TEST_F(Shell, ShellAppWaitsOrNotByItsFlagAndOpensAddresses) {
    struct Case { QString flag; bool wait; };
    // The flag asks for a wait when the whole text is a number other than zero: " 1 " and "2.5"
    // wait, while "1x" and "sim" count as no wait.
    const Case cases[] = {{"1", true}, {" 1 ", true}, {"-1", true}, {"2.5", true}, {"0", false}, {"", false}, {"sim", false}, {"1x", false}};
    for (const auto& c : cases) {
        programs().started.clear();
        EXPECT_EQ(shell.KZShellApp("OFRMIMP01.EXE", c.flag, 0), 0);
        ASSERT_EQ(programs().started.size(), 1u) << c.flag.toStdString();
        EXPECT_EQ(programs().started[0].program, bin("OFRMIMP01"));
        EXPECT_EQ(programs().started[0].wait, c.wait) << c.flag.toStdString();
    }
    // Web addresses open in the browser and start nothing.
    programs().started.clear();
    EXPECT_EQ(shell.KZShellApp("https://www.example.gov.br/consulta?cnpj=1", "0", 0), 0);
    // The list is not cleared before this, so a size of 1 also shows that the starts in the loop
    // opened nothing.
    ASSERT_EQ(kztest::openedUrls().size(), 1);
    EXPECT_EQ(kztest::openedUrls()[0].toString(), "https://www.example.gov.br/consulta?cnpj=1");
    EXPECT_TRUE(programs().started.empty());
    // A program that cannot start: the result is still 0 and the caller goes on.
    programs().result = 2;
    EXPECT_EQ(shell.KZShellApp("OFRMIMP07.EXE", "1", 0), 0);
    // The same failed start that KZShellApp hides behind 0 comes back from KZShellModal as its
    // error code.
    EXPECT_EQ(shell.KZShellModal("OFRMIMP07.EXE"), 2);
    // Arguments after the program's name go to it.
    programs().result = 0;
    programs().started.clear();
    EXPECT_EQ(shell.KZShellModal("OFRMIMP09.EXE 10 \"two words\""), 0);
    // The quotes hold the second argument together and are removed from it; splitting at each
    // space would give three arguments.
    EXPECT_EQ(programs().started[0].args, (QStringList{"10", "two words"}));
    // An empty text starts and opens nothing.
    programs().started.clear();
    kztest::openedUrls().clear();
    EXPECT_EQ(shell.KZShellApp("", "0", 0), 0);
    // The recorded result is 0 by now, so this 2 comes from KZShellModal itself, without a start
    // being tried.
    EXPECT_EQ(shell.KZShellModal("  "), 2);
    EXPECT_TRUE(programs().started.empty());
    EXPECT_TRUE(kztest::openedUrls().empty());
}

TEST_F(Shell, DocumentsOpenOnlyWhenTheyExist) {
    QFile doc(m_dir.filePath("relatorio.pdf"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    QDir().mkdir("pasta");
    EXPECT_EQ(shell.KZOpenDoc("nao_existe.pdf", 0), -1);
    EXPECT_EQ(shell.KZOpenDoc("pasta", 0), -1) << "a folder is not a document";
    EXPECT_TRUE(kztest::openedUrls().isEmpty());
    EXPECT_EQ(shell.KZOpenDoc("relatorio.pdf", 0), 0);
    EXPECT_EQ(shell.KZOpenDoc(".\\relatorio.pdf", 0), 0);
    EXPECT_EQ(shell.KZOpenDoc("Http://example.org/x", 0), 0);
    EXPECT_EQ(shell.KZShellApp("relatorio.pdf", "0", 0), 0);
    EXPECT_EQ(shell.KZPrintDoc("relatorio.pdf", 0), 0);
    EXPECT_EQ(shell.KZExploreFolder(m_dir.path(), 0), 0);
    const QUrl file = QUrl::fromLocalFile(m_dir.filePath("relatorio.pdf"));
    // One entry for each successful call, in call order: relative and backslash names become the
    // full file URL, and printing opens the document just as KZOpenDoc does.
    EXPECT_EQ(kztest::openedUrls(), (QList<QUrl>{file, file, QUrl("Http://example.org/x"), file, file,
                                                 QUrl::fromLocalFile(m_dir.path())}));
    EXPECT_TRUE(programs().started.empty());
}

// A real child: the wait lasts as long as the child, the window's events run meanwhile, and the
// child works in this program's working folder.
TEST_F(Shell, ShellModalWaitsForARealChildWithTheWindowsAlive) {
    kztest::useRealPrograms();
    QPushButton button("Outro");
    button.show();
    int clicks = 0, ticks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    // Set up before the blocking call below, so the click can arrive only if that call runs events
    // while it waits.
    kztest::whenIdle([&] { kztest::click(&button); }, 100);

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(shell.KZShellApp("kz_wait_child.EXE 600 marca.txt", "1", 0), 0);
    const qint64 waited = t.elapsed();
    EXPECT_GE(waited, 600);
    EXPECT_TRUE(QFileInfo::exists("marca.txt")) << "the child inherits the working folder";
    EXPECT_EQ(clicks, 1) << "the button worked while the child ran";
    // A 20 ms timer could fire about 30 times in 600 ms; asking for 10 leaves room for a slow
    // machine.
    EXPECT_GE(ticks, 10);

    // A child that ends with an error code is a finished run all the same.
    EXPECT_EQ(shell.KZShellModal("kz_wait_child.EXE 0 outra.txt 7"), 0);
    EXPECT_TRUE(QFileInfo::exists("outra.txt"));
}

TEST_F(Shell, ProgramsThatCannotStartReturnAtOnce) {
    kztest::useRealPrograms();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(shell.KZShellModal("NAOEXISTE.EXE"), 2);
    EXPECT_EQ(shell.KZShellApp("NAOEXISTE.EXE", "1", 0), 0);
    // The limit covers both calls, so a wait flag of "1" must not cause a wait when there is no
    // child.
    EXPECT_LT(t.elapsed(), 1000);
    // Not on PATH, not in the working folder: only beside this program.
    EXPECT_EQ(shell.KZShellModal("sh.EXE -c true"), 2);
    QFile local(m_dir.filePath("kz_local"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("#!/bin/sh\ntouch ran\n");
    local.close();
    // With the execute right given, only the file's place can make the start fail.
    local.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(shell.KZShellModal("kz_local.EXE"), 2);
    EXPECT_FALSE(QFileInfo::exists("ran"));
    // A file that may not be run.
    local.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Called directly with the full path, because the shell calls do not look in this folder.
    // Waiting or not, the missing execute right is reported as 5.
    EXPECT_EQ(kz::seams::startProgram(local.fileName(), {}, true).startError, 5);
    EXPECT_EQ(kz::seams::startProgram(local.fileName(), {}, false).startError, 5);
}

TEST_F(Shell, ANonWaitingStartReturnsBeforeTheChildEnds) {
    kztest::useRealPrograms();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(shell.KZShellApp("kz_wait_child.EXE 400 solta.txt", "0", 0), 0);
    // 300 is below the child's 400, so a call that waited for the child would fail here.
    EXPECT_LT(t.elapsed(), 300);
    EXPECT_FALSE(QFileInfo::exists("solta.txt"));
    while (!QFileInfo::exists("solta.txt") && t.elapsed() < 10000) kztest::settle(1);
    // Waiting for the file also keeps the temporary folder in place until the child has written to
    // it.
    EXPECT_TRUE(QFileInfo::exists("solta.txt"));
}

}  // namespace
