// Holds TDECTRN02A and TDECTRN02B.
#include "declarations/item_declaration_windows.h"

#include "declarations/item_formulas.h"
#include "declarations/panel_targets.h"
#include "declarations/item_declaration_report.h"
#include "declarations/rule_procedures.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/kz_yearlist.h"

#include <map>

using namespace kz;

namespace {

// Describes two data entry windows for declarations with a header and a grid of items, and
// supplies the calculations behind them. One builder turns a small variant record into the full
// description: controls, statements, rules and hooks, which the record machine then calls. Item
// amounts flow from the grid into running sums, and from there into the header totals. Each sum
// has a last saved copy, set on entering the items and after each processed line, from which
// changes are measured and to which dropped changes return. On leaving the items the saved totals
// are written, unless the month is closed.
const QString MoneyPicture = QStringLiteral("###,###,##0.00;-##,###,##0.00");
const QString LinePicture = QStringLiteral("#,###,##0.00;-####,##0.00");
// The order matters: statements bind these names to their markers by position, and the year, month
// and number are bound in this sequence throughout.
const QStringList HeaderKey = {"prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "spf_num"};
// The header key followed by the item number; the item statements rely on spf_item being the last
// marker.
const QStringList LineKey = {"prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "spf_num", "spf_item"};
// The header's totals that the items move, as their columns hold them.
const QStringList HeaderTotals = {"spf_val", "spf_valtrib", "spf_iss"};

// What sets the two windows apart.
struct Variant {
    const char* object;       // "TDECTRN02A"
    const char* caption;
    const char* program;      // "TdecTrn02a"
    const char* ids;          // "T0032": the window's cursor ids are this + a number
    bool activityCode;        // the items carry spf_cnae (kept as read)
    void (*report)(const QString&, const QString&, int16_t, int16_t, int16_t);
};

// Creating the report object is what prints it, so the lambda has nothing to keep. It captures
// nothing, as it must to convert to the plain function pointer of the variant.
const Variant Financial{"TDECTRN02A", "Declaração/Prestação de Serviços-Financeira", "TdecTrn02a", "T0032", false,
                        [](const QString& p, const QString& u, int16_t a, int16_t m, int16_t n) { RDECRPT09(p, u, a, m, n); }};
const Variant NonIssuer{"TDECTRN02B", "Declaração/Prestação de Serviços-Contrib.que NÃO emitem NF", "TdecTrn02b", "T0033",
                        true, [](const QString& p, const QString& u, int16_t a, int16_t m, int16_t n) { RDECRPT18(p, u, a, m, n); }};

// The state comes from the month's row, read with the constants. Anything but SIM, including an
// empty value when no state was read, counts as open. Trailing blanks are dropped first, so a
// padded value still matches.
bool monthClosed(const RecordMachine& m) { return rightTrimmed(m.text("cpt_fech")) == QLatin1String("SIM"); }

// Refreshes the five shown-only amounts after their values were set. The benefits box is left out
// because the items do not move it.
void showTotals(RecordMachine& m) {
    for (const char* c : {"edtKZA399", "edtKZA395", "edtKZA396", "edtKZA397", "edtKZA400"}) m.show(c);
}

// The positions of the values the per-line formulas use, looked up once: the formulas run at
// every line a load reads. Positions are the same for every machine of one description.
struct Positions {
    // The names must exist among the columns, extras or line values that makeDesc() declares; a
    // value renamed there has to be renamed here too.
    explicit Positions(const RecordMachine& m)
        : itemv(m.valueIndex(QStringLiteral("spf_itemv"))), itemq(m.valueIndex(QStringLiteral("spf_itemq"))),
          itema(m.valueIndex(QStringLiteral("spf_itema"))), itemt(m.valueIndex(QStringLiteral("spf_itemt"))),
          itemi(m.valueIndex(QStringLiteral("spf_itemi"))), oldItemTotal(m.valueIndex(QStringLiteral("old_item_total"))),
          oldItemTax(m.valueIndex(QStringLiteral("old_item_tax"))), itemsTotal(m.valueIndex(QStringLiteral("items_total"))),
          itemsTax(m.valueIndex(QStringLiteral("items_tax"))), oldItemsTotal(m.valueIndex(QStringLiteral("old_items_total"))),
          oldItemsTax(m.valueIndex(QStringLiteral("old_items_tax"))), val(m.valueIndex(QStringLiteral("spf_val"))),
          valtrib(m.valueIndex(QStringLiteral("spf_valtrib"))), iss(m.valueIndex(QStringLiteral("spf_iss"))),
          issrec(m.valueIndex(QStringLiteral("spf_issrec"))), issret(m.valueIndex(QStringLiteral("spf_issret"))) {}
    int itemv, itemq, itema, itemt, itemi, oldItemTotal, oldItemTax, itemsTotal, itemsTax, oldItemsTotal, oldItemsTax;
    int val, valtrib, iss, issrec, issret;
};

// Keyed by the address of the description, which works because both descriptions are static
// objects that keep their address for the whole run. Positions found for one window are not used
// for the other, whose description is a different object.
const Positions& positionsOf(const RecordMachine& m) {
    static std::map<const RecordDesc*, Positions> known;
    // The same description as last time (a load asks at every line); map entries never move.
    static const RecordDesc* lastDesc = nullptr;
    static const Positions* last = nullptr;
    // On the first call lastDesc is null and cannot equal a real address, so last is not followed
    // before it is set.
    if (&m.desc() == lastDesc) return *last;
    auto it = known.find(&m.desc());
    if (it == known.end()) it = known.emplace(&m.desc(), Positions(m)).first;
    lastDesc = &m.desc();
    last = &it->second;
    return it->second;
}

// The document value and the taxable value both receive the sum of the items. The tax still to pay
// is the tax less the retained part: with a tax of 25.00 and nothing retained it is 25.00. It
// reads spf_issret, so that value must be set before this runs.
void setHeaderTotals(RecordMachine& m, Money total, Money tax) {
    const Positions& p = positionsOf(m);
    m.setMoneyAt(p.val, total);
    m.setMoneyAt(p.valtrib, total);
    m.setMoneyAt(p.iss, tax);
    m.setMoneyAt(p.issrec, tax - m.moneyAt(p.issret));
}

enum class LineMode { Insert, Update, Delete, Other };

// The mode of the line in force, right-trimmed, read once per line.
LineMode lineModeOf(const QString& mode) {
    // A view is enough to trim without copying the text, which matters as this runs for each line
    // loaded. An empty or blank mode ends up as Other and moves no sum.
    QStringView v(mode);
    while (!v.isEmpty() && v.back().isSpace()) v.chop(1);
    if (v == QLatin1String("INS")) return LineMode::Insert;
    if (v == QLatin1String("UPD")) return LineMode::Update;
    if (v == QLatin1String("DLT")) return LineMode::Delete;
    return LineMode::Other;
}

// A sum moved by the mode of the line in force: a new line adds, a changed one replaces its old
// amount, a deleted one takes it out; loading ("DSP") leaves the sum.
Money moved(LineMode mode, Money savedSum, Money amount, Money savedAmount) {
    // With a saved sum of 300.00, a line going from 100.00 to 150.00 gives 300 + 150 - 100 =
    // 350.00. Deleting that line instead gives 200.00, whatever was typed into it, because the
    // saved amount is taken out and not the current one.
    switch (mode) {
    case LineMode::Insert: return savedSum + amount;
    case LineMode::Update: return savedSum + amount - savedAmount;
    case LineMode::Delete: return savedSum - savedAmount;
    case LineMode::Other: break;
    }
    return savedSum;
}

// The line's total and tax and the running sums by the mode.
void lineFormulas(RecordMachine& m, bool fromRead) {
    // Works out the line first, then the sums, then the header, each step using the one before.
    // Called with fromRead for a line just read, and without it for a line being typed.
    const Positions& p = positionsOf(m);
    const LineMode mode = lineModeOf(m.mode());
    const Money total = itemdecl::itemTotal(m.moneyAt(p.itemv), m.longAt(p.itemq));
    const Money tax = itemdecl::itemTax(total, m.moneyAt(p.itema));
    m.setMoneyAt(p.itemt, total);
    m.setMoneyAt(p.itemi, tax);
    // A line just read becomes its own baseline, so in update mode its new and old amounts cancel
    // out and the sum stays as it was. For typed values the baseline must stay at the stored line,
    // or the change would count as nothing.
    if (fromRead) {
        m.setMoneyAt(p.oldItemTotal, total);
        m.setMoneyAt(p.oldItemTax, tax);
    }
    // Starts from the saved sums and not from the running ones. Checking the same line twice
    // therefore gives the same result instead of adding its amount again.
    const Money itemsTotal = moved(mode, m.moneyAt(p.oldItemsTotal), total, m.moneyAt(p.oldItemTotal));
    const Money itemsTax = moved(mode, m.moneyAt(p.oldItemsTax), tax, m.moneyAt(p.oldItemTax));
    m.setMoneyAt(p.itemsTotal, itemsTotal);
    m.setMoneyAt(p.itemsTax, itemsTax);
    setHeaderTotals(m, itemsTotal, itemsTax);
}

// A typed cell of the current row into its value.
void takeCell(TwoLevelMachine& m, int column) {
    // The index serves both the grid and the column list, so the two must stay in the same order.
    // Without a grid the value already in the machine is kept.
    if (m.grid()) m.setValue(m.lineDesc().columns[column].value, m.cellValue(column, m.grid()->cellText(column)));
}

// The sums as last saved, and the header totals with them.
void saveTotals(RecordMachine& m) {
    // The current amounts become the baseline for the next line. Sums and line amounts are copied
    // together; updating just one of them would make the next update or delete subtract an amount
    // that is not in the sum.
    m.setValue("old_item_tax", m.money("spf_itemi"));
    m.setValue("old_items_tax", m.money("items_tax"));
    m.setValue("old_item_total", m.money("spf_itemt"));
    m.setValue("old_items_total", m.money("items_total"));
    // The header totals get their own saved_ copies, so that restoreTotals() can put them back
    // without calculating them again.
    for (const char* v : {"spf_val", "spf_valtrib", "spf_iss", "spf_issrec"}) m.setValue(QStringLiteral("saved_") + v, m.money(v));
}

// Back to the sums as last saved (a line's changes dropped, the items left).
void restoreTotals(RecordMachine& m, bool currentLine) {
    // The line's own amounts go back only when its changes are dropped. When a line is refused or
    // the items are left, just the sums and header totals return to the saved state.
    if (currentLine) {
        m.setValue("spf_itemi", m.money("old_item_tax"));
        m.setValue("spf_itemt", m.money("old_item_total"));
    }
    m.setValue("items_tax", m.money("old_items_tax"));
    m.setValue("items_total", m.money("old_items_total"));
    for (const char* v : {"spf_val", "spf_valtrib", "spf_iss", "spf_issrec"}) m.setValue(v, m.money(QStringLiteral("saved_") + v));
    showTotals(m);
}

// The stored items of the declaration summed: what the header's totals are whenever it starts.
void recountItems(RecordMachine& m, const Variant& v) {
    // The cursor id is the variant's prefix plus 13, for example T003213 for the financial window.
    // The item table is summed directly, so the result does not depend on which lines the grid has
    // loaded.
    Stmt items(QString::fromLatin1(v.object), QString::fromLatin1(v.ids) + QStringLiteral("13"));
    items.declare(false, QStringLiteral(
        "SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itema, spf_itemq, spf_itemv FROM DECTRN02A1 "
        "WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? ORDER BY prf_cod, usr_cnpj, "
        "cpt_ano, cpt_mes, spf_num"));
    items.readToEnd();
    items.setText(1, m.text("prf_cod")).setText(2, m.text("usr_cnpj")).setShort(3, m.shortValue("cpt_ano"));
    items.setShort(4, m.shortValue("cpt_mes")).setShort(5, m.shortValue("spf_num"));
    Money total, tax;
    // Status 101 marks the end of the rows. A declaration without items ends at the first fetch
    // and leaves both sums at zero.
    for (int16_t status = items.fetchFirst(); status != 101; status = items.fetchNext()) {
        // Columns count from 1 in the SELECT: 7 is the rate, 8 the quantity and 9 the unit value.
        // The tax is worked out item by item and then added, as in the printout.
        const Money itemTotal = itemdecl::itemTotal(items.currency(9), items.longValue(8));
        total += itemTotal;
        tax += itemdecl::itemTax(itemTotal, items.currency(7));
    }
    items.release();
    // Running and saved sums are set alike, so the first line changed afterwards is measured from
    // the recounted figure.
    m.setValue("items_total", total);
    m.setValue("old_items_total", total);
    m.setValue("items_tax", tax);
    m.setValue("old_items_tax", tax);
    setHeaderTotals(m, total, tax);
    showTotals(m);
}

// The header's start: the day and benefits closed in a closed month, the totals recounted.
void headerStart(RecordMachine& m, const Variant& v) {
    // The state is taken from the constants, so this must run after they were read. The boxes are
    // also enabled again for an open month, in case the window showed a closed one before.
    const bool closed = monthClosed(m);
    m.view().setControlEnabled("edtKZA384", !closed);
    m.view().setControlEnabled("edtKZA398", !closed);
    recountItems(m, v);
}

// The header totals that the item changes moved, written when the items are left; the commit
// follows. A closed month keeps the stored totals.
void leaveItems(TwoLevelMachine& m, const Variant& v) {
    // Drops what an unfinished line had added to the sums, so the totals written below are those
    // of processed lines. It comes before the closed month check because the display has to go
    // back in that case too.
    restoreTotals(m, false);
    if (monthClosed(m)) return;
    // Totals their columns cannot hold are not written (the items refuse them, so only rows
    // stored elsewhere bring them here); the items written stay.
    if (!m.amountsFit(HeaderTotals)) return;
    // Updates the three totals alone, leaving the day, benefits and other header columns as
    // stored. The tax to pay is not among them: it is no column of the table and is derived again
    // on each load.
    Stmt totals(QString::fromLatin1(v.object), QString::fromLatin1(v.ids) + QStringLiteral("7"));
    totals.declare(true, QStringLiteral("UPDATE DECTRN02A SET spf_val=?, spf_valtrib=?, spf_iss=? WHERE prf_cod = ? AND "
                                        "usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ?"));
    // Markers 1 to 3 are the new totals, 4 to 8 the header key in the order of HeaderKey.
    totals.setCurrency(1, m.money("spf_val")).setCurrency(2, m.money("spf_valtrib")).setCurrency(3, m.money("spf_iss"));
    totals.setText(4, m.text("prf_cod")).setText(5, m.text("usr_cnpj")).setShort(6, m.shortValue("cpt_ano"));
    totals.setShort(7, m.shortValue("cpt_mes")).setShort(8, m.shortValue("spf_num"));
    totals.execute();
    totals.release();
}

void printDeclaration(RecordMachine& m, const Variant& v) {
    // When the values cannot be read back from the boxes nothing is printed, since the key passed
    // on would not be reliable. The report reads the stored rows itself and receives just the key.
    if (!m.readBack()) return;
    m.callProcedure([&] {
        v.report(m.text("prf_cod"), m.text("usr_cnpj"), m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), m.shortValue("spf_num"));
    });
    m.display();
}

// The day of movement: its date, and the warnings of an impossible day or a no-movement month.
bool dayCheck(RecordMachine& m) {
    // Both findings are warnings: the focus goes back to the day, but the function returns true on
    // each path and does not refuse the value.
    const int16_t day = m.shortValue("spf_dia");
    // A missing day passes without a message here; the rule on spf_dia in makeDesc() is what
    // demands one.
    if (day <= 0) return true;
    m.setValue("spf_dat", kzdtfun_mod::MakeDate(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), day));
    Date date;
    int16_t found = 0;
    // Fills date and found by reference. The date is used further on only when found is not 0, as
    // the second procedure needs a real day to look up.
    m.callProcedure([&] { PDECPRC02(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), day, date, found); });
    if (found == 0) {
        m.message(QStringLiteral("Dia inválido neste mês de competência!"), mb::Information);
        m.view().focusFirstAvailable({"edtKZA384"});
    } else {
        int16_t noMovement = 0;
        m.callProcedure([&] { PDECPRC06(m.text("prf_cod"), m.text("usr_cnpj"), date, noMovement); });
        if (noMovement == 1) {
            m.message(QStringLiteral("Há uma declaração de NÃO MOVIMENTO neste mês!"), mb::Information);
            m.view().focusFirstAvailable({"edtKZA384"});
        }
    }
    m.display();
    return true;
}

// Joins the window's prefix and the number, so the same statement has different ids in the two
// windows: number 3 becomes T00323 in one and T00333 in the other. params name the values for the
// markers in order, columns those that receive the row.
StatementDesc stmt(const Variant& v, const char* number, const QString& sql, QStringList params, QStringList columns = {}) {
    return {QString::fromLatin1(v.ids) + QString::fromLatin1(number), sql, std::move(params), std::move(columns)};
}

// Several hooks below capture v by reference and run long after this function has returned. The
// variant passed in must therefore live as long as the description, as the two namespace constants
// do.
RecordDesc makeDesc(const Variant& v) {
    RecordDesc s;
    s.objectName = v.object;
    s.caption = v.caption;
    s.programLabel = v.program;
    s.table = "DECTRN02A";
    s.columns = {{"prf_cod", ValueType::Text, 20},   {"usr_cnpj", ValueType::Text, 20}, {"cpt_ano", ValueType::Short, 4},
                 {"cpt_mes", ValueType::Short, 2},   {"spf_num", ValueType::Short, 1},  {"spf_dat", ValueType::Date},
                 {"spf_issret", ValueType::Money, 12, 2}, {"spf_val", ValueType::Money, 12, 2},
                 {"spf_valtrib", ValueType::Money, 12, 2}, {"spf_iss", ValueType::Money, 12, 2},
                 {"spf_dia", ValueType::Short, 2},   {"spf_benef", ValueType::Money, 12, 2},
                 {"spf_ded", ValueType::Money, 12, 2}, {"spf_obs", ValueType::Text, 20}};
    // These are not columns of the header table: name and month state come from the constant
    // statements, and the tax to pay is calculated. They must stay out of the insert and update
    // lists.
    s.extras = {{"usr_rsocial", ValueType::Text, 60}, {"cpt_fech", ValueType::Text, 3}, {"spf_issrec", ValueType::Money, 12, 2}};
    // Working values of the item sums, held with four decimals where the table columns have two.
    // The saved_ names must match the prefix that saveTotals() and restoreTotals() put together.
    for (const char* name : {"items_total", "items_tax", "old_items_total", "old_items_tax", "old_item_total", "old_item_tax",
                             "saved_spf_val", "saved_spf_valtrib", "saved_spf_iss", "saved_spf_issrec"})
        s.extras << ValueDesc{name, ValueType::Money, 14, 4};
    // The caller gives the whole key; the declaration number is the key field all the same (its
    // check reads the header), and a blanked header keeps it.
    s.fixedKey = HeaderKey;
    s.typedKey = {"spf_num"};
    s.parameterValue = "prf_cod";
    s.navigationButtons = false;
    s.ownRowNavigation = true;
    // A header blanked for a new declaration keeps its taxpayer's name and its month's state.
    s.keptOnNewKey = s.keptOnBlank = {"usr_rsocial", "cpt_fech"};

    // Puts the label directly above its box by its own height: a box at y 6060 has its label from
    // 5805 to 6060.
    const auto money = [](const char* name, const char* value, const char* label, int x, int y) {
        return ControlDesc(name, value).money(MoneyPicture, 14).labelled(label, {x, y - 255, 1740, 255}).at({x, y, 1740, 285});
    };
    s.fields = {ControlDesc("edtKZA383", "spf_num").number("0", 1).shownOnly().labelled("N/Declaração", {90, 1350, 1200, 285})
                    .at({1320, 1350, 300, 285}),
                ControlDesc("edtKZA384", "spf_dia").number("#0;-0", 2).labelled("Dia Emissão", {1800, 1350, 1080, 285})
                    .at({2910, 1350, 420, 285}).checkedBy(dayCheck),
                money("edtKZA398", "spf_benef", "Benefícios", 7290, 6060)};
    s.shown = {ControlDesc("edtKZA190", "usr_cnpj").text(20).upper().shownOnly().labelled("CNPJ/CPF", {90, 690, 1200, 285})
                   .at({1320, 690, 1830, 285}),
               ControlDesc("edtKZA192", "usr_rsocial").text(60).upper().shownOnly().labelled("Prestador do Serviço", {3180, 420, 3360, 255})
                   .at({3180, 690, 5520, 285}),
               ControlDesc("cmbKZA342", "cpt_ano").comboFilledBy(FillCompetenceYears).shownOnly().labelled("Competência", {8850, 420, 1500, 255})
                   .at({8850, 690, 900, 285}),
               ControlDesc("cmbKZA343", "cpt_mes").comboFilledBy(FillCompetenceMonths).shownOnly().at({9780, 690, 660, 285}),
               money("edtKZA395", "spf_val", "Valor Doc.", 90, 6060).shownOnly(),
               money("edtKZA396", "spf_valtrib", "Valor Tributável", 1890, 6060).shownOnly(),
               money("edtKZA397", "spf_iss", "Total do ISSQN", 3690, 6060).shownOnly(),
               money("edtKZA399", "spf_issret", "ISSQN Retido", 5490, 6060).shownOnly(),
               money("edtKZA400", "spf_issrec", "ISSQN Recolher", 9090, 6060).shownOnly().inRed()};
    // The second window's totals band stands 45 twips lower.
    if (v.activityCode) {
        // The loops take references, so the controls themselves are moved. Among the editable
        // fields only the benefits box lies in the band; among the shown ones the money boxes do.
        // A box at 6060 goes to 6105 and ends at 6390, still within the band, which ends at 6450.
        for (ControlDesc& c : s.fields)
            if (c.name == QLatin1String("edtKZA398")) c.labelPlace.translate(0, 45), c.place.translate(0, 45);
        for (ControlDesc& c : s.shown)
            if (c.kind == ControlKind::Money) c.labelPlace.translate(0, 45), c.place.translate(0, 45);
    }
    s.form.width = 11790;
    s.form.bottomBar = 6480;
    s.form.statusLeft = 9540;
    s.form.programLabelLeft = 7700;
    s.form.userLabel = {7860, 60, 720, 330};
    s.form.userBox = {8640, 60, 600, 330};
    // The totals on a pale yellow band below the grid.
    s.form.shapes = {{QString(), {90, 5775, 11610, 675}, colours::PaleYellow, false}};
    // Tab goes from the day into the grid, and only after the grid to the benefits.
    s.form.tabOrder = {"edtKZA384", "ctrS42gs", "edtKZA398"};

    const QString headerColumns = QStringLiteral(
        "prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_dat, spf_issret, spf_val, spf_valtrib, spf_iss, spf_dia, spf_benef, "
        "spf_ded, spf_obs");
    // The same fourteen names in the same order as headerColumns. Rows are read and markers bound
    // by position, so a column added to one list needs the same place in the other.
    const QStringList all = {"prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "spf_num", "spf_dat", "spf_issret", "spf_val",
                             "spf_valtrib", "spf_iss", "spf_dia", "spf_benef", "spf_ded", "spf_obs"};
    // Reads the header with a row lock for changing it, while the navigation statement below reads
    // the same columns without one.
    s.keyRead = stmt(v, "3", "SELECT " + headerColumns + " FROM DECTRN02A WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND "
                                 "cpt_mes = ? AND spf_num = ? FOR UPDATE OF DECTRN02A", HeaderKey, all);
    // The first gives the taxpayer's name, the second the month state that monthClosed() tests.
    // The state belongs to municipality, year and month, so it is shared by all taxpayers of that
    // month.
    s.constants = {stmt(v, "5", "SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?", {"prf_cod", "usr_cnpj"},
                        {"usr_rsocial"}),
                   stmt(v, "6", "SELECT cpt_fech FROM DECTRN05 WHERE prf_cod = ? AND cpt_ano = ? AND cpt_mes = ?",
                        {"prf_cod", "cpt_ano", "cpt_mes"}, {"cpt_fech"})};
    s.navigation = stmt(v, "8", "SELECT " + headerColumns + " FROM DECTRN02A WHERE prf_cod = ? and usr_cnpj = ? and cpt_ano = ? "
                                 "and cpt_mes = ? and spf_num = ? ORDER BY prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num", HeaderKey, all);
    s.insert = stmt(v, "10", "INSERT INTO DECTRN02A (" + headerColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", all);
    // mid(5) leaves out the five key columns, which gives the nine SET values in order; the key
    // follows for the WHERE clause. This holds only while the key columns stand first in the list.
    s.update = stmt(v, "11", "UPDATE DECTRN02A SET spf_dat=?, spf_issret=?, spf_val=?, spf_valtrib=?, spf_iss=?, spf_dia=?, "
                             "spf_benef=?, spf_ded=?, spf_obs=? WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? "
                             "AND spf_num = ?",
                    all.mid(5) + HeaderKey);
    s.remove = stmt(v, "12", "DELETE FROM DECTRN02A WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ?",
                    HeaderKey);
    // The condition describes the faulty case: the message appears when it is true, here when no
    // day was given.
    s.rules = {{[](const RecordMachine& m) { return m.shortValue("spf_dia") == 0; }, "Dia de movimento obrigatório!"}};
    s.deleteQuestion = QStringLiteral("Eliminar toda a informação em Declaração/Prestação de Serviços/Financeira?");

    // The retained tax is set to zero, so the tax to pay equals the whole tax. This agrees with
    // what setHeaderTotals() gives later, when it subtracts the same zero.
    s.hooks.afterKeyCheck = [](RecordMachine& m) {
        m.setValue("spf_issret", Money());
        m.setValue("spf_issrec", m.money("spf_iss"));
        showTotals(m);
    };
    // The date is rebuilt from year, month and day, so it follows the day and not the stored date.
    // Without a day the date stays as read.
    s.hooks.rowLoaded = [](RecordMachine& m) {
        m.setValue("spf_issret", Money());
        m.setValue("spf_issrec", m.money("spf_iss"));
        if (m.shortValue("spf_dia") > 0)
            m.setValue("spf_dat", kzdtfun_mod::MakeDate(m.shortValue("cpt_ano"), m.shortValue("cpt_mes"), m.shortValue("spf_dia")));
    };
    s.hooks.constantsRead = [&v](RecordMachine& m, bool) { headerStart(m, v); };
    // Returning true stops the deletion. The message is given here, so a refusal does not go by in
    // silence.
    s.hooks.deleteRefused = [](RecordMachine& m) {
        if (!monthClosed(m)) return false;
        m.message(QStringLiteral("Mês fechado! - Exclusão não permitida!"), mb::Exclamation);
        return true;
    };
    // The question comes after the commit, so a printout shows rows that are already stored.
    // printDeclaration() reads the boxes again before it passes the key on.
    s.hooks.afterCommit = [&v](RecordMachine& m) {
        // The declaration was written from values read and checked: the offer to print it goes
        // on whatever a box holds now.
        static_cast<void>(m.readBack());
        if (m.message(QStringLiteral("Imprimir Declaração ?"), mb::YesNo | mb::Question) == mb::Yes) printDeclaration(m, v);
        m.display();
    };
    s.hooks.report = [&v](RecordMachine& m) { printDeclaration(m, v); };
    // The standard menu, toolbar and status bar; the menu's "Relatório" is the button's.
    s.standardChrome = true;
    s.menuEntries = {{QStringLiteral("Relatório"), QStringLiteral("Relatório"), [](RecordMachine& m) { m.reportClicked(); }}};
    s.hooks.afterWrite = [](RecordMachine& m, bool written) {
        if (written) m.view().showNotice(QStringLiteral("Done"));
    };

    // ---- the items
    LineDesc& l = s.lines;
    l.grid = "ctrS42gs";
    l.place = {90, 1800, 11610, 3960};
    // The line's total and tax are values but not table columns: lineFormulas() fills them, and
    // the item statements below leave them out.
    l.values = {{"spf_item", ValueType::Short, 2},       {"spf_itemq", ValueType::Long, 5},
                {"spf_itemv", ValueType::Money, 10, 2},  {"spf_itemt", ValueType::Money, 10, 2},
                {"spf_itema", ValueType::Money, 4, 1},   {"spf_itemi", ValueType::Money, 10, 2},
                {"spf_itemd", ValueType::Text, 80}};
    if (v.activityCode) l.values << ValueDesc{"spf_cnae", ValueType::Long, 7};
    l.headerKey = HeaderKey;
    l.key = {"spf_item"};
    // Fills in the settings common to all columns; the typing and calculator options are set
    // afterwards on the two columns that can be edited.
    const auto column = [](const char* value, const char* caption, int width, int length, const char* picture,
                           LineColumn::Lock lock) {
        LineColumn c;
        c.value = value;
        c.caption = caption;
        c.width = width;
        c.maxLength = length;
        c.picture = picture;
        c.lock = lock;
        return c;
    };
    using Lock = LineColumn::Lock;
    // Quantity and unit value are the two columns open to typing. Item number, rate and
    // description are locked, and total and tax are results.
    LineColumn quantity = column("spf_itemq", "Qtde.", 1005, 5, "####0;-###0", Lock::Never);
    LineColumn unit = column("spf_itemv", "Vr.Unitário", 2117, 12, "#,###,##0.00;-####,##0.00", Lock::Never);
    quantity.numericTyping = unit.numericTyping = quantity.calculator = unit.calculator = true;
    // The positions count: the checks in l.fields are tied to 0, 1 and 2, and takeCell() uses the
    // same numbers. A column inserted before the unit value would shift them all.
    l.columns = {column("spf_item", "Item", 767, 2, "#0;-0", Lock::Always), quantity, unit,
                 column("spf_itemt", "Vr.Total", 2117, 12, "#,###,##0.00;-####,##0.00", Lock::Always),
                 column("spf_itema", "Aliq.%", 979, 4, "#0.0;-0.0", Lock::Always),
                 column("spf_itemi", "Vr.ISSQN", 2117, 12, "#,###,##0.00;-####,##0.00", Lock::Always),
                 column("spf_itemd", "Descrição", 10795, 80, "", Lock::Always)};
    // Appended at the end so that the positions of the other columns stay the same in both
    // windows. It is hidden and locked, and carries the code along so that an update writes it
    // back.
    if (v.activityCode) {
        LineColumn code = column("spf_cnae", "", 3200, 7, "0000000;-000000", Lock::Always);
        code.hidden = true;
        l.columns << code;
    }
    l.fields = {{0,
                 [](TwoLevelMachine& m, int row) {
                     // A refused item number ends the check before the baseline is touched.
                     if (!m.checkLineKey(row)) return false;
                     // The line as stored is what its changes are measured against.
                     Money total, tax;
                     // The buffer holds the line as read, which may differ from what the grid
                     // shows now. Each entry is tested for its type before std::get, which would
                     // throw on a buffer that holds no such value.
                     const Value unit = m.lineBuffer("spf_itemv"), quantity = m.lineBuffer("spf_itemq"),
                                 rate = m.lineBuffer("spf_itema");
                     if (m.lineMode() != QLatin1String("INS") && std::holds_alternative<Money>(unit) &&
                         std::holds_alternative<int32_t>(quantity) && std::holds_alternative<Money>(rate)) {
                         total = itemdecl::itemTotal(std::get<Money>(unit), std::get<int32_t>(quantity));
                         tax = itemdecl::itemTax(total, std::get<Money>(rate));
                     }
                     // For a new line both amounts are zero, since nothing of it is in the sums
                     // yet. For a stored line of 100.00 changed to 150.00 the saved 100.00 lets
                     // the sum rise by 50.00.
                     m.setValue("old_item_total", total);
                     m.setValue("old_item_tax", tax);
                     showTotals(m);
                     return true;
                 }},
                {1, [](TwoLevelMachine& m, int) {
                     // Only takes the quantity over. The formulas wait for the unit value in the
                     // next column, where both typed values are known.
                     takeCell(m, 1);
                     return true;
                 }},
                {2, [](TwoLevelMachine& m, int) {
                     takeCell(m, 2);
                     // Passing false keeps the stored line as baseline. The grid is filled after
                     // the formulas so that it shows the new total and tax.
                     lineFormulas(m, false);
                     m.putLineToGrid();
                     showTotals(m);
                     // A line that would take the header's totals past their columns is refused
                     // before anything is written; the totals stay as last saved.
                     if (!m.amountsFit(HeaderTotals)) {
                         // Only sums and header totals go back; the typed quantity and unit value
                         // stay in the line for correction.
                         restoreTotals(m, false);
                         return false;
                     }
                     return true;
                 }}};
    // Same order as lineValues, with the activity code added last to both when the window carries
    // it. A mismatch would put amounts into the wrong values.
    const QString lineColumns = QStringLiteral("prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itemd, spf_itemv, spf_itemq, spf_itema");
    QStringList lineValues = {"prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "spf_num", "spf_item", "spf_itemd", "spf_itemv",
                              "spf_itemq", "spf_itema"};
    const QString cnae = v.activityCode ? QStringLiteral(", spf_cnae") : QString();
    if (v.activityCode) lineValues << "spf_cnae";
    l.lockRead = stmt(v, "2", "SELECT " + lineColumns + cnae + " FROM DECTRN02A1 WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? "
                              "AND cpt_mes = ? AND spf_num = ? AND spf_item = ? FOR UPDATE OF DECTRN02A1",
                      LineKey, lineValues);
    // Starts at the given item number and goes on in ascending order, so one statement serves to
    // find a line and to walk on from it.
    l.navigation = stmt(v, "14", "SELECT " + lineColumns + cnae + " FROM DECTRN02A1 WHERE prf_cod = ? and usr_cnpj = ? and "
                                 "cpt_ano = ? and cpt_mes = ? and spf_num = ? and spf_item >= ? ORDER BY prf_cod, usr_cnpj, "
                                 "cpt_ano, cpt_mes, spf_num, spf_item",
                        LineKey, lineValues);
    // Reads just the keys of the declaration's items, with no limit on the item number, so it
    // needs the header key alone.
    l.headerLines = stmt(v, "9", "SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item FROM DECTRN02A1 WHERE prf_cod = ? "
                                 "AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? ORDER BY prf_cod, usr_cnpj, "
                                 "cpt_ano, cpt_mes, spf_num, spf_item",
                         HeaderKey, LineKey);
    // For an insert the key comes first, for an update last, after the SET values. Hence the two
    // lists, joined with LineKey in a different order.
    const QStringList written = LineKey + QStringList{"spf_itemd", "spf_itemv", "spf_itemq", "spf_itema"};
    const QStringList changed = QStringList{"spf_itemd", "spf_itemv", "spf_itemq", "spf_itema"};
    if (v.activityCode) {
        l.insert = stmt(v, "15", "INSERT INTO DECTRN02A1 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itemd, "
                                 "spf_itemv, spf_itemq, spf_itema, spf_cnae) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        written + QStringList{"spf_cnae"});
        // The code stands between the other SET values and the key, matching the markers. It is
        // written back as it was read.
        l.update = stmt(v, "16", "UPDATE DECTRN02A1 SET spf_itemd=?, spf_itemv=?, spf_itemq=?, spf_itema=?, spf_cnae=? WHERE "
                                 "prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? AND spf_item = ?",
                        changed + QStringList{"spf_cnae"} + LineKey);
    } else {
        // This window has no code among its values, so a new item gets a fixed 0.
        l.insert = stmt(v, "15", "INSERT INTO DECTRN02A1 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itemd, "
                                 "spf_itemv, spf_itemq, spf_itema, spf_cnae) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                        written);
        // spf_cnae is left out, so changing an item keeps whatever code the row has.
        l.update = stmt(v, "16", "UPDATE DECTRN02A1 SET spf_itemd=?, spf_itemv=?, spf_itemq=?, spf_itema=? WHERE prf_cod = ? AND "
                                 "usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? AND spf_item = ?",
                        changed + LineKey);
    }
    l.remove = stmt(v, "17", "DELETE FROM DECTRN02A1 WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND "
                             "spf_num = ? AND spf_item = ?",
                    LineKey);
    l.levelSwitchesNavigation = false;
    // Passing true makes the line just read its own baseline, so loading it does not shift the
    // sums.
    l.hooks.lineRead = [](TwoLevelMachine& m) { lineFormulas(m, true); };
    l.hooks.dropLineChanges = [](TwoLevelMachine& m) { restoreTotals(m, true); };
    // Runs after a line was handled and makes its result the new saved state. Without it the next
    // line would start from the earlier sum and this line's amount would be lost.
    l.hooks.lineProcessed = [](TwoLevelMachine& m) {
        saveTotals(m);
        m.view().showNotice(QStringLiteral("Done"));
    };
    // A closed month is walked through and never written: not its header on the way into the
    // items, not its totals on the way out, not an item.
    l.hooks.headerKept = [](TwoLevelMachine& m) { return monthClosed(m); };
    // Sets the starting point before any line is touched, so that leaving without a change writes
    // back the same totals.
    l.hooks.linesEntered = [](TwoLevelMachine& m) { saveTotals(m); };
    l.hooks.linesLeaving = [&v](TwoLevelMachine& m) { leaveItems(m, v); };
    // Returning false lets the line go through when the month is open; for a closed one the
    // message is shown and the line is refused.
    l.hooks.lineRefused = [](TwoLevelMachine& m, const QString&) {
        if (!monthClosed(m)) return false;
        m.message(QStringLiteral("Mês fechado! - Alteração não permitida!"), mb::Exclamation);
        return true;
    };
    return s;
}

int16_t display(const RecordDesc& desc, const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                int16_t spf_num, const QString& access) {
    // The access level is kept but never consulted: no field of these windows depends on it.
    return RecordWindow::open(desc, prf_cod, access, [=](RecordMachine& m) {
        m.setValue("usr_cnpj", usr_cnpj);
        m.setValue("cpt_ano", cpt_ano);
        m.setValue("cpt_mes", cpt_mes);
        m.setValue("spf_num", spf_num);
    });
}

}  // namespace

const RecordDesc& TDECTRN02A::Desc() {
    // Built at the first call and kept afterwards. Callers get a reference to this one object,
    // whose address also serves as the key in positionsOf().
    static const RecordDesc desc = makeDesc(Financial);
    return desc;
}

const RecordDesc& TDECTRN02B::Desc() {
    // A separate static object, so this window has its own address and its own entry in
    // positionsOf().
    static const RecordDesc desc = makeDesc(NonIssuer);
    return desc;
}

// Opens the window on one declaration given by its full key; the return value is the one from
// RecordWindow::open.
int16_t TDECTRN02A::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num,
                             const QString& access) {
    return display(Desc(), prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, access);
}

int16_t TDECTRN02B::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num,
                             const QString& access) {
    return display(Desc(), prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, access);
}

// Both functions share one signature, so they can be registered at the same seam and told apart by
// their object names. A change of parameters must be made in both.
KZ_REGISTER(paneltargets::ItemDeclarationWindow, "TDECTRN02A", &TDECTRN02A::KZObjDsp);
KZ_REGISTER(paneltargets::ItemDeclarationWindow, "TDECTRN02B", &TDECTRN02B::KZObjDsp);
