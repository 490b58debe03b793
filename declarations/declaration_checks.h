#pragma once
// Holds PDECPRC07 and PDECPRC11.
// The two questions the declarations of contracted services ask while a document is typed:
// whether the provider's month is closed already, and whether the same fiscal document was
// declared elsewhere. Both only read, and neither shows a message: the window turns the answer
// into its own warning.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <cstdint>

// closed: 1 when the municipality holds a monthly closing of that taxpayer for the year and month
// of date, else 0 (also for the empty date, which asks for year 100 and month 0).
class PDECPRC07 : public kz::Procedure {
public:
    PDECPRC07(const QString& prf_cod, const QString& usr_cnpj, const kz::Date& date, int16_t& closed);
};

// found: 1 when the municipality holds a declaration by a tax substitute of the provider's
// document (type and number) under another contractor or another competence, else 0. The
// declaration's own row does not count; contractor codes compare without trailing blanks.
class PDECPRC11 : public kz::Procedure {
public:
    PDECPRC11(const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano, int16_t cpt_mes,
              const QString& usr_cnpj, int16_t tdf_cod, const QString& scu_num, int16_t& found);
};
