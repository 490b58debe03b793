#pragma once
// What the registers of postal codes, service takers and taxpayers share in their field checks.
#include "runtime/frames/kz_recorddesc.h"
#include "runtime/ui/bkzm_mod.h"
#include "searches/search_targets.h"

#include <QString>

namespace kz {
class RecordMachine;
}

// F4 in a code field: the list (by name) with the field's value; the chosen code is shown. A list
// that is not there leaves the code as it was.
void takeFromList(kz::RecordMachine& m, const QString& list, const QString& control);

// A code that must be registered for the municipality: the lookup reads it; when it finds none the
// message says so (exclamation) and the field (control) is refused. An empty code is looked up
// like any other.
bool registeredOrRefused(kz::RecordMachine& m, const kz::StatementDesc& lookup, const QString& message,
                         const QString& control);

// F4 in an activity-code field: the activity-code search with the municipality and the code; the
// code comes back unchanged when nothing is chosen.
void takeActivityCode(kz::RecordMachine& m, const QString& control);

// A code its table does not hold: asks the question whether to look at the list; Yes opens the
// list (by name, with the field's value) and reads the chosen code's row again. The field stays
// refused either way: the chosen code is checked when the field is left again.
bool refuseUnknownCode(kz::RecordMachine& m, const QString& question, const QString& control, const QString& list,
                       const kz::StatementDesc& lookup);

// The postal-code field (edtKZA182) of a register with an address: the code must be registered
// (else the question whether to look at the postal-code list) and so must its city (else "Não
// existe Cadastros/Cidades"); a found city is shown in edtKZA183, edtKZA184 and cmbKZA185.
bool postalCodeCheck(kz::RecordMachine& m, const kz::StatementDesc& cityCode, const kz::StatementDesc& cityName);
// The city of a loaded row's postal code; an unregistered code or city leaves them empty.
void loadPostalCity(kz::RecordMachine& m, const kz::StatementDesc& cityCode, const kz::StatementDesc& cityName);

// After a valid key: the key (a value named keyValue, shown in keyControl) checked as a CNPJ or
// CPF ("CNPJ/CPF Inválido!", the code kept all the same) and laid out in its mask when it is not
// yet; in either case the focus goes back to the key. The value "kind" keeps the kind of the last
// code checked.
void checkCnpjCpf(kz::RecordMachine& m, const QString& keyValue, const QString& keyControl);
