#pragma once
// Reading and writing of INI files ("[Section]" then "Key=Value" lines), with the classic rules:
// section and key names compare without case, the first match wins, blanks around names and
// values are dropped, ';' starts a comment line.
#include <QString>

namespace kzplat {

// The value of key in section of file, or defaultValue when the file, the section or the key
// is missing. A value longer than maxChars is cut there (the classic readers used a buffer).
QString readIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue, int maxChars = 2047);

// Writes (adds or replaces) key in section; creates the file and the section when needed.
bool writeIniString(const QString& file, const QString& section, const QString& key, const QString& value);

}  // namespace kzplat
