#pragma once
// The base of every window of the system: it counts itself in the program's open-object counter
// while it is loaded and follows the modal display protocol (the caller is disabled while the
// window is shown, the display entry returns only when the window has unloaded, and the unload
// gives the caller back its input and focus).
//
// It is also the error boundary of the window. Every way in from Qt (a button's signal, a key, a
// focus change, a menu or toolbar command, a grid callback, a timer, the close and the unload)
// runs under the window's trap, runTrapped: an error raised inside is handled there and never
// travels on into Qt. Error 438 (a command whose window has no such method) shows "Não
// disponível"; every other error goes to the object error handler, which ends the program on a
// database failure (1060). The frames built on this base route their own event handlers through
// runTrapped, and connect their slots through trapped(...), so a window only supplies bodies.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace kz {

class KzWindow : public QWidget {
    Q_OBJECT
public:
    explicit KzWindow(QWidget* parent = nullptr);
    ~KzWindow() override;

    bool isLoaded() const { return m_loaded && !isUnloaded(); }
    // Whether its unload has begun: from then on nothing of the window runs (see runTrapped).
    bool isUnloaded() const { return m_unloaded || m_unloading; }

    // Adds the window to the open-object counter (once per showing: a window kept for the run
    // loads again after each unload, and then opens as it opened the first time: the focus goes
    // where the window's building put it, or else to its first control in the tab order, never
    // back to the control the clerk left last time).
    void load();

    // Modal display: remembers and disables the active window (not itself, not a frame window),
    // loads and shows this one owned by it, runs start and waits, keeping events alive, until it
    // unloads. An owned window is the window manager's transient window of its owner: it stays
    // above it, and a click on the disabled owner raises the two together and makes the owned
    // window the active one, so the modal window is never lost behind the window it disabled. A
    // window shown already only comes to the front.
    void displayModal(const std::function<void()>& start = {});

    // Modeless display: loads, shows, runs start and returns at once. A window opened so from a
    // window of a modal chain (a modal window owned by the window it disabled, or a window owned
    // in turn) is owned by it: it comes up with the chain when the clerk clicks a greyed window
    // of it, and stays a window to work in beside it. A window shown already only comes to the
    // front.
    void displayModeless(const std::function<void()>& start = {});

    // Unloads, once however often it is asked (from inside its own unload too): runs onUnload,
    // lets go of its owner, passes the windows it owns that stay shown on to that owner while it
    // is of a modal chain (else they are nobody's), re-enables the window disabled on display,
    // wakes the display entry and takes the window out of the counter. A modal window gives the
    // focus to the window opened last while it was shown, when that one is still there and the
    // clerk has not worked in it and come back since (a panel that opened a record window and
    // closed leaves the clerk in that record window); otherwise back to the window it disabled (a
    // search closed after its register was used beside it gives the clerk back to the window that
    // called the search). The last unload ends the program. The window leaves the counter exactly
    // once, whatever its onUnload raised or waited for meanwhile (an error box). From its first
    // step to its last the window counts as unloading: a load or display asked meanwhile (by the
    // caller's focus-in, a timer) does nothing.
    void unload();

    // Shows the window in front, as the active window, out of the task bar when minimised.
    void bringToFront();
    // Makes the window the active one again after work of its own that showed another window.
    void takeKeyboardBack();

    // Whether the window given is a frame window, which a modal display never disables.
    static bool isFrameWindow(const QWidget* w);

    // A display entry of a window already shown: the loaded window of that object name comes
    // up (out of the task bar when minimised), in front, as the active window. False when no
    // window of that name is shown.
    static bool RaiseShown(const QString& objectName);

    // ---- the error boundary
    // Runs body as an entry point of this window, under its trap. Returns the trap's out code: 0
    // when body finished; otherwise body was abandoned at the error: -10 for an error ignored in
    // silence (a missing picture), 438 after the not-available notice, else the number handled.
    // Once the window's unload has begun, body does not run at all (-10): a key, a focus change, a
    // timer or a cell editor's leaving that reaches a window going away (its table dropped, its
    // fields released) finds nothing to work on, and would only raise errors or unload it again.
    // Nor does it run (-10) from the events handled while a statement waits for the server's
    // answer: the event's own handler lets work with nothing to answer wait for the end of the
    // wait (runUnlessHeld) and declines what must answer at once; reaching here then is a fault of
    // the program, said aloud.
    int16_t runTrapped(const std::function<void()>& body);
    // The same under the trap of the window w belongs to; the program-wide trap when w is in no
    // window of this kind (a control of a dialog, a widget under test).
    static int16_t runTrappedIn(const QWidget* w, const std::function<void()>& body);
    // A slot for connect() that runs f under this window's trap, with the signal's arguments when
    // f takes them (else with none):
    //   connect(button, &QPushButton::clicked, this, trapped([this] { Save(); }));
    template <typename F>
    auto trapped(F f) {
        return [this, f = std::move(f)](auto&&... args) {
            runTrapped([&] {
                if constexpr (std::is_invocable_v<F&, decltype(args)...>) f(std::forward<decltype(args)>(args)...);
                else f();
            });
        };
    }
    // While set, an error that abandons any entry point of this window ends the program after its
    // message (kz::fatalEnd). The main menu holds it until its login has succeeded, so that no
    // error can leave the menu usable without a login.
    void setErrorsEndProgram(bool on) { m_errorsEndProgram = on; }
    bool errorsEndProgram() const { return m_errorsEndProgram; }

Q_SIGNALS:
    void unloaded();

protected:
    // The close box: queryUnload, then unload, both under the window's trap.
    void closeEvent(QCloseEvent* event) override;
    // Notes when the window becomes the active one.
    void changeEvent(QEvent* event) override;
    // Asked before a close by the user or the system; false keeps the window open. An error
    // raised here keeps the window open too (its pending work is not lost).
    virtual bool queryUnload() { return true; }
    // The window's own unload work, before the caller is given back and the counter lowered. An
    // error raised here is reported and the unload goes on: a window never stays half unloaded
    // with its caller disabled.
    virtual void onUnload() {}

private:
    // body under the window's trap, whether or not its unload has begun (runTrapped without its
    // check, for the unload's own work).
    int16_t underTrap(const std::function<void()>& body);
    // Makes this window owned by owner's window, none when null: a shown window at once, another
    // from its next show on. With takeOwnersActivation, the disabled owner made the active window
    // passes the activation on to it.
    void setOwner(QWidget* owner, bool takeOwnersActivation);
    // w as a window of a modal chain (shown owned), or null.
    static KzWindow* ofTheChain(QWidget* w);
    // The window loaded last after this one loaded, that is still shown.
    KzWindow* openedSince() const;
    // Forgets the control that had the focus as the window was hidden, for the one its building
    // gave the focus to (none: the window's activation then picks its first control).
    void focusAsBuilt();

    QPointer<QWidget> m_caller;
    QPointer<QWidget> m_owner;                // the window this one is shown owned by, if any
    QPointer<QObject> m_ownerActivation;      // passes the owner's activation on, while owned
    std::optional<Qt::WindowType> m_ownKind;  // the window's own kind while it is owned
    QPointer<QWidget> m_builtFocus;           // the control the building gave the focus to, if any
    // When the window last loaded and last became the active one, numbered in the one order of
    // every window's loads and activations.
    uint64_t m_loadNumber = 0;
    uint64_t m_activeNumber = 0;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_unloading = false;  // from the first step of unload() to its last
    bool m_modal = false;
    bool m_errorsEndProgram = false;
};

}  // namespace kz
