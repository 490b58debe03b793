#pragma once
// The selection lists of the registers: paged lists ("Lista de Seleçao ..." and the table's name)
// that read 101 rows when they open and more as the grid is scrolled, with the standard menu,
// toolbar and status bar.
//   WKZ00B0  postal codes (CADTRN01, all municipalities'); KZObjDsp(cep_cod), 0 without a choice
//   WKZ0091  the municipality's fiscal-unit types (CADTRN09); KZObjDsp(prf_cod, tuf_cod)
//   WKZ00M1  the municipal service list with its rates (CADTRN12); KZObjDsp(prf_cod, leg_cod)
//   WKZ01N1  the municipality's support entities (CADTRN04KZ); KZObjDsp(prf_cod, usrkz_cnpj)
#include "searches/list_entries.h"

namespace searches::descriptions {
const kz::ListDesc& wkz00b0();
const kz::ListDesc& wkz0091();
const kz::ListDesc& wkz00m1();
const kz::ListDesc& wkz01n1();
}  // namespace searches::descriptions

using WKZ00B0 = searches::CommonCodeList<&searches::descriptions::wkz00b0>;
using WKZ0091 = searches::TextKeyList<&searches::descriptions::wkz0091>;
using WKZ00M1 = searches::TextKeyList<&searches::descriptions::wkz00m1>;
using WKZ01N1 = searches::TextKeyList<&searches::descriptions::wkz01n1>;
