#pragma once
// PFRMPRC03B: marks one stand-alone invoice printed ("SIM" in DECTRN07.nf_imp) and commits. The
// row is read with a lock first; a key that names no invoice changes nothing and is not reported,
// and the commit runs all the same.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

class PFRMPRC03B : public kz::Procedure {
public:
    PFRMPRC03B(const QString& municipality, const QString& taxpayer, int16_t year, int16_t month,
               int32_t controlNumber);

private:
    kz::Stmt m_row;     // P02512
    kz::Stmt m_update;  // P02513
};
