#pragma once
// Holds PCADPRC15, PCADPRC16, PCADPRC31 and PCADPRC30.
// Lookups of the registers that other windows call, each created for one call:
//   PCADPRC16(cep_cod, found);
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <cstdint>

// found: 1 when the municipality has a service taker of exactly that code (as stored, masked),
// else 0.
class PCADPRC15 : public kz::Procedure {
public:
    PCADPRC15(const QString& prf_cod, const QString& out_cnpj, int16_t& found);
};

// found: 1 when the postal code is registered, else 0.
class PCADPRC16 : public kz::Procedure {
public:
    PCADPRC16(int32_t cep_cod, int16_t& found);
};

// text: the city's name and state as "NAME / UF", or "LOCAL***" for a city not registered.
class PCADPRC31 : public kz::Procedure {
public:
    PCADPRC31(int32_t cid_cod, QString& text);
};

// What the postal-code register runs after it has written a postal code: nothing of its own.
class PCADPRC30 : public kz::Procedure {
public:
    PCADPRC30();
};
