// Holds TDECTRN03 and TDECTRN14.
#include "declarations/contracted_services.h"
#include "declarations/typed_search_targets.h"

#include "declarations/declaration_checks.h"
#include "declarations/declared_document_lists.h"
#include "declarations/item_formulas.h"
#include "declarations/cnpj_cpf_entry.h"
#include "declarations/panel_targets.h"
#include "declarations/rule_procedures.h"
#include "registers/register_lookups.h"
#include "searches/search_targets.h"
#include "runtime/core/kz_seams.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/procs/pp_cnpjcpf.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_yearlist.h"

using namespace kz;

namespace {

using itemdecl::itemTax;

// What the two configurations do apart: names of the table, its columns, the controls that
// show them, the statements, and the few rules one of them has and the other has not.
struct Config {
    const char* object;   // "TDECTRN03"
    const char* caption;
    const char* program;  // the program label
    const char* table;
    const char* prefix;   // of the document columns: "scu_" or "scu1_"
    QStringList documentColumns;  // the columns after the key, in table order, without the prefix
    // Controls: "edtKZA" and the number; the item controls are three numbers from the one given.
    int number, day, issueDate, item, activity, rate, value, tax, city, cityText, documentValue, taxable, iss,
        benefits, issret, collect;
    // This is the name of the control itself, used both to build the field and to enable, disable
    // or show it later.
    const char* withheldList;  // the withheld-flag list
    const char* withheldLabel;
    const char* dateTitle;    // title of "Data invalida"
    const char* typedSearch;  // "NF.Digitadas": the search of the typed documents
    const char* typedButton;
    // When false, the focus stays where the search left it, though the key is validated again all
    // the same.
    bool typedMovesFocus;       // after "NF.Digitadas", the focus goes to the number
    bool withheldDefault;       // a new document is withheld ("SIM")
    bool duplicateCheck;        // the document declared elsewhere is pointed out
    // The last three parameters are references: they go in holding the current provider, document
    // type and number, and come back holding the key to show.
    int16_t (*selectionList)(const QString&, const QString&, int16_t, int16_t, QString&, int16_t&, QString&);
    StatementDesc keyRead, navigation, insert, update, remove;
    StatementDesc providerName, contractorName, closedFlag, documentType;
    // The cursor name differs between the two windows even though both lists read the same table
    // of document types.
    const char* typeListCursor;
};

// Turns a control number into its name: 420 gives "edtKZA420". Item controls are reached by adding
// i - 1 to the first number, so item 2 of a group starting at 420 is "edtKZA421".
QString edt(int n) { return QStringLiteral("edtKZA%1").arg(n); }
// With the prefix "scu_", the suffix "num" gives "scu_num"; with "scu1_" it gives "scu1_num". The
// code shared by both windows must name document columns through here, never by a literal.
QString col(const Config& c, const char* suffix) { return QString::fromLatin1(c.prefix) + QString::fromLatin1(suffix); }
// Items count from 1, as in the table: suffix "val" and 2 give "scu_val2" or "scu1_val2".
QString col(const Config& c, const char* suffix, int i) { return col(c, suffix) + QString::number(i); }

// These six key columns have the same names in both tables. The seventh, the document number,
// carries the table's prefix and is therefore added by allColumns and keyColumns.
const QStringList Key = {"prf_cod", "out_cnpj", "cpt_ano", "cpt_mes", "usr_cnpj", "tdf_cod"};

// The seven key columns always come first. The UPDATE statements rely on it when they drop the
// first seven names to get the columns to set, and the INSERT statements bind their values in
// exactly this order.
QStringList allColumns(const Config& c) {
    QStringList all = Key;
    all << col(c, "num");
    for (const QString& d : c.documentColumns) all << QString::fromLatin1(c.prefix) + d;
    return all;
}

// The order matches the WHERE clause of the read, navigation, update and delete statements, whose
// placeholders are filled by position.
QStringList keyColumns(const Config& c) { return Key + QStringList{col(c, "num")}; }

// The order must equal that of the column lists written out in the SQL, since names and
// placeholders are paired by position. The two tables differ in where the withheld flag stands and
// in whether there is a payment date: (true, true) gives 31 names, (false, false) gives 30.
QStringList documentColumns(bool withPaymentDate, bool withheldFirst) {
    QStringList d;
    if (withheldFirst) d << "impret";
    d << "dat" << "issret" << "val" << "valtrib" << "iss" << "dte" << "dia";
    if (!withheldFirst) d << "impret";
    if (withPaymentDate) d << "dtpag";
    // The columns go group by group, not item by item: item1, item2, item3, then ativ1, ativ2,
    // ativ3 and so on.
    for (const char* group : {"item", "ativ", "aliq", "val", "cid", "cidn", "locr"})
        for (int i = 1; i <= 3; ++i) d << QString::fromLatin1(group) + QString::number(i);
    d << "benef";
    return d;
}

// The day of the competence month: the empty date for a day that month does not have (29
// February of a common year included, which would otherwise become 1 March).
Date competenceDay(const RecordMachine& m, int day) {
    const int month = m.shortValue("cpt_mes");
    const Date d = kzdtfun_mod::MakeDate(m.shortValue("cpt_ano"), month, day);
    return !d.isEmpty() && d.month() == month ? d : Date();
}

// The flags are fixed-width texts of three characters, so a blank one may hold spaces. Trimming
// the right end lets it compare as empty, and "SIM" and "NAO" compare without regard to padding.
QString flag(const RecordMachine& m, const QString& name) { return rightTrimmed(m.text(name)); }

// The withheld tax follows the withheld flag: all of the ISS, none of it, or what it holds.
void withheldTax(const Config& c, RecordMachine& m) {
    // With an ISS of 50.00, "SIM" sets the withheld tax to 50.00 and "NAO" sets it to zero. A
    // blank flag matches neither, so an amount of 20.00 stays 20.00. The ISS must be up to date
    // before this is called.
    const QString f = flag(m, col(c, "impret"));
    if (f == QLatin1String("SIM")) m.setValue(col(c, "issret"), m.money(col(c, "iss")));
    else if (f == QLatin1String("NAO")) m.setValue(col(c, "issret"), Money());
}

// The load-and-formulas routine, after the frame has loaded the row and applied the locks:
// the document's totals are what its items make.
void loadAndCompute(const Config& c, RecordMachine& m) {
    // The item taxes, the tax to collect and the provider's name are not columns of the table, so
    // reading a row does not replace them. Clearing them first keeps the previous document's
    // figures out of this one.
    for (const char* t : {"imposto1", "imposto2", "imposto3", "recolher"}) m.setValue(t, Money());
    m.setValue("usr_rsocial", QString());
    m.lookup(c.providerName);
    const int16_t day = m.shortValue(col(c, "dia"));
    // The date is made again from the competence and the day, so it agrees with them whatever the
    // row held. With a day of zero the stored date is left alone.
    if (day > 0) m.setValue(col(c, "dat"), competenceDay(m, day));
    // This comes after the line above because a missing issue date takes the declaration date,
    // which has only just been settled.
    if (m.date(col(c, "dte")).isEmpty()) m.setValue(col(c, "dte"), m.date(col(c, "dat")));
    for (int i = 1; i <= 2; ++i)
        m.setValue(QStringLiteral("imposto%1").arg(i), itemTax(m.money(col(c, "val", i)), m.money(col(c, "aliq", i))));
    const Money sum = m.money(col(c, "val", 1)) + m.money(col(c, "val", 2)) + m.money(col(c, "val", 3));
    // Both the document value and the taxable value become the sum of the three items, replacing
    // what the row held: items of 100.00, 250.00 and 0.00 give 350.00 in each.
    m.setValue(col(c, "val"), sum);
    m.setValue(col(c, "valtrib"), sum);
    m.setValue("imposto3", itemTax(m.money(col(c, "val", 3)), m.money(col(c, "aliq", 3))));
    // The order from here on matters: the ISS is summed first, the withheld tax is taken from it,
    // and what is left is to be collected. Item taxes of 5.00, 12.50 and 0.00 make an ISS of
    // 17.50; with "SIM" 17.50 is withheld and nothing is left, with "NAO" nothing is withheld and
    // 17.50 is left.
    m.setValue(col(c, "iss"), m.money("imposto1") + m.money("imposto2") + m.money("imposto3"));
    withheldTax(c, m);
    m.setValue("recolher", m.money(col(c, "iss")) - m.money(col(c, "issret")));
}

// ---- the key: provider, document type, number --------------------------------------------------------

bool providerCheck(const Config& c, RecordMachine& m) {
    // A lookup answers 0 when it finds the row, and then it has also filled usr_rsocial, so the
    // name box only needs to be shown again. A provider already registered is accepted here
    // without calling the procedure.
    if (m.lookup(c.providerName) == 0) {
        m.show("edtKZA192");
        return true;
    }
    // Not a taxpayer as typed: checked, masked and looked for among the support entities, or
    // chosen in the taxpayer search.
    QString code = m.text("usr_cnpj");
    m.callProcedure([&] { PADMPRC08(m.text("prf_cod"), code); });
    // The code must be back in the record before the second lookup, because the lookup takes its
    // parameters from the record and not from this local. The box is shown again too, as the
    // procedure may have changed the code.
    m.setValue("usr_cnpj", code);
    m.show("edtKZA190");
    if (m.lookup(c.providerName) == 0) {
        m.show("edtKZA192");
        return true;
    }
    // The code is still unknown after the second try: the field is refused, and false stops the
    // validation at the provider.
    m.refuse("edtKZA190");
    return false;
}

// After the provider: an invalid CNPJ or CPF is pointed out; a valid one is laid out in its mask.
void providerAfter(RecordMachine& m) {
    // When the values cannot be read back, the routine ends before it judges a code or redraws
    // anything.
    if (!m.readBack()) return;
    const QString code = m.text("usr_cnpj").trimmed();
    if (!code.isEmpty()) {
        int16_t invalid = 0;
        QString kind;
        PP_CNPJCPF(code, invalid, kind);
        if (invalid == 1) {
            m.warnOnce("edtKZA190", QStringLiteral("CNPJ/CPF Inválido!"), code, false);
        } else if ((kind == QLatin1String("CPF") && code.size() != 14) ||
                   (kind == QLatin1String("CNPJ") && code.size() != 18)) {
            QString laidOut;
            PP_MASKCNPJCPF(code, laidOut);
            m.setValue("usr_cnpj", laidOut);
            m.view().focusFirstAvailable({"edtKZA190"});
        }
    }
    m.display();
}

bool typeCheck(const Config& c, RecordMachine& m) {
    // Here too anything but 0 means the row was not found. The message comes first and the refusal
    // after it, so that the user knows why the type is not accepted.
    if (m.lookup(c.documentType) != 0) {
        m.message(QStringLiteral("Não existe Cadastros/Tipos de Doc.Fiscal"), mb::Exclamation);
        m.refuse("dynKZA165");
        return false;
    }
    return true;
}

// The separator is a control character that cannot be typed into these fields, so different keys
// do not run together: type 1 with number "23" and type 12 with number "3" would otherwise both
// give "123".
QString keySituation(const Config& c, const RecordMachine& m) {
    return m.text("usr_cnpj") + QChar(1) + QString::number(m.shortValue("tdf_cod")) + QChar(1) + m.text(col(c, "num"));
}

// After the key: the same document declared under another competence or contractor.
void duplicateAfter(const Config& c, RecordMachine& m) {
    if (!m.readBack()) return;
    const QString number = m.text(col(c, "num"));
    // The check is skipped for a blank number, but the number is handed on untrimmed, just as the
    // record holds it.
    if (!number.trimmed().isEmpty()) {
        int16_t found = 0;
        m.callProcedure([&] {
            PDECPRC11(m.text("prf_cod"), m.text("out_cnpj"), m.shortValue("cpt_ano"), m.shortValue("cpt_mes"),
                      m.text("usr_cnpj"), m.shortValue("tdf_cod"), number, found);
        });
        // The user is only told: nothing is refused and the key stays as typed. The situation text
        // holds provider, type and number, so another key counts as a new case for the warning.
        if (found == 1)
            m.warnOnce(edt(c.number),
                       QStringLiteral("Esta nota fiscal já foi lançada em outra competência ou em outro contribuinte!"),
                       keySituation(c, m));
    }
    m.display();
}

// ---- day, date of issue, items, totals -----------------------------------------------------------------

// A day the competence month does not have is refused: it would be stored as another month's
// date (31 June as 1 July) or as none.
bool dayCheck(const Config& c, RecordMachine& m) {
    // A day of zero passes here so that the field can be left empty for now. The rule "Dia de
    // movimento inválido!" in makeDesc catches it later.
    const int16_t day = m.shortValue(col(c, "dia"));
    if (day == 0) return true;
    Date date;
    int16_t found = 0;
    m.callProcedure([&] { PDECPRC02(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), day, date, found); });
    if (found != 1) {
        // The date is emptied before the refusal, so that the date of an earlier, valid day does
        // not remain beside a day that was turned down.
        m.setValue(col(c, "dat"), Date());
        m.message(QStringLiteral("Dia inválido neste mês de competência!"), mb::Information);
        m.refuse(edt(c.day));
        return false;
    }
    // The date is stored along with the day because dayAfter reads it from the record to ask about
    // the provider's month.
    m.setValue(col(c, "dat"), date);
    return true;
}

// After the day: the provider's closed month is pointed out, and the item slots take the
// provider's first three activities as the register holds them now.
void dayAfter(const Config& c, RecordMachine& m) {
    const int16_t day = m.shortValue(col(c, "dia"));
    // Nothing is fetched for a missing day, so the item slots keep what they have until a day has
    // been accepted.
    if (day <= 0 || !m.readBack()) return;
    const Date date = m.date(col(c, "dat"));
    int16_t closed = 0;
    m.callProcedure([&] { PDECPRC07(m.text("prf_cod"), m.text("usr_cnpj"), date, closed); });
    // A closed month at the provider is no obstacle to this declaration; the user is just told.
    // Provider and date together make the situation, so a change of either is a new case.
    if (closed == 1)
        m.warnOnce(edt(c.day), QStringLiteral("Este mês já foi encerrado!"), m.text("usr_cnpj") + QChar(1) + date.toIsoText());
    QString code[3], name[3], origin[3];
    Money rate[3];
    // The procedure fills twelve locals by reference, in four groups of three: codes, names, rates
    // and origins. The groups must stay in this order, since codes, names and origins are all
    // texts and a swap would still compile.
    m.callProcedure([&] {
        PDECPRC28A(m.text("prf_cod"), m.text("usr_cnpj"), code[0], code[1], code[2], name[0], name[1], name[2], rate[0],
                   rate[1], rate[2], origin[0], origin[1], origin[2]);
    });
    // The arrays count from 0 and the columns from 1, so code[0] goes to item1. Only the
    // activity's code, name, rate and origin flag are replaced; the value and the city typed for
    // the item are left alone.
    for (int i = 0; i < 3; ++i) {
        m.setValue(col(c, "item", i + 1), code[i]);
        m.setValue(col(c, "ativ", i + 1), name[i]);
        m.setValue(col(c, "aliq", i + 1), rate[i]);
        m.setValue(col(c, "locr", i + 1), origin[i]);
    }
    m.display();
}

// A text that is no date never reaches this check: the frame refuses it with "Data invalida".
bool issueDateCheck(const Config& c, RecordMachine& m) {
    // An issue date left empty takes the declaration date, the same rule that loadAndCompute
    // applies to a loaded row. A date that was typed is never replaced here.
    if (m.date(col(c, "dte")).isEmpty()) m.setValue(col(c, "dte"), m.date(col(c, "dat")));
    m.show(edt(c.issueDate));
    return true;
}

// Items 1 and 2 refresh only their own tax. The third is the last item in the field order, so its
// check also makes the document's totals. Its work is split in two because the ISS sum needs the
// third tax, which is computed between the two parts.
bool itemValueCheck(const Config& c, RecordMachine& m, int i) {
    const QString tax = QStringLiteral("imposto%1").arg(i);
    if (i == 3) {
        m.setValue(col(c, "val"), m.money(col(c, "val", 1)) + m.money(col(c, "val", 2)) + m.money(col(c, "val", 3)));
        m.show(edt(c.documentValue));
    }
    m.setValue(tax, itemTax(m.money(col(c, "val", i)), m.money(col(c, "aliq", i))));
    m.show(edt(c.tax + i - 1));
    if (i == 3) {
        m.setValue(col(c, "iss"), m.money("imposto1") + m.money("imposto2") + m.money("imposto3"));
        m.show(edt(c.iss));
    }
    return true;
}

// The check never refuses: it puts the text found for the city code beside it and goes on. The
// missing-place condition is left to placeAfter and to the rules in makeDesc.
bool placeCheck(const Config& c, RecordMachine& m, int i) {
    QString text;
    m.callProcedure([&] { PCADPRC31(m.longValue(col(c, "cid", i)), text); });
    m.setValue(col(c, "cidn", i), text);
    m.show(edt(c.city + i - 1));
    m.show(edt(c.cityText + i - 1));
    return true;
}

// The place is required only when the item's origin flag is "NAO" and the city code is zero. This
// routine just warns; the same condition stands among the rules in makeDesc, and the two should be
// changed together.
void placeAfter(const Config& c, RecordMachine& m, int i) {
    if (flag(m, col(c, "locr", i)) == QLatin1String("NAO") && m.longValue(col(c, "cid", i)) == 0)
        m.warnOnce(edt(c.city + i - 1), QStringLiteral("Obrigatório informar o local da prestação de serviços!"),
                   QString::number(i));
}

// ---- the window's own -------------------------------------------------------------------------------------

// While the competence is closed the day, the withheld flag and the document's values cannot be
// entered; reopened, they can again, and the focus goes back to the first of them it has passed.
void closedMonth(const Config& c, RecordMachine& m, bool moveFocus) {
    m.show("edtKZA254");
    m.show("cmbKZA344");
    // Only "SIM" counts as closed here, so a blank flag leaves the fields open. closedLocks treats
    // a blank flag differently: it keeps the lock as it is.
    const bool closed = flag(m, "cpt_fech") == QLatin1String("SIM");
    // The number beside each control is its position, counting from 1, in the order makeDesc
    // appends to s.fields: the day is fourth, the document value thirteenth. A field inserted
    // there shifts these numbers, which must then be corrected.
    const QList<QPair<QString, int>> fields = {{edt(c.day), 4},           {QString::fromLatin1(c.withheldList), 6},
                                               {edt(c.documentValue), 13}, {edt(c.taxable), 14},
                                               {edt(c.benefits), 16}};
    bool moved = false;
    for (const auto& [control, field] : fields) {
        if (closed) {
            m.view().setControlEnabled(control, false);
            continue;
        }
        // A control that is already enabled is passed over, so only a field that was really locked
        // until now can draw the focus.
        if (m.view().isControlEnabled(control)) continue;
        m.view().setControlEnabled(control, true);
        // The focus moves at most once, to the first reopened field that is not beyond the current
        // target. With target 14, the day (4) takes it, while the withheld flag, the document
        // value and the taxable value are merely enabled.
        if (moveFocus && !moved && m.target() >= field) {
            moved = true;
            if (m.view().activeControl() == control) m.fieldGotFocus(field);
            m.view().focusControl(control);
        }
    }
}

// Item values and places follow the access lock, and are locked while the competence is closed.
LockRule closedLocks(const RecordMachine& m) {
    // There are three answers and not two: a flag that is neither "SIM" nor "NAO" settles nothing,
    // so the lock is kept as it stands.
    const QString f = flag(m, "cpt_fech");
    if (f == QLatin1String("SIM")) return LockRule::Lock;
    if (f == QLatin1String("NAO")) return LockRule::Free;
    return LockRule::Keep;
}

void citySearch(const Config& c, RecordMachine& m, int i) {
    const QString value = col(c, "cid", i);
    m.callWindow([&] {
        int32_t city = m.longValue(value);
        // The search is called by its registered name and works on a local copy of the code. The
        // record changes only if the call was made.
        if (BKZM_MOD::CallByName<searchtargets::CodeSearch>(QStringLiteral("WKZ00J0"), QString(), city)) m.setValue(value, city);
    });
    // Only the code is shown here. The city's name is fetched by placeCheck when the field is
    // validated, which is why the focus is put on that field.
    m.show(edt(c.city + i - 1));
    m.view().focusControl(edt(c.city + i - 1));
}

// "NF.Digitadas": the documents typed for the contractor's month; the chosen key (or the empty
// key) is shown and read when the number is validated.
void typedDocuments(const Config& c, RecordMachine& m) {
    if (!m.readBack()) return;
    QString provider = m.text("usr_cnpj"), number = m.text(col(c, "num"));
    int16_t type = m.shortValue("tdf_cod");
    bool called = false;
    // Provider, type and number go in as they stand and are overwritten by the search through
    // references. The four values before them fix the contractor and the month and are not changed
    // by the choice.
    m.callWindow([&] { called = BKZM_MOD::CallByName<typedsearches::DocumentSearch>(QString::fromLatin1(c.typedSearch), m.text("prf_cod"), m.text("out_cnpj"), m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), provider, type, number); });
    if (called) {
        m.setValue("usr_cnpj", provider);
        m.setValue("tdf_cod", type);
        m.setValue(col(c, "num"), number);
        // Validation starts again from the first field, so the chosen provider, type and number
        // pass the same checks as a typed key.
        m.setNextToValidate(1);
    }
    m.display();
    // This comes after the display, and only in the window whose configuration asks for it.
    if (called && c.typedMovesFocus) m.view().focusControl(edt(c.number));
}

// ---- the description --------------------------------------------------------------------------------------

QVector<QPair<QString, QString>> yesNo() { return {{"SIM", "Sim"}, {"NAO", "Não"}}; }

ControlDesc field(const QString& control, const QString& value, QRect place) {
    return ControlDesc(control, value).at(place);
}

// Turns one configuration into the whole window: columns, fields with their checks, statements,
// rules, hooks and buttons. The lambdas stored in the result hold c by reference, so the
// configuration must outlive the description; substitutesConfig and othersConfig give static
// objects for this reason. A local Config passed here would leave every check with a dangling
// reference.
RecordDesc makeDesc(const Config& c) {
    RecordDesc s;
    s.objectName = c.object;
    s.caption = c.caption;
    s.programLabel = c.program;
    s.dateTitle = c.dateTitle;
    s.table = c.table;
    const QString p = QString::fromLatin1(c.prefix);
    for (const QString& name : allColumns(c)) {
        ValueDesc v{name};
        // The prefix is cut off so that one set of tests serves both tables: "scu_val1" and
        // "scu1_val1" both become "val1". Key columns do not start with the prefix and keep their
        // whole name.
        const QString d = name.mid(name.startsWith(p) ? p.size() : 0);
        // The order of these tests matters where one name begins like another: "cidn" is tried
        // before "cid", or the city names would become numbers. What matches nothing, such as
        // val1, valtrib, iss, issret and benef, ends as money with two decimals.
        if (name == "prf_cod" || name == "out_cnpj" || name == "usr_cnpj") v = {name, ValueType::Text, 20};
        else if (name == "cpt_ano") v = {name, ValueType::Short, 4};
        else if (name == "cpt_mes" || d == "dia") v = {name, ValueType::Short, 2};
        else if (name == "tdf_cod") v = {name, ValueType::Short, 1};
        else if (d == "num") v = {name, ValueType::Text, 10};
        else if (d == "impret" || d.startsWith("locr")) v = {name, ValueType::Fixed, 3};
        else if (d == "dat" || d == "dte" || d == "dtpag") v = {name, ValueType::Date};
        else if (d.startsWith("item")) v = {name, ValueType::Text, 5};
        else if (d.startsWith("ativ") || d.startsWith("cidn")) v = {name, ValueType::Text, 60};
        else if (d.startsWith("aliq")) v = {name, ValueType::Money, 5, 1};
        else if (d.startsWith("cid")) v = {name, ValueType::Long, 6};
        else v = {name, ValueType::Money, 12, 2};
        s.columns << v;
    }
    // These values live in the record but not in the table, so no INSERT or UPDATE names them. The
    // lookups fill the names and the closed flag, and the formulas fill the taxes.
    s.extras = {{"usr_rsocial", ValueType::Text, 60}, {"out_rsocial", ValueType::Text, 60},
                {"cpt_fech", ValueType::Fixed, 3},     {"imposto1", ValueType::Money, 12, 2},
                {"imposto2", ValueType::Money, 12, 2}, {"imposto3", ValueType::Money, 12, 2},
                {"recolher", ValueType::Money, 12, 2}};
    // These four come from the caller and stay the same for the whole life of the window. The
    // three typed columns complete the seven-part key.
    s.fixedKey = {"prf_cod", "out_cnpj", "cpt_ano", "cpt_mes"};
    s.typedKey = {"usr_cnpj", "tdf_cod", col(c, "num")};
    s.parameterValues = s.fixedKey;
    s.keptOnNewKey = {"usr_rsocial", "out_rsocial", "cpt_fech"};
    // The contractor's name and its month's state belong to the window, not to a document: the
    // blank record (after the month's last document is deleted) keeps them too. The provider's
    // name goes with the provider's code.
    s.keptOnBlank = {"out_rsocial", "cpt_fech"};
    // The position, counting from 1, of the document number, the last of the three key fields in
    // s.fields.
    s.keyField = 3;

    // Places, twips. Rows of the key, then the three items, then the totals.
    const int rowY[] = {3300, 3630, 3960};

    // The order in which fields are appended from here on fixes their positions, on which keyField
    // and closedMonth depend. The provider comes first, so that validation restarted at 1 covers
    // the whole key.
    s.fields << field("edtKZA190", "usr_cnpj", {1440, 1920, 2250, 285})
                    .text(20)
                    .upper()
                    .inBlue()
                    .labelled("CNPJ/CPF", {120, 1920, 1200, 285})
                    .checkedBy([&c](RecordMachine& m) { return providerCheck(c, m); })
                    .afterward(providerAfter)
                    .onF4([](RecordMachine& m) {
                        // The search writes into a local, and the record takes it only if the
                        // search was called. The box is shown again in either case.
                        QString code = m.text("usr_cnpj");
                        if (BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WKZ00D1"), m.text("prf_cod"), code))
                            m.setValue("usr_cnpj", code);
                        m.show("edtKZA190");
                    });
    s.fields << field("dynKZA165", "tdf_cod", {1440, 2280, 2000, 285})
                    .comboOfTable({"CADTRN03", c.typeListCursor, "tdf_cod", 2, 1, "tdf_nom", 9, 20, true})
                    .labelled("Tp.Doc", {120, 2280, 1200, 285})
                    .checkedBy([&c](RecordMachine& m) { return typeCheck(c, m); });
    s.fields << field(edt(c.number), col(c, "num"), {4260, 2280, 1200, 285})
                    .text(10)
                    .upper()
                    .labelled("N/NF", {3660, 2280, 540, 285});
    // The two routines work in turn: dayCheck settles the date or refuses the day, and dayAfter
    // then uses that date and fills the item slots.
    s.fields << field(edt(c.day), col(c, "dia"), {1440, 2640, 450, 285})
                    .number("#0;-0", 2)
                    .lockedByAccess()
                    .labelled("Dia Declaração", {120, 2640, 1200, 285})
                    .checkedBy([&c](RecordMachine& m) { return dayCheck(c, m); })
                    .afterward([&c](RecordMachine& m) { dayAfter(c, m); });
    s.fields << field(edt(c.issueDate), col(c, "dte"), {3660, 2640, 1200, 285})
                    .date()
                    .labelled("Data Emissão NF", {2160, 2640, 1440, 285})
                    .checkedBy([&c](RecordMachine& m) { return issueDateCheck(c, m); });
    // The list has no check of its own. A changed flag reaches the withheld tax when the ISS total
    // is validated, or when a row is loaded.
    s.fields << field(c.withheldList, col(c, "impret"), {6540, 2640, 810, 285})
                    .combo(yesNo())
                    .lockedByAccess()
                    .labelled(c.withheldLabel, {5040, 2640, 1440, 285});
    // Value and city are appended in turn, which gives the items positions 7 to 12: value 1, city
    // 1, value 2 and so on.
    for (int i = 1; i <= 3; ++i) {
        const int y = rowY[i - 1];
        // The lambdas take i by value, since the loop variable is gone by the time a check runs; c
        // may be taken by reference because it is static. The field has two locks: the access
        // right, and the closed competence through closedLocks.
        ControlDesc value = field(edt(c.value + i - 1), col(c, "val", i), {4920, y, 1320, 285})
                                .money()
                                .lockedByAccess()
                                .lockedAlsoBy(closedLocks)
                                .checkedBy([&c, i](RecordMachine& m) { return itemValueCheck(c, m, i); });
        ControlDesc city = field(edt(c.city + i - 1), col(c, "cid", i), {7680, y, 750, 285})
                               .number("000000;-00000", 6)
                               .lockedByAccess()
                               .lockedAlsoBy(closedLocks)
                               .checkedBy([&c, i](RecordMachine& m) { return placeCheck(c, m, i); })
                               .afterward([&c, i](RecordMachine& m) { placeAfter(c, m, i); });
        // The column titles stand once, above the first of the three rows.
        if (i == 1) {
            value.labelled("Vr.Serviço", {4920, 3030, 1320, 255});
            city.labelled("Cidade", {7680, 3030, 750, 255});
        }
        s.fields << value << city;
    }
    // Lays out one box of the totals row with its title above it. The callers then add the locks
    // and checks, which differ from box to box.
    const auto total = [&](int control, const QString& value, int x, const QString& label) {
        return field(edt(control), value, {x, 4680, 1500, 285}).money().labelled(label, {x, 4410, 1500, 255});
    };
    s.fields << total(c.documentValue, col(c, "val"), 120, "Valor Doc.")
                    .lockedByAccess()
                    .checkedBy([&c](RecordMachine& m) {
                        // Each validation of the document value copies it into the taxable value,
                        // so a different taxable value has to be typed after this field.
                        m.setValue(col(c, "valtrib"), m.money(col(c, "val")));
                        m.show(edt(c.taxable));
                        return true;
                    })
                    .afterward([&c](RecordMachine& m) {
                        // A taxable value of nothing takes the document's value.
                        if (m.money(col(c, "valtrib")).isZero()) {
                            // This runs only when the taxable value is zero after the check above.
                            // The procedure works out a value from the document value, through a
                            // local that is then stored.
                            Money taxable;
                            m.callProcedure([&] { PDECPRC03(m.money(col(c, "val")), taxable); });
                            m.setValue(col(c, "valtrib"), taxable);
                        }
                        m.show(edt(c.taxable));
                    });
    s.fields << total(c.taxable, col(c, "valtrib"), 1740, "Valor Tributável").lockedByAccess();
    // The withheld tax is brought into line with the flag once more here, as the ISS may have
    // changed since the last time.
    s.fields << total(c.iss, col(c, "iss"), 3360, "Total do ISSQN").checkedBy([&c](RecordMachine& m) {
        withheldTax(c, m);
        m.show(edt(c.issret));
        return true;
    });
    s.fields << total(c.benefits, col(c, "benef"), 4980, "Benefícios").lockedByAccess();
    // What is left to collect is worked out from the withheld tax now in the record, so an amount
    // typed here counts: an ISS of 50.00 with 20.00 withheld leaves 30.00.
    s.fields << total(c.issret, col(c, "issret"), 6600, "ISSQN Retido").lockedByAccess().checkedBy([&c](RecordMachine& m) {
        m.setValue("recolher", m.money(col(c, "iss")) - m.money(col(c, "issret")));
        m.show(edt(c.collect));
        return true;
    });

    // Shown only: the contractor and the competence, the names, the items' own values, the totals.
    s.shown << ControlDesc("edtKZA252", "out_cnpj").text(20).upper().shownOnly().labelled("CNPJ/CPF", {120, 840, 1200, 285}).at({1440, 840, 2250, 285});
    s.shown << ControlDesc("edtKZA254", "out_rsocial")
                   .text(60)
                   .upper()
                   .shownOnly()
                   .labelled("Tomador do Serviço", {120, 540, 2400, 285})
                   .at({3780, 840, 6750, 285});
    s.shown << ControlDesc("cmbKZA342", "cpt_ano").comboFilledBy(FillCompetenceYears).shownOnly().labelled("Competência", {120, 1200, 1200, 285}).at({1440, 1200, 900, 285});
    s.shown << ControlDesc("cmbKZA343", "cpt_mes").comboFilledBy(FillCompetenceMonths).shownOnly().at({2400, 1200, 660, 285});
    s.shown << ControlDesc("cmbKZA344", "cpt_fech").combo(yesNo()).shownOnly().labelled("Fechado ?", {3300, 1200, 900, 285}).at({4260, 1200, 810, 285});
    s.shown << ControlDesc("edtKZA192", "usr_rsocial")
                   .text(60)
                   .upper()
                   .shownOnly()
                   .labelled("Prestador do Serviço", {120, 1620, 2400, 285})
                   .at({3780, 1920, 6750, 285});
    // Code, activity, rate, tax and city name are for display only: they come from the provider's
    // register, the formulas or the city lookup. Each group uses three consecutive control
    // numbers, so the groups in Config must start at least three apart.
    for (int i = 1; i <= 3; ++i) {
        const int y = rowY[i - 1];
        ControlDesc item = ControlDesc(edt(c.item + i - 1), col(c, "item", i)).text(5).shownOnly().at({120, y, 600, 285});
        ControlDesc activity = ControlDesc(edt(c.activity + i - 1), col(c, "ativ", i)).text(60).shownOnly().at({780, y, 3420, 285});
        ControlDesc rate = ControlDesc(edt(c.rate + i - 1), col(c, "aliq", i)).money("##0.0;-#0.0", 5).shownOnly().at({4260, y, 600, 285});
        ControlDesc tax = ControlDesc(edt(c.tax + i - 1), QStringLiteral("imposto%1").arg(i)).money().shownOnly().at({6300, y, 1320, 285});
        ControlDesc cityText = ControlDesc(edt(c.cityText + i - 1), col(c, "cidn", i)).text(60).upper().shownOnly().at({8490, y, 2040, 285});
        if (i == 1) {
            activity.labelled("Atividades Principais", {780, 3030, 3420, 255});
            rate.labelled("Aliq.(%)", {4260, 3030, 600, 255});
            tax.labelled("Vr.Imposto", {6300, 3030, 1320, 255});
        }
        s.shown << item << activity << rate << tax << cityText;
    }
    s.shown << ControlDesc(edt(c.collect), "recolher").money().shownOnly().labelled("ISSQN Recolher", {8220, 4410, 1500, 255}).at({8220, 4680, 1500, 285});

    s.focusList = {"edtKZA190",         "dynKZA165",          edt(c.number),    edt(c.day),
                   edt(c.issueDate),    c.withheldList,       edt(c.value),     edt(c.city),
                   edt(c.value + 1),    edt(c.city + 1),      edt(c.value + 2), edt(c.city + 2),
                   edt(c.documentValue), edt(c.taxable)};

    s.keyRead = c.keyRead;
    s.navigation = c.navigation;
    s.insert = c.insert;
    s.update = c.update;
    s.remove = c.remove;
    // Both statements depend only on the fixed part of the key, not on the document. The lookups
    // on the next line depend on the provider and type typed, so they go with the document.
    s.constants = {c.contractorName, c.closedFlag};
    s.lookups = {c.providerName, c.documentType};
    // A rule's function answers true when the rule is broken, and the text is what the user then
    // reads.
    s.rules = {{[&c](const RecordMachine& m) { return m.shortValue(col(c, "dia")) == 0; }, "Dia de movimento inválido!"}};
    // This adds one rule for each item, with the item's number in its text, so that the user sees
    // which place is missing. The lambda needs its own copy of i.
    for (int i = 1; i <= 3; ++i)
        s.rules << Rule{[&c, i](const RecordMachine& m) {
                            return flag(m, col(c, "locr", i)) == QLatin1String("NAO") && m.longValue(col(c, "cid", i)) == 0;
                        },
                        QStringLiteral("ITEM (%1) - Obrigatório informar o local da prestação de serviços!").arg(i)};

    // The hook is installed only where the configuration asks for it, and it sets "SIM" only when
    // the flag is blank, so a value already present survives.
    if (c.withheldDefault)
        s.hooks.newRowDefaults = [&c](RecordMachine& m) {
            if (flag(m, col(c, "impret")).isEmpty()) m.setValue(col(c, "impret"), QStringLiteral("SIM"));
            m.show(c.withheldList);
        };
    // Without this hook the key is accepted with no question about other declarations; only the
    // substitutes' configuration sets it.
    if (c.duplicateCheck) s.hooks.afterKeyCheck = [&c](RecordMachine& m) { duplicateAfter(c, m); };
    s.hooks.rowLoaded = [&c](RecordMachine& m) { loadAndCompute(c, m); };
    s.hooks.constantsRead = [&c](RecordMachine& m, bool moveFocus) { closedMonth(c, m, moveFocus); };
    // The selection list gets the current key and may change it through the three locals. All
    // three are written back together, so that the record never holds parts of two different keys,
    // and the display then follows.
    s.hooks.select = [&c](RecordMachine& m) {
        QString provider = m.text("usr_cnpj"), number = m.text(col(c, "num"));
        int16_t type = m.shortValue("tdf_cod");
        c.selectionList(m.text("prf_cod"), m.text("out_cnpj"), m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), provider,
                        type, number);
        m.setValue("usr_cnpj", provider);
        m.setValue("tdf_cod", type);
        m.setValue(col(c, "num"), number);
        m.display();
    };

    // The button is 315 high beside a field of 285, so starting it 15 higher centres it on the
    // row. It shares the city control of its item.
    for (int i = 1; i <= 3; ++i)
        s.buttons << ButtonDesc{QStringLiteral("Pescidade%1").arg(i), "Pesquisar", {10590, rowY[i - 1] - 15, 900, 315},
                                [&c, i](RecordMachine& m) { citySearch(c, m, i); }, edt(c.city + i - 1)};
    s.buttons << ButtonDesc{c.typedButton, "NF.Digitadas", {5580, 2250, 1350, 345},
                            [&c](RecordMachine& m) { typedDocuments(c, m); }};

    s.form.width = 11535;
    s.form.bottomBar = 5160;
    s.form.statusLeft = 9960;
    s.form.userLabel = {6720, 60, 780, 330};
    s.form.userBox = {7560, 60, 900, 330};
    s.form.programLabelLeft = 8220;
    s.form.tabOrder = {"edtKZA190",         "dynKZA165",     edt(c.number),       edt(c.day),       edt(c.issueDate),
                       c.withheldList,      edt(c.value),    edt(c.city),         edt(c.value + 1), edt(c.city + 1),
                       edt(c.value + 2),    edt(c.city + 2), edt(c.documentValue), edt(c.taxable),  edt(c.iss),
                       edt(c.benefits),     edt(c.issret)};
    return s;
}

}  // namespace

namespace {

// The pieces are joined with nothing between them, so each must bring its own spaces at the seam.
// The parameters name the record values for the placeholders in order, and the columns name where
// the results go in the order of the SELECT list.
StatementDesc statement(const char* cursor, QStringList pieces, QStringList params, QStringList columns = {}) {
    return {cursor, pieces.join(QString()), std::move(params), std::move(columns)};
}

// Value initialisation starts the numbers at zero and the flags at false. Everything makeDesc
// reads must be set here, or a control would get the name "edtKZA0".
Config substitutes() {
    Config c{};
    c.object = "TDECTRN03";
    c.caption = "Declaração/Contratação de Serviços (Subst.Tributários)";
    c.program = "TdecTrn03";
    c.table = "DECTRN03";
    c.prefix = "scu_";
    // The withheld flag follows the key directly, and the payment date comes after the day, as in
    // the column lists below. With the seven key columns this makes 38 names.
    c.documentColumns = documentColumns(true, true);
    // Each item group takes three numbers: item 411 stands for 411 to 413, and activity starts at
    // 414.
    c.number = 405, c.day = 406, c.issueDate = 408, c.item = 411, c.activity = 414, c.rate = 417, c.value = 420,
    c.tax = 423, c.city = 426, c.cityText = 429, c.documentValue = 435, c.taxable = 436, c.iss = 437, c.benefits = 438,
    c.issret = 439, c.collect = 440;
    c.withheldList = "cmbKZA410";
    c.withheldLabel = "Imp.Retido";
    c.dateTitle = "decTrn03";
    c.typedSearch = "WDECWKP09A";
    c.typedButton = "kzBtn53";
    c.typedMovesFocus = true;
    c.withheldDefault = true;
    c.duplicateCheck = true;
    c.selectionList = &WKZ00X4::KZObjDsp;
    const QStringList all = allColumns(c), key = keyColumns(c);
    // The column list is shared by the read of one document and by the navigation, so both fill
    // the same record values. Its order must stay that of allColumns.
    const QStringList select = {
        " SELECT prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu_num, scu_impret, ",
        "  scu_dat, scu_issret, scu_val, scu_valtrib, scu_iss, scu_dte, scu_dia, scu_dtpag, ",
        "  scu_item1, scu_item2, scu_item3, scu_ativ1, scu_ativ2, scu_ativ3, scu_aliq1, scu_aliq2, ",
        "  scu_aliq3, scu_val1, scu_val2, scu_val3, scu_cid1, scu_cid2, scu_cid3, scu_cidn1, ",
        "  scu_cidn2, scu_cidn3, scu_locr1, scu_locr2, scu_locr3, scu_benef FROM DECTRN03 WHERE "};
    // FOR UPDATE locks the row that was read, so that another session cannot change it before this
    // transaction ends.
    c.keyRead = statement("T00342",
                          select + QStringList{"  prf_cod = ? AND out_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND usr_cnpj = ? AND ",
                                               "  tdf_cod = ? AND scu_num = ?  FOR UPDATE OF DECTRN03 "},
                          key, all);
    // The first four columns are compared for equality, which keeps the navigation inside one
    // contractor's month. The ORDER BY follows the key.
    c.navigation = statement("T00348",
                             select + QStringList{"  prf_cod = ? and out_cnpj = ? and cpt_ano = ? and cpt_mes = ? and usr_cnpj >= ? and ",
                                                  "  tdf_cod >= ? and scu_num >= ? ORDER BY prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, ",
                                                  "  tdf_cod, scu_num  "},
                             key, all);
    c.insert = statement("T00349",
                         {" INSERT INTO DECTRN03 (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu_num, ",
                          "  scu_impret, scu_dat, scu_issret, scu_val, scu_valtrib, scu_iss, scu_dte, scu_dia, ",
                          "  scu_dtpag, scu_item1, scu_item2, scu_item3, scu_ativ1, scu_ativ2, scu_ativ3, scu_aliq1, ",
                          "  scu_aliq2, scu_aliq3, scu_val1, scu_val2, scu_val3, scu_cid1, scu_cid2, scu_cid3, ",
                          "  scu_cidn1, scu_cidn2, scu_cidn3, scu_locr1, scu_locr2, scu_locr3, scu_benef) VALUES ",
                          "  (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ",
                          "  ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "},
                         all);
    // The first seven names, the key, are dropped from the columns to set and then added again at
    // the end for the WHERE clause. The 31 document values thus come first and the 7 key values
    // after them. The key itself is never changed by an update.
    c.update = statement("T003410",
                         {" UPDATE DECTRN03 SET scu_impret=?, scu_dat=?, scu_issret=?, scu_val=?, scu_valtrib=?, ",
                          "  scu_iss=?, scu_dte=?, scu_dia=?, scu_dtpag=?, scu_item1=?, scu_item2=?, scu_item3=?, ",
                          "  scu_ativ1=?, scu_ativ2=?, scu_ativ3=?, scu_aliq1=?, scu_aliq2=?, scu_aliq3=?, scu_val1=?, ",
                          "  scu_val2=?, scu_val3=?, scu_cid1=?, scu_cid2=?, scu_cid3=?, scu_cidn1=?, scu_cidn2=?, ",
                          "  scu_cidn3=?, scu_locr1=?, scu_locr2=?, scu_locr3=?, scu_benef=?  WHERE prf_cod = ",
                          "  ? AND out_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND usr_cnpj = ? AND tdf_cod ",
                          "  = ? AND scu_num = ? "},
                         all.mid(7) + key);
    c.remove = statement("T003411",
                         {" DELETE FROM DECTRN03  WHERE prf_cod = ? AND out_cnpj = ? AND cpt_ano = ? AND cpt_mes ",
                          "  = ? AND usr_cnpj = ? AND tdf_cod = ? AND scu_num = ? "},
                         key);
    c.providerName = statement("T00344", {" SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  "},
                               {"prf_cod", "usr_cnpj"}, {"usr_rsocial"});
    c.contractorName = statement("T00345", {" SELECT out_rsocial FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj = ?  "},
                                 {"prf_cod", "out_cnpj"}, {"out_rsocial"});
    // The flag is read by prf_cod, year and month; the contractor's code is not part of the
    // condition.
    c.closedFlag = statement("T00346", {" SELECT cpt_fech FROM DECTRN05 WHERE prf_cod = ? AND cpt_ano = ? AND cpt_mes = ?  "},
                             {"prf_cod", "cpt_ano", "cpt_mes"}, {"cpt_fech"});
    // The statement returns the very code it was given, so it only tells whether the type exists.
    // typeCheck uses just that answer.
    c.documentType = statement("T00347", {" SELECT tdf_cod FROM CADTRN03 WHERE tdf_cod = ?  "}, {"tdf_cod"}, {"tdf_cod"});
    c.typeListCursor = "DC34165";
    return c;
}

// The counterpart of substitutes() for the second table. It fills the same members, so a member
// added to Config has to be set in both functions.
Config others() {
    Config c{};
    c.object = "TDECTRN14";
    c.caption = "Declaração/Contratação de Serviços (NÃO Subst.Tributários)";
    c.program = "TdecTrn14";
    c.table = "DECTRN14";
    c.prefix = "scu1_";
    // This table has no payment date, and the withheld flag comes after the day. With the key
    // there are 37 names, one fewer than in the other table.
    c.documentColumns = documentColumns(false, false);
    c.number = 587, c.day = 588, c.issueDate = 590, c.item = 592, c.activity = 595, c.rate = 598, c.value = 601,
    c.tax = 604, c.city = 607, c.cityText = 610, c.documentValue = 616, c.taxable = 617, c.iss = 618, c.benefits = 619,
    c.issret = 620, c.collect = 621;
    c.withheldList = "cmbKZA591";
    c.withheldLabel = "Imposto Retido?";
    c.dateTitle = "decTrn14";
    c.typedSearch = "WDECWKP09B";
    c.typedButton = "kzBtn52";
    // With these three flags off, the focus is not moved after the typed search, a new document
    // starts with the flag it has, and no duplicate check is installed.
    c.typedMovesFocus = false;
    c.withheldDefault = false;
    c.duplicateCheck = false;
    c.selectionList = &WKZ0184::KZObjDsp;
    const QStringList all = allColumns(c), key = keyColumns(c);
    // Unlike the other table's list, this one ends before FROM, so the two statements that use it
    // must begin with it.
    const QStringList select = {
        " SELECT prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu1_num, scu1_dat, ",
        "  scu1_issret, scu1_val, scu1_valtrib, scu1_iss, scu1_dte, scu1_dia, scu1_impret, ",
        "  scu1_item1, scu1_item2, scu1_item3, scu1_ativ1, scu1_ativ2, scu1_ativ3, scu1_aliq1, ",
        "  scu1_aliq2, scu1_aliq3, scu1_val1, scu1_val2, scu1_val3, scu1_cid1, scu1_cid2, scu1_cid3, ",
        "  scu1_cidn1, scu1_cidn2, scu1_cidn3, scu1_locr1, scu1_locr2, scu1_locr3, scu1_benef "};
    c.keyRead = statement("T00452",
                          select + QStringList{"  FROM DECTRN14 WHERE prf_cod = ? AND out_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? ",
                                               "  AND usr_cnpj = ? AND tdf_cod = ? AND scu1_num = ?  FOR UPDATE OF DECTRN14 "},
                          key, all);
    c.navigation = statement("T00458",
                             select + QStringList{"  FROM DECTRN14 WHERE prf_cod = ? and out_cnpj = ? and cpt_ano = ? and cpt_mes = ? ",
                                                  "  and usr_cnpj >= ? and tdf_cod >= ? and scu1_num >= ? ORDER BY prf_cod, out_cnpj, ",
                                                  "  cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu1_num  "},
                             key, all);
    c.insert = statement("T00459",
                         {" INSERT INTO DECTRN14 (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu1_num, ",
                          "  scu1_dat, scu1_issret, scu1_val, scu1_valtrib, scu1_iss, scu1_dte, scu1_dia, scu1_impret, ",
                          "  scu1_item1, scu1_item2, scu1_item3, scu1_ativ1, scu1_ativ2, scu1_ativ3, scu1_aliq1, ",
                          "  scu1_aliq2, scu1_aliq3, scu1_val1, scu1_val2, scu1_val3, scu1_cid1, scu1_cid2, scu1_cid3, ",
                          "  scu1_cidn1, scu1_cidn2, scu1_cidn3, scu1_locr1, scu1_locr2, scu1_locr3, scu1_benef) ",
                          "  VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ",
                          "  ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "},
                         all);
    // The values are bound in the same way as in the other table: 30 document values first, then
    // the 7 key values.
    c.update = statement("T004510",
                         {" UPDATE DECTRN14 SET scu1_dat=?, scu1_issret=?, scu1_val=?, scu1_valtrib=?, scu1_iss=?, ",
                          "  scu1_dte=?, scu1_dia=?, scu1_impret=?, scu1_item1=?, scu1_item2=?, scu1_item3=?, ",
                          "  scu1_ativ1=?, scu1_ativ2=?, scu1_ativ3=?, scu1_aliq1=?, scu1_aliq2=?, scu1_aliq3=?, ",
                          "  scu1_val1=?, scu1_val2=?, scu1_val3=?, scu1_cid1=?, scu1_cid2=?, scu1_cid3=?, scu1_cidn1=?, ",
                          "  scu1_cidn2=?, scu1_cidn3=?, scu1_locr1=?, scu1_locr2=?, scu1_locr3=?, scu1_benef=? ",
                          "   WHERE prf_cod = ? AND out_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND usr_cnpj ",
                          "  = ? AND tdf_cod = ? AND scu1_num = ? "},
                         all.mid(7) + key);
    c.remove = statement("T004511",
                         {" DELETE FROM DECTRN14  WHERE prf_cod = ? AND out_cnpj = ? AND cpt_ano = ? AND cpt_mes ",
                          "  = ? AND usr_cnpj = ? AND tdf_cod = ? AND scu1_num = ? "},
                         key);
    c.providerName = statement("T00454", {" SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  "},
                               {"prf_cod", "usr_cnpj"}, {"usr_rsocial"});
    c.contractorName = statement("T00455", {" SELECT out_rsocial FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj = ?  "},
                                 {"prf_cod", "out_cnpj"}, {"out_rsocial"});
    c.closedFlag = statement("T00456", {" SELECT cpt_fech FROM DECTRN05 WHERE prf_cod = ? AND cpt_ano = ? AND cpt_mes = ?  "},
                             {"prf_cod", "cpt_ano", "cpt_mes"}, {"cpt_fech"});
    c.documentType = statement("T00457", {" SELECT tdf_cod FROM CADTRN03 WHERE tdf_cod = ?  "}, {"tdf_cod"}, {"tdf_cod"});
    c.typeListCursor = "DC45165";
    return c;
}

// The configuration is built at the first call and then lives until the program ends. The
// description's lambdas keep pointing to this one object.
const Config& substitutesConfig() {
    static const Config c = substitutes();
    return c;
}

const Config& othersConfig() {
    static const Config c = others();
    return c;
}

}  // namespace

// The configuration is complete before the description that refers to it. As statics are destroyed
// in reverse order, it also outlasts the description at program end.
const RecordDesc& TDECTRN03::Desc() {
    static const RecordDesc desc = makeDesc(substitutesConfig());
    return desc;
}

int16_t TDECTRN03::KZObjDsp(const QString& frA71prf_cod, const QString& frA252out_cn, int16_t frA342cpt_an,
                            int16_t frA343cpt_me, const QString& frAV16Acesso) {
    // The four values in braces follow the order of fixedKey in makeDesc: prf_cod, contractor,
    // year, month. The access text goes separately, because it is not part of the key.
    return RecordWindow::open(Desc(), {frA71prf_cod, frA252out_cn, frA342cpt_an, frA343cpt_me}, frAV16Acesso);
}

// The second window has its own static description, so the two can differ in every control name
// and statement while sharing the code behind them.
const RecordDesc& TDECTRN14::Desc() {
    static const RecordDesc desc = makeDesc(othersConfig());
    return desc;
}

int16_t TDECTRN14::KZObjDsp(const QString& frA71prf_cod, const QString& frA252out_cn, int16_t frA342cpt_an,
                            int16_t frA343cpt_me, const QString& frAV16Acesso) {
    return RecordWindow::open(Desc(), {frA71prf_cod, frA252out_cn, frA342cpt_an, frA343cpt_me}, frAV16Acesso);
}

// Registering the functions under their names lets a caller open either window by name, without
// including this class. The signatures must stay those of CompetenceWindow.
KZ_REGISTER(paneltargets::CompetenceWindow, QStringLiteral("TDECTRN03"), &TDECTRN03::KZObjDsp);
KZ_REGISTER(paneltargets::CompetenceWindow, QStringLiteral("TDECTRN14"), &TDECTRN14::KZObjDsp);
