#pragma once
// The taxpayer record sheet "Cadastros/Prontuário": everything the register holds on one
// taxpayer, in four blocks (identification, service-list items with their rates, address and
// fiscal data, billing address). Called by creating it: RCADRPT09{prf_cod, usr_cnpj}; the sheet
// opens in the preview. A taxpayer the register does not hold gives no page at all.
#include <QString>

class RCADRPT09 {
public:
    RCADRPT09(const QString& prf_cod, const QString& usr_cnpj);
};
