// Holds WKZ00B0, WKZ0091, WKZ00M1 and WKZ01N1.
#include "searches/register_lists.h"

#include "runtime/frames/kz_listwindow.h"
#include "searches/search_targets.h"

using kz::KeyCaptionList;
using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
namespace fld = kz::fld;

namespace {

// The common frame of the register lists: caption, size, where the filter boxes, the grid and
// the buttons stand; filters one row every 360 twips from the top, labels at the left.
ListDesc registerList(const QString& name, const QString& table, QSize size, int gridY, int gridWidth, int buttonsX,
                      const QString& grid) {
    // The four lists share one set of proportions, in twips. The grid starts at 360 * (filter rows
    // + 1), the buttons 585 to the right of the grid's width, and the window is 1620 wider than
    // the buttons' left edge and 3150 higher than the grid's top. For WKZ0091 with 3 rows: grid at
    // 1440, buttons at 5325 + 585 = 5910, window 7530 by 4590. Adding a filter row means moving
    // the grid and enlarging the window by 360.
    ListDesc s = kz::pagedList(name, QStringLiteral("Lista de Seleçao ") + table, size, QRect(315, gridY, gridWidth, 2895), buttonsX);
    s.gridControl = grid;
    return s;
}

// Rows count from 1: row 1 stands at 360, row 3 at 1080. The label runs from 315 to 60 twips
// before the box, so a box at 1995 gets a label 1620 wide that ends at 1935. The position is set
// on a copy, which lets the callers write the filter and its place in one expression.
ListFilter row(int number, int boxX, int width, ListFilter f) {
    const int y = 360 + 360 * (number - 1);
    f.labelRect = QRect(315, y, boxX - 375, 315);
    f.boxRect = QRect(boxX, y, width, 315);
    return f;
}

// The like width equals the box's length, because the text filters of these lists are bound to
// "like" conditions on columns of that same size.
ListFilter text(const char* control, const char* label, int length, bool upper) {
    return {.kind = ListFilter::Kind::Text, .control = control, .label = label, .maxLength = length, .upperCase = upper,
            .likeWidth = length};
}

// No like width is set: the number filters are compared with ">=" and act as lower bounds. The
// length counts typed characters and may exceed the digits where the picture has a separator.
ListFilter number(const char* control, const char* label, int16_t type, int digits, const char* picture, int length) {
    return {.kind = ListFilter::Kind::Number, .control = control, .label = label, .maxLength = length, .numberType = type,
            .digits = digits, .picture = picture};
}

// The like width stays 0 for lists with numeric keys, which are compared with ">=". Lists with
// text keys must pass their column's size, since their conditions use "like".
ListFilter valueList(const char* control, const char* label, const KeyCaptionList& values, const QVariant& initial,
                     int likeWidth = 0) {
    return {.kind = ListFilter::Kind::ValueList, .control = control, .label = label, .likeWidth = likeWidth,
            .values = values, .initial = initial};
}

// The municipality code that the caller passes: shown locked in the first row, no filter.
ListFilter municipality(int boxX) {
    // The locked box takes position 0 among the filters, so in the lists that have it the clerk's
    // own filters start at 1. The statement does not read the box: it takes the code straight from
    // input 0.
    return row(1, boxX, 2250,
               {.kind = ListFilter::Kind::Locked, .control = "edtKZA71", .label = "CNPJ Prefeitura", .maxLength = 20, .input = 0});
}

// A plain int would make a 32-bit variant; the explicit type gives the starting key the 16-bit
// width of the Integer columns it is compared with.
QVariant int16(int n) { return QVariant::fromValue<int16_t>(static_cast<int16_t>(n)); }

}  // namespace

namespace searches::descriptions {

// The postal codes belong to no single municipality: the list has no locked row and no input, and
// its filters are therefore numbered from 0.
const ListDesc& wkz00b0() {
    static const ListDesc s = [] {
        ListDesc s = registerList("WKZ00B0", "CADTRN01", QSize(10080, 5670), 2520, 7875, 8460, "ctrS18gs");
        s.cursorId = "W01712";
        // The three numeric conditions set a starting point and not an exact match: 42 typed as
        // "Cidade" keeps the rows with cid_cod 42 and above.
        s.sql = {" SELECT cep_uf, cep_ddd, cep_cep, cep_bai, cid_cod, cep_cod FROM CADTRN01 WHERE (cep_cod ",
                 "  >= ?) AND (cid_cod >= ?) AND (cep_bai like ?) AND (cep_cep like ?) AND (cep_uf like ",
                 "  ?) AND (cep_ddd >= ?) ORDER BY cep_cod  "};
        // The state and the area code are read with each row but not shown in the grid; they serve
        // only as filters.
        s.stmtColumns = {{"cep_uf", fld::Text, 2},  {"cep_ddd", fld::Integer, 0}, {"cep_cep", fld::Text, 9},
                         {"cep_bai", fld::Text, 40}, {"cid_cod", fld::Long, 0},    {"cep_cod", fld::Long, 0}};
        // Eight digits need nine characters because of the hyphen: the number 1310100 is written
        // "01310-100". The unmasking picture is the positive half of the display picture, and the
        // grid column below repeats the pair, so the three should be changed together.
        ListFilter cep = number("edtKZVC182", "CEP", fld::Long, 8, "00000-000;-0000-000", 9);
        cep.unmaskPicture = "00000-000";
        s.filters = {row(1, 1260, 1095, cep),
                     row(2, 1260, 780, number("edtKZVC183", "Cidade", fld::Long, 6, "000000;-00000", 6)),
                     row(3, 1260, 4350, text("edtKZVC186", "Bairro", 40, true)),
                     row(4, 1260, 1095, text("edtKZVC919", "Cep", 9, false)),
                     row(5, 1260, 600, valueList("cmbKZVC828", "UF", kz::fixedlists::States(), QString(), 2)),
                     row(6, 1260, 360, number("edtKZVC188", "DDD", fld::Integer, 2, "#0;-0", 2))};
        // The numbers name the column type they are bound as, while the text filters go without
        // one. The order is that of the question marks, which here is also the order of the rows
        // on the window.
        s.params = {{ListParam::From::Filter, 0, {}, fld::Long},    {ListParam::From::Filter, 1, {}, fld::Long},
                    {ListParam::From::Filter, 2},                    {ListParam::From::Filter, 3},
                    {ListParam::From::Filter, 4},                    {ListParam::From::Filter, 5, {}, fld::Integer}};
        s.columns = {{.field = "cep_cod", .type = fld::Long, .caption = "CEP", .width = 1065, .maxLength = 9,
                      .rightAligned = true, .picture = "00000-000;-0000-000", .digits = 8, .unmaskPicture = "00000-000"},
                     {.field = "cid_cod", .type = fld::Long, .caption = "Cidade", .width = 750, .maxLength = 6,
                      .rightAligned = true, .picture = "000000;-00000", .digits = 6},
                     {.field = "cep_bai", .size = 40, .caption = "Bairro", .width = 4320},
                     {.field = "cep_cep", .size = 9, .caption = "Cep", .width = 1065}};
        // The largest code of eight digits, 99999999, fits the 32-bit key that the caller
        // receives.
        s.results = {{"cep_cod"}};
        return s;
    }();
    return s;
}

// The smallest of the four lists: a fixed municipality and two text filters, with a text key of up
// to four characters.
const ListDesc& wkz0091() {
    static const ListDesc s = [] {
        ListDesc s = registerList("WKZ0091", "CADTRN09", QSize(7530, 4590), 1440, 5325, 5910, "ctrS12gs");
        s.cursorId = "W01862";
        // The equality on prf_cod confines the list to the caller's municipality whatever is typed
        // in the other filters, and it makes prf_cod a constant in the ordering, so the rows
        // really come sorted by tuf_cod.
        s.sql = {" SELECT prf_cod, tuf_nom, tuf_cod FROM CADTRN09 WHERE (prf_cod = ?) AND (tuf_cod like ",
                 "  ?) AND (tuf_nom like ?) ORDER BY prf_cod, tuf_cod  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"tuf_nom", fld::Text, 30}, {"tuf_cod", fld::Text, 4}};
        s.filters = {municipality(1995), row(2, 1995, 570, text("edtKZVC178", "Tipo Un.Fiscal", 4, false)),
                     row(3, 1995, 3300, text("edtKZVC179", "Nome", 30, true))};
        // Input 0 supplies the municipality code. The filters continue at 1 because the locked box
        // holds position 0.
        s.params = {{ListParam::From::Input, 0}, {ListParam::From::Filter, 1}, {ListParam::From::Filter, 2}};
        s.columns = {{.field = "tuf_cod", .size = 4, .caption = "Tipo Un.Fiscal", .width = 1380},
                     {.field = "tuf_nom", .size = 30, .caption = "Nome", .width = 3270}};
        s.results = {{"tuf_cod"}};
        return s;
    }();
    return s;
}

// Mixes the kinds of filter: a typed code, two value lists with text keys and a rate that works as
// a lower bound.
const ListDesc& wkz00m1() {
    static const ListDesc s = [] {
        ListDesc s = registerList("WKZ00M1", "CADTRN12", QSize(7980, 5310), 2160, 5775, 6360, "ctrS16gs");
        s.cursorId = "W01742";
        // Five question marks stand for five window rows, in the same order. leg_orig is selected
        // second but tested last, so the SELECT order is no guide to the parameters.
        s.sql = {" SELECT prf_cod, leg_orig, leg_aliq, leg_obs, leg_cod FROM CADTRN12 WHERE (prf_cod ",
                 "  = ?) AND (leg_cod like ?) AND (leg_obs like ?) AND (leg_aliq >= ?) AND (leg_orig ",
                 "  like ?) ORDER BY prf_cod, leg_cod  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20},
                         {"leg_orig", fld::Text, 3},
                         {"leg_aliq", fld::Currency, 0},
                         {"leg_obs", fld::Text, 40},
                         {"leg_cod", fld::Text, 5}};
        // The helper has no argument for decimals, so they are set afterwards. One decimal agrees
        // with the picture, and five characters are just enough for "100.0".
        ListFilter rate = number("edtKZVC238", "Aliquota", fld::Currency, 5, "##0.0;-#0.0", 5);
        rate.decimals = 1;
        // The like widths 40 and 3 are the sizes of leg_obs and leg_orig in the statement's
        // columns. Both lists start on an empty text key.
        s.filters = {municipality(1995), row(2, 1995, 675, text("edtKZVC234", "Item", 5, false)),
                     row(3, 1995, 2490, valueList("cmbKZVC237", "Observações", kz::fixedlists::Withholding(), QString(), 40)),
                     row(4, 1995, 675, rate),
                     row(5, 1995, 705, valueList("cmbKZVC285", "Rec.Origem", kz::fixedlists::YesNo(), QString(), 3))};
        // The rate is bound as Currency, the type of its column, so that the comparison keeps its
        // decimal: 2.5 admits rates from 2.5 upwards.
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Filter, 1},
                    {ListParam::From::Filter, 2},
                    {ListParam::From::Filter, 3, {}, fld::Currency},
                    {ListParam::From::Filter, 4}};
        // The columns for leg_obs and leg_orig use the same key and caption lists as their
        // filters, so a row reads in the words by which it can be filtered.
        s.columns = {{.field = "leg_cod", .size = 5, .caption = "Item", .width = 645},
                     {.field = "leg_obs", .size = 40, .caption = "Observações", .width = 2475, .values = kz::fixedlists::Withholding()},
                     {.field = "leg_aliq", .type = fld::Currency, .caption = "Aliquota", .width = 840, .maxLength = 5,
                      .rightAligned = true, .picture = "##0.0;-#0.0", .digits = 5, .decimals = 1},
                     {.field = "leg_orig", .size = 3, .caption = "Rec.Origem", .width = 1140, .values = kz::fixedlists::YesNo()}};
        s.results = {{"leg_cod"}};
        return s;
    }();
    return s;
}

// The widest list, with seven window rows. Its key is the text usrkz_cnpj, although the numeric
// cnae_cod also appears in the grid.
const ListDesc& wkz01n1() {
    static const ListDesc s = [] {
        ListDesc s = registerList("WKZ01N1", "CADTRN04KZ", QSize(12990, 6030), 2880, 10785, 11370, "ctrS20gs");
        s.cursorId = "W01892";
        // The tests follow the window rows from top to bottom, not the SELECT list, in which
        // usrkz_cnpj comes last.
        s.sql = {" SELECT prf_cod, usrkz_natjur, usrkz_substr, usrkz_uf, usrkz_numero, usrkz_grpfis, ",
                 "  cnae_cod, usrkz_inscr, usrkz_cnpj FROM CADTRN04KZ WHERE (prf_cod = ?) AND (usrkz_cnpj ",
                 "  like ?) AND (usrkz_inscr like ?) AND (cnae_cod >= ?) AND (usrkz_grpfis >= ?) AND ",
                 "  (usrkz_natjur >= ?) AND (usrkz_substr like ?) ORDER BY prf_cod, usrkz_cnpj  "};
        // usrkz_natjur and usrkz_substr are read and can be filtered but have no grid column;
        // usrkz_numero and usrkz_uf are the reverse, shown without a filter.
        s.stmtColumns = {{"prf_cod", fld::Text, 20},     {"usrkz_natjur", fld::Integer, 0}, {"usrkz_substr", fld::Text, 3},
                         {"usrkz_uf", fld::Text, 2},     {"usrkz_numero", fld::Text, 5},    {"usrkz_grpfis", fld::Integer, 0},
                         {"cnae_cod", fld::Long, 0},     {"usrkz_inscr", fld::Text, 15},    {"usrkz_cnpj", fld::Text, 20}};
        const KeyCaptionList natures = kz::fixedlists::LegalNatures();
        // The two numeric value lists start on key 0, a lower bound that shuts out no positive
        // code. Picking key 2 keeps the rows with 2 and above. The third list has text keys and so
        // passes a like width, 3, the size of usrkz_substr.
        s.filters = {municipality(1995),
                     row(2, 1995, 2250, text("edtKZVC877", "CNPJ/CPF", 20, true)),
                     row(3, 1995, 1725, text("edtKZVC878", "Inscr. Municipal", 15, false)),
                     row(4, 1995, 885, number("edtKZVC194", "CNAE", fld::Long, 7, "0000000;-000000", 7)),
                     row(5, 1995, 4170, valueList("cmbKZVC881", "Grupo Fiscal", kz::fixedlists::FiscalGroups(), int16(0))),
                     row(6, 1995, 4800, valueList("cmbKZVC882", "Nat.Jurídica", natures, int16(0))),
                     row(7, 1995, 705, valueList("cmbKZVC883", "Subst.Tributária", kz::fixedlists::YesNo(), QString(), 3))};
        // The value lists for group and legal nature are bound as 16-bit Integer like their
        // columns, cnae_cod as Long. Inserting a window row shifts the filter numbers of all rows
        // after it.
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Filter, 1},
                    {ListParam::From::Filter, 2},
                    {ListParam::From::Filter, 3, {}, fld::Long},
                    {ListParam::From::Filter, 4, {}, fld::Integer},
                    {ListParam::From::Filter, 5, {}, fld::Integer},
                    {ListParam::From::Filter, 6}};
        // The fiscal group is stored as a one-digit number, but its column is 4155 wide because
        // the value list supplies a caption for it.
        s.columns = {{.field = "usrkz_cnpj", .size = 20, .caption = "CNPJ/CPF", .width = 2220},
                     {.field = "usrkz_inscr", .size = 15, .caption = "Inscr. Municipal", .width = 1695},
                     {.field = "cnae_cod", .type = fld::Long, .caption = "CNAE", .width = 855, .maxLength = 7,
                      .rightAligned = true, .picture = "0000000;-000000", .digits = 7},
                     {.field = "usrkz_grpfis", .type = fld::Integer, .caption = "Grupo Fiscal", .width = 4155, .maxLength = 1,
                      .rightAligned = true, .picture = "0", .values = kz::fixedlists::FiscalGroups()},
                     {.field = "usrkz_numero", .size = 5, .caption = "Número", .width = 795},
                     {.field = "usrkz_uf", .size = 2, .caption = "UF", .width = 390}};
        // The key is text, so this list is registered below as a text search and its value is
        // handed back as a string.
        s.results = {{"usrkz_cnpj"}};
        return s;
    }();
    return s;
}

}  // namespace searches::descriptions

// The caller's municipality code is dropped here, as the postal code list takes only the key. The
// three lists below use the code, and their entries are registered directly.
KZ_REGISTER(searchtargets::CodeSearch, "WKZ00B0", [](const QString&, int32_t& cep_cod) { return WKZ00B0::KZObjDsp(cep_cod); });
KZ_REGISTER(searchtargets::TextSearch, "WKZ0091", &WKZ0091::KZObjDsp);
KZ_REGISTER(searchtargets::TextSearch, "WKZ00M1", &WKZ00M1::KZObjDsp);
KZ_REGISTER(searchtargets::TextSearch, "WKZ01N1", &WKZ01N1::KZObjDsp);
