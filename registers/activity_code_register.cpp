// Holds TCADTRN06.
#include "registers/activity_code_register.h"

#include "registers/register_list_reports.h"
#include "registers/register_checks.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"

using namespace kz;

namespace {

// Builds the whole description in one go. Columns, extras, fields, statements and rules are tied
// together by value names such as "cnae_cod", so a name must be spelled alike everywhere it
// occurs.
RecordDesc makeDesc() {
    RecordDesc s;
    s.objectName = QStringLiteral("TCADTRN06");
    s.caption = QStringLiteral("Cadastros/CNAE");
    s.programLabel = QStringLiteral("TcadTrn06");
    s.table = QStringLiteral("CADTRN06");
    s.columns = {{"prf_cod", ValueType::Text, 20},
                 {"cnae_cod", ValueType::Long, 7},
                 {"cnae_nom", ValueType::Text, 500},
                 {"cnae_ss", ValueType::Fixed, 3}};
    // Not a column of CADTRN06: statement T00183 reads this value from ADMTRN01 by the
    // municipality code.
    s.extras = {{"prf_nom", ValueType::Text, 60}};
    // The key has two parts. The municipality code has no field in the window, so the user types
    // the activity code alone.
    s.fixedKey = {"prf_cod"};
    s.typedKey = {"cnae_cod"};
    s.parameterValue = "prf_cod";

    s.fields = {ControlDesc("edtKZA194", "cnae_cod")
                    .number("0000000;-000000", 7)
                    .labelled("CNAE", {0, 660, 780, 285})
                    .at({810, 660, 780, 285}),
                ControlDesc("edtKZA195", "cnae_nom")
                    .text(500)
                    .upper()
                    .severalLines()
                    .lockedByAccess()
                    .labelled("Nome", {0, 990, 780, 285})
                    .at({810, 990, 6750, 1650}),
                ControlDesc("cmbKZA269", "cnae_ss")
                    .combo({{"SIM", "Sim"}, {"NAO", "Não"}})
                    .lockedByAccess()
                    .labelled("S.Simples", {0, 2640, 780, 285})
                    .at({810, 2640, 690, 285})};

    // The order matters: it follows the SELECT lists of T00182 and T00184 and the marks of the
    // INSERT T00187. Reordering it here alone would put values into the wrong columns.
    const QStringList all = {"prf_cod", "cnae_cod", "cnae_nom", "cnae_ss"};
    const QStringList key = {"prf_cod", "cnae_cod"};
    s.keyRead = {"T00182",
                 " SELECT prf_cod, cnae_cod, cnae_nom, cnae_ss FROM CADTRN06 WHERE prf_cod = ? AND cnae_cod   = ?  "
                 "FOR UPDATE OF CADTRN06 ",
                 key, all};
    s.constants = {{"T00183", " SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?  ", {"prf_cod"}, {"prf_nom"}}};
    // Takes the first code not below the given one, within one municipality: with 100 and 200
    // stored, 150 leads to 200.
    s.navigation = {"T00184",
                    " SELECT prf_cod, cnae_cod, cnae_nom, cnae_ss FROM CADTRN06 WHERE prf_cod = ? and cnae_cod   >= ? "
                    "ORDER BY prf_cod, cnae_cod  ",
                    key, all};
    // Each query looks for a row that still uses the code. Its result list is empty because the
    // row's existence is all that counts.
    s.deletionChecks = {
        {{"T00185", " SELECT prf_cod FROM CADTRN04KZ WHERE prf_cod = ? AND cnae_cod = ?  ", key, {}}, "cadTrn04kz"},
        {{"T00186", " SELECT prf_cod FROM CADTRN04 WHERE prf_cod = ? AND cnae_cod = ?  ", key, {}},
         "Cadastros/Contribuintes"}};
    s.insert = {"T00187", " INSERT INTO CADTRN06 (prf_cod, cnae_cod, cnae_nom, cnae_ss) VALUES (?, ?, ?, ?) ", all, {}};
    // The parameters follow the question marks, so the key comes last here, unlike in the INSERT.
    s.update = {"T00188", " UPDATE CADTRN06 SET cnae_nom=?, cnae_ss=?  WHERE prf_cod = ? AND cnae_cod = ? ",
                {"cnae_nom", "cnae_ss", "prf_cod", "cnae_cod"}, {}};
    s.remove = {"T00189", " DELETE FROM CADTRN06  WHERE prf_cod = ? AND cnae_cod = ? ", key, {}};
    // A rule's function returns true when the value is refused. The flag is trimmed first, so a
    // value of nothing but blanks counts as empty.
    s.rules = {{[](const RecordMachine& m) { return m.text("cnae_nom").isEmpty(); }, "Nome obrigatório!"},
               {[](const RecordMachine& m) { return rightTrimmed(m.text("cnae_ss")).isEmpty(); },
                "Status S.Simples obrigatório!"}};

    // The code goes into the search and comes back in the same variable; it is stored in the
    // record when the call reports success.
    s.hooks.select = [](RecordMachine& m) {
        int32_t code = m.longValue("cnae_cod");
        if (BKZM_MOD::CallByName<searchtargets::CodeSearch>("WKZ00G1", m.text("prf_cod"), code)) m.setValue("cnae_cod", code);
    };
    s.hooks.report = [](RecordMachine& m) { RCADRPT04{m.text("prf_cod")}; };  // U110I2
    s.form.width = 7560;
    s.form.bottomBar = 3360;
    return s;
}

}  // namespace

const RecordDesc& TCADTRN06::Desc() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const RecordDesc desc = makeDesc();
    return desc;
}

int16_t TCADTRN06::KZObjDsp(const QString& municipality, const QString& access) {
    return RecordWindow::open(Desc(), municipality, access);
}

namespace {
// The activity-code search's "Cadastrar" opens the window by name.
const bool registered = (searchtargets::RegisterWindow::add(QStringLiteral("TCADTRN06"), &TCADTRN06::KZObjDsp), true);
}
