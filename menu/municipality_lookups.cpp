// Holds PADMPRC03, PADMPRC11 and PDECPRC22.
#include "menu/municipality_lookups.h"


// Reads single facts about a municipality from the database, each lookup doing all its work in its
// constructor and answering through reference parameters. They share one order: declare the
// statement, bind the code cut to 20 characters, fetch the first row, release. A fetch result of 0
// means a row was found. The outputs here are cleared before the code is bound, so the code must
// not be the same string as an output.
PADMPRC03::PADMPRC03(const QString& municipalityCode, QString& municipalityName, QString& activationPassword, int16_t& found)
    : m_stmt(QStringLiteral("PADMPRC03"), QStringLiteral("P00112")) {
    kz_Init_all();
    found = 0;
    municipalityName.clear();
    activationPassword.clear();
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT prf_nom, prf_snh, prf_cod FROM ADMTRN01 WHERE prf_cod = ?  ORDER BY prf_cod ");
    });
    m_stmt.setText(1, municipalityCode.left(20));
    if (m_stmt.fetchFirst() == 0) {
        municipalityName = m_stmt.trimmed(1, 60);
        activationPassword = m_stmt.trimmed(2, 40);
        found = 1;
    }
    m_stmt.release();
    EndCall();
}

// Without a matching row printModel keeps the value the caller passed in, so the caller must set
// its default first.
PADMPRC11::PADMPRC11(const QString& municipalityCode, int16_t& printModel)
    : m_stmt(QStringLiteral("PADMPRC11"), QStringLiteral("P00192")) {
    kz_Init_all();
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT prf_nfmodelo, prf_cod FROM ADMTRN01 WHERE prf_cod = ?  ORDER BY prf_cod ");
    });
    m_stmt.setText(1, municipalityCode.left(20));
    if (m_stmt.fetchFirst() == 0) printModel = m_stmt.shortValue(1);
    m_stmt.release();
    EndCall();
}

// The ordering by year and then month makes the first row the oldest open competence: with 12/2023
// and 1/2024 both open, it returns 2023 and 12. With none open, both stay 0.
PDECPRC22::PDECPRC22(const QString& municipalityCode, int16_t& year, int16_t& month)
    : m_stmt(QStringLiteral("PDECPRC22"), QStringLiteral("P01272")) {
    kz_Init_all();
    year = 0;
    month = 0;
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT cpt_fech, cpt_mes, cpt_ano, prf_cod FROM DECTRN05 WHERE prf_cod = ? AND "
                              "cpt_fech = 'NAO' ORDER BY prf_cod, cpt_ano, cpt_mes ");
    });
    m_stmt.setText(1, municipalityCode.left(20));
    if (m_stmt.fetchFirst() == 0) {
        year = m_stmt.shortValue(3);
        month = m_stmt.shortValue(2);
    }
    m_stmt.release();
    EndCall();
}
