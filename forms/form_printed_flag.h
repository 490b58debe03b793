#pragma once
// PFRMPRC03: sets the printed flag (FRMTRN02.cfc_imp) of a range of one taxpayer's forms and
// commits. The release window passes "NAO" for a taxpayer's forms from a number on, so they are
// printed again; the form print programs pass "SIM" for each form they printed. Both ends of the
// range count; a range without forms (the first number above the last included) writes nothing,
// and the commit runs all the same. The rows are read with a lock, so a release and a print run
// that reach the same forms wait for one another. A print run marks all the forms it printed in
// one transaction: it calls with Commit::ByCaller and commits once.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

class PFRMPRC03 : public kz::Procedure {
public:
    PFRMPRC03(const QString& prf_cod, const QString& usr_cnpj, int32_t firstControl, int32_t lastControl,
              const QString& cfc_imp, kz::Commit commit = kz::Commit::AtEnd);

private:
    kz::Stmt m_range;   // P02492
    kz::Stmt m_update;  // P02493
};
