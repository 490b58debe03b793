// Holds PDECPRC02, PDECPRC03, PDECPRC04, PDECPRC04C, PDECPRC06, PDECPRC09 and PDECPRC28A.
#include "declarations/rule_procedures.h"

#include "runtime/text/kz_strf_mod.h"
#include "runtime/text/kzdtfun_mod.h"

PDECPRC02::PDECPRC02(int16_t year, int16_t month, int16_t day, kz::Date& date, int16_t& found) {
    kz_Init_all();
    found = 0;
    date = kzdtfun_mod::MakeDate(year, month, day);
    // MakeDate carries an impossible day into another month, so reading the date back is the test:
    // 31 April comes back as 1 May, month 5 is not 4, and found stays 0. The caller receives that
    // carried date too, so it has to look at found before using it.
    if (!date.isEmpty() && date.year() == year && date.month() == month) found = 1;
    EndCall();
}

PDECPRC03::PDECPRC03(const kz::Money& value, kz::Money& copy) {
    kz_Init_all();
    copy = value;
    EndCall();
}

// The select finds and locks the form, then the update writes the competence to that row. Without
// a matching form the update is skipped, and no result tells the caller so.
PDECPRC04::PDECPRC04(const QString& prf_cod, const QString& usr_cnpj, int32_t controlNumber, int16_t year,
                     int16_t month)
    : m_read(QStringLiteral("PDECPRC04"), QStringLiteral("P01092")),
      m_update(QStringLiteral("PDECPRC04"), QStringLiteral("P01093")) {
    kz_Init_all();
    // FOR UPDATE holds the row until the commit below, so no other session can change the form
    // between the read and the update.
    m_read.declare(true, [] {
        return QStringLiteral(" SELECT cfc_ano, cfc_mes, cfc_ctr, usr_cnpj, prf_cod FROM FRMTRN02 WHERE prf_cod = ") +
               QStringLiteral("  ? AND usr_cnpj = ? AND cfc_ctr = ?  FOR UPDATE OF FRMTRN02 ");
    });
    m_read.setText(1, prf_cod.left(20)).setText(2, usr_cnpj.left(20)).setLong(3, controlNumber);
    if (m_read.fetchFirst() != 101) {
        // The update is keyed by the values read from the locked row, not by the arguments.
        const int32_t storedControl = m_read.longValue(3);
        const QString storedTaxpayer = m_read.trimmed(4, 20), storedMunicipality = m_read.trimmed(5, 20);
        m_update.declare(true, [] {
            return QStringLiteral(" UPDATE FRMTRN02 SET cfc_ano=?, cfc_mes=?  WHERE prf_cod = ? AND usr_cnpj = ? AND ") +
                   QStringLiteral("  cfc_ctr = ? ");
        });
        m_update.setShort(1, year).setShort(2, month).setText(3, storedMunicipality).setText(4, storedTaxpayer);
        m_update.setLong(5, storedControl);
        m_update.execute();
        m_update.release();
    }
    m_read.release();
    // Ends the transaction that held the row lock; the caller can no longer roll this change back.
    kz::CommitWork();
    EndCall();
}

PDECPRC04C::PDECPRC04C(const QString& prf_cod, const QString& usr_cnpj, int32_t controlNumber, int16_t year,
                       int16_t month, int16_t& found)
    : m_stmt(QStringLiteral("PDECPRC04C"), QStringLiteral("P01122")) {
    kz_Init_all();
    found = 0;
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT cfc1_ano, cfc1_mes, cfc1_ctr, usr_cnpj, prf_cod FROM FRMTRN04 WHERE prf_cod ") +
               QStringLiteral("  = ? and usr_cnpj = ? and cfc1_ctr = ? ORDER BY prf_cod, usr_cnpj, cfc1_ctr  ");
    });
    m_stmt.setText(1, prf_cod.left(20)).setText(2, usr_cnpj.left(20)).setLong(3, controlNumber);
    if (m_stmt.fetchFirst() != 101) {
        const int16_t recordedYear = m_stmt.shortValue(1), recordedMonth = m_stmt.shortValue(2);
        // Either difference is enough: a form recorded for 2024/3 gives 1 when asked for 2024/4
        // and 0 when asked for 2024/3. The test against 0 comes first, so a form recorded as 0/0
        // gives 0 for every month.
        if (recordedYear != 0 && (year != recordedYear || month != recordedMonth)) found = 1;
    }
    m_stmt.release();
    EndCall();
}

PDECPRC06::PDECPRC06(const QString& prf_cod, const QString& usr_cnpj, const kz::Date& date, int16_t& found)
    : m_stmt(QStringLiteral("PDECPRC06"), QStringLiteral("P01142")) {
    kz_Init_all();
    const int16_t year = static_cast<int16_t>(date.year());
    const int16_t month = static_cast<int16_t>(kzdtfun_mod::MonthOf(date));
    found = 0;
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT dnm_canc, dnm_mes, dnm_ano, usr_cnpj, prf_cod FROM DECTRN04 WHERE (prf_cod ") +
               QStringLiteral("  = ? and usr_cnpj = ? and dnm_ano = ? and dnm_mes = ?) AND (dnm_canc = 'NAO') ORDER ") +
               QStringLiteral("  BY prf_cod, usr_cnpj, dnm_ano, dnm_mes  ");
    });
    m_stmt.setText(1, prf_cod.left(20)).setText(2, usr_cnpj.left(20)).setShort(3, year).setShort(4, month);
    // The statement already filters on dnm_canc, so a returned row is the whole answer and no
    // column is read.
    if (m_stmt.fetchFirst() != 101) found = 1;
    m_stmt.release();
    EndCall();
}

PDECPRC09::PDECPRC09(const QString& prf_cod, int32_t controlNumber, int16_t year, int16_t month, int16_t& found)
    : m_stmt(QStringLiteral("PDECPRC09"), QStringLiteral("P01172")) {
    kz_Init_all();
    found = 0;
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT cfc_ctr, cpt_mes, cpt_ano, usr_cnpj, prf_cod FROM DECTRN02 WHERE (prf_cod ") +
               QStringLiteral("  = ?) AND (cfc_ctr = ?) ORDER BY prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr  ");
    });
    m_stmt.setText(1, prf_cod.left(20)).setLong(2, controlNumber);
    // One row of another month settles the answer, as found is never set back: with rows for
    // 2024/2 and 2024/3 and a question for 2024/3, the first sets it and the second leaves it. In
    // the select's order column 3 is the year and column 2 the month.
    for (int16_t status = m_stmt.fetchFirst(); status != 101; status = m_stmt.fetchNext()) {
        if (m_stmt.shortValue(3) != year || m_stmt.shortValue(2) != month) found = 1;
    }
    m_stmt.release();
    EndCall();
}

PDECPRC28A::PDECPRC28A(const QString& prf_cod, const QString& usr_cnpj, QString& code1, QString& code2, QString& code3,
                       QString& name1, QString& name2, QString& name3, kz::Money& rate1, kz::Money& rate2,
                       kz::Money& rate3, QString& origin1, QString& origin2, QString& origin3)
    : m_stmt(QStringLiteral("PDECPRC28A"), QStringLiteral("P01332")) {
    kz_Init_all();
    QString* codes[] = {&code1, &code2, &code3};
    QString* names[] = {&name1, &name2, &name3};
    kz::Money* rates[] = {&rate1, &rate2, &rate3};
    QString* origins[] = {&origin1, &origin2, &origin3};
    // The slots are filled before the query, so a taxpayer with one item still gets defined values
    // in the other two.
    for (int n = 0; n < 3; ++n) {
        codes[n]->clear();
        names[n]->clear();
        *rates[n] = kz::Money();
        *origins[n] = QStringLiteral("SIM");
    }
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT T2.leg_nom, T2.leg_aliq, T2.leg_orig, T1.leg_cod, T1.usr_cnpj, T1.prf_cod ") +
               QStringLiteral("  FROM (CADTRN041 T1 LEFT JOIN CADTRN12 T2 ON T2.prf_cod = T1.prf_cod AND T2.leg_cod ") +
               QStringLiteral("  = T1.leg_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? ORDER BY T1.prf_cod, T1.usr_cnpj, ") +
               QStringLiteral("  T1.leg_cod  ");
    });
    m_stmt.setText(1, prf_cod.left(20)).setText(2, usr_cnpj.left(20));
    int row = 0;
    // The loop step fetches before it counts, so a fourth item is fetched but not stored. The null
    // test below reads leg_orig, which the LEFT JOIN leaves null without a list entry; continue
    // still runs the step, so that item keeps its slot.
    for (int16_t status = m_stmt.fetchFirst(); status != 101 && row < 3; status = m_stmt.fetchNext(), ++row) {
        *codes[row] = m_stmt.trimmed(4, 5);
        // An item missing from the service list keeps the empty slot's name, rate and origin
        // rather than a blank origin flag that no rule expects.
        if (m_stmt.isNull(3)) continue;
        *names[row] = kz_strf_mod::RTrim(m_stmt.text(1, 500).left(60));
        *rates[row] = m_stmt.currency(2);
        *origins[row] = m_stmt.trimmed(3, 3);
    }
    m_stmt.release();
    EndCall();
}
