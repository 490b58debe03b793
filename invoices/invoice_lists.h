#pragma once
// The two modal lists of a taxpayer's stand-alone invoices of one competence month: WDECWKP17
// hands back the chosen invoice's control number (the competence panel then opens the invoice),
// WKZ0134 its invoice number (for the conjugated-invoice declaration).
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <cstdint>

namespace invoices::descriptions {
const kz::ListDesc& wdecwkp17();
const kz::ListDesc& wkz0134();
}  // namespace invoices::descriptions

// nf_ctr: the caller's control number in; the chosen one out (0 for an empty list), unchanged
// when the list is closed without a choice.
struct WDECWKP17 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int32_t& nf_ctr);
};

// result: the chosen invoice's number, 0 when closed without a choice (what the caller passed
// is not read).
struct WKZ0134 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int32_t& result);
};
