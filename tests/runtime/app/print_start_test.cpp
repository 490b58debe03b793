// Starting a print program: by its name, beside the running program, after the connection's work
// is committed, so that the print program never waits on a row this program holds.
#include "platform/ini/ini_file.h"
#include "runtime/app/kz_shell.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using kztest::programs;

namespace {

class PrintStart : public kztest::DbTest {
protected:
    static void SetUpTestSuite() {
        kztest::freshDatabase();
        kztest::exec("CREATE TABLE IF NOT EXISTS kzt_lock (cod integer PRIMARY KEY, nom varchar(40))");
    }
    void SetUp() override {
        kztest::DbTest::SetUp();
        kztest::exec("INSERT INTO kzt_lock VALUES (1, 'um'), (2, 'dois')");
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override {
        kzdatadc_mod::EndDatabaseLibrary();
        QDir::setCurrent(m_saved);
    }
    // This program's update of a row, not committed.
    static void updatePending(int cod, const QString& name) {
        kz::Stmt s("TEST", QStringLiteral("PS%1").arg(++s_ids));
        s.declare(true, "UPDATE kzt_lock SET nom = ? WHERE cod = ?");
        s.setText(1, name).setLong(2, cod);
        s.execute();
    }
    static QString nom(int cod) {
        return kztest::queryValue(QStringLiteral("SELECT nom FROM kzt_lock WHERE cod = %1").arg(cod));
    }
    static inline int s_ids = 0;
    QTemporaryDir m_dir;
    QString m_saved;
};

TEST_F(PrintStart, StartsByNameBesideTheProgramOnceTheWorkIsCommitted) {
    struct Case {
        const char* name;
        QStringList args;
        bool wait;
    };
    const Case cases[] = {
        {"OFRMIMP02.EXE", {}, false},
        {"OFRMIMP01", {"-x", "a b"}, true},
        {"C:\\Sistema\\OFRMIMP09.EXE", {"1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updatePending(1, c.name);
        QString seenAtStart;
        programs().started.clear();
        programs().onStart = [&](const kztest::StartedProgram&) { seenAtStart = nom(1); };
        EXPECT_TRUE(kz::StartPrintProgram(c.name, c.args, c.wait).succeeded());
        ASSERT_EQ(programs().started.size(), 1u);
        const QString file = QFileInfo(QString(c.name).replace('\\', '/')).completeBaseName();
        EXPECT_EQ(programs().started[0].program, kz_stdfu_mod::ProgramFolder() + "/" + file);
        EXPECT_EQ(programs().started[0].args, c.args);
        EXPECT_EQ(programs().started[0].wait, c.wait);
        EXPECT_EQ(seenAtStart, c.name) << "the update was committed before the start";
    }
    programs().started.clear();
    EXPECT_EQ(kz::StartPrintProgram("   ").startError, 2);
    EXPECT_TRUE(programs().started.empty());
}

// Two real processes: this program updates a row and starts a print program that updates the same
// row. Started plainly, the child finds the row held and gives up after its lock timeout; started
// through the launcher it finds the row free.
TEST_F(PrintStart, APrintProgramStartedAfterAnUncommittedUpdateFindsTheRowUnlocked) {
    kztest::useRealPrograms();
    const QString child = kz_stdfu_mod::ResolveProgram("kz_lock_child.EXE");
    ASSERT_TRUE(QFileInfo(child).isExecutable()) << child.toStdString();
    QFile::remove(child + ".INI");
    kztest::nameDatabaseIn(child + ".INI");
    const auto childSaid = [] {
        QFile out("lock_child.out");
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString("<nothing>");
    };

    updatePending(1, "mine");
    ASSERT_TRUE(kz::seams::startProgram(child, {"1", "plain", "200"}, true).succeeded());
    EXPECT_EQ(childSaid(), "103") << "without the commit the child waits on this program's lock";
    EXPECT_EQ(nom(1), "um");

    ASSERT_TRUE(kz::StartPrintProgram("kz_lock_child.EXE", {"1", "printed", "200"}, true).succeeded());
    EXPECT_EQ(childSaid(), "0");
    EXPECT_EQ(nom(1), "printed");

    // This program goes on with a new transaction.
    updatePending(2, "after");
    kz::CommitWork();
    EXPECT_EQ(nom(2), "after");
    QFile::remove(child + ".INI");
}

// The caller of a waited-for print program learns how it ended: its exit status, a crash, or a
// start that failed; a program not waited for tells nothing.
TEST_F(PrintStart, TheCallerLearnsHowThePrintProgramEnded) {
    kztest::useRealPrograms();
    struct Case {
        const char* what;
        QString program;
        QStringList args;
        bool wait;
        int startError, exitStatus;
    };
    const Case cases[] = {
        {"done", "kz_wait_child.EXE", {"0", "a.txt"}, true, 0, 0},
        {"refused", "kz_wait_child.EXE", {"0", "b.txt", "3"}, true, 0, 3},
        {"crashed", "kz_wait_child.EXE", {"0", "c.txt", "crash"}, true, 0, -1},
        {"not waited for", "kz_wait_child.EXE", {"0", "d.txt", "3"}, false, 0, 0},
        {"no such program", "NAOEXISTE.EXE", {}, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kz::ProgramRun run = kz::StartPrintProgram(c.program, c.args, c.wait);
        EXPECT_EQ(run.startError, c.startError);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.succeeded(), c.startError == 0 && c.exitStatus == 0);
    }
}

}  // namespace
