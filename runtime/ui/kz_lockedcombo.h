#pragma once
// A locked drop-down list: it keeps its place in the focus order and shows its entry, but the
// user can neither open it nor change its entry by mouse, wheel or key. (A disabled list would
// drop out of the focus order and grey its text.)
class QComboBox;

namespace kz {

void SetComboLocked(QComboBox* combo, bool locked);
bool IsComboLocked(const QComboBox* combo);

}  // namespace kz
