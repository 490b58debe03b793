#pragma once
// Holds PADMPRC08 and PADMPRC08A.
// The CNPJ/CPF entry of a taxpayer field and of a service-taker field: the number is checked,
// laid out with its mask and looked up; an invalid number, or a taxpayer not found, lets the
// user choose another one in a search; a service taker not found is registered after the user
// gave its name and postal code. Called by creating them: PADMPRC08(prf_cod, usr_cnpj);
//
// An empty or blank number does nothing. The number "0" counts as valid and is looked up as it
// stands. A search closed without a choice leaves the number empty.
#include "runtime/core/kz_procedure.h"

#include <QString>

// A taxpayer number, looked up among the municipality's active support entities; the taxpayer
// search (WCADWKP11) opens when it is invalid ("CNPJ/CPF Inválido!" first) or not found.
class PADMPRC08 : public kz::Procedure {
public:
    PADMPRC08(const QString& prf_cod, QString& usr_cnpj);

private:
    void kz_Init_all();
};

// A service-taker number: an invalid one opens the taker search (WCADWKP12) after
// "CNPJ/CPF Inválido!". A valid one is first mirrored from the taxpayers into the service takers
// (which commits the connection), then looked up among the takers; a taker still not found is
// asked for with the name dialog (WCADWKP10) and inserted, unless another station registered it
// meanwhile. The insert is not committed here: the caller's next commit makes it last.
class PADMPRC08A : public kz::Procedure {
public:
    PADMPRC08A(const QString& prf_cod, QString& out_cnpj);

private:
    void kz_Init_all();
    // The taker row of the name dialog, unless the taker exists by now. The statements are the
    // pair of a number masked here, or the pair of a number that came masked (or "0").
    void registerTaker(const QString& prf_cod, const QString& out_cnpj, bool maskedHere);

    QString m_name;      // out_rsocial as the user typed it
    int32_t m_cep = 0;   // cep_cod as the user gave it
};
