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

}  // namespace fixedlists
}  // namespace kz
