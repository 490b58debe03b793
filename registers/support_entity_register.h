#pragma once
// Holds TCADTRN04KZ.
// The support-entity register "Cadastro de Entidades (Apoio)": the entities of a municipality that
// other windows look up by their CNPJ or CPF (any text of up to 20 characters), each with the items
// of the municipality's service list that it renders (the lines). The entity is asked about
// ("Os dados estão corretos (S/N)?") and written when the focus goes into the lines, each line as
// it is added or deleted; all of it is committed when the focus goes back to the entity or the
// window closes. A deleted entity takes its lines with it and is committed at once.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TCADTRN04KZ {
    // Opens the window beside the others (municipality code); returns 0 at once, also when it is
    // open already.
    static int16_t KZObjDsp(const QString& municipality);
    static const kz::RecordDesc& Desc();
};
