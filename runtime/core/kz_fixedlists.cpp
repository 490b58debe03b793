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

namespace {
QVariant int16(int n) { return QVariant::fromValue<int16_t>(static_cast<int16_t>(n)); }
}  // namespace

KeyCaptionList IdentityDocuments() {
    return {{int16(12), QStringLiteral("CPF - Cadastro de Pessoas Físicas")},
            {int16(1), QStringLiteral("Rg - Registro Geral")},
            {int16(2), QStringLiteral("C.T.P.S. - Carteira Trabalho e Previdência Social")},
            {int16(3), QStringLiteral("Certidão de Nascimento")},
            {int16(4), QStringLiteral("C. N. H - Carteira Nacional de Habilitação")},
            {int16(5), QStringLiteral("Identidade do Exército")},
            {int16(6), QStringLiteral("Identidade da Marinha")},
            {int16(7), QStringLiteral("Identidade da Aeronáutica")},
            {int16(8), QStringLiteral("Identidade de Estrangeiro")},
            {int16(9), QStringLiteral("Passaporte")},
            {int16(10), QStringLiteral("Identidade Profissional")},
            {int16(11), QStringLiteral("Título de Eleitor")}};
}

KeyCaptionList FiscalDocumentTypes() {
    return {{int16(1), QStringLiteral("NF. Serviços")},
            {int16(2), QStringLiteral("NF. Conjugada")},
            {int16(3), QStringLiteral("Talonário")},
            {int16(4), QStringLiteral("Não Definido***")}};
}

}  // namespace kz::fixedlists
