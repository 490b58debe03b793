// Holds WDECWKP09, WDECWKP11, WDECWKP09A and WDECWKP09B.
#include "declarations/typed_document_searches.h"

#include "declarations/consistency_reports.h"
#include "runtime/db/kz_stmt.h"
#include "declarations/typed_search_targets.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/ui/kz_yearlist.h"

using kz::ListButton;
using kz::ListColumn;
using kz::ListFilter;
using kz::ListLabel;
using kz::ListParam;
using kz::ListDesc;
using kz::ListStmtColumn;
using kz::ListWindow;
using kz::Money;
namespace fld = kz::fld;

namespace {

// The part after the semicolon formats negative amounts. It gives one digit place to the minus
// sign, so both parts are 14 characters wide, the maxLength of the value column in the invoice
// grid.
const QString ValuePicture = QStringLiteral("###,###,##0.00;-##,###,##0.00");
// Stays in the label when a load adds no rows, which tells an empty month from one whose values
// sum to zero.
const QString NoTotal = QStringLiteral("-0-");

// The window the four share: the declaring taxpayer's CNPJ/CPF and the competence locked above
// the grid (the year's label at yearX, the month's after it), the bars and the bottom buttons,
// and the list loaded at the start from the statement's four parameters (municipality,
// taxpayer, year, month). The year box is a little wider than measured, so "2026" is not clipped
// by the arrow.
ListDesc typedDocuments(const QString& name, const QString& caption, const QString& program, QSize size,
                        const QString& gridControl, QRect grid, const QString& codeControl, int yearX) {
    // Returns a description by value that the four functions below complete with their cursor,
    // statement, columns and labels. The statement must take its four question marks in the order
    // of params.
    ListDesc s = kz::loadAllList(name, caption, program, size, grid);
    s.gridControl = gridControl;
    s.loadAtStart = true;
    // Input 0, the municipality, has no box, so the filters start at input 1. yearX places both
    // lists: with 6150 the year box ends at 7380 and the month box runs from 7770 to 8340, inside
    // a window 8370 wide. With 7170 the month box ends at 9360, the full width of the wider
    // windows, so a larger yearX would push it out.
    s.filters = {{.kind = ListFilter::Kind::Locked, .control = codeControl, .label = "CNPJ/CPF",
                  .labelRect = QRect(0, 660, 840, 285), .boxRect = QRect(900, 660, 1650, 285), .maxLength = 20,
                  .upperCase = true, .input = 1},
                 {.kind = ListFilter::Kind::Locked, .control = "cmbKZA342", .label = "Ano",
                  .labelRect = QRect(yearX, 660, 330, 285), .boxRect = QRect(yearX + 360, 660, 870, 285),
                  .fill = kz::FillCompetenceYears, .input = 2},
                 {.kind = ListFilter::Kind::Locked, .control = "cmbKZA343", .label = "Mês",
                  .labelRect = QRect(yearX + 1260, 660, 330, 285), .boxRect = QRect(yearX + 1620, 660, 570, 285),
                  .fill = kz::FillCompetenceMonths, .input = 3}};
    s.params = {{ListParam::From::Input, 0, {}, fld::Text},
                {ListParam::From::Input, 1, {}, fld::Text},
                {ListParam::From::Input, 2, {}, fld::Integer},
                {ListParam::From::Input, 3, {}, fld::Integer}};
    return s;
}

// A total of the loaded rows: the label that shows it and the row variable it sums.
struct Total {
    // Also the key of the window member that holds the running sum, so two totals of one window
    // need different labels.
    QString label;
    QString column;
};

// Every load starts the totals from 0 with "-0-" in their labels; each added row adds to them
// and shows them in 12 characters with 2 decimals.
void withTotals(ListDesc& s, const QVector<Total>& totals) {
    // The handlers keep their own copy of the totals, as the list passed in is gone once the
    // description is built. The sums live in the window's members and not in the description,
    // which is a static object shared by the windows opened from it.
    s.loadStarted = [totals](ListWindow& w) {
        for (const Total& t : totals) {
            w.setMember(t.label, QVariant::fromValue(Money()));
            w.setLabelText(t.label, NoTotal);
        }
    };
    // The member holds the amount and the label only its text, so the sum is never read back from
    // formatted text. Rows of 100.00 and 50.25 take the member from 0 to 100.00 and then to
    // 150.25, and the label is rewritten after each row.
    s.rowAdded = [totals](ListWindow& w) {
        for (const Total& t : totals) {
            const Money total = w.member(t.label).value<Money>() + w.row(t.column).value<Money>();
            w.setMember(t.label, QVariant::fromValue(total));
            w.setLabelText(t.label, kz_stdfu_mod::NumberToText(total, 12, 2));
        }
    };
}

// A total's caption, ending where its box begins: right-aligned and a little wider to the left,
// since the captions' font here runs wider than the boxes were measured for.
ListLabel caption(const QString& control, const QString& text, QRect rect) {
    // Only the left edge moves: a rectangle at 4590 with width 2010 becomes 4440 with width 2160,
    // and its right edge stays at 6600, just before a box at 6660.
    return {.control = control, .text = text, .rect = rect.adjusted(-150, 0, 0, 0), .alignment = Qt::AlignRight | Qt::AlignVCenter};
}
// The control name must be the label name given to withTotals, since that is how the sum finds its
// box.
ListLabel totalBox(const QString& control, QRect rect) {
    return {.control = control, .text = NoTotal, .rect = rect, .alignment = Qt::AlignRight | Qt::AlignVCenter, .framed = true};
}

// "Imprimir": the month's consistency report into the preview; the list stays open with its
// lines and its current line.
ListButton printButton(const QString& control, std::function<void(const ListWindow&)> report) {
    // The order of the steps matters: the current line is copied into the variables before the
    // report runs and written back from them afterwards. The report is passed in, because the
    // windows that print call different ones with the same four inputs.
    return {control, "Imprimir", QRect(1140, 5760, 1050, 330), [report = std::move(report)](ListWindow& w) {
                w.rowToVariables();
                report(w);
                // Brings the list back to the front after the preview, but only if it can take
                // input and is not in front already.
                if (w.isEnabled() && !w.isActiveWindow()) w.activateWindow();
                w.variablesToRow();
                w.showFilters();
            }};
}

// The inputs are held as variants; text that is no number would give 0. Years and months fit
// easily in 16 bits.
int16_t shortInput(const ListWindow& w, int i) { return static_cast<int16_t>(w.input(i).toInt()); }

// The grid of the invoice searches: control number, invoice number, day, value, then a name and
// a CNPJ/CPF shown upper-cased.
QVector<ListColumn> invoiceColumns(const QString& ctr, const QString& nf, const QString& day, const QString& value,
                                   const QString& nameField, const QString& codeField, const QString& codeCaption) {
    // The field names are parameters because the two invoice tables name their columns
    // differently; they must match the names in stmtColumns or a value set by acceptRow. The zero
    // pictures pad the numbers: control number 123 shows as 00000123 and invoice 45 as 000045.
    return {{.field = ctr, .type = fld::Long, .caption = "N/Controle", .width = 915, .maxLength = 8, .rightAligned = true,
             .picture = "00000000;-0000000", .digits = 8},
            {.field = nf, .type = fld::Long, .caption = "N/Nota Fiscal", .width = 1125, .maxLength = 6, .rightAligned = true,
             .picture = "000000;-00000", .digits = 6},
            {.field = day, .type = fld::Integer, .caption = "Dia", .width = 375, .maxLength = 2, .rightAligned = true,
             .picture = "#0;-0", .digits = 2},
            {.field = value, .type = fld::Currency, .caption = "Valor Doc.", .width = 1380, .maxLength = 14, .rightAligned = true,
             .picture = ValuePicture, .digits = 12, .decimals = 2},
            {.field = nameField, .size = 60, .caption = "Razão Social", .width = 4620, .upperCase = true},
            {.field = codeField, .size = 20, .caption = codeCaption, .width = 1620, .upperCase = true}};
}

// The grid of the document searches: number, day, value, the provider's name and CNPJ/CPF, the
// document type, the texts as stored. The line written back after a print keeps them so: the
// list looks the same before and after.
QVector<ListColumn> documentColumns(const QString& number, const QString& day, const QString& value) {
    // The document number is text, unlike the invoice number, so it has no picture and leading
    // zeros stay as stored. The name and code fields are fixed, since both document statements
    // take them from the same columns.
    return {{.field = number, .size = 10, .caption = "N/Documento", .width = 1155},
            {.field = day, .type = fld::Integer, .caption = "Dia", .width = 375, .rightAligned = true, .picture = "#0;-0",
             .digits = 2},
            {.field = value, .type = fld::Currency, .caption = "Valor Doc.", .width = 1380, .rightAligned = true,
             .picture = ValuePicture, .digits = 12, .decimals = 2},
            {.field = "usr_rsocial", .size = 60, .caption = "Razão Social", .width = 4620},
            {.field = "usr_cnpj", .size = 20, .caption = "CNPJ/CPF", .width = 1620},
            {.field = "tdf_cod", .type = fld::Integer, .caption = "td", .width = 270, .rightAligned = true, .picture = "0",
             .digits = 1}};
}

// The hint and the labels of the totals below the grid of the document searches.
ListLabel clickHint() {
    // Used by the two document searches, which are also the two that set results and so hand a
    // chosen line back.
    return {.control = "lblSelect", .text = "Clique 2X na linha para selecionar...", .rect = QRect(0, 5280, 3090, 195),
            .alignment = Qt::AlignCenter, .bold = true, .color = QColor(255, 0, 0)};
}

// Lists the columns in the order of the SELECT, which the two document statements share except for
// scu_iss. With iss set it stands between usr_cnpj and the value, making the value column 9
// instead of 8; a flag that disagrees with the statement would shift everything after usr_cnpj.
QVector<ListStmtColumn> documentStatementColumns(const QString& number, const QString& value, const QString& day, bool iss) {
    QVector<ListStmtColumn> c{{"prf_cod", fld::Text, 20}, {"out_cnpj", fld::Text, 20}, {"cpt_ano", fld::Integer, 0},
                              {"cpt_mes", fld::Integer, 0}, {number, fld::Text, 10},   {"tdf_cod", fld::Integer, 0},
                              {"usr_cnpj", fld::Text, 20}};
    if (iss) c << ListStmtColumn{"scu_iss", fld::Currency, 0};
    c << ListStmtColumn{value, fld::Currency, 0} << ListStmtColumn{"usr_rsocial", fld::Text, 60} << ListStmtColumn{day, fld::Integer, 0};
    return c;
}

}  // namespace

namespace declarations::descriptions {

// The description is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const ListDesc& wdecwkp09() {
    static const ListDesc s = [] {
        ListDesc s = typedDocuments("WDECWKP09", "Declaração/Pesquisa de Nf Digitadas - Contribuinte", "WdecWkp09",
                                    QSize(8370, 6150), "ctrS9gs", QRect(0, 990, 8370, 4185), "edtKZA190", 6150);
        s.refreshButton = false;
        s.cursorId = "W00362";
        // The LEFT JOINs keep a declared line whose service taker or form has no record, so the
        // total still counts its value. DESC puts the highest control number first.
        s.sql = {" SELECT T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, T1.cfc_ctr, T1.spu_val, T1.out_cnpj, ",
                 "  T2.out_rsocial, T1.spu_dia, T3.cfc_nf FROM ((DECTRN02 T1 LEFT JOIN CADTRN05 T2 ON ",
                 "  T2.prf_cod = T1.prf_cod AND T2.out_cnpj = T1.out_cnpj) LEFT JOIN FRMTRN02 T3 ON ",
                 "  T3.prf_cod = T1.prf_cod AND T3.usr_cnpj = T1.usr_cnpj AND T3.cfc_ctr = T1.cfc_ctr) ",
                 "  WHERE T1.prf_cod = ? and T1.usr_cnpj = ? and T1.cpt_ano = ? and T1.cpt_mes = ? ORDER ",
                 "  BY T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, T1.cfc_ctr DESC  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20},  {"usr_cnpj", fld::Text, 20}, {"cpt_ano", fld::Integer, 0},
                         {"cpt_mes", fld::Integer, 0}, {"cfc_ctr", fld::Long, 0},   {"spu_val", fld::Currency, 0},
                         {"out_cnpj", fld::Text, 20},  {"out_rsocial", fld::Text, 60}, {"spu_dia", fld::Integer, 0},
                         {"cfc_nf", fld::Long, 0}};
        s.columns = invoiceColumns("cfc_ctr", "cfc_nf", "spu_dia", "spu_val", "out_rsocial", "out_cnpj", "CNPJ");
        s.labels = {caption("lbl21", "Total de Notas Digitadas R$", QRect(4590, 5280, 2010, 195)),
                    totalBox("Totalnf", QRect(6660, 5220, 1710, 330))};
        // The total's label is the box named above, and spu_val must be among the statement's
        // columns to be summed.
        withTotals(s, {{"Totalnf", "spu_val"}});
        s.buttons = {printButton("kzBtn23", [](const ListWindow& w) {
            RDECRPT35(w.input(0).toString(), w.input(1).toString(), shortInput(w, 2), shortInput(w, 3));
        })};
        return s;
    }();
    return s;
}

// This search has neither totals nor a print button and returns no choice. Its name column is not
// in the statement: it is read once for each load and copied into the rows.
const ListDesc& wdecwkp11() {
    static const ListDesc s = [] {
        ListDesc s = typedDocuments("WDECWKP11", "Declaração/Pesquisa NF Conjugadas", "WdecWkp11", QSize(8370, 6135),
                                    "ctrS10gs", QRect(0, 990, 8370, 4305), "edtKZA190", 6150);
        s.cursorId = "W00403";
        s.sql = {" SELECT T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, T1.spu1_val, T1.spu1_dia, ",
                 "  T2.cfc1_nf, T1.cfc1_ctr FROM (DECTRN09 T1 LEFT JOIN FRMTRN04 T2 ON T2.prf_cod = ",
                 "  T1.prf_cod AND T2.usr_cnpj = T1.usr_cnpj AND T2.cfc1_ctr = T1.cfc1_ctr) WHERE T1.prf_cod ",
                 "  = ? and T1.usr_cnpj = ? and T1.cpt_ano = ? and T1.cpt_mes = ? ORDER BY T1.prf_cod, ",
                 "  T1.usr_cnpj, T1.cpt_ano, T1.cpt_mes, T1.cfc1_ctr  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20},  {"usr_cnpj", fld::Text, 20},  {"cpt_ano", fld::Integer, 0},
                         {"cpt_mes", fld::Integer, 0}, {"spu1_val", fld::Currency, 0}, {"spu1_dia", fld::Integer, 0},
                         {"cfc1_nf", fld::Long, 0},    {"cfc1_ctr", fld::Long, 0}};
        // usr_rsocial is not among stmtColumns; acceptRow supplies it.
        s.columns = invoiceColumns("cfc1_ctr", "cfc1_nf", "spu1_dia", "spu1_val", "usr_rsocial", "usr_cnpj", "CNPJ/CPF");
        // Every line carries the declaring taxpayer's own name, read again before each load.
        s.constantsStep = [](ListWindow& w) {
            // One read is enough, as the WHERE clause of the list fixes a single taxpayer, whose
            // name is the same on all lines.
            kz::Stmt name(QStringLiteral("WDECWKP11"), QStringLiteral("W00402"));
            name.declare(false, QStringLiteral(" SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  "));
            name.setText(1, w.input(0).toString());
            name.setText(2, w.input(1).toString());
            // Status 101 means that no row was found; the name is then empty instead of one left
            // from an earlier load.
            w.setMember(QStringLiteral("usr_rsocial"), name.fetchFirst() == 101 ? QString() : name.trimmed(1, 60));
            name.release();
        };
        // Returns true for every row, so it drops none; it serves only to put the stored name into
        // the row before it is shown.
        s.acceptRow = [](ListWindow& w) {
            w.setRow(QStringLiteral("usr_rsocial"), w.member(QStringLiteral("usr_rsocial")));
            return true;
        };
        return s;
    }();
    return s;
}

// Here the declaring taxpayer is matched with out_cnpj, while usr_cnpj in each row is the other
// party, the provider, whose name comes from CADTRN04.
const ListDesc& wdecwkp09a() {
    static const ListDesc s = [] {
        ListDesc s = typedDocuments("WDECWKP09A", "Declaração/Pesquisa de Nf Digitadas - Substituto", "WdecWkp09a",
                                    QSize(9360, 6150), "ctrS9gs", QRect(0, 990, 9360, 4230), "edtKZA252", 7170);
        s.refreshButton = false;
        s.cursorId = "W00372";
        s.sql = {" SELECT T1.prf_cod, T1.out_cnpj, T1.cpt_ano, T1.cpt_mes, T1.scu_num, T1.tdf_cod, T1.usr_cnpj, ",
                 "  T1.scu_iss, T1.scu_val, T2.usr_rsocial, T1.scu_dia FROM (DECTRN03 T1 LEFT JOIN CADTRN04 ",
                 "  T2 ON T2.prf_cod = T1.prf_cod AND T2.usr_cnpj = T1.usr_cnpj) WHERE T1.prf_cod = ",
                 "  ? and T1.out_cnpj = ? and T1.cpt_ano = ? and T1.cpt_mes = ? ORDER BY T1.prf_cod, ",
                 "  T1.out_cnpj, T1.cpt_ano, T1.cpt_mes, T1.usr_cnpj, T1.tdf_cod, T1.scu_num  "};
        // The last argument is true because this statement selects scu_iss.
        s.stmtColumns = documentStatementColumns("scu_num", "scu_val", "scu_dia", true);
        s.columns = documentColumns("scu_num", "scu_dia", "scu_val");
        s.labels = {clickHint(),
                    caption("lblIss", "Total ISS R$", QRect(3855, 5340, 915, 195)),
                    totalBox("Totaliss", QRect(4860, 5280, 1095, 330)),
                    caption("lblTotal", "Total de NF Digitadas R$", QRect(6105, 5340, 1800, 195)),
                    totalBox("Totalnf", QRect(7935, 5280, 1425, 330))};
        // scu_iss has no grid column; it is selected only to feed the tax total.
        withTotals(s, {{"Totaliss", "scu_iss"}, {"Totalnf", "scu_val"}});
        // The order is a contract with DisplayTypedDocuments, which reads position 0 as the code,
        // 1 as the document type and 2 as the number.
        s.results = {{"usr_cnpj"}, {"tdf_cod"}, {"scu_num"}};
        s.buttons = {printButton("Btn_enter1", [](const ListWindow& w) {
            RDECRPT36(w.input(0).toString(), w.input(1).toString(), shortInput(w, 2), shortInput(w, 3));
        })};
        return s;
    }();
    return s;
}

// Reads DECTRN14, whose statement selects no tax, so there is one total and the iss flag is false.
// There is no print button either.
const ListDesc& wdecwkp09b() {
    static const ListDesc s = [] {
        ListDesc s = typedDocuments("WDECWKP09B", "Declaração/Pesquisa de Nf Digitadas - Não Substitutos", "WdecWkp09b",
                                    QSize(9360, 6150), "ctrS10gs", QRect(0, 990, 9360, 4215), "edtKZA252", 7170);
        s.cursorId = "W00382";
        s.sql = {" SELECT T1.prf_cod, T1.out_cnpj, T1.cpt_ano, T1.cpt_mes, T1.scu1_num, T1.tdf_cod, ",
                 "  T1.usr_cnpj, T1.scu1_val, T2.usr_rsocial, T1.scu1_dia FROM (DECTRN14 T1 LEFT JOIN ",
                 "  CADTRN04 T2 ON T2.prf_cod = T1.prf_cod AND T2.usr_cnpj = T1.usr_cnpj) WHERE T1.prf_cod ",
                 "  = ? and T1.out_cnpj = ? and T1.cpt_ano = ? and T1.cpt_mes = ? ORDER BY T1.prf_cod, ",
                 "  T1.out_cnpj, T1.cpt_ano, T1.cpt_mes, T1.usr_cnpj, T1.tdf_cod, T1.scu1_num  "};
        s.stmtColumns = documentStatementColumns("scu1_num", "scu1_val", "scu1_dia", false);
        s.columns = documentColumns("scu1_num", "scu1_dia", "scu1_val");
        s.labels = {clickHint(), caption("lblTotal", "Total de Docs. Digitados R$", QRect(5580, 5340, 2010, 195)),
                    totalBox("Totalnf", QRect(7650, 5280, 1710, 330))};
        withTotals(s, {{"Totalnf", "scu1_val"}});
        // The number field has another name than in WDECWKP09A but the same position, so one
        // display function serves both windows.
        s.results = {{"usr_cnpj"}, {"tdf_cod"}, {"scu1_num"}};
        return s;
    }();
    return s;
}

}  // namespace declarations::descriptions

namespace declarations {

namespace {
// These positions are the input numbers used above by the filters, the statement parameters, the
// reports and the name lookup; a change of order here must be made there too.
QVariantList inputsOf(const QString& prf_cod, const QString& cnpj, int16_t cpt_ano, int16_t cpt_mes) {
    return {prf_cod, cnpj, int(cpt_ano), int(cpt_mes)};
}
}  // namespace

int16_t DisplayTypedInvoices(const ListDesc& desc, const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano,
                             int16_t cpt_mes) {
    // The invoice searches define no results, so an empty list is passed and nothing comes back.
    // The return value is 0 whatever happened in the window.
    QVariantList none;
    ListWindow::Display(desc, inputsOf(prf_cod, usr_cnpj, cpt_ano, cpt_mes), none);
    return 0;
}

int16_t DisplayTypedDocuments(const ListDesc& desc, const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano,
                              int16_t cpt_mes, QString& usr_cnpj, int16_t& tdf_cod, QString& number) {
    // The caller's values go in as the starting results and are overwritten only when Display
    // reports a choice. If the user picks type 2, number 123, the caller gets 2 and "123"; without
    // a choice all three arguments stay as they were. The return value is 0 in both cases, so it
    // does not tell them apart.
    QVariantList results{usr_cnpj, int(tdf_cod), number};
    if (ListWindow::Display(desc, inputsOf(prf_cod, out_cnpj, cpt_ano, cpt_mes), results)) {
        usr_cnpj = results.value(0).toString();
        tdf_cod = static_cast<int16_t>(results.value(1).toInt());
        number = results.value(2).toString();
    }
    return 0;
}

}  // namespace declarations

// The quoted name is the one the window's description carries. The invoice windows and the
// document windows register under different types, as only the latter hand back a chosen document.
KZ_REGISTER(typedsearches::InvoiceSearch, "WDECWKP09", &WDECWKP09::KZObjDsp);
KZ_REGISTER(typedsearches::InvoiceSearch, "WDECWKP11", &WDECWKP11::KZObjDsp);
KZ_REGISTER(typedsearches::DocumentSearch, "WDECWKP09A", &WDECWKP09A::KZObjDsp);
KZ_REGISTER(typedsearches::DocumentSearch, "WDECWKP09B", &WDECWKP09B::KZObjDsp);
