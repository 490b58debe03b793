// A program that keeps its scratch database open: it creates it (in TEMP, as every program does),
// writes the file's path on its standard output and then waits in its event loop until it is
// ended from outside.
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_scratch.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
        return kz::mb::Ok;
    });
    kz_stdfu_mod::OpenScratchDatabase(1);
    std::printf("%s\n", kz_stdfu_mod::ScratchFile.Name.toLocal8Bit().constData());
    std::fflush(stdout);
    return app.exec();
}
