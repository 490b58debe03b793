// Holds PDECPRC31 and PDECPRC29.
#include "invoices/invoice_lookups.h"

#include "menu/menu_targets.h"

PDECPRC31::PDECPRC31(const QString& prf_cod, int16_t& found, QString& usr_cnpj, int16_t& cpt_ano, int16_t& cpt_mes,
                     int32_t& nf_ctr)
    : m_stmt(QStringLiteral("PDECPRC31"), QStringLiteral("P01362")) {
    const QString municipality = prf_cod.left(20);
    kz_Init_all();
    found = 0;
    // A cancelled invoice is never printed: counted as pending it would come back at every
    // invoice entry and keep the way to a new invoice shut for good.
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT nf_imp, nf_ctr, cpt_mes, cpt_ano, usr_cnpj, prf_cod FROM DECTRN07 WHERE (prf_cod ") +
               QStringLiteral("  = ?) AND (nf_imp = 'NAO' or (char_length(trim(trailing ' ' from nf_imp))=0)) ") +
               QStringLiteral("  AND (nf_canc IS NULL OR nf_canc <> 'SIM') ORDER ") +
               QStringLiteral("  BY prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr  ");
    });
    m_stmt.setText(1, municipality);
    if (m_stmt.fetchFirst() != 101) {
        found = 1;
        usr_cnpj = m_stmt.trimmed(5, 20);
        cpt_ano = m_stmt.shortValue(4);
        cpt_mes = m_stmt.shortValue(3);
        nf_ctr = m_stmt.longValue(2);
    }
    m_stmt.release();
    EndCall();
}

PDECPRC29::PDECPRC29(const QString& prf_cod, const QString& out_cnpj, QString& nf_impret)
    : m_stmt(QStringLiteral("PDECPRC29"), QStringLiteral("P01342")) {
    const QString municipality = prf_cod.left(20), taker = out_cnpj.left(20);
    kz_Init_all();
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT out_substr, out_cnpj, prf_cod FROM CADTRN05 WHERE prf_cod = ? and out_cnpj ") +
               QStringLiteral("  = ? ORDER BY prf_cod, out_cnpj  ");
    });
    m_stmt.setText(1, municipality);
    m_stmt.setText(2, taker);
    if (m_stmt.fetchFirst() != 101) nf_impret = m_stmt.trimmed(1, 3);
    m_stmt.release();
    EndCall();
}

// The main menu's invoice entry asks for the pending invoice by name.
KZ_REGISTER(menutargets::PendingInvoiceLookup, QStringLiteral("PDECPRC31"),
            [](const QString& prf_cod, int16_t& found, QString& usr_cnpj, int16_t& cpt_ano, int16_t& cpt_mes,
               int32_t& nf_ctr) { PDECPRC31(prf_cod, found, usr_cnpj, cpt_ano, cpt_mes, nf_ctr); });
