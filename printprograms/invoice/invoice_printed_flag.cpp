// Holds PFRMPRC03B.
#include "printprograms/invoice/invoice_printed_flag.h"

#include <QCoreApplication>

namespace {

// Shared by take and the constructor, so both lock by the same key. The select list names the key
// in the reverse order of the WHERE clause: column 2 is the control number, column 6 the
// municipality.
const QString RowSql = QStringLiteral(
    " SELECT nf_imp, nf_ctr, cpt_mes, cpt_ano, usr_cnpj, prf_cod FROM DECTRN07 WHERE prf_cod   = ? AND usr_cnpj = ? AND "
    "cpt_ano = ? AND cpt_mes = ? AND nf_ctr = ?  FOR UPDATE   OF DECTRN07 ");

// Binds the five parameters of RowSql in the order of its WHERE clause.
void setKey(kz::Stmt& row, const QString& municipality, const QString& taxpayer, int16_t year, int16_t month,
            int32_t controlNumber) {
    row.setText(1, municipality.left(20)).setText(2, taxpayer.left(20)).setShort(3, year).setShort(4, month);
    row.setLong(5, controlNumber);
}

}  // namespace

int16_t PFRMPRC03B::take(const QString& municipality, const QString& taxpayer, int16_t year, int16_t month,
                         int32_t controlNumber) {
    kz::Stmt row(QStringLiteral("PFRMPRC03B"), QStringLiteral("P02512"));
    row.declare(true, RowSql);
    setKey(row, municipality, taxpayer, year, month, controlNumber);
    // Hands the status back instead of raising it, so the caller can choose its message.
    const int16_t status = row.tryFetchFirst();
    // Releasing the statement does not give up the lock, which belongs to the transaction.
    row.release();
    return status;
}

PFRMPRC03B::PFRMPRC03B(const QString& municipality, const QString& taxpayer, int16_t year, int16_t month,
                       int32_t controlNumber)
    : m_row(QStringLiteral("PFRMPRC03B"), QStringLiteral("P02512")),
      m_update(QStringLiteral("PFRMPRC03B"), QStringLiteral("P02513")) {
    kz_Init_all();
    m_row.declare(true, RowSql);
    setKey(m_row, municipality, taxpayer, year, month, controlNumber);
    // 101 means no such row: the update is skipped.
    if (m_row.fetchFirst() != 101) {
        // The key as the row holds it.
        const QString rowMunicipality = m_row.trimmed(6, 20);
        const QString rowTaxpayer = m_row.trimmed(5, 20);
        const int16_t rowYear = m_row.shortValue(4);
        const int16_t rowMonth = m_row.shortValue(3);
        const int32_t rowControl = m_row.longValue(2);
        m_update.declare(true, [] {
            return QStringLiteral(" UPDATE DECTRN07 SET nf_imp=?  WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? "
                                  "  AND cpt_mes = ? AND nf_ctr = ? ");
        });
        // Parameter 1 is the new value, so the key starts at 2, one place later than in RowSql.
        m_update.setText(1, QStringLiteral("SIM")).setText(2, rowMunicipality).setText(3, rowTaxpayer);
        m_update.setShort(4, rowYear).setShort(5, rowMonth).setLong(6, rowControl);
        m_update.execute();
        m_update.release();
    }
    m_row.release();
    // Runs with or without an update, and ends the row lock.
    kz::CommitWork();
    EndCall();
}
