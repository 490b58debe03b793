#pragma once
// The selection lists of a taxpayer's invoice forms, opened by F4 in the control-number box of the
// month declarations; each returns the chosen form's control number, 0 when it was closed without
// a choice.
//   WKZ01E2  the taxpayer's service-invoice forms (FRMTRN02), printed or not, delivered or not;
//            KZObjDsp(prf_cod, usr_cnpj, cfc_ctr)
//   WKZ01G2  the taxpayer's conjugated-invoice forms (FRMTRN04), narrowed by control number,
//            document type, invoice number, issuing deadline and printed flag (each "at least",
//            the printed flag "like"); KZObjDsp(prf_cod, usr_cnpj, cfc1_ctr)
#include "runtime/core/kz_fixedlists.h"
#include "searches/list_entries.h"

namespace forms {

// The fiscal document types of a form: 1 "NF. Serviços", 2 "NF. Conjugada", 3 "Talonário",
// 4 "Não Definido***" (16-bit keys).
kz::KeyCaptionList DocumentTypes();

namespace descriptions {
const kz::ListDesc& wkz01e2();
const kz::ListDesc& wkz01g2();
}  // namespace descriptions

}  // namespace forms

using WKZ01E2 = searches::TaxpayerCodeList<&forms::descriptions::wkz01e2>;
using WKZ01G2 = searches::TaxpayerCodeList<&forms::descriptions::wkz01g2>;
