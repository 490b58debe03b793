/*
 * Answers three questions about a municipality with one single-row read each, on ADMTRN01 or
 * DECTRN05. A constructor does the whole call: it binds the code, cut to 20 characters, fetches
 * the first row, copies the columns into the caller's reference parameters and releases the
 * statement. A fetch status of 0 means that a row was read.
 */
#include "menu/adm_lookups.h"


PADMPRC03::PADMPRC03(const QString& AV8Prf_cod, QString& AV9Prf_nom, QString& AV10Prf_sn, int16_t& AV11Bfind)
    : m_stmt(QStringLiteral("PADMPRC03"), QStringLiteral("P00112")) {
    kz_Init_all();
    AV11Bfind = 0;
    AV9Prf_nom.clear();
    AV10Prf_sn.clear();
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT prf_nom, prf_snh, prf_cod FROM ADMTRN01 WHERE prf_cod = ?  ORDER BY prf_cod ");
    });
    m_stmt.setText(1, AV8Prf_cod.left(20));
    if (m_stmt.fetchFirst() == 0) {
        AV9Prf_nom = m_stmt.trimmed(1, 60);
        AV10Prf_sn = m_stmt.trimmed(2, 40);
        AV11Bfind = 1;
    }
    m_stmt.release();
    EndCall();
}

PADMPRC11::PADMPRC11(const QString& AV9Prf_cod, int16_t& AV8Prf_nfm)
    : m_stmt(QStringLiteral("PADMPRC11"), QStringLiteral("P00192")) {
    kz_Init_all();
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT prf_nfmodelo, prf_cod FROM ADMTRN01 WHERE prf_cod = ?  ORDER BY prf_cod ");
    });
    m_stmt.setText(1, AV9Prf_cod.left(20));
    // No default is written before the fetch, so a caller must set AV8Prf_nfm first; U23122 passes
    // 0, which programOfModel turns into no program.
    if (m_stmt.fetchFirst() == 0) AV8Prf_nfm = m_stmt.shortValue(1);
    m_stmt.release();
    EndCall();
}

PDECPRC22::PDECPRC22(const QString& AV10Prf_co, int16_t& AV8Cpt_ano, int16_t& AV9Cpt_mes)
    : m_stmt(QStringLiteral("PDECPRC22"), QStringLiteral("P01272")) {
    kz_Init_all();
    AV8Cpt_ano = 0;
    AV9Cpt_mes = 0;
    m_stmt.declare(false, [] {
        return QStringLiteral(" SELECT cpt_fech, cpt_mes, cpt_ano, prf_cod FROM DECTRN05 WHERE prf_cod = ? AND "
                              "cpt_fech = 'NAO' ORDER BY prf_cod, cpt_ano, cpt_mes ");
    });
    m_stmt.setText(1, AV10Prf_co.left(20));
    // The ascending year and month make the first row the oldest: with 2013/12 and 2014/01 open,
    // 2013 and 12 come back.
    if (m_stmt.fetchFirst() == 0) {
        AV8Cpt_ano = m_stmt.shortValue(3);
        AV9Cpt_mes = m_stmt.shortValue(2);
    }
    m_stmt.release();
    EndCall();
}
