// Print program OFRMIMP09: the notes that extend the issuing deadline of a taxpayer's forms.
#include "printprograms/common/print_main.h"
#include "printprograms/form/deadline_note.h"

int main(int argc, char** argv) {
    return kzprint::runPrintProgram(argc, argv, {QStringLiteral("OFRMIMP09"), kzprint::OFRMIMP09::title(),
                                                 [] { return kzprint::OFRMIMP09{}.done(); }});
}
