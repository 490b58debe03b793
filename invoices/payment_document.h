#pragma once
// PDECPRC01: makes one payment document (RECTRN01) and commits. The document takes the next
// number of the municipality's counter (ADMTRN01.prf_guia, read with a row lock, so documents
// made at the same time on two workstations get consecutive numbers), the due date, the amount
// to pay (tax + correction + fine + interest - discount + the municipality's issuing fee) and its
// collection bar code.
//
// Kinds: "Contribuinte" and "Substituto" are the monthly kinds (trailing blanks ignored, case
// significant): they first record the month's value in DECTRN01 (taxpayers) or DECTRN01A
// (service takers), replacing an older value, and fall due on the municipality's due day of the
// month after the competence. Any other text, "Avulso" included, is a stand-alone invoice's
// document, due today.
//
// A document is written only for a tax above zero, but the number is taken (and returned) on
// every call. A municipality without a record gets number 8000000000, due day 20 and no fee,
// and its counter is not written. A counter that has reached 9999999 leaves no number of seven
// digits: the call is refused (error CounterExhausted) before anything is written.
//
// A call commits its document (and any other open work of the connection) unless called with
// Commit::ByCaller: then the counter stays locked and the document uncommitted, for a caller
// that makes several documents as one (the documents of one invoice) and commits or undoes them
// together.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

class PDECPRC01 : public kz::Procedure {
public:
    // The error of a refused call; its text says why.
    static constexpr int CounterExhausted = 1101;
    static constexpr int64_t LastCounter = 9999999;

    PDECPRC01(const QString& municipality, const QString& taxpayer, int16_t year, int16_t month, kz::Money tax,
              kz::Money invoicedValue, kz::Money rate, const QString& kind, QString& documentNumber,
              kz::Money correction, kz::Money fine, kz::Money interest, kz::Money discount,
              const QString& simplesFlag, kz::Commit commit = kz::Commit::AtEnd);

    // The due date of a monthly document: the due day (20 when it is 0 or less) of the competence
    // month, lowered to the month's last day when the month is shorter, moved one month on (a day
    // beyond the next month's end becomes its last day). The empty date for a competence that is
    // no month.
    static kz::Date monthlyDueDate(int16_t year, int16_t month, int16_t dueDay);

private:
    void monthlyClosing(bool taxpayers, const QString& municipality, const QString& code, int16_t year,
                        int16_t month, kz::Money value);

    kz::Stmt m_closingExists;       // P01052
    kz::Stmt m_closingLock;         // P01053
    kz::Stmt m_closingUpdate;       // P01054
    kz::Stmt m_closingInsert;       // P01055
    kz::Stmt m_takerClosingExists;  // P01056
    kz::Stmt m_takerClosingLock;    // P01057
    kz::Stmt m_takerClosingUpdate;  // P01058
    kz::Stmt m_takerClosingInsert;  // P01059
    kz::Stmt m_municipality;        // P010510
    kz::Stmt m_counter;             // P010511
    kz::Stmt m_documentExists;      // P010512
    kz::Stmt m_documentLock;        // P010513
    kz::Stmt m_documentUpdate;      // P010514
    kz::Stmt m_documentInsert;      // P010515
};
