#pragma once
// RDECRPT13, "Declarações/Guia de Recolhimento": the payment documents of one municipality and
// competence month, within a range of taxpayers and a range of document numbers (both ends
// included, trailing blanks ignored), in the report preview. Only documents whose amount to pay
// is above zero and that are neither a booklet's, cancelled, nor of a "Simples" taxpayer print.
//
// One A4 page per document, in document-number order, with three copies separated by cut lines:
// the taxpayer's copy with the postal address, the collection copy and the cashier's copy, the
// last two with the typeable line and the bars of the collection code.
#include <QString>
#include <array>
#include <cstdint>

class RDECRPT13 {
public:
    RDECRPT13(const QString& municipality, const std::array<QString, 2>& taxpayers, int16_t year, int16_t month,
              const std::array<QString, 2>& documents);

    static QString title() { return QStringLiteral("Declarações/Guia de Recolhimento"); }
};
