#pragma once
// Holds PDECPRC02, PDECPRC03, PDECPRC04, PDECPRC04C, PDECPRC06, PDECPRC09 and PDECPRC28A.
// The small procedures that the declaration and invoice windows call while a row is entered, and
// the one that records in which competence a form was declared. None shows a message: each caller
// turns the answer into its own. Found results are 1 for yes, 0 for no.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

// The date of a day of a competence, and whether it lies in that month: found is 0 when the day
// does not exist there (0, negative, beyond the month's end: 29 February of a common year gives
// 1 March and found 0) or when the year is written short (5 means 2005, which is no year 5).
// The date is returned in every case.
class PDECPRC02 : public kz::Procedure {
public:
    PDECPRC02(int16_t year, int16_t month, int16_t day, kz::Date& date, int16_t& found);
};

// copy takes value (the taxable value of a document takes its document value).
class PDECPRC03 : public kz::Procedure {
public:
    PDECPRC03(const kz::Money& value, kz::Money& copy);
};

// Records in the taxpayer's form the competence in which a form control number was declared
// (0, 0 after the declaration was deleted), then commits, also when the form is not there.
class PDECPRC04 : public kz::Procedure {
public:
    PDECPRC04(const QString& prf_cod, const QString& usr_cnpj, int32_t controlNumber, int16_t year, int16_t month);

private:
    kz::Stmt m_read;    // P01092
    kz::Stmt m_update;  // P01093
};

// found: the conjugated-invoice form is recorded for a competence other than year/month. A form
// never recorded (its year 0) and a missing form are not reported.
class PDECPRC04C : public kz::Procedure {
public:
    PDECPRC04C(const QString& prf_cod, const QString& usr_cnpj, int32_t controlNumber, int16_t year, int16_t month,
               int16_t& found);

private:
    kz::Stmt m_stmt;  // P01122
};

// found: the taxpayer has a valid (not cancelled) no-movement declaration for the month of date;
// the day does not count.
class PDECPRC06 : public kz::Procedure {
public:
    PDECPRC06(const QString& prf_cod, const QString& usr_cnpj, const kz::Date& date, int16_t& found);

private:
    kz::Stmt m_stmt;  // P01142
};

// found: some declaration of the municipality, whichever taxpayer made it, holds the form control
// number for a competence other than year/month.
class PDECPRC09 : public kz::Procedure {
public:
    PDECPRC09(const QString& prf_cod, int32_t controlNumber, int16_t year, int16_t month, int16_t& found);

private:
    kz::Stmt m_stmt;  // P01172
};

// The taxpayer's first three service-list items by code: code, name (60 characters), rate and
// origin flag of each. Slots without an item get "", "", 0 and "SIM"; an item whose entry in the
// service list is missing gets its code and the empty slot's name, rate and origin.
class PDECPRC28A : public kz::Procedure {
public:
    PDECPRC28A(const QString& prf_cod, const QString& usr_cnpj, QString& code1, QString& code2, QString& code3,
               QString& name1, QString& name2, QString& name3, kz::Money& rate1, kz::Money& rate2, kz::Money& rate3,
               QString& origin1, QString& origin2, QString& origin3);

private:
    kz::Stmt m_stmt;  // P01332
};
