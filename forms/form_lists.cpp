// Holds WKZ01E2 and WKZ01G2.
#include "forms/form_lists.h"

#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_yearlist.h"

using kz::hundredthsMm;
using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
namespace fld = kz::fld;

namespace {

// Wraps the number as a 16-bit QVariant, because a plain int would make a QVariant of another type
// than the int16_t keys used here. The cast limits n to -32768..32767.
QVariant int16(int n) { return QVariant::fromValue<int16_t>(static_cast<int16_t>(n)); }

// The part after the semicolon is for negative numbers and gives one digit up to the sign, so both
// forms fill the same width: 42 shows as 00000042 and -42 as -0000042.
const QString ControlPicture = QStringLiteral("00000000;-0000000");
const QString InvoicePicture = QStringLiteral("000000;-00000");

// The columns both lists share, by their fields' names: the control number, the invoice number,
// the issuing deadline and the printed flag.
ListColumn controlColumn(const char* field) {
    // The field name is a parameter because the two tables name the same data differently: cfc_ctr
    // in FRMTRN02, cfc1_ctr in FRMTRN04. The name must be one of the list's stmtColumns.
    return {.field = field, .type = fld::Long, .caption = "N/Controle", .width = hundredthsMm(1614), .maxLength = 8,
            .picture = ControlPicture, .digits = 8};
}
ListColumn invoiceColumn(const char* field) {
    return {.field = field, .type = fld::Long, .caption = "N/Nota Fiscal", .width = hundredthsMm(1984), .maxLength = 6,
            .picture = InvoicePicture, .digits = 6};
}
ListColumn deadlineColumn(const char* field) {
    return {.field = field, .type = fld::Date, .caption = "Data Limite Emissão", .width = hundredthsMm(2752), .maxLength = 10};
}
// Size 3 agrees with the three-character text fields in stmtColumns. The width comes from the
// caller, since the captions differ in length.
ListColumn yesNoColumn(const char* field, const char* caption, int width) {
    return {.field = field, .size = 3, .caption = caption, .width = hundredthsMm(width), .maxLength = 3,
            .values = kz::fixedlists::YesNo()};
}

// Drop-down lists are wider than their twips: the arrow takes more room here.
constexpr int ListArrow = 180;

// A filter of the conjugated forms' list: its label at x 675, its box at x 2400, in the row at y.
// The labels reach to their boxes: the screen's font is wider than the one their widths were
// measured in.
ListFilter filterRow(int y, int boxWidth, ListFilter f) {
    // The label is 2400 - 675 - 45 = 1680 wide, so it ends at x 2355, 45 short of its box. Both
    // rectangles are set here, over whatever the caller put in f.
    f.labelRect = QRect(675, y, 2400 - 675 - 45, 195);
    f.boxRect = QRect(2400, y, boxWidth, 285);
    return f;
}

}  // namespace

namespace forms {

// Gives wkz01g2 both the choices of its type filter and the captions of its type column, so a key
// added here appears in both.
kz::KeyCaptionList DocumentTypes() {
    return {{int16(1), "NF. Serviços"}, {int16(2), "NF. Conjugada"}, {int16(3), "Talonário"}, {int16(4), "Não Definido***"}};
}

namespace descriptions {

// The description is built on the first call and kept; later calls return a reference to the same
// object, which stays valid until the program ends.
const ListDesc& wkz01e2() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ01E2", "Formulários/Pesquisa", "WKz01E2", QSize(8370, 5805), QRect(675, 660, 7110, 4290));
        s.gridControl = "ctrS8gs";
        s.loadAtStart = true;
        s.cursorId = "W01242";
        // Sorted by control number within the taxpayer. The pieces are parts of one statement:
        // keep the spaces at their ends, or words could run together.
        s.sql = {" SELECT prf_cod, usr_cnpj, cfc_mes, cfc_ano, cfc_entregue, cfc_imp, cfc_dtl, cfc_nf, ",
                 "  cfc_ctr FROM FRMTRN02 WHERE prf_cod = ? and usr_cnpj = ? ORDER BY prf_cod, usr_cnpj, ", "  cfc_ctr  "};
        // Follows the order of the SELECT list; a field added to one must be added at the same
        // place in the other.
        s.stmtColumns = {{"prf_cod", fld::Text, 20},     {"usr_cnpj", fld::Text, 20}, {"cfc_mes", fld::Integer, 0},
                         {"cfc_ano", fld::Integer, 0},   {"cfc_entregue", fld::Text, 3}, {"cfc_imp", fld::Text, 3},
                         {"cfc_dtl", fld::Date, 0},      {"cfc_nf", fld::Long, 0},    {"cfc_ctr", fld::Long, 0}};
        // One entry for each question mark, in order: the municipality, then the taxpayer, as the
        // caller passes them.
        s.params = {{ListParam::From::Input, 0}, {ListParam::From::Input, 1}};
        // The grid has its own order, apart from the statement's, and ties each column to its data
        // by field name. prf_cod and usr_cnpj are read but not shown, being the same in every row.
        s.columns = {controlColumn("cfc_ctr"),
                     invoiceColumn("cfc_nf"),
                     deadlineColumn("cfc_dtl"),
                     yesNoColumn("cfc_imp", "Impresso", 1349),
                     yesNoColumn("cfc_entregue", "Entregue", 1376),
                     // The competence of a form not yet declared is 0/0: an empty cell.
                     {.field = "cfc_ano", .type = fld::Integer, .caption = "Ano", .width = hundredthsMm(1296), .maxLength = 4,
                      .picture = "0000;-000", .fill = kz::FillCompetenceYears},
                     {.field = "cfc_mes", .type = fld::Integer, .caption = "Mês", .width = hundredthsMm(979), .maxLength = 2,
                      .picture = "00;-0", .fill = kz::FillCompetenceMonths}};
        s.results = {{"cfc_ctr"}};
        return s;
    }();
    return s;
}

const ListDesc& wkz01g2() {
    static const ListDesc s = [] {
        // The grid starts at y 2640, 45 below the last filter box (2310 + 285 = 2595). The filter
        // rows are 330 apart, so one more row means moving the grid down.
        ListDesc s = kz::loadAllList("WKZ01G2", "Lista de Seleçao FRMTRN04", "WKz01G2", QSize(7560, 6150),
                                     QRect(675, 2640, 6525, 2655));
        s.gridControl = "ctrS20gs";
        s.loadAtStart = true;
        s.dateTitle = "Kz01G2";
        s.cursorId = "W01282";
        // The type is compared with "at least" like the numbers: the starting value 0 lies below
        // the lowest key, 1, and lets all four types through, while choosing 2 lists types 2, 3
        // and 4.
        s.sql = {" SELECT prf_cod, usr_cnpj, cfc1_imp, cfc1_dtl, cfc1_nf, tdf_cod, cfc1_ctr FROM FRMTRN04 ",
                 "  WHERE (prf_cod = ? and usr_cnpj = ? and cfc1_ctr >= ?) AND (tdf_cod >= ?) AND (cfc1_nf ",
                 "  >= ?) AND (cfc1_dtl >= ?) AND (cfc1_imp like ?) ORDER BY prf_cod, usr_cnpj, cfc1_ctr ", "   "};
        // In the order of the SELECT list, where the control number comes last, not in the order
        // of the grid.
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"cfc1_imp", fld::Text, 3},
                         {"cfc1_dtl", fld::Date, 0},  {"cfc1_nf", fld::Long, 0},   {"tdf_cod", fld::Integer, 0},
                         {"cfc1_ctr", fld::Long, 0}};
        // Every condition is always there; the filters' starting values let every row through.
        s.filters = {
            filterRow(660, 1650,
                      {.kind = ListFilter::Kind::Locked, .control = "edtKZA190", .label = "CNPJ/CPF", .maxLength = 20, .input = 1}),
            filterRow(990, 870,
                      {.kind = ListFilter::Kind::Number, .control = "edtKZVC332", .label = "N/Controle", .maxLength = 8,
                       .numberType = fld::Long, .digits = 8, .picture = ControlPicture}),
            filterRow(1320, 1500 + ListArrow,
                      {.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC107", .label = "Tipo Doc.Fiscal",
                       .values = DocumentTypes(), .initial = int16(0)}),
            filterRow(1650, 690,
                      {.kind = ListFilter::Kind::Number, .control = "edtKZVC336", .label = "N/Nota Fiscal", .maxLength = 6,
                       .numberType = fld::Long, .digits = 6, .picture = InvoicePicture}),
            filterRow(1980, 1020,
                      {.kind = ListFilter::Kind::Date, .control = "edtKZVC377", .label = "Data Limite Emissão", .maxLength = 10}),
            filterRow(2310, 690 + ListArrow,
                      {.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC378", .label = "Impresso", .likeWidth = 3,
                       .values = kz::fixedlists::YesNo(), .initial = QString()})};
        // Seven entries for the seven question marks, in the statement's order. Filter numbers are
        // positions in s.filters counted from 0: position 0 is the locked taxpayer, whose value is
        // taken from input 1 instead, so the control number is filter 1 and the printed flag
        // filter 5. A filter inserted higher up shifts these numbers.
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Input, 1},
                    {ListParam::From::Filter, 1, {}, fld::Long},
                    {ListParam::From::Filter, 2, {}, fld::Integer},
                    {ListParam::From::Filter, 3, {}, fld::Long},
                    {ListParam::From::Filter, 4, {}, fld::Date},
                    {ListParam::From::Filter, 5}};
        // The type column has a list of values, so a row with tdf_cod 2 is shown as "NF.
        // Conjugada" instead of the number.
        s.columns = {controlColumn("cfc1_ctr"),
                     {.field = "tdf_cod", .type = fld::Integer, .caption = "Tipo Doc.Fiscal", .width = hundredthsMm(2619),
                      .maxLength = 1, .picture = "0", .values = DocumentTypes()},
                     invoiceColumn("cfc1_nf"),
                     deadlineColumn("cfc1_dtl"),
                     yesNoColumn("cfc1_imp", "Impresso", 1349)};
        // Names the field handed back from the chosen row; it must be among those the statement
        // reads.
        s.results = {{"cfc1_ctr"}};
        return s;
    }();
    return s;
}

}  // namespace descriptions
}  // namespace forms
