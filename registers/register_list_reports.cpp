// Holds RCADRPT01, RCADRPT02, RCADRPT04 and RCADRPT05.
#include "registers/register_list_reports.h"

#include "runtime/app/kz_disp_mod.h"
#include "runtime/reports/kz_reportframe.h"

using namespace kz;

namespace {

// The three lists share the header below the standard top: one row of column heads at T + 98,
// the body from T + 112.
ListReportDesc list(const QString& object, const QString& program, const QString& title) {
    // Gives the parts the lists have in common; each function below adds its statement, columns,
    // heads and cells. The body starts at 112, one unit below the heads, which end at 111.
    ListReportDesc s;
    s.setup = {object, program, title, 14, 74};
    s.bodyOffset = 112;
    return s;
}

// Fixes the row of heads at 98 to 111, so a list gives just the text and its left and right edges.
ListHead head(const QString& text, int left, int right) { return {text, left, 98, right, 111, 256, true}; }

// The description is built by the lambda at the first call and then kept, so later reports reuse
// it.
const ListReportDesc& taxpayers() {
    static const ListReportDesc s = [] {
        ListReportDesc r = list("RCADRPT01", "RcadRpt01", "Cadastros/Contribuintes");
        r.cursorId = "R00812";
        // Both question marks are filled from the constructor's arguments in order, municipality
        // and then group. As the municipality is the same in all rows, the list is in effect
        // sorted by name.
        r.sql = " SELECT usr_ativo, usr_grpfis, usr_inscr, usr_cnpj, cnae_cod, usr_rsocial, prf_cod "
                "  FROM CADTRN04 WHERE (prf_cod = ?) AND (usr_ativo = 'SIM') AND (usr_grpfis = ?) ORDER "
                "  BY prf_cod, usr_rsocial  ";
        // Listed in the order of the SELECT. The cells below pick columns by name and may stand in
        // another order.
        r.columns = {{"usr_ativo", ListColumn::Text, 3},    {"usr_grpfis", ListColumn::Short},
                     {"usr_inscr", ListColumn::Text, 15},   {"usr_cnpj", ListColumn::Text, 20},
                     {"cnae_cod", ListColumn::Long},        {"usr_rsocial", ListColumn::Text, 60},
                     {"prf_cod", ListColumn::Text, 20}};
        r.parameters = 2;  // the third argument, the group's caption, is printed only
        // Below the standard top: the group row between two rules, the column heads under it.
        r.rules = {112};
        // The second head has no text of its own. Its closing 2 points at an argument counted from
        // zero: 0 is the municipality, 1 the group and 2 the caption.
        r.heads = {{"Grupo Fiscal", 14, 98, 97, 111, 256, false},
                   {{}, 105, 98, 524, 111, 272, true, true, 2},
                   {"R.Social/Nome", 14, 112, 104, 125, 256, true},
                   {"CNPJ/CPF", 441, 112, 496, 125, 256, true},
                   {"Inscr.Mun.", 588, 112, 657, 125, 256, true},
                   {"CNAE", 700, 112, 727, 125, 256, true}};
        // The second row of heads reaches down to 125, so the common start of 112 would print the
        // body over it.
        r.bodyOffset = 140;
        // Columns without a cell here, such as usr_ativo and prf_cod, are read but not printed.
        r.cells = {{"cnae_cod", "0000000;-000000", false, 700, 748, 258},
                   {"usr_cnpj", {}, true, 441, 580, 272},
                   {"usr_inscr", {}, false, 588, 692, 272},
                   {"usr_rsocial", {}, true, 14, 433, 272}};
        return r;
    }();
    return s;
}

const ListReportDesc& takers() {
    static const ListReportDesc s = [] {
        // Needs one row of heads, so the common offsets stay as they are.
        ListReportDesc r = list("RCADRPT02", "RcadRpt02", "Cadastros/Tomadores");
        r.cursorId = "R00822";
        r.sql = "SELECT out_inscr, out_cnpj, out_rsocial, prf_cod FROM CADTRN05 WHERE prf_cod = ? ORDER BY prf_cod, "
                "out_rsocial";
        // Must match the SELECT column by column; the municipality code is read but has no cell.
        r.columns = {{"out_inscr", ListColumn::Text, 15},
                     {"out_cnpj", ListColumn::Text, 20},
                     {"out_rsocial", ListColumn::Text, 60},
                     {"prf_cod", ListColumn::Text, 20}};
        r.heads = {head("R.Social/Nome", 14, 104), head("CNPJ/CPF", 441, 496), head("Inscr.Mun.", 588, 657)};
        // Each cell starts at the left edge of its head, 14, 441 or 588, and is wider than the
        // head to make room for the data.
        r.cells = {{"out_cnpj", {}, true, 441, 580, 272},
                   {"out_inscr", {}, false, 588, 692, 272},
                   {"out_rsocial", {}, true, 14, 433, 272}};
        return r;
    }();
    return s;
}

const ListReportDesc& activities() {
    static const ListReportDesc s = [] {
        ListReportDesc r = list("RCADRPT04", "RcadRpt04", "Cadastros/CNAE");
        r.cursorId = "R00842";
        r.sql = "SELECT cnae_nom, cnae_cod, prf_cod FROM CADTRN06 WHERE prf_cod = ? ORDER BY prf_cod, cnae_cod";
        // The name may have 500 characters, by far the longest text of these lists.
        r.columns = {{"cnae_nom", ListColumn::Text, 500}, {"cnae_cod", ListColumn::Long}, {"prf_cod", ListColumn::Text, 20}};
        r.heads = {head("Código", 14, 55), head("Descrição", 70, 132)};
        // The code takes 14 to 62, and the description gets the rest of the line, from 70 to 748.
        r.cells = {{"cnae_cod", "0000000;-000000", false, 14, 62, 258}, {"cnae_nom", {}, true, 70, 748, 16}};
        return r;
    }();
    return s;
}

const ListReportDesc& postalCodes() {
    static const ListReportDesc s = [] {
        ListReportDesc r = list("RCADRPT05", "RcadRpt05", "Cadastros/CEP");
        r.cursorId = "R00852";
        // The LEFT JOIN keeps a postal code whose city is not in CADTRN10; with an inner join it
        // would drop out of the list.
        r.sql = "SELECT T1.cid_cod, T2.cid_uf, T1.cep_ddd, T2.cid_nom, T1.cep_cod FROM (CADTRN01 T1 LEFT JOIN CADTRN10 "
                "T2 ON T2.cid_cod = T1.cid_cod) ORDER BY T1.cep_cod";
        r.columns = {{"cid_cod", ListColumn::Long},
                     {"cid_uf", ListColumn::Text, 2},
                     {"cep_ddd", ListColumn::Short},
                     {"cid_nom", ListColumn::Text, 60},
                     {"cep_cod", ListColumn::Long}};
        r.heads = {head("CEP", 14, 34), head("Cidade", 84, 125), head("DDD", 623, 643), head("UF", 525, 538),
                   head("Código", 560, 601)};
        // The city's code comes from the postal code's own row, so it is there to print even when
        // the joined name and state are null.
        r.cells = {{"cep_cod", "00000-000;-0000-000", false, 14, 76, 258},
                   {"cid_nom", {}, true, 84, 503, 272},
                   {"cep_ddd", "#0;-0", false, 623, 636, 258},
                   {"cid_uf", {}, true, 525, 538, 256},
                   {"cid_cod", "000000;-00000", false, 560, 601, 258}};
        return r;
    }();
    return s;
}

}  // namespace

RCADRPT01::RCADRPT01(const QString& prf_cod, int16_t usr_grpfis, const QString& groupCaption) {
    // fromValue keeps the group a 16-bit integer in the variant; a plain conversion would widen it
    // to int. The order of the arguments must match the question marks, with the caption last.
    ListReport(taxpayers(), {prf_cod, QVariant::fromValue(usr_grpfis), groupCaption}).run();
}

RCADRPT02::RCADRPT02(const QString& prf_cod) { ListReport(takers(), {prf_cod}).run(); }

RCADRPT04::RCADRPT04(const QString& prf_cod) { ListReport(activities(), {prf_cod}).run(); }

// The argument list is empty because the statement has no question mark.
RCADRPT05::RCADRPT05() { ListReport(postalCodes(), {}).run(); }

namespace {
// The call by name reaches the postal-code list.
const bool registered = (KZ_DISP_MOD::CallableObjects::add(QStringLiteral("RCADRPT05"), [] { RCADRPT05(); }), true);
}
