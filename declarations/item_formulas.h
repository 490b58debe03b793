#pragma once
// The amounts of one item of an item-based declaration, as the windows and the printout compute
// them from the stored columns: the total is the unit value times the quantity, and the tax is
// the total times the rate (a percentage), taken as a currency product, divided by 100 and
// brought back to four decimals.
#include "runtime/core/kz_money.h"

#include <cstdint>

namespace itemdecl {

kz::Money itemTotal(kz::Money unitValue, int32_t quantity);
kz::Money itemTax(kz::Money total, kz::Money rate);

}  // namespace itemdecl
