#pragma once
// WFRMWKP11A "Formulários/Impressão de Mensagem de Prorrogação de Entrega": starts the deadline
// note program OFRMIMP09 for a range of one taxpayer's forms. The taxpayer is typed or chosen
// among the support entities that issue service invoices; the range starts on the taxpayer's
// highest printed form. "Confirmar" asks, hands the taxpayer and the range to the program through
// the value store, starts it, waits until it has ended and closes. The range is passed as it is.
#include "forms/form_range_panel.h"

class WFRMWKP11A : public FormRangePanel {
    Q_OBJECT
public:
    static int16_t KZObjDsp(const QString& prf_cod, const QString& prf_nom);
    WFRMWKP11A();

protected:
    void EnterEvent() override;  // U11V2F2
};
