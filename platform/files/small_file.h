#pragma once
// The small files the programs read whole (their settings, the values they hand over): read
// without ever waiting on what stands in a file's place, and never larger than any such file is.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace kzplat {

// The most a settings or value file holds; a larger one is no such file and is never read.
constexpr qint64 MaxSmallFileBytes = 1024 * 1024;

enum class SmallFileStatus {
    Read,
    Missing,        // no file of that name: nothing in its folder goes by it
    NotRegular,     // a folder, a FIFO, a device, a socket
    TooLarge,       // more than MaxSmallFileBytes
    Unreadable,     // there, but it could not be opened or read (no permission, an I/O error, a loop of links,
                    // made only after the open found nothing)
    LinkToNothing,  // a link whose target is not there (a share not mounted): there, and no file
};

struct SmallFile {
    SmallFileStatus status = SmallFileStatus::Missing;
    QByteArray content;  // when Read
    uid_t owner = 0;     // when Read
    mode_t mode = 0;     // when Read: the permission bits
    int error = 0;       // when Unreadable or LinkToNothing: the system's error number
};

// Reads the file whole when it is a regular file (a link is followed) of at most
// MaxSmallFileBytes. It is opened without blocking, so that a FIFO in its place is never waited
// on, and the opened file is what is checked, so that what was checked is what is read.
SmallFile readSmallFile(const QString& path);

// What keeps the file from being read whole, in words that follow its name ("is not a regular
// file", "is larger than 1 MB", "cannot be read (Permission denied)", "is a link that leads
// nowhere (No such file or directory)"); "" when nothing does or when there is no file. What is no regular file, or is too large, is told from its status alone
// and never opened; a regular file is read to know that it can be.
QString smallFileRefusal(const QString& path);
// The same words for a read already made; "" for a file read or missing.
QString smallFileRefusal(const SmallFile& read);

}  // namespace kzplat
