// Holds PDECPRC25.
#include "invoices/form_reservation.h"

#include "runtime/core/kz_date.h"
#include "runtime/core/kz_seams.h"

#include <algorithm>
#include <vector>

namespace {
const QString Owner = QStringLiteral("PDECPRC25");
}  // namespace

PDECPRC25::PDECPRC25(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                     int32_t& cfc_num, int16_t& found)
    : m_prfCod(prf_cod.left(20)),
      m_usrCnpj(usr_cnpj.left(20)),
      m_cptAno(cpt_ano),
      m_cptMes(cpt_mes),
      m_numbering(Owner, QStringLiteral("P01314")),
      m_freeForms(Owner, QStringLiteral("P01312")),
      m_useForm(Owner, QStringLiteral("P01313")),
      m_taxpayerForms(Owner, QStringLiteral("P01315")),
      m_formExists(Owner, QStringLiteral("P01316")),
      m_insertForm(Owner, QStringLiteral("P01317")),
      m_invoiceExists(Owner, QStringLiteral("P01318")),
      m_insertInvoice(Owner, QStringLiteral("P01319")) {
    kz_Init_all();
    cfc_num = 0;
    found = 0;

    // The reservation is all or nothing, and at once: a failure on the way undoes what it did
    // there and then (the taxpayer's turn, the form's use, its rows), so the caller's next commit
    // never makes half a reservation permanent and no other station waits on this taxpayer
    // meanwhile. The caller's own work from before stays.
    kz::WorkStep reserving;
    // Reservations of one taxpayer's forms follow one another, so that each numbers its form
    // after the last one committed; reservations of other taxpayers run beside them.
    TakeTaxpayersNumbering();
    // The form chosen stays locked to the commit below; a free form that another station holds
    // (reserving it at the same time) is passed over, so no form goes to two invoices and no
    // reservation waits on another.
    ChooseForm();
    const int32_t invoiceNumber = NextInvoiceNumber();
    if (m_found == 0) {
        // Nothing to reserve: the reservation's own work (the taxpayer's turn) is undone and the
        // call's commit made before the clerk reads the notice, so that meanwhile no other station
        // waits on this one.
        reserving.undo();
        kz::CommitWork();
        kz::seams::messageBox(QStringLiteral("Não há formulário disponível para emissão!"), QString(),
                              kz::mb::OkOnly | kz::mb::Information);
    } else {
        ReleaseForm(invoiceNumber);
        CreateInvoiceSkeleton(invoiceNumber);
        kz::CommitWork();
        reserving.keep();
    }
    cfc_num = m_cfcNum;
    found = m_found;
    EndCall();
}

void PDECPRC25::TakeTaxpayersNumbering() {
    m_numbering.declare(false, [] {
        return QStringLiteral("SELECT 1 FROM pg_advisory_xact_lock(%1, hashtext(?))").arg(NumberingLockClass);
    });
    m_numbering.setText(1, m_prfCod + QLatin1Char('|') + m_usrCnpj);
    m_numbering.fetchFirst();
    m_numbering.release();
}

void PDECPRC25::ChooseForm() {
    // The lowest free form that no other station holds: only that one is read (a locking read
    // takes every row it reads).
    m_freeForms.declare(true, [] {
        return QStringLiteral(" SELECT cfc_utiliz, cfc_canc, tdf_cod, cfc_num, prf_cod FROM FRMTRN01 WHERE (prf_cod ") +
               QStringLiteral("  = ?) AND ((cfc_utiliz = 'NAO') AND (cfc_canc = 'NAO')) ORDER BY prf_cod, cfc_num ") +
               QStringLiteral("  LIMIT 1 FOR UPDATE OF FRMTRN01 SKIP LOCKED ");
    });
    m_freeForms.setText(1, m_prfCod);
    for (int16_t status = m_freeForms.fetchFirst(); status != 101; status = m_freeForms.fetchNext()) {
        if (m_freeForms.trimmed(1, 3) != QLatin1String("NAO") || m_freeForms.trimmed(2, 3) != QLatin1String("NAO"))
            continue;
        m_cfcNum = m_freeForms.longValue(4);
        m_tdfCod = m_freeForms.shortValue(3);
        m_found = 1;
        m_useForm.declare(true, [] {
            return QStringLiteral(" UPDATE FRMTRN01 SET cfc_utiliz=?  WHERE prf_cod = ? AND cfc_num = ? ");
        });
        m_useForm.setText(1, QStringLiteral("SIM"));
        m_useForm.setText(2, m_freeForms.text(5, 20));
        m_useForm.setLong(3, m_cfcNum);
        m_useForm.execute();
        m_useForm.release();
        break;
    }
    m_freeForms.release();
}

int32_t PDECPRC25::NextInvoiceNumber() {
    m_taxpayerForms.declare(false, [] {
        return QStringLiteral(" SELECT cfc_nf, cfc_ctr, usr_cnpj, prf_cod FROM FRMTRN02 WHERE prf_cod = ? and usr_cnpj ") +
               QStringLiteral("  = ? ORDER BY prf_cod, usr_cnpj, cfc_ctr  ");
    });
    m_taxpayerForms.setText(1, m_prfCod);
    m_taxpayerForms.setText(2, m_usrCnpj);
    // The number follows the form with the highest control number, not the highest number. A
    // form passed over while another station held it is taken later, out of order; the number
    // after the highest control number may then stand on a form already, and the new one goes
    // above every number the taxpayer has: a taxpayer's invoice number never repeats.
    std::vector<int32_t> numbers;
    for (int16_t status = m_taxpayerForms.fetchFirst(); status != 101; status = m_taxpayerForms.fetchNext())
        numbers.push_back(m_taxpayerForms.longValue(1));
    m_taxpayerForms.release();
    const int32_t next = numbers.empty() ? 1 : numbers.back() + 1;
    if (std::find(numbers.begin(), numbers.end(), next) == numbers.end()) return next;
    return *std::max_element(numbers.begin(), numbers.end()) + 1;
}

void PDECPRC25::ReleaseForm(int32_t invoiceNumber) {
    m_formExists.declare(false, [] {
        return QStringLiteral(" SELECT prf_cod, usr_cnpj, cfc_ctr FROM FRMTRN02 WHERE prf_cod = ? AND usr_cnpj = ") +
               QStringLiteral("  ? AND cfc_ctr = ?  ");
    });
    m_formExists.setText(1, m_prfCod);
    m_formExists.setText(2, m_usrCnpj);
    m_formExists.setLong(3, m_cfcNum);
    const bool exists = m_formExists.fetchFirst() != 101;
    m_formExists.release();
    if (exists) return;
    m_insertForm.declare(true, [] {
        return QStringLiteral(" INSERT INTO FRMTRN02 (prf_cod, usr_cnpj, cfc_ctr, tdf_cod, cfc_nf, cfc_dtl, cfc_imp, ") +
               QStringLiteral("  cfc_entregue, cfc_ano, cfc_mes, usrkz_cnpj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ") +
               QStringLiteral("  ' ') ");
    });
    // The form counts as printed and handed over at once: the invoice on it is printed by the
    // invoice print program, never by the form printing.
    m_insertForm.setText(1, m_prfCod);
    m_insertForm.setText(2, m_usrCnpj);
    m_insertForm.setLong(3, m_cfcNum);
    m_insertForm.setShort(4, m_tdfCod);
    m_insertForm.setLong(5, invoiceNumber);
    m_insertForm.setDate(6, kz::Date::today());
    m_insertForm.setText(7, QStringLiteral("SIM"));
    m_insertForm.setText(8, QStringLiteral("SIM"));
    m_insertForm.execute();
    m_insertForm.release();
}

void PDECPRC25::CreateInvoiceSkeleton(int32_t invoiceNumber) {
    m_invoiceExists.declare(false, [] {
        return QStringLiteral(" SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr FROM DECTRN07 WHERE prf_cod = ") +
               QStringLiteral("  ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND nf_ctr = ?  ");
    });
    m_invoiceExists.setText(1, m_prfCod);
    m_invoiceExists.setText(2, m_usrCnpj);
    m_invoiceExists.setShort(3, m_cptAno);
    m_invoiceExists.setShort(4, m_cptMes);
    m_invoiceExists.setLong(5, m_cfcNum);
    const bool exists = m_invoiceExists.fetchFirst() != 101;
    m_invoiceExists.release();
    if (exists) return;
    m_insertInvoice.declare(true, [] {
        return QStringLiteral(" INSERT INTO DECTRN07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, tdf_cod, ") +
               QStringLiteral("  nf_dia, nf_dat, nf_imp, nf_cnpj, nf_ie, nf_rsocial, nf_end, nf_numero, nf_compl, ") +
               QStringLiteral("  nf_bai, nf_cid, nf_est, nf_cep, nf_fone, nf_inscr, nf_canc, nf_impret, nf_fat1n, ") +
               QStringLiteral("  nf_fat1d, nf_fat1v, nf_fat2n, nf_fat2d, nf_fat2v, nf_item1, nf_item2, nf_item3, ") +
               QStringLiteral("  nf_ativ1, nf_ativ2, nf_ativ3, nf_desc1, nf_desc2, nf_desc3, nf_aliq1, nf_aliq2, ") +
               QStringLiteral("  nf_aliq3, nf_qtd1, nf_qtd2, nf_qtd3, nf_vun1, nf_vun2, nf_vun3, nf_val1, nf_val2, ") +
               QStringLiteral("  nf_val3, nf_cid1, nf_cid2, nf_cid3, nf_cidn1, nf_cidn2, nf_cidn3, nf_locr1, nf_locr2, ") +
               QStringLiteral("  nf_locr3, nf_val, nf_valtrib, nf_iss, nf_benef, nf_ded, nf_issret, nf_inss, nf_irrf, ") +
               QStringLiteral("  nf_csll) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ") +
               QStringLiteral("  ' ', ' ', 0, 0, ' ', ' ', ' ', ' ', '00010101', 0, ' ', '00010101', 0, ' ', ' ', ") +
               QStringLiteral("  ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ") +
               QStringLiteral("  ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0) ");
    });
    const kz::Date today = kz::Date::today();
    m_insertInvoice.setText(1, m_prfCod);
    m_insertInvoice.setText(2, m_usrCnpj);
    m_insertInvoice.setShort(3, m_cptAno);
    m_insertInvoice.setShort(4, m_cptMes);
    m_insertInvoice.setLong(5, m_cfcNum);
    m_insertInvoice.setLong(6, invoiceNumber);
    m_insertInvoice.setShort(7, m_tdfCod);
    m_insertInvoice.setShort(8, int16_t(today.day()));
    m_insertInvoice.setDate(9, today);
    m_insertInvoice.setText(10, QStringLiteral("NAO"));
    m_insertInvoice.execute();
    m_insertInvoice.release();
}
