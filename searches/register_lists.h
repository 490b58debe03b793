#pragma once
// The selection lists of the registers: paged lists ("Lista de Seleçao ..." and the table's name)
// that read 101 rows when they open and more as the grid is scrolled, with the standard menu,
// toolbar and status bar.
//   WKZ00B0  postal codes (CADTRN01, all municipalities'); KZObjDsp(cep_cod), 0 without a choice
//   WKZ0091  the municipality's fiscal-unit types (CADTRN09); KZObjDsp(prf_cod, tuf_cod)
//   WKZ00M1  the municipal service list with its rates (CADTRN12); KZObjDsp(prf_cod, leg_cod)
//   WKZ01N1  the municipality's support entities (CADTRN04KZ); KZObjDsp(prf_cod, usrkz_cnpj)
#include "searches/list_entries.h"

namespace searches::specs {
const kz::ListSpec& wkz00b0();
const kz::ListSpec& wkz0091();
const kz::ListSpec& wkz00m1();
const kz::ListSpec& wkz01n1();
}  // namespace searches::specs

using WKZ00B0 = searches::CommonCodeList<&searches::specs::wkz00b0>;
using WKZ0091 = searches::TextKeyList<&searches::specs::wkz0091>;
using WKZ00M1 = searches::TextKeyList<&searches::specs::wkz00m1>;
using WKZ01N1 = searches::TextKeyList<&searches::specs::wkz01n1>;
