// Print program OFRMIMP03.
#include "printprograms/common/print_main.h"

// Passes its name and document title on to the shared print-program start-up.
int main(int argc, char** argv) {
    return kzprint::runPrintProgram(argc, argv, {QStringLiteral("OFRMIMP03"), QStringLiteral("Formulários/Impressão (Modelo 3)"), [] {}});
}
