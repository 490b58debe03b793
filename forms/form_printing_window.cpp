// Holds WFRMWKP04.
#include "forms/form_printing_window.h"

#include "forms/form_lists.h"
#include "forms/form_reprint_panel.h"
#include "menu/municipality_lookups.h"
#include "menu/menu_targets.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/app/kz_shell.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_grid.h"

#include <QApplication>

using kz::hundredthsMm;
using kz::ListParam;
using kz::ListDesc;
using kz::ListWindow;
namespace fld = kz::fld;

namespace {

// U15V273: the company name of the form's taxpayer among the municipality's support entities,
// active or not; empty when it has no entity row.
bool LookUpIssuer(ListWindow& w) {
    kz::Stmt issuer(QStringLiteral("WFRMWKP04"), QStringLiteral("W00793"));
    issuer.declare(false, QStringLiteral("SELECT usrkz_rsocial, prf_cod, usrkz_cnpj FROM CADTRN04KZ WHERE (prf_cod = ?) AND "
                                         "(usrkz_cnpj = ?) ORDER BY prf_cod, usrkz_cnpj"));
    issuer.setText(1, w.input(0).toString().left(20));
    issuer.setText(2, w.row(QStringLiteral("usr_cnpj")).toString().left(20));
    QString name;
    if (issuer.fetchFirst() == 0) name = issuer.trimmed(1);
    issuer.release();
    w.setRow(QStringLiteral("usr_rsocial"), name);
    return true;
}

// The form print program of a print model; none for a model outside 1 to 3.
QString FormPrintProgram(int16_t model) {
    return model >= 1 && model <= 3 ? QStringLiteral("OFRMIMP0%1.EXE").arg(model) : QString();
}

// U11V272: the print. Which forms are printed is the print program's choice, not the current line.
void Print(ListWindow& w) {
    // While a print program runs the window waits for it; a second run is never started meanwhile.
    if (w.isBusy()) return;
    w.rowToVariables();
    const int answer = kz::seams::messageBox(QStringLiteral("A impressora está pronta ???"), QString(),
                                             kz::mb::YesNo | kz::mb::Question);
    if (answer != kz::mb::Yes) {
        w.grid()->Refresh();
        return;
    }
    const QString prf_cod = w.input(0).toString();
    w.callProcedure([&] { PP_VARPUT(QStringLiteral("sysImpPref"), prf_cod); });
    w.callProcedure([&] { PP_VARPUT(QStringLiteral("sysImpTipo"), QStringLiteral("0")); });
    int16_t model = 0;
    w.callProcedure([&] { PADMPRC11(prf_cod, model); });
    const QString program = FormPrintProgram(model);
    if (program.isEmpty() || !kz_stdfu_mod::ProgramExists(program)) {
        kz::seams::messageBox(QStringLiteral("Arquivo de impressão não existente!"), QString(),
                              kz::mb::OkOnly | kz::mb::Information);
        w.askClose();
        return;
    }
    // The launcher commits first: the program marks forms this connection may have read.
    kz::ProgramRun run;
    w.callWindow([&] { run = kz::StartPrintProgram(program, {}, true); });
    // The print program said what went wrong. Either way the window stays with the forms still
    // to print: the next taxpayer's after a run that printed, the same after one that did not.
    if (!run.succeeded())
        kz::seams::messageBox(QStringLiteral("A impressão dos formulários não foi concluída: a lista mostra os "
                                             "formulários que continuam por imprimir."),
                              QString(), kz::mb::OkOnly | kz::mb::Exclamation);
    w.reload();
}

// U12V272: forms released in the release window show in the list at once.
void ReleaseForReprinting(ListWindow& w) {
    w.rowToVariables();
    const QString prf_cod = w.input(0).toString();
    if (!prf_cod.trimmed().isEmpty()) w.callWindow([&] { WFRMWKP11::KZObjDsp(prf_cod, w.input(1).toString()); });
    w.reload();
}

}  // namespace

const ListDesc& WFRMWKP04::Desc() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WFRMWKP04", "Formulários/Impressão", "WfrmWkp04", QSize(8370, 6795),
                                     QRect(0, 990, 8370, 5280));
        s.gridControl = "ctrS8gs";
        s.loadAtStart = true;
        s.cursorId = "W00792";
        s.sql = {"SELECT cfc_imp, cfc_dtl, cfc_nf, tdf_cod, usr_cnpj, cfc_ctr, prf_cod FROM FRMTRN02 WHERE (prf_cod = ?) "
                 "AND (cfc_imp = 'NAO') ORDER BY prf_cod, cfc_ctr"};
        s.stmtColumns = {{"cfc_imp", fld::Text, 3},   {"cfc_dtl", fld::Date, 0},   {"cfc_nf", fld::Long, 0},
                         {"tdf_cod", fld::Integer, 0}, {"usr_cnpj", fld::Text, 20}, {"cfc_ctr", fld::Long, 0},
                         {"prf_cod", fld::Text, 20}};
        s.params = {{ListParam::From::Input, 0}};
        s.columns = {{.field = "cfc_ctr", .type = fld::Long, .caption = "N/Controle", .width = hundredthsMm(1879),
                      .maxLength = 8, .picture = "00000000;-0000000", .digits = 8},
                     {.field = "cfc_nf", .type = fld::Long, .caption = "N/Nota Fiscal", .width = hundredthsMm(2196),
                      .maxLength = 6, .picture = "000000;-00000", .digits = 6},
                     {.field = "cfc_dtl", .type = fld::Date, .caption = "Limite Emissão", .width = hundredthsMm(2487),
                      .maxLength = 10},
                     {.field = "usr_rsocial", .size = 60, .caption = "Razão Social", .width = hundredthsMm(8149),
                      .maxLength = 60},
                     {.field = "tdf_cod", .type = fld::Integer, .caption = "Tipo Doc.Fiscal", .width = hundredthsMm(2487),
                      .maxLength = 1, .picture = "0", .values = forms::DocumentTypes()}};
        // Above the right end of the grid, as far in from the window's edge as "Confirmar" is
        // from the left one: against the edge its frame runs under the window's border.
        s.buttons = {{"Reimpressao", "RE-Impressão", QRect(6480, 660, 1800, 330), ReleaseForReprinting}};
        s.acceptRow = LookUpIssuer;
        s.enterAction = Print;
        s.help = [](ListWindow& w) {
            if (QApplication::focusWidget() == w.grid()) kz::OpenHelpTopic(QStringLiteral("HLP_WfrmWkp04.htm"));
        };
        return s;
    }();
    return s;
}

int16_t WFRMWKP04::KZObjDsp(const QString& prf_cod, const QString& prf_nom, const QString& usr_cod) {
    QVariantList none;
    ListWindow::Display(Desc(), {prf_cod, prf_nom, usr_cod}, none);
    return 0;
}

KZ_REGISTER(menutargets::FormPrintWindow, "WFRMWKP04", &WFRMWKP04::KZObjDsp);
