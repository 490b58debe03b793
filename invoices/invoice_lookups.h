#pragma once
// Holds PDECPRC31 and PDECPRC29.
// Two read-only lookups of the stand-alone invoices: the invoice still waiting to be printed
// (the main menu's invoice entry opens it before it lets a new one be started), and the service
// taker's withholding flag that an invoice takes over.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

// found: 1 when the municipality has an invoice that is neither printed ("NAO" or blank) nor
// cancelled; then usr_cnpj (right-trimmed), cpt_ano, cpt_mes and nf_ctr name the first of them
// by taxpayer code, competence and control number. Otherwise found is 0 and the four keep what
// they held.
class PDECPRC31 : public kz::Procedure {
public:
    PDECPRC31(const QString& prf_cod, int16_t& found, QString& usr_cnpj, int16_t& cpt_ano, int16_t& cpt_mes,
              int32_t& nf_ctr);

private:
    kz::Stmt m_stmt;  // P01362
};

// nf_impret: the taker's tax-substitute flag (right-trimmed; blank counts as "NAO") when the
// municipality has that taker, looked up by the code as stored (masked); else unchanged.
class PDECPRC29 : public kz::Procedure {
public:
    PDECPRC29(const QString& prf_cod, const QString& out_cnpj, QString& nf_impret);

private:
    kz::Stmt m_stmt;  // P01342
};
