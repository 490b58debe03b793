// Holds TCADTRN05.
#include "registers/service_taker_register.h"

#include "registers/taxpayer_taker_sync.h"
#include "registers/register_list_reports.h"
#include "registers/register_checks.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/core/kz_seams.h"

using namespace kz;

// Describes the CADTRN05 window as data: columns, boxes, SQL statements, checks and hooks go into
// one RecordDesc, which the shared record window then works from. KZObjDsp hands that description
// to RecordWindow::open. The small functions inside it get the RecordMachine, read and set its
// values by column name, and redraw boxes by control name. The statements bind by position, so the
// column lists and the SQL texts must keep the same order. The window's open function is also
// registered under its name, so that searches can call it without including this code.
const QVector<QPair<QString, QString>>& UfList() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QVector<QPair<QString, QString>> list = [] {
        QVector<QPair<QString, QString>> l;
        // The state code serves as both key and caption. "SP" stands out of the alphabetical order
        // so that it comes first in the list.
        for (const char* uf : {"SP", "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
                               "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "TO"})
            l.push_back({QString::fromLatin1(uf), QString::fromLatin1(uf)});
        return l;
    }();
    return list;
}

const QVector<QPair<QString, QString>>& YesNoList() {
    // The keys are three characters long, which fits the Fixed 3 columns they are stored in. The
    // stored "NAO" has no tilde; only the caption "Não" has one.
    static const QVector<QPair<QString, QString>> list = {{"SIM", "Sim"}, {"NAO", "Não"}};
    return list;
}

namespace {

// First half of the way from a postal code to its city: it yields cid_cod, which T00175 then needs
// as its key. The field check and the row load are both given the pair in this order.
const StatementDesc T00174{"T00174", " SELECT cid_cod FROM CADTRN01 WHERE cep_cod = ?  ", {"cep_cod"}, {"cid_cod"}};
const StatementDesc T00175{"T00175", " SELECT cid_nom, cid_uf FROM CADTRN10 WHERE cid_cod = ?  ", {"cid_cod"},
                           {"cid_nom", "cid_uf"}};

// A field of the window: its label stands at left 360 on the field's row unless given.
ControlDesc field(const char* name, const char* value, const char* label, QRect place, int labelLeft = 360) {
    // The label takes its top from the box, so the two stay on one line when a row is moved. Each
    // field built here is locked by access, which is why the remark field is built without this
    // helper.
    return ControlDesc(name, value).labelled(label, {labelLeft, place.y(), 1215, 285}).at(place).lockedByAccess();
}

RecordDesc makeDesc() {
    RecordDesc s;
    s.objectName = "TCADTRN05";
    s.caption = "Cadastros/Tomadores";
    s.programLabel = "TcadTrn05";
    s.table = "CADTRN05";
    // Same order as the list "all" further down, which binds the statements. A new column needs an
    // entry in both, and a place in each SQL text that lists the columns.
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
    // Values the window holds beside the row. No INSERT or UPDATE here writes them: the city
    // values follow from the postal code and prf_nom from the municipality.
    s.extras = {{"cid_cod", ValueType::Long, 6},
                {"cid_nom", ValueType::Text, 60},
                {"cid_uf", ValueType::Text, 2},
                {"prf_nom", ValueType::Text, 60},
                {"kind", ValueType::Text, 4}};
    // The municipality comes from the caller and stays the same while the window is open; only the
    // CNPJ or CPF is typed. The two together are the key in the statements below.
    s.fixedKey = {"prf_cod"};
    s.typedKey = {"out_cnpj"};
    s.parameterValue = "prf_cod";

    // A blank trade name takes the company name: with "ACME LTDA" above and nothing typed here,
    // the field becomes "ACME LTDA". A later change of the company name does not follow, because
    // the trade name is no longer blank. The check returns true in either case, so it never holds
    // the user back.
    const auto tradeName = [](RecordMachine& m) {
        if (m.text("out_nomefan").trimmed().isEmpty()) m.setValue("out_nomefan", m.text("out_rsocial"));
        m.show("edtKZA255");
        return true;
    };
    // Changes the case only and accepts whatever was typed; the form of the address is not
    // checked.
    const auto lowerMail = [](RecordMachine& m) {
        m.setValue("out_mail", m.text("out_mail").toLower());
        m.show("edtKZA265");
        return true;
    };
    // The fields using this picture have length 9: the eight digits of the column plus the hyphen.
    const QString phone = "####-###0;-###-###0", phoneMask = "####-###0";
    s.fields = {
        field("edtKZA252", "out_cnpj", "CNPJ", {1620, 660, 1650, 285}).text(20).upper(),
        field("edtKZA253", "out_inscr", "Inscr.Municipal", {4995, 660, 1275, 285}, 3780).text(15),
        field("edtKZA254", "out_rsocial", "Razão Social", {1620, 990, 4650, 285}).text(60).upper(),
        field("edtKZA255", "out_nomefan", "Nome Fantasia", {1620, 1320, 4650, 285}).text(60).upper().checkedBy(tradeName),
        field("cmbKZA256", "out_substr", "Subst.Tributário", {1620, 1650, 690, 285}).combo(YesNoList()),
        field("cmbKZA268", "out_ss", "S.Simples", {5580, 1650, 690, 285}, 4860).combo(YesNoList()),
        field("edtKZA182", "cep_cod", "CEP", {1620, 1980, 960, 285})
            .number("00000-000;-0000-000", 9, "00000-000")
            .inBlue()
            .checkedBy([](RecordMachine& m) { return postalCodeCheck(m, T00174, T00175); })  // VA0H0F07
            .onF4([](RecordMachine& m) { takeFromList(m, "WKZ00B0", "edtKZA182"); }),
        field("edtKZA257", "out_end", "Endereço", {1620, 2310, 4650, 285}).text(60).upper(),
        field("edtKZA258", "out_numero", "Número", {1620, 2640, 975, 285}).text(5),
        field("edtKZA259", "out_compl", "Complemento", {5370, 2640, 900, 285}, 4050).text(10).upper(),
        field("edtKZA260", "out_bairro", "Bairro", {1620, 2970, 3150, 285}).text(40).upper(),
        field("edtKZA261", "out_foneddd", "Fone", {3240, 3630, 330, 285}, 2790).number("#0;-0", 2),
        field("edtKZA262", "out_fone", "", {3600, 3630, 960, 285}).number(phone, 9, phoneMask),
        field("edtKZA263", "out_faxddd", "Fax", {5850, 3630, 330, 285}, 5490).number("#0;-0", 2),
        field("edtKZA264", "out_fax", "", {6210, 3630, 960, 285}).number(phone, 9, phoneMask),
        field("edtKZA265", "out_mail", "e-Mail", {1620, 3960, 5550, 285}).text(50).checkedBy(lowerMail),
        field("cmbKZA266", "out_ativo", "Ativo ?", {1620, 4290, 690, 285}).combo(YesNoList()),
        // The remark stays open whatever the access.
        ControlDesc("edtKZA267", "out_obs").text(60).upper().labelled("Observação", {360, 4620, 1215, 285}).at({1620, 4620, 5550, 285})};
    // The city follows from the postal code, so the user sees these three but cannot type in them.
    // To change them, the postal code has to change.
    s.shown = {ControlDesc("cmbKZA185", "cid_uf").combo(UfList()).shownOnly().labelled("UF", {5280, 2970, 330, 285}).at({5625, 2970, 645, 285}),
               ControlDesc("edtKZA184", "cid_nom").text(60).upper().shownOnly().labelled("Cidade", {360, 3300, 1215, 285}).at({1620, 3300, 4650, 285}),
               ControlDesc("edtKZA183", "cid_cod")
                   .number("000000;-00000", 6)
                   .shownOnly()
                   .labelled("Cód.Cidade", {360, 3630, 1215, 285})
                   .at({1620, 3630, 690, 285})};

    s.focusList = {"edtKZA252", "edtKZA253", "edtKZA254", "edtKZA255", "cmbKZA256", "cmbKZA268", "edtKZA182",
                   "edtKZA257", "edtKZA258", "edtKZA259", "edtKZA260", "edtKZA261", "edtKZA262", "edtKZA263"};

    // Bind order for the key read, the navigation and the insert. The names must follow the SQL
    // texts position by position, or values would land in the wrong columns.
    const QStringList all = {"prf_cod",    "out_cnpj",   "out_ativo",   "out_nomefan", "out_mail",
                             "out_inscr",  "out_rsocial", "out_substr", "cep_cod",     "out_end",
                             "out_numero", "out_compl",  "out_bairro",  "out_foneddd", "out_fone",
                             "out_faxddd", "out_fax",    "out_obs",     "out_ss"};
    const QStringList key = {"prf_cod", "out_cnpj"};
    // Reads one row by its exact key and, through FOR UPDATE, locks it against changes by others
    // until the transaction ends.
    s.keyRead = {"T00172",
                 " SELECT prf_cod, out_cnpj, out_ativo, out_nomefan, out_mail, out_inscr, out_rsocial,   out_substr, "
                 "cep_cod, out_end, out_numero, out_compl, out_bairro, out_foneddd, out_fone,   out_faxddd, out_fax, "
                 "out_obs, out_ss FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj   = ?  FOR UPDATE OF CADTRN05 ",
                 key, all};
    // Depends on the municipality alone, so the name is the same for every taker shown in the
    // window.
    s.constants = {{"T00173", " SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?  ", {"prf_cod"}, {"prf_nom"}}};
    s.lookups = {T00174, T00175};
    // The ">=" with the ordering gives the row of the typed code or, when there is none, the next
    // higher one in the same municipality. With rows A and C, a search from B arrives at C.
    s.navigation = {"T00176",
                    " SELECT prf_cod, out_cnpj, out_ativo, out_nomefan, out_mail, out_inscr, out_rsocial,   "
                    "out_substr, cep_cod, out_end, out_numero, out_compl, out_bairro, out_foneddd, out_fone,   "
                    "out_faxddd, out_fax, out_obs, out_ss FROM CADTRN05 WHERE prf_cod = ? and out_cnpj   >= ? "
                    "ORDER BY prf_cod, out_cnpj  ",
                    key, all};
    // Each statement only asks whether another table still has a row for this taker, so no columns
    // are bound for output. The text beside it tells the user where that row is used.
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
    // The UPDATE has its 17 SET columns first and the key last. Dropping the two leading key names
    // and adding them at the end gives places 1 to 17 for the values and 18 and 19 for the key.
    QStringList updated = all.mid(2);
    updated << "prf_cod" << "out_cnpj";
    s.update = {"T001713",
                " UPDATE CADTRN05 SET out_ativo=?, out_nomefan=?, out_mail=?, out_inscr=?, out_rsocial=?,   "
                "out_substr=?, cep_cod=?, out_end=?, out_numero=?, out_compl=?, out_bairro=?, out_foneddd=?,   "
                "out_fone=?, out_faxddd=?, out_fax=?, out_obs=?, out_ss=?  WHERE prf_cod = ? AND   out_cnpj = ? ",
                updated, {}};
    s.remove = {"T001714", " DELETE FROM CADTRN05  WHERE prf_cod = ? AND out_cnpj = ? ", key, {}};
    // A rule that returns true is a fault, and its text is the message. Trailing blanks are cut
    // first, so a field holding only spaces counts as empty.
    s.rules = {{[](const RecordMachine& m) { return rightTrimmed(m.text("out_cnpj")).isEmpty(); },
                "CNPJ/CPF obrigatório!"},
               {[](const RecordMachine& m) { return rightTrimmed(m.text("out_rsocial")).isEmpty(); },
                "Razão Social/Nome obrigatório!"}};

    // Fills in "SIM" only when the field is blank, so a value that is already there is kept.
    s.hooks.newRowDefaults = [](RecordMachine& m) {
        if (rightTrimmed(m.text("out_ativo")).isEmpty()) m.setValue("out_ativo", QStringLiteral("SIM"));
        m.show("cmbKZA266");
    };
    s.hooks.afterKeyCheck = [](RecordMachine& m) { checkCnpjCpf(m, "out_cnpj", "edtKZA252"); };  // U130H15
    // Gives a stored row the same form that the field checks give typed input. The changes are
    // made to the values in the window and do not reach the table until the row is saved. The city
    // is not part of the row, so it has to be looked up again for each one.
    s.hooks.rowLoaded = [](RecordMachine& m) {
        m.setValue("out_mail", m.text("out_mail").toLower());
        if (m.text("out_nomefan").trimmed().isEmpty()) m.setValue("out_nomefan", m.text("out_rsocial"));
        loadPostalCity(m, T00174, T00175);
    };
    // Only the key is passed on, so the procedure has to fetch the row itself, which is possible
    // because the save is committed by now. "found" is there because the call needs it; its value
    // is not used.
    s.hooks.afterCommit = [](RecordMachine& m) {
        m.callProcedure([&] {
            int16_t found = 0;
            PCADPRC05A(m.text("prf_cod"), m.text("out_cnpj"), found);
        });
        m.show("edtKZA252");
    };
    // The search starts from the code now in the field. The field is overwritten only if the call
    // returns true; otherwise it keeps what it held.
    s.hooks.select = [](RecordMachine& m) {
        QString code = m.text("out_cnpj");
        if (BKZM_MOD::CallByName<searchtargets::TextSearch>("WKZ00F1", m.text("prf_cod"), code)) m.setValue("out_cnpj", code);
    };
    // Creating the temporary object is the whole call. It gets just the municipality, so the
    // report does not depend on the taker being shown.
    s.hooks.report = [](RecordMachine& m) { RCADRPT02{m.text("prf_cod")}; };  // U110H2

    // The widest boxes end at 1620 + 5550 = 7170, and the last row at 4620 + 285 = 4905, so both
    // limits leave a margin. A new row at the bottom means moving bottomBar as well.
    s.form.width = 7560;
    s.form.bottomBar = 5340;
    s.form.tabOrder = {"edtKZA252", "edtKZA253", "edtKZA254", "edtKZA255", "cmbKZA256", "cmbKZA268",
                       "edtKZA182", "edtKZA257", "edtKZA258", "edtKZA259", "edtKZA260", "edtKZA261",
                       "edtKZA262", "edtKZA263", "edtKZA264", "edtKZA265", "cmbKZA266", "edtKZA267"};
    return s;
}

}  // namespace

const RecordDesc& TCADTRN05::Desc() {
    // Built on first use, and each opening of the window gets this same object.
    static const RecordDesc desc = makeDesc();
    return desc;
}

int16_t TCADTRN05::KZObjDsp(const QString& municipality, const QString& access) {
    return RecordWindow::open(Desc(), municipality, access);
}

namespace {
// The service-taker searches' "Cadastrar" opens the window by name.
const bool registered = (searchtargets::RegisterWindow::add(QStringLiteral("TCADTRN05"), &TCADTRN05::KZObjDsp), true);
}
