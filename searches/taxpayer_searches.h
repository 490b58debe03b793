#pragma once
// The searches by name and address: taxpayers (CADTRN04), service takers (CADTRN05) and support
// entities (CADTRN04KZ) of the municipality that are active, each returning the chosen row's
// CNPJ/CPF. They open with an empty grid; the list loads when it is asked for (Part of every
// search: "Renovar", F5, a changed filter when the grid is entered or "Confirmar" is pressed).
//
//   WKZ00D1     taxpayers                             (registers' "Selecionar", F4 of CNPJ fields)
//   WCADWKP11   taxpayers, with "Cadastrar"           (competence panel, invoice window)
//   WKZ00F1     service takers, with "Cadastrar"      (takers' register, F4 of takers' CNPJ fields)
//   WCADWKP12   service takers, with "Cadastrar"
//   WCADWKP01   tax substitutes                       (competence panel, by option)
//   WCADWKP08   financial institutions (fiscal group 1)
//   WCADWKP13   providers that issue no invoices (fiscal group 6)
//   WCADWKP15   conjugated-invoice issuers (document type 2)
//   WCADWKP16   service-invoice issuers of the municipality's own city (form reprinting)
//   WCADWKP16A  support entities issuing service invoices (deadline note)
#include "searches/list_entries.h"

namespace searches::descriptions {
const kz::ListDesc& wkz00d1();
const kz::ListDesc& wcadwkp11();
const kz::ListDesc& wkz00f1();
const kz::ListDesc& wcadwkp12();
const kz::ListDesc& wcadwkp01();
const kz::ListDesc& wcadwkp08();
const kz::ListDesc& wcadwkp13();
const kz::ListDesc& wcadwkp15();
const kz::ListDesc& wcadwkp16();
const kz::ListDesc& wcadwkp16a();
}  // namespace searches::descriptions

using WKZ00D1 = searches::TextKeyList<&searches::descriptions::wkz00d1>;
using WCADWKP11 = searches::TextKeyList<&searches::descriptions::wcadwkp11>;
using WKZ00F1 = searches::TextKeyList<&searches::descriptions::wkz00f1>;
using WCADWKP12 = searches::TextKeyList<&searches::descriptions::wcadwkp12>;
using WCADWKP01 = searches::TextKeyList<&searches::descriptions::wcadwkp01>;
using WCADWKP08 = searches::TextKeyList<&searches::descriptions::wcadwkp08>;
using WCADWKP13 = searches::TextKeyList<&searches::descriptions::wcadwkp13>;
using WCADWKP15 = searches::TextKeyList<&searches::descriptions::wcadwkp15>;
using WCADWKP16 = searches::TextKeyList<&searches::descriptions::wcadwkp16>;
using WCADWKP16A = searches::TextKeyList<&searches::descriptions::wcadwkp16a>;
