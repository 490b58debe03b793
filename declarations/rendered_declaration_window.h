#pragma once
// The month declarations of services rendered: one record per invoice form that a taxpayer used
// in a competence month, with the service taker, the day, the issue date, up to three service
// items (value, rate, tax, place) and the totals with the tax, the withheld tax and the amount to
// pay. One window in two configurations:
//   TDECTRN02 "Declaração/Prestação de Serviços"               DECTRN02, plain forms (FRMTRN02)
//   TDECTRN09 "Declaração/Prestação de Serviços - NF Conjugada" DECTRN09, conjugated forms (FRMTRN04)
// The competence panel opens them (options 0 and 5); a closed month takes no new declaration,
// change or delete.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TDECTRN02 {
    // Opens the window beside the others and returns at once, also when it is open already (then
    // for whatever taxpayer or month it shows).
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            const QString& access);
    static const kz::RecordDesc& Desc();
};

struct TDECTRN09 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            const QString& access);
    static const kz::RecordDesc& Desc();
};
