#pragma once
// The record window on the screen: the widgets of a RecordDesc's form (its fields, the bars,
// "Selecionar", the navigation buttons, the mode box, "Confirmar", "Fechar", "Relatório",
// "Eliminar" and the program label), wired to the record-window machine. Every event of the
// window runs through entry(): under the window's error trap (the window base's runTrapped), and
// with the window unloaded afterwards when a close was asked meanwhile. Buttons and keys run as commands, one at a time.
//
// A description with lines makes a two-level window: the machine is the two-level one, and the window
// adds the line grid (the runtime's data grid over the lines' scratch table, its events handed to
// the machine). A description with pages puts a tab strip over the form: each page shows its controls;
// focusing a control of a hidden page shows its page first.
//
// A description with the standard chrome puts the form between the standard menu (with the
// window's own entries), the standard toolbar and a status bar of three panels.
//
// A window class derives from RecordWindow only to give its display method its typed
// parameters; the description holds everything else.
#include "runtime/ui/bkzm_mod.h"
#include "runtime/frames/kz_recordmachine.h"
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_pressrefusal.h"
#include "runtime/ui/kz_window.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

class KZImageList;
class KZToolBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabBar;
class QToolBar;

namespace kz {

class KzDataGrid;
class TwoLevelMachine;

class RecordWindow : public KzWindow, public RecordView, public MoveMenuTarget, public MenuCommandTarget {
    Q_OBJECT
public:
    using MachineFactory = std::function<std::unique_ptr<RecordMachine>(const RecordDesc&, RecordView&, RecordDb&)>;

    explicit RecordWindow(const RecordDesc& desc, const MachineFactory& factory = {});
    ~RecordWindow() override;

    RecordMachine& machine() { return *m_machine; }
    // The two-level machine of a window with lines (null for one level).
    TwoLevelMachine* twoLevel() const { return m_twoLevel; }
    KzDataGrid* lineGrid() const { return m_grid; }
    const RecordDesc& desc() const { return m_desc; }

    // The display method: returns at once for a modeless window, after the window has closed for
    // a modal one (a window shown already only comes to the front). Returns 0.
    using Parameters = std::function<void(RecordMachine&)>;
    int16_t display(const QString& code, const QString& access, const Parameters& parameters = {});
    // The same for a display method of several parameters (RecordDesc::parameterValues);
    // parameters, when given, sets further values into the machine before the window's start.
    int16_t display(const QVector<Value>& values, const QString& access, const Parameters& parameters = {});
    // The display method of a window made from its description alone: a modeless window lives on after
    // the call (it deletes itself when it unloads), a modal one returns when it has closed. A
    // window of the description that is loaded already comes to the front, as the active window,
    // and the call returns at once.
    static int16_t open(const RecordDesc& desc, const QString& code, const QString& access);
    // The same for a window given more than one parameter: parameters sets them into the
    // machine's values before the window's start runs.
    static int16_t open(const RecordDesc& desc, const QString& code, const QString& access, const Parameters& parameters);
    static int16_t open(const RecordDesc& desc, const QVector<Value>& values, const QString& access,
                        const Parameters& parameters = {});
    // The window of that object name while it is loaded (a display method called again then
    // returns at once).
    static RecordWindow* loadedWindow(const QString& objectName);

    void KZMoveMnu(int16_t index) override;
    // The window's own menu entries by id (as commands of the window); any other id is a
    // standard command.
    void KZDspMnu(QWidget* window, KZMenuBar*& menuBar, const QString& id) override;
    // A click on a menu entry or toolbar button: ids starting with "KZ" go to the standard
    // commands, others to KZDspMnu.
    void menuClicked(const QString& id);
    // The bars of the standard chrome (null without it).
    KZMenuBar* menuBarObject() const { return m_menuBar; }
    QToolBar* toolbar() const { return m_toolbar; }
    QStatusBar* statusBar() const { return m_statusBar; }

    // Runs one event of the window under its trap; the outermost one unloads the window when a
    // close was asked meanwhile.
    void entry(const std::function<void()>& body);
    // The same for the focus coming to or leaving a control; within a wait on the server it runs
    // once that wait (or the step it is part of) has ended.
    void focusEntry(std::function<void()> body);
    // A button or key command: ignored while another one runs.
    void command(const std::function<void()>& body);

    QWidget* widget(const QString& name) const { return m_widgets.value(name); }

    // ---- RecordView
    QString text(const QString& control) const override;
    void setText(const QString& control, const QString& text) override;
    QVariant comboKey(const QString& control) const override;
    void selectComboKey(const QString& control, const QVariant& key) override;
    void setLocked(const QString& control, bool locked) override;
    bool isLocked(const QString& control) const override;
    void setControlEnabled(const QString& control, bool enabled) override;
    bool isControlEnabled(const QString& control) const override;
    void selectAllText(const QString& control) override;
    void focusControl(const QString& control) override;
    void focusFirstAvailable(const QStringList& controls) override;
    QString activeControl() const override;
    void showMode(const QString& mode) override;
    void setProgramLabel(const QString& label) override;
    void setDeleteEnabled(bool enabled) override;
    bool isDeleteEnabled() const override;
    void setNavigationEnabled(bool enabled) override;
    void showNotice(const QString& text) override;
    double calculator(const QString& control, double value) override;
    QString calendar(const QString& control, const QString& text) override;
    void pumpEvents() override;
    void takeFocusBack() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A key that no control of the window took: Esc from a line grid with nothing to drop.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool queryUnload() override;
    void onUnload() override;

private:
    // The close asked for by any way ("Fechar", Esc, the close box): the machine's, once a cell
    // being typed into is settled. False when the machine keeps the window open.
    bool askToClose();
    void buildForm();
    // The standard chrome: the bars around the form, built once; the menu and the toolbar's
    // buttons laid anew each time the window loads; what the unload clears.
    void buildChrome();
    void loadChrome();
    void unloadChrome();
    void setPanel(int panel, const QString& text);
    // The lists filled at each showing (from a table, or by a filler), and the pictures.
    void fillLists();
    void loadPictures();
    void buildPages();
    void buildGrid();
    QWidget* parentFor(int page);
    QRect placeOn(int page, const QRect& twips) const;
    int pageOf(const QString& control) const;
    void showPage(int page);
    void tabClicked(int index);
    void fillGridLists();
    void bindGrid();
    QWidget* buildControl(const ControlDesc& c, QWidget* parent);
    QPushButton* addButton(const QString& name, const QString& caption, const QRect& twips);
    QLabel* addLabel(const QString& name, const QString& caption, const QRect& twips);
    void unloadIfClosing();
    bool fieldKeyPress(int field, QObject* watched, QKeyEvent* event);
    bool windowKey(QKeyEvent* event);

    const RecordDesc& m_desc;
    std::unique_ptr<RecordDb> m_db;
    std::unique_ptr<RecordMachine> m_machine;
    QHash<QString, QWidget*> m_widgets;
    QHash<QString, std::shared_ptr<KZDCBase>> m_combos;
    TwoLevelMachine* m_twoLevel = nullptr;
    KzDataGrid* m_grid = nullptr;
    std::unique_ptr<LineGridView> m_gridPort;
    QHash<int, std::shared_ptr<KZDCBase>> m_gridLists;  // by column
    QTabBar* m_tabs = nullptr;
    QVector<QWidget*> m_pages;
    int m_currentPage = 0;
    int m_tabDepth = 0;
    bool m_pageByProgram = false;
    bool m_gridFocusInternal = false;
    QHash<QObject*, int> m_fieldOf;
    QPushButton* m_confirm = nullptr;
    // "Confirmar" pressed while a box refused its text on the way.
    PressRefusal m_pressRefused;
    QPushButton* m_close = nullptr;
    QPushButton* m_delete = nullptr;
    QLineEdit* m_modeBox = nullptr;
    QLabel* m_pgm = nullptr;
    int m_depth = 0;
    KZMenuBar* m_menuBar = nullptr;
    KZToolBar* m_toolBarObject = nullptr;
    std::unique_ptr<KZImageList> m_images;
    QToolBar* m_toolbar = nullptr;
    QStatusBar* m_statusBar = nullptr;
};

}  // namespace kz
