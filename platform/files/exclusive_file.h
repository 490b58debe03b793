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

// The system's text for an error number.
QString systemErrorText(int errnum);

}  // namespace kzplat
