#pragma once
// Holds PCADPRC02.
// The company name of a municipality's active support entity (one whose "Ativo?" is "SIM").
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

// found: 1 and the entity's name (right-trimmed) in name when the municipality has an active
// entity of exactly that code; otherwise 0, and name keeps what it held. The code is looked up as
// passed: neither trimmed nor masked.
class PCADPRC02 : public kz::Procedure {
public:
    PCADPRC02(const QString& prf_cod, const QString& usrkz_cnpj, QString& name, int16_t& found);

private:
    kz::Stmt m_stmt;  // P00582
};
