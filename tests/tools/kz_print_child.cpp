// A print program of the system for tests that start one as a process of its own while no one is
// there to answer its message boxes: copied under a print program's name ("OFRMIMP01", with its
// INI beside it), it runs that program exactly as the program does, its exit status included,
// except that each message box is written to its standard output, one line each, and answered
// with its default button.
#include "printprograms/common/print_main.h"
#include "printprograms/form/deadline_note.h"
#include "printprograms/form/form_print.h"
#include "printprograms/invoice/invoice_print.h"
#include "runtime/core/kz_seams.h"

#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) {
        std::printf("%s\n", QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
        std::fflush(stdout);
        const int buttons = kz::mb::buttons(r.style);
        if (buttons == kz::mb::YesNo || buttons == kz::mb::YesNoCancel)
            return kz::mb::defaultButton(r.style) == 0 ? kz::mb::Yes : kz::mb::No;
        return kz::mb::Ok;
    });
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName().toUpper();
    for (int model = 1; model <= 3; ++model) {
        if (const auto& m = kzprint::invoicePrintModel(model); m.program == name)
            return kzprint::runPrintProgram(argc, argv,
                                            {m.program, m.title, [&m] { return kzprint::InvoicePrint{m}.done(); }});
        if (const auto& m = kzprint::formPrintModel(model); m.program == name)
            return kzprint::runPrintProgram(argc, argv,
                                            {m.program, m.title, [&m] { return kzprint::FormPrint{m}.done(); }});
    }
    if (name == QLatin1String("OFRMIMP09"))
        return kzprint::runPrintProgram(argc, argv, {name, kzprint::OFRMIMP09::title(),
                                                     [] { return kzprint::OFRMIMP09{}.done(); }});
    std::fprintf(stderr, "kz_print_child: copy me under a print program's name\n");
    return 2;
}
