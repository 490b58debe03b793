// Holds WKZ00U4.
#include "declarations/rendered_declaration_search.h"

#include "runtime/core/kz_fixedlists.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_yearlist.h"

using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
namespace fld = kz::fld;

namespace declarations::descriptions {

// Describes and runs the search over one taxpayer's DECTRN02 rows of one month, handing back the
// control number of the chosen row. The description ties query, locked filters, grid and result
// together by field names and input positions. KZObjDsp supplies the inputs in the order those
// positions expect, lets the list window run, and copies the result out only when the window
// reports a choice.
const ListDesc& wkz00u4() {
    // Built once, at the first call, and shared by later ones, so nothing that depends on a
    // particular call may be put in it.
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ00U4", "Declaração/Pesquisa de Prestação de Serviços", "WKz00U4",
                                     QSize(11790, 6195), QRect(0, 990, 11790, 4635));
        s.gridControl = "ctrS14gs";
        s.loadAtStart = true;
        s.cursorId = "W01112";
        // The left join keeps declarations whose out_cnpj has no row in CADTRN05. The WHERE clause
        // fixes the first four sort columns, so the rows in effect come in order of cfc_ctr.
        s.sql = {"SELECT T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, T1.out_cnpj, T2.out_rsocial, T1.spu_impret, "
                 "T1.spu_iss, T1.spu_val, T1.spu_dat, T1.spu_dia, T1.cfc_ctr FROM (DECTRN02 T1 LEFT JOIN CADTRN05 T2 ON "
                 "T2.prf_cod = T1.prf_cod AND T2.out_cnpj = T1.out_cnpj) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? and "
                 "T1.cpt_ano = ? and T1.cpt_mes = ? ORDER BY T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, T1.cfc_ctr"};
        // Listed in the order of the SELECT, all twelve columns; a change to one list needs the
        // same change in the other. The grid below names its fields and can order them freely.
        s.stmtColumns = {{"prf_cod", fld::Text, 20},    {"usr_cnpj", fld::Text, 20},    {"cpt_ano", fld::Integer, 0},
                         {"cpt_mes", fld::Integer, 0},  {"out_cnpj", fld::Text, 20},    {"out_rsocial", fld::Text, 60},
                         {"spu_impret", fld::Text, 3},  {"spu_iss", fld::Currency, 0},  {"spu_val", fld::Currency, 0},
                         {"spu_dat", fld::Date, 0},     {"spu_dia", fld::Integer, 0},   {"cfc_ctr", fld::Long, 0}};
        // The second value is the position in the input list given by KZObjDsp, one entry for each
        // marker of the query in turn.
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Input, 1},
                    {ListParam::From::Input, 2, {}, fld::Integer},
                    {ListParam::From::Input, 3, {}, fld::Integer}};
        using Kind = ListFilter::Kind;
        // Shows inputs 1 to 3 as locked fields. Input 0, the municipality, limits the query too
        // but has no field here.
        s.filters = {{.kind = Kind::Locked, .control = "edtKZA190", .label = "CNPJ/CPF", .labelRect = QRect(0, 660, 840, 285),
                      .boxRect = QRect(900, 660, 1650, 285), .maxLength = 20, .upperCase = true, .input = 1},
                     {.kind = Kind::Locked, .control = "cmbKZA342", .label = "Ano", .labelRect = QRect(2970, 660, 330, 285),
                      .boxRect = QRect(3330, 660, 750, 285), .fill = kz::FillCompetenceYears, .input = 2},
                     {.kind = Kind::Locked, .control = "cmbKZA343", .label = "Mês", .labelRect = QRect(4230, 660, 330, 285),
                      .boxRect = QRect(4590, 660, 570, 285), .fill = kz::FillCompetenceMonths, .input = 3}};
        // Both halves, positive and negative, are 14 characters long, matching the maxLength of
        // the amount columns.
        const QString amount = QStringLiteral("###,###,##0.00;-##,###,##0.00");
        // Pads with zeros to eight digits, so 42 appears as 00000042; the negative form gives up
        // one digit to the sign and keeps the width.
        s.columns = {{.field = "cfc_ctr", .type = fld::Long, .caption = "N/Controle", .width = 1000, .maxLength = 8,
                      .rightAligned = true, .picture = "00000000;-0000000", .digits = 8},
                     {.field = "spu_dia", .type = fld::Integer, .caption = "Dia", .width = 450, .maxLength = 2,
                      .rightAligned = true, .picture = "#0;-0", .digits = 2},
                     {.field = "spu_dat", .type = fld::Date, .caption = "Dt.Declaração", .width = 1150, .maxLength = 10},
                     {.field = "spu_val", .type = fld::Currency, .caption = "Valor Doc.", .width = 1400, .maxLength = 14,
                      .rightAligned = true, .picture = amount, .digits = 12, .decimals = 2},
                     {.field = "spu_iss", .type = fld::Currency, .caption = "Total do ISSQN", .width = 1400, .maxLength = 14,
                      .rightAligned = true, .picture = amount, .digits = 12, .decimals = 2},
                     {.field = "spu_impret", .size = 3, .caption = "Imposto Retido", .width = 1150,
                      .values = kz::fixedlists::YesNo()},
                     {.field = "out_rsocial", .size = 60, .caption = "Razão Social", .width = 3300},
                     {.field = "out_cnpj", .size = 20, .caption = "CNPJ", .width = 1700}};
        // The only result, hence the one at position 0 that KZObjDsp reads.
        s.results = {{"cfc_ctr"}};
        return s;
    }();
    return s;
}

}  // namespace declarations::descriptions

// Returns 0 whether or not a row was chosen, so a caller can tell a choice only by cfc_ctr, which
// otherwise keeps its incoming value.
int16_t WKZ00U4::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                          int32_t& cfc_ctr) {
    QVariantList results{0};
    if (kz::ListWindow::Display(declarations::descriptions::wkz00u4(),
                                {prf_cod, usr_cnpj, QVariant::fromValue(cpt_ano), QVariant::fromValue(cpt_mes)}, results))
        cfc_ctr = results.value(0).toInt();
    return 0;
}
