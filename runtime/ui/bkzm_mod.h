#pragma once
// The standard menu (file, edit, view, actions, window and help), the standard toolbar (cut,
// copy, paste, refresh, help) and the routine that carries out their commands on the active
// window.
#include <QString>
#include <cstdint>
#include <utility>

class KZImageList;
class KZMenuBar;
class KZToolBar;
class QBoxLayout;
class QStatusBar;
class QToolBar;
class QWidget;

namespace kz {

// A window that answers the standard navigation commands: index 0 previous, 1 next, 2 first,
// 3 last, 4 refresh, 5 select, 6 delete, 7 Enter; each window decides what an index does.
class MoveMenuTarget {
public:
    virtual ~MoveMenuTarget() = default;
    virtual void KZMoveMnu(int16_t index) = 0;
};

// A window with menu commands of its own. It may hand back another menu bar object.
class MenuCommandTarget {
public:
    virtual ~MenuCommandTarget() = default;
    virtual void KZDspMnu(QWidget* window, KZMenuBar*& menuBar, const QString& id) = 0;
};

// The error a command raises when the window does not have the method it needs.
constexpr int NotSupported = 438;

}  // namespace kz

namespace BKZM_MOD {

// Sizes the menu bar object to 32 + ownEntries entries (fixed total 32), binds the window and
// adds the standard entries 1 to 31; the window's own entries follow from 33.
void BuildStandardMenu(KZMenuBar& menuBar, QWidget* window, int ownEntries);

// Binds the toolbar control and its image list and adds the standard buttons.
void BuildStandardToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images);

// The bars of a window laid out in a column (menu bar, toolbar, the form, status bar). The
// toolbar control "kztbr" goes first in the column, hidden until the "Barra de Ferramentas"
// command shows it; the status bar "KzStatusBar" goes last. The standard commands find both by
// these names.
QToolBar* AddToolbarControl(QWidget* window, QBoxLayout* layout);
QStatusBar* AddStatusBarControl(QWidget* window, QBoxLayout* layout);
// Sunken panels "KzPanel1".."KzPanel<count>" of equal share across a status bar.
void AddStatusPanels(QStatusBar* bar, int count);

// Carries out a standard command on the active window. The navigation commands raise error 438
// when the active window is no MoveMenuTarget.
void ExecuteStandardAction(QWidget* window, KZMenuBar* menuBar, const QString& id);

// The key hook of the standard menu, called from every window's key-down handler: no standard
// command has a key of its own, so it does nothing.
void HandleMenuKey(int key, int shift, QWidget* window, KZMenuBar* menuBar);

// "Não disponível".
void ShowNotAvailable();

// Calls the object registered under name in a registry of objects reached by name
// (kz::NamedRegistry) and returns true; a name nobody registered shows "Não disponível" and
// returns false, so the caller goes on.
template <typename Registry, typename... Args>
bool CallByName(const QString& name, Args&&... args) {
    const auto* fn = Registry::find(name);
    if (!fn) {
        ShowNotAvailable();
        return false;
    }
    (*fn)(std::forward<Args>(args)...);
    return true;
}

// The click of a menu entry or toolbar button of a window: an id beginning "KZ" (in any case)
// goes to the standard commands, any other to the target window's KZDspMnu, under the target
// window's trap. A window without the method needed shows the not-available notice; any other
// error goes to the object error handler (a database failure ends the program).
void DispatchCommand(QWidget* target, KZMenuBar*& menuBar, const QString& id);

}  // namespace BKZM_MOD
