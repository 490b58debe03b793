#include "declarations/item_formulas.h"

#include "runtime/core/kz_error.h"

namespace itemdecl {

namespace {
// The error a currency calculation that leaves the range of the type raises.
constexpr int Overflow = 6;

[[noreturn]] void overflow() { kz::raiseError(Overflow, QStringLiteral("Overflow")); }

}  // namespace

kz::Money itemTotal(kz::Money unitValue, int32_t quantity) {
    const __int128 raw = static_cast<__int128>(unitValue.raw()) * quantity;
    if (raw > INT64_MAX || raw < INT64_MIN) overflow();
    return kz::Money::fromRaw(static_cast<int64_t>(raw));
}

kz::Money itemTax(kz::Money total, kz::Money rate) {
    // Both in ten-thousandths: the product over 10^4 x 100 is the tax, over 10^8 the tax in cents,
    // rounded from the exact product (a tax a hair under half a cent goes down, never up through
    // a rounded step between).
    constexpr int64_t PerCent = kz::Money::Scale * 100 * 100;
    const __int128 exact = static_cast<__int128>(total.raw()) * rate.raw();
    __int128 cents = exact / PerCent;
    const __int128 rest = exact % PerCent;
    if (rest * 2 >= PerCent) ++cents;
    else if (rest * 2 <= -PerCent) --cents;
    const __int128 raw = cents * (kz::Money::Scale / 100);
    if (raw > INT64_MAX || raw < INT64_MIN) overflow();
    return kz::Money::fromRaw(static_cast<int64_t>(raw));
}

}  // namespace itemdecl
