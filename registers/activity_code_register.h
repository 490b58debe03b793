#pragma once
// Holds TCADTRN06.
// The activity-code register "Cadastros/CNAE": a municipality's activity codes (CNAE) with their
// names and the simplified-regime flag. The smallest record window: the frame with nothing of its
// own but its data.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TCADTRN06 {
    // Opens the window beside the others (municipality code, access level); returns 0 at once,
    // also when it is open already.
    static int16_t KZObjDsp(const QString& municipality, const QString& access);
    static const kz::RecordDesc& Desc();
};
