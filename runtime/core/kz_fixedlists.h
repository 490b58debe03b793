#pragma once
// The fixed key/caption lists that windows of several subsystems fill into their drop-down lists
// and coded grid columns (through KZDCJET). Keys keep their type: years and months are 16-bit
// integers, the other lists' keys are texts.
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

// The competence years, 2005 up to the current year of the program's clock (never fewer than
// 2005 alone): a year after 2010 must be shown and chosen as any other.
KeyCaptionList Years();
// "01" to "12", keys 1 to 12.
KeyCaptionList Months();
// The 27 federative units of Brazil by their two-letter codes, "SP" first and the others in
// alphabetical order; each key is its caption.
KeyCaptionList States();
// "SIM" shown "Sim", "NAO" shown "Não".
KeyCaptionList YesNo();

}  // namespace fixedlists
}  // namespace kz
