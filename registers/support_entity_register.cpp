// Holds TCADTRN04KZ.
#include "registers/support_entity_register.h"

#include "menu/menu_targets.h"
#include "registers/register_checks.h"
#include "registers/service_taker_register.h"
#include "runtime/core/kz_seams.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_twolevelmachine.h"

using namespace kz;

namespace {

// Describes a window of two levels: an entity of CADTRN04KZ in boxes and, in a grid below, the
// service items of CADTRN04KZ1 that belong to it. makeDesc fills in the entity's part and calls
// lines for the grid's part; Desc keeps the result and KZObjDsp opens the window on it. Checks, F4
// functions and hooks work on the machine's values by column name and redraw boxes by control
// name. The entity's SQL texts and their bindings are both made from Columns, so its order governs
// them together.
const StatementDesc T00636{"T00636", "SELECT prf_cod FROM CADTRN09 WHERE prf_cod = ? AND tuf_cod = ?", {"prf_cod", "tuf_cod"}, {}};
// Brings back the activity's name, whereas T00636 only shows that a type exists. The field check
// and the row load both use it, so the name beside the code comes from the same place either way.
const StatementDesc T00637{"T00637", "SELECT cnae_nom FROM CADTRN06 WHERE prf_cod = ? AND cnae_cod = ?", {"prf_cod", "cnae_cod"},
                           {"cnae_nom"}};

// The entity's 39 columns in table order: the order of every statement and of the fields.
const QStringList Columns = {
    "prf_cod",      "usrkz_cnpj",   "usrkz_inscr",  "usrkz_rsocial",   "usrkz_nomefan", "cnae_cod",     "usrkz_grpfis",
    "usrkz_natjur", "usrkz_substr", "usrkz_bairro", "usrkz_cid",       "usrkz_uf",      "usrkz_cep",    "usrkz_end",
    "usrkz_numero", "usrkz_compl",  "usrkz_setor",  "usrkz_zona",      "usrkz_quadra",  "usrkz_lote",   "usrkz_distrito",
    "usrkz_fone",   "usrkz_fax",    "usrkz_cel",    "usrkz_mail",      "usrkz_regime",  "usrkz_beneficio", "usrkz_dtest",
    "tuf_cod",      "usrkz_qtde",   "usrkz_perc",   "usrkz_obs",       "usrkz_ativo",   "usrkz_dti",    "usrkz_tpd",
    "usrkz_atvprinc", "usrkz_inss", "usrkz_ie",     "usrkz_ss"};

// Two columns of boxes, one box to a row, each caption on the left of its box (twips).
constexpr int LeftLabel = 120, LeftBox = 1800, RightLabel = 6240, RightBox = 8040;
// Rows count from 1 and lie 345 twips apart: row 1 is at 600 and row 22 at 600 + 21 * 345 = 7845.
// Boxes are 285 high, which leaves a gap of 60.
int rowY(int row) { return 600 + (row - 1) * 345; }

// Sets only the name, value, place and caption. The control is returned by value so that the
// caller can chain its type, checks and F4 onto it.
ControlDesc box(const char* name, const char* value, const char* label, int row, bool right, int width) {
    ControlDesc c(name, value);
    const int labelLeft = right ? RightLabel : LeftLabel, boxLeft = right ? RightBox : LeftBox;
    // The caption ends 60 twips before its box: 1800 - 120 - 60 = 1620 wide in the left column and
    // 8040 - 6240 - 60 = 1740 in the right one.
    c.at({boxLeft, rowY(row), width, 285}).labelled(label, {labelLeft, rowY(row), boxLeft - labelLeft - 60, 285});
    return c;
}

// Grid columns take their lists as pairs of text, so the keys are converted here. The entity's own
// boxes pass such lists to comboOf as they are.
QVector<QPair<QString, QString>> pairs(const KeyCaptionList& entries) {
    QVector<QPair<QString, QString>> out;
    for (const KeyCaption& e : entries) out.push_back({e.key.toString(), e.caption});
    return out;
}

// Field 5 (VA1R1N05): an activity code of the municipality; its name is shown beside it.
bool activityCheck(RecordMachine& m) {
    // A refused code ends the check here, before the name box is redrawn. The message and the
    // return to the field are left to the shared function, which is given both.
    if (!registeredOrRefused(m, T00637, QStringLiteral("Não existe Cadastros/CNAE"), "edtKZA194")) return false;
    m.show("edtKZA195");
    return true;
}

// Field 28 (VA1R1N0S): a fiscal-unit type of the municipality; an empty one is looked up too.
bool unitTypeCheck(RecordMachine& m) {
    return registeredOrRefused(m, T00636, QStringLiteral("Não existe Cadastros/Tipo de Unidade Fiscal"), "edtKZA178");
}

// F4 in field 28: the list of the municipality's fiscal-unit types. It gives back an empty type
// when it is closed without a choice, which empties the field.
void chooseUnitType(RecordMachine& m) {
    // Starts as the present type, so the list receives what is in the field; the call may change
    // it through the reference.
    QString type = m.text("tuf_cod");
    if (BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WKZ0091"), m.text("prf_cod"), type))
        m.setValue("tuf_cod", rightTrimmed(type));
    // Both boxes are redrawn even when the call returned false and the type was left alone.
    m.show("edtKZA178");
    m.show("edtKZA71");
}

// Sets up the grid. A line stores only its key, the entity plus the item code; specification,
// place of payment, remark and rate are read from CADTRN12 for display. A change in the
// municipality's service list therefore shows up in the entities that use the item, with no update
// of their lines.
void lines(RecordDesc& s) {
    LineDesc& l = s.lines;
    l.grid = "ctrS102gs";
    // Row 22 is the first that no box uses. The grid starts 120 below its top, at 7965, and ends
    // at 10065; the form's bottom bar is worked out from the same figures.
    l.place = {LeftLabel, rowY(22) + 120, 11880, 2100};
    l.values = {{"leg_cod", ValueType::Text, 5},
                {"leg_nom", ValueType::Text, 500},
                {"leg_locpag", ValueType::Text, 80},
                {"leg_obs", ValueType::Text, 40},
                {"leg_aliq", ValueType::Money, 5, 1}};
    // These two and leg_cod together make up lineKey below, so an entity can hold each item once.
    l.headerKey = {"prf_cod", "usrkz_cnpj"};
    l.key = {"leg_cod"};

    // The item is typed (or chosen with F4) on the add row only; the other columns come from the
    // service list.
    LineColumn code;
    code.value = "leg_cod";
    code.caption = "Item";
    code.width = 900;
    code.maxLength = 5;
    // The item is part of the line's key, and lines have an insert and a delete but no update. To
    // exchange an item, the user removes the line and adds another.
    code.lock = LineColumn::Lock::OnExistingRows;
    code.codeStyle = true;
    LineColumn name;
    name.value = "leg_nom";
    name.caption = "Especificação";
    name.width = 4500;
    name.maxLength = 500;
    LineColumn place;
    place.value = "leg_locpag";
    place.caption = "Local Pagto.";
    place.width = 3300;
    place.maxLength = 80;
    place.list = pairs(fixedlists::PaymentPlaces());
    LineColumn remark;
    remark.value = "leg_obs";
    remark.caption = "Observações";
    remark.width = 1800;
    remark.maxLength = 40;
    remark.list = pairs(fixedlists::Withholding());
    LineColumn rate;
    rate.value = "leg_aliq";
    rate.caption = "Aliquota";
    rate.width = 900;
    rate.maxLength = 5;
    // Five characters hold three digits, the point and one decimal, as in 100.0. The negative form
    // has one digit less to make room for the sign, as in -10.0.
    rate.picture = "##0.0;-#0.0";
    // The position in this list is the column number used elsewhere: the item is 0 in the field
    // checks and in the F4 hook. Moving it means changing those too.
    l.columns = {code, name, place, remark, rate};
    // Only the item has a check (VA1R1O01); the other line fields are always valid.
    l.fields = {{0, [](TwoLevelMachine& m, int row) { return m.checkLineKey(row); }}, {}, {}, {}, {}};

    const QStringList lineKey = {"prf_cod", "usrkz_cnpj", "leg_cod"};
    // Locks a single line. The key is all that a line stores, so the same three names serve for
    // input and output.
    l.lockRead = {"T00632",
                  "SELECT prf_cod, usrkz_cnpj, leg_cod FROM CADTRN04KZ1 WHERE prf_cod = ? AND usrkz_cnpj = ? AND leg_cod = ? "
                  "FOR UPDATE OF CADTRN04KZ1",
                  lineKey, lineKey};
    // Searched by municipality and item, without the entity, because the service list is common to
    // all entities of the municipality.
    l.itemLookup = {"T00633", "SELECT leg_nom, leg_locpag, leg_obs, leg_aliq FROM CADTRN12 WHERE prf_cod = ? AND leg_cod = ?",
                    {"prf_cod", "leg_cod"}, {"leg_nom", "leg_locpag", "leg_obs", "leg_aliq"}};
    l.missingItem = "Não existe Cadastros/Legislação Municipal";
    // Finds the given item of this entity or, failing that, the next higher one.
    l.navigation = {"T006314",
                    "SELECT prf_cod, usrkz_cnpj, leg_cod FROM CADTRN04KZ1 WHERE prf_cod = ? and usrkz_cnpj = ? and leg_cod >= ? "
                    "ORDER BY prf_cod, usrkz_cnpj, leg_cod",
                    lineKey, lineKey};
    // Reads all lines of one entity, in item order. The code is text, so "10" sorts before "2".
    l.headerLines = {"T006310",
                     "SELECT prf_cod, usrkz_cnpj, leg_cod FROM CADTRN04KZ1 WHERE prf_cod = ? AND usrkz_cnpj = ? ORDER BY prf_cod, "
                     "usrkz_cnpj, leg_cod",
                     {"prf_cod", "usrkz_cnpj"}, lineKey};
    l.insert = {"T006315", "INSERT INTO CADTRN04KZ1 (prf_cod, usrkz_cnpj, leg_cod) VALUES (?, ?, ?)", lineKey, {}};
    l.remove = {"T006316", "DELETE FROM CADTRN04KZ1  WHERE prf_cod = ? AND usrkz_cnpj = ? AND leg_cod = ?", lineKey, {}};
    l.processQuestion = "Os dados estão corretos (S/N)?";
    // F4 on the item: the municipality's service list; the chosen code goes into the cell and the
    // line is checked again from its first field.
    l.hooks.cellF4 = [](TwoLevelMachine& m, int column) {
        // F4 does something in the item column only, and the grid pointer is tested before it is
        // used.
        if (column != 0 || !m.grid()) return;
        QString item = m.grid()->cellText(0);
        // Kept because the call below may change "item" through its reference; the comparison
        // afterwards needs the old code.
        const QString before = item;
        // When the call returns false, the cell and the progress of the checks stay as they were.
        if (!BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WKZ00M1"), m.text("prf_cod"), item)) return;
        m.grid()->setCellText(0, rightTrimmed(item));
        // Goes back to the first field only if the code really changed. If the checks had reached
        // field 3, a different item sets them back to 1, while the same item, or one differing
        // only in trailing blanks, leaves them at 3.
        if (rightTrimmed(item) != rightTrimmed(before) && m.nextToValidate() > 1) m.setNextToValidate(1);
    };
}

RecordDesc makeDesc() {
    RecordDesc s;
    s.objectName = "TCADTRN04KZ";
    s.caption = "Cadastro de Entidades (Apoio)";
    s.programLabel = "TcadTrn04kz";
    s.table = "CADTRN04KZ";
    // Name for name the order of Columns; this list adds the types and lengths. The statements
    // take their names from Columns, so a new column must be entered in both at the same place.
    s.columns = {{"prf_cod", ValueType::Text, 20},        {"usrkz_cnpj", ValueType::Text, 20},
                 {"usrkz_inscr", ValueType::Text, 15},    {"usrkz_rsocial", ValueType::Text, 60},
                 {"usrkz_nomefan", ValueType::Text, 60},  {"cnae_cod", ValueType::Long, 7},
                 {"usrkz_grpfis", ValueType::Short, 1},   {"usrkz_natjur", ValueType::Short, 1},
                 {"usrkz_substr", ValueType::Fixed, 3},   {"usrkz_bairro", ValueType::Text, 40},
                 {"usrkz_cid", ValueType::Text, 60},      {"usrkz_uf", ValueType::Text, 2},
                 {"usrkz_cep", ValueType::Text, 10},      {"usrkz_end", ValueType::Text, 60},
                 {"usrkz_numero", ValueType::Text, 5},    {"usrkz_compl", ValueType::Text, 10},
                 {"usrkz_setor", ValueType::Text, 10},    {"usrkz_zona", ValueType::Text, 10},
                 {"usrkz_quadra", ValueType::Text, 10},   {"usrkz_lote", ValueType::Text, 10},
                 {"usrkz_distrito", ValueType::Text, 30}, {"usrkz_fone", ValueType::Text, 20},
                 {"usrkz_fax", ValueType::Long, 8},       {"usrkz_cel", ValueType::Long, 8},
                 {"usrkz_mail", ValueType::Text, 50},     {"usrkz_regime", ValueType::Short, 1},
                 {"usrkz_beneficio", ValueType::Short, 1}, {"usrkz_dtest", ValueType::Date},
                 {"tuf_cod", ValueType::Text, 4},         {"usrkz_qtde", ValueType::Money, 10, 3},
                 {"usrkz_perc", ValueType::Money, 8, 4},  {"usrkz_obs", ValueType::Text, 60},
                 {"usrkz_ativo", ValueType::Fixed, 3},    {"usrkz_dti", ValueType::Date},
                 {"usrkz_tpd", ValueType::Short, 1},      {"usrkz_atvprinc", ValueType::Text, 30},
                 {"usrkz_inss", ValueType::Text, 15},     {"usrkz_ie", ValueType::Text, 20},
                 {"usrkz_ss", ValueType::Fixed, 3}};
    // Names for display only. Both come from lookups, and since Columns does not contain them they
    // are never written.
    s.extras = {{"cnae_nom", ValueType::Text, 500}, {"prf_nom", ValueType::Text, 60}};
    s.fixedKey = {"prf_cod"};
    s.typedKey = {"usrkz_cnpj"};
    s.parameterValue = "prf_cod";
    // The municipality's name does not depend on the entity, so it may stay when another code is
    // typed or the form is blanked. The activity's name belongs to one entity and is therefore not
    // listed.
    s.keptOnNewKey = {"prf_nom"};
    s.keptOnBlank = {"prf_nom"};

    using namespace kz::fixedlists;
    // Used by fax and mobile, which are numbers of eight digits and need length 9 with the hyphen.
    // The first telephone is a text of up to 20 characters and takes no picture.
    const QString phone = "####-###0;-###-###0", phoneMask = "####-###0";
    // A new entity starts with nothing chosen in any list: only "Sim" in "Ativo?" makes it active
    // for the other windows.
    s.fields = {
        box("edtKZA877", "usrkz_cnpj", "CNPJ/CPF", 3, false, 2400).text(20).upper(),
        box("edtKZA878", "usrkz_inscr", "Inscr. Municipal", 4, false, 1500).text(15),
        box("edtKZA879", "usrkz_rsocial", "Razão Social", 5, false, 4080).text(60).upper(),
        box("edtKZA880", "usrkz_nomefan", "Nome Fantasia", 6, false, 4080).text(60).upper(),
        box("edtKZA194", "cnae_cod", "CNAE", 7, false, 1000)
            .number("0000000;-000000", 7)
            .inBlue()
            .checkedBy(activityCheck)
            .onF4([](RecordMachine& m) {
                takeActivityCode(m, "edtKZA194");
                m.show("edtKZA71");
            }),
        box("cmbKZA881", "usrkz_grpfis", "Grupo Fiscal", 9, false, 4080).comboOf(FiscalGroups()),
        box("cmbKZA882", "usrkz_natjur", "Nat.Jurídica", 10, false, 4080).comboOf(LegalNatures()),
        box("cmbKZA883", "usrkz_substr", "Subst.Tributária", 11, false, 900).combo(YesNoList()),
        box("edtKZA884", "usrkz_bairro", "Bairro", 12, false, 3000).text(40).upper(),
        box("edtKZA920", "usrkz_cid", "Cidade", 13, false, 4080).text(60).upper(),
        box("edtKZA921", "usrkz_uf", "UF", 14, false, 450).text(2),
        box("edtKZA922", "usrkz_cep", "CEP", 15, false, 1200).text(10),
        box("edtKZA885", "usrkz_end", "Endereço", 16, false, 4080).text(60).upper(),
        box("edtKZA886", "usrkz_numero", "Número", 17, false, 750).text(5),
        box("edtKZA887", "usrkz_compl", "Complemento", 18, false, 1300).text(10).upper(),
        box("edtKZA888", "usrkz_setor", "Setor", 19, false, 1300).text(10).upper(),
        box("edtKZA889", "usrkz_zona", "Zona", 20, false, 1300).text(10).upper(),
        box("edtKZA890", "usrkz_quadra", "Quadra", 21, false, 1300).text(10).upper(),
        box("edtKZA891", "usrkz_lote", "Lote", 1, true, 1300).text(10).upper(),
        box("edtKZA892", "usrkz_distrito", "Distrito", 2, true, 2400).text(30).upper(),
        box("edtKZA894", "usrkz_fone", "Fone", 3, true, 1800).text(20).upper(),
        box("edtKZA896", "usrkz_fax", "Fax", 4, true, 1100).number(phone, 9, phoneMask),
        box("edtKZA898", "usrkz_cel", "Celular", 5, true, 1100).number(phone, 9, phoneMask),
        box("edtKZA899", "usrkz_mail", "e-Mail", 6, true, 3960).text(50),
        box("cmbKZA900", "usrkz_regime", "Regime", 7, true, 3000).comboOf(TaxRegimes()),
        box("cmbKZA901", "usrkz_beneficio", "Benefício", 8, true, 1800).comboOf(TaxBenefits()),
        box("edtKZA902", "usrkz_dtest", "Data Estimativa", 9, true, 1200).date(),
        box("edtKZA178", "tuf_cod", "Tipo Un.Fiscal", 10, true, 700).text(4).inBlue().checkedBy(unitTypeCheck).onF4(chooseUnitType),
        box("edtKZA903", "usrkz_qtde", "Qtde.", 11, true, 1200).money("#####0.000;-####0.000", 10),
        box("edtKZA904", "usrkz_perc", "Perc.(%)", 12, true, 1000).money("##0.0000;-#0.0000", 8),
        box("edtKZA905", "usrkz_obs", "Observação", 13, true, 3960).text(60).upper(),
        box("cmbKZA906", "usrkz_ativo", "Ativo?", 14, true, 900).combo(YesNoList()),
        box("edtKZA907", "usrkz_dti", "Início Atividade", 15, true, 1200).date(),
        box("cmbKZA908", "usrkz_tpd", "Tp.Doc.Fiscal", 16, true, 2200).comboOf(FiscalDocumentTypes()),
        box("edtKZA909", "usrkz_atvprinc", "Atividade Principal", 17, true, 2400).text(30).upper(),
        box("edtKZA910", "usrkz_inss", "Inscr.INSS", 18, true, 1500).text(15),
        box("edtKZA911", "usrkz_ie", "Inscr.Estadual", 19, true, 1800).text(20),
        box("cmbKZA918", "usrkz_ss", "S.Simples", 20, true, 900).combo(YesNoList()),
    };
    // These use rows 1, 2 and 8 of the left column, which the typed fields leave free. The
    // activity's name thus lies directly below its code in row 7.
    s.shown = {box("edtKZA71", "prf_cod", "CNPJ Prefeitura", 1, false, 2400).text(20).upper().shownOnly(),
               box("edtKZA72", "prf_nom", "Nome", 2, false, 4080).text(60).upper().shownOnly(),
               box("edtKZA195", "cnae_nom", "Nome", 8, false, 4080).text(500).upper().shownOnly()};
    s.focusList = {"edtKZA877", "edtKZA878", "edtKZA879", "edtKZA880", "edtKZA194", "cmbKZA881", "cmbKZA882",
                   "cmbKZA883", "edtKZA884", "edtKZA920", "edtKZA921", "edtKZA922", "edtKZA885", "edtKZA886"};

    // The same text goes into the reads and the insert, and Columns binds them, so names and
    // values cannot drift apart.
    const QString list = Columns.join(", ");
    const QStringList key = {"prf_cod", "usrkz_cnpj"};
    // Fetches the entity by its exact key and holds the row locked for the rest of the
    // transaction.
    s.keyRead = {"T00634", "SELECT " + list + " FROM CADTRN04KZ WHERE prf_cod = ? AND usrkz_cnpj = ? FOR UPDATE OF CADTRN04KZ",
                 key, Columns};
    s.constants = {{"T00635", "SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?", {"prf_cod"}, {"prf_nom"}}};
    s.lookups = {T00636, T00637};
    // Gives the entity with the typed code or the next higher one, and stays within the
    // municipality.
    s.navigation = {"T00638",
                    "SELECT " + list + " FROM CADTRN04KZ WHERE prf_cod = ? and usrkz_cnpj >= ? ORDER BY prf_cod, usrkz_cnpj", key,
                    Columns};
    // Asks only whether FRMTRN02 has a row for this entity; the text names the place where the
    // user can find it.
    s.deletionChecks = {{{"T00639", "SELECT prf_cod FROM FRMTRN02 WHERE prf_cod = ? AND usrkz_cnpj = ?", key, {}},
                         "Formulários/Controle Contribuinte"}};
    QStringList marks;
    // One mark for each column, 39 in all, so the insert grows with Columns by itself.
    for (int i = 0; i < Columns.size(); ++i) marks << "?";
    s.insert = {"T006311", "INSERT INTO CADTRN04KZ (" + list + ") VALUES (" + marks.join(", ") + ")", Columns, {}};
    QStringList sets;
    // Skips the two key columns and makes "usrkz_inscr=?, usrkz_rsocial=?" and so on for the other
    // 37.
    for (const QString& c : Columns.mid(2)) sets << c + "=?";
    QStringList updated = Columns.mid(2);
    // The key goes last because the WHERE clause stands after the SET list: values take places 1
    // to 37, the key 38 and 39.
    updated << key;
    s.update = {"T006312", "UPDATE CADTRN04KZ SET " + sets.join(", ") + " WHERE prf_cod = ? AND usrkz_cnpj = ?", updated, {}};
    s.remove = {"T006313", "DELETE FROM CADTRN04KZ  WHERE prf_cod = ? AND usrkz_cnpj = ?", key, {}};
    // No rules: the question stands in their place before every write.
    s.processQuestion = "Os dados estão corretos (S/N)?";
    s.deleteQuestion = "Eliminar toda a informação em cadTrn04kz?";
    s.dateTitle = "cadTrn04kz";

    // The name is not a column of the entity, so each row read needs its own lookup. On 101 the
    // name is emptied, so that the name of another activity does not stand beside this row's code.
    s.hooks.rowLoaded = [](RecordMachine& m) {
        if (m.lookup(T00637) == 101) m.setValue("cnae_nom", QString());
    };
    // The code is written back whatever the call returned. It starts as the present value, so a
    // search that leaves it alone changes nothing in the field.
    s.hooks.select = [](RecordMachine& m) {
        QString code = m.text("usrkz_cnpj");
        m.callWindow([&] { BKZM_MOD::CallByName<searchtargets::TextSearch>("WKZ01N1", m.text("prf_cod"), code); });
        m.setValue("usrkz_cnpj", code);
        m.show("edtKZA71");
    };
    // "Relatório" reads the field back and shows the entity again; it prints nothing.

    lines(s);

    // A reference, so the lines below change the description itself and not a copy.
    FormDesc& f = s.form;
    f.width = 12240;
    // Grid top plus grid height plus a margin: 7965 + 2100 + 120 = 10185. The 120 and 2100 repeat
    // the figures in lines, so a change of the grid's place or height must be made in both.
    f.bottomBar = rowY(22) + 120 + 2100 + 120;
    f.statusLeft = 9900;
    f.userLabel = {8220, 60, 720, 330};
    f.userBox = {9000, 60, 600, 330};
    // Measured from the right edge: 12240 - 3165 - 120 = 8955. The width has to be set before this
    // line.
    f.programLabelLeft = f.width - 3165 - 120;
    return s;
}

}  // namespace

const RecordDesc& TCADTRN04KZ::Desc() {
    // Made on the first call only; later openings share the same object.
    static const RecordDesc desc = makeDesc();
    return desc;
}

// Callers give no access level, and none of the boxes described here is marked as locked by
// access.
int16_t TCADTRN04KZ::KZObjDsp(const QString& municipality) { return RecordWindow::open(Desc(), municipality, QString()); }

// The main menu's "Id_entidades" command opens it by name.
KZ_REGISTER(menutargets::SupportEntitiesWindow, "TCADTRN04KZ", &TCADTRN04KZ::KZObjDsp);
