#pragma once
// The searches that return a numeric code:
//   WKZ00J0  the cities of one state (CADTRN10, all municipalities'), by state and name prefix;
//            KZObjDsp(cid_cod): the chosen city, 0 when closed without a choice.
//   WKZ00G1  the municipality's activity codes (CADTRN06) whose description contains a text,
//            with "Cadastrar" opening the activity-code register; KZObjDsp(prf_cod, cnae_cod): the
//            chosen code, the caller's own when closed without a choice.
#include "searches/list_entries.h"

namespace searches::specs {
const kz::ListSpec& wkz00j0();
const kz::ListSpec& wkz00g1();
}  // namespace searches::specs

using WKZ00J0 = searches::CommonCodeList<&searches::specs::wkz00j0>;
using WKZ00G1 = searches::CodeList<&searches::specs::wkz00g1>;
