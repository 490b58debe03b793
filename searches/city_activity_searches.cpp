// Holds WKZ00J0 and WKZ00G1.
#include "searches/city_activity_searches.h"

#include "runtime/frames/kz_listwindow.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "searches/search_targets.h"

#include <QApplication>

using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
namespace fld = kz::fld;

namespace searches::descriptions {

// The description is built by the lambda on the first call and then kept for the whole run, so
// every display gets a reference to the same object. The list entry takes this function as a
// template argument and calls it only when the list is displayed.
const ListDesc& wkz00j0() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ00J0", "Cadastros/Pesquisa de Cidades", "WKz00J0", QSize(8460, 5820),
                                     QRect(0, 1320, 8460, 3960));
        s.cursorId = "W01332";
        // The fragments split the statement in mid-clause; the blanks at their ends keep the words
        // apart when they are joined.
        s.sql = {" SELECT cid_nom, cid_cod, cid_uf FROM CADTRN10 WHERE (cid_uf = ?) AND (cid_nom like ",
                 "  ?) ORDER BY cid_uf, cid_nom  "};
        // Same order as the SELECT list. The grid columns and the result refer to these names, not
        // to positions.
        s.stmtColumns = {{"cid_nom", fld::Text, 60}, {"cid_cod", fld::Long, 0}, {"cid_uf", fld::Text, 2}};
        // No state picked yet: the statement compares with the empty text and finds no city.
        s.filters = {{.kind = ListFilter::Kind::ValueList, .control = "cmbKZVC500", .label = "UF",
                      .labelRect = QRect(180, 660, 540, 285), .boxRect = QRect(750, 660, 645, 285),
                      .values = kz::fixedlists::States()},
                     {.kind = ListFilter::Kind::Text, .control = "edtKZVCid_nom", .label = "Cidade",
                      .labelRect = QRect(180, 990, 540, 285), .boxRect = QRect(750, 990, 4650, 285), .maxLength = 60,
                      .upperCase = true, .likeWidth = 60}};
        // One entry for each question mark, in the statement's order; the number is the position
        // in s.filters. The state (0) goes to cid_uf and the name (1) to cid_nom, so moving a
        // filter means changing these numbers too.
        s.params = {{ListParam::From::Filter, 0}, {ListParam::From::Filter, 1}};
        s.columns = {{.field = "cid_uf", .size = 2, .caption = "UF", .width = 1050, .values = kz::fixedlists::States()},
                     {.field = "cid_cod", .type = fld::Long, .caption = "Cidade", .width = 1215, .maxLength = 6,
                      .rightAligned = true, .picture = "000000;-00000", .digits = 6},
                     {.field = "cid_nom", .size = 60, .caption = "Nome", .width = 5640}};
        // This is the value that DisplayCode reads back as the first result and turns into the
        // caller's 32-bit code.
        s.results = {{"cid_cod"}};
        return s;
    }();
    return s;
}

// Unlike the city search, the statement is narrowed by the municipality code alone, which the
// caller passes as input 0. All its activity rows are read and the description filter is applied
// to them in the program.
const ListDesc& wkz00g1() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ00G1", "Cadastros/Pesquisa de CNAE", "WKz00G1", QSize(10800, 7140),
                                     QRect(0, 990, 10800, 5610));
        s.gridControl = "ctrS8gs";
        s.cursorId = "W01062";
        s.sql = {" SELECT prf_cod, cnae_nom, cnae_cod FROM CADTRN06 WHERE prf_cod = ? ORDER BY prf_cod, ", "  cnae_nom  "};
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"cnae_nom", fld::Text, 500}, {"cnae_cod", fld::Long, 0}};
        s.params = {{ListParam::From::Input, 0}};
        // The description filter is no parameter: each row's description is matched by the loader.
        s.filters = {{.kind = ListFilter::Kind::Text, .control = "edtKZVCnae_nom", .label = "Descrição",
                      .labelRect = QRect(0, 660, 870, 285), .boxRect = QRect(900, 660, 4650, 285), .maxLength = 60,
                      .upperCase = true}};
        // Runs for a row with the filter's present value. The box holds upper case, so the row's
        // text is raised to upper case too; otherwise a description stored as "Comércio" would not
        // match a typed "COMÉRCIO".
        s.acceptRow = [](kz::ListWindow& w) {
            const QString pattern = kz_stdfu_mod::MakeLocalLikePattern(w.filterValue(0).toString());
            return kz_stdfu_mod::MatchesLocalLike(w.row("cnae_nom").toString().toUpper(), pattern);
        };
        // The description is a memo: its heading does not sort.
        s.columns = {{.field = "cnae_cod", .type = fld::Long, .caption = "CNAE", .width = 750, .maxLength = 7,
                      .rightAligned = true, .picture = "0000000;-000000", .digits = 7},
                     {.field = "cnae_nom", .type = fld::Memo, .caption = "Nome", .width = 9480, .maxLength = 500,
                      .upperOnWrite = true}};
        // The flag keeps the caller's own code when the list is closed without a choice. WKZ00J0
        // leaves it off and so hands back 0.
        s.results = {{"cnae_cod", true}};
        s.buttons = {{"kzBtn11", "Cadastrar", QRect(9450, 660, 1350, 330), [](kz::ListWindow& w) {
                          // The register opens with the access level of the login, when the store has one.
                          QString access = w.member(QStringLiteral("access")).toString();
                          // The variable already holds the list's own access member, which stays
                          // in force when the store has no "tipoacc". The outcome is put back into
                          // the member before the register gets it.
                          PP_VARGET(QStringLiteral("tipoacc"), access);
                          w.setMember(QStringLiteral("access"), access);
                          if (QApplication::activeWindow() != &w && w.isEnabled()) w.activateWindow();
                          searches::OpenRegister(w, QStringLiteral("TCADTRN06"), access);
                      }}};
        return s;
    }();
    return s;
}

}  // namespace searches::descriptions

// A code search is called with a municipality code, but the cities are common to all
// municipalities, so the lambda drops it. WKZ00G1 needs the code and has the right signature
// already.
KZ_REGISTER(searchtargets::CodeSearch, "WKZ00J0", [](const QString&, int32_t& cid_cod) { return WKZ00J0::KZObjDsp(cid_cod); });
KZ_REGISTER(searchtargets::CodeSearch, "WKZ00G1", &WKZ00G1::KZObjDsp);
