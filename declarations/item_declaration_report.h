#pragma once
// Holds RDECRPT09 and RDECRPT18.
// The printout of one item-based declaration: a header with the municipality, the competence
// month and the taxpayer, one line per item with quantity, unit value, total, rate and tax, and
// a closing line with the sums of the totals and taxes, recomputed from the items as stored.
// Called by creating it: RDECRPT09(prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num); the document
// opens in the preview.
#include <QString>
#include <cstdint>

// A financial institution's declaration ("Declarações/Instituição Financeira").
class RDECRPT09 {
public:
    RDECRPT09(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num);
};

// The declaration of a taxpayer who issues no invoices ("Declarações/Contribuintes que não
// Emitem NF"); the items' activity codes are not printed.
class RDECRPT18 {
public:
    RDECRPT18(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num);
};
