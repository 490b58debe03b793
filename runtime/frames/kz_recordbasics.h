#pragma once
// What the one-level and the two-level record machines share under their interfaces: the call
// statuses they test, the mode texts and a flag held for a scope. Only their .cpp files include it.
#include "runtime/core/kz_money.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_recorddesc.h"
#include "runtime/text/kz_typednumber.h"

#include <QString>
#include <cstdint>

namespace kz::recordbasics {

constexpr int16_t ST_OK = kzdatadc_mod::ST_OK;
constexpr int16_t ST_NOT_FOUND = kzdatadc_mod::ST_NOT_FOUND;
constexpr int16_t ST_IN_USE = kzdatadc_mod::ST_IN_USE;
constexpr int16_t ST_DUPLICATE = 1;

inline const QString INS = QStringLiteral("INS");
inline const QString UPD = QStringLiteral("UPD");
inline const QString DLT = QStringLiteral("DLT");
inline const QString DSP = QStringLiteral("DSP");

// What a write that found its row otherwise than the window showed it tells the clerk.
inline const QString InUseMessage = QStringLiteral("O registro esta sendo utilizado");
inline const QString GoneMessage = QStringLiteral("O registro foi eliminado por outro usuário! - Nada foi gravado.");
inline const QString ChangedMessage =
    QStringLiteral("O registro foi alterado por outro usuário! - Confira os dados e confirme novamente.");

// Whether a box of money of this (length, decimals) shows an amount whole: within the bound a
// typed amount is cut to (a negative one with one integer digit less, its sign taking a place),
// the amount rounded to the decimals as the server rounds what it stores.
bool fitsBox(const Money& amount, int length, int decimals);

// How a control's box reads the number typed into it: whole or money, under its picture when it
// has a mask.
inline NumberReading numberReading(const ControlDesc& c) {
    return {.whole = c.kind == ControlKind::Number, .picture = c.mask.isEmpty() ? QString() : c.picture};
}

// Sets a flag for a scope; the flag is restored when the scope ends, also by an error.
class Hold {
public:
    explicit Hold(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~Hold() { m_flag = m_saved; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

}  // namespace kz::recordbasics
