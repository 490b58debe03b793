#pragma once
// The windows and procedures that the main menu's commands open are built by other subsystems.
// Each registers itself here under its object name when it is linked in, so the menu reaches it
// by name; a command whose target is not registered reports "Não disponível" (error 438).
//
// Registering, e.g. in the invoice subsystem:
//   KZ_REGISTER(menutargets::InvoiceWindow, "TDECTRN07",
//               [](const QString& prf, const QString& usr, int16_t ano, int16_t mes, int32_t ctr,
//                  const QString& access) { return TDECTRN07::KZObjDsp(prf, usr, ano, mes, ctr, access); });
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_registry.h"

#include <QString>
#include <cstdint>
#include <utility>

namespace menutargets {

// PDECPRC31: the municipality's first stand-alone invoice not yet printed.
// (municipality code; found, taxpayer code, competence year, month, control number by reference)
struct PendingInvoiceLookup
    : kz::NamedRegistry<PendingInvoiceLookup,
                        void(const QString&, int16_t&, QString&, int16_t&, int16_t&, int32_t&)> {};
// TDECTRN07.KZObjDsp: the stand-alone invoice window (modeless).
// (municipality, taxpayer, year, month, control number, access text)
struct InvoiceWindow
    : kz::NamedRegistry<InvoiceWindow,
                        int16_t(const QString&, const QString&, int16_t, int16_t, int32_t, const QString&)> {};
// WDECWKP02.KZObjDsp: the competence-month panel (modal). (municipality, name, option, access)
struct CompetencePanel
    : kz::NamedRegistry<CompetencePanel, int16_t(const QString&, const QString&, int16_t, const QString&)> {};
// WFRMWKP04.KZObjDsp: form printing (modal). (municipality, name, user code as 6-digit text)
struct FormPrintWindow
    : kz::NamedRegistry<FormPrintWindow, int16_t(const QString&, const QString&, const QString&)> {};
// WFRMWKP11A.KZObjDsp: the deadline-extension note (modal). (municipality, name)
struct DeadlineNoteWindow : kz::NamedRegistry<DeadlineNoteWindow, int16_t(const QString&, const QString&)> {};
// TCADTRN04KZ.KZObjDsp: the register of support entities (modeless). (municipality)
struct SupportEntitiesWindow : kz::NamedRegistry<SupportEntitiesWindow, int16_t(const QString&)> {};

// Calls the target registered under name; raises error 438 when none is.
template <typename Registry, typename... Args>
auto Call(const QString& name, Args&&... args) {
    return kz::callRegistered<Registry>(name, std::forward<Args>(args)...);
}

}  // namespace menutargets
