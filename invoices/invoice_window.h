#pragma once
// Holds TDECTRN07.
// "Declaração/Emissão de NF Avulsa": the stand-alone invoice of one taxpayer, competence month
// and reserved form. The row exists before the window opens (the form reservation made it); the
// window fills in the taker, the day, the bills, up to three service items with their rates and
// places of service, the withholdings and the totals, and after each save hands the invoice to
// the print flow.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TDECTRN07 {
    // Opens the window beside the others on the invoice of that key; returns 0 at once, also
    // when the window is open already.
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int32_t nf_ctr, const QString& access);
    static const kz::RecordDesc& Desc();
};
