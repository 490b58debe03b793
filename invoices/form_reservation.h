#pragma once
// Holds PDECPRC25.
// The reservation of a pre-printed invoice form: the municipality's lowest form that is neither
// used nor cancelled is marked used, released to the issuing taxpayer under the taxpayer's next
// invoice number, and given the empty invoice row that the invoice window then fills. The three
// rows carry the form's number and become visible together at the commit that ends the call; a
// failure on the way undoes the reservation's own work at once, the caller's earlier work kept.
//
// Clerks reserve at the same time: a free form held by another station (being reserved there) is
// passed over for the next one, so two reservations never share a form and none waits on
// another; reservations for one taxpayer take turns, and a number already on one of its forms is
// never given again, so its invoice numbers never repeat. With no free form, the notice comes
// after the call's commit, nothing of the reservation held meanwhile.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

// prf_cod, usr_cnpj: municipality and issuing taxpayer (masked, sent as passed); cpt_ano, cpt_mes:
// the invoice's competence. cfc_num: the reserved form, 0 when none was free; found: 1 when a
// form was reserved, else 0 (after the notice "Não há formulário disponível para emissão!").
class PDECPRC25 : public kz::Procedure {
public:
    PDECPRC25(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int32_t& cfc_num,
              int16_t& found);

    // The lock under which one taxpayer's reservations take turns (this class and a hash of the
    // municipality and the taxpayer), held to the commit.
    static constexpr int NumberingLockClass = 1314;

private:
    void TakeTaxpayersNumbering();       // P01314
    void ChooseForm();                   // P01312, P01313
    int32_t NextInvoiceNumber();         // P01315
    void ReleaseForm(int32_t invoiceNumber);    // P01316, P01317
    void CreateInvoiceSkeleton(int32_t invoiceNumber);  // P01318, P01319

    QString m_prfCod, m_usrCnpj;
    int16_t m_cptAno = 0, m_cptMes = 0;
    int32_t m_cfcNum = 0;
    int16_t m_tdfCod = 0;
    int16_t m_found = 0;
    kz::Stmt m_numbering, m_freeForms, m_useForm, m_taxpayerForms, m_formExists, m_insertForm, m_invoiceExists, m_insertInvoice;
};
