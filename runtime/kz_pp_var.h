#pragma once
// The value-store procedures every program uses: write a text, write a number, read a text.
// Each is a procedure object: create it, call it once, let it go; results come back through the
// reference arguments. Errors are not caught here: they reach the calling window's trap.
#include <QString>
#include <cstdint>

// Stores the blank-trimmed value under the name (one file per name; each write replaces it).
class PP_VARPUT {
public:
    void operator()(const QString& name, const QString& value);
    void kz_Init_all();
    QString Output;
};

// Stores the number as its decimal text: 42 is stored as "42".
class PP_VARPUTN6 {
public:
    void operator()(const QString& name, int32_t value);
    void kz_Init_all();
    QString Output;
};

// Reads the value stored under the name into value. When the store holds no value for the name
// (no file, an empty or damaged file, a value that does not decipher) value keeps what it had.
class PP_VARGET {
public:
    void operator()(const QString& name, QString& value);
    void kz_Init_all();
    QString Output;
};
