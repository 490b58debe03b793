#include "runtime/core/kz_fixedlists.h"

namespace kz::fixedlists {

KeyCaptionList States() {
    static const char* const codes[] = {"SP", "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
                                        "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "TO"};
    KeyCaptionList out;
    for (const char* c : codes) out.push_back({QString::fromLatin1(c), QString::fromLatin1(c)});
    return out;
}

KeyCaptionList YesNo() { return {{QStringLiteral("SIM"), QStringLiteral("Sim")}, {QStringLiteral("NAO"), QStringLiteral("Não")}}; }

}  // namespace kz::fixedlists
