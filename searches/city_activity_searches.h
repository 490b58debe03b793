#pragma once
// The searches that return a numeric code:
//   WKZ00J0  the cities of one state (CADTRN10, all municipalities'), by state and name prefix;
//            KZObjDsp(cid_cod): the chosen city, 0 when closed without a choice.
//   WKZ00G1  the municipality's activity codes (CADTRN06) whose description contains a text,
//            with "Cadastrar" opening the activity-code register; KZObjDsp(prf_cod, cnae_cod): the
//            chosen code, the caller's own when closed without a choice.
#include "searches/list_entries.h"

namespace searches::descriptions {
const kz::ListDesc& wkz00j0();
const kz::ListDesc& wkz00g1();
}  // namespace searches::descriptions

using WKZ00J0 = searches::CommonCodeList<&searches::descriptions::wkz00j0>;
using WKZ00G1 = searches::CodeList<&searches::descriptions::wkz00g1>;
