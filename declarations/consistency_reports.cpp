// Holds RDECRPT35 and RDECRPT36.
#include "declarations/consistency_reports.h"

#include "runtime/reports/kz_reportframe.h"

using namespace kz;

namespace {

// Prints two lists of one taxpayer's month by describing them as data: each constructor hands
// ListReport a report description and the four values its query needs. Both descriptions start
// from the page consistencyReport makes, add their own cursor, columns, heads and cells, and take
// their total line from withTotal. Each is built once, at first use, and shared by later runs, so
// nothing that belongs to a single run may be stored in it. The taxpayer and the competence travel
// only in the argument list, whose order the statements and the page header both rely on.
const QString ValuePicture = QStringLiteral("###,###,##0.00;-##,###,##0.00");

// The two reports share their page: below the standard top the declaring taxpayer's code and
// name (read by the header lookup) and the competence, the column heads in the heading style at
// T + 126, the lines from T + 140, and a closing band of two lines with the total.
ListReportDesc consistencyReport(const QString& object, const QString& program, const QString& title,
                                 const QString& lookupCursor, const QString& lookupSql, const QString& nameColumn) {
    ListReportDesc s;
    s.setup = {object, program, title, 14, 74, 1, 9};
    // The header statement has two placeholders and the line statement four, and both begin with
    // prf_cod and the taxpayer's code. The code column's name is made from the name column's first
    // three letters: "usr_rsocial" gives "usr_cnpj", "out_rsocial" gives "out_cnpj".
    s.headingRow = {lookupCursor,
                    lookupSql,
                    {{"prf_cod", ListColumn::Text, 20},
                     {nameColumn.left(3) + "_cnpj", ListColumn::Text, 20},
                     {nameColumn, ListColumn::Text, 60},
                     {"prf_nom", ListColumn::Text, 60}},
                    2};
    // Here argument counts from zero in the list that arguments() builds: 1 is the taxpayer's
    // code, 2 the year, 3 the month. A value inserted into that list shifts these numbers. For
    // March 2024 the three last cells read 03, / and 2024.
    s.heads = {{.text = "CNPJ", .left = 14, .top = 84, .right = 41, .bottom = 97},
               {.text = "Razão Social", .left = 14, .top = 98, .right = 97, .bottom = 111},
               {.left = 119, .top = 84, .right = 258, .bottom = 97, .alignment = 272, .upper = true, .argument = 1},
               {.left = 119, .top = 98, .right = 538, .bottom = 111, .alignment = 272, .upper = true, .heading = nameColumn},
               {.text = "Ano/Mês", .left = 630, .top = 98, .right = 678, .bottom = 111},
               {.left = 686, .top = 98, .right = 699, .bottom = 111, .alignment = 258, .argument = 3, .picture = "00;-0"},
               {.text = "/", .left = 707, .top = 98, .right = 713, .bottom = 111},
               {.left = 721, .top = 98, .right = 748, .bottom = 111, .alignment = 258, .argument = 2, .picture = "0000;-000"}};
    s.bodyOffset = 140;
    s.totalsHeight = 28;
    return s;
}

// The vertical band is fixed, so callers give just the text and the horizontal edges. Its bottom,
// 139, must stay above the body offset of 140, or the heads run into the first line.
ListHead columnHead(const QString& text, int left, int right) {
    return {.text = text, .left = left, .top = 126, .right = right, .bottom = 139, .face = "Arial"};
}

// The total line: "Total" in the heading style, then the sum of the printed lines' values in bold.
void withTotal(ListReportDesc& r, const QString& column, int labelLeft, int left, int right) {
    // The column name is captured by value because the hook lives on in the static description,
    // long after this call's parameters are gone. Lines of 100.00 and 50.50 leave 150.50 in the
    // totals under the same column name, which the total cell then prints.
    r.rowHook = [column](ListValues& row, ListValues& totals) {
        totals.set(column, QVariant::fromValue(totals.money(column) + row.money(column)));
    };
    // The label ends before the sum begins: with labelLeft 245 it covers 245 to 271 and the sum
    // starts at 280. Both positions come from the caller and must be moved together.
    r.totalCells = {{.left = labelLeft, .right = labelLeft + 26, .alignment = 256, .label = "Total", .face = "Arial"},
                    {.column = column, .picture = ValuePicture, .left = left, .right = right, .alignment = 258}};
}

const ListReportDesc& providerReport() {
    static const ListReportDesc s = [] {
        ListReportDesc r = consistencyReport(
            "RDECRPT35", "RdecRpt35", "Declarações/Consistência de Notas Digitadas (Prestador)", "R01792",
            " SELECT T1.prf_cod, T1.usr_cnpj, T1.usr_rsocial, T2.prf_nom FROM (CADTRN04 T1 LEFT "
            "  JOIN ADMTRN01 T2 ON T2.prf_cod = T1.prf_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj "
            "  = ? ORDER BY T1.prf_cod, T1.usr_cnpj  ",
            "usr_rsocial");
        r.cursorId = "R01793";
        // The invoice number and the taker's name come through left joins, so a declared line
        // still prints when its form or its taker is not registered.
        r.sql = " SELECT T1.out_cnpj, T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, T1.spu_dte, "
                "  T1.spu_dat, T1.spu_val, T3.cfc_nf, T2.out_rsocial, T1.cfc_ctr FROM ((DECTRN02 T1 "
                "  LEFT JOIN CADTRN05 T2 ON T2.prf_cod = T1.prf_cod AND T2.out_cnpj = T1.out_cnpj) "
                "  LEFT JOIN FRMTRN02 T3 ON T3.prf_cod = T1.prf_cod AND T3.usr_cnpj = T1.usr_cnpj AND "
                "  T3.cfc_ctr = T1.cfc_ctr) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? and T1.cpt_ano "
                "  = ? and T1.cpt_mes = ? ORDER BY T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, "
                "  T1.cfc_ctr  ";
        // The columns stand in the order of the SELECT list, while the cells below pick them by
        // name. A column added to the statement needs its entry at the same place here.
        r.columns = {{"out_cnpj", ListColumn::Text, 20}, {"prf_cod", ListColumn::Text, 20},
                     {"usr_cnpj", ListColumn::Text, 20}, {"cpt_ano", ListColumn::Short},
                     {"cpt_mes", ListColumn::Short},     {"spu_dte", ListColumn::Date},
                     {"spu_dat", ListColumn::Date},      {"spu_val", ListColumn::Currency},
                     {"cfc_nf", ListColumn::Long},       {"out_rsocial", ListColumn::Text, 60},
                     {"cfc_ctr", ListColumn::Long}};
        r.heads << columnHead("Controle", 14, 61) << columnHead("NF", 77, 89) << columnHead("Dt.Cadastro", 126, 189)
                << columnHead("Dt.Emissão", 203, 263) << columnHead("Valor", 350, 378)
                << columnHead("Tomador dos Serviços", 385, 509);
        // The registration date, spu_dat, is printed before the issue date, spu_dte, the reverse
        // of their order in the statement. The heads above follow the printed order.
        r.cells = {{"cfc_ctr", "00000000;-0000000", false, 14, 69, 258},
                   {"cfc_nf", "000000;-00000", false, 77, 118, 258},
                   {"spu_dat", {}, false, 126, 195, 256},
                   {"spu_dte", {}, false, 203, 272, 256},
                   {"spu_val", ValuePicture, false, 280, 377, 258},
                   {"out_rsocial", {}, true, 385, 748, 16}};
        // 280 and 377 repeat the edges of the spu_val cell, so that the sum stands under the
        // values it adds.
        withTotal(r, "spu_val", 245, 280, 377);
        return r;
    }();
    return s;
}

const ListReportDesc& substituteReport() {
    static const ListReportDesc s = [] {
        ListReportDesc r = consistencyReport(
            "RDECRPT36", "RdecRpt36", "Declarações/Consistência de Notas Digitadas (Tomador)", "R01802",
            " SELECT T1.prf_cod, T1.out_cnpj, T1.out_rsocial, T2.prf_nom FROM (CADTRN05 T1 LEFT "
            "  JOIN ADMTRN01 T2 ON T2.prf_cod = T1.prf_cod) WHERE T1.prf_cod = ? and T1.out_cnpj "
            "  = ? ORDER BY T1.prf_cod, T1.out_cnpj  ",
            "out_rsocial");
        r.cursorId = "R01803";
        r.sql = " SELECT T1.prf_cod, T1.out_cnpj, T1.cpt_ano, T1.cpt_mes, T1.scu_dte, T1.scu_dat, T1.scu_val, "
                "  T2.usr_rsocial, T1.scu_num, T1.tdf_cod, T1.usr_cnpj FROM (DECTRN03 T1 LEFT JOIN "
                "  CADTRN04 T2 ON T2.prf_cod = T1.prf_cod AND T2.usr_cnpj = T1.usr_cnpj) WHERE T1.prf_cod "
                "  = ? and T1.out_cnpj = ? and T1.cpt_ano = ? and T1.cpt_mes = ? ORDER BY T1.prf_cod, "
                "  T1.out_cnpj, T1.cpt_ano, T1.cpt_mes, T1.usr_cnpj, T1.tdf_cod, T1.scu_num  ";
        r.columns = {{"prf_cod", ListColumn::Text, 20},     {"out_cnpj", ListColumn::Text, 20},
                     {"cpt_ano", ListColumn::Short},        {"cpt_mes", ListColumn::Short},
                     {"scu_dte", ListColumn::Date},         {"scu_dat", ListColumn::Date},
                     {"scu_val", ListColumn::Currency},     {"usr_rsocial", ListColumn::Text, 60},
                     {"scu_num", ListColumn::Text, 10},     {"tdf_cod", ListColumn::Short},
                     {"usr_cnpj", ListColumn::Text, 20}};
        r.heads << columnHead("NF", 14, 26) << columnHead("Dt.Cadastro", 91, 154) << columnHead("Dt.Emissão", 168, 228)
                << columnHead("Valor", 315, 343) << columnHead("Prestador dos Serviços", 350, 479);
        // scu_num is a text column and takes no number picture, unlike the numeric cfc_nf of the
        // provider's report.
        r.cells = {{"scu_num", {}, true, 14, 83, 272},
                   {"scu_dat", {}, false, 91, 160, 256},
                   {"scu_dte", {}, false, 168, 237, 256},
                   {"scu_val", ValuePicture, false, 245, 342, 258},
                   {"usr_rsocial", {}, true, 350, 748, 16}};
        withTotal(r, "scu_val", 210, 245, 342);
        return r;
    }();
    return s;
}

// The order is that of the placeholders in the line statements. fromValue keeps year and month as
// 16-bit values, where a plain conversion would store them as int.
QVariantList arguments(const QString& prf_cod, const QString& cnpj, int16_t cpt_ano, int16_t cpt_mes) {
    return {prf_cod, cnpj, QVariant::fromValue(cpt_ano), QVariant::fromValue(cpt_mes)};
}

}  // namespace

// The report runs to its end inside the constructor on a temporary ListReport, so the object
// itself keeps nothing afterwards.
RDECRPT35::RDECRPT35(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes) {
    ListReport(providerReport(), arguments(prf_cod, usr_cnpj, cpt_ano, cpt_mes)).run();
}

RDECRPT36::RDECRPT36(const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano, int16_t cpt_mes) {
    ListReport(substituteReport(), arguments(prf_cod, out_cnpj, cpt_ano, cpt_mes)).run();
}
