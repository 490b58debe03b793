#include "declarations/item_formulas.h"

#include "runtime/core/kz_error.h"

namespace itemdecl {

namespace {
// The error a currency calculation that leaves the range of the type raises.
constexpr int Overflow = 6;

[[noreturn]] void overflow() { kz::raiseError(Overflow, QStringLiteral("Overflow")); }

// The currency product: both factors with their four decimals, the product rounded to four
// decimals, a half to the even neighbour.
kz::Money product(kz::Money a, kz::Money b) {
    const __int128 exact = static_cast<__int128>(a.raw()) * b.raw();
    __int128 q = exact / kz::Money::Scale;
    const __int128 r = exact % kz::Money::Scale;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > kz::Money::Scale || (twice == kz::Money::Scale && q % 2 != 0)) q += exact < 0 ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN) overflow();
    return kz::Money::fromRaw(static_cast<int64_t>(q));
}
}  // namespace

kz::Money itemTotal(kz::Money unitValue, int32_t quantity) {
    const __int128 raw = static_cast<__int128>(unitValue.raw()) * quantity;
    if (raw > INT64_MAX || raw < INT64_MIN) overflow();
    return kz::Money::fromRaw(static_cast<int64_t>(raw));
}

kz::Money itemTax(kz::Money total, kz::Money rate) {
    const auto tax = kz::Money::fromDouble(product(total, rate).toDouble() / 100.0);
    if (!tax) overflow();
    return *tax;
}

}  // namespace itemdecl
