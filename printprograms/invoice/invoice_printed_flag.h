#pragma once
// PFRMPRC03B: marks one stand-alone invoice printed ("SIM" in DECTRN07.nf_imp) and commits. The
// row is read with a lock first; a key that names no invoice changes nothing and is not reported,
// and the commit runs all the same.
//
// The print program takes the invoice's row (take) before it prints anything and calls the
// procedure once the printer has taken the page, on the row it holds.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

class PFRMPRC03B : public kz::Procedure {
public:
    PFRMPRC03B(const QString& municipality, const QString& taxpayer, int16_t year, int16_t month,
               int32_t controlNumber);

    // Locks the invoice's row on the connection until the next commit: 0 taken, 101 no such
    // invoice, 103 held by another station past the lock timeout (nothing raised).
    static int16_t take(const QString& municipality, const QString& taxpayer, int16_t year, int16_t month,
                        int32_t controlNumber);

private:
    kz::Stmt m_row;     // P02512
    kz::Stmt m_update;  // P02513
};
