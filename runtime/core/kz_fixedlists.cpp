/*
 * Builds small key/caption tables anew on each call and returns them by value, so a caller may
 * change its copy freely. The entries keep the order written here, and the keys come in two kinds:
 * text, or 16-bit numbers wrapped by int16. Where a key and its position differ, only the key
 * identifies the entry.
 */
#include "runtime/core/kz_fixedlists.h"

namespace kz::fixedlists {

KeyCaptionList States() {
    static const char* const codes[] = {"SP", "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
                                        "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "TO"};
    KeyCaptionList out;
    for (const char* c : codes) out.push_back({QString::fromLatin1(c), QString::fromLatin1(c)});
    return out;
}

// The key NAO is in capitals without a tilde while its caption is Não, so a key never equals its
// caption here.
KeyCaptionList YesNo() { return {{QStringLiteral("SIM"), QStringLiteral("Sim")}, {QStringLiteral("NAO"), QStringLiteral("Não")}}; }

namespace {
// Without the cast and the explicit type the QVariant would hold a plain int, and its type would
// no longer be the 16-bit one the header promises.
QVariant int16(int n) { return QVariant::fromValue<int16_t>(static_cast<int16_t>(n)); }
}  // namespace

// Key 12 stands first and keys 1 to 11 follow, so index 0 holds key 12; an entry has to be found
// by key, not by position.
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

// Keys start at 1 while vector indexes start at 0: key 3, Talonário, is at index 2.
KeyCaptionList FiscalDocumentTypes() {
    return {{int16(1), QStringLiteral("NF. Serviços")},
            {int16(2), QStringLiteral("NF. Conjugada")},
            {int16(3), QStringLiteral("Talonário")},
            {int16(4), QStringLiteral("Não Definido***")}};
}

KeyCaptionList FiscalGroups() {
    return {{int16(0), QStringLiteral("Prest. Serviços - Emite N F")},
            {int16(1), QStringLiteral("Instituição Financeira")},
            {int16(2), QStringLiteral("Autônomo/Prof.Liberal - Não Emite NF")},
            {int16(3), QStringLiteral("Autônomo/Prof.Liberal - EmiteNF")},
            {int16(4), QStringLiteral("Não Contribuintes do ISSQN")},
            {int16(5), QStringLiteral("Prest. Serviços - Outros Municípios")},
            {int16(6), QStringLiteral("Prest. Serviços - NÃO Emite NF")}};
}

KeyCaptionList LegalNatures() {
    return {{int16(0), QStringLiteral("Prestador de Serviços")},
            {int16(1), QStringLiteral("Comércio, Indústria, Órgão Público, O N Gs")}};
}

KeyCaptionList TaxRegimes() {
    return {{int16(0), QStringLiteral("Movimento Econômico")},
            {int16(1), QStringLiteral("Estimativa")},
            {int16(2), QStringLiteral("Não Incidência do ISSQN")},
            {int16(3), QStringLiteral("Regime Especial")}};
}

KeyCaptionList TaxBenefits() {
    return {{int16(0), QStringLiteral("Sem Benefício")}, {int16(1), QStringLiteral("Isento")}, {int16(2), QStringLiteral("Imune")}};
}

// Both keys are text, unlike those of the numbered lists; the second key repeats its caption, so
// rewording one without the other would part them.
KeyCaptionList Withholding() {
    return {{QString(), QStringLiteral("-*-")}, {QStringLiteral("Há retenção na fonte"), QStringLiteral("Há retenção na fonte")}};
}

KeyCaptionList PaymentPlaces() {
    KeyCaptionList out;
    // These literals hold accented letters, which take two bytes each in UTF-8; decoded as Latin-1
    // each would turn into two characters.
    for (const char* place : {"ISS devido no local do Estabelecimento Prestador", "ISS devido no local da Execução do Serviço",
                              "ISS devido em cada município proporcionalmente",
                              "ISS devido no local do Estabelecimento do Tomador do serviço"})
        out.push_back({QString::fromUtf8(place), QString::fromUtf8(place)});
    return out;
}

}  // namespace kz::fixedlists
