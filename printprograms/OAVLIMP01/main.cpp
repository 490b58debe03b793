// Print program OAVLIMP01: one stand-alone invoice in print model 1.
#include "printprograms/common/print_main.h"
#include "printprograms/invoice/invoice_print.h"

int main(int argc, char** argv) {
    const auto& model = kzprint::invoicePrintModel(1);
    const auto print = [&model] { return kzprint::InvoicePrint{model}.done(); };
    return kzprint::runPrintProgram(argc, argv, {model.program, model.title, print});
}
