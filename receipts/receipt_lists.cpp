// Holds WKZ0122, WKZ0142, WKZ0152, WKZ0162 and WKZ0172.
#include "receipts/receipt_lists.h"

#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_yearlist.h"
#include "searches/list_entries.h"

using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
namespace fld = kz::fld;

namespace {

// Stores the number as a 16-bit value; a plain QVariant(n) would hold an int instead. The cast
// drops the high bits, so n must lie within -32768 and 32767. The value lists here use it for
// their starting choice, 0.
QVariant int16(int n) { return QVariant::fromValue<int16_t>(static_cast<int16_t>(n)); }

// One part for positive numbers and one, after the semicolon, for negative ones. Both are six
// characters wide, so 123 shows as 000123 and -123 as -00123, and either fits a maxLength of 6.
const QString NumberPicture = QStringLiteral("000000;-00000");

// A filter row: its label at the left edge, its box at left, in the row at top.
ListFilter row(int top, int left, int width, ListFilter f) {
    // The label ends 45 units before the box: with left 1425 it is 1380 wide. A filter row whose
    // caption is longer needs a larger left, not a wider label.
    f.labelRect = QRect(0, top, left - 45, 285);
    f.boxRect = QRect(left, top, width, 285);
    return f;
}
// Shows the caller's input 1, the taxpayer's code, without letting the user change it. It is the
// first filter of each list, so it takes index 0 and the filters bound by s.params start at 1. The
// statement gets the code from Input 1, not from this box.
ListFilter taxpayerFilter(int left) {
    return row(660, left, 1650,
               {.kind = ListFilter::Kind::Locked, .control = "edtKZA190", .label = "CNPJ/CPF", .maxLength = 20,
                .upperCase = true, .input = 1});
}
// The lower bound on the receipt number. Its numberType must agree with the type given in
// s.params, fld::Long. WKZ0162 and WKZ0172 do without it, so there the number orders the rows but
// does not limit them.
ListFilter numberFilter(const char* control, int top, int left) {
    return row(top, left, 690,
               {.kind = ListFilter::Kind::Number, .control = control, .label = "N/Comprovante", .maxLength = 6,
                .numberType = fld::Long, .digits = 6, .picture = NumberPicture});
}
// All five lists have this filter, but at different indexes: 3 in WKZ0122, 4 in WKZ0142, 2 in
// WKZ0152 and 1 in WKZ0162 and WKZ0172. Moving it within s.filters means changing the index in
// that list's s.params too.
ListFilter dateFilter(const char* control, int top, int left) {
    return row(top, left, 1020,
               {.kind = ListFilter::Kind::Date, .control = control, .label = "Data Entrega", .maxLength = 10});
}

// The field must be one of the list's stmtColumns, and it is the same field that s.results hands
// back, so the first column shows the number the caller will receive.
ListColumn numberColumn(const char* field) {
    return {.field = field, .type = fld::Long, .caption = "N/Comprovante", .width = 1275, .maxLength = 6,
            .rightAligned = true, .picture = NumberPicture, .digits = 6};
}
ListColumn dateColumn(const char* field) {
    return {.field = field, .type = fld::Date, .caption = "Data Entrega", .width = 1080, .maxLength = 10};
}

// The two lists that show the taxpayer's name on every line: read at the start and before every
// later reload, and written into each line with the taxpayer's code.
void readTaxpayerName(kz::ListWindow& w, const QString& cursorId) {
    kz::Stmt name(w.desc().name, cursorId);
    name.declare(false, QStringLiteral(" SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  "));
    // Inputs 0 and 1 are the municipality and the taxpayer, in the order display() passes them.
    // Both are cut to 20 characters, the size the lists declare for these two columns.
    name.setText(1, w.input(0).toString().left(20));
    name.setText(2, w.input(1).toString().left(20));
    // fetchFirst() gives 0 when a row was read. With any other result the member is set to an
    // empty string, so a name left from an earlier load is not shown again.
    w.setMember(QStringLiteral("usr_rsocial"), name.fetchFirst() == 0 ? name.trimmed(1, 60) : QString());
    name.release();
}
// Appends to s.columns, so it has to be called after the list has assigned its own columns; an
// assignment made later would throw these two away. Neither column is filled by the fetch alone:
// the name is not in the list's SELECT at all, and both are written by the row step below.
void withTaxpayerName(ListDesc& s, const QString& nameCursor) {
    s.columns += {{.field = "usr_rsocial", .size = 60, .caption = "Razão Social", .width = 4620, .maxLength = 60},
                  {.field = "usr_cnpj", .size = 20, .caption = "CNPJ/CPF", .width = 1620, .maxLength = 20}};
    // The cursor name is captured by value because the step lives on in the static description,
    // long after this function and its argument are gone.
    s.constantsStep = [nameCursor](kz::ListWindow& w) { readTaxpayerName(w, nameCursor); };
    // Copies into the line the name that constantsStep put in the member, which spares a query for
    // each row. Returning true keeps every row: the filtering is done by the WHERE clause alone.
    s.acceptRow = [](kz::ListWindow& w) {
        w.setRow(QStringLiteral("usr_rsocial"), w.member(QStringLiteral("usr_rsocial")));
        w.setRow(QStringLiteral("usr_cnpj"), w.input(1));
        return true;
    };
}

// The common path of the five KZObjDsp methods. The order in the braces fixes the input numbers
// used throughout this file: 0 is the municipality, 1 the taxpayer. The chosen number comes back
// through the reference.
int16_t display(const ListDesc& desc, const QString& prf_cod, const QString& usr_cnpj, int32_t& number) {
    return searches::DisplayCode(desc, {prf_cod, usr_cnpj}, number);
}

}  // namespace

// The description is built on the first call and shared by all later ones, so the reference stays
// valid for the rest of the run. The other four Desc() methods work the same way.
const ListDesc& WKZ0122::Desc() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ0122", "Lista de Seleçao DECTRN08", "WKz0122", QSize(7560, 6150),
                                     QRect(0, 2640, 6030, 2985));
        s.gridControl = "ctrS20gs";
        // Only this list and WKZ0152 set this; the other three keep what loadAllList gives them.
        s.loadAtStart = true;
        s.dateTitle = "Kz0122";
        s.cursorId = "W01192";
        // The seven question marks are filled by position from s.params. Since each filter is a
        // lower bound, the starting type 0 lets every type from 0 up through, while a choice of 2
        // would let 3 through as well. A row with NULL in a compared column fails the comparison
        // and is not listed, whatever the filter holds.
        s.sql = {" SELECT prf_cod, usr_cnpj, den_nf2, den_nf1, den_dat, tdf_cod, den_num FROM DECTRN08 ",
                 "  WHERE (prf_cod = ? and usr_cnpj = ? and den_num >= ?) AND (tdf_cod >= ?) AND (den_dat ",
                 "  >= ?) AND (den_nf1 >= ?) AND (den_nf2 >= ?) ORDER BY prf_cod, usr_cnpj, den_num ", "   "};
        // Follows the SELECT list column by column, which is not the order of the grid. A column
        // added to one has to be added at the same place in the other.
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"den_nf2", fld::Long},
                         {"den_nf1", fld::Long},     {"den_dat", fld::Date},       {"tdf_cod", fld::Integer},
                         {"den_num", fld::Long}};
        // The position here is the index that s.params refers to: 0 taxpayer, 1 number, 2 document
        // type, 3 date, 4 first invoice, 5 last invoice.
        s.filters = {taxpayerFilter(1425),
                     numberFilter("edtKZVC324", 990, 1425),
                     row(1320, 1425, 1500,
                         {.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC107", .label = "Tipo Doc.Fiscal",
                          .values = kz::fixedlists::FiscalDocumentTypes(), .initial = int16(0)}),
                     dateFilter("edtKZVC325", 1650, 1425),
                     row(1980, 1425, 690,
                         {.kind = ListFilter::Kind::Number, .control = "edtKZVC326", .label = "NF Inicial", .maxLength = 6,
                          .numberType = fld::Long, .digits = 6, .picture = NumberPicture}),
                     row(2310, 1425, 690,
                         {.kind = ListFilter::Kind::Number, .control = "edtKZVC327", .label = "NF Final", .maxLength = 6,
                          .numberType = fld::Long, .digits = 6, .picture = NumberPicture})};
        // One entry for each question mark, in the order of the WHERE clause. The third, Filter 1,
        // goes to den_num >= ?, and the last, Filter 5, to den_nf2 >= ?.
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Input, 1},
                    {ListParam::From::Filter, 1, {}, fld::Long},
                    {ListParam::From::Filter, 2, {}, fld::Integer},
                    {ListParam::From::Filter, 3, {}, fld::Date},
                    {ListParam::From::Filter, 4, {}, fld::Long},
                    {ListParam::From::Filter, 5, {}, fld::Long}};
        // Fields are found by name, so the grid can be reordered without touching the statement.
        // The document type is shown through the same value list as its filter, so both give a
        // code the same text.
        s.columns = {numberColumn("den_num"),
                     {.field = "tdf_cod", .type = fld::Integer, .caption = "Tipo Doc.Fiscal", .width = 1485,
                      .maxLength = 1, .picture = "0", .values = kz::fixedlists::FiscalDocumentTypes()},
                     dateColumn("den_dat"),
                     {.field = "den_nf1", .type = fld::Long, .caption = "NF Inicial", .width = 795, .maxLength = 6,
                      .rightAligned = true, .picture = NumberPicture, .digits = 6},
                     {.field = "den_nf2", .type = fld::Long, .caption = "NF Final", .width = 720, .maxLength = 6,
                      .rightAligned = true, .picture = NumberPicture, .digits = 6}};
        s.results = {{"den_num"}};
        return s;
    }();
    return s;
}

const ListDesc& WKZ0142::Desc() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ0142", "Lista de Seleçao DECTRN10", "WKz0142", QSize(9450, 6165),
                                     QRect(0, 2640, 8250, 2985));
        s.gridControl = "ctrS20gs";
        s.dateTitle = "Kz0142";
        s.cursorId = "W01212";
        // Year and month are two separate bounds, not one point in time: with 2005 and 6 chosen, a
        // receipt for month 3 of 2006 stays out because 3 is below 6.
        s.sql = {" SELECT prf_cod, usr_cnpj, den2_tpd, den2_dat, den2_mes, den2_ano, den2_num FROM DECTRN10 ",
                 "  WHERE (prf_cod = ? and usr_cnpj = ? and den2_num >= ?) AND (den2_ano >= ?) AND (den2_mes ",
                 "  >= ?) AND (den2_dat >= ?) AND (den2_tpd >= ?) ORDER BY prf_cod, usr_cnpj, den2_num ", "   "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"den2_tpd", fld::Integer},
                         {"den2_dat", fld::Date},    {"den2_mes", fld::Integer},   {"den2_ano", fld::Integer},
                         {"den2_num", fld::Long}};
        // The year and month boxes are filled by functions, the identity document by a fixed list.
        // All three start at 0, below any real year or month, so they hold nothing back until the
        // user chooses.
        s.filters = {taxpayerFilter(1575),
                     numberFilter("edtKZVC347", 990, 1575),
                     row(1320, 1575, 750,
                         {.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC348", .label = "Ano Ref.",
                          .fill = kz::FillCompetenceYears, .initial = int16(0)}),
                     row(1650, 1575, 570,
                         {.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC349", .label = "Mês Ref.",
                          .fill = kz::FillCompetenceMonths, .initial = int16(0)}),
                     dateFilter("edtKZVC350", 1980, 1575),
                     row(2310, 1575, 3840,
                         {.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC352", .label = "Doc.Identificação",
                          .values = kz::fixedlists::IdentityDocuments(), .initial = int16(0)})};
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Input, 1},
                    {ListParam::From::Filter, 1, {}, fld::Long},
                    {ListParam::From::Filter, 2, {}, fld::Integer},
                    {ListParam::From::Filter, 3, {}, fld::Integer},
                    {ListParam::From::Filter, 4, {}, fld::Date},
                    {ListParam::From::Filter, 5, {}, fld::Integer}};
        // Year and month use the same fill functions as their filters, which keeps the texts of
        // the grid and of the boxes alike.
        s.columns = {numberColumn("den2_num"),
                     {.field = "den2_ano", .type = fld::Integer, .caption = "Ano Ref.", .width = 765, .maxLength = 4,
                      .picture = "0000", .fill = kz::FillCompetenceYears},
                     {.field = "den2_mes", .type = fld::Integer, .caption = "Mês Ref.", .width = 780, .maxLength = 2,
                      .picture = "00", .fill = kz::FillCompetenceMonths},
                     dateColumn("den2_dat"),
                     {.field = "den2_tpd", .type = fld::Integer, .caption = "Doc.Identificação", .width = 3825,
                      .maxLength = 2, .picture = "0", .values = kz::fixedlists::IdentityDocuments()}};
        s.results = {{"den2_num"}};
        return s;
    }();
    return s;
}

const ListDesc& WKZ0152::Desc() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ0152", "Lista de Seleçao DECTRN11", "WKz0152", QSize(7560, 5160),
                                     QRect(0, 1650, 3030, 2655));
        s.gridControl = "ctrS14gs";
        s.loadAtStart = true;
        s.dateTitle = "Kz0152";
        s.cursorId = "W01312";
        s.sql = {" SELECT prf_cod, usr_cnpj, ced_dat, ced_num FROM DECTRN11 WHERE (prf_cod = ? and usr_cnpj ",
                 "  = ? and ced_num >= ?) AND (ced_dat >= ?) ORDER BY prf_cod, usr_cnpj, ced_num  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"ced_dat", fld::Date},
                         {"ced_num", fld::Long}};
        s.filters = {taxpayerFilter(1425), numberFilter("edtKZVC449", 990, 1425), dateFilter("edtKZVC450", 1320, 1425)};
        // Four question marks, four entries: the two inputs, then the number and the date, which
        // are filters 1 and 2 in this shorter list.
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Input, 1},
                    {ListParam::From::Filter, 1, {}, fld::Long},
                    {ListParam::From::Filter, 2, {}, fld::Date}};
        s.columns = {numberColumn("ced_num"), dateColumn("ced_dat")};
        s.results = {{"ced_num"}};
        return s;
    }();
    return s;
}

// The list has no number filter, so its statement takes only three values: the two inputs and the
// date.
const ListDesc& WKZ0162::Desc() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ0162", "Declaração/Pesquisa de Comprovante de Entrega (Tomadores)", "WKz0162",
                                     QSize(8475, 6165), QRect(0, 1320, 8475, 4290));
        s.gridControl = "ctrS8gs";
        s.dateTitle = "Kz0162";
        s.cursorId = "W01363";
        s.sql = {" SELECT prf_cod, usr_cnpj, den3_dat, den3_num FROM DECTRN12 WHERE (prf_cod = ? and ",
                 "  usr_cnpj = ?) AND (den3_dat >= ?) ORDER BY prf_cod, usr_cnpj, den3_num  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"den3_dat", fld::Date},
                         {"den3_num", fld::Long}};
        s.filters = {taxpayerFilter(1575), dateFilter("edtKZVC537", 990, 1575)};
        s.params = {{ListParam::From::Input, 0}, {ListParam::From::Input, 1}, {ListParam::From::Filter, 1, {}, fld::Date}};
        s.columns = {numberColumn("den3_num"), dateColumn("den3_dat")};
        // Comes after the assignment of s.columns, to which it adds the name and the code. The
        // name query has its own cursor, W01362, apart from the list's W01363.
        withTaxpayerName(s, "W01362");
        s.results = {{"den3_num"}};
        return s;
    }();
    return s;
}

// Built like WKZ0162 but on DECTRN13 and the den4_ columns, with its own pair of cursors; a change
// to the shape of one usually belongs in the other.
const ListDesc& WKZ0172::Desc() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ0172",
                                     "Declaração/Pesquisa de Comprovante de Entrega (Formulários Vencidos)", "WKz0172",
                                     QSize(8475, 5820), QRect(0, 1320, 8475, 3960));
        s.gridControl = "ctrS12gs";
        s.dateTitle = "Kz0172";
        s.cursorId = "W01353";
        s.sql = {" SELECT prf_cod, usr_cnpj, den4_dat, den4_num FROM DECTRN13 WHERE (prf_cod = ? and ",
                 "  usr_cnpj = ?) AND (den4_dat >= ?) ORDER BY prf_cod, usr_cnpj, den4_num  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"den4_dat", fld::Date},
                         {"den4_num", fld::Long}};
        s.filters = {taxpayerFilter(1575), dateFilter("edtKZVC543", 990, 1575)};
        s.params = {{ListParam::From::Input, 0}, {ListParam::From::Input, 1}, {ListParam::From::Filter, 1, {}, fld::Date}};
        s.columns = {numberColumn("den4_num"), dateColumn("den4_dat")};
        withTaxpayerName(s, "W01352");
        s.results = {{"den4_num"}};
        return s;
    }();
    return s;
}

int16_t WKZ0122::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den_num) {
    return display(Desc(), prf_cod, usr_cnpj, den_num);
}
int16_t WKZ0142::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den2_num) {
    return display(Desc(), prf_cod, usr_cnpj, den2_num);
}
int16_t WKZ0152::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& ced_num) {
    return display(Desc(), prf_cod, usr_cnpj, ced_num);
}
int16_t WKZ0162::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den3_num) {
    return display(Desc(), prf_cod, usr_cnpj, den3_num);
}
int16_t WKZ0172::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den4_num) {
    return display(Desc(), prf_cod, usr_cnpj, den4_num);
}
