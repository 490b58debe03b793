/*
 * Carries out field checks and F4 lists for several record windows. The functions keep no state:
 * they work on the record machine they are given, reading and setting its values by name and
 * redrawing controls. A control's name leads to its value, so callers pass the control. Lookups
 * answer 101 when no row is found, and a check then shows a message, refuses the field and returns
 * false.
 */
#include "registers/register_checks.h"

#include "runtime/core/kz_seams.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/procs/pp_cnpjcpf.h"

void takeFromList(kz::RecordMachine& m, const QString& list, const QString& control) {
    const QString value = m.control(control)->value;
    int32_t code = m.longValue(value);
    // Leaves before the value is touched, so a call that reports no success changes nothing.
    if (!BKZM_MOD::CallByName<searchtargets::CodeSearch>(list, QString(), code)) return;
    m.setValue(value, code);
    m.show(control);
}

bool registeredOrRefused(kz::RecordMachine& m, const kz::StatementDesc& lookup, const QString& message,
                         const QString& control) {
    if (m.lookup(lookup) != 101) return true;
    m.message(message, kz::mb::Exclamation);
    m.refuse(control);
    return false;
}

void takeActivityCode(kz::RecordMachine& m, const QString& control) {
    const QString value = m.control(control)->value;
    int32_t code = m.longValue(value);
    if (BKZM_MOD::CallByName<searchtargets::CodeSearch>(QStringLiteral("WKZ00G1"), m.text("prf_cod"), code))
        m.setValue(value, code);
    // Redraws the control even when no code was taken.
    m.show(control);
}

bool refuseUnknownCode(kz::RecordMachine& m, const QString& question, const QString& control, const QString& list,
                       const kz::StatementDesc& lookup) {
    if (m.message(question, kz::mb::YesNo | kz::mb::Question) == kz::mb::Yes) {
        m.view().focusControl(control);
        m.callWindow([&] { takeFromList(m, list, control); });
        // Reads the row of the chosen code so that its dependent values follow. The status is not
        // needed, because the field is refused below in either case.
        m.lookup(lookup);
        m.showMode();
    }
    m.setNextToValidate(m.fieldNumber(control));
    m.show(control);
    m.refuse(control);
    return false;
}

bool postalCodeCheck(kz::RecordMachine& m, const kz::StatementDesc& cityCode, const kz::StatementDesc& cityName) {
    // The postal code's lookup must come first: it supplies the cid_cod with which the city is
    // then looked up.
    if (m.lookup(cityCode) == 101)
        return refuseUnknownCode(m, QStringLiteral("Não existe cadTrn01") + QStringLiteral(". DESEJA VISUALIZAR?"),
                                 "edtKZA182", "WKZ00B0", cityCode);
    m.show("edtKZA183");
    if (m.lookup(cityName) == 101) {
        m.message(QStringLiteral("Não existe Cadastros/Cidades"), kz::mb::Exclamation);
        m.refuse("edtKZA182");
        return false;
    }
    m.show("edtKZA184");
    m.show("cmbKZA185");
    return true;
}

void loadPostalCity(kz::RecordMachine& m, const kz::StatementDesc& cityCode, const kz::StatementDesc& cityName) {
    // Zero replaces the city code before the second lookup, which would otherwise search with a
    // code left from before.
    if (m.lookup(cityCode) == 101) m.setValue("cid_cod", int32_t(0));
    if (m.lookup(cityName) == 101) {
        m.setValue("cid_nom", QString());
        m.setValue("cid_uf", QString());
    }
}

void checkCnpjCpf(kz::RecordMachine& m, const QString& keyValue, const QString& keyControl) {
    if (!m.readBack()) return;
    const QString code = m.text(keyValue);
    if (code.trimmed().isEmpty()) {
        m.display();
        return;
    }
    int16_t invalid = 0;
    // The kind goes in with its last value and comes back as the procedure sets it.
    QString kind = m.text("kind");
    PP_CNPJCPF(code, invalid, kind);
    m.setValue("kind", kind);
    if (invalid == 1) {
        m.message(QStringLiteral("CNPJ/CPF Inválido!"), kz::mb::Information);
    } else {
        const int length = int(code.trimmed().size());
        // A masked CPF has 11 digits and 3 signs, 14 characters; a masked CNPJ has 14 digits and 4
        // signs, 18 characters.
        const bool masked = (kind == "CPF" && length == 14) || (kind == "CNPJ" && length == 18);
        if (masked || (kind != "CPF" && kind != "CNPJ")) {
            m.display();
            return;
        }
        QString laidOut;
        PP_MASKCNPJCPF(code, laidOut);
        m.setValue(keyValue, laidOut);
    }
    // Reached after an invalid code and after a code that was just masked; the other paths have
    // returned.
    m.view().focusFirstAvailable({keyControl});
    m.display();
}
