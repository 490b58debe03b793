#pragma once
// Holds TCADTRN01.
// The postal-code register "Cadastros/CEP": one list of postal codes for all municipalities, each
// with its city, district, street and telephone area code. It opens modally.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TCADTRN01 {
    // Opens the window modally with the access level and returns when it has closed.
    static int16_t KZObjDsp(const QString& access);
    static const kz::RecordDesc& Desc();
};
