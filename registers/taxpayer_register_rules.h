#pragma once
// Holds PCADPRC01, PCADPRC04, PCADPRC20 and PCADPRC33.
// Small lookups and rules of the taxpayer register that other windows call too, each created for
// one call; results come back through the reference parameters, which keep the caller's value
// where nothing was found:
//   PCADPRC01(cep_cod, usr_end, usr_bairro);
#include "runtime/core/kz_procedure.h"
#include "runtime/core/kz_money.h"

#include <QString>
#include <cstdint>

// A postal code's street and district fill a blank street and a blank district; a code
// CADTRN01 does not hold changes nothing.
class PCADPRC01 : public kz::Procedure {
public:
    PCADPRC01(int32_t cep_cod, QString& usr_end, QString& usr_bairro);
};

// The legal nature, regime and benefit a fiscal group implies: groups 0, 1, 3 and 5 give 0, 0, 0;
// group 2 regime 1 ("Estimativa"); group 4 nature 1 and regime 2; any other group changes nothing.
class PCADPRC04 : public kz::Procedure {
public:
    PCADPRC04(int16_t usr_grpfis, int16_t& usr_natjur, int16_t& usr_regime, int16_t& usr_beneficio);
};

// An estimate by quantity of fiscal units excludes one by percentage: a percentage above 0 clears
// the quantity, then a quantity above 0 clears the percentage.
class PCADPRC20 : public kz::Procedure {
public:
    PCADPRC20(kz::Money& usr_qtde, kz::Money& usr_perc);
};

// The municipality's first fiscal-unit type (the lowest code); none leaves tuf_cod as passed.
class PCADPRC33 : public kz::Procedure {
public:
    PCADPRC33(const QString& prf_cod, QString& tuf_cod);
};
