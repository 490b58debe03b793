#pragma once
// The frame of the work panels: windows without a table of their own that show a few values, take
// a few inputs and run commands (the main menu, the login, the activation of a municipality, the
// report selections of later subsystems). The frame opens the panel modally and waits for it,
// starts, refreshes and displays it, routes its buttons, keys, menu and toolbar to its commands
// under a command guard, and closes it only while it is shown and not busy.
//
// A panel derives from WorkPanel, builds its controls in its constructor, registers its fields,
// pictures and buttons, and fills in the hooks: kz_Init_all (reset of its variables),
// ConstantsStep, StartEvent, RefreshEvent, DisplayValues and, for panels with a confirm button,
// EnterEvent. Its display entry calls Display with the copying-in of its parameters and copies
// the results back when Display returns.
#include "runtime/text/kz_typednumber.h"
#include "runtime/ui/bkzm_mod.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_pressrefusal.h"
#include "runtime/ui/kz_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QVBoxLayout;

namespace kz {

class WorkPanel : public KzWindow, public MoveMenuTarget, public MenuCommandTarget {
    Q_OBJECT
public:
    ~WorkPanel() override;

    // Whether a panel of that object name is shown now.
    static bool IsShown(const QString& objectName);
    // The display entry of a panel shown already: it comes to the front as the active window, and
    // the entry returns at once (true). False when no panel of that name is shown.
    static bool RaiseIfShown(const QString& objectName);

    bool isShown() const { return m_shown; }
    bool isClosing() const { return m_closing; }
    bool isBusy() const { return m_busy; }
    bool isCommandRunning() const { return m_commandGuard; }
    bool isPanelLoaded() const { return m_loadedOnce; }
    int16_t currentField() const { return m_currentField; }

    // The generated entry points of every panel.
    // The Enter action: the panel's Enter event, then the unload when it asked to close.
    void Kz_Enter_exec();
    // Command by index from the standard menu and toolbar: 4 refresh, 7 Enter action.
    void KZMoveMnu(int16_t index) override;
    // Command by menu id: the panel's MenuCommand under the window's error trap (a target that
    // is not there, error 438, shows the not-available notice), then the unload when the panel
    // asked to close.
    void KZDspMnu(QWidget* window, KZMenuBar*& menuBar, const QString& id) override;

    // A click on a menu entry or toolbar button: ids starting with "KZ" go to the standard
    // actions, others to KZDspMnu. A command that reached no window shows the not-available notice.
    void MenuClicked(const QString& id);
    KZMenuBar* MenuBarObject() const { return m_menuBar; }

    // Asks the panel to close as a window event would (title bar, key, unload).
    void RequestClose();

protected:
    explicit WorkPanel(QWidget* parent = nullptr);

    // ---- what each panel puts into the frame
    virtual void kz_Init_all() = 0;
    virtual void ConstantsStep() {}
    virtual void StartEvent() = 0;
    // The refresh event of the panels only runs the display.
    virtual void RefreshEvent() { DisplayValues(); }
    virtual void DisplayValues() = 0;
    // The Enter event; a panel without one only refreshes.
    virtual void EnterEvent() { Refresh(); }
    // A key the window saw before its controls, with no command running and not a modifier alone.
    // Returns true when the key was consumed. The default presses the confirm button on Enter and
    // the close button on Esc, and hands every other key to MenuKeyHook.
    virtual bool KeyDown(QKeyEvent* event);
    virtual void MenuKeyHook(int key, Qt::KeyboardModifiers modifiers);
    // The panel's own work at unload (release of its combo objects and the like).
    virtual void PanelUnload() {}

    // ---- the display entry
    // Opens the panel modally and returns when it has closed. copyIn runs after the variables
    // were reset and the window was loaded: the panel copies its parameters in and does its own
    // set-up there. Returns false, only bringing the shown one to the front, when a panel of the
    // same name is shown.
    bool Display(const std::function<void()>& copyIn = {});

    // ---- services of the frame
    enum class Request { Start, Command, Field };
    void AskClose() { m_closing = true; }
    void RequestRefresh(Request r);
    // Reads the current field and, when a refresh was requested, runs the refresh event and the
    // display. A refresh inside a refresh returns at once.
    void Refresh();
    // Unloads the panel when it asked to close (and the close is accepted).
    void UnloadIfClosing();
    // Runs body as a window event: under the error trap, then the unload when the panel asked to
    // close.
    void Event(const std::function<void()>& body);
    // Runs body as a command: ignored while another command runs.
    void Command(const std::function<void()>& body);
    // Calls another window: the panel is busy (and refuses to close) meanwhile.
    void CallWindow(const std::function<void()>& call);
    // Calls a procedure, then gives the focus back to the panel when another window became active.
    void CallProcedure(const std::function<void()>& call);
    // Sets one control in the display; an error while setting it is ignored.
    void ShowControl(const std::function<void()>& set);
    void TakeFocusBack();

    // Fields, numbered from 1 in the panel's order. read stores the control's text in the
    // field's variable; show puts the variable back with its picture. gotFocus and lostFocus are
    // extra work of the panel after the frame's own. A typed number (typedNumber, read as
    // numberReading says, or a number box, whose number is whole) whose text is no number
    // (kz::readTypedNumber) is refused as the field is left and when it is read, with one beep for
    // each press of the clerk, whichever way the field is left (a key, a click on another box or
    // on a button); nothing is read or shown, the text stays and the field gets the focus back,
    // and the command that read it (or the click on a button but "Fechar" that left it) goes no
    // further.
    struct Field {
        int16_t number = 0;
        QPointer<QWidget> control;
        std::function<void()> read;
        std::function<void()> show;
        std::function<void()> gotFocus;
        std::function<void()> lostFocus;
        bool typedNumber = false;
        NumberReading numberReading{};
    };
    void AddField(const Field& field);
    // Makes the text box of a field a box for a whole number: it takes the keys of a number only
    // (kz::isNumberKey) (other keys are dropped), and the right mouse button opens the calculator
    // on the number it holds, read as the box reads a typed number (an empty box, or one holding
    // no number, counts as 0). The box is disabled while the calculator
    // is up; the number it hands back becomes the box's text and is read at once as the field's
    // value, and the focus returns to the box.
    void SetNumberBox(QLineEdit* box);
    // Reads the current field; false when it refused its text (see Field).
    bool ReadCurrentField();
    // Whether the current field refuses its text: the beep and the focus back, true.
    bool CurrentFieldRefused();
    void SetCurrentField(int16_t n) { m_currentField = n; }
    // While set (a calculator open over a field), focus events of the fields are ignored.
    void SetCalculatorOpen(bool open) { m_calculatorOpen = open; }
    bool isCalculatorOpen() const { return m_calculatorOpen; }

    // Pictures loaded when the panel opens, looked up under the picture folder; an absolute name
    // is taken as it is. A missing or unreadable picture leaves its image empty.
    void AddPicture(QLabel* image, const QString& name);
    // The bar along a panel's bottom edge: the picture "barra.gif" ("Barra1") across the width at
    // y, 30 high, with the program label ("Pgm", white) on it. Returns the label.
    QLabel* AddProgramBar(int y, int width);
    // The bar along a panel's top edge: the picture "barra.gif" ("Barra") across the width, 30 high.
    QLabel* AddTopBar(int width);
    // The panels' window: fixed size, a title and a close button only.
    void UseFixedFrame();
    // The panels' grey window background.
    void UseGreyBackground();
    // Places given in twips, in pixels (15 twips to a pixel).
    static int Px(int twips) { return (twips + 7) / 15; }
    static QRect Px(const QRect& twips) { return QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height())); }
    static QRect Px(int left, int top, int width, int height) { return Px(QRect(left, top, width, height)); }

    // Buttons: confirm (default, Enter presses it), refresh, close (cancel, Esc presses it).
    void SetConfirmButton(QPushButton* b);
    void SetRefreshButton(QPushButton* b);
    void SetCloseButton(QPushButton* b);
    QPushButton* ConfirmButton() const { return m_confirm; }

    // The window's parts: content (fixed size, absolute positions), and the bars. The window
    // grows by the status bar's height. Toolbars start hidden.
    QWidget* Content() const { return m_content; }
    void SetContentSize(int width, int height);
    QStatusBar* AddStatusBar();
    QToolBar* AddToolbar();
    // The standard menu, the standard toolbar (hidden until asked for) and a status bar, with no
    // command of the panel's own: every id goes to the standard actions.
    void UseStandardChrome();
    QStatusBar* StatusBar() const { return m_statusBar; }
    QToolBar* Toolbar() const { return m_toolbar; }
    QVBoxLayout* FrameLayout() const { return m_layout; }
    // Panels that centre themselves on the screen when they open.
    void SetCentred(bool centred) { m_centred = centred; }
    // Whether the start requests and runs a refresh (the default), or only shows the values: a
    // list that stays empty until it is asked for its rows.
    void SetRefreshAtStart(bool on) { m_refreshAtStart = on; }
    // Whether a refresh request still pending when the window closed is kept for its next showing
    // (a list carries out a filter typed just before "Fechar" the next time it opens).
    void SetRequestsCarriedOver(bool on) { m_carryRequests = on; }

    // The panel's commands by menu id (ids not starting with "KZ"); none by default.
    virtual void MenuCommand(const QString& id);
    // Builds the window's menu on the panel's menu bar object when it loads; no menu by default.
    virtual bool BuildMenu(KZMenuBar& menuBar);
    // Adds the panel's own entries after the fixed ones; none by default.
    virtual void AddMenuEntries(KZMenuBar& menuBar);
    // Fills the panel's toolbar object when it opens (panels with a toolbar).
    virtual void BuildToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images);
    // The classic shift bits (1 Shift, 2 Ctrl, 4 Alt) of the modifiers.
    static int ShiftBits(Qt::KeyboardModifiers modifiers);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool queryUnload() override;
    void onUnload() override;

private:
    void Start();
    // Puts the panel's filter on a control of its window and on everything inside it.
    void Watch(QObject* object);
    bool closeAccepted();
    void FieldGotFocus(Field& f);
    void FieldLostFocus(Field& f, Qt::FocusReason reason);
    Field* FieldOf(QObject* control);
    Field* CurrentField();
    // How the box reads a typed number: as its field says, a number box's number whole.
    NumberReading BoxReading(QLineEdit* box) const;
    bool RefusesText(const Field& f) const;
    void RefuseField(Field& f);
    bool NumberBoxEvent(QLineEdit* box, QEvent* event);
    void OpenCalculator(QLineEdit* box);

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolbar = nullptr;
    KZMenuBar* m_menuBar = nullptr;
    KZToolBar* m_toolBarObject = nullptr;
    KZImageList m_images;
    // The standard menu and toolbar as they were built (empty: not built, or a panel's own): a
    // panel shown again keeps them while they are still so.
    QByteArray m_builtMenu, m_builtToolbar;
    QPointer<QPushButton> m_confirm, m_refresh, m_close;
    QVector<Field> m_fields;
    QVector<QPointer<QLineEdit>> m_numberBoxes;
    struct Picture {
        QPointer<QLabel> image;
        QString name;
    };
    QVector<Picture> m_pictures;

    bool m_shown = false;
    bool m_closing = false;
    bool m_busy = false;
    bool m_commandGuard = false;
    bool m_refreshGuard = false;
    bool m_requestStart = false, m_requestCommand = false, m_requestField = false;
    bool m_loadedOnce = false;
    bool m_calculatorOpen = false;
    // A button of the panel that a mouse press gave the focus to, out of a field whose check then
    // spoke: the message box took the press's release, so the press itself runs the button.
    QPointer<QPushButton> m_pressedPastMessage;
    // A button of the panel (but "Fechar") pressed out of a field that refused its text as it was
    // left.
    PressRefusal m_pressRefused;
    bool m_focusTakenByPress = false;
    // While a refused field takes the focus back: the widget the focus was on its way to.
    QPointer<QWidget> m_focusNeverEntered;
    bool m_centred = false;
    bool m_refreshAtStart = true;
    bool m_standardChrome = false;
    bool m_carryRequests = false;
    int16_t m_currentField = 0;
};

}  // namespace kz
