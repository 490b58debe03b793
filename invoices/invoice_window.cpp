// Holds TDECTRN07.
#include "invoices/invoice_window.h"

#include "declarations/item_formulas.h"
#include "declarations/rule_procedures.h"
#include "invoices/invoice_lookups.h"
#include "invoices/print_handoff.h"
#include "menu/menu_targets.h"
#include "registers/register_lookups.h"
#include "registers/taxpayer_taker_sync.h"
#include "registers/taxpayer_address_lookup.h"
#include "registers/service_taker_register.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/procs/pp_cnpjcpf.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_yearlist.h"
#include "searches/search_targets.h"

using namespace kz;

namespace {

const QString MoneyPic = QStringLiteral("###,###,##0.00;-##,###,##0.00");
const QString RatePic = QStringLiteral("##0.0;-#0.0");
const QString Title = QStringLiteral("decTrn07");
// The item columns' headings: yellow on dark blue.
const Look Heading{colours::Yellow, colours::DarkBlue};

// The 69 columns of the invoice row, in the order of the row statements.
const QStringList Columns = {
    "prf_cod",  "usr_cnpj", "cpt_ano",  "cpt_mes",  "nf_ctr",   "nf_dat",   "nf_imp",     "nf_impret", "nf_issret",
    "nf_val",   "nf_valtrib", "nf_iss", "nf_canc",  "nf_val1",  "nf_val2",  "nf_val3",    "nf_ativ1",  "nf_ativ2",
    "nf_ativ3", "nf_desc1", "nf_desc2", "nf_desc3", "nf_aliq1", "nf_aliq2", "nf_aliq3",   "nf_num",    "tdf_cod",
    "nf_dia",   "nf_cnpj",  "nf_ie",    "nf_rsocial", "nf_end", "nf_numero", "nf_compl",  "nf_bai",    "nf_cid",
    "nf_est",   "nf_cep",   "nf_fone",  "nf_inscr", "nf_fat1n", "nf_fat1d", "nf_fat1v",   "nf_fat2n",  "nf_fat2d",
    "nf_fat2v", "nf_item1", "nf_item2", "nf_item3", "nf_qtd1",  "nf_qtd2",  "nf_qtd3",    "nf_vun1",   "nf_vun2",
    "nf_vun3",  "nf_cid1",  "nf_cid2",  "nf_cid3",  "nf_cidn1", "nf_cidn2", "nf_cidn3",   "nf_locr1",  "nf_locr2",
    "nf_locr3", "nf_benef", "nf_ded",   "nf_inss",  "nf_irrf",  "nf_csll"};
const QStringList Key = {"prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "nf_ctr"};
const QString KeyWhere = QStringLiteral("prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND nf_ctr = ?");

QVector<ValueDesc> columnDescs() {
    QVector<ValueDesc> v;
    const auto money = [](const QString& n) { return ValueDesc{n, ValueType::Money, 12, 2}; };
    for (const QString& n : Columns) {
        if (n == "prf_cod" || n == "usr_cnpj" || n == "nf_cnpj" || n == "nf_ie") v.push_back({n, ValueType::Text, 20});
        else if (n == "cpt_ano") v.push_back({n, ValueType::Short, 4});
        else if (n == "cpt_mes" || n == "nf_dia") v.push_back({n, ValueType::Short, 2});
        else if (n == "tdf_cod") v.push_back({n, ValueType::Short, 1});
        else if (n.startsWith("nf_qtd")) v.push_back({n, ValueType::Short, 4});
        else if (n == "nf_ctr") v.push_back({n, ValueType::Long, 8});
        else if (n == "nf_num" || (n.startsWith("nf_cid") && n.size() == 7)) v.push_back({n, ValueType::Long, 6});
        else if (n == "nf_cep" || n == "nf_fone") v.push_back({n, ValueType::Long, 8});
        else if (n == "nf_dat" || n == "nf_fat1d" || n == "nf_fat2d") v.push_back({n, ValueType::Date});
        else if (n.startsWith("nf_aliq")) v.push_back({n, ValueType::Money, 5, 1});
        else if (n == "nf_imp" || n == "nf_impret" || n == "nf_canc" || n.startsWith("nf_locr")) v.push_back({n, ValueType::Fixed, 3});
        else if (n == "nf_est") v.push_back({n, ValueType::Fixed, 2});
        else if (n.startsWith("nf_ativ") || n == "nf_rsocial" || n == "nf_end" || n.startsWith("nf_cidn")) v.push_back({n, ValueType::Text, 60});
        else if (n.startsWith("nf_desc")) v.push_back({n, ValueType::Text, 180});
        else if (n == "nf_numero") v.push_back({n, ValueType::Text, 6});
        else if (n == "nf_compl" || n == "nf_fat1n" || n == "nf_fat2n") v.push_back({n, ValueType::Text, 10});
        else if (n == "nf_bai" || n == "nf_cid") v.push_back({n, ValueType::Text, 40});
        else if (n == "nf_inscr") v.push_back({n, ValueType::Text, 15});
        else if (n.startsWith("nf_item")) v.push_back({n, ValueType::Text, 5});
        else v.push_back(money(n));
    }
    return v;
}

const StatementDesc T00386{"T00386", " SELECT tdf_cod FROM CADTRN03 WHERE tdf_cod = ?  ", {"tdf_cod"}, {"tdf_cod"}};
// The printed flag as the print program left it (read without a lock: the program has ended).
const StatementDesc T003811{"T003811", " SELECT nf_imp FROM DECTRN07 WHERE " + KeyWhere + " ", Key, {"nf_imp"}};

// ---- controls ---------------------------------------------------------------------------------------

ControlDesc numberField(const char* name, const char* value, const char* picture, int characters, QRect place) {
    return ControlDesc(name, value).number(picture, characters).at(place);
}
ControlDesc moneyField(const char* name, const char* value, QRect place, const QString& picture = MoneyPic,
                       int characters = 14) {
    ControlDesc c(name, value);
    c.number(picture, characters);
    c.kind = ControlKind::Money;
    return c.at(place);
}
// A due date: typed "dd/mm/yyyy", or taken from the month calendar on the right button.
ControlDesc dateField(const char* name, const char* value, QRect place) {
    ControlDesc c(name, value);
    c.date();
    c.picture = QStringLiteral("dd/mm/yyyy");
    return c.at(place);
}
ControlDesc textField(const char* name, const char* value, int characters, QRect place, bool upper) {
    ControlDesc c = ControlDesc(name, value).text(characters).at(place);
    if (upper) c.upper();
    return c;
}
ControlDesc shownText(const char* name, const char* value, int characters, QRect place) {
    return textField(name, value, characters, place, true).shownOnly();
}

// ---- formulas ---------------------------------------------------------------------------------------------

// An amount computed past what its column holds goes on as the column's largest, so that the sums
// and taxes made of it stay within the range of money. It is past what its box shows as well: the
// write refuses it, naming the box, and nothing of it is stored.
Money limited(const Money& amount) {
    static const Money largest = Money::fromRaw(99999999999900LL);  // 9,999,999,999.99
    if (amount > largest) return largest;
    if (amount < -largest) return -largest;
    return amount;
}

Money itemValue(const RecordMachine& m, int i) {
    const Money unit = m.money(QString("nf_vun%1").arg(i));
    const int16_t quantity = m.shortValue(QString("nf_qtd%1").arg(i));
    return limited(unit * quantity);
}

// Rounded to the cent: what the item shows, what its payment document charges and what the ISS
// adds up.
Money taxOf(const RecordMachine& m, int i) {
    return itemdecl::itemTax(m.money(QString("nf_val%1").arg(i)), m.money(QString("nf_aliq%1").arg(i)));
}

void withheldTax(RecordMachine& m) {
    const QString withheld = rightTrimmed(m.text("nf_impret"));
    if (withheld == "SIM") m.setValue("nf_issret", m.money("nf_iss"));
    else if (withheld == "NAO") m.setValue("nf_issret", Money());
}

// Every formula from the quantities, unit prices, rates and the withheld flag, as a row is loaded.
void computeAll(RecordMachine& m) {
    for (int i = 1; i <= 3; ++i) {
        m.setValue(QString("nf_val%1").arg(i), itemValue(m, i));
        m.setValue(QString("tax%1").arg(i), taxOf(m, i));
    }
    m.setValue("nf_val", limited(m.money("nf_val1") + m.money("nf_val2") + m.money("nf_val3")));
    m.setValue("nf_valtrib", m.money("nf_val"));
    m.setValue("nf_iss", limited(m.money("tax1") + m.money("tax2") + m.money("tax3")));
    withheldTax(m);
    m.setValue("collect", m.money("nf_iss") - m.money("nf_issret"));
}

// ---- field checks -----------------------------------------------------------------------------------

void focusOn(RecordMachine& m, const QString& control) { m.view().focusFirstAvailable({control}); }

// Field 2: the day must exist in the competence month (an impossible day would store an empty
// date); a no-movement declaration of the month is only warned about.
bool dayCheck(RecordMachine& m) {
    const int16_t day = m.shortValue("nf_dia");
    if (day == 0) {
        m.message(QStringLiteral("Dia obrigatório!"), mb::Exclamation);
        m.refuse("edtKZA451");
        return false;
    }
    Date date;
    int16_t found = 0;
    m.callProcedure([&] { PDECPRC02(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), day, date, found); });
    if (!found) {
        m.message(QStringLiteral("Dia inválido neste mês de competência!"), mb::Information);
        m.refuse("edtKZA451");
        return false;
    }
    m.setValue("nf_dat", date);
    int16_t noMovement = 0;
    m.callProcedure([&] { PDECPRC06(m.text("prf_cod"), m.text("usr_cnpj"), date, noMovement); });
    if (noMovement == 1) {
        m.message(QStringLiteral("Há uma declaração de NÃO MOVIMENTO neste mês!"), mb::Information);
        focusOn(m, "edtKZA451");
    }
    m.display();
    return true;
}

// U191237: the taker is checked and masked, copied into the service takers, and read from the
// taxpayers; a registered taker brings the issuer's service items and its own withholding flag.
// An invalid code is replaced by the taxpayer chosen in the search; a search closed without a
// choice refuses the field with the code as typed (false), so no taker goes unchecked.
bool takerStep(RecordMachine& m) {
    if (m.text("nf_cnpj").trimmed().isEmpty()) {
        m.display();
        return true;
    }
    int16_t invalid = 0;
    QString kind;
    PP_CNPJCPF(m.text("nf_cnpj"), invalid, kind);
    if (invalid == 1) {
        m.message(QStringLiteral("CNPJ/CPF Inválido!"), mb::Information);
        QString chosen;
        m.callWindow([&] {
            BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WCADWKP11"), m.text("prf_cod"), chosen);
        });
        if (chosen.trimmed().isEmpty()) {
            m.display();
            m.refuse("edtKZA452");
            return false;
        }
        m.setValue("nf_cnpj", chosen);
    } else {
        const int length = int(m.text("nf_cnpj").trimmed().size());
        if ((kind == "CPF" && length != 14) || (kind == "CNPJ" && length != 18)) {
            QString masked;
            PP_MASKCNPJCPF(m.text("nf_cnpj"), masked);
            m.setValue("nf_cnpj", masked);
        }
        int16_t copied = 0;
        m.callProcedure([&] { PCADPRC05(m.text("prf_cod"), m.text("nf_cnpj"), copied); });
    }
    QString name = m.text("nf_rsocial"), inscr = m.text("nf_inscr"), street = m.text("nf_end"),
            number = m.text("nf_numero"), complement = m.text("nf_compl"), district = m.text("nf_bai"),
            city = m.text("nf_cid"), state = m.text("nf_est");
    int32_t postalCode = m.longValue("nf_cep"), phone = m.longValue("nf_fone");
    int16_t found = 0;
    m.callProcedure([&] {
        PCADPRC06(m.text("prf_cod"), m.text("nf_cnpj"), name, inscr, street, number, complement, district, city, state,
                  postalCode, phone, found);
    });
    if (found) {
        m.setValue("nf_rsocial", name);
        m.setValue("nf_inscr", inscr);
        m.setValue("nf_end", street);
        m.setValue("nf_numero", number);
        m.setValue("nf_compl", complement);
        m.setValue("nf_bai", district);
        m.setValue("nf_cid", city);
        m.setValue("nf_est", state);
        m.setValue("nf_cep", postalCode);
        m.setValue("nf_fone", phone);
        QString code[3], activity[3], origin[3];
        Money rate[3];
        m.callProcedure([&] {
            PDECPRC28A(m.text("prf_cod"), m.text("usr_cnpj"), code[0], code[1], code[2], activity[0], activity[1],
                       activity[2], rate[0], rate[1], rate[2], origin[0], origin[1], origin[2]);
        });
        for (int i = 0; i < 3; ++i) {
            m.setValue(QString("nf_item%1").arg(i + 1), code[i]);
            m.setValue(QString("nf_ativ%1").arg(i + 1), activity[i]);
            m.setValue(QString("nf_aliq%1").arg(i + 1), rate[i]);
            m.setValue(QString("nf_locr%1").arg(i + 1), origin[i]);
        }
        QString withheld = m.text("nf_impret");
        m.callProcedure([&] { PDECPRC29(m.text("prf_cod"), m.text("nf_cnpj"), withheld); });
        m.setValue("nf_impret", withheld);
    } else {
        m.message(QStringLiteral("Tomador não cadastrado!"), mb::Information);
        focusOn(m, "edtKZA452");
    }
    m.display();
    return true;
}

bool takerCheck(RecordMachine& m) {
    if (rightTrimmed(m.text("nf_cnpj")).isEmpty()) {
        m.message(QStringLiteral("CNPJ/CPF obrigatório!"), mb::Exclamation);
        m.refuse("edtKZA452");
        return false;
    }
    return takerStep(m);
}

bool yesNoCheck(RecordMachine& m, const char* value, const char* control) {
    if (rightTrimmed(m.text(value)).isEmpty()) m.setValue(value, QStringLiteral("NAO"));
    m.show(control);
    return true;
}

// The place-of-service rule of an item: an item to be served elsewhere needs its city.
bool placeMissing(const RecordMachine& m, int i) {
    return rightTrimmed(m.text(QString("nf_locr%1").arg(i))) == "NAO" && m.longValue(QString("nf_cid%1").arg(i)) == 0;
}

// An item's city: its name (or "LOCAL***"), then the place rule warns.
bool cityCheck(RecordMachine& m, int i, const char* control) {
    QString name;
    m.callProcedure([&] { PCADPRC31(m.longValue(QString("nf_cid%1").arg(i)), name); });
    m.setValue(QString("nf_cidn%1").arg(i), name);
    m.show(control);
    m.show(QString("edtKZA%1").arg(499 + i));
    if (placeMissing(m, i)) {
        m.message(QStringLiteral("Obrigatório informar o local da prestação de serviços!"), mb::Information);
        focusOn(m, control);
    }
    m.display();
    return true;
}

bool unitPriceCheck(RecordMachine& m, int i, const char* valueControl) {
    m.setValue(QString("nf_val%1").arg(i), itemValue(m, i));
    m.show(valueControl);
    return true;
}

bool itemValueCheck(RecordMachine& m, int i, const char* taxControl) {
    m.setValue(QString("tax%1").arg(i), taxOf(m, i));
    m.show(taxControl);
    return true;
}

bool activityCheck(RecordMachine& m, int i) {
    m.setValue(QString("nf_desc%1").arg(i), rightTrimmed(m.text(QString("nf_ativ%1").arg(i))));
    return true;
}

// Field 27: item 3's value closes the items: the totals and item 3's tax.
bool lastItemValueCheck(RecordMachine& m) {
    m.setValue("nf_val", limited(m.money("nf_val1") + m.money("nf_val2") + m.money("nf_val3")));
    m.show("edtKZA506");
    m.setValue("tax3", taxOf(m, 3));
    m.show("edtKZA496");
    m.setValue("nf_iss", limited(m.money("tax1") + m.money("tax2") + m.money("tax3")));
    m.show("edtKZA508");
    return true;
}

// ---- key, rules, hand-off -----------------------------------------------------------------------------

// An invoice is issued on a reserved form only: control number 0 means that none was reserved.
const QString NoControlNumber = QStringLiteral("N/Controle obrigatório!");

bool keyRefused(RecordMachine& m) {
    const auto refuse = [&m](const QString& text) {
        m.message(text, mb::Exclamation);
        m.refuse("edtKZA449");
        return true;
    };
    if (m.lookup(T00386) == 101) return refuse(QStringLiteral("Não existe Cadastros/Tipos de Doc.Fiscal"));
    if (m.longValue("nf_num") == 0) return refuse(QStringLiteral("N/N.Fiscal obrigatória!"));
    if (m.longValue("nf_ctr") == 0) return refuse(NoControlNumber);
    for (int i = 1; i <= 3; ++i) {
        if (rightTrimmed(m.text(QString("nf_item%1").arg(i))).isEmpty()) {
            m.setValue(QString("nf_ativ%1").arg(i), QString());
            m.setValue(QString("nf_aliq%1").arg(i), Money());
        }
    }
    if (rightTrimmed(m.text("nf_canc")).isEmpty()) m.setValue("nf_canc", QStringLiteral("NAO"));
    m.display();
    return false;
}

// Load and compute: the "NAO" defaults, the date of the day, the empty items and every formula.
void rowLoaded(RecordMachine& m) {
    for (const char* flag : {"nf_imp", "nf_impret", "nf_canc"})
        if (rightTrimmed(m.text(flag)).isEmpty()) m.setValue(flag, QStringLiteral("NAO"));
    if (m.shortValue("nf_dia") > 0)
        m.setValue("nf_dat", kzdtfun_mod::MakeDate(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), m.shortValue("nf_dia")));
    for (int i = 1; i <= 3; ++i) {
        const bool noItem = rightTrimmed(m.text(QString("nf_item%1").arg(i))).isEmpty();
        if (noItem) m.setValue(QString("nf_ativ%1").arg(i), QString());
        m.setValue(QString("nf_desc%1").arg(i), m.text(QString("nf_ativ%1").arg(i)));
        if (noItem) m.setValue(QString("nf_aliq%1").arg(i), Money());
    }
    computeAll(m);
}

bool simplesItem(const RecordMachine& m, int i) {
    return m.text("usr_cnpj").trimmed().size() <= 17 &&
           rightTrimmed(m.text(QString("nf_item%1").arg(i))).compare(QStringLiteral("52.00")) >= 0 &&
           m.money(QString("nf_val%1").arg(i)) > Money();
}

// U23122 with the invoice as the window holds it; the window closes when the flow says so.
void printHandOff(RecordMachine& m) {
    InvoiceToPrint invoice;
    invoice.mode = m.mode();
    invoice.prf_cod = m.text("prf_cod");
    invoice.usr_cnpj = m.text("usr_cnpj");
    invoice.cpt_ano = m.shortValue("cpt_ano");
    invoice.cpt_mes = m.shortValue("cpt_mes");
    invoice.nf_ctr = m.longValue("nf_ctr");
    invoice.nf_canc = m.text("nf_canc");
    invoice.nf_imp = m.text("nf_imp");
    invoice.nf_impret = m.text("nf_impret");
    for (int i = 0; i < 3; ++i) {
        invoice.itemValue[i] = m.money(QString("nf_val%1").arg(i + 1));
        invoice.itemRate[i] = m.money(QString("nf_aliq%1").arg(i + 1));
        invoice.itemTax[i] = m.money(QString("tax%1").arg(i + 1));
    }
    bool done = m.shortValue("handoff_done") != 0, close = m.closeRequested();
    U23122(invoice, done, close, [&m] { m.display(); });
    m.setValue("handoff_done", int16_t(done ? 1 : 0));
    if (close) m.requestClose();
    // The print program marks the invoice printed in the database: the window takes that mark, so
    // that the next print asks before printing again and the next write keeps it.
    if (invoice.mode != QLatin1String("DLT") && m.lookup(T003811) == 0) {
        if (rightTrimmed(m.text("nf_imp")).isEmpty()) m.setValue("nf_imp", QStringLiteral("NAO"));
        m.show("cmbKZA513");
    }
}

// Whether the window holds values that the invoice's row does not: a value, typed or computed,
// that differs from the row as the key check last read (and locked) it. Until the key is checked
// again after a write or a move (the next field to validate is then the key's), the window holds
// the row as it stands.
bool holdsUnstoredValues(const RecordMachine& m) {
    if (m.nextToValidate() <= 1) return false;
    for (const QString& column : Columns)
        if (!sameValue(m.value(column), m.buffer(column))) return true;
    return false;
}

// U15122: the print flow runs on the invoice as stored, so that what is printed and what the
// payment documents charge are the same values. Values the row does not hold yet are first
// checked and stored by the window's Confirm, whose after-commit step runs the print flow; when
// the Confirm refuses them (a field, a rule, the row changed or gone elsewhere), nothing is
// printed, marked or made, and the window stays open on them. Once the print flow has run, the
// window closes.
void report(RecordMachine& m) {
    if (holdsUnstoredValues(m)) {
        m.setValue("printed_after_write", int16_t(0));
        m.Kz_Enter_exec();
        if (m.shortValue("printed_after_write") == 0) return;
    } else {
        printHandOff(m);
    }
    if (m.shortValue("handoff_done") == 0) {
        m.setValue("handoff_done", int16_t(1));
        m.requestClose();
    }
}

// The searches beside the taker and the items' cities.
void takerSearch(RecordMachine& m) {
    if (!m.readBack()) return;
    QString code = m.text("nf_cnpj");
    m.callWindow([&] { BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WCADWKP11"), m.text("prf_cod"), code); });
    m.setValue("nf_cnpj", code);
    m.display();
    focusOn(m, "edtKZA452");
}

void citySearch(RecordMachine& m, int i, const char* control) {
    if (!m.readBack()) return;
    int32_t city = m.longValue(QString("nf_cid%1").arg(i));
    m.callWindow([&] { BKZM_MOD::CallByName<searchtargets::CodeSearch>(QStringLiteral("WKZ00J0"), QString(), city); });
    m.setValue(QString("nf_cid%1").arg(i), city);
    m.display();
    focusOn(m, control);
}

void fillDocumentTypes(KZDCBase& list) {
    Stmt types(QStringLiteral("TDECTRN07"), QStringLiteral("DC38165"));
    types.declare(false, QStringLiteral(" SELECT tdf_cod, tdf_nom FROM CADTRN03 ORDER BY tdf_nom "));
    for (int16_t status = types.fetchFirst(); status != 101; status = types.fetchNext())
        list.AddItem(QVariant::fromValue<int16_t>(types.shortValue(1)), types.trimmed(2, 20));
    types.release();
}

RecordDesc makeDesc() {
    RecordDesc s;
    s.objectName = "TDECTRN07";
    s.caption = "Declaração/Emissão de NF Avulsa";
    s.programLabel = "TdecTrn07";
    s.dateTitle = Title;  // a due date that is no date
    s.table = "DECTRN07";
    s.columns = columnDescs();
    s.extras = {{"prf_nom", ValueType::Text, 60}, {"usr_rsocial", ValueType::Text, 60}, {"cpt_fech", ValueType::Text, 3},
                {"tax1", ValueType::Money, 12, 2}, {"tax2", ValueType::Money, 12, 2}, {"tax3", ValueType::Money, 12, 2},
                {"collect", ValueType::Money, 12, 2}, {"handoff_done", ValueType::Short, 1}, {"written", ValueType::Short, 1},
                {"printed_after_write", ValueType::Short, 1}};
    s.fixedKey = {"prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes"};
    s.typedKey = {"nf_ctr"};
    s.navigationButtons = false;
    s.ownRowNavigation = true;
    // An invoice's row comes from its form's reservation: one found gone is not written anew.
    s.rowsMadeElsewhere = true;

    // Item rows: item i's controls, its row at 3630 + 990 (i - 1), its text 330 lower.
    const auto item = [](int i, QVector<ControlDesc>& out) {
        const int y = 3630 + 990 * (i - 1), n = i - 1;
        const QByteArray rate = QString("edtKZA%1").arg(482 + n).toLatin1(), qty = QString("edtKZA%1").arg(485 + n).toLatin1(),
                         unit = QString("edtKZA%1").arg(488 + n).toLatin1(), val = QString("edtKZA%1").arg(491 + n).toLatin1(),
                         city = QString("edtKZA%1").arg(497 + n).toLatin1(), text = QString("edtKZA%1").arg(476 + n).toLatin1();
        const QString sfx = QString::number(i);
        ControlDesc cRate = moneyField(rate.constData(), "", {1230, y, 555, 285}, RatePic, 5).lockedByAccess();
        cRate.value = "nf_aliq" + sfx;
        ControlDesc cQty = numberField(qty.constData(), "", "###0;-##0", 4, {1800, y, 600, 285});
        cQty.value = "nf_qtd" + sfx;
        ControlDesc cUnit = moneyField(unit.constData(), "", {2415, y, 1320, 285});
        cUnit.value = "nf_vun" + sfx;
        ControlDesc cVal = moneyField(val.constData(), "", {3750, y, 1320, 285}).lockedByAccess();
        cVal.value = "nf_val" + sfx;
        ControlDesc cCity = numberField(city.constData(), "", "000000;-00000", 6, {6435, y, 780, 285}).lockedByAccess();
        cCity.value = "nf_cid" + sfx;
        ControlDesc cText = ControlDesc(text.constData(), "nf_ativ" + sfx).text(60).at({90, y + 330, 7125, 615}).severalLines();
        if (i == 1) {
            cRate.labelled("(%)", {1230, 3300, 555, 285}).labelIn(Heading);
            cQty.labelled("Qtde.", {1800, 3300, 600, 285}).labelIn(Heading);
            cUnit.labelled("Vr.Unitário", {2415, 3300, 1320, 285}).labelIn(Heading);
            cVal.labelled("Vr.Serviço", {3750, 3300, 1320, 285}).labelIn(Heading);
            // Over the city's code and its name.
            cCity.labelled("Cidade", {6435, 3300, 4635, 285}).labelIn(Heading);
        }
        const char* taxControl = i == 1 ? "edtKZA494" : i == 2 ? "edtKZA495" : "edtKZA496";
        cUnit.checkedBy([i, val](RecordMachine& m) { return unitPriceCheck(m, i, val.constData()); });
        if (i < 3) cVal.checkedBy([i, taxControl](RecordMachine& m) { return itemValueCheck(m, i, taxControl); });
        else cVal.checkedBy(lastItemValueCheck);
        cCity.checkedBy([i, city](RecordMachine& m) { return cityCheck(m, i, city.constData()); });
        cText.checkedBy([i](RecordMachine& m) { return activityCheck(m, i); });
        out << cRate << cQty << cUnit << cVal << cCity << cText;
    };

    const auto yesNo = [](const char* name, const char* value, QRect place) {
        return ControlDesc(name, value).combo(YesNoList()).at(place);
    };
    s.fields = {
        numberField("edtKZA449", "nf_ctr", "00000000;-0000000", 8, {1200, 990, 975, 285}).shownOnly().labelled("N/Controle", {90, 990, 1080, 285}),
        numberField("edtKZA451", "nf_dia", "#0;-0", 2, {4800, 990, 360, 285}).lockedByAccess().labelled("Dia", {4380, 990, 390, 285}).checkedBy(dayCheck),
        textField("edtKZA452", "nf_cnpj", 20, {1200, 1320, 1650, 285}, true).labelled("CNPJ/CPF", {90, 1320, 1080, 285}).checkedBy(takerCheck),
        yesNo("cmbKZA466", "nf_impret", {1200, 2970, 690, 285}).labelled("Imp.Retido?", {90, 2970, 1080, 285}).checkedBy([](RecordMachine& m) { return yesNoCheck(m, "nf_impret", "cmbKZA466"); }),
        yesNo("cmbKZA513", "nf_imp", {3000, 2970, 690, 285}).lockedByAccess().labelled("NF Impr.?", {2010, 2970, 960, 285}).checkedBy([](RecordMachine& m) { return yesNoCheck(m, "nf_imp", "cmbKZA513"); }),
        textField("edtKZA467", "nf_fat1n", 10, {3990, 2970, 1140, 285}, true).lockedByAccess().labelled("Fatura N/", {3990, 2700, 1140, 255}),
        dateField("edtKZA468", "nf_fat1d", {5145, 2970, 1140, 285}).lockedByAccess().labelled("Vencto", {5145, 2700, 1140, 255}),
        moneyField("edtKZA469", "nf_fat1v", {6300, 2970, 1260, 285}).lockedByAccess().labelled("Valor", {6300, 2700, 1260, 255}),
        textField("edtKZA470", "nf_fat2n", 10, {7680, 2970, 1140, 285}, true).lockedByAccess().labelled("Fatura N/", {7680, 2700, 1140, 255}),
        dateField("edtKZA471", "nf_fat2d", {8835, 2970, 1140, 285}).lockedByAccess().labelled("Vencto", {8835, 2700, 1140, 255}),
        moneyField("edtKZA472", "nf_fat2v", {9990, 2970, 1080, 285}).lockedByAccess().labelled("Valor", {9990, 2700, 1080, 255}),
    };
    for (int i = 1; i <= 3; ++i) item(i, s.fields);
    const auto total = [](const char* name, const char* value, const char* label, int x) {
        return moneyField(name, value, {x, 6930, 1215, 285}).lockedByAccess().labelled(label, {x, 6660, 1215, 255});
    };
    // The withholdings in blue.
    s.fields << total("edtKZA515", "nf_irrf", "Vr.IRRF", 90).inBlue() << total("edtKZA514", "nf_inss", "Vr.INSS", 1320).inBlue()
             << total("edtKZA516", "nf_csll", "Vr.CSLL", 2550).inBlue()
             << total("edtKZA506", "nf_val", "Vr.Tot.Serviços", 3780).checkedBy([](RecordMachine& m) {
                    m.setValue("nf_valtrib", m.money("nf_val"));
                    m.show("edtKZA507");
                    return true;
                })
             << total("edtKZA507", "nf_valtrib", "Vr.Tributável", 5010)
             << total("edtKZA508", "nf_iss", "Vr.ISSQN", 6240).checkedBy([](RecordMachine& m) {
                    withheldTax(m);
                    m.show("edtKZA511");
                    return true;
                })
             << total("edtKZA511", "nf_issret", "Vr.ISSQN Retido", 7470).checkedBy([](RecordMachine& m) {
                    m.setValue("collect", m.money("nf_iss") - m.money("nf_issret"));
                    m.show("edtKZA512");
                    return true;
                });

    s.shown = {
        shownText("edtKZA190", "usr_cnpj", 20, {1200, 660, 1650, 285}).labelled("CNPJ/CPF", {90, 660, 1080, 285}),
        shownText("edtKZA192", "usr_rsocial", 60, {2880, 660, 5400, 285}),
        ControlDesc("cmbKZA342", "cpt_ano").comboFilledBy(FillCompetenceYears).shownOnly().at({8400, 660, 810, 285}),
        ControlDesc("cmbKZA343", "cpt_mes").comboFilledBy(FillCompetenceMonths).shownOnly().at({9240, 660, 600, 285}),
        numberField("edtKZA450", "nf_num", "000000;-00000", 6, {3060, 990, 780, 285}).shownOnly().labelled("N/N.Fiscal", {2220, 990, 810, 285}),
        ControlDesc("cmbKZA464", "nf_canc").combo(YesNoList()).shownOnly().at({6300, 990, 690, 285}).labelled("Cancelada?", {5280, 990, 990, 285}),
        ControlDesc("dynKZA165", "tdf_cod").comboFilledBy(fillDocumentTypes).shownOnly().at({8400, 990, 2670, 285}).labelled("Tipo Doc.Fiscal", {7080, 990, 1290, 285}),
        shownText("edtKZA463", "nf_inscr", 15, {4095, 1320, 1275, 285}).labelled("I.Mun.", {3345, 1320, 720, 285}),
        shownText("edtKZA454", "nf_rsocial", 60, {1200, 1650, 5400, 285}).labelled("R.Social/Nome", {90, 1650, 1080, 285}),
        numberField("edtKZA461", "nf_cep", "00000-000;-0000-000", 9, {7230, 1650, 1050, 285}).shownOnly().labelled("CEP", {6690, 1650, 510, 285}),
        shownText("edtKZA453", "nf_ie", 20, {8910, 1650, 1650, 285}).labelled("I.E.", {8400, 1650, 480, 285}),
        shownText("edtKZA455", "nf_end", 60, {1200, 1980, 5400, 285}).labelled("Endereço", {90, 1980, 1080, 285}),
        // "Número" is wider at the window's font than the room before its box: the box gives way.
        textField("edtKZA456", "nf_numero", 6, {7290, 1980, 720, 285}, false).shownOnly().labelled("Número", {6660, 1980, 570, 285}),
        shownText("edtKZA457", "nf_compl", 10, {9240, 1980, 1320, 285}).labelled("Complemento", {8100, 1980, 1110, 285}),
        shownText("edtKZA458", "nf_bai", 40, {1200, 2310, 3600, 285}).labelled("Bairro", {90, 2310, 1080, 285}),
        shownText("edtKZA459", "nf_cid", 40, {5520, 2310, 3300, 285}).labelled("Cidade", {4920, 2310, 570, 285}),
        ControlDesc("cmbKZA460", "nf_est").combo(UfList()).shownOnly().at({9660, 2310, 780, 285}).labelled("Estado", {8880, 2310, 750, 285}),
        numberField("edtKZA462", "nf_fone", "####-###0;-###-###0", 9, {1200, 2640, 1050, 285}).shownOnly().labelled("Fone/Fax", {90, 2640, 1080, 285}),
        // On two lines: on one it runs into "(%)" at the window's font.
        shownText("edtKZA473", "nf_item1", 5, {90, 3630, 1110, 285}).labelled("Atividades\nPrincipais", {90, 3225, 1110, 390}).labelIn(Heading),
        shownText("edtKZA474", "nf_item2", 5, {90, 4620, 1110, 285}),
        shownText("edtKZA475", "nf_item3", 5, {90, 5610, 1110, 285}),
        moneyField("edtKZA494", "tax1", {5085, 3630, 1320, 285}).shownOnly().labelled("Vr.Imposto", {5085, 3300, 1320, 285}).labelIn(Heading),
        moneyField("edtKZA495", "tax2", {5085, 4620, 1320, 285}).shownOnly(),
        moneyField("edtKZA496", "tax3", {5085, 5610, 1320, 285}).shownOnly(),
        shownText("edtKZA500", "nf_cidn1", 60, {7230, 3630, 3840, 945}).severalLines(),
        shownText("edtKZA501", "nf_cidn2", 60, {7230, 4620, 3840, 945}).severalLines(),
        shownText("edtKZA502", "nf_cidn3", 60, {7230, 5610, 3840, 945}).severalLines(),
        // A little to the right, clear of "Vr.ISSQN Retido", which fills its box at the window's font.
        moneyField("edtKZA512", "collect", {8700, 6930, 1215, 285}).shownOnly().inRed().labelled("Vr.ISSQN Recolher", {8760, 6660, 1215, 255}),
    };
    s.buttons = {
        {"kzBtn78", "...", {2880, 1320, 330, 285}, takerSearch, "edtKZA452"},
        {"Pescidade1", "Pesquisar", {7230, 3960, 1035, 315}, [](RecordMachine& m) { citySearch(m, 1, "edtKZA497"); }, "edtKZA497"},
        {"Pescidade2", "Pesquisar", {7230, 4950, 1035, 315}, [](RecordMachine& m) { citySearch(m, 2, "edtKZA498"); }, "edtKZA498"},
        {"Pescidade3", "Pesquisar", {7230, 5940, 1035, 315}, [](RecordMachine& m) { citySearch(m, 3, "edtKZA499"); }, "edtKZA499"},
    };
    s.focusList = {"edtKZA451", "edtKZA452", "cmbKZA466", "cmbKZA513", "edtKZA467", "edtKZA468", "edtKZA469",
                   "edtKZA470", "edtKZA471", "edtKZA472", "edtKZA482", "edtKZA485", "edtKZA488", "edtKZA491"};

    s.keyRead = {"T00382",
                 QStringLiteral(" SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_dat, nf_imp, nf_impret, nf_issret, ") +
                     "  nf_val, nf_valtrib, nf_iss, nf_canc, nf_val1, nf_val2, nf_val3, nf_ativ1, nf_ativ2, " +
                     "  nf_ativ3, nf_desc1, nf_desc2, nf_desc3, nf_aliq1, nf_aliq2, nf_aliq3, nf_num, tdf_cod, " +
                     "  nf_dia, nf_cnpj, nf_ie, nf_rsocial, nf_end, nf_numero, nf_compl, nf_bai, nf_cid, " +
                     "  nf_est, nf_cep, nf_fone, nf_inscr, nf_fat1n, nf_fat1d, nf_fat1v, nf_fat2n, nf_fat2d, " +
                     "  nf_fat2v, nf_item1, nf_item2, nf_item3, nf_qtd1, nf_qtd2, nf_qtd3, nf_vun1, nf_vun2, " +
                     "  nf_vun3, nf_cid1, nf_cid2, nf_cid3, nf_cidn1, nf_cidn2, nf_cidn3, nf_locr1, nf_locr2, " +
                     "  nf_locr3, nf_benef, nf_ded, nf_inss, nf_irrf, nf_csll FROM DECTRN07 WHERE prf_cod " +
                     "  = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND nf_ctr = ?  FOR UPDATE " + "  OF DECTRN07 ",
                 Key, Columns};
    s.constants = {{"T00383", " SELECT prf_nom FROM ADMTRN01 WHERE prf_cod = ?  ", {"prf_cod"}, {"prf_nom"}},
                   {"T00384", " SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  ", {"prf_cod", "usr_cnpj"},
                    {"usr_rsocial"}},
                   {"T00385", " SELECT cpt_fech FROM DECTRN05 WHERE prf_cod = ? AND cpt_ano = ? AND cpt_mes = ?  ",
                    {"prf_cod", "cpt_ano", "cpt_mes"}, {"cpt_fech"}}};
    s.lookups = {T00386, T003811};
    s.navigation = {"T00387",
                    " SELECT " + Columns.join(", ") + " FROM DECTRN07 WHERE " + KeyWhere +
                        " ORDER BY prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr ",
                    Key, Columns};
    QStringList marks;
    for (int i = 0; i < Columns.size(); ++i) marks << "?";
    s.insert = {"T00388", " INSERT INTO DECTRN07 (" + Columns.join(", ") + ") VALUES (" + marks.join(", ") + ") ", Columns, {}};
    const QStringList nonKey = Columns.mid(5);
    s.update = {"T00389", " UPDATE DECTRN07 SET " + nonKey.join("=?, ") + "=? WHERE " + KeyWhere + " ", nonKey + Key, {}};
    s.remove = {"T003810", " DELETE FROM DECTRN07 WHERE " + KeyWhere + " ", Key, {}};

    // Whatever way the window came to control number 0, no row is written on it.
    s.rules << Rule{[](const RecordMachine& m) { return m.longValue("nf_ctr") == 0; }, NoControlNumber};
    for (int i = 1; i <= 3; ++i)
        s.rules << Rule{[i](const RecordMachine& m) { return placeMissing(m, i); },
                        QString("ITEM (%1) - Obrigatório informar o local da prestação de serviços!").arg(i)};
    s.rules << Rule{[](const RecordMachine& m) { return simplesItem(m, 1) || simplesItem(m, 2) || simplesItem(m, 3); },
                    QStringLiteral("Contribuinte com CPF não pode gerar nota com Item do SIMPLES NACIONAL")};

    s.hooks.rowLoaded = rowLoaded;
    s.hooks.keyRefused = keyRefused;
    s.hooks.deleteRefused = [](RecordMachine& m) {
        if (rightTrimmed(m.text("cpt_fech")) != "SIM") return false;
        m.message(QStringLiteral("Mês fechado! - Exclusão não permitida!"), mb::Exclamation);
        return true;
    };
    // The print flow follows a write that went through, never a delete or a failed write.
    s.hooks.afterWrite = [](RecordMachine& m, bool written) { m.setValue("written", int16_t(written ? 1 : 0)); };
    s.hooks.afterCommit = [](RecordMachine& m) {  // U17122
        if (m.shortValue("written") == 0) return;
        m.setValue("written", int16_t(0));
        // The invoice was written from values read and checked: its print goes on whatever a box
        // holds now.
        static_cast<void>(m.readBack());
        printHandOff(m);
        m.setValue("printed_after_write", int16_t(1));
        if (m.shortValue("handoff_done") == 0) m.display();
    };
    s.hooks.report = report;

    s.form.width = 11160;
    s.form.bottomBar = 7320;
    s.form.statusLeft = 8880;
    s.form.f4Left = 3060;
    s.form.programLabelLeft = 7800;
    s.form.userLabel = {6900, 60, 720, 330};
    s.form.userBox = {7680, 60, 900, 330};
    // A frame around each bill's heads and fields, and one over the totals.
    s.form.shapes = {{"Rect20", {3945, 2640, 3660, 660}}, {"Rect70", {7635, 2640, 3480, 660}}, {"Rect71", {45, 6600, 11070, 690}}};
    return s;
}

}  // namespace

const RecordDesc& TDECTRN07::Desc() {
    static const RecordDesc desc = makeDesc();
    return desc;
}

int16_t TDECTRN07::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int32_t nf_ctr, const QString& access) {
    return RecordWindow::open(Desc(), prf_cod, access, [=](RecordMachine& m) {
        m.setValue("prf_cod", prf_cod);
        m.setValue("usr_cnpj", usr_cnpj);
        m.setValue("cpt_ano", cpt_ano);
        m.setValue("cpt_mes", cpt_mes);
        m.setValue("nf_ctr", nf_ctr);
    });
}

KZ_REGISTER(menutargets::InvoiceWindow, QStringLiteral("TDECTRN07"), &TDECTRN07::KZObjDsp);
