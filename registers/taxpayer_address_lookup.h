#pragma once
// PCADPRC06: a taxpayer's name, municipal registration, address, city, state, postal code and
// telephone, for the stand-alone invoice's service taker. found 1 and every result replaced
// (texts right-trimmed; city and state blank when the postal code or its city is not
// registered) when the municipality has the taxpayer; found 0 and the results untouched when not.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

class PCADPRC06 : public kz::Procedure {
public:
    PCADPRC06(const QString& prf_cod, const QString& usr_cnpj, QString& usr_rsocial, QString& usr_inscr,
              QString& usr_end, QString& usr_numero, QString& usr_compl, QString& usr_bairro, QString& cid_nom,
              QString& cid_uf, int32_t& cep_cod, int32_t& usr_fone, int16_t& found);

private:
    kz::Stmt m_stmt;  // P00632
};
