#pragma once
// Files that a run creates for itself: created only when no file (nor link) of that name exists,
// readable and writable by the owner alone.
#include <QByteArray>
#include <QString>

namespace kzplat {

enum class CreateResult { Created, Exists, Failed };

// Creates the file exclusively (mode 0600) and writes content into it. errnoOut receives the
// system error of a failure (EEXIST for Exists).
CreateResult createExclusiveFile(const QString& path, const QByteArray& content = QByteArray(), int* errnoOut = nullptr);

// Creates the file exclusively (mode 0600, never over an existing file or link) and keeps it open
// with a lock on it for as long as the returned descriptor stays open: whoever finds the file
// locked knows that its creator still runs. -1 on failure, errnoOut receiving the system error
// (EEXIST when the name is taken).
int createOwnedFile(const QString& path, int* errnoOut = nullptr);

// Removes a file that createOwnedFile made and whose creator is gone: a regular file of this user
// (never a link), last changed at least minAgeSeconds ago (a creator may not have locked a newer
// one yet), whose lock nobody holds. True when it was removed.
bool removeIfUnowned(const QString& path, int minAgeSeconds);

// The system's text for an error number.
QString systemErrorText(int errnum);

}  // namespace kzplat
