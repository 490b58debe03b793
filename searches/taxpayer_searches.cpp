// Holds WKZ00D1, WCADWKP11, WKZ00F1, WCADWKP12, WCADWKP01, WCADWKP08, WCADWKP13, WCADWKP15, WCADWKP16 and WCADWKP16A.
#include "searches/taxpayer_searches.h"

#include "declarations/panel_targets.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/db/kz_stmt.h"
#include "searches/search_targets.h"

using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
using kz::ListStmtColumn;
namespace fld = kz::fld;

namespace {

// The grid's three columns and the key by the table's column prefix: the taxpayers' and support
// entities' grids show the code first, the service takers' the name first.
enum class Table { Taxpayers, Takers, Entities };

// Builds the field names from the prefix, so Table::Entities gives usrkz_cnpj, usrkz_inscr and
// usrkz_rsocial. The same names stand in the statements' column lists; a new prefix has to agree
// with both.
QVector<ListColumn> gridOf(Table table) {
    const QString p = table == Table::Takers ? QStringLiteral("out") : table == Table::Entities ? QStringLiteral("usrkz") : QStringLiteral("usr");
    ListColumn code{.field = p + "_cnpj", .size = 20, .caption = table == Table::Takers ? "CNPJ" : "CNPJ/CPF", .width = 1620, .upperOnWrite = true};
    ListColumn inscr{.field = p + "_inscr", .size = 15, .caption = table == Table::Entities ? "Inscr. Municipal" : "Inscr.Municipal", .width = 1245};
    ListColumn name{.field = p + "_rsocial", .size = 60, .caption = "Razão Social", .width = 4620, .upperOnWrite = true};
    // The takers' order puts the code at index 1 instead of 0. nameAddressSearch picks the
    // returned column by that position, so reordering either list means changing the index there
    // too.
    if (table == Table::Takers) return {name, code, inscr};
    return {code, inscr, name};
}

// A text box whose 60 characters and 60-wide pattern match the 60 characters the statements
// declare for the name and address columns it is compared with through "like".
ListFilter textFilter(const QString& control, const QString& label, const QRect& labelRect, const QRect& boxRect) {
    return ListFilter{.kind = ListFilter::Kind::Text, .control = control, .label = label, .labelRect = labelRect,
                      .boxRect = boxRect, .maxLength = 60, .upperCase = true, .likeWidth = 60};
}

// The window every search by name and address shares: two filters ("R.Social", "Endereço"), the
// grid of three columns, the bars and the bottom buttons.
ListDesc nameAddressSearch(const QString& name, const QString& caption, const QString& program, Table table,
                           const QString& cursorId, const QStringList& sql, const QVector<ListStmtColumn>& columns) {
    // The filter boxes end at 990 + 285 = 1275, just above the grid's top at 1320. The grid ends
    // at 1320 + 4290 = 5610, which leaves 555 of the window's height below it.
    ListDesc s = kz::loadAllList(name, caption, program, QSize(8460, 6165), QRect(180, 1320, 8160, 4290));
    // Each description in this file passes an id of its own, even where two of them share the same
    // SQL text.
    s.cursorId = cursorId;
    s.sql = sql;
    s.stmtColumns = columns;
    // One entry for each "?" in the order of the text: municipality, name pattern, address
    // pattern. A statement with another placeholder has to replace the whole list, as wcadwkp16
    // does.
    s.params = {{ListParam::From::Input, 0}, {ListParam::From::Filter, 0}, {ListParam::From::Filter, 1}};
    // Has to come before the results are set below, which read the field name out of these
    // columns.
    s.columns = gridOf(table);
    // The position in this list is the number the parameters use: 0 is the name and 1 the address.
    // Swapping the two would bind each pattern to the other column.
    s.filters = {textFilter(table == Table::Takers ? "edtKZVC380" : "edtKZVC96", "R.Social", QRect(180, 660, 690, 285),
                            QRect(990, 660, 4650, 285)),
                 textFilter("edtKZVUsr_end", "Endereço", QRect(180, 990, 690, 285), QRect(990, 990, 4650, 285))};
    // The value handed back is the code column, at index 1 for takers and 0 for the other two
    // tables, following the order gridOf returns.
    s.results = {{s.columns[table == Table::Takers ? 1 : 0].field}};
    return s;
}

// The statement's columns: the municipality, then the table's own in the order of the statement.
QVector<ListStmtColumn> withMunicipality(std::initializer_list<ListStmtColumn> list) {
    // Fits only statements whose SELECT begins with prf_cod. The one that begins with cep_cod, in
    // wcadwkp16, writes its column list out in full.
    QVector<ListStmtColumn> out{{"prf_cod", fld::Text, 20}};
    out.append(QVector<ListStmtColumn>(list));
    return out;
}

// Replaces the button list with this single button, placed at 6840, right of the filter boxes that
// end at 990 + 4650 = 5640. The name is captured by value because the click comes long after this
// function has returned.
void withRegister(ListDesc& s, const QString& registerName) {
    s.buttons = {{"kzBtn14", "Cadastrar", QRect(6840, 660, 1350, 330),
                  [registerName](kz::ListWindow& w) { searches::OpenRegister(w, registerName, QStringLiteral("USR")); }}};
}

// The pieces break in the middle of a clause, so the blanks at their ends keep the words apart
// when they are joined. Rows come in order of code, not of name, and a row whose name or address
// is NULL matches no pattern and is not listed.
const QStringList TaxpayersSql = {" SELECT prf_cod, usr_ativo, usr_end, usr_rsocial, usr_inscr, usr_cnpj FROM CADTRN04 ",
                                  "  WHERE (prf_cod = ?) AND (usr_rsocial like ?) AND (usr_ativo = 'SIM') AND (usr_end ",
                                  "  like ?) ORDER BY prf_cod, usr_cnpj  "};
// Selects out_rsocial last, unlike the taxpayers' statement, where the name comes before the
// registration and the code. That is why the takers need a column list of their own.
const QStringList TakersSql = {" SELECT prf_cod, out_ativo, out_end, out_inscr, out_cnpj, out_rsocial FROM CADTRN05 ",
                               "  WHERE (prf_cod = ?) AND (out_rsocial like ?) AND (out_ativo = 'SIM') AND (out_end ",
                               "  like ?) ORDER BY prf_cod, out_cnpj  "};

// Follows TaxpayersSql column by column after prf_cod: a change in the order of that SELECT has to
// be made here as well.
QVector<ListStmtColumn> taxpayerColumns() {
    return withMunicipality({{"usr_ativo", fld::Text, 3}, {"usr_end", fld::Text, 60}, {"usr_rsocial", fld::Text, 60},
                             {"usr_inscr", fld::Text, 15}, {"usr_cnpj", fld::Text, 20}});
}
// Follows the SELECT of TakersSql, not the order in which the grid shows the columns.
QVector<ListStmtColumn> takerColumns() {
    return withMunicipality({{"out_ativo", fld::Text, 3}, {"out_end", fld::Text, 60}, {"out_inscr", fld::Text, 15},
                             {"out_cnpj", fld::Text, 20}, {"out_rsocial", fld::Text, 60}});
}
// A category search of the competence panel: the condition column is read with each row and
// never shown.
QVector<ListStmtColumn> categoryColumns(const ListStmtColumn& condition) {
    // The condition goes second, right after prf_cod, so a category statement has to select it in
    // that place, as in "prf_cod, usr_tpd, usr_ativo, ...".
    return withMunicipality({condition, {"usr_ativo", fld::Text, 3}, {"usr_end", fld::Text, 60}, {"usr_rsocial", fld::Text, 60},
                             {"usr_inscr", fld::Text, 15}, {"usr_cnpj", fld::Text, 20}});
}

}  // namespace

namespace searches::descriptions {

// Built on the first call and kept for the life of the program; later calls return the same
// object. The first call must come after this file's SQL constants have been initialised.
const ListDesc& wkz00d1() {
    static const ListDesc s = nameAddressSearch("WKZ00D1", "Cadastros/Pesquisa de Contribuintes", "", Table::Taxpayers,
                                                "W01042", TaxpayersSql, taxpayerColumns());
    return s;
}

// Runs the same statement as wkz00d1 under its own name and cursor. The lambda lets the
// description be altered before it becomes the constant static.
const ListDesc& wcadwkp11() {
    static const ListDesc s = [] {
        ListDesc s = nameAddressSearch("WCADWKP11", "Cadastros/Pesquisa de Contribuintes", "", Table::Taxpayers, "W00152",
                                       TaxpayersSql, taxpayerColumns());
        withRegister(s, "TCADTRN04");
        return s;
    }();
    return s;
}

// The takers' table choice decides three things together: the name-first grid, the control name of
// the name filter and the out_cnpj result.
const ListDesc& wkz00f1() {
    static const ListDesc s = [] {
        ListDesc s = nameAddressSearch("WKZ00F1", "Cadastros/Pesquisa de Tomadores", "", Table::Takers, "W01052", TakersSql,
                                       takerColumns());
        withRegister(s, "TCADTRN05");
        return s;
    }();
    return s;
}

const ListDesc& wcadwkp12() {
    static const ListDesc s = [] {
        ListDesc s = nameAddressSearch("WCADWKP12", "Cadastros/Pesquisa de Tomadores", "", Table::Takers, "W00162", TakersSql,
                                       takerColumns());
        withRegister(s, "TCADTRN05");
        // moveLeft keeps the width, so both boxes shift by 90 and now end at 900 + 4650 = 5550.
        s.filters[0].boxRect.moveLeft(900);
        s.filters[1].boxRect.moveLeft(900);
        // Only the address label moves, to 90; the name label stays at 180 and ends at 870, still
        // left of its box.
        s.filters[1].labelRect.moveLeft(90);
        return s;
    }();
    return s;
}

// The category is a literal in the SQL, not a placeholder, so the three standard parameters still
// fit.
const ListDesc& wcadwkp01() {
    static const ListDesc s = nameAddressSearch(
        "WCADWKP01", "Cadastros/Pesquisa de Contribuintes Substitutos", "WcadWkp01", Table::Taxpayers, "W00042",
        {" SELECT prf_cod, usr_substr, usr_ativo, usr_end, usr_rsocial, usr_inscr, usr_cnpj ",
         "  FROM CADTRN04 WHERE (prf_cod = ?) AND (usr_rsocial like ?) AND (usr_substr = 'SIM') ",
         "  AND (usr_ativo = 'SIM') AND (usr_end like ?) ORDER BY prf_cod, usr_cnpj  "},
        categoryColumns({"usr_substr", fld::Text, 3}));
    return s;
}

// usr_grpfis is compared as a number and read as an integer, unlike the 'SIM' flags, which are
// text of 3 characters.
const ListDesc& wcadwkp08() {
    static const ListDesc s = nameAddressSearch(
        "WCADWKP08", "Cadastros/Pesquisa de Instituições Financeiras", "WcadWkp08", Table::Taxpayers, "W00122",
        {" SELECT prf_cod, usr_grpfis, usr_ativo, usr_end, usr_rsocial, usr_inscr, usr_cnpj ",
         "  FROM CADTRN04 WHERE (prf_cod = ?) AND (usr_rsocial like ?) AND (usr_grpfis = 1) ",
         "  AND (usr_ativo = 'SIM') AND (usr_end like ?) ORDER BY prf_cod, usr_cnpj  "},
        categoryColumns({"usr_grpfis", fld::Integer, 0}));
    return s;
}

// Differs from wcadwkp08 in its statement only by the group number, 6 instead of 1; the column
// list is the same.
const ListDesc& wcadwkp13() {
    static const ListDesc s = nameAddressSearch(
        "WCADWKP13", "Cadastros/Pesquisa de Contribuintes que não emitem NF", "WcadWkp13", Table::Taxpayers, "W00172",
        {" SELECT prf_cod, usr_grpfis, usr_ativo, usr_end, usr_rsocial, usr_inscr, usr_cnpj ",
         "  FROM CADTRN04 WHERE (prf_cod = ?) AND (usr_rsocial like ?) AND (usr_grpfis = 6) ",
         "  AND (usr_ativo = 'SIM') AND (usr_end like ?) ORDER BY prf_cod, usr_cnpj  "},
        categoryColumns({"usr_grpfis", fld::Integer, 0}));
    return s;
}

const ListDesc& wcadwkp15() {
    static const ListDesc s = nameAddressSearch(
        "WCADWKP15", "Cadastros/Pesquisa de Contribuintes com NF.Conjugada", "WcadWkp15", Table::Taxpayers, "W00192",
        {" SELECT prf_cod, usr_tpd, usr_ativo, usr_end, usr_rsocial, usr_inscr, usr_cnpj FROM ",
         "  CADTRN04 WHERE (prf_cod = ?) AND (usr_rsocial like ?) AND (usr_tpd = 2) AND (usr_ativo ",
         "  = 'SIM') AND (usr_end like ?) ORDER BY prf_cod, usr_cnpj  "},
        categoryColumns({"usr_tpd", fld::Integer, 0}));
    return s;
}

// The city is a property of the postal code, so the statement joins CADTRN01 to reach it. The
// WHERE on T2.cid_cod drops taxpayers whose postal code has no match there, despite the LEFT JOIN.
const ListDesc& wcadwkp16() {
    static const ListDesc s = [] {
        // Follows the SELECT, where cep_cod precedes prf_cod and cid_cod, taken from the joined
        // table, sits between usr_ativo and usr_end.
        QVector<ListStmtColumn> columns{{"cep_cod", fld::Long, 0}, {"prf_cod", fld::Text, 20}, {"usr_tpd", fld::Integer, 0},
                                        {"usr_ativo", fld::Text, 3},  {"cid_cod", fld::Long, 0},  {"usr_end", fld::Text, 60},
                                        {"usr_rsocial", fld::Text, 60}, {"usr_inscr", fld::Text, 15}, {"usr_cnpj", fld::Text, 20}};
        ListDesc s = nameAddressSearch(
            "WCADWKP16", "Cadastros/Pesquisa de Contribuintes (Emissão de Formulários)", "WcadWkp16", Table::Taxpayers,
            "W00202",
            {" SELECT T1.cep_cod, T1.prf_cod, T1.usr_tpd, T1.usr_ativo, T2.cid_cod, T1.usr_end, ",
             "  T1.usr_rsocial, T1.usr_inscr, T1.usr_cnpj FROM (CADTRN04 T1 LEFT JOIN CADTRN01 T2 ",
             "  ON T2.cep_cod = T1.cep_cod) WHERE (T1.prf_cod = ?) AND (T1.usr_rsocial like ?) AND ",
             "  (T1.usr_tpd = 1) AND (T1.usr_ativo = 'SIM') AND (T2.cid_cod = ?) AND (T1.usr_end ",
             "  like ?) ORDER BY T1.prf_cod, T1.usr_cnpj  "},
            columns);
        // The municipality's own city, read once per showing when it starts.
        s.params = {{ListParam::From::Input, 0},
                    {ListParam::From::Filter, 0},
                    {ListParam::From::Member, 0, "prf_cidcod", fld::Long},
                    {ListParam::From::Filter, 1}};
        // Supplies the prf_cidcod member that the third parameter binds, so it has to run before
        // the list's statement does.
        s.startEvent = [](kz::ListWindow& w) {
            kz::Stmt city(QStringLiteral("WCADWKP16"), QStringLiteral("W00203"));
            city.declare(false, QStringLiteral(" SELECT prf_cod, prf_cidcod FROM ADMTRN01 WHERE prf_cod = ? ORDER BY prf_cod  "));
            city.setText(1, w.input(0).toString());
            // Column 2 is prf_cidcod, as columns count from 1. When fetchFirst returns 101 the
            // member is not set here; the statement is released either way.
            if (city.fetchFirst() != 101) w.setMember(QStringLiteral("prf_cidcod"), city.longValue(2));
            city.release();
        };
        return s;
    }();
    return s;
}

// Filters on the entity's own usrkz_tpd and not on a city, so the standard three parameters serve.
// The prefix in the SQL and the columns is the one gridOf gives for Table::Entities.
const ListDesc& wcadwkp16a() {
    static const ListDesc s = nameAddressSearch(
        "WCADWKP16A", "Cadastros/Pesquisa de Contribuintes (Emissão de Formulários)", "WcadWkp16a", Table::Entities, "W01912",
        {" SELECT prf_cod, usrkz_tpd, usrkz_ativo, usrkz_end, usrkz_rsocial, usrkz_inscr, usrkz_cnpj ",
         "  FROM CADTRN04KZ WHERE (prf_cod = ?) AND (usrkz_rsocial like ?) AND (usrkz_tpd = ",
         "  1) AND (usrkz_ativo = 'SIM') AND (usrkz_end like ?) ORDER BY prf_cod, usrkz_cnpj ", "   "},
        withMunicipality({{"usrkz_tpd", fld::Integer, 0}, {"usrkz_ativo", fld::Text, 3}, {"usrkz_end", fld::Text, 60},
                          {"usrkz_rsocial", fld::Text, 60}, {"usrkz_inscr", fld::Text, 15}, {"usrkz_cnpj", fld::Text, 20}}));
    return s;
}

}  // namespace searches::descriptions

// The searches a field or a register calls by name.
KZ_REGISTER(searchtargets::TextSearch, "WKZ00D1", &WKZ00D1::KZObjDsp);
KZ_REGISTER(searchtargets::TextSearch, "WCADWKP11", &WCADWKP11::KZObjDsp);
KZ_REGISTER(searchtargets::TextSearch, "WKZ00F1", &WKZ00F1::KZObjDsp);
KZ_REGISTER(searchtargets::TextSearch, "WCADWKP12", &WCADWKP12::KZObjDsp);
KZ_REGISTER(searchtargets::TextSearch, "WCADWKP16", &WCADWKP16::KZObjDsp);
KZ_REGISTER(searchtargets::TextSearch, "WCADWKP16A", &WCADWKP16A::KZObjDsp);
// The taxpayer searches the competence-month panel opens by its option.
KZ_REGISTER(paneltargets::TaxpayerSearch, "WCADWKP11", &WCADWKP11::KZObjDsp);
// This one and the three below are registered here for the panel alone; WCADWKP11 above is entered
// in both registries.
KZ_REGISTER(paneltargets::TaxpayerSearch, "WCADWKP01", &WCADWKP01::KZObjDsp);
KZ_REGISTER(paneltargets::TaxpayerSearch, "WCADWKP08", &WCADWKP08::KZObjDsp);
KZ_REGISTER(paneltargets::TaxpayerSearch, "WCADWKP13", &WCADWKP13::KZObjDsp);
KZ_REGISTER(paneltargets::TaxpayerSearch, "WCADWKP15", &WCADWKP15::KZObjDsp);
