// Holds PCADPRC34.
#include "registers/simples_flag_lookup.h"

// Looks the taxpayer up with both keys cut to 20 characters; the "NAO" fallback comes after the
// read, so it covers a blank column as well as a blank value from the caller.
PCADPRC34::PCADPRC34(const QString& municipality, const QString& taxpayer, QString& simplesFlag)
    : m_stmt(QStringLiteral("PCADPRC34"), QStringLiteral("P00782")) {
    kz_Init_all();
    m_stmt.declare(false, QStringLiteral("SELECT usr_ss, usr_cnpj, prf_cod FROM CADTRN04 WHERE prf_cod = ? and usr_cnpj = ? "
                                         "ORDER BY prf_cod, usr_cnpj"));
    m_stmt.setText(1, municipality.left(20)).setText(2, taxpayer.left(20));
    if (m_stmt.fetchFirst() == 0) simplesFlag = m_stmt.trimmed(1, 3);
    m_stmt.release();
    if (simplesFlag.trimmed().isEmpty()) simplesFlag = QStringLiteral("NAO");
    EndCall();
}
