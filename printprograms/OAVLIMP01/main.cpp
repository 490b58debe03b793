// Print program OAVLIMP01.
#include "printprograms/common/print_main.h"

int main(int argc, char** argv) {
    return kzprint::runPrintProgram(argc, argv, QStringLiteral("OAVLIMP01"), [] {});
}
