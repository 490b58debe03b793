// The small files the programs read whole: what a name that the open found no file at is called.
#include "platform/files/exclusive_file.h"
#include "platform/files/small_file.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <functional>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// The name whose open finds nothing, and what stands there by the time the reader looks again:
// the stand-in open below makes it between the two calls, as another program may.
QByteArray g_openFindsNothing;
std::function<void()> g_madeMeanwhile;

}  // namespace

// The program's own open, which the reader calls: it opens as the system does, but finds nothing
// at the watched name once, and makes what the case puts there before it returns.
extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // O_TMPFILE carries O_DIRECTORY among its bits: only all of them ask for a file (and a mode).
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (!g_openFindsNothing.isEmpty() && g_openFindsNothing == path) {
        // Once: what is made there, and every later open, opens as the system does.
        g_openFindsNothing.clear();
        if (const auto made = std::exchange(g_madeMeanwhile, {})) made();
        errno = ENOENT;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace {

// Only a link whose target is not there is a link that leads nowhere: a file, or a folder, made
// at the name between the open that found nothing and the look that follows it is there but was
// not read, and is never called a link, nor taken for no file.
TEST(SmallFile, ANameTheOpenFoundNothingAtIsALinkToNothingOnlyWhenItIsALink) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("KZPRN.INI"));
    const QByteArray native = QFile::encodeName(name);
    const QString noSuchFile = kzplat::systemErrorText(ENOENT);
    struct Case {
        const char* what;
        bool danglingLink;                    // a link to a share not mounted stands there before the open
        std::function<void()> madeMeanwhile;  // nothing: the name stays as it was before the open
        kzplat::SmallFileStatus status;
        QString refusal;
    };
    const Case cases[] = {
        {"nothing there", false, {}, kzplat::SmallFileStatus::Missing, ""},
        {"a link whose target is not there", true, {}, kzplat::SmallFileStatus::LinkToNothing,
         "é um link que não leva a lugar nenhum (" + noSuchFile + ")"},
        {"a file made between the open and the look", false,
         [&] {
             QFile made(name);
             if (made.open(QIODevice::WriteOnly)) made.write("[Printer]\n");
         },
         kzplat::SmallFileStatus::Unreadable, "não pode ser lido (" + noSuchFile + ")"},
        {"a folder made between the open and the look", false, [&] { QDir(dir.path()).mkdir(QStringLiteral("KZPRN.INI")); },
         kzplat::SmallFileStatus::Unreadable, "não pode ser lido (" + noSuchFile + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(name);
        QDir(dir.path()).rmdir(QStringLiteral("KZPRN.INI"));
        if (c.danglingLink) {
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("share/KZPRN.INI")), name));
        }
        g_openFindsNothing = native;
        g_madeMeanwhile = c.madeMeanwhile;
        const kzplat::SmallFile read = kzplat::readSmallFile(name);
        EXPECT_TRUE(g_openFindsNothing.isEmpty()) << "the reader never opened the name";
        EXPECT_EQ(read.status, c.status);
        EXPECT_TRUE(read.content.isEmpty());
        EXPECT_EQ(kzplat::smallFileRefusal(read).toStdString(), c.refusal.toStdString());
    }
}

}  // namespace
