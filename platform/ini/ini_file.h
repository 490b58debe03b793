#pragma once
// Reading and writing of INI files ("[Section]" then "Key=Value" lines), with the classic rules:
// section and key names compare without case, the first match wins, blanks around names and
// values are dropped, ';' starts a comment line.
#include <QByteArray>
#include <QString>

namespace kzplat {

// Only a regular file of at most 1 MB (kzplat::MaxSmallFileBytes) is an INI: anything else in
// its place (a folder, a FIFO, a far larger file) is never waited on nor read, and is never
// written over; nor is an INI that could not be read whole (no read permission, an I/O error).

// The value of key in section of file, or defaultValue when the file, the section or the key
// is missing, or the file is no INI. A value longer than maxChars is cut there (the classic
// readers used a buffer).
QString readIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue, int maxChars = 2047);

// The same for the text of an INI already read whole (a file read once for all its keys).
QString iniString(const QByteArray& content, const QString& section, const QString& key,
                  const QString& defaultValue, int maxChars = 2047);

// Writes (adds or replaces) key in section; creates the file and the section when needed. False,
// with nothing written, when the file is no INI, could not be read whole, or cannot be written.
bool writeIniString(const QString& file, const QString& section, const QString& key, const QString& value);

}  // namespace kzplat
