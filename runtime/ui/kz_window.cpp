#include "runtime/ui/kz_window.h"

#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/ui/bkzm_mod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace kz {

KzWindow::KzWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

KzWindow::~KzWindow() = default;

bool KzWindow::isFrameWindow(const QWidget* w) {
    if (!w) return false;
    const QString name = w->objectName().toUpper();
    return name == QLatin1String("MAINFORM") || name == QLatin1String("KZ_MENU");
}

namespace {
// The windows' loads and activations, numbered in the order they happen.
uint64_t& loadsAndActivations() {
    static uint64_t n = 0;
    return n;
}
}  // namespace

bool KzWindow::RaiseShown(const QString& objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<KzWindow*>(w);
        if (!window || window->objectName() != objectName || !window->isLoaded() || window->isHidden()) continue;
        window->bringToFront();
        return true;
    }
    return false;
}

void KzWindow::bringToFront() {
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void KzWindow::takeKeyboardBack() {
    // Asked of the window system whether or not another window is active yet: a window the work
    // has just shown (a report's preview) becomes the active one a moment later, and this window
    // must be the active one after it all the same, whatever the server's and the window system's
    // speed. Not when the work comes from a key typed into it before the clerk clicked another
    // window: the window was the active one while he typed it, and he went on elsewhere.
    if (kz::keyForAWindowLeft(this)) return;
    if (isEnabled() && isVisible()) activateWindow();
}

void KzWindow::load() {
    // A window whose unload is under way is going away: it is loaded again only after that.
    if (isLoaded() || m_unloading) return;
    // A window kept between showings loads again after it has unloaded.
    if (m_loadNumber == 0) m_builtFocus = focusWidget();
    else focusAsBuilt();
    m_loaded = true;
    m_unloaded = false;
    m_loadNumber = ++loadsAndActivations();
    KZ_DISP_MOD::CountOpenObject(1);
}

void KzWindow::focusAsBuilt() {
    // A hidden window keeps the control that had its focus ("Fechar", clicked to close it) and
    // gives it the focus again as it becomes active: what the clerk types next would go to that
    // button, and Enter would act on it, not on the box the window opens in.
    if (QWidget* left = focusWidget(); left && left != m_builtFocus) left->clearFocus();
    if (m_builtFocus) m_builtFocus->setFocus(Qt::OtherFocusReason);
}

KzWindow* KzWindow::openedSince() const {
    KzWindow* last = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<KzWindow*>(w);
        if (!window || window == this || !window->isLoaded() || window->isHidden()) continue;
        if (window->m_loadNumber > m_loadNumber && (!last || window->m_loadNumber > last->m_loadNumber)) last = window;
    }
    return last;
}

void KzWindow::displayModal(const std::function<void()>& start) {
    if (m_unloading) return;
    if (isLoaded() && isVisible()) {
        bringToFront();
        return;
    }
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && !isFrameWindow(active)) {
        m_caller = active;
        active->setEnabled(false);
    }
    m_modal = true;
    load();
    setOwner(m_caller, true);
    show();
    activateWindow();
    if (start) start();
    kz_stdfu_mod::WaitForHandle([this] { return m_unloaded; }, [this](QEventLoop& loop) {
        connect(this, &KzWindow::unloaded, &loop, &QEventLoop::quit);
    });
}

namespace {

// While a window is shown owned, a click on its disabled owner makes the owner the active window:
// the activation goes on to the owned window, as it goes on from there to a window it owns in turn.
class OwnerActivation : public QObject {
public:
    OwnerActivation(QWidget* owned, QWidget* owner) : QObject(owned), m_owned(owned), m_owner(owner) {
        owner->installEventFilter(this);
    }
    ~OwnerActivation() override {
        if (m_owner) m_owner->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_owner && event->type() == QEvent::WindowActivate && !m_owner->isEnabled() &&
            m_owned->isVisible())
            m_owned->activateWindow();
        return false;
    }

private:
    QWidget* m_owned;
    QPointer<QWidget> m_owner;
};

#if QT_CONFIG(xcb)
// The program's leader window, as a window of it names it; none when it names none.
xcb_window_t leaderOf(xcb_connection_t* connection, xcb_window_t window) {
    static const char name[] = "WM_CLIENT_LEADER";
    xcb_window_t leader = XCB_WINDOW_NONE;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof name - 1, name), nullptr);
    if (!atom) return leader;
    xcb_get_property_reply_t* named = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (named && xcb_get_property_value_length(named) == sizeof leader)
        leader = *static_cast<const xcb_window_t*>(xcb_get_property_value(named));
    std::free(named);
    std::free(atom);
    return leader;
}
#endif

// The window manager reads the owner of a window as the window is shown, and follows a change
// made on the window afterwards. A window of no owner names the program's leader window, as the
// window system names it for a dialog of no owner: one that named none at all would be the owned
// window of every window of the program.
void nameOwnerOfShownWindow(QWidget& window, QWidget* owner) {
#if QT_CONFIG(xcb)
    // The offscreen window system answers as one of X too, without a connection of its own.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    xcb_connection_t* connection = x11->connection();
    const auto own = xcb_window_t(window.winId());
    const xcb_window_t named = owner ? xcb_window_t(owner->winId()) : leaderOf(connection, own);
    if (named != XCB_WINDOW_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &named);
    else
        xcb_delete_property(connection, own, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(owner);
#endif
}

}  // namespace

KzWindow* KzWindow::ofTheChain(QWidget* w) {
    auto* window = qobject_cast<KzWindow*>(w);
    return window && window->m_owner && window->isLoaded() && window->isVisible() ? window : nullptr;
}

void KzWindow::setOwner(QWidget* owner, bool takeOwnersActivation) {
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    delete m_ownerActivation;
    m_owner = ownerWindow;
    if (isVisible()) {
        // A window shown keeps its kind, as a change would make its native window anew: only the
        // owner changes, and the window manager is told at once.
        windowHandle()->setTransientParent(ownerWindow ? ownerWindow->windowHandle() : nullptr);
        nameOwnerOfShownWindow(*this, ownerWindow);
        return;
    }
    // The window system learns the owner of a window of the dialog kind only: the window is one
    // while it is owned, and its own kind again afterwards. A change of kind makes the native
    // window anew (the window is hidden then), so the owner is named after it.
    if (ownerWindow && windowType() != Qt::Dialog) {
        m_ownKind = windowType();
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    } else if (!ownerWindow && m_ownKind) {
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | *m_ownKind);
        m_ownKind.reset();
    }
    if (!ownerWindow) {
        if (QWindow* own = windowHandle()) own->setTransientParent(nullptr);
        return;
    }
    // Both native windows must be there; the owner's is, as it is shown. The window system reads
    // the owner when the window is mapped, so it is set before the show.
    ownerWindow->winId();
    winId();
    windowHandle()->setTransientParent(ownerWindow->windowHandle());
    if (takeOwnersActivation) m_ownerActivation = new OwnerActivation(this, ownerWindow);
}

void KzWindow::displayModeless(const std::function<void()>& start) {
    if (m_unloading) return;
    if (isLoaded() && isVisible()) {
        bringToFront();
        return;
    }
    load();
    setOwner(ofTheChain(QApplication::activeWindow()), false);
    show();
    activateWindow();
    if (start) start();
}

namespace {

// The trap of one entry point: the object error handler for every error but 438, which is the
// not-available notice of a command whose window lacks the method.
int16_t entryTrap(const std::function<void()>& body) {
    bool notAvailable = false;
    int16_t code = trap([&] {
        try {
            body();
        } catch (const KzError& e) {
            if (e.number() != err::NoSuchMethod) throw;
            notAvailable = true;
        }
    });
    if (notAvailable) {
        BKZM_MOD::ShowNotAvailable();
        code = err::NoSuchMethod;
    }
    return code;
}

}  // namespace

namespace {

// No window logic runs from the events handled while a statement waits for the server's answer:
// it would run in the middle of the work that started the statement, and a statement of its own
// would find the connection busy. Work with nothing to answer waits for the end of the wait
// (runUnlessHeld), and what must answer at once declines before it gets here (a cell editor left
// open); an entry that still comes here is a fault of the program, said aloud, and declined.
bool declinedInsideAWait() {
    if (!insideAWait()) return false;
    qCritical("kz: a window's work was asked for while a statement waits for the server's answer; it was declined");
    return true;
}

}  // namespace

int16_t KzWindow::runTrapped(const std::function<void()>& body) {
    if (isUnloaded() || declinedInsideAWait()) return -10;
    return underTrap(body);
}

int16_t KzWindow::underTrap(const std::function<void()>& body) {
    const int16_t code = entryTrap(body);
    if (code != 0 && m_errorsEndProgram) fatalEnd(1);
    return code;
}

int16_t KzWindow::runTrappedIn(const QWidget* w, const std::function<void()>& body) {
    if (declinedInsideAWait()) return -10;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* window = qobject_cast<KzWindow*>(const_cast<QWidget*>(p))) return window->runTrapped(body);
    }
    return entryTrap(body);
}

void KzWindow::unload() {
    if (m_unloading) return;
    if (m_unloaded || !m_loaded) {
        hide();
        return;
    }
    // The close is one step from here to its end: until the window is out of the counter, it
    // neither loads nor shows again, whatever its caller's focus-in, a timer or a box's wait runs
    // meanwhile (a load there would count the window in, and the rest of the close would then
    // count it out or delete it under the one who loaded it). The end of the program, which the
    // last window's count starts, may run the events that delete the window: the guard looks
    // first whether it is still there.
    m_unloading = true;
    struct Closing {
        QPointer<KzWindow> window;
        ~Closing() {
            if (window) window->m_unloading = false;
        }
    } closing{this};
    {
        // Its own unload work runs under the trap even though the unload has begun; an error
        // there is told and the unload goes on.
        struct Done {
            bool& unloaded;
            ~Done() { unloaded = true; }
        } done{m_unloaded};
        underTrap([this] { onUnload(); });
    }
    KzWindow* nextOwner = ofTheChain(m_owner);
    hide();
    setOwner(nullptr, false);
    // The windows opened from this one that stay shown go on with the modal chain: owned by the
    // window this one was owned by while that one is of the chain, else by nobody.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* owned = qobject_cast<KzWindow*>(w);
        if (owned && owned->m_owner == this && owned->isVisible()) owned->setOwner(nextOwner, false);
    }
    if (m_caller) m_caller->setEnabled(true);
    KzWindow* opened = m_modal ? openedSince() : nullptr;
    // The clerk who has worked in the window opened from here and come back to this one to close
    // it goes back to the caller; the opened window stays where it is, beside it.
    if (opened && opened->m_activeNumber > opened->m_loadNumber && m_activeNumber > opened->m_activeNumber)
        opened = nullptr;
    if (opened) {
        opened->bringToFront();
    } else if (m_caller) {
        m_caller->activateWindow();
        m_caller->setFocus();
    }
    m_caller = nullptr;
    Q_EMIT unloaded();
    if (!m_modal) deleteLater();
    KZ_DISP_MOD::CountOpenObject(-1);
}

void KzWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) m_activeNumber = ++loadsAndActivations();
    QWidget::changeEvent(event);
}

void KzWindow::closeEvent(QCloseEvent* event) {
    if (m_unloaded || !m_loaded) {
        event->accept();
        return;
    }
    event->ignore();  // unload hides the window itself
    bool accepted = false;
    runTrapped([&] { accepted = queryUnload(); });
    if (accepted) unload();
}

}  // namespace kz
