// Holds RDECRPT09 and RDECRPT18.
#include "declarations/item_declaration_report.h"

#include "declarations/item_formulas.h"
#include "runtime/reports/kz_reportframe.h"

using namespace kz;

namespace {

// Prints one declaration of services made up of items, for two report classes that share a single
// description builder. Each constructor builds its description once, packs its key into an
// argument list and runs the report at once. The heading query fills the municipality and taxpayer
// lines, the item query supplies the rows, and a row hook adds the computed amounts and the
// closing sums. The order of the argument list ties everything together: the query markers and the
// header fields both refer to it by position.
const char* const HeadingSql =
    "SELECT T1.prf_cod, T1.usr_cnpj, T1.usr_rsocial, T2.prf_nom FROM (CADTRN04 T1 LEFT JOIN ADMTRN01 T2 ON T2.prf_cod "
    "= T1.prf_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? ORDER BY T1.prf_cod, T1.usr_cnpj";
// The five markers follow the order of arguments() below. The item total and tax are not selected,
// since recompute() derives them for each row.
const char* const ItemsSql =
    "SELECT spf_item, prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_itema, spf_itemq, spf_itemd, spf_itemv FROM "
    "DECTRN02A1 WHERE prf_cod = ? and usr_cnpj = ? and cpt_ano = ? and cpt_mes = ? and spf_num = ? ORDER BY prf_cod, "
    "usr_cnpj, cpt_ano, cpt_mes, spf_num";

const QString AmountPicture = QStringLiteral("#,###,##0.00;-####,##0.00");
const QString SumPicture = QStringLiteral("###,###,##0.00;-##,###,##0.00");
const QString Arial = QStringLiteral("Arial");

// A text of the header at T + top, 13 high.
ListHead label(const QString& text, int left, int top, int right) { return {text, left, top, right, top + 13, 256, true}; }
// The captions end at 168 + 13 = 181, which is why the body offset in declaration() is 182; move
// both together.
ListHead column(const QString& text, int left, int right) {
    ListHead h = label(text, left, 168, right);
    h.face = Arial;
    return h;
}
// index counts from 0 in the list made by arguments(): 0 municipality, 1 taxpayer, 2 year, 3
// month. With a picture the field takes the 258 setting that the numeric cells use, without one
// the 272 of plain text.
ListHead argument(int index, int left, int top, int right, const QString& picture = {}) {
    ListHead h{{}, left, top, right, top + 13, picture.isEmpty() ? 272 : 258, true, picture.isEmpty(), index};
    h.picture = picture;
    return h;
}
// Unlike argument(), this takes its text from a column of the heading query, so name must be one
// of the columns listed in headingRow.
ListHead heading(const QString& name, int left, int top, int right) {
    ListHead h{{}, left, top, right, top + 13, 272, true, true};
    h.heading = name;
    return h;
}

// Every item prints, and the sums are those of the items as recomputed here: the totals stored
// in the declaration's header are not read.
void recompute(ListValues& row, ListValues& totals) {
    // The total has to come first, because the tax is worked out on it and not on the unit value.
    const kz::Money total = itemdecl::itemTotal(row.money("spf_itemv"), row.value("spf_itemq").toInt());
    const kz::Money tax = itemdecl::itemTax(total, row.money("spf_itema"));
    row.set("spf_itemt", QVariant::fromValue(total));
    row.set("spf_itemi", QVariant::fromValue(tax));
    // The sums grow by one row per call: rows with totals 100.00 and 50.00 leave 150.00 for the
    // closing line.
    totals.set("spf_itemt", QVariant::fromValue(totals.money("spf_itemt") + total));
    totals.set("spf_itemi", QVariant::fromValue(totals.money("spf_itemi") + tax));
}

ListReportDesc declaration(const QString& object, const QString& program, const QString& title,
                           const QString& headingCursor, const QString& itemsCursor) {
    ListReportDesc r;
    r.setup = {object, program, title, 14, 74};
    // The closing 2 matches the two markers of HeadingSql, which are the first two report
    // arguments; the item query takes all five.
    r.headingRow = {headingCursor,
                    HeadingSql,
                    {{"prf_cod", ListColumn::Text, 20},
                     {"usr_cnpj", ListColumn::Text, 20},
                     {"usr_rsocial", ListColumn::Text, 60},
                     {"prf_nom", ListColumn::Text, 60}},
                    2};
    r.cursorId = itemsCursor;
    r.sql = ItemsSql;
    // Listed in the order of the SELECT, so a column added to ItemsSql needs its entry at the same
    // place here.
    r.columns = {{"spf_item", ListColumn::Short},     {"prf_cod", ListColumn::Text, 20},
                 {"usr_cnpj", ListColumn::Text, 20},  {"cpt_ano", ListColumn::Short},
                 {"cpt_mes", ListColumn::Short},      {"spf_num", ListColumn::Short},
                 {"spf_itema", ListColumn::Currency}, {"spf_itemq", ListColumn::Long},
                 {"spf_itemd", ListColumn::Text, 80}, {"spf_itemv", ListColumn::Currency}};
    // The month (argument 3) is printed before the year (argument 2), the reverse of their order
    // in the argument list.
    r.heads = {label("Prefeitura", 14, 84, 83),
               argument(0, 119, 84, 258),
               heading("prf_nom", 266, 84, 685),
               label("Competência", 14, 98, 90),
               argument(3, 119, 98, 132, "00;-0"),
               label("/", 140, 98, 146),
               argument(2, 154, 98, 181, "0000;-000"),
               label("CNPJ", 14, 126, 41),
               argument(1, 119, 126, 258),
               label("Razão Social", 14, 140, 97),
               heading("usr_rsocial", 119, 140, 538),
               column("Descrição dos Serviços", 14, 142),
               column("Qtde.", 463, 491),
               column("Vr.Unitário", 511, 568),
               column("Vr.Total", 603, 645),
               column("Aliq.", 651, 674),
               column("Vr.ISSQN", 703, 750)};
    r.bodyOffset = 182;
    r.bandFace = Arial;
    r.cells = {{"spf_itemd", {}, false, 14, 454, 16},
               {"spf_itemq", "####0;-###0", false, 462, 491, 258},
               {"spf_itemv", AmountPicture, false, 497, 568, 258},
               {"spf_itemt", AmountPicture, false, 574, 645, 258},
               {"spf_itema", "#0.0;-0.0", false, 651, 674, 258},
               {"spf_itemi", AmountPicture, false, 679, 750, 258}};
    // The cells spf_itemt and spf_itemi and both closing sums exist only through this hook.
    r.rowHook = recompute;
    r.totalsHeight = 28;
    ListCell total{{}, {}, false, 525, 551, 256};
    total.label = QStringLiteral("Total");
    r.totalCells = {total, {"spf_itemt", SumPicture, false, 560, 643, 258}, {"spf_itemi", SumPicture, false, 665, 748, 258}};
    return r;
}

// fromValue keeps the numbers as 16-bit values in the list instead of widening them to int.
QVariantList arguments(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num) {
    return {prf_cod, usr_cnpj, QVariant::fromValue(cpt_ano), QVariant::fromValue(cpt_mes), QVariant::fromValue(spf_num)};
}

}  // namespace

RDECRPT09::RDECRPT09(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num) {
    // The description is static because it is the same for each printout; what varies travels in
    // the argument list.
    static const ListReportDesc desc =
        declaration("RDECRPT09", "RdecRpt09", "Declarações/Instituição Financeira", "R01532", "R01533");
    ListReport(desc, arguments(prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num)).run();
}

RDECRPT18::RDECRPT18(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes, int16_t spf_num) {
    // Differs from the other report in names, title and cursor ids alone; a layout change in
    // declaration() reaches both.
    static const ListReportDesc desc =
        declaration("RDECRPT18", "RdecRpt18", "Declarações/Contribuintes que não Emitem NF", "R01612", "R01613");
    ListReport(desc, arguments(prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num)).run();
}
