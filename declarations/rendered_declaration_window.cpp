// Holds TDECTRN02 and TDECTRN09.
#include "declarations/rendered_declaration_window.h"
#include "declarations/typed_search_targets.h"

#include "declarations/cnpj_cpf_entry.h"
#include "declarations/item_formulas.h"
#include "declarations/panel_targets.h"
#include "declarations/rule_procedures.h"
#include "declarations/rendered_declaration_search.h"
#include "forms/form_lists.h"
#include "registers/register_lookups.h"
#include "registers/service_taker_register.h"
#include "runtime/core/kz_registry.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_yearlist.h"
#include "searches/search_targets.h"

using namespace kz;

namespace {

using itemdecl::itemTax;

// The yes/no columns are declared Fixed with width 3, so their text is right-trimmed before it is
// compared with these. Several chains test both values one after the other, and a blank then
// matches neither and leaves the target value as it was.
const QString SIM = QStringLiteral("SIM");
const QString NAO = QStringLiteral("NAO");
// Name of a value kept in the record machine, not a column of either table: makeDesc lists it
// among the extras, and warnOnce reads and writes it.
const QString LastWarning = QStringLiteral("kz_lastwarning");

// What sets the two windows apart: names of the table, the columns and the controls, cursor ids
// and texts, and the conjugated form's own rules.
struct Config {
    const char* object;
    const char* caption;
    const char* program;
    const char* table;
    const char* dateTitle;
    const char* p;    // the columns' prefix: "spu_" or "spu1_"
    const char* key;  // "cfc_ctr" or "cfc1_ctr"
    const char* nf;   // "cfc_nf" or "cfc1_nf"
    // Chooses the statement set, the column order, the form lookup and the write hooks. It also
    // guards the reads of cfc1_canc, a value that makeDesc declares for the conjugated window
    // alone.
    bool conjugated;
    int height;  // the client area, twips
    // Controls: the key, the day, the issue date, the withheld flag, the three item values and
    // cities, the four totals (value, taxable, tax, benefits), withheld, to pay, the item taxes,
    // codes, rates, activities and city names, and "N/NF".
    const char* cKey;
    const char* cDay;
    const char* cDte;
    const char* cImpret;
    // Item arrays count from 0 while the column suffixes run from 1 to 3: item n is drawn by
    // cVal[n - 1] and stored in the column ending in val and n.
    const char* cVal[3];
    const char* cCid[3];
    // Addressed by position: itemValueCheck redraws 0 and 2, documentValueCheck redraws 1, and 3
    // is used just for placing the benefits field.
    const char* cTotals[4];
    const char* cIssret;
    const char* cIssrec;
    const char* cIss[3];
    const char* cItem[3];
    const char* cAliq[3];
    const char* cAtiv[3];
    const char* cCidn[3];
    const char* cNf;
    // The number travels by reference: the field's current number goes in, and whatever the list
    // leaves there is written back to the key.
    int16_t (*formList)(const QString&, const QString&, int32_t&);  // F4 in the key
    const char* selectListName;  // "Selecionar"
    const char* typedName;       // "Notas Digitadas"
};

// Filled by position. Nearly all members are plain character pointers, so two neighbours swapped
// here still compile and bind the wrong control or column; a member added to Config has to be
// added at the same place in both constants. The handlers built by makeDesc keep a pointer to this
// object, which therefore needs static storage.
const Config C02{"TDECTRN02", "Declaração/Prestação de Serviços", "TdecTrn02", "DECTRN02", "decTrn02", "spu_",
                 "cfc_ctr", "cfc_nf", false, 6810,
                 "edtKZA345", "edtKZA346", "edtKZA348", "cmbKZA350",
                 {"edtKZA360", "edtKZA361", "edtKZA362"}, {"edtKZA366", "edtKZA367", "edtKZA368"},
                 {"edtKZA375", "edtKZA376", "edtKZA377", "edtKZA378"}, "edtKZA379", "edtKZA380",
                 {"edtKZA363", "edtKZA364", "edtKZA365"}, {"edtKZA351", "edtKZA352", "edtKZA353"},
                 {"edtKZA357", "edtKZA358", "edtKZA359"}, {"edtKZA354", "edtKZA355", "edtKZA356"},
                 {"edtKZA369", "edtKZA370", "edtKZA371"}, "edtKZA349",
                 &WKZ01E2::KZObjDsp, "WKZ00U4", "WDECWKP09"};

// Control numbers follow this window's own sequence: the rates (536 to 538) come before the
// activities (539 to 541), the reverse of C02. One window's names cannot be derived from the
// other's by adding an offset.
const Config C09{"TDECTRN09", "Declaração/Prestação de Serviços - NF Conjugada", "TdecTrn09", "DECTRN09", "decTrn09",
                 "spu1_", "cfc1_ctr", "cfc1_nf", true, 7470,
                 "edtKZA526", "edtKZA528", "edtKZA530", "cmbKZA532",
                 {"edtKZA542", "edtKZA543", "edtKZA544"}, {"edtKZA548", "edtKZA549", "edtKZA550"},
                 {"edtKZA557", "edtKZA558", "edtKZA559", "edtKZA560"}, "edtKZA561", "edtKZA562",
                 {"edtKZA545", "edtKZA546", "edtKZA547"}, {"edtKZA533", "edtKZA534", "edtKZA535"},
                 {"edtKZA536", "edtKZA537", "edtKZA538"}, {"edtKZA539", "edtKZA540", "edtKZA541"},
                 {"edtKZA551", "edtKZA552", "edtKZA553"}, "edtKZA531",
                 &WKZ01G2::KZObjDsp, "WKZ0134", "WDECWKP11"};

// ---- statements, verbatim ---------------------------------------------------------------------------

const QString T00312 =
    " SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dat, spu_impret, spu_issret,   spu_val, spu_valtrib, "
    "spu_iss, spu_dte, out_cnpj, spu_dia, spu_item1, spu_item2,   spu_item3, spu_ativ1, spu_ativ2, spu_ativ3, "
    "spu_aliq1, spu_aliq2, spu_aliq3, spu_val1,   spu_val2, spu_val3, spu_cid1, spu_cid2, spu_cid3, spu_cidn1, "
    "spu_cidn2, spu_cidn3,   spu_locr1, spu_locr2, spu_locr3, spu_benef, spu_ded, spu_obs FROM DECTRN02 WHERE   "
    "prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND cfc_ctr = ?  FOR   UPDATE OF DECTRN02 ";
// Used for moving between records. The first four key columns are matched exactly and the number
// by >=, so with the ordering the first row is the given number or the next higher one of the same
// taxpayer and month.
const QString T00318 =
    " SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dat, spu_impret, spu_issret,   spu_val, spu_valtrib, "
    "spu_iss, spu_dte, out_cnpj, spu_dia, spu_item1, spu_item2,   spu_item3, spu_ativ1, spu_ativ2, spu_ativ3, "
    "spu_aliq1, spu_aliq2, spu_aliq3, spu_val1,   spu_val2, spu_val3, spu_cid1, spu_cid2, spu_cid3, spu_cidn1, "
    "spu_cidn2, spu_cidn3,   spu_locr1, spu_locr2, spu_locr3, spu_benef, spu_ded, spu_obs FROM DECTRN02 WHERE   "
    "prf_cod = ? and usr_cnpj = ? and cpt_ano = ? and cpt_mes = ? and cfc_ctr >= ? ORDER   BY prf_cod, usr_cnpj, "
    "cpt_ano, cpt_mes, cfc_ctr  ";
// The 38 columns stand in the order of the list named "all" in makeDesc, which supplies the
// parameters. A column moved here must move there too, or values land in the wrong column.
const QString T00319 =
    " INSERT INTO DECTRN02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_dat, spu_impret,   spu_issret, spu_val, "
    "spu_valtrib, spu_iss, spu_dte, out_cnpj, spu_dia, spu_item1,   spu_item2, spu_item3, spu_ativ1, spu_ativ2, "
    "spu_ativ3, spu_aliq1, spu_aliq2, spu_aliq3,   spu_val1, spu_val2, spu_val3, spu_cid1, spu_cid2, spu_cid3, "
    "spu_cidn1, spu_cidn2,   spu_cidn3, spu_locr1, spu_locr2, spu_locr3, spu_benef, spu_ded, spu_obs) VALUES   (?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,   ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ";
// The 33 non-key columns come first and the five key columns last, in the WHERE clause. That is
// why makeDesc passes nonKey + key5 and not the table order.
const QString T003110 =
    " UPDATE DECTRN02 SET spu_dat=?, spu_impret=?, spu_issret=?, spu_val=?, spu_valtrib=?,   spu_iss=?, spu_dte=?, "
    "out_cnpj=?, spu_dia=?, spu_item1=?, spu_item2=?, spu_item3=?,   spu_ativ1=?, spu_ativ2=?, spu_ativ3=?, "
    "spu_aliq1=?, spu_aliq2=?, spu_aliq3=?, spu_val1=?,   spu_val2=?, spu_val3=?, spu_cid1=?, spu_cid2=?, "
    "spu_cid3=?, spu_cidn1=?, spu_cidn2=?,   spu_cidn3=?, spu_locr1=?, spu_locr2=?, spu_locr3=?, spu_benef=?, "
    "spu_ded=?, spu_obs=?    WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND cfc_ctr = ? ";
const QString T003111 =
    " DELETE FROM DECTRN02  WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes   = ? AND cfc_ctr = ? ";

// The column order differs from DECTRN02: the withheld flag stands before the date, benefits and
// deductions follow the withheld tax, and the rates precede the activities. makeDesc rebuilds this
// order in its conjugated branches.
const QString T00402 =
    " SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc1_ctr, spu1_impret, spu1_dat, spu1_issret,   spu1_benef, "
    "spu1_ded, spu1_val, spu1_valtrib, spu1_iss, spu1_dte, out_cnpj, spu1_dia,   spu1_item1, spu1_item2, spu1_item3, "
    "spu1_aliq1, spu1_aliq2, spu1_aliq3, spu1_ativ1,   spu1_ativ2, spu1_ativ3, spu1_val1, spu1_val2, spu1_val3, "
    "spu1_cid1, spu1_cid2, spu1_cid3,   spu1_cidn1, spu1_cidn2, spu1_cidn3, spu1_locr1, spu1_locr2, spu1_locr3, "
    "spu1_obs   FROM DECTRN09 WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ?   AND cfc1_ctr = ?  "
    "FOR UPDATE OF DECTRN09 ";
const QString T00409 =
    " SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc1_ctr, spu1_impret, spu1_dat, spu1_issret,   spu1_benef, "
    "spu1_ded, spu1_val, spu1_valtrib, spu1_iss, spu1_dte, out_cnpj, spu1_dia,   spu1_item1, spu1_item2, spu1_item3, "
    "spu1_aliq1, spu1_aliq2, spu1_aliq3, spu1_ativ1,   spu1_ativ2, spu1_ativ3, spu1_val1, spu1_val2, spu1_val3, "
    "spu1_cid1, spu1_cid2, spu1_cid3,   spu1_cidn1, spu1_cidn2, spu1_cidn3, spu1_locr1, spu1_locr2, spu1_locr3, "
    "spu1_obs   FROM DECTRN09 WHERE prf_cod = ? and usr_cnpj = ? and cpt_ano = ? and cpt_mes = ?   and cfc1_ctr >= ? "
    "ORDER BY prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc1_ctr  ";
// Takes its parameters in the same order as the select list of T00402, again 38 values, since both
// use the one list made from the column descriptions.
const QString T004010 =
    " INSERT INTO DECTRN09 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc1_ctr, spu1_impret,   spu1_dat, spu1_issret, "
    "spu1_benef, spu1_ded, spu1_val, spu1_valtrib, spu1_iss, spu1_dte,   out_cnpj, spu1_dia, spu1_item1, spu1_item2, "
    "spu1_item3, spu1_aliq1, spu1_aliq2,   spu1_aliq3, spu1_ativ1, spu1_ativ2, spu1_ativ3, spu1_val1, spu1_val2, "
    "spu1_val3,   spu1_cid1, spu1_cid2, spu1_cid3, spu1_cidn1, spu1_cidn2, spu1_cidn3, spu1_locr1,   spu1_locr2, "
    "spu1_locr3, spu1_obs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,   ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ";
const QString T004011 =
    " UPDATE DECTRN09 SET spu1_impret=?, spu1_dat=?, spu1_issret=?, spu1_benef=?, spu1_ded=?,   spu1_val=?, "
    "spu1_valtrib=?, spu1_iss=?, spu1_dte=?, out_cnpj=?, spu1_dia=?, spu1_item1=?,   spu1_item2=?, spu1_item3=?, "
    "spu1_aliq1=?, spu1_aliq2=?, spu1_aliq3=?, spu1_ativ1=?,   spu1_ativ2=?, spu1_ativ3=?, spu1_val1=?, spu1_val2=?, "
    "spu1_val3=?, spu1_cid1=?,   spu1_cid2=?, spu1_cid3=?, spu1_cidn1=?, spu1_cidn2=?, spu1_cidn3=?, spu1_locr1=?,   "
    "spu1_locr2=?, spu1_locr3=?, spu1_obs=?  WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano   = ? AND cpt_mes = ? "
    "AND cfc1_ctr = ? ";
const QString T004012 =
    " DELETE FROM DECTRN09  WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes   = ? AND cfc1_ctr = ? ";
// The form row is found by municipality code, taxpayer and number, with no competence in the key.
// Its five parameters are bound by hand in writeFormBack, in the order of the question marks.
const QString T004013 =
    " UPDATE FRMTRN04 SET cfc1_canc=?, tdf_cod=?  WHERE prf_cod = ? AND usr_cnpj = ? AND   cfc1_ctr = ? ";

// Such a description names the cursor, its text, the record values bound to the question marks and
// the record values that receive the columns, so lookups need no binding code of their own.
const StatementDesc T00314{"T00314", " SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  ",
                           {"prf_cod", "usr_cnpj"}, {"usr_rsocial"}};
const StatementDesc T00315{"T00315", " SELECT out_rsocial FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj = ?  ",
                           {"prf_cod", "out_cnpj"}, {"out_rsocial"}};
// The taxpayer is not part of this key: closing a month closes it for all taxpayers under the same
// prf_cod.
const StatementDesc T00316{"T00316", " SELECT cpt_fech FROM DECTRN05 WHERE prf_cod = ? AND cpt_ano = ? AND cpt_mes = ?  ",
                           {"prf_cod", "cpt_ano", "cpt_mes"}, {"cpt_fech"}};
// No competence is asked for here, so a form already declared in another month is still found.
// afterControlNumber tells the user about that case through PDECPRC09.
const StatementDesc T00317{"T00317",
                           " SELECT tdf_cod, cfc_nf FROM FRMTRN02 WHERE prf_cod = ? AND usr_cnpj = ? AND cfc_ctr   = ?  ",
                           {"prf_cod", "usr_cnpj", "cfc_ctr"}, {"tdf_cod", "cfc_nf"}};
// Same query as T00314 under the conjugated window's cursor id. Its parts are copied during static
// initialisation, which runs from top to bottom within a source file, so the source description
// has to stay above this line.
const StatementDesc T00404{"T00404", T00314.sql, T00314.params, T00314.columns};
const StatementDesc T00405{"T00405", T00315.sql, T00315.params, T00315.columns};
const StatementDesc T00406{"T00406", T00316.sql, T00316.params, T00316.columns};
// Reads for update because writeFormBack later changes this same row. The tdf_cod read here does
// not last: both callers of the lookup set it to 2 afterwards.
const StatementDesc T00407{"T00407",
                           " SELECT cfc1_canc, tdf_cod, cfc1_nf FROM FRMTRN04 WHERE prf_cod = ? AND usr_cnpj =   ? AND "
                           "cfc1_ctr = ?  FOR UPDATE OF FRMTRN04 ",
                           {"prf_cod", "usr_cnpj", "cfc1_ctr"}, {"cfc1_canc", "tdf_cod", "cfc1_nf"}};
const StatementDesc T00408{"T00408", " SELECT tdf_nom FROM CADTRN03 WHERE tdf_cod = ?  ", {"tdf_cod"}, {"tdf_nom"}};

// ---- helpers ---------------------------------------------------------------------------------------------

QString col(const Config& c, const char* suffix) { return QLatin1String(c.p) + QLatin1String(suffix); }
// Example: for C09, the suffix "val" and item 2 give "spu1_val2"; for C02 the same call gives
// "spu_val2".
QString col(const Config& c, const char* suffix, int n) { return col(c, suffix) + QString::number(n); }

// An empty flag, or anything other than SIM, counts as open. The function doubles as a confirm
// rule in makeDesc, where true means that the write is refused.
bool closedMonth(const RecordMachine& m) { return rightTrimmed(m.text("cpt_fech")) == SIM; }

// The lock of the entry fields beside the access lock: a closed month locks them, an open one
// frees them (for a new record or the administrator, by the access lock).
LockRule monthLock(const RecordMachine& m) {
    // A flag that is neither SIM nor NAO, for example one still empty, gives Keep, so this rule
    // then asks neither for a lock nor for a release.
    const QString closed = rightTrimmed(m.text("cpt_fech"));
    if (closed == SIM) return LockRule::Lock;
    if (closed == NAO) return LockRule::Free;
    return LockRule::Keep;
}

// A rule's warning, given once for the same situation: leaving the field again unchanged does
// not repeat it, so a warning never holds the cursor in its field.
void warnOnce(RecordMachine& m, const QString& control, const QString& text, const QString& situation) {
    // Control, text and situation are joined with null characters, which keeps the three parts
    // distinct within one stored string. A change in any of them makes a new warning.
    const QString warning = control + QChar(0) + text + QChar(0) + situation;
    if (m.text(LastWarning) == warning) return;
    m.setValue(LastWarning, warning);
    m.message(text, mb::Information);
    m.view().focusFirstAvailable({control});
}

// Identifies the record for warnOnce: number 15 of taxpayer X gives "15/X". The month is left out
// because it does not change while the window is open.
QString situation(const RecordMachine& m, const Config& c) {
    return QString::number(m.longValue(QLatin1String(c.key))) + QLatin1Char('/') + rightTrimmed(m.text("usr_cnpj"));
}

// Common settings of the amount fields. Position, label, lock and checks are added by the caller
// on the returned copy.
ControlDesc money(const char* control, const QString& value) {
    ControlDesc s(QLatin1String(control), value);
    s.kind = ControlKind::Money;
    s.maxLength = 14;
    s.rightAligned = s.selectAll = s.calculator = true;
    return s;
}

// LoadAndCompute without the copy, the field locks and the display, which the frame does: the
// form's data, the taker's name, the dates and the tax formulas.
void computeRecord(RecordMachine& m, const Config& c) {
    // Runs when a row has been loaded. The item taxes, the tax to pay, the document type and the
    // form's number are extras and not columns of the row, so they start from zero here and are
    // then looked up or calculated. The order matters: the lookups supply the cancelled flag, the
    // flag decides the totals, and the totals feed the withheld tax and the tax to pay.
    const auto v = [&](const char* s) { return col(c, s); };
    for (int n = 1; n <= 3; ++n) m.setValue(col(c, "iss", n), Money());
    m.setValue(v("issrec"), Money());
    m.setValue("tdf_cod", int16_t(0));
    m.setValue(QLatin1String(c.nf), int32_t(0));
    // A new declaration whose form has no cancelled flag yet counts as not cancelled; in other
    // modes an empty flag stays empty. Benefits and deductions are cleared for a cancelled form
    // before the totals are set below.
    if (c.conjugated) {
        m.setValue("cfc1_canc", QString());
        m.lookup(T00407);
        if (m.mode() == QLatin1String("INS") && rightTrimmed(m.text("cfc1_canc")).isEmpty()) m.setValue("cfc1_canc", NAO);
        if (rightTrimmed(m.text("cfc1_canc")) == SIM) {
            m.setValue(v("benef"), Money());
            m.setValue(v("ded"), Money());
        }
        // Replaces whatever type T00407 read. writeFormBack stores this 2 in the form row after a
        // successful write or delete.
        m.setValue("tdf_cod", int16_t(2));
    } else {
        m.lookup(T00317);
    }
    // The default has to be in place before the withheld tax is worked out below, where a blank
    // flag matches neither SIM nor NAO.
    if (rightTrimmed(m.text(v("impret"))).isEmpty()) m.setValue(v("impret"), NAO);
    m.setValue("out_rsocial", QString());
    m.lookup(c.conjugated ? T00405 : T00315);
    // The stored date is rebuilt from month and day: 2024, 3 and 15 give 15 March 2024. A day of 0
    // leaves the date as it was read, and a combination that fromYmd cannot build gives an empty
    // date.
    const int16_t day = m.shortValue(v("dia"));
    if (day > 0)
        m.setValue(v("dat"), Date::fromYmd(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), day).value_or(Date()));
    // Has to follow the rebuilding of the declaration date, which is what an empty issue date
    // takes over.
    if (m.date(v("dte")).isEmpty()) m.setValue(v("dte"), m.date(v("dat")));
    // Both totals are built from the items and not from the stored columns. Item values of 100, 50
    // and 0 with taxes of 5, 1 and 0 give a document value of 150 and a total tax of 6.
    Money sum, tax;
    for (int n = 1; n <= 3; ++n) {
        m.setValue(col(c, "iss", n), itemTax(m.money(col(c, "val", n)), m.money(col(c, "aliq", n))));
        sum += m.money(col(c, "val", n));
        tax += m.money(col(c, "iss", n));
    }
    // The plain window has no cancelled flag, so NAO stands in for it and the sums are taken. In
    // the conjugated window an empty flag matches neither branch and the totals stay as they were
    // read.
    const QString canc = c.conjugated ? rightTrimmed(m.text("cfc1_canc")) : NAO;
    if (canc == SIM) {
        m.setValue(v("val"), Money());
        m.setValue(v("valtrib"), Money());
        m.setValue(v("iss"), Money());
    } else if (canc == NAO) {
        m.setValue(v("val"), sum);
        m.setValue(v("valtrib"), sum);
        m.setValue(v("iss"), tax);
    }
    // Withholding covers the whole tax or none of it. With a total tax of 6, SIM gives 6 withheld
    // and 0 to pay on the next lines, and NAO gives 0 withheld and 6 to pay.
    const QString impret = rightTrimmed(m.text(v("impret")));
    if (impret == SIM) m.setValue(v("issret"), m.money(v("iss")));
    else if (impret == NAO || canc == SIM) m.setValue(v("issret"), Money());
    m.setValue(v("issrec"), m.money(v("iss")) - m.money(v("issret")));
}

// ---- field checks -------------------------------------------------------------------------------------

// The form the control number names: the plain form of the taxpayer (read without a lock), or
// the conjugated form (read for update: the write puts its flags back) with document type 2.
bool formRefused(RecordMachine& m, const Config& c) {
    // Returning true means that the number is refused. In both branches a status of 0 from the
    // lookup is the condition for going on.
    const QString key = QLatin1String(c.cKey);
    // Gives the message, marks the key as refused and returns true, so that a caller can report
    // and leave in one statement.
    const auto refuse = [&](const QString& text) {
        m.message(text, mb::Exclamation);
        m.refuse(key);
        m.setNextToValidate(1);
        return true;
    };
    if (!c.conjugated) {
        // Cleared before the lookup that supplies them, so the type and number shown below belong
        // to this form and not to the previous one.
        m.setValue("tdf_cod", int16_t(0));
        m.setValue("cfc_nf", int32_t(0));
        if (m.lookup(T00317) != 0) return refuse(QStringLiteral("Não existe Formulários/Controle Contribuinte"));
        m.show("dynKZA165");
        m.show(QLatin1String(c.cNf));
        return false;
    }
    // The status is kept because two failures are told apart: 103 is reported as a record in use,
    // and any other non-zero value as a form that does not exist.
    const int16_t status = m.lookup(T00407);
    if (status == 103) {
        m.message(QStringLiteral("O registro esta sendo utilizado"), mb::Exclamation);
        m.setNextToValidate(1);
        return true;
    }
    if (status != 0) return refuse(QStringLiteral("Não existe Formulários/NF Conjugada"));
    // Repeats the defaults of computeRecord for a number typed by the user. The two places have to
    // agree, or a new record and a loaded one would treat a cancelled form differently.
    if (m.mode() == QLatin1String("INS") && rightTrimmed(m.text("cfc1_canc")).isEmpty()) m.setValue("cfc1_canc", NAO);
    if (rightTrimmed(m.text("cfc1_canc")) == SIM) {
        m.setValue("spu1_benef", Money());
        m.setValue("spu1_ded", Money());
    }
    // Must come before T00408, which takes tdf_cod as its parameter to read the name of the
    // document type.
    m.setValue("tdf_cod", int16_t(2));
    if (m.lookup(T00408) != 0) return refuse(QStringLiteral("Não existe Cadastros/Tipos de Doc.Fiscal"));
    // The whole window is redrawn, not just two controls as for the plain form, because the
    // cancelled flag and the cleared amounts may have changed too.
    m.display();
    return false;
}

// After the control number: a form declared in another competence, a no-movement declaration
// of the month, then the taxpayer's first three activities into the items.
void afterControlNumber(RecordMachine& m, const Config& c) {
    // Runs after the key field. Both warnings are information and refuse nothing, so the user can
    // go on with the number. The procedures are called inside callProcedure and hand their results
    // out through variables captured by reference.
    const QString prf = m.text("prf_cod"), usr = m.text("usr_cnpj");
    const int16_t ano = m.shortValue("cpt_ano"), mes = m.shortValue("cpt_mes");
    bool noMovement = false;
    m.callProcedure([&] {
        if (!c.conjugated) {
            int16_t found = 0;
            PDECPRC09(prf, m.longValue(QLatin1String(c.key)), ano, mes, found);
            if (found == 1)
                warnOnce(m, QLatin1String(c.cKey), QStringLiteral("Este formulário já foi lançado em outra competência!"),
                         situation(m, c));
        }
        int16_t found = 0;
        // The month is passed as the date of its first day: 2024 and 3 become 1 March 2024.
        PDECPRC06(prf, usr, Date::fromYmd(ano, mes, 1).value_or(Date()), found);
        if (found == 1) {
            noMovement = true;
            warnOnce(m, QLatin1String(c.cKey), QStringLiteral("Há uma declaração de NÃO MOVIMENTO neste mês!"),
                     situation(m, c));
        }
    });
    // The conjugated window leaves the activities alone in a month declared without movement.
    if (!(c.conjugated && noMovement)) {
        // Filled by reference and indexed from 0, while the columns count from 1.
        QString code[3], name[3], origin[3];
        Money rate[3];
        m.callProcedure([&] {
            PDECPRC28A(prf, usr, code[0], code[1], code[2], name[0], name[1], name[2], rate[0], rate[1], rate[2],
                       origin[0], origin[1], origin[2]);
        });
        // All three items are written, so a slot that comes back empty blanks that item's code and
        // name. The origin goes into the locr column, and NAO there is what later makes the item's
        // city mandatory in placeOfServiceNotice and in the confirm rules.
        for (int n = 1; n <= 3; ++n) {
            m.setValue(col(c, "item", n), code[n - 1]);
            m.setValue(col(c, "ativ", n), name[n - 1]);
            m.setValue(col(c, "aliq", n), rate[n - 1]);
            m.setValue(col(c, "locr", n), origin[n - 1]);
        }
    }
    m.display();
}

bool takerCheck(RecordMachine& m) {
    // A closed month takes no declaration: its fields are locked, and going on from the key is
    // refused here, before anything else is asked.
    if (closedMonth(m)) {
        // Closing is tested first so that neither the lookup nor the procedure below runs for a
        // month that cannot be changed.
        m.message(QStringLiteral("Mês fechado! - Alteração não permitida!"), mb::Exclamation);
        m.refuse("edtKZA252");
        return false;
    }
    // First try: the code as typed. When it is found, the name is the one thing to redraw and the
    // procedure below is skipped.
    if (m.lookup(T00315) == 0) {
        m.show("edtKZA254");
        return true;
    }
    // Second try: PADMPRC08A receives the code by reference and may change it. The result is put
    // back in the record and shown before the lookup, since T00315 takes out_cnpj from the record
    // and the user should see the code that was searched.
    QString code = m.text("out_cnpj");
    m.callProcedure([&] { PADMPRC08A(m.text("prf_cod"), code); });
    m.setValue("out_cnpj", code);
    m.show("edtKZA252");
    // A code left blank is refused without a lookup.
    if (!code.trimmed().isEmpty() && m.lookup(T00315) == 0) {
        m.show("edtKZA254");
        return true;
    }
    m.refuse("edtKZA252");
    return false;
}

// A day the competence month does not have is refused: stored, it would become a date of the
// next month.
bool dayCheck(RecordMachine& m, const Config& c) {
    // A day of 0 or less passes unchecked and leaves the date alone, which matches computeRecord.
    const int16_t day = m.shortValue(col(c, "dia"));
    if (day <= 0) return true;
    Date date;
    // Starts at 0, so the day counts as invalid unless the procedure sets it to 1. For February,
    // day 30 has to end in the refusal below.
    int16_t found = 0;
    PDECPRC02(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), day, date, found);
    if (found != 1) {
        m.message(QStringLiteral("Dia inválido neste mês de competência!"), mb::Information);
        m.refuse(QLatin1String(c.cDay));
        return false;
    }
    // Keeps the stored date in step with the day. The issue date check after it copies this value
    // when its own field is empty.
    m.setValue(col(c, "dat"), Date::fromYmd(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), day).value_or(Date()));
    return true;
}

// (A text that is no date was refused by the frame with "Data invalida".)
bool issueDateCheck(RecordMachine& m, const Config& c) {
    // Example: with 15 March 2024 as the declaration date, an issue date left empty becomes 15
    // March 2024. A date already given is kept, even if it lies in another month.
    if (m.date(col(c, "dte")).isEmpty()) {
        m.setValue(col(c, "dte"), m.date(col(c, "dat")));
        m.show(QLatin1String(c.cDte));
    }
    return true;
}

bool withheldCheck(RecordMachine& m, const Config& c) {
    // Blank becomes NAO so that totalTaxCheck, which compares with SIM and NAO, finds a usable
    // value.
    if (rightTrimmed(m.text(col(c, "impret"))).isEmpty()) {
        m.setValue(col(c, "impret"), NAO);
        m.show(QLatin1String(c.cImpret));
    }
    return true;
}

// The value of item n: its tax; the third one also sums the items into the document value and
// the total tax (a cancelled conjugated form keeps both at 0).
bool itemValueCheck(RecordMachine& m, const Config& c, int n) {
    // Just item n's tax is recalculated here; the taxes of the other items are taken as they stand
    // when the third one adds them up.
    m.setValue(col(c, "iss", n), itemTax(m.money(col(c, "val", n)), m.money(col(c, "aliq", n))));
    m.show(QLatin1String(c.cIss[n - 1]));
    // The third item closes the block, so its check is where the sums are made. The taxable value
    // is not touched here: documentValueCheck copies it from the document value in the next step.
    if (n == 3) {
        const QString canc = c.conjugated ? rightTrimmed(m.text("cfc1_canc")) : NAO;
        Money sum, tax;
        // Reads the taxes stored by the earlier runs of this check, including the one set a few
        // lines above for item 3.
        for (int i = 1; i <= 3; ++i) {
            sum += m.money(col(c, "val", i));
            tax += m.money(col(c, "iss", i));
        }
        if (canc == SIM) {
            m.setValue(col(c, "val"), Money());
            m.setValue(col(c, "iss"), Money());
        } else if (canc == NAO) {
            m.setValue(col(c, "val"), sum);
            m.setValue(col(c, "iss"), tax);
        }
        m.show(QLatin1String(c.cTotals[0]));
        m.show(QLatin1String(c.cTotals[2]));
    }
    return true;
}

bool cityCheck(RecordMachine& m, const Config& c, int n) {
    // Fetches the city's name for the code and stores whatever comes back. The check accepts any
    // code; whether one is required at all is decided by the locr flag in placeOfServiceNotice and
    // in the confirm rules.
    QString text;
    PCADPRC31(m.longValue(col(c, "cid", n)), text);
    m.setValue(col(c, "cidn", n), text);
    m.show(QLatin1String(c.cCid[n - 1]));
    m.show(QLatin1String(c.cCidn[n - 1]));
    return true;
}

void placeOfServiceNotice(RecordMachine& m, const Config& c, int n) {
    // A reminder only: the same condition is enforced by the confirm rules in makeDesc. The item
    // number is added to the situation, so "15/X1" and "15/X2" count as two warnings and each item
    // gets its own.
    if (rightTrimmed(m.text(col(c, "locr", n))) == NAO && m.longValue(col(c, "cid", n)) == 0)
        warnOnce(m, QLatin1String(c.cCid[n - 1]), QStringLiteral("Obrigatório informar o local da prestação de serviços!"),
                 situation(m, c) + QString::number(n));
    m.display();
}

bool documentValueCheck(RecordMachine& m, const Config& c) {
    // Copies the document value into the taxable value each time it runs, replacing an amount
    // typed there earlier. A cancelled form gets 0.
    const QString canc = c.conjugated ? rightTrimmed(m.text("cfc1_canc")) : NAO;
    if (canc == SIM) m.setValue(col(c, "valtrib"), Money());
    else if (canc == NAO) m.setValue(col(c, "valtrib"), m.money(col(c, "val")));
    m.show(QLatin1String(c.cTotals[1]));
    return true;
}

void taxableDefault(RecordMachine& m, const Config& c) {
    // Runs after documentValueCheck and acts just when the taxable value is zero. The procedure
    // changes its second argument by reference, hence the local copy that is stored back by name.
    if (m.money(col(c, "valtrib")).isZero()) {
        Money copy = m.money(col(c, "valtrib"));
        PDECPRC03(m.money(col(c, "val")), copy);
        m.setValue(col(c, "valtrib"), copy);
    }
    m.display();
}

bool totalTaxCheck(RecordMachine& m, const Config& c) {
    // Same chain as the end of computeRecord, applied to the total tax as it stands in the field,
    // which the user may have overtyped. With 6 in the field, SIM gives 6 withheld and 0 to pay,
    // and NAO gives 0 withheld and 6 to pay.
    const QString impret = rightTrimmed(m.text(col(c, "impret")));
    if (impret == SIM) m.setValue(col(c, "issret"), m.money(col(c, "iss")));
    else if (impret == NAO) m.setValue(col(c, "issret"), Money());
    else if (c.conjugated && rightTrimmed(m.text("cfc1_canc")) == SIM) m.setValue(col(c, "issret"), Money());
    m.setValue(col(c, "issrec"), m.money(col(c, "iss")) - m.money(col(c, "issret")));
    m.show(QLatin1String(c.cIssret));
    m.show(QLatin1String(c.cIssrec));
    return true;
}

// The conjugated form's flags written back after every write of the declaration.
void writeFormBack(RecordMachine& m) {
    // Called by the conjugated window's hooks after a write or a delete that succeeded. The flags
    // come from the record, where formRefused or computeRecord has already settled them.
    Stmt s(QStringLiteral("TDECTRN09"), QStringLiteral("T004013"));
    s.declare(true, T004013);
    // Parameters follow the question marks of T004013: two values to set, then the three key
    // columns. Texts are cut to the sizes declared for them in makeDesc, 3 for the flag and 20 for
    // the codes.
    s.setText(1, m.text("cfc1_canc").left(3))
        .setShort(2, m.shortValue("tdf_cod"))
        .setText(3, m.text("prf_cod").left(20))
        .setText(4, m.text("usr_cnpj").left(20))
        .setLong(5, m.longValue("cfc1_ctr"));
    s.execute();
    s.release();
}

// ---- the description --------------------------------------------------------------------------------------

RecordDesc makeDesc(const Config& c) {
    // Turns a Config into the full description from which the frame runs a window: columns,
    // statements, fields, buttons, rules and hooks. Data then moves in a fixed path: the opener
    // sets the fixed key, the user types or picks the number, formRefused checks its form, and
    // rowLoaded fills in what is calculated. The field checks keep the amounts in step while
    // typing, the rules decide on confirm, and the write hooks update the form's row.
    RecordDesc s;
    s.objectName = QLatin1String(c.object);
    s.caption = QString::fromUtf8(c.caption);
    s.programLabel = QLatin1String(c.program);
    s.table = QLatin1String(c.table);
    s.dateTitle = QLatin1String(c.dateTitle);
    const auto v = [&](const char* suffix) { return col(c, suffix); };
    const QString key = QLatin1String(c.key);

    // Columns in table order.
    const auto m12 = [&](const QString& n) { return ValueDesc{n, ValueType::Money, 12, 2}; };
    // The five key columns have to come first, because key and non-key names are separated further
    // down by position, at index 5.
    QVector<ValueDesc> cols = {{"prf_cod", ValueType::Text, 20},
                               {"usr_cnpj", ValueType::Text, 20},
                               {"cpt_ano", ValueType::Short, 4},
                               {"cpt_mes", ValueType::Short, 2},
                               {key, ValueType::Long, 8}};
    // Built once by calling the lambda on the spot. The seven groups of three give 21 columns,
    // shared by both branches below.
    const auto items = [&] {
        QVector<ValueDesc> l;
        // Appends one group for items 1 to 3, so the result runs item1, item2, item3 and then the
        // next suffix, the way the statements list them.
        const auto three = [&](const char* suffix, ValueType t, int size, int decimals = 0) {
            for (int n = 1; n <= 3; ++n) l.push_back({col(c, suffix, n), t, size, decimals});
        };
        // DECTRN09 keeps the rates before the activities and DECTRN02 after them. The order must
        // match the statements because columns and parameters are paired by position.
        if (c.conjugated) {
            three("item", ValueType::Text, 5);
            three("aliq", ValueType::Money, 5, 1);
            three("ativ", ValueType::Text, 60);
        } else {
            three("item", ValueType::Text, 5);
            three("ativ", ValueType::Text, 60);
            three("aliq", ValueType::Money, 5, 1);
        }
        three("val", ValueType::Money, 12, 2);
        three("cid", ValueType::Long, 6);
        three("cidn", ValueType::Text, 60);
        three("locr", ValueType::Fixed, 3);
        return l;
    }();
    // The remaining order of each table: the conjugated one has benefits and deductions right
    // after the withheld tax, the plain one has them near the end. With the key and the items,
    // either branch comes to 38 columns.
    if (c.conjugated) {
        cols += {{v("impret"), ValueType::Fixed, 3}, {v("dat"), ValueType::Date}, m12(v("issret")), m12(v("benef")),
                 m12(v("ded")), m12(v("val")), m12(v("valtrib")), m12(v("iss")), {v("dte"), ValueType::Date},
                 {"out_cnpj", ValueType::Text, 20}, {v("dia"), ValueType::Short, 2}};
        cols += items;
        cols += {{v("obs"), ValueType::Text, 20}};
    } else {
        cols += {{v("dat"), ValueType::Date}, {v("impret"), ValueType::Fixed, 3}, m12(v("issret")), m12(v("val")),
                 m12(v("valtrib")), m12(v("iss")), {v("dte"), ValueType::Date}, {"out_cnpj", ValueType::Text, 20},
                 {v("dia"), ValueType::Short, 2}};
        cols += items;
        cols += {m12(v("benef")), m12(v("ded")), {v("obs"), ValueType::Text, 20}};
    }
    s.columns = cols;
    // Values the window needs but the table does not store. They stay out of the column list, and
    // so out of the insert and the update.
    s.extras = {{"usr_rsocial", ValueType::Text, 60}, {"out_rsocial", ValueType::Text, 60},
                {"cpt_fech", ValueType::Fixed, 3},    {"tdf_cod", ValueType::Short, 1},
                {QLatin1String(c.nf), ValueType::Long, 6}, m12(col(c, "iss", 1)), m12(col(c, "iss", 2)),
                m12(col(c, "iss", 3)),                m12(v("issrec")),
                {LastWarning, ValueType::Text, 200}};
    // The cancelled flag belongs to the form's row in FRMTRN04; writeFormBack carries it there,
    // not the update of the declaration.
    if (c.conjugated) s.extras += {{"cfc1_canc", ValueType::Fixed, 3}, {"tdf_nom", ValueType::Text, 20}};
    // These four are given by the caller when the window opens; the control number is the one part
    // of the key the user enters.
    s.fixedKey = {"prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes"};
    s.typedKey = {key};
    s.parameterValue = "prf_cod";
    // The taxpayer's name and the closed flag depend on the fixed part of the key alone, so they
    // hold for any number typed. The last warning is kept too, or warnOnce would forget it as soon
    // as the key is entered again.
    s.keptOnNewKey = {"usr_rsocial", "cpt_fech", LastWarning};
    s.keptOnBlank = {"usr_rsocial", "cpt_fech"};
    s.keepRecordOnFailedWrite = true;

    // Names are taken from the column list, so statements and descriptions share one order: 38
    // names in all, split into 5 for the key and 33 for the rest.
    QStringList all, nonKey;
    for (const ValueDesc& vs : cols) all << vs.name;
    nonKey = all.mid(5);
    const QStringList key5 = all.mid(0, 5);
    // In each branch the constants are the two lookups that depend on the fixed key alone
    // (taxpayer's name and closed flag), while the lookups depend on values that change from
    // record to record.
    if (c.conjugated) {
        s.keyRead = {"T00402", T00402, key5, all};
        s.constants = {T00404, T00406};
        s.lookups = {T00405, T00407, T00408};
        s.navigation = {"T00409", T00409, key5, all};
        s.insert = {"T004010", T004010, all, {}};
        s.update = {"T004011", T004011, nonKey + key5, {}};
        s.remove = {"T004012", T004012, key5, {}};
    } else {
        s.keyRead = {"T00312", T00312, key5, all};
        s.constants = {T00314, T00316};
        s.lookups = {T00315, T00317};
        s.navigation = {"T00318", T00318, key5, all};
        s.insert = {"T00319", T00319, all, {}};
        s.update = {"T003110", T003110, nonKey + key5, {}};
        s.remove = {"T003111", T003111, key5, {}};
    }

    // ---- layout (twips): the rows from the top, the conjugated window with its section heads
    const int head = c.conjugated ? 330 : 0;
    // Each row is placed from the one above, so a change in one gap moves all that follows. Plain
    // window: 600, 990, 1380, 1770, 2160, 2610, 2910 and 4290. The conjugated window adds 330
    // twice, before the provider and before the taker, so its totals stand at 4950, lower by 660,
    // the same as the difference between the two heights.
    const int rProv = 600 + head, rComp = rProv + 390, rKey = rComp + 390, rTaker = rKey + 390 + head,
              rDay = rTaker + 390, rHeads = rDay + 450, rItem = rHeads + 300, rTotals = rItem + 3 * 360 + 300;
    const auto lab = [](int x, int y, int w = 1215) { return QRect(x, y, w, 285); };
    const auto at = [](int x, int y, int w) { return QRect(x, y, w, 285); };

    // Adds the month lock to a field that takes part in the access lock. The key and the issue
    // date are added without it.
    const auto lockable = [&](ControlDesc cs) {
        cs.lockable = true;
        return cs.lockedAlsoBy(monthLock);
    };
    // The handlers capture this pointer by value and run long after makeDesc has returned, so the
    // Config passed in has to live as long as the description.
    const Config* cfg = &c;

    // The order in which fields are added is the order of the focus list made further down, and
    // the checks rely on it: day before issue date, items before document value, document value
    // before taxable value and total tax.
    QVector<ControlDesc> f;
    f << ControlDesc(QLatin1String(c.cKey), key)
             .number("00000000;-0000000", 8)
             .inBlue()
             .labelled("N/Controle", lab(120, rKey))
             .at(at(1440, rKey, 1035))
             .onF4([cfg](RecordMachine& m) {
                 // The list gets the current number and may replace it; its return value is not
                 // looked at, so the number is written back in either case.
                 int32_t number = m.longValue(QLatin1String(cfg->key));
                 cfg->formList(m.text("prf_cod"), m.text("usr_cnpj"), number);
                 m.setValue(QLatin1String(cfg->key), number);
                 m.show("edtKZA190");
                 m.show(QLatin1String(cfg->cKey));
             })
             .afterward([cfg](RecordMachine& m) { afterControlNumber(m, *cfg); });
    f << lockable(ControlDesc("edtKZA252", "out_cnpj")
                      .text(20)
                      .upper()
                      .inBlue()
                      .labelled(c.conjugated ? "CNPJ/CPF" : "Tomador", lab(120, rTaker))
                      .at(at(1440, rTaker, 1650))
                      .checkedBy(takerCheck)
                      .onF4([](RecordMachine& m) {
                          QString code = m.text("out_cnpj");
                          // The search window is reached through its registered name. The code
                          // comes back by reference and is trimmed, then stands in the field for
                          // takerCheck to look up.
                          BKZM_MOD::CallByName<searchtargets::TextSearch>("WKZ00F1", m.text("prf_cod"), code);
                          m.setValue("out_cnpj", rightTrimmed(code));
                          m.show("edtKZA252");
                      }));
    f << lockable(ControlDesc(QLatin1String(c.cDay), v("dia"))
                      .number("#0;-0", 2)
                      .labelled(c.conjugated ? "Dia Emissão" : "Dia Declaração", lab(120, rDay))
                      .at(at(1440, rDay, 375))
                      .checkedBy([cfg](RecordMachine& m) { return dayCheck(m, *cfg); }));
    f << ControlDesc(QLatin1String(c.cDte), v("dte"))
             .date()
             .labelled("Data Emissão NF", lab(1980, rDay))
             .at(at(3420, rDay, 1035))
             .checkedBy([cfg](RecordMachine& m) { return issueDateCheck(m, *cfg); });
    f << lockable(ControlDesc(QLatin1String(c.cImpret), v("impret"))
                      .combo(YesNoList())
                      .labelled("Imp.Retido", lab(9120, rDay, 900))
                      .at(at(10080, rDay, 690))
                      .checkedBy([cfg](RecordMachine& m) { return withheldCheck(m, *cfg); }));
    // Adds value and city of one item before going to the next, so the cursor moves along the row.
    // Rows are 360 apart: in the plain window they lie at 2910, 3270 and 3630.
    for (int n = 1; n <= 3; ++n) {
        const int y = rItem + (n - 1) * 360;
        ControlDesc value = lockable(money(c.cVal[n - 1], col(c, "val", n)).at(at(5160, y, 1380)));
        if (n == 1) value.labelled("Vr.Serviço", lab(5160, rHeads, 1380));
        // The item number is captured by value; the loop variable is gone by the time the check
        // runs.
        value.checkedBy([cfg, n](RecordMachine& m) { return itemValueCheck(m, *cfg, n); });
        ControlDesc city = lockable(ControlDesc(QLatin1String(c.cCid[n - 1]), col(c, "cid", n))
                                        .number("000000;-00000", 6)
                                        .at(at(8010, y, 750))
                                        .checkedBy([cfg, n](RecordMachine& m) { return cityCheck(m, *cfg, n); })
                                        .afterward([cfg, n](RecordMachine& m) { placeOfServiceNotice(m, *cfg, n); }));
        if (n == 1) city.labelled("Cidade", lab(8010, rHeads, 750));
        f << value << city;
    }
    // The check copies the document value into the taxable value, and the step afterwards fills it
    // through PDECPRC03 if it is still zero.
    f << lockable(money(c.cTotals[0], v("val"))
                      .labelled("Valor Doc.", lab(120, rTotals))
                      .at(at(1440, rTotals, 1380))
                      .checkedBy([cfg](RecordMachine& m) { return documentValueCheck(m, *cfg); })
                      .afterward([cfg](RecordMachine& m) { taxableDefault(m, *cfg); }));
    // Has no check of its own: a typed amount stands until documentValueCheck or computeRecord
    // sets the value again.
    f << lockable(money(c.cTotals[1], v("valtrib")).labelled("Valor Tributável", lab(3030, rTotals)).at(at(4350, rTotals, 1380)));
    f << lockable(money(c.cTotals[2], v("iss"))
                      .labelled("Total do ISSQN", lab(5940, rTotals))
                      .at(at(7260, rTotals, 1380))
                      .checkedBy([cfg](RecordMachine& m) { return totalTaxCheck(m, *cfg); }));
    f << lockable(money(c.cTotals[3], v("benef")).labelled("Benefícios", lab(120, rTotals + 390)).at(at(1440, rTotals + 390, 1380)));
    s.fields = f;

    // Controls that display and take no input: names, flags and calculated amounts. The checks
    // above redraw them by name, so the names must agree with those in Config.
    QVector<ControlDesc> sh;
    const auto shown = [](ControlDesc cs) { return cs.shownOnly(); };
    sh << shown(ControlDesc("edtKZA190", "usr_cnpj")
                    .text(20)
                    .upper()
                    .labelled(c.conjugated ? "CNPJ/CPF" : "Prestador", lab(120, rProv))
                    .at(at(1440, rProv, 1650)));
    ControlDesc provName = shown(ControlDesc("edtKZA192", "usr_rsocial").text(60).upper().at(at(3150, rProv, 5610)));
    if (c.conjugated) provName.labelled("Prestador do Serviço", lab(120, rProv - 330, 2500));
    sh << provName;
    sh << shown(ControlDesc("cmbKZA342", "cpt_ano").comboFilledBy(FillCompetenceYears).labelled("Competência", lab(120, rComp)).at(at(1440, rComp, 750)));
    sh << shown(ControlDesc("cmbKZA343", "cpt_mes").comboFilledBy(FillCompetenceMonths).at(at(2250, rComp, 570)));
    sh << shown(ControlDesc("cmbKZA344", "cpt_fech").combo(YesNoList()).labelled("Fechado ?", lab(3300, rComp, 900)).at(at(4260, rComp, 690)));
    if (c.conjugated)
        sh << shown(ControlDesc("cmbKZA527", "cfc1_canc").combo(YesNoList()).labelled("Cancelada ?", lab(2700, rKey, 900)).at(at(3660, rKey, 690)));
    ControlDesc takerName = shown(ControlDesc("edtKZA254", "out_rsocial").text(60).upper().at(at(3150, rTaker, 5610)));
    if (c.conjugated) takerName.labelled("Tomador do Serviço", lab(120, rTaker - 330, 2500));
    sh << takerName;
    // Displays the type's name from CADTRN03 for the code in tdf_cod. The code comes from the
    // form's row in the plain window and is fixed at 2 in the conjugated one.
    sh << shown(ControlDesc("dynKZA165", "tdf_cod")
                    .comboOfTable({.table = "CADTRN03", .cursorId = c.conjugated ? "DC40165" : "DC31165", .keyColumn = "tdf_cod", .keyType = 2, .keySize = 1, .captionColumn = "tdf_nom", .captionSize = 20, .sorted = true})
                    .labelled("Tp.Doc.Fiscal", lab(4620, rDay, 1000))
                    .at(at(5700, rDay, 1700)));
    sh << shown(ControlDesc(QLatin1String(c.cNf), QLatin1String(c.nf)).number("000000;-00000", 6).labelled("N/NF", lab(7560, rDay, 450)).at(at(8040, rDay, 900)));
    for (int n = 1; n <= 3; ++n) {
        const int y = rItem + (n - 1) * 360;
        ControlDesc item = shown(ControlDesc(QLatin1String(c.cItem[n - 1]), col(c, "item", n)).text(5).at(at(120, y, 600)));
        if (n == 1) item.labelled("Atividades Principais", lab(120, rHeads, 2500));
        // Not built with the money helper, because a rate has one decimal and no calculator; the
        // picture matches the column's size of 5 with 1 decimal.
        ControlDesc rate = shown(ControlDesc(QLatin1String(c.cAliq[n - 1]), col(c, "aliq", n)).at(at(4440, y, 660)));
        rate.kind = ControlKind::Money;
        rate.picture = "##0.0;-#0.0";
        rate.rightAligned = true;
        if (n == 1) rate.labelled("Aliq.(%)", lab(4440, rHeads, 660));
        ControlDesc tax = shown(money(c.cIss[n - 1], col(c, "iss", n)).at(at(6570, y, 1380)));
        if (n == 1) tax.labelled("Vr.Imposto", lab(6570, rHeads, 1380));
        sh << item << shown(ControlDesc(QLatin1String(c.cAtiv[n - 1]), col(c, "ativ", n)).text(60).at(at(750, y, 3660)))
           << rate << tax
           << shown(ControlDesc(QLatin1String(c.cCidn[n - 1]), col(c, "cidn", n)).text(60).upper().at(at(9720, y, 1380)));
    }
    sh << shown(money(c.cIssret, v("issret")).labelled("ISSQN Retido", lab(3030, rTotals + 390)).at(at(4350, rTotals + 390, 1380)));
    sh << shown(money(c.cIssrec, v("issrec")).inRed().bold().labelled("ISSQN Recolher", lab(5940, rTotals + 390)).at(at(7260, rTotals + 390, 1380)));
    s.shown = sh;

    QStringList focus;
    // Fifteen fields were added above and the first fourteen go into the list: 5 up to the
    // withheld flag, 6 for the items, then document value, taxable value and total tax. Benefits,
    // the fifteenth, stays out. A field inserted earlier would push the last one out of the list,
    // so the 14 has to be adapted with it.
    for (int i = 0; i < 14; ++i) focus << s.fields[i].name;
    s.focusList = focus;

    // "Pesquisar" of each item's city, and the month's typed invoices.
    for (int n = 1; n <= 3; ++n) {
        const int y = rItem + (n - 1) * 360;
        s.buttons.push_back({QStringLiteral("btnPesquisar%1").arg(n), QStringLiteral("Pesquisar"), QRect(8790, y, 900, 285),
                             [cfg, n](RecordMachine& m) {
                                 // Takes what is typed in the window into the record first; if
                                 // that fails, the search is not opened.
                                 if (!m.readBack()) return;
                                 int32_t city = m.longValue(col(*cfg, "cid", n));
                                 m.callWindow([&] {
                                     // When the call reports false, the record's own code is
                                     // restored, whatever the search left in the variable.
                                     if (!BKZM_MOD::CallByName<searchtargets::CodeSearch>("WKZ00J0", m.text("prf_cod"), city))
                                         city = m.longValue(col(*cfg, "cid", n));
                                 });
                                 // Just the code is stored; the name beside it is filled by
                                 // cityCheck, the check of the field that receives the focus.
                                 m.setValue(col(*cfg, "cid", n), city);
                                 m.view().focusControl(QLatin1String(cfg->cCid[n - 1]));
                                 m.display();
                             },
                             QLatin1String(c.cCid[n - 1])});
    }
    s.buttons.push_back({QStringLiteral("btnNotasDigitadas"), QStringLiteral("Notas Digitadas"),
                         QRect(9090, rTotals, 1800, 330), [cfg](RecordMachine& m) {
                             // Typed values are read back before the other window opens, so the
                             // redraw after it does not replace them with older ones. The list
                             // gets its arguments by value and returns nothing to the record.
                             if (!m.readBack()) return;
                             m.callWindow([&] {
                                 BKZM_MOD::CallByName<typedsearches::InvoiceSearch>(QLatin1String(cfg->typedName), m.text("prf_cod"),
                                                                     m.text("usr_cnpj"), m.shortValue("cpt_ano"),
                                                                     m.shortValue("cpt_mes"));
                             });
                             m.display();
                         }});

    // Confirm: a closed month takes no new declaration and no change; every item whose activity
    // is not rendered locally needs its place.
    s.rules = {{closedMonth, QStringLiteral("Mês fechado! - Alteração não permitida!")}};
    // The test looks at the origin flag and the city, not at the amount, so an item with a value
    // of 0 also needs its city when its flag is NAO. An empty flag asks for nothing. Item 2
    // failing gives the text "ITEM (2) - ...".
    for (int n = 1; n <= 3; ++n)
        s.rules.push_back({[cfg, n](const RecordMachine& m) {
                               return rightTrimmed(m.text(col(*cfg, "locr", n))) == NAO && m.longValue(col(*cfg, "cid", n)) == 0;
                           },
                           QStringLiteral("ITEM (%1) - Obrigatório informar o local da prestação de serviços!").arg(n)});

    s.form.width = c.conjugated ? 11175 : 11160;
    // The bar lies 450 above the lower edge: at 6360 in the plain window and at 7020 in the
    // conjugated one.
    s.form.bottomBar = c.height - 450;
    s.form.statusLeft = 8580;
    s.form.userLabel = {6900, 60, 600, 330};
    s.form.userBox = {7560, 60, 700, 330};
    s.form.programLabelLeft = 7800;

    s.hooks.rowLoaded = [cfg](RecordMachine& m) { computeRecord(m, *cfg); };
    // Redraws the two controls fed by the constant lookups, the taxpayer's name and the closed
    // flag.
    s.hooks.constantsRead = [](RecordMachine& m, bool) {
        m.show("edtKZA192");
        m.show("cmbKZA344");
    };
    s.hooks.keyRefused = [cfg](RecordMachine& m) { return formRefused(m, *cfg); };
    // Deleting has its own test and its own text beside the confirm rule for a closed month. True
    // stops the delete.
    s.hooks.deleteRefused = [](RecordMachine& m) {
        if (!closedMonth(m)) return false;
        m.message(QStringLiteral("Mês fechado! - Exclusão não permitida!"), mb::Exclamation);
        return true;
    };
    if (c.conjugated) {
        // A conjugated form is a row of its own table: its flags go back to it, and no plain form
        // of the same number is touched.
        s.hooks.afterWrite = [](RecordMachine& m, bool written) {
            // Nothing is written to the form's row when the declaration itself was not stored.
            if (written) writeFormBack(m);
        };
        s.hooks.afterDelete = [](RecordMachine& m, bool deleted) {
            if (deleted) writeFormBack(m);
        };
        // The chosen number replaces the key if the list reports true; otherwise the key keeps the
        // number it had.
        s.hooks.select = [](RecordMachine& m) {
            int32_t number = m.longValue("cfc1_ctr");
            if (BKZM_MOD::CallByName<paneltargets::InvoiceList>("WKZ0134", m.text("prf_cod"), m.text("usr_cnpj"),
                                                                m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), number))
                m.setValue("cfc1_ctr", number);
        };
    } else {
        // The form records the competence it was declared in, and forgets it with the declaration.
        s.hooks.afterWrite = [](RecordMachine& m, bool written) {
            if (!written) return;
            // Key and competence are taken from the record just written, so the form is tied to
            // the month under which the declaration is stored.
            m.callProcedure([&] {
                PDECPRC04(m.text("prf_cod"), m.text("usr_cnpj"), m.longValue("cfc_ctr"), m.shortValue("cpt_ano"),
                          m.shortValue("cpt_mes"));
            });
        };
        // A delete that failed leaves the declaration, and the form keeps its competence.
        s.hooks.afterDelete = [](RecordMachine& m, bool deleted) {
            if (!deleted) return;
            // Year 0 and month 0 stand for no competence; the form is found by the same three key
            // values as after a write.
            m.callProcedure([&] { PDECPRC04(m.text("prf_cod"), m.text("usr_cnpj"), m.longValue("cfc_ctr"), 0, 0); });
        };
        // The number is written back without a test. By the contract in the list's header, closing
        // it without a choice gives 0, and that 0 then goes into the key.
        s.hooks.select = [](RecordMachine& m) {
            int32_t number = m.longValue("cfc_ctr");
            WKZ00U4::KZObjDsp(m.text("prf_cod"), m.text("usr_cnpj"), m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), number);
            m.setValue("cfc_ctr", number);
        };
    }
    return s;
}

int16_t open(const RecordDesc& desc, const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
             const QString& access) {
    // The callback copies its values, so it does not depend on the arguments still existing when
    // the frame calls it. It fills three of the four fixed key values; prf_cod is handed to the
    // frame directly.
    return RecordWindow::open(desc, prf_cod, access, [=](RecordMachine& m) {
        m.setValue("usr_cnpj", usr_cnpj);
        m.setValue("cpt_ano", cpt_ano);
        m.setValue("cpt_mes", cpt_mes);
    });
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and later openings share the one description. Nothing specific to an opening may be stored in
// it.
const RecordDesc& TDECTRN02::Desc() {
    static const RecordDesc s = makeDesc(C02);
    return s;
}

// Built from C09 in the same way, separately from the plain window's description.
const RecordDesc& TDECTRN09::Desc() {
    static const RecordDesc s = makeDesc(C09);
    return s;
}

// Opens the plain window for one taxpayer and month; the result of the frame's open call is passed
// on unchanged.
int16_t TDECTRN02::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            const QString& access) {
    return open(Desc(), prf_cod, usr_cnpj, cpt_ano, cpt_mes, access);
}

// Has the same parameters as the plain window's function, which lets both be registered under one
// signature type.
int16_t TDECTRN09::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            const QString& access) {
    return open(Desc(), prf_cod, usr_cnpj, cpt_ano, cpt_mes, access);
}

// The text is the name under which callers reach the window, so changing it breaks them at run
// time and not at compile time. The function must keep the parameters of CompetenceWindow.
KZ_REGISTER(paneltargets::CompetenceWindow, "TDECTRN02", &TDECTRN02::KZObjDsp);
KZ_REGISTER(paneltargets::CompetenceWindow, "TDECTRN09", &TDECTRN09::KZObjDsp);
