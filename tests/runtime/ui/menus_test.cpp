// Menus and toolbars: the menu bar class, the standard menu and toolbar and their commands, the
// frame window and the About window.
#include "runtime/ui/bkzm_mod.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_mainform.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_window.h"
#include "runtime/ui/wkzabout.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

#include <QClipboard>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

using kztest::boxes;

namespace {

// A window with the two command methods, recording what reaches them.
class CommandWindow : public kz::KzWindow, public kz::MoveMenuTarget, public kz::MenuCommandTarget {
public:
    // The toolbar starts hidden and is a child outside the layout, while the status bar is shown
    // and laid out. The tests on check marks and window height start from exactly this state.
    CommandWindow() {
        setObjectName("WCMD");
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        toolbar = new QToolBar(this);
        toolbar->setObjectName("kztbr");
        toolbar->addAction("x");
        toolbar->hide();
        status = new QStatusBar(this);
        status->setObjectName("KzStatusBar");
        layout->addWidget(status);
        resize(300, 200);
    }
    void KZMoveMnu(int16_t index) override { moves << index; }
    // Only the id is recorded; the menu bar reference stays untouched, so whatever a test finds in
    // its pointer afterwards was put there by the dispatcher.
    void KZDspMnu(QWidget*, KZMenuBar*&, const QString& id) override { ids << id; }
    // The base class is not called, so a key that reaches the window is recorded and goes no
    // further.
    void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
    QList<int> moves;
    QStringList ids;
    QList<int> keys;
    QLineEdit* edit;
    QToolBar* toolbar;
    QStatusBar* status;
};

// A window without them.
class PlainWindow : public kz::KzWindow {};

// Commands act on the active window, so a test calls this before it dispatches one. The window is
// shown first because a hidden widget cannot hold the focus.
void activate(QWidget* w) {
    w->show();
    kztest::focus(w);
}

// Captions come in bar order with their "&" marks kept, so the expected lists pin the access keys
// too. The bar must not be null.
QStringList topCaptions(QMenuBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions()) out << a->text();
    return out;
}

// A separator is given as "-" whatever text it carries, so this list cannot tell whether a
// separator's own text is empty; that has to be checked on the action itself.
QStringList itemCaptions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

TEST(MenuBar, StandardMenuEntriesCaptionsAndElements) {
    CommandWindow w;
    KZMenuBar bar;
    BKZM_MOD::BuildStandardMenu(bar, &w, 2);
    // The 2 passed above asks for room for two entries of the window's own: 32 + 2 = 34. ItemTotal
    // leaves that room out.
    EXPECT_EQ(bar.ItemCount(), 34);
    EXPECT_EQ(bar.ItemTotal(), 32);
    EXPECT_EQ(topCaptions(bar.menuBar()),
              (QStringList{"&Arquivo", "&Editar", "&Visualizar", "Açõe&s", "&Janela", "Aj&uda"}));
    EXPECT_EQ(itemCaptions(bar.GetHandle("Kz_edit")),
              (QStringList{"&Recortar\tCtrl+X", "&Copiar\tCtrl+C", "Co&lar\tCtrl+V", "&Apagar", "-", "Selecionar &Tudo"}));
    EXPECT_EQ(itemCaptions(bar.GetHandle("Kz_view")),
              (QStringList{"&Anterior", "A&vancar", "&Primeiro", "&Último", "-", "Barra de Ferramentas", "Barra de Status"}));
    // A separator is a line only: no text is drawn beside it.
    for (QMenu* popup : bar.menuBar()->findChildren<QMenu*>())
        for (QAction* a : popup->actions())
            if (a->isSeparator()) {
                EXPECT_EQ(a->text(), QString()) << popup->title().toStdString();
            }
    // The window has not been shown, so isVisible() would be false for both bars. The expected
    // marks agree with isHidden() instead: the status bar is not hidden, the toolbar is.
    EXPECT_TRUE(bar.action("Kz_statusbar")->isChecked());
    EXPECT_FALSE(bar.action("Kz_toolbar")->isChecked());
    EXPECT_TRUE(bar.action("Kz_cut")->shortcut().isEmpty());  // the shortcut text binds no key
    // "Kz_exit" is a plain item and opens no popup, so it has no handle, unlike "Kz_edit" above.
    // GetLevel gives the element number, and 0 for an unknown id; entries count from 1, so 0
    // cannot be mistaken for one.
    EXPECT_EQ(bar.GetHandle("Kz_exit"), nullptr);
    EXPECT_EQ(bar.GetLevel("Kz_about"), 31);
    EXPECT_EQ(bar.GetLevel("nothing"), 0);

    // Clicks come back as element numbers; the element of "&Sair" gives "Kz_exit".
    int clicked = -1;
    QObject::connect(&bar, &KZMenuBar::itemClicked, [&](int el) { clicked = el; });
    bar.action("Kz_exit")->trigger();
    EXPECT_EQ(bar.KZMnuId(clicked), "Kz_exit");
    EXPECT_EQ(bar.KZMnuId(999), "");
    // A click does not toggle a check mark; only the program does.
    bar.action("Kz_statusbar")->trigger();
    // Qt's trigger() flips a checkable action by itself, so the mark is still on here only if that
    // flip is prevented or undone.
    EXPECT_TRUE(bar.action("Kz_statusbar")->isChecked());

    // The window's own entries follow 32; adding one twice creates it once.
    bar.AddMnu(12, 33, "Mine", "Id_mine");
    bar.AddMnu(12, 33, "Mine again", "Id_mine2");
    bar.AddMnu(12, 34, "Other", "Id_other");
    // Element 12 is the "Kz_actions" popup: its four standard entries plus 33 and 34 make six. The
    // second call for 33 is dropped whole, and the entry keeps the caption of the first.
    EXPECT_EQ(bar.GetHandle("Kz_actions")->actions().size(), 6);
    EXPECT_EQ(bar.entry(33).caption, "Mine");
    bar.ClearOptions();
    // Only the window's own entries go: six falls back to four. The loop below ends at 31 because
    // standard entry 32 is never filled.
    EXPECT_EQ(bar.GetHandle("Kz_actions")->actions().size(), 4);
    for (int k = 1; k <= 31; ++k) EXPECT_TRUE(bar.entry(k).created) << k;
    EXPECT_FALSE(bar.entry(33).created);
    // A new own entry takes the freed element again and maps back to its id.
    bar.AddMnu(12, 33, "New", "Id_new");
    // Reset first, so that a click that sends no signal cannot hide behind a number left from an
    // earlier one.
    clicked = -1;
    bar.action("Id_new")->trigger();
    EXPECT_EQ(bar.KZMnuId(clicked), "Id_new");

    bar.ClearMenu();
    // The bar is looked up through the window, since the menu object has let go of it. The
    // QMenuBar itself must still be there as an empty child, because topCaptions reads through the
    // pointer.
    EXPECT_TRUE(topCaptions(w.findChild<QMenuBar*>()).isEmpty());
    EXPECT_FALSE(bar.isTargeted());
}

// A saved state holds each entry's enabled flag, caption and check mark under a name. The test
// changes one of each after saving "one" and expects loading to bring all three back.
TEST(MenuBar, EnableCaptionAndSavedStates) {
    CommandWindow w;
    KZMenuBar bar;
    BKZM_MOD::BuildStandardMenu(bar, &w, 0);
    bar.Enable("Kz_delrec", false);
    bar.SetCaption("Kz_select", "Escolher");
    bar.SaveStatus("one");
    bar.Enable("Kz_delrec", true);
    bar.SetCaption("Kz_select", "Selecionar");
    bar.Check("Kz_toolbar", true);
    bar.LoadStatus("one");
    EXPECT_FALSE(bar.action("Kz_delrec")->isEnabled());
    EXPECT_EQ(bar.action("Kz_select")->text(), "Escolher");
    EXPECT_FALSE(bar.action("Kz_toolbar")->isChecked());
    EXPECT_TRUE(boxes().boxes().empty());
    bar.SaveStatus("");  // ignored
    // A name that was never saved changes nothing and shows no box, unlike a snapshot whose ids do
    // not match.
    bar.LoadStatus("unknown");
    EXPECT_TRUE(boxes().boxes().empty());

    // A snapshot of another menu does not match entry for entry: each entry whose id differs is
    // reported and passed over (entries 1 to 31; the never-filled entry 32 matches the blank).
    KZMenuBar other;
    other.ItemCount(2);
    // Entry 1 has parent 0 and stands on the bar itself; entry 2 names entry 1 as its parent and
    // hangs beneath it.
    other.TargetForm(&w);
    other.AddMnu(0, 1, "A", "Id_a", true);
    other.AddMnu(1, 2, "B", "Id_b");
    other.SaveStatus("two");
    bar.LoadStatus("two");
    EXPECT_EQ(boxes().texts(), QStringList(31, "Menu Bar exception: No matching data"));
    // Entries passed over keep what they had, here the caption that loading "one" restored.
    EXPECT_EQ(bar.action("Kz_select")->text(), "Escolher");
}

// Only Cut.bmp is written to the folder, so the same build meets both a picture that exists and
// pictures that are missing.
TEST(ToolBar, StandardButtonsGripsAndPictures) {
    QTemporaryDir pics;
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pics.path() + "/Cut.bmp", "BMP"));
    // GraphPath is shared by the whole program, so it is kept here and put back at the end for the
    // tests that follow.
    const QString savedPath = kz_stdfu_mod::GraphPath;
    kz_stdfu_mod::GraphPath = pics.path() + "/";

    CommandWindow w;
    KZToolBar tb;
    KZImageList images;
    BKZM_MOD::BuildStandardToolbar(tb, w.toolbar, &images);
    QStringList keys;
    for (QAction* a : w.toolbar->actions()) keys << (a->isSeparator() ? "|" : a->objectName());
    EXPECT_EQ(keys, (QStringList{"kzgrip0", "kzgrip1", "kzgrip2", "Kz_cut", "Kz_copy", "Kz_paste", "|", "Kz_refresh", "|", "Kz_help"}));
    EXPECT_EQ(tb.button("Kz_paste")->toolTip(), "Co&lar");
    EXPECT_FALSE(tb.button("Kz_cut")->icon().isNull());   // found under the picture folder
    EXPECT_TRUE(tb.button("Kz_copy")->icon().isNull());   // missing: no picture, no error
    EXPECT_EQ(w.toolbar->widgetForAction(w.toolbar->actions()[0])->width(), 3);
    tb.Enabled("Kz_refresh", false);
    EXPECT_FALSE(tb.button("Kz_refresh")->isEnabled());
    QString clicked;
    // The toolbar reports a click by the button's key, where the menu bar gives an element number
    // that must first be turned into an id.
    QObject::connect(&tb, &KZToolBar::buttonClicked, [&](const QString& k) { clicked = k; });
    tb.button("Kz_help")->trigger();
    EXPECT_EQ(clicked, "Kz_help");

    // On a multiple-document frame the grips are wider.
    MainForm* frame = MainForm::instance();
    KZToolBar frameBar;
    frameBar.TBar(frame->toolbar());
    // No button has been added to this bar, so its first action is a grip. The frame is shared
    // between tests, which is why its toolbar is emptied again below.
    frameBar.ItemCount(9);
    EXPECT_EQ(frame->toolbar()->widgetForAction(frame->toolbar()->actions()[0])->width(), 45);
    frameBar.ClearToolBar();
    EXPECT_TRUE(frame->toolbar()->actions().isEmpty());
    kz_stdfu_mod::GraphPath = savedPath;
}

// Each window lays the same pictures at each loading: a file is decoded once and its icon shared,
// but a file changed, removed or broken since is seen as it is now.
TEST(ToolBar, PicturesAreSharedUntilTheirFileChanges) {
    QTemporaryDir pics;
    const QString cut = pics.path() + "/Cut.bmp";
    // Writes a square of one colour over Cut.bmp. A failed ASSERT_TRUE leaves only this lambda,
    // not the test, and it compiles here because the lambda returns nothing.
    const auto save = [&](int side, Qt::GlobalColor colour) {
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(cut, "BMP"));
    };
    save(16, Qt::red);
    const QString savedPath = kz_stdfu_mod::GraphPath;
    kz_stdfu_mod::GraphPath = pics.path() + "/";
    // The window, toolbar and image list die at the end of each call and only the icon survives. A
    // picture shared between two calls must therefore be held somewhere outside these objects.
    const auto build = [] {
        CommandWindow w;
        KZToolBar tb;
        KZImageList images;
        BKZM_MOD::BuildStandardToolbar(tb, w.toolbar, &images);
        return tb.button("Kz_cut")->icon();
    };
    // Reads the centre of a 16 by 16 rendering. The pictures are of one colour, so scaling the 32
    // pixel one down does not alter the result.
    const auto colour = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); };

    const QIcon first = build();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(colour(first), QColor(Qt::red));
    // Copies of one QIcon share a cache key, while icons made separately have different ones, so
    // equal keys show that the file was not made into a new icon.
    EXPECT_EQ(build().cacheKey(), first.cacheKey());  // the same decoded picture

    // Side 32 in place of 16 also makes the file longer, so the change shows in its size even if
    // both writes carry the same file time.
    save(32, Qt::blue);  // another picture in the same place
    const QIcon changed = build();
    ASSERT_FALSE(changed.isNull());
    EXPECT_EQ(colour(changed), QColor(Qt::blue));

    QFile broken(cut);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    // Closing writes out what QFile still buffers; the build below must find the text on disk.
    broken.close();
    EXPECT_TRUE(build().isNull());

    ASSERT_TRUE(QFile::remove(cut));
    EXPECT_TRUE(build().isNull());
    save(16, Qt::green);  // back again
    // The failed lookup before this must not stick: once the file is back, the next build has to
    // read it.
    EXPECT_EQ(colour(build()), QColor(Qt::green));
    kz_stdfu_mod::GraphPath = savedPath;
}

TEST(StandardActions, NavigationIdsReachTheActiveWindow) {
    CommandWindow w;
    activate(&w);
    // The pointer is passed by reference and starts null, so the dispatcher can fill it in.
    KZMenuBar* bar = nullptr;
    const QStringList ids{"Kz_prev", "Kz_next", "Kz_first", "Kz_last", "Kz_refresh", "Kz_select", "Kz_delrec", "Kz_confirm"};
    for (const QString& id : ids) BKZM_MOD::DispatchCommand(&w, bar, id);
    // The number each id sends is its place in the list above, from 0 for "Kz_prev" to 7 for
    // "Kz_confirm".
    EXPECT_EQ(w.moves, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_NE(bar, nullptr);  // the shared menu bar, made on first use
    // "KZ" in any case goes to the standard commands, which compare ids exactly; other ids go to
    // the window's own dispatcher.
    BKZM_MOD::DispatchCommand(&w, bar, "kz_next");
    // The count is still the eight moves of the loop: "kz_next" is taken as a standard command,
    // matches none of them exactly, and is not handed on to the window either.
    EXPECT_EQ(w.moves.size(), 8);
    EXPECT_TRUE(w.ids.isEmpty());
    BKZM_MOD::DispatchCommand(&w, bar, "Id_tdectrn07");
    EXPECT_EQ(w.ids, QStringList{"Id_tdectrn07"});
    // Ids without an action do nothing; "Kz_index" presses F1 in the window.
    for (const char* id : {"Kz_help", "Kz_sep", "Kz_file", "Kz_cascade", "Kz_arrange", "Kz_open", "Kz_close"})
        BKZM_MOD::DispatchCommand(&w, bar, id);
    EXPECT_TRUE(w.keys.isEmpty());
    // The focus goes to the window itself, not to its text box, so that the F1 press arrives in
    // keyPressEvent and is recorded.
    kztest::focus(&w);
    w.setFocus();
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_index");
    EXPECT_EQ(w.keys, QList<int>{Qt::Key_F1});
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST(StandardActions, AWindowWithoutTheMethodIsNotAvailable) {
    PlainWindow w;
    activate(&w);
    KZMenuBar* bar = nullptr;
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_next");
    BKZM_MOD::DispatchCommand(&w, bar, "Id_anything");
    // One box for each missing interface: "Kz_next" needs MoveMenuTarget and "Id_anything" needs
    // MenuCommandTarget, and PlainWindow has neither.
    ASSERT_EQ(boxes().boxes().size(), 2u);
    EXPECT_EQ(boxes().last().text, "Não disponível");
    EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
    EXPECT_TRUE(boxes().last().title.isEmpty());
}

TEST(StandardActions, ClipboardCommandsWorkOnTheActiveTextBoxOnly) {
    CommandWindow w;
    activate(&w);
    KZMenuBar* bar = nullptr;
    w.edit->setText("hello world");
    kztest::focus(w.edit);
    // setSelection takes a start and a length: 6 and 5 pick "world" out of "hello world". Further
    // down, 0 and 6 take "HELLO " with its space, which leaves "world".
    w.edit->setSelection(6, 5);
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "world");
    w.edit->setSelection(0, 5);
    QGuiApplication::clipboard()->setText("HELLO");
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_paste");
    EXPECT_EQ(w.edit->text(), "HELLO world");
    w.edit->setSelection(0, 6);
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_cut");
    EXPECT_EQ(w.edit->text(), "world");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "HELLO ");
    // Moving the cursor drops the selection and leaves it before the "w". The Delete key would
    // remove that letter there; the command must not.
    w.edit->setCursorPosition(0);
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_delete");  // nothing selected: nothing deleted
    EXPECT_EQ(w.edit->text(), "world");
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_selectall");
    EXPECT_EQ(w.edit->selectedText(), "world");
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_delete");
    EXPECT_EQ(w.edit->text(), "");

    // With a grid active, paste does nothing.
    auto* grid = new kz::KzDataGrid(&w);
    w.layout()->addWidget(grid);
    kztest::settle();
    // The clipboard still holds "HELLO " from the cut, so a paste that wrongly reached the text
    // box would change "keep".
    w.edit->setText("keep");
    kztest::focus(grid);
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_paste");
    EXPECT_EQ(w.edit->text(), "keep");
}

TEST(StandardActions, ToolbarAndStatusBarToggleTwiceLeaveTheWindowAsItWas) {
    CommandWindow w;
    KZMenuBar bar;
    BKZM_MOD::BuildStandardMenu(bar, &w, 0);
    activate(&w);
    kztest::settle();
    // DispatchCommand takes the pointer by reference and may set it, so it needs a variable; the
    // address of bar cannot be passed directly.
    KZMenuBar* barPtr = &bar;
    // Measured only after the window has settled with its menu in place, as every later height is
    // compared with this one.
    const int h0 = w.height();
    BKZM_MOD::DispatchCommand(&w, barPtr, "Kz_toolbar");
    kztest::settle();
    EXPECT_FALSE(w.toolbar->isHidden());
    EXPECT_TRUE(bar.action("Kz_toolbar")->isChecked());
    EXPECT_GT(w.height(), h0);
    BKZM_MOD::DispatchCommand(&w, barPtr, "Kz_toolbar");
    kztest::settle();
    EXPECT_TRUE(w.toolbar->isHidden());
    EXPECT_FALSE(bar.action("Kz_toolbar")->isChecked());
    // The height must come back exactly. A pixel lost or gained on each pair of toggles would make
    // the window creep.
    EXPECT_EQ(w.height(), h0);

    BKZM_MOD::DispatchCommand(&w, barPtr, "Kz_statusbar");
    kztest::settle();
    EXPECT_TRUE(w.status->isHidden());
    EXPECT_FALSE(bar.action("Kz_statusbar")->isChecked());
    // The status bar starts out shown, so its first toggle shrinks the window where the toolbar's
    // first one made it grow.
    EXPECT_LT(w.height(), h0);
    BKZM_MOD::DispatchCommand(&w, barPtr, "Kz_statusbar");
    kztest::settle();
    EXPECT_TRUE(bar.action("Kz_statusbar")->isChecked());
    EXPECT_EQ(w.height(), h0);
}

TEST(StandardActions, ExitUnloadsTheActiveWindow) {
    kztest::MainHolds mainHolds;  // the main object's count keeps the program alive
    // Made with new because unloading may delete the window. The QPointer below turns null if that
    // happens, so the check accepts either a deleted window or one marked as unloaded.
    auto* w = new CommandWindow;
    w->load();
    activate(w);
    QPointer<CommandWindow> guard(w);
    KZMenuBar* bar = nullptr;
    BKZM_MOD::DispatchCommand(w, bar, "Kz_exit");
    kztest::settle();
    EXPECT_TRUE(!guard || guard->isUnloaded());
    // The 1 left is the count held by mainHolds; the window's own has been given back.
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

// A window that is waiting for a window it opened refuses to unload, whichever way it is asked.
class BusyWindow : public CommandWindow {
public:
    bool busy = true;
protected:
    // Returning false refuses the unload. The flag is public so that a test can release the window
    // halfway through.
    bool queryUnload() override { return !busy; }
};

TEST(StandardActions, ExitAsksTheWindowWhichMayRefuse) {
    kztest::MainHolds mainHolds;
    auto* w = new BusyWindow;
    w->load();
    activate(w);
    QPointer<BusyWindow> guard(w);
    KZMenuBar* bar = nullptr;
    BKZM_MOD::DispatchCommand(w, bar, "Kz_exit");
    kztest::settle();
    // A refused exit must leave the window alive; this stops the test before the pointer is used
    // if it did not.
    ASSERT_TRUE(guard);
    EXPECT_FALSE(guard->isUnloaded());
    // One for the main object and one for the window that is still loaded.
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 2);
    guard->busy = false;
    // Exit works on the active window, so the window is made active again before the second try.
    activate(guard);
    BKZM_MOD::DispatchCommand(guard, bar, "Kz_exit");
    kztest::settle();
    EXPECT_TRUE(!guard || guard->isUnloaded());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
}

TEST(About, OpensWithoutWaitingUncountedAndClosesOnEscOrEnter) {
    QApplication::setApplicationVersion("2.8.5");
    kz::seams::setProgramTitle("Quorvia WEB");
    CommandWindow w;
    activate(&w);
    KZMenuBar* bar = nullptr;
    // The count is compared with its value before the call, not with a fixed number, because only
    // the absence of a change matters here.
    const int16_t count = KZ_DISP_MOD::OpenObjectCount;
    BKZM_MOD::DispatchCommand(&w, bar, "Kz_about");
    QPointer<WKZABOUT> about = WKZABOUT::current();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, count);
    EXPECT_EQ(kztest::find<QLabel>(about, "lblVersion")->text(), "Version 2.8.5");
    EXPECT_EQ(kztest::find<QLabel>(about, "lblTitle")->text(), "Quorvia WEB");
    EXPECT_EQ(about->windowTitle(), "Sobre");
    // A second call shows the same window.
    WKZABOUT::KZObjDsp();
    EXPECT_EQ(WKZABOUT::current(), about.data());

    kztest::click(kztest::find<QPushButton>(about, "cmdSysInfo"));
    EXPECT_EQ(boxes().texts(), QStringList{"Informação de Sistema não disponível"});
    // The focus is put back on the window after the message, so that Esc goes to it.
    kztest::focus(about);
    kztest::pressKey(about, Qt::Key_Escape);
    kztest::settle();
    // The pointer has turned null, so closing deletes this window and does not merely hide it. The
    // call by name below therefore has to make a new one.
    EXPECT_FALSE(about);

    // Reached by name as well; Enter closes it.
    KZ_DISP_MOD::CallObjectByName("WKZABOUT");
    about = WKZABOUT::current();
    ASSERT_TRUE(about);
    kztest::focus(about);
    kztest::pressKey(about, Qt::Key_Return);
    kztest::settle();
    EXPECT_FALSE(about);
    QApplication::setApplicationVersion("");
}

TEST(Frame, ToolbarDockingRuleAndCommandsWithoutAChild) {
    // The point comes first, then the frame's width and height. In a frame of 12000 by 9000, x 100
    // lies by the left edge and y 7500 towards the bottom, while (5000, 3000) is near no edge and
    // docks nowhere.
    EXPECT_EQ(MainForm::DockFor(100, 3000, 12000, 9000), Qt::LeftToolBarArea);
    EXPECT_EQ(MainForm::DockFor(5000, 1000, 12000, 9000), Qt::TopToolBarArea);
    EXPECT_EQ(MainForm::DockFor(5000, 7500, 12000, 9000), Qt::BottomToolBarArea);
    EXPECT_EQ(MainForm::DockFor(11000, 3000, 12000, 9000), Qt::RightToolBarArea);
    EXPECT_EQ(MainForm::DockFor(5000, 3000, 12000, 9000), Qt::NoToolBarArea);

    MainForm* frame = MainForm::instance();
    EXPECT_EQ(frame->objectName(), "MainForm");
    EXPECT_TRUE(kz::KzWindow::isFrameWindow(frame));
    // A maximized window would not keep the size set next, and the drop point below is measured
    // against that size.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(800, 600);  // 9000 twips high
    frame->toolbar()->show();
    frame->show();
    kztest::settle();
    // Taken while the toolbar still lies flat: docked at the side it stands upright, and its old
    // height becomes its width.
    const int formerHeight = frame->toolbar()->height();
    frame->dropToolbar(100, 3000);
    kztest::settle();
    EXPECT_EQ(frame->toolBarArea(frame->toolbar()), Qt::LeftToolBarArea);
    EXPECT_EQ(frame->toolbar()->width(), formerHeight);

    // A command for a child window, with none: not available; a standard one: nothing.
    KZ_AXFUN::EnsureMenuBar()->ItemCount(2);
    KZ_AXFUN::MenuBar->TargetForm(frame);
    KZ_AXFUN::MenuBar->AddMnu(0, 1, "X", "Id_x", true);
    KZ_AXFUN::MenuBar->AddMnu(1, 2, "Y", "Id_y");
    // The click passes through the frame, which looks for a child window to hand "Id_y" to and
    // finds none.
    KZ_AXFUN::MenuBar->action("Id_y")->trigger();
    EXPECT_EQ(boxes().texts(), QStringList{"Não disponível"});
    frame->toolbarClicked("Kz_cascade");
    EXPECT_EQ(boxes().boxes().size(), 1u);
    // The menu bar object is shared and outlives the frame, so its menu is taken off before the
    // frame is deleted. Pointers got earlier from MainForm::instance() are invalid after that.
    KZ_AXFUN::MenuBar->ClearMenu();
    frame->hide();
    delete frame;
}

}  // namespace
