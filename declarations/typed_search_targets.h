#pragma once
// The searches of the documents typed into a month declaration, as the declaration windows reach
// them: by name, through the runtime's call by name ("Não disponível" for a name nobody
// registered).
//
//   typedsearches::InvoiceSearch   WDECWKP09, WDECWKP11: (municipality, the declaring taxpayer's
//                                  CNPJ/CPF, year, month); nothing handed back.
//   typedsearches::DocumentSearch  WDECWKP09A, WDECWKP09B: (municipality, the declaring taker's
//                                  CNPJ/CPF, year, month, then by reference the chosen document's
//                                  provider CNPJ/CPF, document type and number: "", 0, "" when the
//                                  list closed without a choice).
//
//   BKZM_MOD::CallByName<typedsearches::DocumentSearch>("WDECWKP09A", prf, taker, year, month,
//                                                       provider, type, number);
#include "runtime/core/kz_registry.h"
#include "runtime/ui/bkzm_mod.h"

#include <QString>
#include <cstdint>

namespace typedsearches {

struct InvoiceSearch : kz::NamedRegistry<InvoiceSearch, int16_t(const QString&, const QString&, int16_t, int16_t)> {};
struct DocumentSearch
    : kz::NamedRegistry<DocumentSearch,
                        int16_t(const QString&, const QString&, int16_t, int16_t, QString&, int16_t&, QString&)> {};

using BKZM_MOD::CallByName;

}  // namespace typedsearches
