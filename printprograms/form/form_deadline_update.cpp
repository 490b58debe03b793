// Holds PFRMPRC03C.
#include "printprograms/form/form_deadline_update.h"

// All the work happens during construction: m_form locks and reads the matching row, m_update
// writes to the key just read, and both statements are released before the optional commit.
PFRMPRC03C::PFRMPRC03C(const QString& prf_cod, const QString& usr_cnpj, int32_t cfc_ctr, const kz::Date& cfc_dtl,
                       kz::Commit commit)
    : m_form(QStringLiteral("PFRMPRC03C"), QStringLiteral("P02522")),
      m_update(QStringLiteral("PFRMPRC03C"), QStringLiteral("P02523")) {
    kz_Init_all();
    m_form.declare(true, [] {
        return QStringLiteral(
            "SELECT cfc_dtl, cfc_ctr, usr_cnpj, prf_cod FROM FRMTRN02 WHERE (prf_cod = ?) AND (usr_cnpj = ?) AND "
            "(cfc_ctr = ?) ORDER BY prf_cod, usr_cnpj, cfc_ctr FOR UPDATE OF FRMTRN02");
    });
    m_form.setText(1, prf_cod.left(20)).setText(2, usr_cnpj.left(20)).setLong(3, cfc_ctr);
    for (int16_t status = m_form.fetchFirst(); status != 101; status = m_form.fetchNext()) {
        // The old deadline plays no part: the new one is written whatever the row held.
        const int32_t control = m_form.longValue(2);
        // Columns count from 1 in the SELECT list, so 3 is usr_cnpj and 4 is prf_cod; reordering
        // that list breaks these reads.
        const QString taxpayer = m_form.trimmed(3, 20);
        const QString municipality = m_form.trimmed(4, 20);
        m_update.declare(true, [] {
            return QStringLiteral("UPDATE FRMTRN02 SET cfc_dtl=? WHERE prf_cod = ? AND usr_cnpj = ? AND cfc_ctr = ?");
        });
        m_update.setDate(1, cfc_dtl).setText(2, municipality).setText(3, taxpayer).setLong(4, control);
        m_update.execute();
        m_update.release();
    }
    m_form.release();
    // With ByCaller the row stays locked and its new date uncommitted until the caller ends the
    // transaction.
    if (commit == kz::Commit::AtEnd) kz::CommitWork();
    EndCall();
}
