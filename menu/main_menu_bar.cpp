// Holds BMBR01WEB_MOD.
#include "menu/main_menu_bar.h"

#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_menubar.h"

#include <QApplication>

namespace BMBR01WEB_MOD {

void BuildMainMenu(KZMenuBar& menuBar, QWidget* window, int ownEntries) {
    // Room is made for the caller's own entries, but the total stays 7, so that a window numbers
    // its own from ItemTotal() + 1 without touching the ones added here.
    menuBar.ItemCount(7 + ownEntries);
    menuBar.ItemTotal(7);
    menuBar.TargetForm(window);
    // The first number is the parent: 0 puts entry 2 on the bar itself, and entries 3 to 7 hang
    // under 2. UQUORVIAWEB::MenuCommand compares the Id_ texts exactly.
    menuBar.AddMnu(0, 2, QStringLiteral("Opções de Acesso"), QStringLiteral("Id_manuteno"), true);
    menuBar.AddMnu(2, 3, QStringLiteral("Emissão de NF Avulsa"), QStringLiteral("Id_tdectrn07"));
    menuBar.AddMnu(2, 4, QStringLiteral("Consulta de NF Avulsa"), QStringLiteral("Id_tdectrn07w"));
    menuBar.AddMnu(2, 5, QStringLiteral("Impressão de Notas Fiscais"), QStringLiteral("Id_wfrmwkp04"));
    menuBar.AddMnu(2, 6, QStringLiteral("Impressão de Mensagem de Prorrogação de Entrega"), QStringLiteral("Id_wfrmwkp11a"));
    menuBar.AddMnu(2, 7, QStringLiteral("Teste de Impressão da NF"), QStringLiteral("Id_testeimpressaonf"));
    menuBar.Refresh();
}

void HandleMenuKey(int, int, QWidget*, KZMenuBar*& menuBar) {
    const QString id;  // no entry has a key
    if (id.left(2).toUpper() == QLatin1String("KZ")) {
        if (!menuBar) menuBar = KZ_AXFUN::EnsureMenuBar();
        BKZM_MOD::ExecuteStandardAction(QApplication::activeWindow(), menuBar, id);
        return;
    }
    QWidget* active = QApplication::activeWindow();
    // The cast gives null both when no window of the program is active and when the active one
    // takes no menu commands; the key is then ignored.
    if (auto* target = dynamic_cast<kz::MenuCommandTarget*>(active)) target->KZDspMnu(active, menuBar, id);
}

void ExecuteMenuEntry(QWidget*, KZMenuBar*, const QString&) {}

void BuildMainToolbar(KZToolBar&, QToolBar*, KZImageList*) {}

}  // namespace BMBR01WEB_MOD
