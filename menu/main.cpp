// The main program: the application object, then the runtime's entry with the main menu window.
#include "menu/main_menu_entry.h"
#include "platform/qt/app_setup.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_error.h"
#include "runtime/ui/wkzabout.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("UQUORVIAWEB"));
    // Objects the call by name reaches.
    WKZABOUT::Register();
    KZ_DISP_MOD::CallableObjects::add(QStringLiteral("UQUORVIAWEB"), [] { UQUORVIAWEB_Display(); });
    try {
        KZ_DISP_MOD::Main([] { UQUORVIAWEB_Display(); });
    } catch (const kz::KzError& e) {
        // Only a failure before the first window (the database library's set-up) gets here.
        std::fprintf(stderr, "UQUORVIAWEB: %s\n", e.what());
        return 1;
    }
    return 0;
}
