#pragma once
// The windows and procedures that the competence-month panel opens by option belong to other
// subsystems (declarations, item declarations, contracted services, receipts, invoice lists).
// Each registers itself here under its object name when it is linked in; an option whose window
// is not there says "Não disponível".
//
// Registering, e.g. in the receipts subsystem:
//   KZ_REGISTER(paneltargets::ReceiptWindow, "TDECTRN08",
//               [](const QString& prf, const QString& usr, const QString& access) {
//                   return TDECTRN08::KZObjDsp(prf, usr, access); });
#include "runtime/core/kz_registry.h"
#include "runtime/ui/bkzm_mod.h"

#include <QString>
#include <cstdint>
#include <utility>

namespace paneltargets {

// A record window on a taxpayer's competence month, returning at once:
// (municipality, taxpayer, year, month, access). TDECTRN02, TDECTRN09, TDECTRN03, TDECTRN14,
// TDECTRN12 (where the month is the receipt's reference month).
struct CompetenceWindow
    : kz::NamedRegistry<CompetenceWindow,
                        int16_t(const QString&, const QString&, int16_t, int16_t, const QString&)> {};
// An item declaration: (municipality, taxpayer, year, month, declaration number, access).
// TDECTRN02A, TDECTRN02B.
struct ItemDeclarationWindow
    : kz::NamedRegistry<ItemDeclarationWindow,
                        int16_t(const QString&, const QString&, int16_t, int16_t, int16_t, const QString&)> {};
// A receipt window on a taxpayer: (municipality, taxpayer, access). TDECTRN08, TDECTRN10,
// TDECTRN11, TDECTRN13.
struct ReceiptWindow : kz::NamedRegistry<ReceiptWindow, int16_t(const QString&, const QString&, const QString&)> {};
// The preparation of an item declaration's items; every argument by reference:
// (municipality, taxpayer, year, month, declaration number). PDECPRC17, PDECPRC17A.
struct ItemPreparation
    : kz::NamedRegistry<ItemPreparation, void(QString&, QString&, int16_t&, int16_t&, int16_t&)> {};
// The copy of a taxpayer into the service takers: (municipality, taxpayer, found by reference).
// PCADPRC05.
struct TakerCopy : kz::NamedRegistry<TakerCopy, void(const QString&, const QString&, int16_t&)> {};
// The modal list of a taxpayer's stand-alone invoices of a month, the control number in and
// out: (municipality, taxpayer, year, month, control number). WDECWKP17.
struct InvoiceList
    : kz::NamedRegistry<InvoiceList, int16_t(const QString&, const QString&, int16_t, int16_t, int32_t&)> {};
// A modal taxpayer search handing back the chosen code ("" when closed without a choice):
// (municipality, code by reference). WCADWKP11, WCADWKP01, WCADWKP08, WCADWKP13, WCADWKP15.
struct TaxpayerSearch : kz::NamedRegistry<TaxpayerSearch, int16_t(const QString&, QString&)> {};

// Calls the object registered under name; "Não disponível" when none is (the runtime's).
using BKZM_MOD::CallByName;

}  // namespace paneltargets
