// Holds PCADPRC02.
#include "registers/support_entity_name.h"

// Looks the entity up with both keys cut to 20 characters; the "SIM" condition is part of the SQL,
// so an inactive entity looks to the caller just like a missing one, with found left at 0.
PCADPRC02::PCADPRC02(const QString& prf_cod, const QString& usrkz_cnpj, QString& name, int16_t& found)
    : m_stmt(QStringLiteral("PCADPRC02"), QStringLiteral("P00582")) {
    kz_Init_all();
    found = 0;
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT usrkz_ativo, usrkz_rsocial, usrkz_cnpj, prf_cod FROM CADTRN04KZ WHERE (prf_cod ") +
               QStringLiteral("  = ? and usrkz_cnpj = ?) AND (usrkz_ativo = 'SIM') ORDER BY prf_cod, usrkz_cnpj  ");
    });
    m_stmt.setText(1, prf_cod.left(20));
    m_stmt.setText(2, usrkz_cnpj.left(20));
    if (m_stmt.fetchFirst() == 0) {
        name = m_stmt.trimmed(2, 60);
        found = 1;
    }
    m_stmt.release();
    EndCall();
}
