#pragma once
// Holds RDECRPT35 and RDECRPT36.
// The consistency reports of a month's typed documents: every document typed into one
// taxpayer's month declaration, one line each, with the month's total, under a header naming the
// taxpayer and the competence. Each is called by creating it; the report opens in the preview.
#include <QString>
#include <cstdint>

// "Declarações/Consistência de Notas Digitadas (Prestador)": the invoices of services rendered
// that a provider declared, by control number, with the service taker of each.
class RDECRPT35 {
public:
    RDECRPT35(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes);
};

// "Declarações/Consistência de Notas Digitadas (Tomador)": the documents of services contracted
// that a tax substitute declared, by provider, document type and number, with the provider of
// each.
class RDECRPT36 {
public:
    RDECRPT36(const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano, int16_t cpt_mes);
};
