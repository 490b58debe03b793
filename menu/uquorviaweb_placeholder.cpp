// Until the main menu window is built, the program shows an empty window of its title.
#include "menu/uquorviaweb_entry.h"
#include "runtime/kz_window.h"

#include <memory>

void UQUORVIAWEB_Display() {
    auto window = std::make_unique<kz::KzWindow>();
    window->setObjectName(QStringLiteral("UQUORVIAWEB"));
    window->setWindowTitle(QStringLiteral("Quorvia WEB - Menu Principal"));
    window->resize(640, 420);
    window->displayModal();
}
