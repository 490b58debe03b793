#pragma once
// What the registers of postal codes and service takers share in their field checks.
#include "runtime/frames/kz_recordspec.h"
#include "runtime/ui/bkzm_mod.h"
#include "searches/search_targets.h"

#include <QString>

namespace kz {
class RecordMachine;
}

// F4 in a code field: the list (by name) with the field's value; the chosen code is shown. A list
// that is not there leaves the code as it was.
void takeFromList(kz::RecordMachine& m, const QString& list, const QString& control);

// A code its table does not hold: asks the question whether to look at the list; Yes opens the
// list (by name, with the field's value) and reads the chosen code's row again. The field stays
// refused either way: the chosen code is checked when the field is left again.
bool refuseUnknownCode(kz::RecordMachine& m, const QString& question, const QString& control, const QString& list,
                       const kz::StatementSpec& lookup);
