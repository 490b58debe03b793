#pragma once
// WFRMWKP11 "Formulários/Re-Impressão": releases a taxpayer's printed forms for printing again.
// The user names the taxpayer (typed, or chosen in the search of taxpayers that issue service
// invoices) and a control number; "Confirmar" asks, then sets every form of that taxpayer from
// that number on back to "not printed" and closes. The forms then show in the form printing
// window's list and go out with its next print run. Opened by the form printing window's
// "RE-Impressão".
#include "forms/form_range_panel.h"

class WFRMWKP11 : public FormRangePanel {
    Q_OBJECT
public:
    static int16_t KZObjDsp(const QString& prf_cod, const QString& prf_nom);
    WFRMWKP11();

protected:
    void EnterEvent() override;  // U11V2E2
};
