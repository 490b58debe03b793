/*
 * Builds the standard menu, toolbar and status bar of a window and carries out the commands they
 * send. A click enters at DispatchCommand, which sends ids beginning with "KZ" to
 * ExecuteStandardAction and others to the target window's own KZDspMnu. ExecuteStandardAction
 * tries the navigation table first and then compares the remaining ids one by one. The parts are
 * tied together by plain strings: a command id must match in the menu table, the toolbar and the
 * comparisons, and the bars' object names must match those toggleBar looks up.
 */
#include "runtime/ui/bkzm_mod.h"

#include "runtime/core/kz_error.h"
#include "runtime/core/kz_seams.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_mainform.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_window.h"
#include "runtime/ui/wkzabout.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

namespace BKZM_MOD {

namespace {

struct MenuEntry {
    // Number of the entry this one hangs under, counted from 1 by place in the table; 0 puts it on
    // the bar itself. "&Recortar" has 4 because "&Editar" is the fourth row. A row inserted in the
    // middle shifts the ones after it, so the parent numbers must be changed with it.
    int parent;
    // Held as UTF-8 because of the accented letters, and read with fromUtf8; "&" marks the access
    // key.
    const char* caption;
    // Not unique: the separators share "Kz_sep".
    const char* id;
    bool popup;
    bool separator;
    // The state at the start. The status bar's entry is checked and the toolbar's is not, as
    // AddToolbarControl hides its bar.
    bool checked;
    // Null when the entry has no shortcut, so it must be tested before it is turned into a
    // QString.
    const char* shortcut;
};

// Entries 1 to 31 of the standard menu, in entry order.
const MenuEntry standardMenu[] = {
    {0, "&Arquivo", "Kz_file", true, false, false, nullptr},
    {1, "F&echar", "Kz_close", false, false, false, nullptr},
    {1, "&Sair", "Kz_exit", false, false, false, nullptr},
    {0, "&Editar", "Kz_edit", true, false, false, nullptr},
    {4, "&Recortar", "Kz_cut", false, false, false, "Ctrl+X"},
    {4, "&Copiar", "Kz_copy", false, false, false, "Ctrl+C"},
    {4, "Co&lar", "Kz_paste", false, false, false, "Ctrl+V"},
    {4, "&Apagar", "Kz_delete", false, false, false, nullptr},
    {4, "-", "Kz_sep", false, true, false, nullptr},
    {4, "Selecionar &Tudo", "Kz_selectall", false, false, false, nullptr},
    {0, "&Visualizar", "Kz_view", true, false, false, nullptr},
    {0, "Açõe&s", "Kz_actions", true, false, false, nullptr},
    {11, "&Anterior", "Kz_prev", false, false, false, nullptr},
    {11, "A&vancar", "Kz_next", false, false, false, nullptr},
    {11, "&Primeiro", "Kz_first", false, false, false, nullptr},
    {11, "&Último", "Kz_last", false, false, false, nullptr},
    {11, "-", "Kz_sep", false, true, false, nullptr},
    {11, "Barra de Ferramentas", "Kz_toolbar", false, false, false, nullptr},
    {11, "Barra de Status", "Kz_statusbar", false, false, true, nullptr},
    {12, "Confir&ma", "Kz_confirm", false, false, false, nullptr},
    {12, "Selecionar", "Kz_select", false, false, false, nullptr},
    {12, "Renovar", "Kz_refresh", false, false, false, nullptr},
    {12, "Eliminar Registro", "Kz_delrec", false, false, false, nullptr},
    {0, "&Janela", "Kz_window", true, false, false, nullptr},
    {24, "&Cascata", "Kz_cascade", false, false, false, nullptr},
    {24, "Organizar &Ícones", "Kz_arrange", false, false, false, nullptr},
    {0, "Aj&uda", "Kz_help", true, false, false, nullptr},
    {27, "&Conteúdo", "Kz_index", false, false, false, nullptr},
    {27, "&Procurar ...", "Kz_search", false, false, false, nullptr},
    {27, "-", "Kz_sep", false, true, false, nullptr},
    {27, "&Sobre", "Kz_about", false, false, false, nullptr},
};

// The navigation commands and the index each sends to the active window.
const struct {
    // Must equal the id in standardMenu exactly, since the search compares case as well.
    const char* id;
    int16_t index;
} moveCommands[] = {
    {"Kz_prev", 0}, {"Kz_next", 1}, {"Kz_first", 2}, {"Kz_last", 3},
    {"Kz_refresh", 4}, {"Kz_select", 5}, {"Kz_delrec", 6}, {"Kz_confirm", 7},
};

// The clipboard commands on the active window's text box; any other control: nothing.
void textBoxCommand(const QString& id) {
    QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    // Focus may be missing or lie in another top-level window; the command then does nothing.
    if (!active || !focus || focus->window() != active) return;
    if (auto* e = qobject_cast<QLineEdit*>(focus)) {
        if (id == QLatin1String("Kz_cut")) e->cut();
        else if (id == QLatin1String("Kz_copy")) e->copy();
        else if (id == QLatin1String("Kz_paste")) e->paste();
        else if (id == QLatin1String("Kz_delete")) {
            // Inserting an empty text replaces the selection with nothing. Without a selection
            // nothing is deleted, unlike the Del key, which would take the next character.
            if (e->hasSelectedText()) e->insert(QString());
        } else if (id == QLatin1String("Kz_selectall")) e->selectAll();
        return;
    }
    // QPlainTextEdit and QTextEdit have these methods under the same names but no common base
    // class that declares them, hence a generic lambda.
    auto apply = [&id](auto* edit) {
        if (id == QLatin1String("Kz_cut")) edit->cut();
        else if (id == QLatin1String("Kz_copy")) edit->copy();
        else if (id == QLatin1String("Kz_paste")) edit->paste();
        else if (id == QLatin1String("Kz_delete")) {
            // textCursor() returns a copy, so the cursor is handed back after the removal to
            // become the widget's own.
            QTextCursor c = edit->textCursor();
            c.removeSelectedText();
            edit->setTextCursor(c);
        } else if (id == QLatin1String("Kz_selectall")) edit->selectAll();
    };
    if (auto* p = qobject_cast<QPlainTextEdit*>(focus)) apply(p);
    else if (auto* t = qobject_cast<QTextEdit*>(focus)) apply(t);
}

void pressF1() {
    QWidget* active = QApplication::activeWindow();
    if (!active) return;
    // The focused control gets the key first, as with a real key press; Qt passes a key event that
    // a widget ignores on to its parent.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : active;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers before it returns, so the events can live on the stack.
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// Shows or hides a bar of the active window, resizing the window for it, and keeps the entry's
// check mark in step.
template <typename Bar>
void toggleBar(const QString& name, const QString& entry, KZMenuBar* menuBar, void (*resize)(bool, QWidget*)) {
    QWidget* active = QApplication::activeWindow();
    if (!active) return;
    auto* bar = active->findChild<Bar*>(name);
    // A window without this bar is left as it is, and so is the entry's check mark.
    if (!bar) return;
    // isHidden() reads the bar's own state; isVisible() would also be false when only a parent is
    // hidden.
    const bool show = bar->isHidden();
    resize(show, active);
    bar->setVisible(show);
    if (menuBar) menuBar->Check(entry, show);
}

}  // namespace

void BuildStandardMenu(KZMenuBar& menuBar, QWidget* window, int ownEntries) {
    menuBar.ItemCount(32 + ownEntries);
    menuBar.ItemTotal(32);
    menuBar.TargetForm(window);
    // Counting in table order is what makes the parent numbers in standardMenu right. The 31 rows
    // leave 32 unused; with ownEntries 5 the window may fill 33 to 37.
    int k = 1;
    for (const MenuEntry& e : standardMenu) {
        menuBar.AddMnu(e.parent, k++, QString::fromUtf8(e.caption), QString::fromLatin1(e.id), e.popup, true, true,
                       e.checked, e.separator, e.shortcut ? QString::fromLatin1(e.shortcut) : QString());
    }
}

void BuildStandardToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images) {
    toolbar.TBar(control);
    toolbar.IList(images);
    toolbar.ItemCount(9);
    // The buttons carry the menu's ids, so "Kz_cut" from either place ends in the same branch of
    // ExecuteStandardAction.
    toolbar.AddBtn(1, QStringLiteral("Kz_cut"), QStringLiteral("&Recortar"), QStringLiteral("Cut.bmp"));
    toolbar.AddBtn(2, QStringLiteral("Kz_copy"), QStringLiteral("&Copiar"), QStringLiteral("Copy.bmp"));
    toolbar.AddBtn(3, QStringLiteral("Kz_paste"), QStringLiteral("Co&lar"), QStringLiteral("Paste.bmp"));
    toolbar.AddBtn(4, QString(), QString(), QString(), true);
    toolbar.AddBtn(5, QStringLiteral("Kz_refresh"), QStringLiteral("Renovar"), QStringLiteral("Paint.bmp"));
    toolbar.AddBtn(6, QString(), QString(), QString(), true);
    toolbar.AddBtn(7, QStringLiteral("Kz_help"), QStringLiteral("Aj&uda"), QStringLiteral("Help.bmp"));
    toolbar.ChangeToolbar();
    toolbar.Refresh();
}

QToolBar* AddToolbarControl(QWidget* window, QBoxLayout* layout) {
    // A kept bar is reused when there is one. Giving it the window as parent makes the window its
    // owner, as it is for a new bar.
    QToolBar* bar = kzTakeKeptToolBar();
    if (bar) bar->setParent(window);
    else bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("kztbr"));
    // An explicit hide() is needed: Qt shows a child along with its window unless it was hidden on
    // purpose. It also makes the first toggleBar call show the bar.
    bar->hide();
    layout->insertWidget(0, bar);
    return bar;
}

QStatusBar* AddStatusBarControl(QWidget* window, QBoxLayout* layout) {
    auto* bar = new QStatusBar(window);
    bar->setObjectName(QStringLiteral("KzStatusBar"));
    bar->setSizeGripEnabled(false);
    // Appended at the end, so the form must already be in the layout for the status bar to come
    // below it.
    layout->addWidget(bar);
    return bar;
}

void AddStatusPanels(QStatusBar* bar, int count) {
    // A second call on the same bar would start again at "KzPanel1" and repeat the names. The bar
    // owns the labels.
    for (int i = 1; i <= count; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("KzPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(panel, 1);
    }
}

// The window passed in is not used: commands act on whatever window is active when they run.
void ExecuteStandardAction(QWidget*, KZMenuBar* menuBar, const QString& id) {
    for (const auto& m : moveCommands) {
        if (id != QLatin1String(m.id)) continue;
        // A dynamic_cast of null gives null, so having no active window raises the same 438 as an
        // active window of the wrong kind.
        auto* target = dynamic_cast<kz::MoveMenuTarget*>(QApplication::activeWindow());
        if (!target) kz::raiseError(kz::NotSupported, QStringLiteral("Object doesn't support this property or method"));
        target->KZMoveMnu(m.index);
        return;
    }
    if (id == QLatin1String("Kz_exit")) {
        // Unloading asks the window first, so a busy window can refuse as it does for its close box.
        if (QWidget* active = QApplication::activeWindow()) active->close();
    } else if (id == QLatin1String("Kz_close")) {
        MainForm* f = MainForm::instance(false);
        // Closes the active child window inside the main form, whereas "Kz_exit" closes the active
        // top-level window. close() asks the child first, so it can refuse.
        if (f && f->workspace()->activeSubWindow()) f->workspace()->activeSubWindow()->close();
    } else if (id == QLatin1String("Kz_cut") || id == QLatin1String("Kz_copy") || id == QLatin1String("Kz_paste") ||
               id == QLatin1String("Kz_delete") || id == QLatin1String("Kz_selectall")) {
        textBoxCommand(id);
    } else if (id == QLatin1String("Kz_toolbar")) {
        // The id doubles as the name of the menu entry whose check mark toggleBar sets.
        toggleBar<QToolBar>(QStringLiteral("kztbr"), id, menuBar, &KZ_AXFUN::ResizeForToolbar);
    } else if (id == QLatin1String("Kz_statusbar")) {
        toggleBar<QStatusBar>(QStringLiteral("KzStatusBar"), id, menuBar, &KZ_AXFUN::ResizeForStatusBar);
    } else if (id == QLatin1String("Kz_index") || id == QLatin1String("Kz_search")) {
        pressF1();
    } else if (id == QLatin1String("Kz_about")) {
        WKZABOUT::KZObjDsp();
    }
    // "Kz_open", "Kz_cascade", "Kz_arrange", the popups' ids, "Kz_help" and "Kz_sep": nothing.
}

void HandleMenuKey(int, int, QWidget*, KZMenuBar*) {}

void ShowNotAvailable() { kz::seams::messageBox(QStringLiteral("Não disponível"), QString(), kz::mb::OkOnly); }

// menuBar is a reference to the caller's pointer, because both branches may put another object
// into it.
void DispatchCommand(QWidget* target, KZMenuBar*& menuBar, const QString& id) {
    // A command is an entry point of the window it reaches: it runs under that window's trap,
    // where 438 is the not-available notice and every other error the object error handler's.
    kz::KzWindow::runTrappedIn(target, [&] {
        // A window's own ids must not begin with "kz" in any case, or they would never reach its
        // KZDspMnu.
        if (id.left(2).toUpper() == QLatin1String("KZ")) {
            // toggleBar needs a menu bar for the check mark, so one is fetched when the caller has
            // none, and the caller keeps it.
            if (!menuBar) menuBar = KZ_AXFUN::EnsureMenuBar();
            ExecuteStandardAction(target, menuBar, id);
        } else {
            // MenuCommandTarget is no base of QWidget; the cast crosses over at run time and
            // succeeds only for a window class that derives from both.
            auto* window = dynamic_cast<kz::MenuCommandTarget*>(target);
            if (!window) kz::raiseError(kz::NotSupported, QStringLiteral("Object doesn't support this property or method"));
            window->KZDspMnu(target, menuBar, id);
        }
    });
}

}  // namespace BKZM_MOD
