/*
 * Turns a taxpayer's coded fields into printable captions. Fiscal groups are searched by key in
 * one shared table, while the other three fields use the code as an index into a short caption
 * list; both ways end in a fallback caption for an unknown code.
 */
#include "registers/taxpayer_captions.h"

namespace taxpayercaptions {

namespace {
QString pick(int16_t code, std::initializer_list<const char*> captions, const char* none) {
    // The code is signed, hence the lower bound. With two captions, 1 gives the second, while -1
    // and 2 give the fallback.
    if (code >= 0 && code < int(captions.size())) return QString::fromUtf8(*(captions.begin() + code));
    return QString::fromUtf8(none);
}
}  // namespace

const QVector<std::pair<int16_t, QString>>& fiscalGroups() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QVector<std::pair<int16_t, QString>> groups = {
        {0, QStringLiteral("Prest. Serviços - Emite N F")},
        {1, QStringLiteral("Instituição Financeira")},
        {2, QStringLiteral("Autônomo/Prof.Liberal - Não Emite NF")},
        {3, QStringLiteral("Autônomo/Prof.Liberal - EmiteNF")},
        {4, QStringLiteral("Não Contribuintes do ISSQN")},
        {5, QStringLiteral("Prest. Serviços - Outros Municípios")},
        {6, QStringLiteral("Prest. Serviços - NÃO Emite NF")}};
    return groups;
}

// Group 6 prints the caption the register gives it, like every other group.
QString fiscalGroup(int16_t code) {
    for (const auto& [key, caption] : fiscalGroups())
        if (key == code) return caption;
    return QStringLiteral("SEM GRUPO FISCAL***");
}

QString legalNature(int16_t code) {
    return pick(code, {"Prestador de Serviços", "Comércio, Indústria, Órgão Público, O N Gs"}, "SEM NAT.JURÍDICA***");
}

QString benefit(int16_t code) { return pick(code, {"Sem Benefício", "Isento", "Imune"}, "SEM BENEFÍCIO***"); }

QString regime(int16_t code) {
    return pick(code, {"Movimento Econômico", "Estimativa", "Não Incidência do ISSQN", "Regime Especial"}, "SEM REGIME***");
}

}  // namespace taxpayercaptions
