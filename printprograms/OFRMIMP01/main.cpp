// Print program OFRMIMP01.
#include "printprograms/common/print_main.h"

// Hands its name and document title to the shared print-program start-up.
int main(int argc, char** argv) {
    return kzprint::runPrintProgram(argc, argv, {QStringLiteral("OFRMIMP01"), QStringLiteral("Formulários/Impressão (Modelo 1)"), [] {}});
}
