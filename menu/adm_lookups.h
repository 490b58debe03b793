#pragma once
// Read-only lookups on the municipality's records: name and activation password, print model,
// and the oldest open competence month. Each is an object created for one call.
#include "runtime/kz_stmt.h"

#include <QString>
#include <cstdint>

// The municipality's name, activation password and whether it has a record.
class PADMPRC03 {
public:
    PADMPRC03();
    void operator()(const QString& AV8Prf_cod, QString& AV9Prf_nom, QString& AV10Prf_sn, int16_t& AV11Bfind);

private:
    kz::Stmt m_stmt;  // P00112
};

// The municipality's print model (1, 2 or 3); left as passed in when it has no record.
class PADMPRC11 {
public:
    PADMPRC11();
    void operator()(const QString& AV9Prf_cod, int16_t& AV8Prf_nfm);

private:
    kz::Stmt m_stmt;  // P00192
};

// Year and month of the municipality's oldest open competence; 0 and 0 when none is open.
class PDECPRC22 {
public:
    PDECPRC22();
    void operator()(const QString& AV10Prf_co, int16_t& AV8Cpt_ano, int16_t& AV9Cpt_mes);

private:
    kz::Stmt m_stmt;  // P01272
};
