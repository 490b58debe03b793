#pragma once
// Windows that other windows open by name: the searches and lists that hand a chosen code back,
// and the registers their "Cadastrar" buttons open. Each registers itself under its object name
// when its subsystem is linked in, so a caller reaches it without depending on it; a window
// that is not there answers "Não disponível".
//
//   KZ_REGISTER(kzcalls::TextSearch, "WKZ00F1", &WKZ00F1::KZObjDsp);
// Each registry is the one of its signature: whoever declares a registry of the same signature
// shares its entries.
#include "runtime/ui/bkzm_mod.h"
#include "runtime/core/kz_registry.h"

#include <QString>
#include <cstdint>
#include <utility>

namespace kzcalls {

// A modal search of a municipality's rows that hands back a text code (a CNPJ or CPF):
// (municipality code, code by reference) -> 0. WKZ00F1, WKZ00D1.
using TextSearch = kz::NamedRegistry<int16_t(const QString&, QString&)>;
// The same for a numeric code (an activity code); the municipality code is "" for the lists of a
// table of all municipalities (postal codes, cities). WKZ00G1, WKZ00B0, WKZ00J0.
using CodeSearch = kz::NamedRegistry<int16_t(const QString&, int32_t&)>;
// A register opened with a municipality and an access level. TCADTRN05, TCADTRN06.
using RegisterWindow = kz::NamedRegistry<int16_t(const QString&, const QString&)>;
// A register opened with an access level alone. TCADTRN01.
using AccessWindow = kz::NamedRegistry<int16_t(const QString&)>;
// The service-taker name dialog: (municipality code, name and postal code by reference).
// WCADWKP10.
using NameDialog = kz::NamedRegistry<int16_t(const QString&, QString&, int32_t&)>;
// The documents typed into a taxpayer's month, to look over (nothing handed back): (municipality
// code, the declaring taxpayer's CNPJ/CPF, year, month). WDECWKP09, WDECWKP11.
using TypedInvoiceSearch = kz::NamedRegistry<int16_t(const QString&, const QString&, int16_t, int16_t)>;
// The documents typed into a service taker's month, handing back the chosen one's key:
// (municipality code, the taker's CNPJ/CPF, year, month, then by reference the provider's
// CNPJ/CPF, the document type and the document number). WDECWKP09A, WDECWKP09B.
using TypedDocumentSearch =
    kz::NamedRegistry<int16_t(const QString&, const QString&, int16_t, int16_t, QString&, int16_t&, QString&)>;

// Calls the window registered under name and returns true; a name nobody registered shows
// "Não disponível" and returns false.
template <typename Registry, typename... Args>
bool call(const QString& name, Args&&... args) {
    const auto* fn = Registry::find(name);
    if (!fn) {
        BKZM_MOD::ShowNotAvailable();
        return false;
    }
    (*fn)(std::forward<Args>(args)...);
    return true;
}

}  // namespace kzcalls
