#pragma once
// Holds TDECTRN03 and TDECTRN14.
// The declarations of contracted services: a contractor declares, for one competence month, each
// fiscal document of the services it took, one row per provider, document type and number, with
// up to three service items (value, rate, place of service) and the tax withheld. Tax substitutes
// declare in "Declaração/Contratação de Serviços (Subst.Tributários)" (DECTRN03), other
// contractors in its twin "... (NÃO Subst.Tributários)" (DECTRN14): one window on the record
// frame in two configurations.
//
// Both open beside the other windows with (municipality, contractor, competence year and month,
// access level) and return at once; a window that is open already is left as it is.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TDECTRN03 {
    static int16_t KZObjDsp(const QString& frA71prf_cod, const QString& frA252out_cn, int16_t frA342cpt_an,
                            int16_t frA343cpt_me, const QString& frAV16Acesso);
    static const kz::RecordDesc& Desc();
};

struct TDECTRN14 {
    static int16_t KZObjDsp(const QString& frA71prf_cod, const QString& frA252out_cn, int16_t frA342cpt_an,
                            int16_t frA343cpt_me, const QString& frAV16Acesso);
    static const kz::RecordDesc& Desc();
};
