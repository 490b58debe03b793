// Holds TDECTRN08, TDECTRN10, TDECTRN11, TDECTRN12 and TDECTRN13.
#include "receipts/receipt_windows.h"

#include "declarations/cnpj_cpf_entry.h"
#include "declarations/panel_targets.h"
#include "receipts/receipt_counter.h"
#include "receipts/receipt_lists.h"
#include "receipts/receipt_report.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_yearlist.h"

using namespace kz;

namespace {

using Report = void (*)(const QString& prf_cod, const QString& usr_cnpj, int32_t number);
using List = int16_t (*)(const QString& prf_cod, const QString& usr_cnpj, int32_t& number);

// Both sections are six characters wide, since the negative one gives up a digit to the sign. That
// matches the length of 6 passed with this picture wherever it is used.
const QString NumberPicture = QStringLiteral("000000;-00000");
// Shared left edge of the fields. The caption width is worked out from it: with the usual
// labelLeft of 525 it is 1890 - 525 - 45 = 1320, and with a labelLeft of 0 it is 1845.
constexpr int FieldLeft = 1890;
constexpr int FirstRow = 1320;  // below "CNPJ/CPF" and "Razão Social"
// A standard box is 285 high, so this step leaves 45 between rows. The taxpayer's two lines at 660
// and 990 keep the same step, and FirstRow continues it.
constexpr int RowStep = 330;

// A row of the form below the taxpayer: its control (a field, or one that only shows), its
// caption and its box.
struct Row {
    // Its value name does more than feed the control: receiptDesc takes the number and date
    // columns from it, so it must be spelled as in the kind's columns.
    ControlDesc control;
    QString label;
    int width = 0;
    int height = 285;
    // True puts the control among the description's fields, false among its shown ones. Either way
    // the row keeps its place in the layout.
    bool field = true;
};

// Unlike the row builders below, this one does not lock the control by access level: the number is
// the typed key, and without it no receipt could be called up at all.
Row numberRow(const char* control, const char* value) {
    return {ControlDesc(control, value).number(NumberPicture, 6), QStringLiteral("N/Comprovante"), 690};
}
Row dateRow(const char* control, const char* value) {
    return {ControlDesc(control, value).date().lockedByAccess(), QStringLiteral("Data Entrega"), 1020};
}
Row nameRow(const char* control, const char* value) {
    return {ControlDesc(control, value).text(60).upper().lockedByAccess(), QStringLiteral("Nome Entregador"), 4650};
}
Row identityRow(const char* control, const char* value) {
    return {ControlDesc(control, value).comboOf(fixedlists::IdentityDocuments()).lockedByAccess(),
            QStringLiteral("Doc.Identificação"), 3840};
}
Row documentRow(const char* control, const char* value) {
    return {ControlDesc(control, value).text(20).upper().lockedByAccess(), QStringLiteral("N/Documento"), 1650};
}
// Gives a field the user may choose from, which suits TDECTRN10. TDECTRN12 takes the same row and
// turns it into a shown one.
Row yearRow(const char* control, const char* value) {
    return {ControlDesc(control, value).comboFilledBy(FillCompetenceYears).lockedByAccess(), QStringLiteral("Ano Ref."),
            750};
}
Row monthRow(const char* control, const char* value) {
    return {ControlDesc(control, value).comboFilledBy(FillCompetenceMonths).lockedByAccess(),
            QStringLiteral("Mês Ref."), 570};
}

// Builds a rule whose test answers true when the rule is broken. The column name is captured by
// value because the rule outlives this call, and trailing blanks are trimmed first, so a text made
// of spaces counts as missing.
Rule required(const char* value, const char* message) {
    const QString name = QString::fromLatin1(value);
    return {[name](const RecordMachine& m) { return rightTrimmed(m.text(name)).isEmpty(); }, QString::fromUtf8(message)};
}

// What one kind of receipt is made of.
struct ReceiptKind {
    // Also the source of the window's label and date title, which programLabelOf cuts at fixed
    // positions. A name must therefore keep the shape of "TDECTRN08": one letter, three letters,
    // one letter, the rest.
    QString object;
    QString caption;
    QString table;
    // This order also decides how parameters are bound, so moving a column here means moving it in
    // the select, insert and update texts too.
    QVector<ValueDesc> columns;  // in the order of the statements
    // Empty except for TDECTRN12. The names are appended to the fixed key after municipality and
    // taxpayer, and openFor fills them by position, so the year must come before the month.
    QStringList scope;  // given values beside municipality and taxpayer that bound the navigation
    QVector<Row> rows;  // the first one is the receipt number
    // Statements: cursor id and text; their parameters and columns follow from the columns.
    QPair<QString, QString> keyRead, name, navigation, insert, update, remove;
    QVector<StatementDesc> lookups;
    QVector<Rule> rules;
    Report report = nullptr;
    // Takes the current number by reference and leaves the chosen one in it. The select hook does
    // not use the returned code.
    List list = nullptr;
    int width = 7230;
    int labelLeft = 525;
    // Set by each kind to fit its rows, as it is not worked out from them: adding or removing a
    // row means changing it by one RowStep.
    int bottomBar = 0;
};

// "TDECTRN08" shown as the program names itself: "TdecTrn08".
QString programLabelOf(const QString& object) {
    // The pieces for "TDECTRN08" are "T", "DEC" lowered to "dec", "T" kept, and "RN08" lowered to
    // "rn08".
    return object.left(1) + object.mid(1, 3).toLower() + object.mid(4, 1) + object.mid(5).toLower();
}

// The taxpayer start: the taxpayer's name; a code that is not registered goes to PADMPRC08,
// which may mask it or let the user choose another, and the name is read again for the code it
// gives back. A code still unknown leaves the name empty and the window open on that code.
void taxpayerStart(RecordMachine& m) {
    // Relies on receiptDesc making the name statement the first constant. The test below looks at
    // the status of the read already made, so a registered taxpayer needs no second query.
    const StatementDesc& name = m.desc().constants.first();
    if (m.lastStatus(name.cursorId) != 0) {
        m.setValue(QStringLiteral("usr_rsocial"), QString());
        QString code = m.text(QStringLiteral("usr_cnpj"));
        const QString prf = m.text(QStringLiteral("prf_cod"));
        m.callProcedure([&] { PADMPRC08(prf, code); });
        // The code must be stored before the lookup below, because the name statement takes its
        // taxpayer parameter from this value.
        m.setValue(QStringLiteral("usr_cnpj"), code);
        m.show(QStringLiteral("edtKZA190"));
        if (m.lookup(name) != 0) m.setValue(QStringLiteral("usr_rsocial"), QString());
    }
    // Done on both paths, so the box shows the name found, or goes blank instead of keeping the
    // name of an earlier code.
    m.show(QStringLiteral("edtKZA192"));
}

// Turns the short description of a kind into the full one the record window runs on. It derives
// the parameter and column lists of each statement, lays out the form, and sets the hooks. The
// hooks get the column names of the kind by capture, which lets one set of code serve five tables.
RecordDesc receiptDesc(const ReceiptKind& k) {
    RecordDesc s;
    s.objectName = k.object;
    s.caption = k.caption;
    s.programLabel = programLabelOf(k.object);
    s.dateTitle = s.programLabel.mid(1);  // "decTrn08"
    s.table = k.table;
    s.columns = k.columns;
    // The name comes from CADTRN04 and is not a column of the receipt table. Kept apart from the
    // columns, it stays out of the insert and update lists built below.
    s.extras = {{"usr_rsocial", ValueType::Text, 60}};

    const QString number = k.rows.first().control.value;
    const QString numberControl = k.rows.first().control.name;
    // Finds the date by the kind of control, not by position, because the date row stands in
    // different places: second in TDECTRN11, fourth in TDECTRN10. A kind without a date row would
    // give an empty name here, and the new-row hook would have no column to fill.
    const QString date = [&] {
        for (const Row& r : k.rows)
            if (r.control.kind == ControlKind::Date) return r.control.value;
        return QString();
    }();
    const QString dateControl = [&] {
        for (const Row& r : k.rows)
            if (r.control.kind == ControlKind::Date) return r.control.name;
        return QString();
    }();
    const QStringList taxpayer = {"prf_cod", "usr_cnpj"};
    // The fixed key is what the opener sets and the user cannot type; the number is the one part
    // typed. The scope belongs to the fixed key only: it narrows the navigation but does not help
    // identify a receipt.
    s.fixedKey = taxpayer + k.scope;
    s.typedKey = {number};
    s.parameterValue = QStringLiteral("prf_cod");
    // The taxpayer's name is the window's, not a receipt's: a new number and the blank record
    // after a saved or deleted receipt keep it.
    s.keptOnNewKey = s.keptOnBlank = {"usr_rsocial"};

    // Splits the columns for binding. For TDECTRN11, all holds its five columns and nonKey only
    // ced_dat and ced_des. The scope columns of TDECTRN12 count as nonKey, so an update writes
    // them.
    QStringList all, nonKey;
    for (const ValueDesc& c : k.columns) {
        all << c.name;
        if (!taxpayer.contains(c.name) && c.name != number) nonKey << c.name;
    }
    const QStringList key = taxpayer + QStringList{number};
    // The question marks are bound in the order of these lists. This read takes municipality,
    // taxpayer and number, without the scope, so it can find a receipt that the navigation would
    // not reach.
    s.keyRead = {k.keyRead.first, k.keyRead.second, key, all};
    s.constants = {{k.name.first, k.name.second, taxpayer, {"usr_rsocial"}}};
    s.lookups = k.lookups;
    // The scope values go between taxpayer and number. For TDECTRN12 that makes five parameters:
    // prf_cod, usr_cnpj, den3_ano, den3_mes, den3_num, in the order of its WHERE clause.
    s.navigation = {k.navigation.first, k.navigation.second, s.fixedKey + QStringList{number}, all};
    s.insert = {k.insert.first, k.insert.second, all, {}};
    // SET comes before WHERE in the text, so the changed columns are bound first and the key last.
    // In TDECTRN08 that is seven values followed by three.
    s.update = {k.update.first, k.update.second, nonKey + key, {}};
    s.remove = {k.remove.first, k.remove.second, key, {}};
    s.rules = k.rules;

    // The form: the taxpayer at the top, then one row per control, the number's "Novo" beside it.
    const int labelWidth = FieldLeft - k.labelLeft - 45;
    s.shown = {ControlDesc("edtKZA190", "usr_cnpj")
                   .text(20)
                   .upper()
                   .shownOnly()
                   .labelled("CNPJ/CPF", {k.labelLeft, 660, labelWidth, 285})
                   .at({FieldLeft, 660, 1650, 285}),
               ControlDesc("edtKZA192", "usr_rsocial")
                   .text(60)
                   .upper()
                   .shownOnly()
                   .labelled("Razão Social", {k.labelLeft, 990, labelWidth, 285})
                   .at({FieldLeft, 990, 4650, 285})};
    // Places each row by its index alone: the third one lands at 1320 + 2 * 330 = 1980. A box
    // taller than a step does not push the rows after it down, so it has to be the last one.
    for (int i = 0; i < k.rows.size(); ++i) {
        const Row& r = k.rows[i];
        const int top = FirstRow + RowStep * i;
        ControlDesc c = r.control;
        c.labelled(r.label, {k.labelLeft, top, labelWidth, 285}).at({FieldLeft, top, r.width, r.height});
        if (r.field) s.fields << c;
        else s.shown << c;
    }
    s.keyField = 1;

    const QString prf = QStringLiteral("prf_cod"), usr = QStringLiteral("usr_cnpj");
    // Copied out of k because the hooks below outlive it: k is a local of the initializer in
    // Desc(), while the description holding the hooks lasts as long as the program.
    const Report report = k.report;
    const List list = k.list;
    // The picture sits on the first row, just right of the number box, which ends at 1890 + 690 =
    // 2580. This is one more reason why the number must be the first row.
    s.pictures = {{"Novo", ".\\imagens\\novo.gif", {2700, FirstRow, 300, 285}, [number, numberControl, prf](RecordMachine& m) {
                       int32_t drawn = m.longValue(number);
                       m.callProcedure([&] { PDECPRC21(m.text(prf), drawn); });
                       m.setValue(number, drawn);
                       m.view().focusFirstAvailable({numberControl});
                       m.display();
                   }}};
    // A new receipt is dated today.
    s.hooks.newRowDefaults = [date, dateControl](RecordMachine& m) {
        // Only an empty date is filled, so a date already on the record is left as it is.
        if (m.date(date).isEmpty()) m.setValue(date, Date::today());
        m.show(dateControl);
    };
    // The start and every saved receipt run the taxpayer start; the delete request only reads the
    // name again.
    s.hooks.constantsRead = [](RecordMachine& m, bool start) {
        // Only the start branch may replace the taxpayer code. On a delete request the code is
        // part of the key the DELETE is bound to, so changing it there would aim the deletion at
        // another taxpayer's receipt.
        if (start) taxpayerStart(m);
        else if (m.lastStatus(m.desc().constants.first().cursorId) != 0) m.setValue(QStringLiteral("usr_rsocial"), QString());
    };
    // After a saved receipt, the offer to print it: not after a deletion (there is nothing left
    // to print), nor after a write the database refused (the receipt of that number is not the
    // one typed).
    s.hooks.afterCommit = [report, number, prf, usr](RecordMachine& m) {
        if (m.mode() == QLatin1String("DLT") || !m.lastWriteWent()) return;
        // The receipt was written from values read and checked: the offer to print it goes on
        // whatever a box holds now.
        static_cast<void>(m.readBack());
        if (m.message(QStringLiteral("Emitir Comprovante ?"), mb::YesNo | mb::Question) == mb::Yes)
            m.callProcedure([&] { report(m.text(prf), m.text(usr), m.longValue(number)); });
        m.display();
    };
    s.hooks.select = [list, number, prf, usr](RecordMachine& m) {
        // Starts from the number on the record, so if the list leaves it untouched the same number
        // is simply set again.
        int32_t chosen = m.longValue(number);
        list(m.text(prf), m.text(usr), chosen);
        m.setValue(number, chosen);
        m.show(QStringLiteral("edtKZA190"));
    };
    // Prints from the key values alone, without saving, so changes typed but not confirmed are not
    // on the paper. TDECTRN12 replaces this hook once receiptDesc has returned.
    s.hooks.report = [report, number, prf, usr](RecordMachine& m) {
        report(m.text(prf), m.text(usr), m.longValue(number));
    };

    s.form.width = k.width;
    s.form.bottomBar = k.bottomBar;
    // The default width of 7230 is under this limit, so the status and program label get positions
    // of their own. TDECTRN11, at exactly 7560, keeps the positions the form description starts
    // with.
    if (k.width < 7560) {
        s.form.statusLeft = 5880;
        s.form.programLabelLeft = 4050;
    }
    return s;
}

// The reports are structs whose constructor does the printing, and C++ gives no address for a
// constructor. These wrappers provide the plain functions that a Report pointer can hold.
void report10(const QString& p, const QString& u, int32_t n) { RDECRPT10(p, u, n); }
void report14(const QString& p, const QString& u, int32_t n) { RDECRPT14(p, u, n); }
void report16(const QString& p, const QString& u, int32_t n) { RDECRPT16(p, u, n); }
void report21(const QString& p, const QString& u, int32_t n) { RDECRPT21(p, u, n); }
void report22(const QString& p, const QString& u, int32_t n) { RDECRPT22(p, u, n); }

// Gives 0 when the value holds some other type, instead of throwing as std::get would.
int16_t shortOf(const Value& v) {
    if (const auto* n = std::get_if<int16_t>(&v)) return *n;
    return 0;
}

// A service taker's receipt of a reference month other than the window's is refused, saying
// whose month it is.
bool otherMonthRefused(RecordMachine& m, int16_t year, int16_t month) {
    // Both parts must match. In a window of 5/2023, a receipt of 4/2023 is refused with "04/2023"
    // in the message, the month padded to two digits and the year to four. True means refused, and
    // the user has then already been told.
    if (year == m.shortValue("den3_ano") && month == m.shortValue("den3_mes")) return false;
    m.message(QStringLiteral("Comprovante de outro mês de referência (%1/%2)!")
                  .arg(month, 2, 10, QLatin1Char('0'))
                  .arg(year, 4, 10, QLatin1Char('0')),
              mb::Exclamation);
    return true;
}

}  // namespace

// The description is built on the first call and kept for the whole run. Callers may hold on to
// the reference, as openFor does in its callback. The other Desc() functions work the same way.
const RecordDesc& TDECTRN08::Desc() {
    static const RecordDesc desc = [] {
        ReceiptKind k;
        k.object = "TDECTRN08";
        k.caption = "Declaração/Comprovante de Entrega de Declaração (Emitente de NF)";
        k.table = "DECTRN08";
        // Ten columns, matching the ten question marks of the insert. The rows further down follow
        // another order, with the fiscal type ahead of the date: they decide the layout, while
        // this list decides the binding.
        k.columns = {{"prf_cod", ValueType::Text, 20}, {"usr_cnpj", ValueType::Text, 20}, {"den_num", ValueType::Long, 6},
                     {"den_dat", ValueType::Date},     {"tdf_cod", ValueType::Short, 1},   {"den_nf1", ValueType::Long, 6},
                     {"den_nf2", ValueType::Long, 6},  {"den_nom", ValueType::Text, 60},   {"den_tpd", ValueType::Short, 2},
                     {"den_doc", ValueType::Text, 20}};
        // Selects the very code it is given, so the lookup only tells whether the type exists. The
        // same statement serves the kind's lookups and the check on the combo, which keeps its own
        // copy.
        const StatementDesc fiscalType{"T00395", "SELECT tdf_cod FROM CADTRN03 WHERE tdf_cod = ?", {"tdf_cod"}, {"tdf_cod"}};
        k.lookups = {fiscalType};
        k.rows = {numberRow("edtKZA519", "den_num"),
                  {ControlDesc("dynKZA165", "tdf_cod")
                       .comboOfTable({.table = "CADTRN03", .cursorId = "DC39165", .keyColumn = "tdf_cod", .keyType = 2, .keySize = 1,
                                     .captionColumn = "tdf_nom", .captionSize = 20, .sorted = true})
                       .lockedByAccess()
                       .checkedBy([fiscalType](RecordMachine& m) {
                           // A status of 0 means the type was found. Otherwise the user gets the
                           // message, the control is marked as refused and the check fails.
                           if (m.lookup(fiscalType) == 0) return true;
                           m.message(QStringLiteral("Não existe Cadastros/Tipos de Doc.Fiscal"), mb::Exclamation);
                           m.refuse(QStringLiteral("dynKZA165"));
                           return false;
                       }),
                   QStringLiteral("Tipo Doc.Fiscal"), 2250},
                  dateRow("edtKZA520", "den_dat"),
                  {ControlDesc("edtKZA521", "den_nf1").number(NumberPicture, 6).lockedByAccess(), QStringLiteral("NF Inicial"), 690},
                  {ControlDesc("edtKZA522", "den_nf2").number(NumberPicture, 6).lockedByAccess(), QStringLiteral("NF Final"), 690},
                  nameRow("edtKZA523", "den_nom"),
                  identityRow("cmbKZA524", "den_tpd"),
                  documentRow("edtKZA525", "den_doc")};
        // The read for update and the navigation joined their last two pieces without a blank
        // ("UPDATEOF", "ORDERBY"), which the server refuses: the blank is there.
        k.keyRead = {"T00392",
                     "SELECT prf_cod, usr_cnpj, den_num, den_dat, tdf_cod, den_nf1, den_nf2, den_nom, den_tpd,"
                     "den_doc FROM DECTRN08 WHERE prf_cod = ? AND usr_cnpj = ? AND den_num = ?  FOR UPDATE"
                     " OF DECTRN08"};
        k.name = {"T00394", "SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?"};
        k.navigation = {"T00396",
                        "SELECT prf_cod, usr_cnpj, den_num, den_dat, tdf_cod, den_nf1, den_nf2, den_nom, den_tpd,"
                        "den_doc FROM DECTRN08 WHERE prf_cod = ? and usr_cnpj = ? and den_num >= ? ORDER"
                        " BY prf_cod, usr_cnpj, den_num"};
        k.insert = {"T00397",
                    "INSERT INTO DECTRN08 (prf_cod, usr_cnpj, den_num, den_dat, tdf_cod, den_nf1, den_nf2,"
                    "den_nom, den_tpd, den_doc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
        k.update = {"T00398",
                    "UPDATE DECTRN08 SET den_dat=?, tdf_cod=?, den_nf1=?, den_nf2=?, den_nom=?, den_tpd=?,"
                    "den_doc=?  WHERE prf_cod = ? AND usr_cnpj = ? AND den_num = ?"};
        k.remove = {"T00399", "DELETE FROM DECTRN08  WHERE prf_cod = ? AND usr_cnpj = ? AND den_num = ?"};
        // Each test describes the broken state. An identity document type of 0 counts as not
        // chosen. For the range, a last invoice equal to the first passes, so 100 to 100 is a
        // range of one, while 100 to 99 is refused.
        k.rules = {required("den_nom", "Nome do solicitante obrigatório!"),
                   {[](const RecordMachine& m) { return m.shortValue("den_tpd") == 0; },
                    QStringLiteral("Doc. Identificação obrigatório!")},
                   required("den_doc", "N/Documento obrigatório!"),
                   {[](const RecordMachine& m) { return m.longValue("den_nf2") < m.longValue("den_nf1"); },
                    QStringLiteral("Sequência de NF inválida!")}};
        k.report = report10;
        k.list = &WKZ0122::KZObjDsp;
        // Follows from the rows: 1320 + 8 * 330 = 3960, plus 390. The same sum gives 4020 for the
        // seven rows of TDECTRN10 and TDECTRN12, and 3360 for the five of TDECTRN13.
        k.bottomBar = 4350;
        return receiptDesc(k);
    }();
    return desc;
}

const RecordDesc& TDECTRN10::Desc() {
    static const RecordDesc desc = [] {
        ReceiptKind k;
        k.object = "TDECTRN10";
        k.caption = "Declaração/Comprovante de Entrega de Declaração (Não Emitente de NF)";
        k.table = "DECTRN10";
        // The reference year and month are ordinary columns here, not part of the scope. The user
        // chooses them on each receipt, and the navigation runs through the taxpayer's receipts of
        // all months.
        k.columns = {{"prf_cod", ValueType::Text, 20}, {"usr_cnpj", ValueType::Text, 20}, {"den2_num", ValueType::Long, 6},
                     {"den2_dat", ValueType::Date},    {"den2_ano", ValueType::Short, 4},  {"den2_mes", ValueType::Short, 2},
                     {"den2_nom", ValueType::Text, 60}, {"den2_tpd", ValueType::Short, 2}, {"den2_doc", ValueType::Text, 20}};
        k.rows = {numberRow("edtKZA565", "den2_num"),  yearRow("cmbKZA566", "den2_ano"),
                  monthRow("cmbKZA567", "den2_mes"),   dateRow("edtKZA568", "den2_dat"),
                  nameRow("edtKZA569", "den2_nom"),    identityRow("cmbKZA570", "den2_tpd"),
                  documentRow("edtKZA571", "den2_doc")};
        k.keyRead = {"T00412",
                     " SELECT prf_cod, usr_cnpj, den2_num, den2_dat, den2_ano, den2_mes, den2_nom, den2_tpd, "
                     "  den2_doc FROM DECTRN10 WHERE prf_cod = ? AND usr_cnpj = ? AND den2_num = ?  FOR "
                     "  UPDATE OF DECTRN10 "};
        k.name = {"T00414", "SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?"};
        k.navigation = {"T00415",
                        " SELECT prf_cod, usr_cnpj, den2_num, den2_dat, den2_ano, den2_mes, den2_nom, den2_tpd, "
                        "  den2_doc FROM DECTRN10 WHERE prf_cod = ? and usr_cnpj = ? and den2_num >= ? ORDER "
                        "  BY prf_cod, usr_cnpj, den2_num  "};
        k.insert = {"T00416",
                    " INSERT INTO DECTRN10 (prf_cod, usr_cnpj, den2_num, den2_dat, den2_ano, den2_mes, "
                    "  den2_nom, den2_tpd, den2_doc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "};
        k.update = {"T00417",
                    " UPDATE DECTRN10 SET den2_dat=?, den2_ano=?, den2_mes=?, den2_nom=?, den2_tpd=?, den2_doc=? "
                    "   WHERE prf_cod = ? AND usr_cnpj = ? AND den2_num = ? "};
        k.remove = {"T00418", " DELETE FROM DECTRN10  WHERE prf_cod = ? AND usr_cnpj = ? AND den2_num = ? "};
        k.rules = {required("den2_nom", "Nome do solicitante obrigatório!"),
                   required("den2_doc", "N/Documento obrigatório!")};
        k.report = report14;
        k.list = &WKZ0142::KZObjDsp;
        k.bottomBar = 4020;
        return receiptDesc(k);
    }();
    return desc;
}

const RecordDesc& TDECTRN11::Desc() {
    static const RecordDesc desc = [] {
        ReceiptKind k;
        k.object = "TDECTRN11";
        k.caption = "Declaração/Comprovante de Entrega de Documentos";
        k.table = "DECTRN11";
        // With the key taken out, only the date and the description are left to update. This kind
        // sets no rules, so an empty description does not stop a save here.
        k.columns = {{"prf_cod", ValueType::Text, 20}, {"usr_cnpj", ValueType::Text, 20}, {"ced_num", ValueType::Long, 6},
                     {"ced_dat", ValueType::Date},     {"ced_des", ValueType::Text, 254}};
        // The description keeps its case and its line breaks.
        k.rows = {numberRow("edtKZA572", "ced_num"), dateRow("edtKZA573", "ced_dat"),
                  {ControlDesc("edtKZA574", "ced_des").text(254).severalLines().lockedByAccess(),
                   QStringLiteral("Descrição do Documento"), 5580, 2310}};
        k.keyRead = {"T00422",
                     " SELECT prf_cod, usr_cnpj, ced_num, ced_dat, ced_des FROM DECTRN11 WHERE prf_cod = "
                     "  ? AND usr_cnpj = ? AND ced_num = ?  FOR UPDATE OF DECTRN11 "};
        k.name = {"T00424", " SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  "};
        k.navigation = {"T00425",
                        " SELECT prf_cod, usr_cnpj, ced_num, ced_dat, ced_des FROM DECTRN11 WHERE prf_cod = "
                        "  ? and usr_cnpj = ? and ced_num >= ? ORDER BY prf_cod, usr_cnpj, ced_num  "};
        k.insert = {"T00426",
                    " INSERT INTO DECTRN11 (prf_cod, usr_cnpj, ced_num, ced_dat, ced_des) VALUES (?, ?, "
                    "  ?, ?, ?) "};
        k.update = {"T00427",
                    " UPDATE DECTRN11 SET ced_dat=?, ced_des=?  WHERE prf_cod = ? AND usr_cnpj = ? AND "
                    "  ced_num = ? "};
        k.remove = {"T00428", " DELETE FROM DECTRN11  WHERE prf_cod = ? AND usr_cnpj = ? AND ced_num = ? "};
        k.report = report16;
        k.list = &WKZ0152::KZObjDsp;
        // The description box ends at 1890 + 5580 = 7470, which would not fit in the default width
        // of 7230.
        k.width = 7560;
        // Moving the captions to the edge widens them from 1320 to 1845, which gives the longer
        // caption of the description more room.
        k.labelLeft = 0;
        // The description is the third row, at 1980, and 2310 high, so it ends at 4290; 390 more
        // gives this value.
        k.bottomBar = 4680;
        return receiptDesc(k);
    }();
    return desc;
}

const RecordDesc& TDECTRN12::Desc() {
    static const RecordDesc desc = [] {
        ReceiptKind k;
        k.object = "TDECTRN12";
        k.caption = "Declaração/Comprovante de Entrega de Declaração (Tomadores)";
        k.table = "DECTRN12";
        k.columns = {{"prf_cod", ValueType::Text, 20}, {"usr_cnpj", ValueType::Text, 20}, {"den3_ano", ValueType::Short, 4},
                     {"den3_mes", ValueType::Short, 2}, {"den3_num", ValueType::Long, 6}, {"den3_dat", ValueType::Date},
                     {"den3_nom", ValueType::Text, 60}, {"den3_tpd", ValueType::Short, 2}, {"den3_doc", ValueType::Text, 20}};
        // The reference month is the window's: shown, never chosen here, written with every receipt.
        k.scope = {"den3_ano", "den3_mes"};
        Row year = yearRow("cmbKZA576", "den3_ano"), month = monthRow("cmbKZA577", "den3_mes");
        // Two settings are needed for each of the two rows: shownOnly() stops the control from
        // taking input, and field = false files it among the shown controls instead of the fields.
        year.control.shownOnly();
        month.control.shownOnly();
        year.field = month.field = false;
        k.rows = {numberRow("edtKZA575", "den3_num"), year, month, dateRow("edtKZA578", "den3_dat"),
                  nameRow("edtKZA579", "den3_nom"), identityRow("cmbKZA580", "den3_tpd"),
                  documentRow("edtKZA581", "den3_doc")};
        k.keyRead = {"T00432",
                     " SELECT prf_cod, usr_cnpj, den3_ano, den3_mes, den3_num, den3_dat, den3_nom, den3_tpd, "
                     "  den3_doc FROM DECTRN12 WHERE prf_cod = ? AND usr_cnpj = ? AND den3_num = ?  FOR "
                     "  UPDATE OF DECTRN12 "};
        k.name = {"T00434", "SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?"};
        // Bounded by year and month as well, so the buttons stay within the window's month. The
        // ORDER BY can leave both out, because every row selected has the same values for them.
        k.navigation = {"T00435",
                        " SELECT prf_cod, usr_cnpj, den3_ano, den3_mes, den3_num, den3_dat, den3_nom, den3_tpd, "
                        "  den3_doc FROM DECTRN12 WHERE prf_cod = ? and usr_cnpj = ? and den3_ano = ? and den3_mes "
                        "  = ? and den3_num >= ? ORDER BY prf_cod, usr_cnpj, den3_num  "};
        k.insert = {"T00436",
                    " INSERT INTO DECTRN12 (prf_cod, usr_cnpj, den3_ano, den3_mes, den3_num, den3_dat, "
                    "  den3_nom, den3_tpd, den3_doc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "};
        // Year and month are in the SET part because they are not in the key, so each update
        // writes the window's month to the row. Six values are bound before the three of the key.
        k.update = {"T00437",
                    " UPDATE DECTRN12 SET den3_ano=?, den3_mes=?, den3_dat=?, den3_nom=?, den3_tpd=?, den3_doc=? "
                    "   WHERE prf_cod = ? AND usr_cnpj = ? AND den3_num = ? "};
        k.remove = {"T00438", " DELETE FROM DECTRN12  WHERE prf_cod = ? AND usr_cnpj = ? AND den3_num = ? "};
        k.rules = {required("den3_nom", "Nome do solicitante obrigatório!"),
                   required("den3_doc", "N/Documento obrigatório!")};
        k.report = report21;
        k.list = &WKZ0162::KZObjDsp;
        k.bottomBar = 4020;
        // The hooks below have to be set after this call, since receiptDesc puts in a report hook
        // of its own that would otherwise replace the one with the month check.
        RecordDesc s = receiptDesc(k);
        // The key read finds a receipt by its number alone; one of another reference month is not
        // this window's (taking it would move it to this month when saved).
        s.hooks.keyRowRefused = [](RecordMachine& m) {
            // The buffer holds the row just read from the table, while otherMonthRefused compares
            // it with the record's own values, which are still those of the window.
            return otherMonthRefused(m, shortOf(m.buffer("den3_ano")), shortOf(m.buffer("den3_mes")));
        };
        // Nor is it the window's to print: a number refused at the key, or chosen in the list of
        // every month, still stands in the number field.
        s.hooks.report = [](RecordMachine& m) {
            // Reads the month from the table, not from the record, because the record shows the
            // window's month whatever number stands in the field.
            Stmt stored(QStringLiteral("TDECTRN12"), QStringLiteral("T00439"));
            stored.declare(false, QStringLiteral(" SELECT den3_ano, den3_mes FROM DECTRN12 WHERE prf_cod = ? AND usr_cnpj = ? "
                                                 "AND den3_num = ? "));
            stored.setText(1, m.text("prf_cod")).setText(2, m.text("usr_cnpj")).setLong(3, m.longValue("den3_num"));
            const bool found = stored.fetchFirst() == 0;
            // The values are copied before the release, as the statement is not to be read after
            // it. Releasing at this point also means no cursor stays open while the message box or
            // the preview waits for the user.
            const int16_t year = found ? stored.shortValue(1) : int16_t(0), month = found ? stored.shortValue(2) : int16_t(0);
            stored.release();
            // Only a stored receipt of another month stops here. A number with no receipt goes on
            // to the report, as it does in the other windows.
            if (found && otherMonthRefused(m, year, month)) return;
            RDECRPT21(m.text("prf_cod"), m.text("usr_cnpj"), m.longValue("den3_num"));
        };
        return s;
    }();
    return desc;
}

const RecordDesc& TDECTRN13::Desc() {
    static const RecordDesc desc = [] {
        ReceiptKind k;
        k.object = "TDECTRN13";
        k.caption = "Declaração/Comprovante de Devolução de Formulários Vencidos";
        k.table = "DECTRN13";
        // Of these seven columns, the three of the key go to the WHERE clause, which leaves four
        // for the update to set.
        k.columns = {{"prf_cod", ValueType::Text, 20}, {"usr_cnpj", ValueType::Text, 20}, {"den4_num", ValueType::Long, 6},
                     {"den4_dat", ValueType::Date},    {"den4_nom", ValueType::Text, 60},  {"den4_tpd", ValueType::Short, 2},
                     {"den4_doc", ValueType::Text, 20}};
        k.rows = {numberRow("edtKZA582", "den4_num"), dateRow("edtKZA583", "den4_dat"), nameRow("edtKZA584", "den4_nom"),
                  identityRow("cmbKZA585", "den4_tpd"), documentRow("edtKZA586", "den4_doc")};
        k.keyRead = {"T00442",
                     " SELECT prf_cod, usr_cnpj, den4_num, den4_dat, den4_nom, den4_tpd, den4_doc FROM DECTRN13 "
                     "  WHERE prf_cod = ? AND usr_cnpj = ? AND den4_num = ?  FOR UPDATE OF DECTRN13 "};
        k.name = {"T00444", " SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  "};
        k.navigation = {"T00445",
                        " SELECT prf_cod, usr_cnpj, den4_num, den4_dat, den4_nom, den4_tpd, den4_doc FROM DECTRN13 "
                        "  WHERE prf_cod = ? and usr_cnpj = ? and den4_num >= ? ORDER BY prf_cod, usr_cnpj, "
                        "  den4_num  "};
        k.insert = {"T00446",
                    " INSERT INTO DECTRN13 (prf_cod, usr_cnpj, den4_num, den4_dat, den4_nom, den4_tpd, "
                    "  den4_doc) VALUES (?, ?, ?, ?, ?, ?, ?) "};
        k.update = {"T00447",
                    " UPDATE DECTRN13 SET den4_dat=?, den4_nom=?, den4_tpd=?, den4_doc=?  WHERE prf_cod "
                    "  = ? AND usr_cnpj = ? AND den4_num = ? "};
        k.remove = {"T00448", " DELETE FROM DECTRN13  WHERE prf_cod = ? AND usr_cnpj = ? AND den4_num = ? "};
        k.rules = {required("den4_nom", "Nome do solicitante obrigatório!"),
                   required("den4_doc", "N/Documento obrigatório!")};
        k.report = report22;
        k.list = &WKZ0172::KZObjDsp;
        k.bottomBar = 3360;
        return receiptDesc(k);
    }();
    return desc;
}

namespace {
// The window of one taxpayer (and, for the service takers, of one reference month).
int16_t openFor(const RecordDesc& desc, const QString& prf_cod, const QString& usr_cnpj, const QString& acesso,
                int16_t year = 0, int16_t month = 0) {
    // The municipality goes in as the window's own parameter, while the callback sets the rest of
    // the fixed key. Capturing the description by reference is sound only because each Desc()
    // returns a static object.
    return RecordWindow::open(desc, prf_cod, acesso, [usr_cnpj, year, month, &desc](RecordMachine& m) {
        m.setValue(QStringLiteral("usr_cnpj"), usr_cnpj);
        // More than two names means the kind has a scope, which is true of TDECTRN12 alone. For
        // the other kinds the year and month stay at their default of 0 and are never written to
        // the record.
        if (desc.fixedKey.size() > 2) {
            m.setValue(desc.fixedKey[2], year);
            m.setValue(desc.fixedKey[3], month);
        }
    });
}
}  // namespace

int16_t TDECTRN08::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso) {
    return openFor(Desc(), prf_cod, usr_cnpj, acesso);
}
int16_t TDECTRN10::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso) {
    return openFor(Desc(), prf_cod, usr_cnpj, acesso);
}
int16_t TDECTRN11::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso) {
    return openFor(Desc(), prf_cod, usr_cnpj, acesso);
}
// The month given here governs the whole window: it bounds the navigation, is written to each
// receipt saved, and is what a receipt read by number is compared with.
int16_t TDECTRN12::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t den3_ano, int16_t den3_mes,
                            const QString& acesso) {
    return openFor(Desc(), prf_cod, usr_cnpj, acesso, den3_ano, den3_mes);
}
int16_t TDECTRN13::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso) {
    return openFor(Desc(), prf_cod, usr_cnpj, acesso);
}

// The competence panel opens the receipt windows by name.
KZ_REGISTER(paneltargets::ReceiptWindow, "TDECTRN08", &TDECTRN08::KZObjDsp);
KZ_REGISTER(paneltargets::ReceiptWindow, "TDECTRN10", &TDECTRN10::KZObjDsp);
KZ_REGISTER(paneltargets::ReceiptWindow, "TDECTRN11", &TDECTRN11::KZObjDsp);
KZ_REGISTER(paneltargets::ReceiptWindow, "TDECTRN13", &TDECTRN13::KZObjDsp);
// Registered apart from the other four because its function also takes a year and a month, so it
// cannot be called through the same type of pointer.
KZ_REGISTER(paneltargets::CompetenceWindow, "TDECTRN12", &TDECTRN12::KZObjDsp);
