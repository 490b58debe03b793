#include "runtime/core/kz_axfun_screen.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/ui/kz_window.h"
#include "runtime/ui/wkzabout.h"
#include "platform/files/exclusive_file.h"
#include "platform/ini/ini_file.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"
#include "tests/harness/unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kztest::boxes;

// ---- a user switch that fails ------------------------------------------------------------------
// This program defines setresuid over the system's, so that a test can make the switch to the
// clerk's user fail as a system that refuses it would; every other call goes to the system's.
namespace {
bool g_refuseUserSwitch = false;
}  // namespace

extern "C" int setresuid(uid_t real, uid_t effective, uid_t saved) {
    using SetResUid = int (*)(uid_t, uid_t, uid_t);
    static const auto system = reinterpret_cast<SetResUid>(::dlsym(RTLD_NEXT, "setresuid"));
    if (g_refuseUserSwitch) {
        errno = EPERM;
        return -1;
    }
    return system(real, effective, saved);
}

namespace {

// A switch to the clerk's user that fails after the group was switched leaves this process as it
// was: the tests after it read and write as root, group and all, not with nobody's group.
TEST(ClerksUser, ASwitchThatFailsLeavesNothingSwitched) {
    if (!kztest::runningAsRoot()) GTEST_SKIP() << "only a process of root switches its user";
    const gid_t group = ::getegid();
    {
        g_refuseUserSwitch = true;
        kztest::AsNobody clerk;
        g_refuseUserSwitch = false;
        EXPECT_FALSE(clerk.ok());
        EXPECT_EQ(::geteuid(), 0u);
        EXPECT_EQ(::getegid(), group) << "the group stayed switched";
    }
    EXPECT_EQ(::getegid(), group) << "the group stayed switched";
    // What a failure left is put back here, not left to the tests after.
    if (::getegid() != group) {
        ASSERT_EQ(::setresgid(gid_t(-1), group, gid_t(-1)), 0);
    }
}

void writeIni(const QString& dir, const QString& body) {
    QFile f(dir + "/" + kz_stdfu_mod::ProgramName() + ".INI");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body.toUtf8());
}

TEST(ReadIniValue, FolderAndValueRules) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    // Missing file: the folder itself, with its trailing separator.
    EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir, "GraphPath"), dir + "/");
    EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir + "/", "GraphPath"), dir + "/");

    struct Case { const char* body; QString expected; };
    const Case cases[] = {
        {"[KZFiles]\nGraphPath=/srv/pics\n", "/srv/pics/"},
        {"[KZFiles]\nGraphPath=/srv/pics/\n", "/srv/pics/"},
        {"[kzfiles]\ngraphpath = C:\\pics\\imagens\n", "C:/pics/imagens/"},
        {"[KZFiles]\nGraphPath=\n", "/"},
        {"[Other]\nGraphPath=/srv/pics\n", dir + "/"},
        {"[KZFiles]\nOther=1\n", dir + "/"},
    };
    for (const auto& c : cases) {
        writeIni(dir, c.body);
        EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir, "GraphPath"), c.expected) << c.body;
    }
    // A value longer than the reading buffer is cut at 2047 characters, then gets its separator.
    writeIni(dir, "[KZFiles]\nGraphPath=" + QString(3000, 'x') + "\n");
    EXPECT_EQ(kz_stdfu_mod::ReadIniValue(dir, "GraphPath"), QString(2047, 'x') + "/");
}

TEST(OpenObjectCounter, EndSequenceRunsAtZeroInOrderAndEndsTheProgram) {
    QStringList order;
    auto& h = kz::endHooks();
    const auto saved = h;
    h.closeScratchDatabase = [&] { order << "scratch"; };
    h.endDatabaseLibrary = [&] { order << "library"; };
    h.openPreviews = [&] { order << "preview?"; return 0; };
    KZ_DISP_MOD::OpenObjectCount = 0;
    KZ_DISP_MOD::CountOpenObject(1);
    KZ_DISP_MOD::CountOpenObject(1);
    KZ_DISP_MOD::CountOpenObject(-1);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_PROGRAM_ENDS(KZ_DISP_MOD::CountOpenObject(-1));
    EXPECT_EQ(order, (QStringList{"scratch", "library", "preview?"}));
    h = saved;
    KZ_DISP_MOD::OpenObjectCount = 0;
}

TEST(OpenObjectCounter, FinalWaitHidesWindowsAndWaitsWhileAPreviewIsOpen) {
    auto& h = kz::endHooks();
    const auto saved = h;
    QWidget w;
    w.show();
    int asks = 0, answeredOpen = 0;
    h.openPreviews = [&] {
        ++asks;
        const int open = asks < 3 ? 1 : 0;  // the preview closes after two checks
        answeredOpen += open;
        return open;
    };
    KZ_DISP_MOD::FinalWait();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(answeredOpen, 2) << "the wait ended while a preview was open";
    EXPECT_GE(asks, 3);
    h = saved;
}

// The previews left on the screen are the clerk's to read and close while the program waits for
// them: what the clerk types or clicks there is theirs at once, not held for after the wait.
TEST(OpenObjectCounter, APreviewLeftOpenTakesTheClerksInputWhileTheProgramWaitsForIt) {
    auto& h = kz::endHooks();
    const auto saved = h;
    QWidget preview;
    preview.setProperty("kzReportPreview", true);
    auto* page = new QLineEdit(&preview);
    preview.show();
    kztest::focus(page);
    h.openPreviews = [&] { return page->text() == QLatin1String("fim") ? 0 : 1; };
    QTimer::singleShot(50, &preview, [&] { QTest::keyClicks(page, QStringLiteral("fim")); });
    kztest::HangGuard hang("the program's last wait for a preview the clerk typed into", 20);
    KZ_DISP_MOD::FinalWait();
    EXPECT_EQ(page->text(), QStringLiteral("fim"));
    EXPECT_TRUE(preview.isVisible());
    h = saved;
}

// A window the main object opened beside it outlives the main object: the program goes on with it
// and ends once, when it closes, with the status the main object set (a print program's that did
// not print all it was asked). The About window, which does not count, keeps nothing alive.
TEST(OpenObjectCounter, MainEndsOnceWithItsStatusWhenTheLastWindowItsObjectOpenedCloses) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    writeIni(kz_stdfu_mod::ProgramFolder(), "[KZCrypt]\nValueStoreKey=0f1e2d3c4b5a69788796a5b4c3d2e1f0\n"
                                            "ClassKey=A1B2C3D4E5F60718293A4B5C6D7E8F90\n");
    KZ_DISP_MOD::OpenObjectCount = 0;
    QStringList seen;
    kz::seams::setProgramEnd([&](int status) {
        seen << QStringLiteral("end %1").arg(status);
        throw kz::ProgramEnded{status};
    });
    QObject testBody;  // what is still to run when the test ends goes with it
    try {
        KZ_DISP_MOD::Main([&] {
            KZ_DISP_MOD::ExitStatus = 1;
            WKZABOUT::KZObjDsp();
            auto* left = new kz::KzWindow;
            left->displayModeless();
            QTimer::singleShot(0, &testBody, [&, left] {
                // The About window is on the screen as the last counted window closes.
                const bool aboutShown = WKZABOUT::current() && WKZABOUT::current()->isVisible();
                seen << QStringLiteral("main object returned, %1 open, About %2")
                            .arg(KZ_DISP_MOD::OpenObjectCount)
                            .arg(aboutShown ? "shown" : "not shown");
                left->close();
            });
        });
        seen << "Main returned";
    } catch (const kz::ProgramEnded&) {
    }
    EXPECT_EQ(seen, (QStringList{"main object returned, 2 open, About shown", "end 1"}));
    KZ_DISP_MOD::ExitStatus = 0;
    KZ_DISP_MOD::OpenObjectCount = 0;
    if (WKZABOUT* about = WKZABOUT::current()) about->close();
    QFile::remove(ini);
    KZCryptS::ClearKeys();
}

// A lock wait of 0 (or anything that rounds to no wait) waits for a held row without limit, so the
// program refuses to start with it and says which setting is wrong and why, in Portuguese; so does
// a statement wait that would end the program before a lock wait could say the row is in use. A
// wait is a whole number of seconds up to a day: anything else is refused as well, never taken for
// the default, and the message quotes the settings as they are written.
TEST(ProgramStart, WaitSettingsThatAreNotWholeSecondsFromOneToADayAreRefusedBeforeAnythingRuns) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    struct Case {
        const char* lock;       // LockTimeoutSeconds, nullptr for none
        const char* statement;  // StatementTimeoutSeconds, nullptr for none
        const char* refusal;    // why the message says the program cannot start, nullptr when it starts
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr},
        {"5", "120", nullptr},
        {"1", nullptr, nullptr},
        {"2", "3", nullptr},
        {"007", nullptr, nullptr},
        {"5", "86400", nullptr},
        // No wait at all, or less than a second.
        {"0", nullptr, "LockTimeoutSeconds é 0, e a espera deve ser de pelo menos 1 segundo (0 esperaria sem limite)"},
        {"-3", nullptr, "LockTimeoutSeconds é -3, e a espera deve ser de pelo menos 1 segundo (0 esperaria sem limite)"},
        {nullptr, "0",
         "StatementTimeoutSeconds é 0, e a espera deve ser de pelo menos 1 segundo (0 esperaria sem limite)"},
        // Not a whole number of seconds: refused with the text as written, not read as the default.
        {"0.4", nullptr, "LockTimeoutSeconds é \"0.4\", que não é um número inteiro de segundos"},
        {"0.0004", "120", "LockTimeoutSeconds é \"0.0004\", que não é um número inteiro de segundos"},
        {"5", "0.5", "StatementTimeoutSeconds é \"0.5\", que não é um número inteiro de segundos"},
        {"2.5", "3", "LockTimeoutSeconds é \"2.5\", que não é um número inteiro de segundos"},
        {"cinco", nullptr, "LockTimeoutSeconds é \"cinco\", que não é um número inteiro de segundos"},
        {"", nullptr, "LockTimeoutSeconds é \"\", que não é um número inteiro de segundos"},
        {"nan", nullptr, "LockTimeoutSeconds é \"nan\", que não é um número inteiro de segundos"},
        {"inf", nullptr, "LockTimeoutSeconds é \"inf\", que não é um número inteiro de segundos"},
        {"5", "1,5", "StatementTimeoutSeconds é \"1,5\", que não é um número inteiro de segundos"},
        {"5", "1e3", "StatementTimeoutSeconds é \"1e3\", que não é um número inteiro de segundos"},
        {"5", "0x10", "StatementTimeoutSeconds é \"0x10\", que não é um número inteiro de segundos"},
        // Beyond a day.
        {"5", "86401", "StatementTimeoutSeconds é \"86401\", mais que um dia (86400 segundos)"},
        {"200", "99999999999", "StatementTimeoutSeconds é \"99999999999\", mais que um dia (86400 segundos)"},
        {"100000", "200000", "LockTimeoutSeconds é \"100000\", mais que um dia (86400 segundos)"},
        // The statement wait not longer than the lock wait: each as written, or the default when it
        // is not there.
        {"5", "5", "StatementTimeoutSeconds (5 segundos) deve ser maior que LockTimeoutSeconds (5 segundos)"},
        {"200", "100", "StatementTimeoutSeconds (100 segundos) deve ser maior que LockTimeoutSeconds (200 segundos)"},
        {"200", nullptr, "StatementTimeoutSeconds (120 segundos) deve ser maior que LockTimeoutSeconds (200 segundos)"},
        {"007", "+7", "StatementTimeoutSeconds (+7 segundos) deve ser maior que LockTimeoutSeconds (007 segundos)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock ? c.lock : "-") + " / " + (c.statement ? c.statement : "-"));
        QFile::remove(ini);
        QString body = "[KZCrypt]\nValueStoreKey=0f1e2d3c4b5a69788796a5b4c3d2e1f0\n"
                       "ClassKey=A1B2C3D4E5F60718293A4B5C6D7E8F90\n[Database]\n";
        if (c.lock) body += QStringLiteral("LockTimeoutSeconds=%1\n").arg(c.lock);
        if (c.statement) body += QStringLiteral("StatementTimeoutSeconds=%1\n").arg(c.statement);
        writeIni(kz_stdfu_mod::ProgramFolder(), body);
        boxes().clear();
        bool ran = false;
        int exitCode = -1;
        try {
            KZ_DISP_MOD::Main([&] { ran = true; });
        } catch (const kz::ProgramEnded& e) {
            exitCode = e.exitCode;
        }
        KZ_DISP_MOD::OpenObjectCount = 0;
        if (c.refusal) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(exitCode, 1);
            ASSERT_EQ(boxes().boxes().size(), 1u);
            const QString told = QStringLiteral("O programa não pode ser iniciado: na seção [Database] de %1, %2.")
                                     .arg(ini, QString::fromUtf8(c.refusal));
            EXPECT_EQ(boxes().last().text, told);
            EXPECT_EQ(boxes().last().icon(), kz::mb::Critical);
        } else {
            EXPECT_TRUE(ran);
            EXPECT_EQ(exitCode, 0);
            EXPECT_TRUE(boxes().boxes().empty());
        }
    }
    QFile::remove(ini);
    KZCryptS::ClearKeys();
}

// The connection reads the waits as the start check does: a wait the check takes is the one the
// connection gets, and a wait it refuses (a fraction, an exponent, 0) is no wait at all, so a
// caller that connects without a program start gets the default for it. Waits set in
// milliseconds stand for the INI's while set.
TEST(ProgramStart, TheConnectionReadsTheWaitsAsTheStartCheckDoes) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    struct Case {
        const char* lock;       // LockTimeoutSeconds, nullptr for none
        const char* statement;  // StatementTimeoutSeconds, nullptr for none
        bool starts;
        int32_t lockMs;
        int32_t statementMs;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, 5000, 120000},
        {"7", "90", true, 7000, 90000},
        {" 007 ", "+30", true, 7000, 30000},
        {"0.3", nullptr, false, 5000, 120000},
        {"2.5", "3", false, 5000, 3000},
        {"1e1", nullptr, false, 5000, 120000},
        {"0", nullptr, false, 5000, 120000},
        {"5", "1.5", false, 5000, 120000},
        {"5", "86401", false, 5000, 120000},
        // Each a wait of its own, refused together.
        {"200", "100", false, 200000, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock ? c.lock : "-") + " / " + (c.statement ? c.statement : "-"));
        QString body = "[Database]\n";
        if (c.lock) body += QStringLiteral("LockTimeoutSeconds=%1\n").arg(c.lock);
        if (c.statement) body += QStringLiteral("StatementTimeoutSeconds=%1\n").arg(c.statement);
        writeIni(kz_stdfu_mod::ProgramFolder(), body);
        boxes().clear();
        bool started = true;
        try {
            kzcsgral_MOD::RequireDatabaseSettings();
        } catch (const kz::ProgramEnded&) {
            started = false;
        }
        EXPECT_EQ(started, c.starts);
        EXPECT_EQ(kzcsgral_MOD::LockTimeoutSetting(), c.lockMs);
        EXPECT_EQ(kzcsgral_MOD::StatementTimeoutSetting(), c.statementMs);
    }
    writeIni(kz_stdfu_mod::ProgramFolder(), "[Database]\nLockTimeoutSeconds=7\nStatementTimeoutSeconds=90\n");
    kzcsgral_MOD::SetLockTimeoutMs(300);
    kzcsgral_MOD::SetStatementTimeoutMs(1500);
    EXPECT_EQ(kzcsgral_MOD::LockTimeoutSetting(), 300);
    EXPECT_EQ(kzcsgral_MOD::StatementTimeoutSetting(), 1500);
    kzcsgral_MOD::SetLockTimeoutMs(std::nullopt);
    kzcsgral_MOD::SetStatementTimeoutMs(std::nullopt);
    EXPECT_EQ(kzcsgral_MOD::LockTimeoutSetting(), 7000);
    EXPECT_EQ(kzcsgral_MOD::StatementTimeoutSetting(), 90000);
    QFile::remove(ini);
}

// A program's INI that is no settings file (a FIFO, a folder, a file larger than any INI), that
// the clerk's user cannot read or that is a link to nothing stops the program at once with a
// message that says so: never an open that waits for a writer, never gigabytes read, never a
// start without the settings the link stands for. An INI of 1 MB is still read.
TEST(ProgramStart, AnIniThatIsNotARegularFileOfAtMostOneMegabyteStopsTheProgramAtOnce) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    const QByteArray body = "[KZCrypt]\nValueStoreKey=0f1e2d3c4b5a69788796a5b4c3d2e1f0\n"
                            "ClassKey=A1B2C3D4E5F60718293A4B5C6D7E8F90\n";
    constexpr qint64 OneMegabyte = 1024 * 1024;
    const auto clear = [&] {
        ::unlink(QFile::encodeName(ini).constData());
        ::rmdir(QFile::encodeName(ini).constData());
    };
    struct Case {
        const char* what;
        std::function<bool()> make;
        QString says;             // "" when the program starts
        bool asTheClerk = false;  // started by an unprivileged user (no file mode keeps root out)
    };
    const Case cases[] = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0; }, "não é um arquivo comum"},
        {"folder", [&] { return QDir().mkdir(ini); }, "não é um arquivo comum"},
        {"link to a device", [&] { return QFile::link("/dev/null", ini); }, "não é um arquivo comum"},
        {"1 MB and a byte", [&] { return kztest::makeFileOfSize(ini, body, OneMegabyte + 1); }, "tem mais de 1 MB"},
        {"1 MB", [&] { return kztest::makeFileOfSize(ini, body, OneMegabyte); }, ""},
        {"write-only",
         [&] {
             return kztest::makeFileOfSize(ini, body, body.size()) &&
                    ::chmod(QFile::encodeName(ini).constData(), S_IWUSR) == 0;
         },
         "não pode ser lido (" + kzplat::systemErrorText(EACCES) + ")", true},
        {"link to a share not mounted",
         [&] { return QFile::link(QFileInfo(ini).absolutePath() + "/share-not-mounted/PROGRAM.INI", ini); },
         "é um link que não leva a lugar nenhum (" + kzplat::systemErrorText(ENOENT) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        ASSERT_TRUE(c.make());
        boxes().clear();
        bool ran = false;
        int exitCode = -1;
        {
            kztest::HangGuard guard(c.what);
            std::optional<kztest::AsNobody> clerk;
            if (c.asTheClerk) clerk.emplace();
            ASSERT_TRUE(!clerk || clerk->ok());
            try {
                KZ_DISP_MOD::Main([&] { ran = true; });
            } catch (const kz::ProgramEnded& e) {
                exitCode = e.exitCode;
            }
        }
        KZ_DISP_MOD::OpenObjectCount = 0;
        KZCryptS::ClearKeys();
        if (c.says.isEmpty()) {
            EXPECT_TRUE(ran);
            EXPECT_TRUE(boxes().boxes().empty());
            continue;
        }
        EXPECT_FALSE(ran);
        EXPECT_EQ(exitCode, 1);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        const QString told =
            QStringLiteral("O programa não pode ser iniciado: o arquivo de configuração %1 %2.").arg(ini, c.says);
        EXPECT_EQ(boxes().last().text, told);
    }
    clear();
}

// Every reader and writer of settings files takes a file that is not a regular file of at most
// 1 MB (a link to nothing included) for none: a read gives the default at once, a write writes
// nothing and says it failed.
TEST(IniFiles, AFileThatIsNotARegularFileOfAtMostOneMegabyteIsNeitherReadNorWritten) {
    QTemporaryDir tmp;
    const QString file = tmp.filePath("SETTINGS.INI");
    const QByteArray body = "[Printer]\nName=pdf:/tmp/out.pdf\n";
    constexpr qint64 OneMegabyte = 1024 * 1024;
    struct Case {
        const char* what;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; }},
        {"folder", [&] { return QDir().mkdir(file); }},
        {"1 MB and a byte", [&] { return kztest::makeFileOfSize(file, body, OneMegabyte + 1); }},
        {"link to a share not mounted",  // the share's mount point is there, empty
         [&] { return QDir().mkdir(tmp.filePath("share")) && QFile::link(tmp.filePath("share/SETTINGS.INI"), file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        const QFileInfo before(file);
        {
            kztest::HangGuard guard(c.what);
            EXPECT_EQ(kzplat::readIniString(file, "Printer", "Name", "none"), "none");
            EXPECT_FALSE(kzplat::writeIniString(file, "Printer", "Copies", "2"));
        }
        const QFileInfo after(file);
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.size(), before.size());
        ::unlink(QFile::encodeName(file).constData());
        ::rmdir(QFile::encodeName(file).constData());
    }
    // 1 MB is read and written; no file at all reads as the default and is written anew.
    ASSERT_TRUE(kztest::makeFileOfSize(file, body, OneMegabyte));
    EXPECT_EQ(kzplat::readIniString(file, "Printer", "Name", "none"), "pdf:/tmp/out.pdf");
    QFile::remove(file);
    EXPECT_EQ(kzplat::readIniString(file, "Printer", "Name", "none"), "none");
    EXPECT_TRUE(kzplat::writeIniString(file, "Printer", "Copies", "2"));
    EXPECT_EQ(kzplat::readIniString(file, "Printer", "Copies", "1"), "2");
}

// A settings file that is there but could not be read (here: one its reader may write and not
// read) is never written over: the write writes nothing and says it failed, and every key stays.
// The reader runs as a process of its own under an unprivileged user when the test runs as root,
// whom no file mode keeps from reading.
TEST(IniFiles, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    QTemporaryDir tmp;
    const QString file = tmp.filePath("KZPRN.INI");
    const QByteArray body = "[Printer]\nName=pdf:/tmp/out.pdf\nPaperSize=9\nOrientation=2\nCopies=3\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    constexpr uid_t Nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(tmp.path()).constData(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Nobody, Nobody), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), S_IWUSR), 0);
    enum Outcome { Refused = 10, Written, ReadAnyway, NoUser };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                     ::setresuid(Nobody, Nobody, Nobody) != 0))
            ::_exit(NoUser);
        if (kzplat::readIniString(file, "Printer", "Name", "none") != QLatin1String("none")) ::_exit(ReadAnyway);
        ::_exit(kzplat::writeIniString(file, "Printer", "Copies", "1") ? Written : Refused);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), Refused);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), S_IRUSR | S_IWUSR), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8(body));
}

TEST(CallObjectByName, KnownNamesRunUnknownNamesAreReported) {
    int runs = 0;
    KZ_DISP_MOD::CallableObjects::add("PTESTPRC", [&] { ++runs; });
    KZ_DISP_MOD::CallObjectByName("PTESTPRC");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(boxes().boxes().empty());

    KZ_AXFUN::SavedMousePointer = KZ_AXFUN::DefaultPointer;
    KZ_DISP_MOD::CallObjectByName("ptestprc");  // compared exactly
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, " Error Calling ptestprc");
    EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
    EXPECT_EQ(KZ_AXFUN::GetMousePointer(), KZ_AXFUN::DefaultPointer);
    KZ_DISP_MOD::CallableObjects::remove("PTESTPRC");
}

}  // namespace

namespace {

// The program's set-up (which every test program runs too) keeps the memory a window gives back for
// the next one: a block as large as a window's pixels, written, freed and taken again, costs no
// new page from the system the second time.
TEST(ProgramSetUp, MemoryGivenBackIsTakenAgainWithoutNewPages) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer replaces the allocator whose keeping of freed pages this test measures";
#endif
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    const auto writeBlock = [&](std::size_t bytes) {
        const long before = faults();
        auto* block = static_cast<volatile char*>(std::malloc(bytes));
        for (std::size_t i = 0; i < bytes; i += 1024) block[i] = char(i);
        std::free(const_cast<char*>(block));
        return faults() - before;
    };
    const std::size_t bytes = 8 * 1024 * 1024;  // 2048 pages
    writeBlock(bytes);
    EXPECT_LT(writeBlock(bytes), 200);
}

}  // namespace
