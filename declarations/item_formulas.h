#pragma once
// The amounts of a service item, as every window, printout and payment document takes them from
// the item's value (or unit value and quantity) and rate: the stand-alone invoice, the
// declarations of services rendered and contracted, the item-based declarations and their
// printout. The total is the unit value times the quantity. The tax is the value times the rate
// (a percentage), rounded to the cent once, a half away from zero: the amount the item shows,
// the amount the payment document charges for it, and what the totals of the document add up.
#include "runtime/core/kz_money.h"

#include <cstdint>

namespace itemdecl {

kz::Money itemTotal(kz::Money unitValue, int32_t quantity);
kz::Money itemTax(kz::Money total, kz::Money rate);

}  // namespace itemdecl
