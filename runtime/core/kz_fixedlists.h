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

}  // namespace fixedlists
}  // namespace kz
