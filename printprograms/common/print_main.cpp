/*
 * Starts a print program: the Qt application is built and set up, the print class is registered
 * under its name, and the runtime's entry runs it. A false result goes to ExitStatus, and a
 * KzError that escapes is shown before the run returns 1.
 */
#include "printprograms/common/print_main.h"

#include "platform/qt/app_setup.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_seams.h"

#include <QApplication>

namespace kzprint {

QString uncaughtErrorText(int number, const QString& description) {
    if (number == kz::err::Database) return description;
    return QStringLiteral("Error No. %1 : %2").arg(number).arg(description);
}

void tell(const QString& text) { kz::seams::messageBox(text, QString(), kz::mb::OkOnly | kz::mb::Exclamation); }

void PacedEvents::operator()() {
    // The timer is invalid until the first call, so that one goes through; later, 10 ms elapsed
    // returns and 11 ms does not.
    if (m_last.isValid() && m_last.elapsed() <= 10) return;
    // Restarted before the events are handled, so their handling time counts towards the next 10
    // ms.
    m_last.start();
    kz::handlePendingEvents();
}

int runPrintProgram(int argc, char** argv, const PrintProgram& program) {
    QApplication app(argc, argv);
    kzplat::setupApplication(app, program.name);
    kz::seams::setProgramTitle(program.title);
    // The call by name knows the one object of the program.
    const auto run = [&program] {
        if (!program.printClass()) KZ_DISP_MOD::ExitStatus = 1;
    };
    KZ_DISP_MOD::CallableObjects::add(program.name, run);
    KZ_AXFUN::MainObjectName = program.name;
    try {
        KZ_DISP_MOD::Main(run);
    } catch (const kz::KzError& e) {
        kz::seams::messageBox(uncaughtErrorText(e.number(), e.description()), QString(),
                              kz::mb::OkOnly | kz::mb::Critical);
        return 1;
    }
    return 0;
}

}  // namespace kzprint
