// Holds WKZ00X4 and WKZ0184.
#include "declarations/declared_document_lists.h"

#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_yearlist.h"

using kz::KeyCaptionList;
using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
namespace fld = kz::fld;

namespace {

// A plain int would make the QVariant hold an int; the cast keeps the keys 16 bits wide, like the
// int16_t type code the caller passes in and gets back.
QVariant int16(int n) { return QVariant::fromValue<int16_t>(static_cast<int16_t>(n)); }

// Shared by the type filter and the grid's type column, so both show the same caption for a code.
KeyCaptionList documentTypes() {
    return {{int16(1), "NF. Serviços"}, {int16(2), "NF. Conjugada"}, {int16(3), "Talonário"}, {int16(4), "Não Definido***"}};
}

// A filter row: the label at the left, the box at 2205, one row every 360 twips.
ListFilter at(int row, int width, ListFilter f) {
    // Row 1 gives y = 360 and row 7 gives 2520, whose box ends at 2835, just above the grid at
    // 2880. An eighth row would run into the grid.
    const int y = 360 * row;
    f.labelRect = QRect(315, y, 1830, 315);
    f.boxRect = QRect(2205, y, width, 315);
    return f;
}

// input is the position in the list of values handed to ListWindow::Display: 0 municipality, 1
// contractor, 2 year, 3 month.
ListFilter locked(const char* control, const char* label, int input, int length = 0) {
    return {.kind = ListFilter::Kind::Locked, .control = control, .label = label, .maxLength = length, .input = input};
}

ListFilter text(const char* control, const char* label, int length) {
    return {.kind = ListFilter::Kind::Text, .control = control, .label = label, .maxLength = length, .upperCase = true,
            .likeWidth = length};
}

// The one design of both lists; the table's own names are the only difference: its name, the
// prefix of its document columns ("scu_" or "scu1_"), the statement and the number filter.
ListDesc declaredDocuments(const char* name, const char* table, const char* prefix, const char* cursorId,
                           const char* numberFilter) {
    const QString p = QString::fromLatin1(prefix);
    const QString tableName = QString::fromLatin1(table);
    ListDesc s = kz::pagedList(name, QStringLiteral("Lista de Seleçao ") + tableName, QSize(10890, 6030),
                               QRect(315, 2880, 8685, 2895), 9270);
    s.gridControl = QStringLiteral("ctrS20gs");
    s.cursorId = cursorId;
    // arg(p) replaces every %1 in its piece, so "%1num" becomes scu_num or scu1_num. The seven
    // question marks are filled in order by s.params, so a condition added or moved here needs the
    // same change there.
    s.sql = {QStringLiteral(" SELECT prf_cod, out_cnpj, cpt_ano, cpt_mes, %1locr1, %1dat, %1dia, %1num, ").arg(p),
             QStringLiteral("  tdf_cod, usr_cnpj FROM %1 WHERE (prf_cod = ? and out_cnpj = ? and cpt_ano ").arg(tableName),
             QStringLiteral("  = ? and cpt_mes = ?) AND (usr_cnpj like ?) AND (tdf_cod >= ?) AND (%1num like ").arg(p),
             QStringLiteral("  ?) ORDER BY prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, %1num  ").arg(p)};
    // Same order as the SELECT list above; a column added to one must be added to the other at the
    // same place.
    s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"out_cnpj", fld::Text, 20}, {"cpt_ano", fld::Integer},
                     {"cpt_mes", fld::Integer},  {p + "locr1", fld::Text, 3},  {p + "dat", fld::Date},
                     {p + "dia", fld::Integer},  {p + "num", fld::Text, 10},   {"tdf_cod", fld::Integer},
                     {"usr_cnpj", fld::Text, 20}};
    ListFilter year = locked("cmbKZA342", "Ano Competência", 2);
    year.fill = kz::FillCompetenceYears;
    ListFilter month = locked("cmbKZA343", "Mês", 3);
    month.fill = kz::FillCompetenceMonths;
    // The statement compares this value with >=, so it is a lower bound and not an exact match:
    // choosing 2 lists types 2, 3 and 4.
    ListFilter type = {.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC165", .label = "Tipo Doc.Fiscal",
                       .values = documentTypes()};
    // The position in this list, counted from 0, is what s.params refers to: provider 4, type 5,
    // number 6. Inserting a filter before them shifts those numbers. The first argument of at() is
    // only the row on the screen, one higher than the position.
    s.filters = {at(1, 2250, locked("edtKZA71", "CNPJ Prefeitura", 0, 20)),
                 at(2, 2250, locked("edtKZA252", "CNPJ", 1, 20)),
                 at(3, 810, year),
                 at(4, 600, month),
                 at(5, 2250, text("edtKZVC190", "CNPJ/CPF", 20)),
                 at(6, 1965, type),
                 at(7, 1200, text(numberFilter, "N/Documento", 10))};
    // One entry for each question mark, in statement order. The four locked keys come straight
    // from the inputs and not from their filter boxes; only the last three follow what the user
    // enters.
    s.params = {{ListParam::From::Input, 0},
                {ListParam::From::Input, 1},
                {ListParam::From::Input, 2, {}, fld::Integer},
                {ListParam::From::Input, 3, {}, fld::Integer},
                {ListParam::From::Filter, 4},
                {ListParam::From::Filter, 5, {}, fld::Integer},
                {ListParam::From::Filter, 6}};
    s.columns = {{.field = "usr_cnpj", .size = 20, .caption = "CNPJ/CPF", .width = 2415},
                 {.field = "tdf_cod", .type = fld::Integer, .caption = "Tipo Doc.Fiscal", .width = 1830, .maxLength = 1,
                  .values = documentTypes()},
                 {.field = p + "num", .size = 10, .caption = "N/Documento", .width = 1350},
                 {.field = p + "dia", .type = fld::Integer, .caption = "Dia", .width = 600, .maxLength = 2,
                  .rightAligned = true, .picture = "#0;-0", .digits = 2},
                 {.field = p + "dat", .type = fld::Date, .caption = "Dt.Declaração", .width = 1350},
                 {.field = p + "locr1", .size = 3, .caption = " ", .width = 690, .values = kz::fixedlists::YesNo()},
                 // The type as stored: a type the list of types does not know shows an empty cell
                 // and is still handed back as it is.
                 {.field = "kz_tdf_cod", .type = fld::Integer, .caption = "tdf_cod", .digits = 4, .hidden = true,
                  .copyOf = "tdf_cod"}};
    // DisplayDeclaredDocuments reads these by position, 0 provider, 1 type, 2 number, so the order
    // must stay the same in both places. The type comes from the hidden copy, not from the
    // captioned column.
    s.results = {{"usr_cnpj"}, {"kz_tdf_cod"}, {p + "num"}};
    return s;
}

}  // namespace

namespace declarations::descriptions {

const ListDesc& wkz00x4() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls reuse the same description.
    static const ListDesc s = declaredDocuments("WKZ00X4", "DECTRN03", "scu_", "W01782", "edtKZVC405");
    return s;
}

const ListDesc& wkz0184() {
    static const ListDesc s = declaredDocuments("WKZ0184", "DECTRN14", "scu1_", "W01792", "edtKZVC587");
    return s;
}

}  // namespace declarations::descriptions

namespace declarations {

// Works for either list, as desc alone decides which table is read. The three reference arguments
// are both start values and results. The return value is 0 whether or not a row was chosen, so a
// caller can tell only by comparing the arguments.
int16_t DisplayDeclaredDocuments(const ListDesc& desc, const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano,
                                 int16_t cpt_mes, QString& usr_cnpj, int16_t& tdf_cod, QString& number) {
    QVariantList results{usr_cnpj, tdf_cod, number};
    // The braces follow the input positions used in declaredDocuments. When Display returns false
    // the caller's provider, type and number stay as they were.
    if (kz::ListWindow::Display(desc, {prf_cod, out_cnpj, cpt_ano, cpt_mes}, results)) {
        usr_cnpj = results.value(0).toString();
        tdf_cod = static_cast<int16_t>(results.value(1).toInt());
        number = results.value(2).toString();
    }
    return 0;
}

}  // namespace declarations
