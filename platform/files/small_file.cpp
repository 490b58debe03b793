#include "platform/files/small_file.h"

#include "platform/files/exclusive_file.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kzplat {

namespace {

SmallFileStatus statusOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return SmallFileStatus::NotRegular;
    if (info.st_size > MaxSmallFileBytes) return SmallFileStatus::TooLarge;
    return SmallFileStatus::Read;
}

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// The status of a path that no file was found at (`error` ENOENT or ENOTDIR). Only a path that
// nothing in its folder goes by is missing: a link there whose target is not (a share that is not
// mounted) is a file that cannot be had, never the same as no file. Anything else found there now
// was made after the file was looked for: it is there, yet was not read.
SmallFileStatus notFound(const QByteArray& native, int* error) {
    struct stat entry {};
    if (::lstat(native.constData(), &entry) == 0)
        return S_ISLNK(entry.st_mode) ? SmallFileStatus::LinkToNothing : SmallFileStatus::Unreadable;
    if (isMissing(errno)) return SmallFileStatus::Missing;
    *error = errno;
    return SmallFileStatus::Unreadable;
}

// The status of a path that could not be opened.
SmallFileStatus notOpened(const QByteArray& native, int* openError) {
    if (isMissing(*openError)) return notFound(native, openError);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) return SmallFileStatus::Unreadable;
    const SmallFileStatus status = statusOf(info);
    return status == SmallFileStatus::Read ? SmallFileStatus::Unreadable : status;
}

QString unreadable(int error) { return QStringLiteral("não pode ser lido (%1)").arg(systemErrorText(error)); }

}  // namespace

SmallFile readSmallFile(const QString& path) {
    SmallFile file;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.error = errno;
        file.status = notOpened(native, &file.error);
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        file.status = statusOf(info);
    } else {
        file.error = errno;
        file.status = SmallFileStatus::Unreadable;
    }
    if (file.status == SmallFileStatus::Read) {
        file.owner = info.st_uid;
        file.mode = info.st_mode & 07777;
        file.content.reserve(qsizetype(info.st_size));
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.error = errno;
                file.status = SmallFileStatus::Unreadable;
                break;
            }
            if (n == 0) break;
            // A file that grows while it is read is held to the same bound.
            if (file.content.size() + n > MaxSmallFileBytes) {
                file.status = SmallFileStatus::TooLarge;
                break;
            }
            file.content.append(buffer, n);
        }
    }
    ::close(fd);
    if (file.status != SmallFileStatus::Read) file.content.clear();
    return file;
}

QString smallFileRefusal(const SmallFile& read) {
    switch (read.status) {
    case SmallFileStatus::NotRegular:
        return QStringLiteral("não é um arquivo comum");
    case SmallFileStatus::TooLarge:
        return QStringLiteral("tem mais de 1 MB");
    case SmallFileStatus::Unreadable:
        return unreadable(read.error);
    case SmallFileStatus::LinkToNothing:
        return QStringLiteral("é um link que não leva a lugar nenhum (%1)").arg(systemErrorText(read.error));
    default:
        return {};
    }
}

QString smallFileRefusal(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    SmallFile checked;
    if (::stat(native.constData(), &info) != 0) {
        // A link to nothing is refused; what is there but out of this user's reach (a folder on
        // its way it may not enter, a loop of links) is as unreadable as a file it may not read.
        checked.error = errno;
        checked.status = isMissing(checked.error) ? notFound(native, &checked.error) : SmallFileStatus::Unreadable;
        return smallFileRefusal(checked);
    }
    checked.status = statusOf(info);
    if (checked.status == SmallFileStatus::Read) checked = readSmallFile(path);
    return smallFileRefusal(checked);
}

}  // namespace kzplat
