#pragma once
// The reports of the taxpayer register are reached by name, so the register builds without them;
// each registers itself under its object name when it is linked in, e.g.
//   KZ_REGISTER(registertargets::TaxpayerReport, "RCADRPT09",
//               [](const QString& prf, const QString& usr) { RCADRPT09{prf, usr}; });
// A name nobody registered says "Não disponível".
#include "runtime/core/kz_registry.h"
#include "runtime/ui/bkzm_mod.h"

#include <QString>

namespace registertargets {

// A modal panel of a municipality's register: (municipality code). WCADWKP09.
struct MunicipalityPanel : kz::NamedRegistry<MunicipalityPanel, void(const QString&)> {};
// A report on one taxpayer: (municipality code, taxpayer code). RCADRPT09.
struct TaxpayerReport : kz::NamedRegistry<TaxpayerReport, void(const QString&, const QString&)> {};

}  // namespace registertargets
