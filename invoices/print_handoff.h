#pragma once
// U23122: the invoice window's print flow, run after each commit of the window and from its
// "Relatório" button. It warns that the reserved form must be issued, asks whether to (re)print
// and whether the printer is ready, hands the invoice to the print program of the municipality's
// print model through the value store, starts that program beside this one and waits for it,
// then (unless the taker withholds the tax) makes one payment document per item that carries
// tax and shows them in the payment-document report.
//
// A print program that ended without doing all it was asked (or could not start) leaves the
// invoice without payment documents: the clerk is told and nothing is made. A missing print
// program is only told, and the documents follow. The documents of the invoice are made all
// together or none (the clerk is told why), and the report shows exactly those made.
//
// The window hands over the invoice as it holds it; the flow tells the window whether to close
// (the tax was withheld: no documents, the window closes) and refreshes it through refresh
// (the window's display of all values) when it stays open.
#include "runtime/core/kz_money.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QWidget;

// The invoice as the window holds it in memory.
struct InvoiceToPrint {
    QString mode;  // the window's mode: after a deletion ("DLT") there is nothing to print
    QString prf_cod;
    QString usr_cnpj;
    int16_t cpt_ano = 0;
    int16_t cpt_mes = 0;
    int32_t nf_ctr = 0;
    QString nf_canc;    // "NAO" unless cancelled
    QString nf_imp;     // "SIM" once printed
    QString nf_impret;  // "NAO" unless the taker withholds the tax
    std::array<kz::Money, 3> itemValue;  // nf_val1..3
    std::array<kz::Money, 3> itemRate;   // nf_aliq1..3
    std::array<kz::Money, 3> itemTax;    // each item's tax as the window computes it
};

class U23122 {
public:
    // reportStepDone and closeRequest are the window's flags: both set when the window is to
    // close after the current action. window (optional) takes the focus back after each step
    // that may have shown another window.
    U23122(const InvoiceToPrint& invoice, bool& reportStepDone, bool& closeRequest,
           const std::function<void()>& refresh = {}, QWidget* window = nullptr);

    // The print program of a print model ("OAVLIMP01.EXE" for 1); "" for a model without one.
    static QString programOfModel(int16_t model);

private:
    // Steps after the warning; false when the window is to close without a refresh.
    static bool printAndMakeDocuments(const InvoiceToPrint& invoice, bool& reportStepDone, bool& closeRequest,
                                      const std::function<void()>& takeFocusBack);
};
