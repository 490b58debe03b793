// Holds WFRMWKP11.
#include "forms/form_reprint_panel.h"

#include "forms/form_printed_flag.h"
#include "runtime/core/kz_seams.h"
#include "searches/taxpayer_searches.h"

int16_t WFRMWKP11::KZObjDsp(const QString& prf_cod, const QString& prf_nom) {
    return Open<WFRMWKP11>(QStringLiteral("WFRMWKP11"), prf_cod, prf_nom);
}

WFRMWKP11::WFRMWKP11()
    : FormRangePanel({.name = "WFRMWKP11",
                      .caption = "Formulários/Re-Impressão",
                      .program = "WfrmWkp11",
                      .search = &WCADWKP16::KZObjDsp,
                      .printedCursor = "W00862",
                      .left = 1275,
                      .rangeCaption = "Re-Imprimir Formulário à partir do N/",
                      .rangeLabel = QRect(2520, 1980, 3330, 285)}) {
    // The only number box, hence number(0) in EnterEvent.
    AddNumberBox(QStringLiteral("edtKZVCfc_ctr"), QRect(3225, 2310, 1830, 555));
}

void WFRMWKP11::EnterEvent() {
    // number(0) returns the stored number, not the box's text, so typed digits have to be read
    // before the question and the update.
    ReadCurrentField();
    DisplayValues();
    // DefaultButton2 preselects the second button, No, so pressing Enter at the question releases
    // nothing.
    const int answer = kz::seams::messageBox(QStringLiteral("Confirma a liberação da NF informada em diante ???"), QString(),
                                             kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2);
    if (answer != kz::mb::Yes) {
        DisplayValues();
        return;
    }
    // Whatever the box holds goes: a taxpayer without forms releases nothing, 0 every form.
    CallProcedure([this] { PFRMPRC03(m_prfCod, m_usrCnpj, number(0), 99999999, QStringLiteral("NAO")); });
    // The procedure ran with its default Commit::AtEnd, so the change is already committed when
    // the notice below appears. The upper end it was given, 99999999, is the largest number a box
    // accepts.
    DisplayValues();
    kz::seams::messageBox(QStringLiteral("Os formulários foram liberados para impressão!"), QString(),
                          kz::mb::OkOnly | kz::mb::Information);
    AskClose();
}
