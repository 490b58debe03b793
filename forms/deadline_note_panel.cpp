// Holds WFRMWKP11A.
#include "forms/deadline_note_panel.h"

#include "menu/menu_proc.h"
#include "menu/menu_targets.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/app/kz_shell.h"
#include "runtime/core/kz_seams.h"
#include "searches/taxpayer_searches.h"

int16_t WFRMWKP11A::KZObjDsp(const QString& prf_cod, const QString& prf_nom) {
    return Open<WFRMWKP11A>(QStringLiteral("WFRMWKP11A"), prf_cod, prf_nom);
}

WFRMWKP11A::WFRMWKP11A()
    : FormRangePanel({.name = "WFRMWKP11A",
                      .caption = "Formulários/Impressão de Mensagem de Prorrogação de Entrega",
                      .program = "WfrmWkp11a",
                      .search = &WCADWKP16A::KZObjDsp,
                      .printedCursor = "W00872",
                      .left = 1350,
                      .rangeCaption = "Re-Imprimir mensagem no intervalo dos formulários:",
                      .rangeLabel = QRect(2220, 1980, 3930, 285)}) {
    // EnterEvent reads the start of the range with number(0) and its end with number(1), so keep
    // this box ahead of edtKZVCfc_ctr2; swapping the two would send the bounds reversed.
    AddNumberBox(QStringLiteral("edtKZVCfc_ctr1"), QRect(1725, 2310, 1830, 555));
    AddCentredLabel(QStringLiteral("lbl15"), QStringLiteral("ao"), QRect(3750, 2310, 825, 660), 21.75);
    AddNumberBox(QStringLiteral("edtKZVCfc_ctr2"), QRect(4800, 2310, 1830, 555));
}

// Leaves the window open when the taxpayer is blank or the answer is not Yes; past that point it
// always goes on to ask for the close.
void WFRMWKP11A::EnterEvent() {
    ReadCurrentField();
    DisplayValues();
    // Trimmed first, so that a code made only of spaces counts as not informed.
    if (menuproc::RTrim(m_usrCnpj).isEmpty()) {
        kz::seams::messageBox(QStringLiteral("Contribuinte não informado!"), QString(), kz::mb::OkOnly | kz::mb::Information);
        return;
    }
    // DefaultButton2 makes No the preselected answer, so pressing Enter by habit prints nothing.
    const int answer = kz::seams::messageBox(QStringLiteral("Confirma a impressão da NF informada em diante ???"), QString(),
                                             kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2);
    if (answer != kz::mb::Yes) {
        DisplayValues();
        return;
    }
    // The range goes as it is (first above last included): the program says when it finds no form.
    CallProcedure([this] { PP_VARPUT(QStringLiteral("sysUsr"), m_usrCnpj); });
    // The program gets an empty argument list below, so the taxpayer and both bounds must be in
    // the value store before it starts.
    CallProcedure([this] { PP_VARPUTN6(QStringLiteral("sysReImp1"), number(0)); });
    CallProcedure([this] { PP_VARPUTN6(QStringLiteral("sysReImp2"), number(1)); });
    // No test for the file: a program that cannot start is told like one that failed.
    kz::ProgramRun run;
    // The lambda fills run by reference; its result is read only after CallWindow returns.
    CallWindow([&run] { run = kz::StartPrintProgram(QStringLiteral("OFRMIMP09.EXE"), {}, true); });
    if (!run.succeeded())
        kz::seams::messageBox(QStringLiteral("A impressão das mensagens de prorrogação não foi concluída."), QString(),
                              kz::mb::OkOnly | kz::mb::Exclamation);
    // Reached after a failed run too, once the message has been shown.
    AskClose();
}

KZ_REGISTER(menutargets::DeadlineNoteWindow, "WFRMWKP11A", &WFRMWKP11A::KZObjDsp);
