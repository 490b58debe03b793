#pragma once
// The searches and the registers reach one another by name, so neither needs the other at
// compile time.
//
// The register windows that the searches' "Cadastrar" buttons open register here under their
// object names, e.g. in the registers subsystem:
//   KZ_REGISTER(searchtargets::RegisterWindow, "TCADTRN05",
//               [](const QString& prf, const QString& access) { return TCADTRN05::KZObjDsp(prf, access); });
// A register that is not linked in leaves the button saying "Não disponível".
//
// The searches register themselves by their object names, for callers that open them by name:
//   kz::callRegistered<searchtargets::TextSearch>("WKZ00D1", prf_cod, usr_cnpj);
#include "runtime/core/kz_registry.h"

#include <QString>
#include <cstdint>

namespace searchtargets {

// A register window opened beside the search: (municipality code, access text) -> 0.
struct RegisterWindow : kz::NamedRegistry<RegisterWindow, int16_t(const QString&, const QString&)> {};

// A search of a per-municipality table with a text key: (municipality code, key by reference).
struct TextSearch : kz::NamedRegistry<TextSearch, int16_t(const QString&, QString&)> {};
// A search with a numeric key: (municipality code, key by reference); the code is "" for a
// table of all municipalities.
struct CodeSearch : kz::NamedRegistry<CodeSearch, int16_t(const QString&, int32_t&)> {};

}  // namespace searchtargets
