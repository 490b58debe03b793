// Print program OFRMIMP02.
#include "printprograms/common/print_main.h"

int main(int argc, char** argv) {
    return kzprint::runPrintProgram(argc, argv, {QStringLiteral("OFRMIMP02"), QStringLiteral("Formulários/Impressão (Modelo 2)"), [] {}});
}
