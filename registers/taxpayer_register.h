#pragma once
// Holds TCADTRN04.
// The taxpayer register "Cadastros/Contribuintes": the taxpayers of a municipality by their masked
// CNPJ or CPF (the header, on the tabs "Cadastro" and "Cobrança"), each with its items of the
// municipality's service list (the lines, in the grid "Lista de Serviços"). A header is written
// when the focus goes into the lines, each line as it is added or deleted; all of it is committed,
// and the taxpayer mirrored into the service takers, when the focus goes back to the header or
// the window closes.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TCADTRN04 {
    // Opens the window beside the others (municipality code, access level: "ADM" may change
    // every field of an existing taxpayer); returns 0 at once, also when it is open already.
    static int16_t KZObjDsp(const QString& municipality, const QString& access);
    static const kz::RecordDesc& Desc();
};
