#pragma once
// The fixed key/caption lists that windows of several subsystems fill into their drop-down lists
// and coded grid columns (through KZDCJET). (The competence years and months are filled by
// runtime/ui/kz_yearlist.h.)
#include <QString>
#include <QVariant>
#include <QVector>

namespace kz {

struct KeyCaption {
    QVariant key{};
    QString caption{};
};
using KeyCaptionList = QVector<KeyCaption>;

namespace fixedlists {

// The 27 federative units of Brazil by their two-letter codes, "SP" first and the others in
// alphabetical order; each key is its caption.
KeyCaptionList States();
// "SIM" shown "Sim", "NAO" shown "Não".
KeyCaptionList YesNo();
// The kinds of identity document of a person who delivers something (16-bit keys): 12 "CPF -
// Cadastro de Pessoas Físicas" first, then 1 "Rg - Registro Geral" to 11 "Título de Eleitor".
KeyCaptionList IdentityDocuments();
// The fiscal document types as the selection lists show them (16-bit keys 1 to 4).
KeyCaptionList FiscalDocumentTypes();
// The fiscal groups of a taxpayer or support entity (16-bit keys 0 to 6).
KeyCaptionList FiscalGroups();
// The legal natures (16-bit keys 0 and 1).
KeyCaptionList LegalNatures();
// The tax regimes (16-bit keys 0 to 3).
KeyCaptionList TaxRegimes();
// The tax benefits (16-bit keys 0 to 2).
KeyCaptionList TaxBenefits();
// The note of a service-list item: none (the empty key, shown "-*-") or withholding at source.
KeyCaptionList Withholding();
// Where the tax of a service-list item is due; each key is its caption.
KeyCaptionList PaymentPlaces();

}  // namespace fixedlists
}  // namespace kz
