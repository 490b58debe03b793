#include "platform/files/exclusive_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kzplat {

CreateResult createExclusiveFile(const QString& path, const QByteArray& content, int* errnoOut) {
    const QByteArray native = path.toLocal8Bit();
    // O_EXCL with O_CREAT also refuses a symbolic link of that name, dangling or not.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int e = errno;
        if (errnoOut) *errnoOut = e;
        return e == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    }
    const char* p = content.constData();
    qsizetype left = content.size();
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
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(native.constData());
        if (errnoOut) *errnoOut = e;
        return CreateResult::Failed;
    }
    if (errnoOut) *errnoOut = 0;
    return CreateResult::Created;
}

QString systemErrorText(int errnum) { return QString::fromLocal8Bit(std::strerror(errnum)); }

}  // namespace kzplat
