#pragma once
// Holds PP_VARGETN3 and PP_VARGETN6.
// The numeric readers of the value store that the print programs use: the value stored under a
// name, read as a number. Procedures of the usual shape: creating the object is the call.
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// PP_VARGETN3: a 16-bit number. PP_VARGETN6: a 32-bit number. The number at the start of the
// stored text ("12" and "012" give 12; "12.5" 12 and "13.5" 14, halves to the even neighbour;
// a text that does not start with one gives 0). When the store holds no value for the name (no
// file, an empty or damaged one, a value that does not decipher) value keeps what it had. A
// number outside the result's range raises error 6, "Overflow".
class PP_VARGETN3 : public kz::Procedure {
public:
    PP_VARGETN3(const QString& name, int16_t& value);
};

class PP_VARGETN6 : public kz::Procedure {
public:
    PP_VARGETN6(const QString& name, int32_t& value);
};

namespace kzprint {

// The values a print run reads from the store, noting the names the store does not hold, so a
// run started without them can say which and print nothing. A name not held reads as "" or 0.
class StoredValues {
public:
    QString text(const QString& name);       // through PP_VARGET
    int16_t shortNumber(const QString& name);  // through PP_VARGETN3
    int32_t longNumber(const QString& name);   // through PP_VARGETN6
    const QStringList& missing() const { return m_missing; }

private:
    bool held(const QString& name);
    QStringList m_missing;
};

}  // namespace kzprint
