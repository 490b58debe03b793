#include "printprograms/common/print_main.h"

#include "platform/qt/app_setup.h"
#include "runtime/kz_disp_mod.h"
#include "runtime/kz_locfu_mod.h"

#include <QApplication>

namespace kzprint {

int runPrintProgram(int argc, char** argv, const QString& programName, const std::function<void()>& printJob) {
    QApplication app(argc, argv);
    kzplat::setupApplication(app, programName);
    KZ_DISP_MOD::Main([&] { kz::trap(printJob); });
    return 0;
}

}  // namespace kzprint
