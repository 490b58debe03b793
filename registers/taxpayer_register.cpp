// Holds TCADTRN04.
#include "registers/taxpayer_register.h"

#include "registers/taxpayer_taker_sync.h"
#include "registers/taxpayer_register_rules.h"
#include "registers/register_checks.h"
#include "registers/register_targets.h"
#include "registers/service_taker_register.h"
#include "runtime/core/kz_seams.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_twolevelmachine.h"

using namespace kz;

namespace {

// The box of the typed key, CNPJ/CPF. The check after the key and the redisplay after a commit
// both name it through this constant.
const QString Key = QStringLiteral("edtKZA190");

// A statement is described by its name, its SQL, the values bound to the question marks in order
// and the values that receive the columns. The last list is empty here because only the existence
// of the row matters.
const StatementDesc T00156{"T00156", "SELECT prf_cod FROM CADTRN09 WHERE prf_cod = ? AND tuf_cod = ?", {"prf_cod", "tuf_cod"}, {}};
const StatementDesc T00157{"T00157", "SELECT cnae_nom FROM CADTRN06 WHERE prf_cod = ? AND cnae_cod = ?", {"prf_cod", "cnae_cod"},
                           {"cnae_nom"}};
// The first half of a chain: the postal code yields cid_cod, which the next statement needs to
// find the city's name and state. They have to run in this order.
const StatementDesc T00158{"T00158", "SELECT cid_cod FROM CADTRN01 WHERE cep_cod = ?", {"cep_cod"}, {"cid_cod"}};
const StatementDesc T00159{"T00159", "SELECT cid_nom, cid_uf FROM CADTRN10 WHERE cid_cod = ?", {"cid_cod"}, {"cid_nom", "cid_uf"}};

// The header's columns 1 to 46, in table order (the twelve pru_ columns are written as constants).
const QStringList Columns = {
    "prf_cod",     "usr_cnpj",    "usr_substr",  "usr_ativo",     "usr_nomefan", "usr_mail",     "usr_inscr",
    "usr_rsocial", "cnae_cod",    "usr_grpfis",  "usr_natjur",    "cep_cod",     "usr_bairro",   "usr_end",
    "usr_numero",  "usr_compl",   "usr_setor",   "usr_zona",      "usr_quadra",  "usr_lote",     "usr_distrito",
    "usr_foneddd", "usr_fone",    "usr_faxddd",  "usr_fax",       "usr_celddd",  "usr_cel",      "usr_regime",
    "usr_beneficio", "usr_dtest", "tuf_cod",     "usr_qtde",      "usr_perc",    "usr_obs",      "usr_dti",
    "usr_tpd",     "usr_atvprinc", "usr_inss",   "usr_ie",        "usr_endcob",  "usr_numcob",   "usr_baicob",
    "usr_cidcob",  "usr_ufcob",   "usr_cepcob",  "usr_ss"};

// Rows of the tab "Cadastro" and of the tab "Cobrança", in twips of the window.
int rowY(int row) { return 1080 + (row - 1) * 345; }

// A field: its caption at labelLeft on its row, its box at boxLeft.
ControlDesc field(const char* name, const char* value, const char* label, int row, int labelLeft, int boxLeft, int width,
                  int page = 0) {
    // The caption takes the space up to 60 twips before the box, and at least 300: with the label
    // at 120 and the box at 1380 it is 1200 wide. An empty label gets no caption, so its labelLeft
    // is not used, as with the telephone numbers that follow their area code.
    ControlDesc c(name, value);
    c.at({boxLeft, rowY(row), width, 285}).onPage(page);
    if (*label) c.labelled(label, {labelLeft, rowY(row), std::max(boxLeft - labelLeft - 60, 300), 285});
    return c;
}

// A field that the access level locks on an existing taxpayer.
ControlDesc locked(const char* name, const char* value, const char* label, int row, int labelLeft, int boxLeft, int width) {
    // Same layout as field(), with the lock added. Choosing between the two is what decides
    // whether a box stays open under a restricted access level.
    return field(name, value, label, row, labelLeft, boxLeft, width).lockedByAccess();
}

// A rule run after a field was validated (U150F13 ... U190F13): the procedure, then every value
// shown again.
void rule(RecordMachine& m, const std::function<void()>& call) {
    // Takes the boxes into the record first, so the procedure works on what is on screen; if that
    // fails, nothing is called. The display shows the record as it is then. Callers whose
    // procedure fills local variables must copy them back with setValue and display once more, as
    // the ones below do.
    if (!m.readBack()) return;
    m.callProcedure(call);
    m.display();
}

// Field 14 (VA0F0D0E): the municipality's activity code; its name is shown beside it.
bool activityCheck(RecordMachine& m) {
    // The lookup fills cnae_nom as well as checking the code, so on success the box beside it just
    // has to be shown again.
    if (!registeredOrRefused(m, T00157, QStringLiteral("Não existe Cadastros/CNAE"), "edtKZA194")) return false;
    m.show("edtKZA195");
    return true;
}

// Field 35 (VA0F0D0Z): an estimate date goes with the regime "Estimativa" and with no other.
bool estimateDateCheck(RecordMachine& m) {
    if (m.mode() == "INS" || m.mode() == "UPD") {
        // Regime 1 is "Estimativa". Regime 1 without a date and regime 0 with a date are both
        // refused; regime 1 with a date passes. In modes other than insert and update the check is
        // skipped and counts as passed.
        const bool estimate = m.shortValue("usr_regime") == 1;
        const bool dated = !m.date("usr_dtest").isEmpty();
        QString refusal;
        if (estimate && !dated) refusal = QStringLiteral("Data da estimativa obrigatória!");
        else if (!estimate && dated) refusal = QStringLiteral("Data da estimativa não pode ser informada para este regime!");
        if (!refusal.isEmpty()) {
            m.message(refusal, mb::Exclamation);
            m.refuse("edtKZA217");
            return false;
        }
    }
    return true;
}

// Field 36 (VA0F0D10): a fiscal-unit type of the municipality (an empty one is looked up too).
bool unitTypeCheck(RecordMachine& m) {
    // This field follows the estimate date, whose check may just have filled in a type when none
    // was chosen.
    return registeredOrRefused(m, T00156, QStringLiteral("Não existe Cadastros/Tipo de Unidade Fiscal"), "dynKZA178");
}

// U180F13, U190F13: an estimate by quantity or by percentage, not both.
bool quantityOrPercentage(RecordMachine& m) {
    // Both amounts go through local copies, which are written back after the procedure, so
    // changing one field can alter the other. The same check serves both boxes, and it corrects
    // without ever refusing: the result is always true.
    Money quantity = m.money("usr_qtde"), percentage = m.money("usr_perc");
    rule(m, [&] { PCADPRC20(quantity, percentage); });
    m.setValue("usr_qtde", quantity);
    m.setValue("usr_perc", percentage);
    m.display();
    return true;
}

// A text made up of spaces counts as blank too.
bool blankText(const RecordMachine& m, const char* name) { return rightTrimmed(m.text(name)).isEmpty(); }

QVector<Rule> headerRules() {
    // The billing address is optional as a whole. Its street decides: once usr_endcob is filled,
    // the city, number, district and postal code below become obligatory.
    const auto billed = [](const RecordMachine& m) { return !blankText(m, "usr_endcob"); };
    // Each entry pairs a condition that is true when the record is wrong with the message for it.
    return {
        {[](const RecordMachine& m) { return blankText(m, "usr_cnpj"); }, "CNPJ/CPF Obrigatório!"},
        {[](const RecordMachine& m) { return blankText(m, "usr_rsocial"); }, "Razão Social obrigatória!"},
        {[](const RecordMachine& m) { return blankText(m, "usr_nomefan"); }, "Nome Fantasia obrigatório!"},
        // Today is the real date (a start date in this century is never refused for its year).
        {[](const RecordMachine& m) {
             const Date d = m.date("usr_dti");
             // Refuses a missing date, one before 1 January 1900 and one after today, all with the
             // same message: 31/12/1899 is refused, 01/01/1900 and today are accepted.
             return d.isEmpty() || d < *Date::fromYmd(1900, 1, 1) || d > Date::today();
         },
         "Data Início Atividade obrigatório!"},
        {[](const RecordMachine& m) { return m.longValue("cep_cod") == 0; }, "CEP obrigatório!"},
        {[](const RecordMachine& m) { return blankText(m, "usr_bairro"); }, "Bairro obrigatório!"},
        {[](const RecordMachine& m) { return blankText(m, "usr_end"); }, "Endereço obrigatório!"},
        {[](const RecordMachine& m) { return blankText(m, "usr_numero"); }, "Número do endereço obrigatório!"},
        {[billed](const RecordMachine& m) { return billed(m) && blankText(m, "usr_cidcob"); },
         "Cidade do endereço de cobrança obrigatória!"},
        {[billed](const RecordMachine& m) { return billed(m) && blankText(m, "usr_numcob"); },
         "Número do endereço de cobrança obrigatório!"},
        {[billed](const RecordMachine& m) { return billed(m) && blankText(m, "usr_baicob"); },
         "Bairro do endereço de cobrança obrigatório!"},
        {[billed](const RecordMachine& m) { return billed(m) && m.longValue("usr_cepcob") == 0; },
         "CEP do endereço de cobrança obrigatório!"},
        {[](const RecordMachine& m) { return blankText(m, "usr_ss"); }, "Status Super Simple obrigatório!"},
    };
}

// The tables that refer to a taxpayer, in the order the delete asks them, with the captions its
// refusal names.
QVector<DeletionCheck> deletionChecks() {
    const QVector<QPair<const char*, const char*>> tables = {
        {"WEBNFE", "WEB - Nota Fiscal Eletrônica"},
        {"RECTRN01", "Financeiro/Recolhimentos"},
        {"FRMTRN06", "Formulários/Carne"},
        {"FRMTRN05", "Formulários/Cadastro NF Conjugada"},
        {"FRMTRN04", "Formulários/NF Conjugada"},
        {"FRMTRN03A", "Formulários/Solicitação Contribuinte"},
        {"FRMTRN02", "Formulários/Controle Contribuinte"},
        {"DVATRN01", "D.Ativa/Documentos"},
        {"DECTRN15", "Declaração/Comprovante de Entrega de Documentos p/Contribuinte"},
        {"DECTRN14", "Declaração/Contratação de Serviços (NÃO Subst.Tributários)"},
        {"DECTRN13", "Declaração/Comprovante de Entrega (Formulários Vencidos)"},
        {"DECTRN12", "Declaração/Comprovante de Entrega (Tomadores)"},
        {"DECTRN11", "Declaração/Comprovante de Entrega de Documentos"},
        {"DECTRN10", "Declaração/Entrega de Declaração (Financeiras)"},
        {"DECTRN08", "Declaração/Entrega de Declaração"},
        {"DECTRN07", "Declarações/NF Avulsa"},
        {"DECTRN06", "Declarações/CND"},
        {"DECTRN04", "Declaração/Não Movimento"},
        {"DECTRN03", "Declaração/Contratação de Serviços"},
        {"DECTRN02A", "Declaração/Prestação de Serviços/Financeira"},
        {"DECTRN01SS", "decTrn01ss"},
        {"DECTRN01", "Declaração/Encerramento Mensal"},
        {"CADTRN111", "Cadastros/Contadores - Clientes"},
        {"CADTRN07", "Cadastros/Notificações"}};
    QVector<DeletionCheck> checks;
    // Numbers the cursors from T001511 on. The 24 tables end at T001534, right below T001535, the
    // name of the statement that reads the header's lines; one more table here would repeat that
    // name.
    int cursor = 11;
    for (const auto& [table, caption] : tables)
        checks.push_back({{QStringLiteral("T0015%1").arg(cursor++),
                           QStringLiteral("SELECT prf_cod FROM %1 WHERE prf_cod = ? AND usr_cnpj = ?").arg(QLatin1String(table)),
                           {"prf_cod", "usr_cnpj"},
                           {}},
                          QString::fromUtf8(caption)});
    return checks;
}

void lines(RecordDesc& s) {
    LineDesc& l = s.lines;
    l.grid = "ctrS22gs";
    l.label = "Lista de Serviços";
    // The grid sits under the fourteen rows of fields: row 15 starts at 1080 + 14 * 345 = 5910,
    // the grid 300 lower at 6210, and with its height of 2100 it ends at 8310, above the bottom
    // bar at 8700.
    l.labelPlace = {120, rowY(15), 1500, 285};
    l.place = {120, rowY(15) + 300, 10680, 2100};
    l.page = 0;
    // Of these five only leg_cod is stored with the taxpayer. The other four come from the
    // municipality's service list through itemLookup, so a change there shows up in the lines of
    // the taxpayers that have the item.
    l.values = {{"leg_cod", ValueType::Text, 5},
                {"leg_aliq", ValueType::Money, 5, 1},
                {"leg_nom", ValueType::Text, 500},
                {"leg_locpag", ValueType::Text, 80},
                {"leg_obs", ValueType::Text, 40}};
    l.headerKey = {"prf_cod", "usr_cnpj"};
    l.key = {"leg_cod"};

    LineColumn code;
    code.value = "leg_cod";
    code.caption = "Item";
    code.width = 900;
    code.maxLength = 5;
    // The item code is part of the line's key and there is no update statement for lines, so
    // replacing an item means deleting its line and adding another.
    code.lock = LineColumn::Lock::OnExistingRows;
    code.dbList = {"CADTRN12", "DC15234", "leg_cod", 9, 5, "leg_cod", 9, 5, true};
    LineColumn rate;
    rate.value = "leg_aliq";
    rate.caption = "Aliquota";
    rate.width = 900;
    rate.maxLength = 5;
    rate.picture = "##0.0;-#0.0";
    LineColumn name;
    name.value = "leg_nom";
    name.caption = "Especificação";
    name.width = 4200;
    name.maxLength = 500;
    LineColumn place;
    place.value = "leg_locpag";
    place.caption = "Local Pagto.";
    place.width = 2000;
    place.maxLength = 80;
    LineColumn remark;
    remark.value = "leg_obs";
    remark.caption = "Observações";
    remark.width = 1400;
    remark.maxLength = 40;
    l.columns = {code, rate, name, place, remark};
    // Only the item code has a check (VA0F0E01); the other five line fields are always valid.
    l.fields = {{0, [](TwoLevelMachine& m, int row) { return m.checkLineKey(row); }}, {}, {}, {}, {}, {}};

    const QStringList lineKey = {"prf_cod", "usr_cnpj", "leg_cod"};
    l.lockRead = {"T00152",
                  "SELECT prf_cod, usr_cnpj, leg_cod FROM CADTRN041 WHERE prf_cod = ? AND usr_cnpj = ? AND leg_cod = ? FOR "
                  "UPDATE OF CADTRN041",
                  lineKey, lineKey};
    // The receiving names must follow the order of the selected columns, which is not the order of
    // the grid's columns.
    l.itemLookup = {"T00153", "SELECT leg_nom, leg_locpag, leg_obs, leg_aliq FROM CADTRN12 WHERE prf_cod = ? AND leg_cod = ?",
                    {"prf_cod", "leg_cod"}, {"leg_nom", "leg_locpag", "leg_obs", "leg_aliq"}};
    l.missingItem = "Não existe Cadastros/Legislação Municipal";
    // With >= the read starts at the given item or, if that one does not exist, at the next higher
    // one. The headerLines statement below has no such start and reads the taxpayer's whole list.
    l.navigation = {"T001539",
                    "SELECT prf_cod, usr_cnpj, leg_cod FROM CADTRN041 WHERE prf_cod = ? and usr_cnpj = ? and leg_cod >= ? "
                    "ORDER BY prf_cod, usr_cnpj, leg_cod",
                    lineKey, lineKey};
    l.headerLines = {"T001535",
                     QStringLiteral("SELECT prf_cod, usr_cnpj, leg_cod FROM CADTRN041 WHERE prf_cod = ? AND usr_cnpj = ") +
                         QStringLiteral("? ORDER BY prf_cod, usr_cnpj, leg_cod"),
                     {"prf_cod", "usr_cnpj"}, lineKey};
    // Just the three key columns are written; the name, rate, place and remark shown in the grid
    // are not copied into the line.
    l.insert = {"T001540", "INSERT INTO CADTRN041 (prf_cod, usr_cnpj, leg_cod) VALUES (?, ?, ?)", lineKey, {}};
    l.remove = {"T001541", "DELETE FROM CADTRN041  WHERE prf_cod = ? AND usr_cnpj = ? AND leg_cod = ?", lineKey, {}};
}

// Assembles the complete description of the window: columns, statements, checks, fields, hooks and
// layout. The order of the steps counts in places, because the statements are built from the
// column list and the tab order from the fields and the grid.
RecordDesc makeDesc() {
    RecordDesc s;
    s.objectName = "TCADTRN04";
    s.caption = "Cadastros/Contribuintes";
    s.programLabel = "TcadTrn04";
    s.table = "CADTRN04";
    // The same 46 names in the same order as Columns, here with type and size. A new column has to
    // be entered in both: Columns feeds the SQL, this list the record's values.
    s.columns = {{"prf_cod", ValueType::Text, 20},       {"usr_cnpj", ValueType::Text, 20},
                 {"usr_substr", ValueType::Fixed, 3},    {"usr_ativo", ValueType::Fixed, 3},
                 {"usr_nomefan", ValueType::Text, 60},   {"usr_mail", ValueType::Text, 50},
                 {"usr_inscr", ValueType::Text, 15},     {"usr_rsocial", ValueType::Text, 60},
                 {"cnae_cod", ValueType::Long, 7},       {"usr_grpfis", ValueType::Short, 1},
                 {"usr_natjur", ValueType::Short, 1},    {"cep_cod", ValueType::Long, 8},
                 {"usr_bairro", ValueType::Text, 40},    {"usr_end", ValueType::Text, 60},
                 {"usr_numero", ValueType::Text, 5},     {"usr_compl", ValueType::Text, 10},
                 {"usr_setor", ValueType::Text, 10},     {"usr_zona", ValueType::Text, 10},
                 {"usr_quadra", ValueType::Text, 10},    {"usr_lote", ValueType::Text, 10},
                 {"usr_distrito", ValueType::Text, 30},  {"usr_foneddd", ValueType::Short, 2},
                 {"usr_fone", ValueType::Long, 8},       {"usr_faxddd", ValueType::Short, 2},
                 {"usr_fax", ValueType::Long, 8},        {"usr_celddd", ValueType::Short, 2},
                 {"usr_cel", ValueType::Long, 8},        {"usr_regime", ValueType::Short, 1},
                 {"usr_beneficio", ValueType::Short, 1}, {"usr_dtest", ValueType::Date},
                 {"tuf_cod", ValueType::Text, 4},        {"usr_qtde", ValueType::Money, 10, 3},
                 {"usr_perc", ValueType::Money, 8, 4},   {"usr_obs", ValueType::Text, 60},
                 {"usr_dti", ValueType::Date},           {"usr_tpd", ValueType::Short, 1},
                 {"usr_atvprinc", ValueType::Text, 30},  {"usr_inss", ValueType::Text, 15},
                 {"usr_ie", ValueType::Text, 20},        {"usr_endcob", ValueType::Text, 60},
                 {"usr_numcob", ValueType::Text, 5},     {"usr_baicob", ValueType::Text, 40},
                 {"usr_cidcob", ValueType::Text, 40},    {"usr_ufcob", ValueType::Fixed, 2},
                 {"usr_cepcob", ValueType::Long, 8},     {"usr_ss", ValueType::Fixed, 3}};
    // Values the record holds without a column in CADTRN04, among them the names that the lookups
    // fetch. They take no part in the insert or the update.
    s.extras = {{"cnae_nom", ValueType::Text, 500}, {"cid_cod", ValueType::Long, 6}, {"cid_nom", ValueType::Text, 60},
                {"cid_uf", ValueType::Text, 2},     {"prf_nom", ValueType::Text, 60}, {"kind", ValueType::Text, 4}};
    // The key has two halves: the municipality comes from the parameter the window is opened with
    // and stays the same, while the CNPJ/CPF is typed.
    s.fixedKey = {"prf_cod"};
    s.typedKey = {"usr_cnpj"};
    s.parameterValue = "prf_cod";

    using namespace kz::fixedlists;
    const QString phone = "####-###0;-###-###0", phoneMask = "####-###0", postal = "00000-000;-0000-000";

    const auto tradeName = [](RecordMachine& m) {  // VA0F0D07
        // An empty trade name takes the legal name. The field comes after the legal name, so that
        // one is normally filled by now, and the rule for an obligatory trade name is then met.
        if (m.text("usr_nomefan").trimmed().isEmpty()) m.setValue("usr_nomefan", m.text("usr_rsocial"));
        m.show("edtKZA193");
        return true;
    };
    const auto lowerMail = [](RecordMachine& m) {  // VA0F0D0V
        m.setValue("usr_mail", m.text("usr_mail").toLower());
        m.show("edtKZA214");
        return true;
    };
    const auto fiscalGroupDefaults = [](RecordMachine& m) {  // VA0F0D0A, U150F13: at every validation
        // Local copies, because the procedure gets them to fill in and they are written back to
        // the record afterwards. The fiscal group itself is only passed along.
        int16_t nature = m.shortValue("usr_natjur"), regime = m.shortValue("usr_regime"), benefit = m.shortValue("usr_beneficio");
        rule(m, [&] { PCADPRC04(m.shortValue("usr_grpfis"), nature, regime, benefit); });
        m.setValue("usr_natjur", nature);
        m.setValue("usr_regime", regime);
        m.setValue("usr_beneficio", benefit);
        m.display();
        return true;
    };
    const auto postalCode = [](RecordMachine& m) {  // VA0F0D0F, then U160F13
        // An unregistered postal code ends here, before the procedure is asked for street and
        // district. Both start from the present contents and are written back after the call.
        if (!postalCodeCheck(m, T00158, T00159)) return false;
        QString street = m.text("usr_end"), district = m.text("usr_bairro");
        rule(m, [&] { PCADPRC01(m.longValue("cep_cod"), street, district); });
        m.setValue("usr_end", street);
        m.setValue("usr_bairro", district);
        m.display();
        return true;
    };
    const auto estimateDate = [](RecordMachine& m) {  // VA0F0D0Z, then U170F13
        if (!estimateDateCheck(m)) return false;
        // Just a blank type is filled in for the municipality; one already chosen is left alone.
        if (blankText(m, "tuf_cod")) {
            QString type = m.text("tuf_cod");
            rule(m, [&] { PCADPRC33(m.text("prf_cod"), type); });
            m.setValue("tuf_cod", type);
            m.display();
        }
        return true;
    };

    // Tab "Cadastro": fields 1 to 39, the shown-only boxes and the grid.
    s.fields = {
        field("edtKZA190", "usr_cnpj", "CNPJ/CPF", 1, 120, 1380, 2100).text(20).upper(),
        locked("edtKZA191", "usr_inscr", "Inscr.Municipal", 1, 3600, 4850, 1300).text(15),
        locked("cmbKZA233", "usr_ss", "S.Simples", 1, 6300, 7150, 800).combo(YesNoList()),
        locked("edtKZA222", "usr_dti", "Início Atividade", 1, 8150, 9600, 1200).date(),
        locked("edtKZA192", "usr_rsocial", "Razão Social", 2, 120, 1380, 4770).text(60).upper(),
        field("edtKZA224", "usr_atvprinc", "Ativ.Principal", 2, 6300, 7500, 3300).text(30).upper(),
        locked("edtKZA193", "usr_nomefan", "Nome Fantasia", 3, 120, 1380, 4770).text(60).upper().checkedBy(tradeName),
        locked("cmbKZA221", "usr_ativo", "Ativo ?", 3, 6300, 7150, 800).combo(YesNoList()),
        locked("cmbKZA198", "usr_substr", "Subst.Tribut.", 3, 8150, 9600, 800).combo(YesNoList()),
        locked("cmbKZA196", "usr_grpfis", "Grupo Fiscal", 4, 120, 1380, 3600).comboOf(FiscalGroups()).checkedBy(fiscalGroupDefaults),
        locked("dynKZA223", "usr_tpd", "Tp.Doc.Fiscal", 4, 6300, 7500, 3300)
            .comboOfTable(TableList{"CADTRN03", "DC15223", "tdf_cod", 2, 1, "tdf_nom", 9, 20, true}),
        locked("cmbKZA197", "usr_natjur", "Nat.Jurídica", 5, 120, 1380, 4770).comboOf(LegalNatures()),
        field("edtKZA226", "usr_ie", "Inscr.Estadual", 5, 6300, 7500, 2000).text(20),
        locked("edtKZA194", "cnae_cod", "CNAE", 6, 120, 1380, 1000)
            .number("0000000;-000000", 7)
            .inBlue()
            .checkedBy(activityCheck)
            .onF4([](RecordMachine& m) { takeActivityCode(m, "edtKZA194"); }),
        locked("edtKZA182", "cep_cod", "CEP", 7, 120, 1380, 1100)
            .number(postal, 9, "00000-000")
            .inBlue()
            .checkedBy(postalCode)
            .onF4([](RecordMachine& m) { takeFromList(m, "WKZ00B0", "edtKZA182"); }),
        locked("edtKZA199", "usr_bairro", "Bairro", 8, 120, 1380, 4000).text(40).upper(),
        locked("edtKZA207", "usr_distrito", "Distrito", 8, 6800, 7700, 3100).text(30).upper(),
        locked("edtKZA200", "usr_end", "Endereço", 9, 120, 1380, 6800).text(60).upper(),
        locked("edtKZA201", "usr_numero", "Número", 9, 8300, 9100, 900).text(5),
        locked("edtKZA202", "usr_compl", "Complemento", 10, 120, 1380, 1100).text(10).upper(),
        locked("edtKZA203", "usr_setor", "Setor", 10, 2600, 3200, 1000).text(10).upper(),
        locked("edtKZA204", "usr_zona", "Zona", 10, 4300, 4850, 1000).text(10).upper(),
        locked("edtKZA205", "usr_quadra", "Quadra", 10, 6000, 6700, 1000).text(10).upper(),
        locked("edtKZA206", "usr_lote", "Lote", 10, 7800, 8300, 1000).text(10).upper(),
        locked("edtKZA208", "usr_foneddd", "Fone", 11, 120, 1380, 400).number("#0;-0", 2),
        locked("edtKZA209", "usr_fone", "", 11, 0, 1820, 1100).number(phone, 9, phoneMask),
        locked("edtKZA210", "usr_faxddd", "Fax", 11, 3100, 3700, 400).number("#0;-0", 2),
        locked("edtKZA211", "usr_fax", "", 11, 0, 4140, 1100).number(phone, 9, phoneMask),
        locked("edtKZA212", "usr_celddd", "Celular", 11, 5400, 6300, 400).number("#0;-0", 2),
        locked("edtKZA213", "usr_cel", "", 11, 0, 6740, 1100).number(phone, 9, phoneMask),
        locked("edtKZA214", "usr_mail", "e-Mail", 12, 120, 1380, 4770).text(50).checkedBy(lowerMail),
        field("edtKZA225", "usr_inss", "Inscr.INSS", 12, 6300, 7500, 2000).text(15),
        locked("cmbKZA215", "usr_regime", "Regime", 13, 120, 1380, 2800).comboOf(TaxRegimes()),
        locked("cmbKZA216", "usr_beneficio", "Benefício", 13, 4300, 5200, 1600).comboOf(TaxBenefits()),
        locked("edtKZA217", "usr_dtest", "Data Estimativa", 13, 6950, 8300, 1200).date().checkedBy(estimateDate),
        field("dynKZA178", "tuf_cod", "Unid.Fiscal", 14, 120, 1380, 900)
            .comboOfTable(TableList{"CADTRN09", "DC15178", "tuf_cod", 9, 4, "tuf_cod", 9, 4, true})
            .checkedBy(unitTypeCheck),
        locked("edtKZA218", "usr_qtde", "Qtde.", 14, 2700, 3300, 1300).money("#####0.000;-####0.000", 10).checkedBy(quantityOrPercentage),
        field("edtKZA219", "usr_perc", "Perc.(%)", 14, 4750, 5600, 1100).money("##0.0000;-#0.0000", 8).checkedBy(quantityOrPercentage),
        locked("edtKZA220", "usr_obs", "Obs:", 14, 6900, 7400, 3400).text(60).upper(),
        // Tab "Cobrança": the billing address, never locked.
        field("edtKZA227", "usr_endcob", "Endereço", 2, 120, 1380, 6800, 1).text(60).upper(),
        field("edtKZA228", "usr_numcob", "Número", 3, 120, 1380, 900, 1).text(5),
        field("edtKZA229", "usr_baicob", "Bairro", 4, 120, 1380, 4000, 1).text(40).upper(),
        field("edtKZA230", "usr_cidcob", "Cidade", 5, 120, 1380, 4000, 1).text(40).upper(),
        field("cmbKZA231", "usr_ufcob", "UF", 6, 120, 1380, 700, 1).combo(UfList()),
        field("edtKZA232", "usr_cepcob", "CEP", 7, 120, 1380, 1100, 1).number(postal, 9, "00000-000"),
    };
    // Boxes for looked-up values, which cannot be typed into. They follow the activity and postal
    // codes.
    s.shown = {field("edtKZA195", "cnae_nom", "", 6, 0, 2450, 8350).text(500).upper().shownOnly(),
               field("edtKZA183", "cid_cod", "Cidade", 7, 2600, 3500, 800).number("000000;-00000", 6).shownOnly(),
               field("edtKZA184", "cid_nom", "", 7, 0, 4400, 6400).text(60).upper().shownOnly(),
               field("cmbKZA185", "cid_uf", "UF", 8, 5500, 5900, 700).combo(UfList()).shownOnly()};
    // The first fourteen fields in the order of s.fields, ending at the activity code. Moving a
    // field among them has to be repeated here.
    s.focusList = {"edtKZA190", "edtKZA191", "cmbKZA233", "edtKZA222", "edtKZA192", "edtKZA224", "edtKZA193",
                   "cmbKZA221", "cmbKZA198", "cmbKZA196", "dynKZA223", "cmbKZA197", "edtKZA226", "edtKZA194"};

    QStringList columns = Columns;
    const QString list = columns.join(", ");
    const QStringList key = {"prf_cod", "usr_cnpj"};
    // Reads the taxpayer by its full key and locks the row. The columns are received through the
    // very list the SELECT was built from, so the two cannot fall out of step.
    s.keyRead = {"T00154", "SELECT " + list + " FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ? FOR UPDATE OF CADTRN04", key,
                 columns};
    s.constants = {{"T00155", "SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?", {"prf_cod"}, {"prf_nom"}}};
    s.lookups = {T00156, T00157, T00158, T00159};
    // Starts at the given CNPJ/CPF or the next higher one and stays within the municipality, in
    // key order.
    s.navigation = {"T001510", "SELECT " + list + " FROM CADTRN04 WHERE prf_cod = ? and usr_cnpj >= ? ORDER BY prf_cod, usr_cnpj",
                    key, columns};
    s.deletionChecks = deletionChecks();
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    // Takes 46 question marks, one for each name in Columns, and then twelve constants for the
    // pru_ columns. The update does not name those columns, so what they hold later is left
    // untouched.
    s.insert = {"T001536",
                "INSERT INTO CADTRN04 (" + list +
                    ", pru_nirr, pru_alqu, pru_liv1, pru_liv1c, pru_liv1cpf, pru_liv1di, pru_liv1din, pru_liv2, pru_liv2c, "
                    "pru_liv2cpf, pru_liv2di, pru_liv2din) VALUES (" +
                    marks.join(", ") + ", 0, ' ', ' ', ' ', ' ', 0, ' ', ' ', ' ', ' ', 0, ' ')",
                columns, {}};
    QStringList sets;
    // Skips the two key columns, which leaves 44 to set. The key is then appended to the values,
    // because its question marks stand last, in the WHERE; bound in table order, every value would
    // land two places off.
    for (const QString& c : columns.mid(2)) sets << c + "=?";
    QStringList updated = columns.mid(2);
    updated << "prf_cod" << "usr_cnpj";
    s.update = {"T001537", "UPDATE CADTRN04 SET " + sets.join(", ") + " WHERE prf_cod = ? AND usr_cnpj = ?", updated, {}};
    s.remove = {"T001538", "DELETE FROM CADTRN04  WHERE prf_cod = ? AND usr_cnpj = ?", key, {}};
    s.rules = headerRules();
    s.deleteQuestion = QStringLiteral("Eliminar toda a informação em ") + QStringLiteral("Cadastros/Contribuintes?");
    s.previousEnabled = true;
    // A date field whose text is no date (fields 4 and 35) says so under this title.
    s.dateTitle = QStringLiteral("cadTrn04");

    s.hooks.newRowDefaults = [](RecordMachine& m) {
        // Defaults fill blanks only: not a tax substitute, and active. A value already present is
        // kept.
        if (blankText(m, "usr_substr")) m.setValue("usr_substr", QStringLiteral("NAO"));
        if (blankText(m, "usr_ativo")) m.setValue("usr_ativo", QStringLiteral("SIM"));
        m.show("cmbKZA198");
        m.show("cmbKZA221");
    };
    s.hooks.afterKeyCheck = [](RecordMachine& m) { checkCnpjCpf(m, "usr_cnpj", Key); };  // U140F13
    s.hooks.rowLoaded = [](RecordMachine& m) {
        // Brings a loaded row to the form the field checks would give it, in the record alone: the
        // e-mail in lower case, an empty trade name replaced by the legal name. Nothing is written
        // to the table here.
        m.setValue("usr_mail", m.text("usr_mail").toLower());
        if (m.text("usr_nomefan").trimmed().isEmpty()) m.setValue("usr_nomefan", m.text("usr_rsocial"));
        // With no registered activity the name is blanked explicitly, so the box cannot keep the
        // one of a taxpayer shown earlier.
        if (m.lookup(T00157) == 101) m.setValue("cnae_nom", QString());
        loadPostalCity(m, T00158, T00159);
    };
    // Every commit of the window (the lines left, the window closed at the lines, a delete) copies
    // the taxpayer into the service takers, which commits the connection again.
    s.hooks.afterCommit = [](RecordMachine& m) {
        m.callProcedure([&] {
            // Needed by the procedure's signature; its value is not looked at afterwards.
            int16_t found = 0;
            PCADPRC05(m.text("prf_cod"), m.text("usr_cnpj"), found);
        });
        m.show(Key);
    };
    s.hooks.select = [](RecordMachine& m) {
        // The present CNPJ/CPF goes into the search as its starting value, and whatever the search
        // leaves in the variable becomes the new one.
        QString code = m.text("usr_cnpj");
        m.callWindow([&] { BKZM_MOD::CallByName<searchtargets::TextSearch>("WKZ00D1", m.text("prf_cod"), code); });
        m.setValue("usr_cnpj", code);
    };
    s.hooks.report = [](RecordMachine& m) {  // U120F2
        // Opens the report panel for the municipality, not for the taxpayer on screen.
        m.callWindow([&] { BKZM_MOD::CallByName<registertargets::MunicipalityPanel>("WCADWKP09", m.text("prf_cod")); });
    };
    s.buttons = {{"Prontuario", "Imprimir Prontuário", {4260, 8760, 1800, 330}, [](RecordMachine& m) {  // U110F2
                      // Does nothing when the boxes cannot be read back or the key is blank. The
                      // sheet reads the tables by key, so entries that have not been written yet
                      // do not appear on it.
                      if (!m.readBack() || blankText(m, "usr_cnpj")) return;
                      m.callProcedure([&] {
                          BKZM_MOD::CallByName<registertargets::TaxpayerReport>("RCADRPT09", m.text("prf_cod"), m.text("usr_cnpj"));
                      });
                      m.display();
                  }}};

    // Must come before the tab order below, which uses the grid's name set in here.
    lines(s);

    FormDesc& f = s.form;
    f.width = 11400;
    f.bottomBar = 8700;
    f.programLabelLeft = 6240;
    f.statusLeft = 9180;
    f.userLabel = {7500, 60, 720, 330};
    f.userBox = {8280, 60, 600, 330};
    f.tabStrip = "cTab20";
    f.tabArea = {60, 510, 11280, 8130};
    f.pages = {{"Cadastro", "cTabPg21", "1", "Cadastro"}, {"Cobrança", "cTabPg111", "2", "Cobrança"}};
    // Takes row 1 of the second tab, which is why the billing fields start at row 2.
    f.captions = {{"Endereço de Cobrança", {120, rowY(1), 3000, 285}, 1}};
    QStringList cadastro, cobranca;
    // Sorts the field names by tab, keeping their order in s.fields; that order thus becomes the
    // tab order within each page.
    for (const ControlDesc& c : s.fields) (c.page == 1 ? cobranca : cadastro) << c.name;
    // One list for each tab: the short focusList for the first, all of its fields for the second.
    f.pageFocus = {s.focusList, cobranca};
    QStringList order = cadastro;
    // The grid comes after the last field of the first tab and before the billing fields.
    order << s.lines.grid << cobranca;
    f.tabOrder = order;
    return s;
}

}  // namespace

const RecordDesc& TCADTRN04::Desc() {
    // Built at the first call and shared from then on, so callers may keep the reference, and the
    // same description serves each opening of the window.
    static const RecordDesc desc = makeDesc();
    return desc;
}

int16_t TCADTRN04::KZObjDsp(const QString& municipality, const QString& access) {
    // The access level travels with the municipality; the fields made with locked() depend on it.
    return RecordWindow::open(Desc(), municipality, access);
}

namespace {
// The taxpayer searches' "Cadastrar" opens the window by name.
const bool registered = (searchtargets::RegisterWindow::add(QStringLiteral("TCADTRN04"), &TCADTRN04::KZObjDsp), true);
}
