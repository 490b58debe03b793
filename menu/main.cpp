// The main program: the application object, then the runtime's entry with the main menu window.
#include "menu/uquorviaweb_entry.h"
#include "platform/qt/app_setup.h"
#include "runtime/kz_disp_mod.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kzplat::setupApplication(app, QStringLiteral("UQUORVIAWEB"));
    KZ_DISP_MOD::Main([] { UQUORVIAWEB_Display(); });
    return 0;
}
