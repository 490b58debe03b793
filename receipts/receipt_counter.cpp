// Holds PDECPRC21.
#include "receipts/receipt_counter.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_money.h"

namespace {
// Shown by the window's trap when the six digits of a receipt number are used up.
constexpr int NumbersExhausted = 1121;
}

PDECPRC21::PDECPRC21(const QString& prf_cod, int32_t& den_num)
    : m_read(QStringLiteral("PDECPRC21"), QStringLiteral("P01262")),
      m_update(QStringLiteral("PDECPRC21"), QStringLiteral("P01263")) {
    kz_Init_all();
    m_read.declare(true, QStringLiteral("SELECT prf_cpent, prf_cod FROM ADMTRN01 WHERE prf_cod = ?  FOR UPDATE OF ADMTRN01"));
    m_read.setText(1, prf_cod.left(20));
    bool exhausted = false;
    if (m_read.fetchFirst() == 0) {
        // Counted in currency, as the column holds it: the next whole number.
        const kz::Money next = m_read.currency(1) + kz::Money::fromRaw(kz::Money::Scale);
        const QString code = m_read.trimmed(2, 20);
        if (next.units() > LastNumber) {
            exhausted = true;
        } else {
            m_update.declare(true, QStringLiteral("UPDATE ADMTRN01 SET prf_cpent=?  WHERE prf_cod = ?"));
            m_update.setCurrency(1, next);
            m_update.setText(2, code);
            m_update.execute();
            m_update.release();
            den_num = static_cast<int32_t>(next.units());
        }
    }
    m_read.release();
    kz::CommitWork();
    if (exhausted)
        kz::raiseError(NumbersExhausted,
                       QStringLiteral("Numeração de comprovantes esgotada: o último número é %1.").arg(LastNumber));
    EndCall();
}
