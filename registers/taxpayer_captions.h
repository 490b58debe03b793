#pragma once
// The captions of a taxpayer's coded fields as the reports print them beside their codes, and the
// fiscal groups in the order the report panel offers them.
#include <QString>
#include <QVector>
#include <cstdint>
#include <utility>

namespace taxpayercaptions {

// The seven fiscal groups (key, caption), keys 0 to 6.
const QVector<std::pair<int16_t, QString>>& fiscalGroups();

// A code without a caption of its own prints the column's "SEM ...***" caption.
QString fiscalGroup(int16_t code);
QString legalNature(int16_t code);
QString benefit(int16_t code);
QString regime(int16_t code);

}  // namespace taxpayercaptions
