/*
 * Creates files that must not exist yet and removes those whose creator has gone. A file from
 * createOwnedFile is marked as in use by the lock on its open descriptor, and removeIfUnowned
 * tries to take that same lock before it deletes. Failed creations remove their own file again,
 * but leave a file that was already there untouched.
 */
#include "platform/files/exclusive_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kzplat {

CreateResult createExclusiveFile(const QString& path, const QByteArray& content, int* errnoOut) {
    const QByteArray native = path.toLocal8Bit();
    // O_EXCL with O_CREAT also refuses a symbolic link of that name, dangling or not.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // errno is saved before any further call, since close and unlink can change it.
        const int e = errno;
        if (errnoOut) *errnoOut = e;
        return e == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    }
    const char* p = content.constData();
    qsizetype left = content.size();
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the next round starts
    // at the remaining 5904.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            ::unlink(native.constData());
            if (errnoOut) *errnoOut = e;
            return CreateResult::Failed;
        }
        p += n;
        left -= n;
    }
    // Some systems report a delayed write error only on close, so a failure here counts as a
    // failed write and the file is removed.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(native.constData());
        if (errnoOut) *errnoOut = e;
        return CreateResult::Failed;
    }
    if (errnoOut) *errnoOut = 0;
    return CreateResult::Created;
}

int createOwnedFile(const QString& path, int* errnoOut) {
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errnoOut) *errnoOut = errno;
        return -1;
    }
    // A lock of the whole open file (not a record lock: those go with any descriptor of the file
    // that the process closes, and the file's own users open and close it as they please).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(native.constData());
        if (errnoOut) *errnoOut = e;
        return -1;
    }
    if (errnoOut) *errnoOut = 0;
    // The caller owns the descriptor. Closing it, or the end of the process, drops the lock but
    // leaves the file in place.
    return fd;
}

bool removeIfUnowned(const QString& path, int minAgeSeconds) {
    const QByteArray native = path.toLocal8Bit();
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) return false;
    if (std::time(nullptr) - named.st_mtime < minAgeSeconds) return false;
    // The name may have changed hands since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK
    // avoids waiting on a FIFO.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    bool removed = false;
    // Device and inode must match, so that the file opened is the one whose type, owner and age
    // were checked. The lock is still held during unlink and goes with the close.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}

// The QString is a copy, so a later strerror call cannot change it.
QString systemErrorText(int errnum) { return QString::fromLocal8Bit(std::strerror(errnum)); }

}  // namespace kzplat
