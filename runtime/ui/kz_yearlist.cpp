/*
 * Refills a caller's combo list with the years or months of a competence, clearing it first so
 * that a repeated call adds no duplicates.
 */
#include "runtime/ui/kz_yearlist.h"

#include "runtime/core/kz_date.h"
#include "runtime/ui/kz_dccombo.h"

#include <QWidget>

#include <QVariant>
#include <algorithm>

namespace kz {

void FillCompetenceYears(KZDCBase& list) {
    list.Clear();
    // With the clock set before 2005, max still leaves one entry, 2005.
    const int last = std::max<int>(FirstCompetenceYear, Date::today().year());
    for (int year = FirstCompetenceYear; year <= last; ++year)
        list.AddItem(QVariant::fromValue<int16_t>(int16_t(year)), QString::number(year));
}

void FillCompetenceMonths(KZDCBase& list) {
    list.Clear();
    for (int month = 1; month <= 12; ++month)
        list.AddItem(QVariant::fromValue<int16_t>(int16_t(month)), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
}

}  // namespace kz
