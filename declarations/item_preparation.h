#pragma once
// Holds PDECPRC17 and PDECPRC17A.
// The preparation of an item-based declaration's items, run by the competence-month panel before
// it opens the declaration window, so that the clerk finds the lines already there. Neither
// creates the declaration's header (the window inserts it), and neither writes anything in a
// closed competence month. Each ends by committing the connection, and with it every pending
// write of the program. Called by creating them:
// PDECPRC17(prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num);
#include "runtime/core/kz_money.h"
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <cstdint>

// A financial institution's declaration: the 29 fixed banking services, numbered 1 to 29, all at
// the rate of the taxpayer's activity of the lowest code (0 without activities). Items that exist
// get their description and rate renewed; their value and quantity stay.
class PDECPRC17 : public kz::Procedure {
public:
    PDECPRC17(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num);
    // The banking services, by item number (1 to 29).
    static const QString& Service(int item);
    static constexpr int ServiceCount = 29;
};

// The declaration of a taxpayer who issues no invoices: one item per activity of the taxpayer,
// numbered from 1 in the order of the activity codes, with the activity's name (its first 80
// characters) and rate. Items that exist are left as they are.
class PDECPRC17A : public kz::Procedure {
public:
    PDECPRC17A(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num);

private:
    // U113E2: writes the item of the current number unless it exists.
    void U113E2(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num);
    int16_t m_item = 0;
    QString m_name;
    kz::Money m_rate;
};
