// Print program OAVLIMP02: one stand-alone invoice in print model 2.
#include "printprograms/common/print_main.h"
#include "printprograms/invoice/invoice_print.h"

int main(int argc, char** argv) {
    const auto& model = kzprint::invoicePrintModel(2);
    const auto print = [&model] { return kzprint::InvoicePrint{model}.done(); };
    return kzprint::runPrintProgram(argc, argv, {model.program, model.title, print});
}
