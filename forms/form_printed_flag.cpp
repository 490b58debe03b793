// Holds PFRMPRC03.
#include "forms/form_printed_flag.h"

// Applies the flag row by row: the locking SELECT finds the range, then each row's own key drives
// a separate UPDATE.
PFRMPRC03::PFRMPRC03(const QString& prf_cod, const QString& usr_cnpj, int32_t firstControl, int32_t lastControl,
                     const QString& cfc_imp, kz::Commit commit)
    : m_range(QStringLiteral("PFRMPRC03"), QStringLiteral("P02492")),
      m_update(QStringLiteral("PFRMPRC03"), QStringLiteral("P02493")) {
    kz_Init_all();
    m_range.declare(true, [] {
        return QStringLiteral(
            "SELECT cfc_imp, cfc_ctr, usr_cnpj, prf_cod FROM FRMTRN02 WHERE (prf_cod = ? AND usr_cnpj = ? AND "
            "cfc_ctr >= ?) AND (cfc_ctr <= ?) ORDER BY prf_cod, usr_cnpj, cfc_ctr FOR UPDATE OF FRMTRN02");
    });
    m_range.setText(1, prf_cod.left(20)).setText(2, usr_cnpj.left(20));
    m_range.setLong(3, firstControl).setLong(4, lastControl);
    // 101 is the status for no more rows, so an empty range leaves the loop before the first
    // update.
    for (int16_t status = m_range.fetchFirst(); status != 101; status = m_range.fetchNext()) {
        // Every row of the range is written, whatever it held: the key as the row holds it.
        const int32_t control = m_range.longValue(2);
        const QString taxpayer = m_range.trimmed(3, 20);
        const QString municipality = m_range.trimmed(4, 20);
        m_update.declare(true, [] {
            return QStringLiteral("UPDATE FRMTRN02 SET cfc_imp=? WHERE prf_cod = ? AND usr_cnpj = ? AND cfc_ctr = ?");
        });
        m_update.setText(1, cfc_imp.left(3)).setText(2, municipality).setText(3, taxpayer).setLong(4, control);
        m_update.execute();
        m_update.release();
    }
    m_range.release();
    // With ByCaller the updates and the row locks stay in the caller's open transaction until the
    // caller ends it.
    if (commit == kz::Commit::AtEnd) kz::CommitWork();
    EndCall();
}
