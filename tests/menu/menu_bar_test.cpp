// The main program's own menu: its one popup and where its entries and keys lead.
#include "menu/main_menu_bar.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_window.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

#include <QMenu>
#include <QMenuBar>

using kztest::boxes;

namespace {

// A window that records the menu ids handed to it.
class RecordingWindow : public kz::KzWindow, public kz::MenuCommandTarget {
public:
    void KZDspMnu(QWidget*, KZMenuBar*&, const QString& id) override { ids << id; }
    QStringList ids;
};

QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

TEST(MainMenu, OnePopupWithFiveEntriesWhoseIdsGoToTheWindow) {
    RecordingWindow w;
    KZMenuBar bar;
    BMBR01WEB_MOD::BuildMainMenu(bar, &w, 0);
    EXPECT_EQ(bar.ItemCount(), 7);
    EXPECT_EQ(bar.ItemTotal(), 7);
    EXPECT_EQ(captions(bar.menuBar()->actions()), QStringList{"Opções de Acesso"});
    EXPECT_EQ(captions(bar.GetHandle("Id_manuteno")->actions()),
              (QStringList{"Emissão de NF Avulsa", "Consulta de NF Avulsa", "Impressão de Notas Fiscais",
                           "Impressão de Mensagem de Prorrogação de Entrega", "Teste de Impressão da NF"}));
    EXPECT_FALSE(bar.entry(1).created);
    const QStringList ids{"Id_tdectrn07", "Id_tdectrn07w", "Id_wfrmwkp04", "Id_wfrmwkp11a", "Id_testeimpressaonf"};
    w.show();
    kztest::focus(&w);
    KZMenuBar* barPtr = &bar;
    QObject::connect(&bar, &KZMenuBar::itemClicked,
                     [&](int el) { BKZM_MOD::DispatchCommand(&w, barPtr, bar.KZMnuId(el)); });
    for (QAction* a : bar.GetHandle("Id_manuteno")->actions()) a->trigger();
    EXPECT_EQ(w.ids, ids);
    // The key hook hands the window an empty id, once per key.
    w.ids.clear();
    BMBR01WEB_MOD::HandleMenuKey(Qt::Key_A, 0, &w, barPtr);
    EXPECT_EQ(w.ids, QStringList{""});
    BMBR01WEB_MOD::ExecuteMenuEntry(&w, barPtr, "Id_tdectrn07w");  // the fallback: nothing
    EXPECT_TRUE(boxes().boxes().empty());
}

}  // namespace
