#pragma once
// The value store: named text values handed between windows, procedures and programs. Each name
// is one small XML file in the process's working folder, "VRX" + the name in upper case + ".xml",
// holding a root element (the name + "S") with one child (the name) whose text is the value
// enciphered under the value-store key and sealed with a MAC under the keys (base64 of IV,
// ciphertext and HMAC-SHA-256 of the value's file name, IV and ciphertext): a file read under
// any other name than its own holds no value. The main program and the print programs it starts
// share the working folder, so what one writes the other reads.
//
// These are the reading and writing cores; the procedures PP_VARPUT, PP_VARPUTN6 and PP_VARGET
// (kz_pp_var.h) and the numeric readers of the print programs are built on them.
#include <QString>
#include <optional>

namespace kz::valuestore {

// "VRX" + the name in upper case, right-trimmed, + ".xml" (no folder: the working folder).
QString fileName(const QString& name);
// The element names: the upper-cased, right-trimmed name (+ "S" for the root). Characters that an
// XML name cannot hold (blanks, for one) are written as "_", so any name gives a readable file.
QString rootElement(const QString& name);
QString childElement(const QString& name);

// Writes the value, blank-trimmed and enciphered, replacing the file whole (mode 0600; a reader
// never sees half a file). A file that cannot be written raises error 75 with the file's name.
void write(const QString& name, const QString& value);

// The deciphered value, or nothing when the file is missing, is not a regular file (never waited
// on), is larger than 1 MB (never read), is empty or malformed, holds an empty first value, fails its MAC (altered, or sealed under
// another value's name), or does not decipher under the key. With several children the last one
// wins.
std::optional<QString> read(const QString& name);

}  // namespace kz::valuestore
