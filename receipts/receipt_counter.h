#pragma once
// Holds PDECPRC21.
// The receipt number counter: one per municipality (ADMTRN01.prf_cpent), shared by the five
// kinds of delivery receipt, so a number drawn by one receipt window is never drawn again by
// another. The counter is read under a row lock, increased, written and committed at once: two
// stations drawing at the same moment get consecutive numbers, and a number drawn and never
// saved is lost.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

class PDECPRC21 : public kz::Procedure {
public:
    // The highest number a receipt carries (receipt numbers have six digits).
    static constexpr int32_t LastNumber = 999999;

    // den_num receives the municipality's next receipt number. A municipality without its row
    // leaves den_num as it was, writes nothing and says nothing. The commit ends the connection's
    // whole transaction (every row lock of every open window with it). Once the counter stands at
    // the last number, nothing more is drawn and the caller's trap says so.
    PDECPRC21(const QString& prf_cod, int32_t& den_num);

private:
    kz::Stmt m_read;    // P01262
    kz::Stmt m_update;  // P01263
};
