#pragma once
// The value-store procedures every program uses: write a text, write a number, read a text.
// Procedures of the usual shape: the call creates, runs and releases the object; results come
// back through the reference arguments. Errors are not caught here: they reach the calling
// window's trap.
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <cstdint>

// Stores the blank-trimmed value under the name (one file per name; each write replaces it).
class PP_VARPUT : public kz::Procedure {
public:
    PP_VARPUT(const QString& name, const QString& value);
};

// Stores the number as its decimal text: 42 is stored as "42".
class PP_VARPUTN6 : public kz::Procedure {
public:
    PP_VARPUTN6(const QString& name, int32_t value);
};

// Reads the value stored under the name into value. When the store holds no value for the name
// (no file, an empty or damaged file, a value that does not decipher) value keeps what it had.
class PP_VARGET : public kz::Procedure {
public:
    PP_VARGET(const QString& name, QString& value);
};
