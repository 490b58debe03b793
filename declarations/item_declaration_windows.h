#pragma once
// The item-based declaration windows: one declaration of a taxpayer's competence month, its
// header (day of movement, benefits, the totals) above a grid of service items (quantity, unit
// value, rate), the header totals following every item change and written with the commit when
// the items are left, after which the declaration may be printed. TDECTRN02A is the financial
// institutions' declaration, TDECTRN02B that of taxpayers who issue no invoices (each item also
// carries its activity code, kept as read). Both are reached by name from the competence panel.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

class TDECTRN02A {
public:
    // Shows the window and returns at once; while it is shown a new call does nothing.
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int16_t spf_num, const QString& access);
    static const kz::RecordDesc& Desc();
};

class TDECTRN02B {
public:
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int16_t spf_num, const QString& access);
    static const kz::RecordDesc& Desc();
};
