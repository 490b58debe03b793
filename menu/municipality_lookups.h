#pragma once
// Holds PADMPRC03, PADMPRC11 and PDECPRC22.
// Read-only lookups on the municipality's records: name and activation password, print model,
// and the oldest open competence month. Each is a procedure object: creating it is the call.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

// The municipality's name, activation password and whether it has a record (1 found, 0 not).
class PADMPRC03 : public kz::Procedure {
public:
    PADMPRC03(const QString& municipalityCode, QString& municipalityName, QString& activationPassword, int16_t& found);

private:
    kz::Stmt m_stmt;  // P00112
};

// The municipality's print model (1, 2 or 3); left as passed in when it has no record.
class PADMPRC11 : public kz::Procedure {
public:
    PADMPRC11(const QString& municipalityCode, int16_t& printModel);

private:
    kz::Stmt m_stmt;  // P00192
};

// Year and month of the municipality's oldest open competence ("NAO" in cpt_fech); 0 and 0 when
// none is open.
class PDECPRC22 : public kz::Procedure {
public:
    PDECPRC22(const QString& municipalityCode, int16_t& year, int16_t& month);

private:
    kz::Stmt m_stmt;  // P01272
};
