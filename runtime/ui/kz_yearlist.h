#pragma once
// The competence year and month lists of every window that shows a competence. The years run
// from 2005 up to the current year of the program's clock, so the year of a current competence
// is always in the list (a fixed list would leave it blank once its last year had passed).
#include <cstdint>

class KZDCBase;

namespace kz {

constexpr int16_t FirstCompetenceYear = 2005;

// Clears the list and fills it with the keys 2005 .. current year (16-bit) captioned "2005" ...
void FillCompetenceYears(KZDCBase& list);
// Clears the list and fills it with the keys 1 .. 12 (16-bit) captioned "01" .. "12".
void FillCompetenceMonths(KZDCBase& list);

}  // namespace kz
