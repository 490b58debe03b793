/*
 * Defines the "Cadastros/Tomadores" window, where a municipality's service takers are kept in
 * CADTRN05. Nearly everything is data: makeSpec fills one RecordSpec with columns, controls, SQL,
 * rules and hooks, and KZObjDsp hands it to RecordWindow, which runs the window. The checks and
 * hooks get the RecordMachine and share state through its named values, such as cep_cod and
 * cid_cod, so those names must match in controls, columns and statements. The postal code leads to
 * the city code, and that to the city's name and state. After a commit, PCADPRC05A carries the
 * taker over to the taxpayers.
 */
#include "registers/tcadtrn05.h"

#include "registers/pcadprc05.h"
#include "registers/rcadrpt.h"
#include "runtime/frames/kz_calls.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/core/kz_seams.h"
#include "runtime/procs/pp_cnpjcpf.h"

using namespace kz;

// The 27 Brazilian federative units, SP first and the others in alphabetical order. Each pair
// holds the same text twice, since the stored value and the shown one are equal.
const QVector<QPair<QString, QString>>& UfList() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QVector<QPair<QString, QString>> list = [] {
        QVector<QPair<QString, QString>> l;
        for (const char* uf : {"SP", "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
                               "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "TO"})
            l.push_back({QString::fromLatin1(uf), QString::fromLatin1(uf)});
        return l;
    }();
    return list;
}

// The first text of a pair is what is stored, the second what is shown. "NAO" is stored without
// its accent and, like "SIM", fills the three characters of the flag columns exactly.
const QVector<QPair<QString, QString>>& YesNoList() {
    static const QVector<QPair<QString, QString>> list = {{"SIM", "Sim"}, {"NAO", "Não"}};
    return list;
}

namespace {

// First half of the city search: postal code to city code. It must run before T00175, which takes
// the cid_cod found here as its input.
const StatementSpec T00174{"T00174", " SELECT cid_cod FROM CADTRN01 WHERE cep_cod = ?  ", {"cep_cod"}, {"cid_cod"}};
const StatementSpec T00175{"T00175", " SELECT cid_nom, cid_uf FROM CADTRN10 WHERE cid_cod = ?  ", {"cid_cod"},
                           {"cid_nom", "cid_uf"}};

// Base for the other two helpers. The label stands on the field's own line with a fixed width, and
// labelLeft moves it for a field in a right-hand column: edtKZA253 passes 3780 because its box
// starts at 4995. Uppercase fields get both upperTyping and the ">" picture.
ControlSpec textField(const char* name, const char* value, int maxLength, bool upper, const char* label, QRect place,
                      int labelLeft = 360) {
    ControlSpec c;
    c.name = name;
    c.value = value;
    c.maxLength = maxLength;
    c.upperTyping = upper;
    c.picture = upper ? ">" : "";
    c.lockable = true;
    c.label = label;
    c.labelPlace = {labelLeft, place.y(), 1215, 285};
    c.place = place;
    return c;
}

// Starts as a text field without uppercase, then replaces the kind and the picture. maxLength
// counts the separator of the mask too: a postal code has 8 digits but gets 9 for "00000-000".
ControlSpec numberField(const char* name, const char* value, int maxLength, const char* picture, const char* mask,
                        const char* label, QRect place, int labelLeft = 360) {
    ControlSpec c = textField(name, value, maxLength, false, label, place, labelLeft);
    c.kind = ControlKind::Number;
    c.picture = picture;
    c.mask = mask;
    c.rightAligned = c.selectAll = c.calculator = true;
    return c;
}

// Passes 0 as the length because the value is picked from the list and not typed.
ControlSpec yesNo(const char* name, const char* value, const char* label, QRect place, int labelLeft = 360) {
    ControlSpec c = textField(name, value, 0, false, label, place, labelLeft);
    c.kind = ControlKind::Combo;
    c.list = YesNoList();
    return c;
}

// The postal-code field's check (VA0H0F07): the code must be registered, and its city too.
bool postalCodeCheck(RecordMachine& m) {
    // A result of 101 means no row. Both answers to the question end in a refusal, so the field
    // never passes on an unregistered code, even when another one has just been picked.
    if (m.lookup(T00174) == 101) {
        const int answer = m.message(QStringLiteral("Não existe cadTrn01") + QStringLiteral(". DESEJA VISUALIZAR?"),
                                     mb::YesNo | mb::Question);
        if (answer == mb::Yes) {
            m.view().focusFirstAvailable({"edtKZA182"});
            // The list window gets the code by reference, so the value picked there is in the
            // variable when the call returns and is then written back to cep_cod.
            m.callWindow([&] {
                int32_t code = m.longValue("cep_cod");
                kzcalls::call<kzcalls::NumberList>("WKZ00B0", code);
                m.setValue("cep_cod", code);
            });
            m.show("edtKZA182");
            // Fetches the city code for the code just picked; the result is not tested here,
            // because the field is refused below in either case.
            m.lookup(T00174);
            m.showMode();
        }
        // The chosen code is checked when the field is left again.
        m.setNextToValidate(7);
        m.show("edtKZA182");
        m.refuse("edtKZA182");
        return false;
    }
    // From here cid_cod belongs to the typed postal code, so it can be shown and used as the key
    // of T00175.
    m.show("edtKZA183");
    // The code is known but its city is not. The refusal goes to the postal-code field, since the
    // city controls are locked and cannot be corrected here.
    if (m.lookup(T00175) == 101) {
        m.message(QStringLiteral("Não existe Cadastros/Cidades"), mb::Exclamation);
        m.refuse("edtKZA182");
        return false;
    }
    m.show("edtKZA184");
    m.show("cmbKZA185");
    return true;
}

// U130H15: a valid key is checked as a CNPJ or CPF and laid out in its mask.
void cnpjCheck(RecordMachine& m) {
    // Takes over what is on the screen before out_cnpj is read; without it the check could work on
    // an older value.
    m.readBack();
    const QString code = m.text("out_cnpj");
    // An empty key is not reported here. The first entry of s.rules has the message for it.
    if (code.trimmed().isEmpty()) {
        m.display();
        return;
    }
    int16_t invalid = 0;
    QString kind = m.text("kind");
    // Sets invalid, and may change kind, which is kept in the record's values for the next check.
    PP_CNPJCPF(code, invalid, kind);
    m.setValue("kind", kind);
    if (invalid == 1) {
        m.message(QStringLiteral("CNPJ/CPF Inválido!"), mb::Information);
    } else {
        const int length = int(code.trimmed().size());
        // Length alone does not decide: 14 characters are a masked CPF (000.000.000-00) but also a
        // bare CNPJ. With kind CNPJ only 18 characters (00.000.000/0000-00) count as masked, so a
        // bare 14-digit one goes on to be laid out.
        const bool masked = (kind == "CPF" && length == 14) || (kind == "CNPJ" && length == 18);
        if (masked || (kind != "CPF" && kind != "CNPJ")) {
            m.display();
            return;
        }
        QString laidOut;
        PP_MASKCNPJCPF(code, laidOut);
        m.setValue("out_cnpj", laidOut);
    }
    // Reached after the invalid message and after the mask was applied; in both cases the focus is
    // sent to the key field.
    m.view().focusFirstAvailable({"edtKZA252"});
    m.display();
}

// Builds the whole description. The names in the value lists, the columns and the SQL are tied
// together only as text, so renaming one means changing it wherever it appears.
RecordSpec makeSpec() {
    RecordSpec s;
    s.objectName = "TCADTRN05";
    s.caption = "Cadastros/Tomadores";
    s.programLabel = "TcadTrn05";
    s.table = "CADTRN05";
    // Each entry gives name, type and width. The three yes/no flags are Fixed with 3 characters,
    // while the other texts are plain Text.
    s.columns = {{"prf_cod", ValueType::Text, 20},     {"out_cnpj", ValueType::Text, 20},
                 {"out_ativo", ValueType::Fixed, 3},   {"out_nomefan", ValueType::Text, 60},
                 {"out_mail", ValueType::Text, 50},    {"out_inscr", ValueType::Text, 15},
                 {"out_rsocial", ValueType::Text, 60}, {"out_substr", ValueType::Fixed, 3},
                 {"cep_cod", ValueType::Long, 8},      {"out_end", ValueType::Text, 60},
                 {"out_numero", ValueType::Text, 5},   {"out_compl", ValueType::Text, 10},
                 {"out_bairro", ValueType::Text, 40},  {"out_foneddd", ValueType::Short, 2},
                 {"out_fone", ValueType::Long, 8},     {"out_faxddd", ValueType::Short, 2},
                 {"out_fax", ValueType::Long, 8},      {"out_obs", ValueType::Text, 60},
                 {"out_ss", ValueType::Fixed, 3}};
    // Values that are not columns of CADTRN05 and so are in neither the insert nor the update.
    // They are filled by the city lookups, by T00173 and by cnpjCheck.
    s.extras = {{"cid_cod", ValueType::Long, 6},
                {"cid_nom", ValueType::Text, 60},
                {"cid_uf", ValueType::Text, 2},
                {"prf_nom", ValueType::Text, 60},
                {"kind", ValueType::Text, 4}};
    s.fixedKey = {"prf_cod"};
    s.typedKey = {"out_cnpj"};
    s.parameterValue = "prf_cod";

    // The zeros in the picture keep leading digits: 1234567 is shown as 01234-567.
    ControlSpec cep = numberField("edtKZA182", "cep_cod", 9, "00000-000;-0000-000", "00000-000", "CEP",
                                  {1620, 1980, 960, 285});
    cep.blue = true;
    cep.check = postalCodeCheck;
    // Writes the code only when the search returns a true result, so a cancelled search leaves the
    // field alone. The city is not looked up here; that is the work of postalCodeCheck.
    cep.f4 = [](RecordMachine& m) {
        int32_t code = m.longValue("cep_cod");
        if (!kzcalls::call<kzcalls::NumberList>("WKZ00B0", code)) return;
        m.setValue("cep_cod", code);
        m.show("edtKZA182");
    };
    ControlSpec tradeName = textField("edtKZA255", "out_nomefan", 60, true, "Nome Fantasia", {1620, 1320, 4650, 285});
    // An empty trade name takes over the company name. The check returns true in every case, so it
    // never holds the clerk in the field.
    tradeName.check = [](RecordMachine& m) {
        if (m.text("out_nomefan").trimmed().isEmpty()) m.setValue("out_nomefan", m.text("out_rsocial"));
        m.show("edtKZA255");
        return true;
    };
    ControlSpec mail = textField("edtKZA265", "out_mail", 50, false, "e-Mail", {1620, 3960, 5550, 285});
    mail.check = [](RecordMachine& m) {
        m.setValue("out_mail", m.text("out_mail").toLower());
        m.show("edtKZA265");
        return true;
    };
    // The one entry of s.fields that is not lockable; textField sets the flag for the others.
    ControlSpec remark = textField("edtKZA267", "out_obs", 60, true, "Observação", {1620, 4620, 5550, 285});
    remark.lockable = false;

    // Order matters: edtKZA182 is the seventh entry, the number postalCodeCheck passes to
    // setNextToValidate. A field added or moved ahead of it needs that number changed too.
    s.fields = {textField("edtKZA252", "out_cnpj", 20, true, "CNPJ", {1620, 660, 1650, 285}),
                textField("edtKZA253", "out_inscr", 15, false, "Inscr.Municipal", {4995, 660, 1275, 285}, 3780),
                textField("edtKZA254", "out_rsocial", 60, true, "Razão Social", {1620, 990, 4650, 285}),
                tradeName,
                yesNo("cmbKZA256", "out_substr", "Subst.Tributário", {1620, 1650, 690, 285}),
                yesNo("cmbKZA268", "out_ss", "S.Simples", {5580, 1650, 690, 285}, 4860),
                cep,
                textField("edtKZA257", "out_end", 60, true, "Endereço", {1620, 2310, 4650, 285}),
                textField("edtKZA258", "out_numero", 5, false, "Número", {1620, 2640, 975, 285}),
                textField("edtKZA259", "out_compl", 10, true, "Complemento", {5370, 2640, 900, 285}, 4050),
                textField("edtKZA260", "out_bairro", 40, true, "Bairro", {1620, 2970, 3150, 285}),
                numberField("edtKZA261", "out_foneddd", 2, "#0;-0", "", "Fone", {3240, 3630, 330, 285}, 2790),
                numberField("edtKZA262", "out_fone", 9, "####-###0;-###-###0", "####-###0", "", {3600, 3630, 960, 285}),
                numberField("edtKZA263", "out_faxddd", 2, "#0;-0", "", "Fax", {5850, 3630, 330, 285}, 5490),
                numberField("edtKZA264", "out_fax", 9, "####-###0;-###-###0", "####-###0", "", {6210, 3630, 960, 285}),
                mail,
                yesNo("cmbKZA266", "out_ativo", "Ativo ?", {1620, 4290, 690, 285}),
                remark};

    // State, city name and city code follow from the postal code, so these three controls are
    // always locked. They go into s.shown and not into s.fields.
    ControlSpec uf;
    uf.name = "cmbKZA185";
    uf.value = "cid_uf";
    uf.kind = ControlKind::Combo;
    uf.list = UfList();
    uf.alwaysLocked = true;
    uf.label = "UF";
    uf.labelPlace = {5280, 2970, 330, 285};
    uf.place = {5625, 2970, 645, 285};
    ControlSpec city;
    city.name = "edtKZA184";
    city.value = "cid_nom";
    city.picture = ">";
    city.maxLength = 60;
    city.alwaysLocked = true;
    city.label = "Cidade";
    city.labelPlace = {360, 3300, 1215, 285};
    city.place = {1620, 3300, 4650, 285};
    ControlSpec cityCode;
    cityCode.name = "edtKZA183";
    cityCode.value = "cid_cod";
    cityCode.kind = ControlKind::Number;
    cityCode.picture = "000000;-00000";
    cityCode.maxLength = 6;
    cityCode.rightAligned = cityCode.alwaysLocked = true;
    cityCode.label = "Cód.Cidade";
    cityCode.labelPlace = {360, 3630, 1215, 285};
    cityCode.place = {1620, 3630, 690, 285};
    s.shown = {uf, city, cityCode};

    s.focusList = {"edtKZA252", "edtKZA253", "edtKZA254", "edtKZA255", "cmbKZA256", "cmbKZA268", "edtKZA182",
                   "edtKZA257", "edtKZA258", "edtKZA259", "edtKZA260", "edtKZA261", "edtKZA262", "edtKZA263"};

    // One order of columns for the reads and the insert. It must match the column lists of T00172,
    // T00176 and T001712 exactly, because values are matched to them by position.
    const QStringList all = {"prf_cod",    "out_cnpj",   "out_ativo",   "out_nomefan", "out_mail",
                             "out_inscr",  "out_rsocial", "out_substr", "cep_cod",     "out_end",
                             "out_numero", "out_compl",  "out_bairro",  "out_foneddd", "out_fone",
                             "out_faxddd", "out_fax",    "out_obs",     "out_ss"};
    const QStringList key = {"prf_cod", "out_cnpj"};
    // Reads one row by its full key and locks it with FOR UPDATE.
    s.keyRead = {"T00172",
                 " SELECT prf_cod, out_cnpj, out_ativo, out_nomefan, out_mail, out_inscr, out_rsocial,   out_substr, "
                 "cep_cod, out_end, out_numero, out_compl, out_bairro, out_foneddd, out_fone,   out_faxddd, out_fax, "
                 "out_obs, out_ss FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj   = ?  FOR UPDATE OF CADTRN05 ",
                 key, all};
    s.constants = {{"T00173", " SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?  ", {"prf_cod"}, {"prf_nom"}}};
    s.lookups = {T00174, T00175};
    // Uses >= on the code with ascending order, so it starts at the given code or, if that does
    // not exist, at the next one of the same municipality.
    s.navigation = {"T00176",
                    " SELECT prf_cod, out_cnpj, out_ativo, out_nomefan, out_mail, out_inscr, out_rsocial,   "
                    "out_substr, cep_cod, out_end, out_numero, out_compl, out_bairro, out_foneddd, out_fone,   "
                    "out_faxddd, out_fax, out_obs, out_ss FROM CADTRN05 WHERE prf_cod = ? and out_cnpj   >= ? "
                    "ORDER BY prf_cod, out_cnpj  ",
                    key, all};
    // Each query looks for a row of a declaration table that uses this taker, and the text beside
    // it names that table to the clerk. All five take the same two key values.
    s.deletionChecks = {
        {{"T00177", " SELECT prf_cod FROM DECTRN14 WHERE prf_cod = ? AND out_cnpj = ?  ", key, {}},
         "Declaração/Contratação de Serviços (NÃO Subst.Tributários)"},
        {{"T00178", " SELECT prf_cod FROM DECTRN09 WHERE prf_cod = ? AND out_cnpj = ?  ", key, {}},
         "Declaração/Prestação de Serviços/NF Conjugada"},
        {{"T00179", " SELECT prf_cod FROM DECTRN03 WHERE prf_cod = ? AND out_cnpj = ?  ", key, {}},
         "Declaração/Contratação de Serviços"},
        {{"T001710", " SELECT prf_cod FROM DECTRN02 WHERE prf_cod = ? AND out_cnpj = ?  ", key, {}},
         "Declaração/Prestação de Servicos"},
        {{"T001711", " SELECT prf_cod FROM DECTRN01A WHERE prf_cod = ? AND out_cnpj = ?  ", key, {}},
         "Declaração/Encerramento Mensal/Tomadores"}};
    s.insert = {"T001712",
                " INSERT INTO CADTRN05 (prf_cod, out_cnpj, out_ativo, out_nomefan, out_mail, out_inscr,   "
                "out_rsocial, out_substr, cep_cod, out_end, out_numero, out_compl, out_bairro, out_foneddd,   "
                "out_fone, out_faxddd, out_fax, out_obs, out_ss) VALUES (?, ?, ?, ?, ?, ?, ?, ?,   ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?) ",
                all, {}};
    // The update has its key in the WHERE clause, after the SET list. mid(2) drops the two key
    // names from the front and they are added again at the end: 17 columns plus 2 keys for 19
    // markers.
    QStringList updated = all.mid(2);
    updated << "prf_cod" << "out_cnpj";
    s.update = {"T001713",
                " UPDATE CADTRN05 SET out_ativo=?, out_nomefan=?, out_mail=?, out_inscr=?, out_rsocial=?,   "
                "out_substr=?, cep_cod=?, out_end=?, out_numero=?, out_compl=?, out_bairro=?, out_foneddd=?,   "
                "out_fone=?, out_faxddd=?, out_fax=?, out_obs=?, out_ss=?  WHERE prf_cod = ? AND   out_cnpj = ? ",
                updated, {}};
    s.remove = {"T001714", " DELETE FROM CADTRN05  WHERE prf_cod = ? AND out_cnpj = ? ", key, {}};
    // A rule returns true when the value is missing, that is, when its message applies.
    s.rules = {{[](const RecordMachine& m) { return rightTrimmed(m.text("out_cnpj")).isEmpty(); },
                "CNPJ/CPF obrigatório!"},
               {[](const RecordMachine& m) { return rightTrimmed(m.text("out_rsocial")).isEmpty(); },
                "Razão Social/Nome obrigatório!"}};

    // Sets "SIM" only where the flag is blank, so a value already present is kept.
    s.hooks.newRowDefaults = [](RecordMachine& m) {
        if (rightTrimmed(m.text("out_ativo")).isEmpty()) m.setValue("out_ativo", QStringLiteral("SIM"));
        m.show("cmbKZA266");
    };
    s.hooks.afterKeyCheck = cnpjCheck;
    // Brings a loaded row into the form the field checks give: mail in lower case, trade name
    // never blank when there is a company name. The values in the window can therefore differ from
    // those stored.
    s.hooks.rowLoaded = [](RecordMachine& m) {
        m.setValue("out_mail", m.text("out_mail").toLower());
        if (m.text("out_nomefan").trimmed().isEmpty()) m.setValue("out_nomefan", m.text("out_rsocial"));
        // The city of the postal code; an unregistered code or city leaves them empty.
        if (m.lookup(T00174) == 101) m.setValue("cid_cod", int32_t(0));
        // Depends on the lookup above. Setting cid_cod to 0 for an unknown postal code keeps this
        // query from finding the city of the row shown before.
        if (m.lookup(T00175) == 101) {
            m.setValue("cid_nom", QString());
            m.setValue("cid_uf", QString());
        }
    };
    // Creating the PCADPRC05A object runs the copy. It reads the taker from the table, so it has
    // to come after the commit of the window's own write; when the taker is not there it changes
    // nothing. The found result is not used.
    s.hooks.afterCommit = [](RecordMachine& m) {
        m.callProcedure([&] {
            int16_t found = 0;
            PCADPRC05A(m.text("prf_cod"), m.text("out_cnpj"), found);
        });
        m.show("edtKZA252");
    };
    // The search starts from the code in the window and returns its choice in the same variable,
    // which is stored only if the call succeeds.
    s.hooks.select = [](RecordMachine& m) {
        QString code = m.text("out_cnpj");
        if (kzcalls::call<kzcalls::CodeSearch>("WKZ00F1", m.text("prf_cod"), code)) m.setValue("out_cnpj", code);
    };
    s.hooks.report = [](RecordMachine& m) { RCADRPT02{m.text("prf_cod")}; };  // U110H2

    s.form.width = 7560;
    s.form.bottomBar = 5340;
    // Holds all eighteen controls of s.fields in the same order. The locked city controls are left
    // out.
    s.form.tabOrder = {"edtKZA252", "edtKZA253", "edtKZA254", "edtKZA255", "cmbKZA256", "cmbKZA268",
                       "edtKZA182", "edtKZA257", "edtKZA258", "edtKZA259", "edtKZA260", "edtKZA261",
                       "edtKZA262", "edtKZA263", "edtKZA264", "edtKZA265", "cmbKZA266", "edtKZA267"};
    return s;
}

}  // namespace

// Built on first use and shared by every opening of the window, so nothing that belongs to one
// opening may be kept in it.
const RecordSpec& TCADTRN05::Spec() {
    static const RecordSpec spec = makeSpec();
    return spec;
}

int16_t TCADTRN05::KZObjDsp(const QString& frA71prf_cod, const QString& frAV14Acesso) {
    return RecordWindow::open(Spec(), frA71prf_cod, frAV14Acesso);
}

namespace {
// The service-taker searches' "Cadastrar" opens the window by name.
const bool registered = (kzcalls::RegisterWindow::add(QStringLiteral("TCADTRN05"), &TCADTRN05::KZObjDsp), true);
}
