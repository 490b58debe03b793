#pragma once
// PFRMPRC03C: writes a new issuing deadline (FRMTRN02.cfc_dtl) into one taxpayer's form and
// commits. The row is read with a lock first; a form that does not exist changes nothing, and the
// commit runs all the same. Another taxpayer's form that carries the same control number is not
// touched. The empty date is written as the database's empty date. The deadline-note program
// moves all the deadlines of its run in one transaction: it calls with Commit::ByCaller and
// commits once.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

class PFRMPRC03C : public kz::Procedure {
public:
    PFRMPRC03C(const QString& prf_cod, const QString& usr_cnpj, int32_t cfc_ctr, const kz::Date& cfc_dtl,
               kz::Commit commit = kz::Commit::AtEnd);

private:
    kz::Stmt m_form;    // P02522
    kz::Stmt m_update;  // P02523
};
