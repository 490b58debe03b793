#pragma once
// Holds BMBR01WEB_MOD.
// The menu of the main program's main menu window: one popup, "Opções de Acesso", with its five
// entries; the window's key hook; the fallback for ids the window does not handle; and its
// toolbar builder, which adds no button.
#include <QString>

class KZImageList;
class KZMenuBar;
class KZToolBar;
class QToolBar;
class QWidget;

namespace BMBR01WEB_MOD {

// Sizes the menu bar object to 7 + ownEntries entries (fixed total 7), binds the window, adds
// entries 2 to 7 and redraws the menu bar.
void BuildMainMenu(KZMenuBar& menuBar, QWidget* window, int ownEntries);
// The main menu defines no shortcut keys: the id a key gives is empty, and it goes to the active
// window's KZDspMnu (which finds no command in it).
void HandleMenuKey(int key, int shift, QWidget* window, KZMenuBar*& menuBar);
// The fallback for ids the main menu window does not know: nothing happens.
void ExecuteMenuEntry(QWidget* window, KZMenuBar* menuBar, const QString& id);
// Adds no button: the window's toolbar object stays unbound.
void BuildMainToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images);

}  // namespace BMBR01WEB_MOD
