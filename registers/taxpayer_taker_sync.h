#pragma once
// Holds PCADPRC05 and PCADPRC05A.
// The two procedures that keep a municipality's taxpayers and service takers in step for one
// code (a masked CNPJ or CPF). Each ends by committing the connection, and with it every pending
// write of the program. Called by creating them: PCADPRC05(prf_cod, usr_cnpj, found);
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <cstdint>

// The taxpayer into the service takers: inserts the taker of the same code, or overwrites its
// identity, address and contact columns. found: 1 when the taxpayer exists, else 0.
class PCADPRC05 : public kz::Procedure {
public:
    PCADPRC05(const QString& prf_cod, const QString& usr_cnpj, int16_t& found);
};

// The service taker into the taxpayers: a bare taxpayer (key, substitute flag and postal code)
// when none exists, else only the taxpayer's substitute flag. found: 1 when the taker exists.
class PCADPRC05A : public kz::Procedure {
public:
    PCADPRC05A(const QString& prf_cod, const QString& out_cnpj, int16_t& found);
};
