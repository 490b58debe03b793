// Print program OFRMIMP02: the municipality's invoice forms in print model 2.
#include "printprograms/common/print_main.h"
#include "printprograms/form/form_print.h"

int main(int argc, char** argv) {
    const auto& model = kzprint::formPrintModel(2);
    const auto print = [&model] { return kzprint::FormPrint{model}.done(); };
    return kzprint::runPrintProgram(argc, argv, {model.program, model.title, print});
}
