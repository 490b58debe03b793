#pragma once
// Holds WKZ00U4.
// "Declaração/Pesquisa de Prestação de Serviços": the declarations of services rendered of one
// taxpayer and competence month, one line per control number, all loaded at once; the taxpayer
// and month are shown locked. The declaration window opens it to choose the declaration to load.
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <cstdint>

namespace declarations::descriptions {
const kz::ListDesc& wkz00u4();
}

struct WKZ00U4 {
    // Modal; cfc_ctr comes back as the chosen line's control number, 0 when the list was closed
    // without a choice. Called while the list is shown, it returns at once and changes nothing.
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int32_t& cfc_ctr);
};
