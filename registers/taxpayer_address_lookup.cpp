// Holds PCADPRC06.
#include "registers/taxpayer_address_lookup.h"

// The whole lookup happens in the constructor: one read by key, with the results handed back
// through the reference arguments.
PCADPRC06::PCADPRC06(const QString& prf_cod, const QString& usr_cnpj, QString& usr_rsocial, QString& usr_inscr,
                     QString& usr_end, QString& usr_numero, QString& usr_compl, QString& usr_bairro, QString& cid_nom,
                     QString& cid_uf, int32_t& cep_cod, int32_t& usr_fone, int16_t& found)
    : m_stmt(QStringLiteral("PCADPRC06"), QStringLiteral("P00632")) {
    kz_Init_all();
    found = 0;
    m_stmt.declare(false, [] {
        return QStringLiteral("SELECT T1.usr_rsocial, T1.usr_inscr, T1.usr_end, T1.usr_numero, T1.usr_compl, T1.usr_bairro, ") +
               QStringLiteral("T2.cid_cod, T3.cid_nom, T3.cid_uf, T1.cep_cod, T1.usr_fone, T1.usr_cnpj, T1.prf_cod ") +
               QStringLiteral("FROM ((CADTRN04 T1 LEFT JOIN CADTRN01 T2 ON T2.cep_cod = T1.cep_cod) LEFT JOIN CADTRN10 ") +
               QStringLiteral("T3 ON T3.cid_cod = T2.cid_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? ORDER BY ") +
               QStringLiteral("T1.prf_cod, T1.usr_cnpj");
    });
    // Both keys are cut to 20 characters, the width the taxpayer register gives these two columns.
    m_stmt.setText(1, prf_cod.left(20)).setText(2, usr_cnpj.left(20));
    // 101 is the status of a fetch that finds no row.
    if (m_stmt.fetchFirst() != 101) {
        usr_rsocial = m_stmt.trimmed(1, 60);
        usr_inscr = m_stmt.trimmed(2, 15);
        usr_end = m_stmt.trimmed(3, 60);
        usr_numero = m_stmt.trimmed(4, 5);
        usr_compl = m_stmt.trimmed(5, 10);
        usr_bairro = m_stmt.trimmed(6, 40);
        // Position 7 is cid_cod, which is selected but not read, so the numbering jumps from 6 to
        // 8.
        cid_nom = m_stmt.trimmed(8, 60);
        cid_uf = m_stmt.trimmed(9, 2);
        cep_cod = m_stmt.longValue(10);
        usr_fone = m_stmt.longValue(11);
        found = 1;
    }
    // Runs with or without a row, so the statement is released on both paths.
    m_stmt.release();
    EndCall();
}
