// Holds TCADTRN01.
#include "registers/postal_code_register.h"

#include "registers/register_lookups.h"
#include "registers/register_list_reports.h"
#include "registers/register_checks.h"
#include "registers/service_taker_register.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/core/kz_seams.h"

using namespace kz;

namespace {

// Reads cid_cod from the record and fills cid_nom and cid_uf there. Loading a row and checking the
// field share this statement, so both show the same city data.
const StatementDesc T00133{"T00133", " SELECT cid_nom, cid_uf FROM CADTRN10 WHERE cid_cod = ?  ", {"cid_cod"},
                           {"cid_nom", "cid_uf"}};

// A field of the window, its label at left 900 on its row.
ControlDesc field(const char* name, const char* value, const char* label, int top, int width) {
    // The label ends at 900 + 795 = 1695 and the control begins at 1710, which leaves a gap of 15
    // on each row.
    return ControlDesc(name, value).labelled(label, {900, top, 795, 285}).at({1710, top, width, 285});
}

// Reads the city of the code into its name and state; an unregistered city leaves them empty.
int16_t readCity(RecordMachine& m) {
    // Status 101 means that no row was found. The name and state are then emptied, so that they
    // cannot show a city that does not belong to the code.
    const int16_t status = m.lookup(T00133);
    if (status == 101) {
        m.setValue("cid_nom", QString());
        m.setValue("cid_uf", QString());
    }
    return status;
}

// The city field's check (VA0D0B02): the city must be registered.
bool cityCheck(RecordMachine& m) {
    // A successful lookup has already put the name and state into the record; what remains is to
    // redraw the two controls that show them.
    if (m.lookup(T00133) != 101) {
        m.show("edtKZA184");
        m.show("cmbKZA185");
        return true;
    }
    // Even a good city chosen in the list passes only when the field is left again.
    return refuseUnknownCode(m, QStringLiteral("Não existe Cadastros/Cidades. DESEJA VISUALIZAR?"), "edtKZA183",
                             "WKZ00J0", T00133);
}

RecordDesc makeDesc() {
    RecordDesc s;
    s.objectName = "TCADTRN01";
    s.caption = "Cadastros/CEP";
    s.programLabel = "TcadTrn01";
    s.modal = true;
    s.table = "CADTRN01";
    // The columns cep_cep, cep_cid and cep_uf have no field in the window. They are still read
    // with the row and written back by the INSERT and UPDATE, so they must stay in the lists
    // below.
    s.columns = {{"cep_cod", ValueType::Long, 8}, {"cid_cod", ValueType::Long, 6}, {"cep_bai", ValueType::Text, 40},
                 {"cep_end", ValueType::Text, 60}, {"cep_ddd", ValueType::Short, 2}, {"cep_cep", ValueType::Text, 9},
                 {"cep_cid", ValueType::Text, 60}, {"cep_uf", ValueType::Fixed, 2}};
    // These two belong to the city's row in CADTRN10 and are not written with the postal code.
    // They are distinct from the columns cep_cid and cep_uf.
    s.extras = {{"cid_nom", ValueType::Text, 60}, {"cid_uf", ValueType::Text, 2}};
    // The postal code is the whole key; no municipality is part of it.
    s.typedKey = {"cep_cod"};

    // Eight digits and the hyphen make the nine characters allowed: 1234567 appears as 01234-567.
    // The city's code is the one field here with a check and an F4 list of its own.
    s.fields = {field("edtKZA182", "cep_cod", "CEP", 660, 960).number("00000-000;-0000-000", 9, "00000-000"),
                field("edtKZA183", "cid_cod", "Cidade", 990, 690)
                    .number("000000;-00000", 6)
                    .inBlue()
                    .lockedByAccess()
                    .checkedBy(cityCheck)
                    .onF4([](RecordMachine& m) { takeFromList(m, "WKZ00J0", "edtKZA183"); }),
                field("edtKZA186", "cep_bai", "Bairro", 1980, 3150).text(40).upper().lockedByAccess(),
                field("edtKZA187", "cep_end", "Endereço", 2310, 4650).text(60).upper().lockedByAccess(),
                field("edtKZA188", "cep_ddd", "DDD", 2640, 330).number("#0;-0", 2).lockedByAccess().at({1725, 2640, 330, 285})};
    // Both are filled by T00133 and cannot be typed into. cityCheck redraws them by these control
    // names, so a renamed control must be renamed there too.
    s.shown = {field("edtKZA184", "cid_nom", "Nome", 1320, 4650).text(60).upper().shownOnly(),
               field("cmbKZA185", "cid_uf", "UF", 1650, 645).combo(UfList()).shownOnly()};

    // Shared by the two SELECTs and the INSERT, whose column lists follow this same order.
    const QStringList all = {"cep_cod", "cid_cod", "cep_bai", "cep_end", "cep_ddd", "cep_cep", "cep_cid", "cep_uf"};
    s.keyRead = {"T00132",
                 " SELECT cep_cod, cid_cod, cep_bai, cep_end, cep_ddd, cep_cep, cep_cid, cep_uf FROM   CADTRN01 WHERE "
                 "cep_cod = ?  FOR UPDATE OF CADTRN01 ",
                 {"cep_cod"}, all};
    s.lookups = {T00133};
    // Starts at the given code or, when that is not stored, at the next higher one.
    s.navigation = {"T00134",
                    " SELECT cep_cod, cid_cod, cep_bai, cep_end, cep_ddd, cep_cep, cep_cid, cep_uf FROM   CADTRN01 "
                    "WHERE cep_cod >= ? ORDER BY cep_cod  ",
                    {"cep_cod"}, all};
    // The queries name no municipality, so a row of any municipality that uses the postal code is
    // found.
    s.deletionChecks = {{{"T00135", " SELECT prf_cod FROM CADTRN15 WHERE cep_cod = ?  ", {"cep_cod"}, {}}, "Cadastros/DECA"},
                        {{"T00136", " SELECT prf_cod FROM CADTRN05 WHERE cep_cod = ?  ", {"cep_cod"}, {}},
                         "Cadastros/Outros Contribuintes"},
                        {{"T00137", " SELECT prf_cod FROM CADTRN04 WHERE cep_cod = ?  ", {"cep_cod"}, {}},
                         "Cadastros/Contribuintes"}};
    s.insert = {"T00138",
                " INSERT INTO CADTRN01 (cep_cod, cid_cod, cep_bai, cep_end, cep_ddd, cep_cep, cep_cid,   cep_uf) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, ?) ",
                all, {}};
    // The key stands last because its question mark is in the WHERE clause, after the seven
    // assigned columns.
    s.update = {"T00139",
                " UPDATE CADTRN01 SET cid_cod=?, cep_bai=?, cep_end=?, cep_ddd=?, cep_cep=?, cep_cid=?,   cep_uf=?  "
                "WHERE cep_cod = ? ",
                {"cid_cod", "cep_bai", "cep_end", "cep_ddd", "cep_cep", "cep_cid", "cep_uf", "cep_cod"}, {}};
    s.remove = {"T001310", " DELETE FROM CADTRN01  WHERE cep_cod = ? ", {"cep_cod"}, {}};
    // Zero stands for an area code that was not entered.
    s.rules = {{[](const RecordMachine& m) { return m.shortValue("cep_ddd") == 0; }, "DDD obrigatório!"}};

    // Loading a row ignores the status: an unregistered city just shows empty here, while leaving
    // the field goes through cityCheck and asks the question.
    s.hooks.rowLoaded = [](RecordMachine& m) { readCity(m); };
    // Runs after a successful write alone; a failed one skips the procedure.
    s.hooks.afterWrite = [](RecordMachine& m, bool written) {
        if (written) m.callProcedure([] { PCADPRC30(); });
    };
    // The municipality argument is empty because the list of postal codes is common to all of
    // them.
    s.hooks.select = [](RecordMachine& m) {
        int32_t code = m.longValue("cep_cod");
        if (BKZM_MOD::CallByName<searchtargets::CodeSearch>("WKZ00B0", QString(), code)) m.setValue("cep_cod", code);
    };
    s.hooks.report = [](RecordMachine&) { RCADRPT05(); };  // U110D2

    s.form.width = 7230;
    s.form.bottomBar = 3030;
    s.form.statusLeft = 5850;
    s.form.f4Left = 2970;
    s.form.programLabelLeft = 4050;
    // Holds the fields that take input, key first; the two controls that just show the city are
    // left out.
    s.form.tabOrder = {"edtKZA182", "edtKZA183", "edtKZA186", "edtKZA187", "edtKZA188"};
    return s;
}

}  // namespace

const RecordDesc& TCADTRN01::Desc() {
    // One description serves each opening of the window; it is built on first use.
    static const RecordDesc desc = makeDesc();
    return desc;
}

// The empty text stands in the municipality's place: this description names no parameterValue to
// receive it.
int16_t TCADTRN01::KZObjDsp(const QString& access) { return RecordWindow::open(Desc(), QString(), access); }
