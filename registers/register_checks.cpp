#include "registers/register_checks.h"

#include "runtime/core/kz_seams.h"
#include "runtime/frames/kz_recordmachine.h"

void takeFromList(kz::RecordMachine& m, const QString& list, const QString& control) {
    const QString value = m.control(control)->value;
    int32_t code = m.longValue(value);
    if (!BKZM_MOD::CallByName<searchtargets::CodeSearch>(list, QString(), code)) return;
    m.setValue(value, code);
    m.show(control);
}

bool refuseUnknownCode(kz::RecordMachine& m, const QString& question, const QString& control, const QString& list,
                       const kz::StatementSpec& lookup) {
    if (m.message(question, kz::mb::YesNo | kz::mb::Question) == kz::mb::Yes) {
        m.view().focusControl(control);
        m.callWindow([&] { takeFromList(m, list, control); });
        m.lookup(lookup);
        m.showMode();
    }
    m.setNextToValidate(m.fieldNumber(control));
    m.show(control);
    m.refuse(control);
    return false;
}
