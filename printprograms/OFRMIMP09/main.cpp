// Print program OFRMIMP09.
#include "printprograms/common/print_main.h"

int main(int argc, char** argv) {
    return kzprint::runPrintProgram(argc, argv, {QStringLiteral("OFRMIMP09"), QStringLiteral("Formulários/Impressão de Mensagem p/Prazo Excedido (Modelo 1)"), [] {}});
}
