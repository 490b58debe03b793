#include "printprograms/common/print_main.h"

#include "platform/qt/app_setup.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_locfu_mod.h"

#include <QApplication>
#include <cstdio>

namespace kzprint {

int runPrintProgram(int argc, char** argv, const QString& programName, const std::function<void()>& printJob) {
    QApplication app(argc, argv);
    kzplat::setupApplication(app, programName);
    try {
        KZ_DISP_MOD::Main([&] { kz::trap(printJob); });
    } catch (const kz::KzError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(programName), e.what());
        return 1;
    }
    return 0;
}

}  // namespace kzprint
