#include "runtime/ui/kz_workpanel.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_locfu_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/text/kz_typednumber.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_calc.h"
#include "runtime/ui/kz_look.h"

#include <QApplication>
#include <QChildEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>

namespace kz {

namespace {
QSet<QString>& shownPanels() {
    static QSet<QString> s;
    return s;
}

// Sets a variable for a scope and restores it when the scope ends, also when an error leaves it.
template <typename T>
class Restore {
public:
    Restore(T& variable, std::type_identity_t<T> value) : m_variable(variable), m_saved(variable) { m_variable = value; }
    ~Restore() { m_variable = m_saved; }

private:
    T& m_variable;
    T m_saved;
};
}  // namespace

WorkPanel::WorkPanel(QWidget* parent) : KzWindow(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("kzContent"));
    m_layout->addWidget(m_content);
    // The panel sees the keys and focus changes of its own window only: its filter goes on the
    // window and on every control put into it, now or later (never on the whole application,
    // whose every event, other windows' paints included, would pass through each open panel).
    Watch(this);
}

void WorkPanel::Watch(QObject* object) {
    if (!object->isWidgetType()) return;
    object->installEventFilter(this);
    for (QObject* child : object->children()) Watch(child);
}

WorkPanel::~WorkPanel() {
    if (m_shown) shownPanels().remove(objectName());
}

bool WorkPanel::IsShown(const QString& objectName) { return shownPanels().contains(objectName); }

bool WorkPanel::RaiseIfShown(const QString& objectName) {
    if (!IsShown(objectName)) return false;
    RaiseShown(objectName);
    return true;
}

void WorkPanel::SetContentSize(int width, int height) { m_content->setFixedSize(width, height); }

QStatusBar* WorkPanel::AddStatusBar() {
    if (!m_statusBar) m_statusBar = BKZM_MOD::AddStatusBarControl(this, m_layout);
    return m_statusBar;
}

QToolBar* WorkPanel::AddToolbar() {
    if (!m_toolbar) m_toolbar = BKZM_MOD::AddToolbarControl(this, m_layout);
    return m_toolbar;
}

// ---- display entry ------------------------------------------------------------------------------

bool WorkPanel::Display(const std::function<void()>& copyIn) {
    if (RaiseIfShown(objectName())) return false;
    m_currentField = 0;
    m_calculatorOpen = false;
    m_closing = m_busy = m_commandGuard = m_refreshGuard = false;
    if (!m_carryRequests) m_requestStart = m_requestCommand = m_requestField = false;
    m_loadedOnce = false;
    kz_Init_all();
    // Load: the menu is built and the window counts itself.
    if (!m_menuBar) {
        m_menuBar = new KZMenuBar(this);
        connect(m_menuBar, &KZMenuBar::itemClicked, this,
                [this](int element) { MenuClicked(m_menuBar->KZMnuId(element)); });
    }
    // The standard menu of a panel shown before is kept while nothing has changed it since it was
    // built: building it again would give the same entries.
    if (m_builtMenu.isEmpty() || m_builtMenu != m_menuBar->state()) {
        m_builtMenu.clear();
        if (!BuildMenu(*m_menuBar)) {
            delete m_menuBar;
            m_menuBar = nullptr;
        }
    }
    if (m_menuBar) {
        // Entries of the panel's own beyond the fixed ones are laid anew each time it opens.
        m_menuBar->ClearOptions();
        AddMenuEntries(*m_menuBar);
    }
    load();
    kz::handlePendingEvents();
    if (copyIn) copyIn();

    for (const Picture& p : m_pictures) {
        if (!p.image) continue;
        p.image->clear();
        const QString path = kz_stdfu_mod::ResolvePicturePath(p.name);
        QPixmap pix;
        if (!path.isEmpty() && pix.load(path)) p.image->setPixmap(pix);
    }
    if (m_toolbar) {
        // So is the standard toolbar, with the object its buttons report to.
        if (!m_toolBarObject || m_builtToolbar.isEmpty() || m_builtToolbar != kzToolBarState(m_toolbar)) {
            m_builtToolbar.clear();
            delete m_toolBarObject;
            m_toolBarObject = new KZToolBar(this);
            connect(m_toolBarObject, &KZToolBar::buttonClicked, this, [this](const QString& key) { MenuClicked(key); });
            BuildToolbar(*m_toolBarObject, m_toolbar, &m_images);
        }
        m_toolbar->hide();
    }
    // The captions, pictures and frames lie beneath the panel's controls and let their clicks through.
    layDrawnPartsBeneath(m_content);
    adjustSize();
    if (m_centred) KZ_AXFUN::CenterForm(this);
    displayModal([this] {
        repaint();
        Start();
        if (!m_closing && !isUnloaded()) {
            m_shown = true;
            shownPanels().insert(objectName());
        }
    });
    return true;
}

void WorkPanel::Start() {
    for (const Field& f : m_fields)
        if (f.control) f.control->setEnabled(true);
    if (!m_carryRequests) m_requestStart = m_requestCommand = m_requestField = false;
    m_closing = false;
    Event([this] {
        ConstantsStep();
        StartEvent();
        if (m_closing) {
            // A start that asked to close unloads the panel before it waits.
            m_shown = true;
            return;
        }
        if (m_refreshAtStart) {
            RequestRefresh(Request::Start);
            Refresh();
        } else {
            DisplayValues();
        }
    });
    if (m_closing && !isUnloaded()) {
        m_shown = true;
        UnloadIfClosing();
    }
}

// ---- refresh, close ------------------------------------------------------------------------------

void WorkPanel::RequestRefresh(Request r) {
    switch (r) {
    case Request::Start: m_requestStart = true; break;
    case Request::Command: m_requestCommand = true; break;
    case Request::Field: m_requestField = true; break;
    }
}

void WorkPanel::Refresh() {
    if (m_refreshGuard) return;
    {
        Restore guard(m_refreshGuard, true);
        Restore busy(m_busy, true);
        if (ReadCurrentField() && (m_requestStart || m_requestCommand || m_requestField)) {
            m_requestStart = m_requestCommand = m_requestField = false;
            if (!m_loadedOnce) m_loadedOnce = true;
            else ConstantsStep();
            if (!m_closing) RefreshEvent();
            if (!m_closing) DisplayValues();
        }
    }
    KZ_AXFUN::SetMousePointer(KZ_AXFUN::DefaultPointer);
}

bool WorkPanel::closeAccepted() {
    if (m_shown && !m_busy && !isUnloaded()) {
        m_closing = true;
        kz::handlePendingEvents();
        return true;
    }
    m_closing = false;
    return false;
}

bool WorkPanel::queryUnload() { return closeAccepted(); }

void WorkPanel::UnloadIfClosing() {
    if (!m_closing || isUnloaded() || !isLoaded()) return;
    if (closeAccepted()) unload();
}

void WorkPanel::RequestClose() {
    if (isUnloaded() || !isLoaded()) return;
    if (closeAccepted()) unload();
}

void WorkPanel::onUnload() {
    m_shown = false;
    shownPanels().remove(objectName());
    // The standard toolbar and menu stay for the next showing when they are as they were built;
    // any other goes (a hidden window's bars answer nothing).
    if (m_builtToolbar.isEmpty() || !m_toolbar || m_builtToolbar != kzToolBarState(m_toolbar)) {
        m_builtToolbar.clear();
        delete m_toolBarObject;
        m_toolBarObject = nullptr;
    }
    if (m_statusBar) m_statusBar->clearMessage();
    PanelUnload();
    if (m_menuBar) {
        m_menuBar->ClearOptions();
        if (m_builtMenu.isEmpty() || m_builtMenu != m_menuBar->state()) {
            m_builtMenu.clear();
            m_menuBar->ClearMenu(true);
        }
    }
}

// ---- events and commands --------------------------------------------------------------------------

void WorkPanel::Event(const std::function<void()>& body) {
    runTrapped(body);
    UnloadIfClosing();
}

void WorkPanel::Command(const std::function<void()>& body) {
    if (m_commandGuard) return;
    {
        Restore guard(m_commandGuard, true);
        runTrapped(body);
    }
    UnloadIfClosing();
}

void WorkPanel::CallWindow(const std::function<void()>& call) {
    Restore busy(m_busy, true);
    call();
}

void WorkPanel::CallProcedure(const std::function<void()>& call) {
    call();
    TakeFocusBack();
}

void WorkPanel::TakeFocusBack() { takeKeyboardBack(); }

void WorkPanel::ShowControl(const std::function<void()>& set) {
    try {
        set();
    } catch (const KzError&) {
    }
}

void WorkPanel::Kz_Enter_exec() {
    if (CurrentFieldRefused()) return;
    EnterEvent();
    UnloadIfClosing();
}

void WorkPanel::KZMoveMnu(int16_t index) {
    if (index == 4) {
        RequestRefresh(Request::Command);
        Refresh();
    } else if (index == 7) {
        Kz_Enter_exec();
    }
}

void WorkPanel::KZDspMnu(QWidget* window, KZMenuBar*& menuBar, const QString& id) {
    Q_UNUSED(window);
    Q_UNUSED(menuBar);
    runTrapped([&] { MenuCommand(id); });
    UnloadIfClosing();
}

void WorkPanel::UseStandardChrome() {
    m_standardChrome = true;
    AddStatusBar();
    AddToolbar();
}

void WorkPanel::MenuCommand(const QString& id) {
    if (m_standardChrome) BKZM_MOD::ExecuteStandardAction(this, m_menuBar, id);
}

bool WorkPanel::BuildMenu(KZMenuBar& menuBar) {
    if (!m_standardChrome) return false;
    BKZM_MOD::BuildStandardMenu(menuBar, this, 0);
    if (&menuBar == m_menuBar) m_builtMenu = menuBar.state();
    return true;
}

void WorkPanel::AddMenuEntries(KZMenuBar& menuBar) { Q_UNUSED(menuBar); }

void WorkPanel::BuildToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images) {
    if (!m_standardChrome) return;
    BKZM_MOD::BuildStandardToolbar(toolbar, control, images);
    if (&toolbar == m_toolBarObject && control == m_toolbar) m_builtToolbar = kzToolBarState(control);
}

int WorkPanel::ShiftBits(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

void WorkPanel::MenuClicked(const QString& id) {
    KZMenuBar* bar = m_menuBar;
    BKZM_MOD::DispatchCommand(this, bar, id);
    UnloadIfClosing();
}

// ---- fields ---------------------------------------------------------------------------------------

void WorkPanel::AddField(const Field& field) {
    // The panel's filter, on every control of its window, sees the field's focus events.
    m_fields.push_back(field);
}

WorkPanel::Field* WorkPanel::FieldOf(QObject* control) {
    for (Field& f : m_fields)
        if (f.control == control) return &f;
    return nullptr;
}

void WorkPanel::SetNumberBox(QLineEdit* box) {
    if (box && !m_numberBoxes.contains(box)) m_numberBoxes.push_back(box);
}

bool WorkPanel::NumberBoxEvent(QLineEdit* box, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty() || box->isReadOnly()) return false;
        return !isNumberKey(text.at(0));
    }
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
        // A box that takes no typing takes no number from the calculator either.
        if (!isCalculatorOpen() && !box->isReadOnly()) OpenCalculator(box);
        return true;
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

void WorkPanel::OpenCalculator(QLineEdit* box) {
    // Focus events of the fields do nothing while the calculator is up: the number it gives is
    // read here, not by the box's leaving.
    QPointer<QLineEdit> guard(box);
    SetCalculatorOpen(true);
    Event([this, guard] {
        guard->setEnabled(false);
        const double result = KZCALC_MOD::ShowCalculator(guard->text(), BoxReading(guard), guard);
        if (!guard) return;
        guard->setEnabled(true);
        // The whole result is read, also beyond the box's length: the read limits it (with a
        // beep) and shows it with its picture.
        const int maxLength = guard->maxLength();
        guard->setMaxLength(32767);
        guard->setText(QString::number(result, 'f', 0));
        if (Field* f = FieldOf(guard); f && f->read) f->read();
        guard->setMaxLength(maxLength);
        guard->setFocus(Qt::OtherFocusReason);
    });
    if (guard) guard->setEnabled(true);
    SetCalculatorOpen(false);
}

WorkPanel::Field* WorkPanel::CurrentField() {
    if (m_currentField == 0) return nullptr;
    for (Field& f : m_fields)
        if (f.number == m_currentField) return &f;
    return nullptr;
}

NumberReading WorkPanel::BoxReading(QLineEdit* box) const {
    const auto f = std::find_if(m_fields.begin(), m_fields.end(), [box](const Field& g) { return g.control == box; });
    NumberReading reading = f != m_fields.end() ? f->numberReading : NumberReading{};
    if (m_numberBoxes.contains(box)) reading.whole = true;
    return reading;
}

bool WorkPanel::RefusesText(const Field& f) const {
    auto* box = qobject_cast<QLineEdit*>(f.control.data());
    if (!box || !(f.typedNumber || m_numberBoxes.contains(box))) return false;
    return !readTypedNumber(box->text(), BoxReading(box)).has_value();
}

void WorkPanel::RefuseField(Field& f) {
    KZ_AXFUN::Beep();
    m_currentField = f.number;
    if (f.control && f.control->isVisible() && f.control->isEnabled()) f.control->setFocus(Qt::OtherFocusReason);
}

bool WorkPanel::CurrentFieldRefused() {
    Field* f = CurrentField();
    if (!f || !RefusesText(*f)) return false;
    RefuseField(*f);
    return true;
}

bool WorkPanel::ReadCurrentField() {
    Field* f = CurrentField();
    if (!f || !f->read) return true;
    if (CurrentFieldRefused()) return false;
    f->read();
    return true;
}

void WorkPanel::FieldGotFocus(Field& f) {
    if (m_calculatorOpen) return;
    Event([&] {
        m_currentField = f.number;
        if (f.gotFocus) f.gotFocus();
    });
}

void WorkPanel::FieldLostFocus(Field& f, Qt::FocusReason reason) {
    if (m_calculatorOpen) return;
    // A field that a refused box's focus was on its way to hears of the loss of a focus it never
    // had as the focus goes back: it was never entered, and is not left either (its read and its
    // check, which shows the panel's values again, would put them over the text refused).
    if (m_focusNeverEntered && f.control == m_focusNeverEntered) return;
    // The widget the focus goes to (already the application's focus widget while the field hears
    // of its loss).
    QPointer<QPushButton> pressed =
        reason == Qt::MouseFocusReason ? qobject_cast<QPushButton*>(QApplication::focusWidget()) : nullptr;
    if (pressed && pressed->window() != this) pressed = nullptr;
    if (!m_closing && !isUnloaded() && RefusesText(f)) {
        {
            Restore neverEntered(m_focusNeverEntered, QApplication::focusWidget());
            RefuseField(f);
        }
        // The refusal answers the press that took the focus out of the box: the button does not
        // run for it ("Confirmar" and "Renovar" would read the box only to refuse it again, a
        // search would show the panel's values over the text refused). "Fechar" still closes.
        if (pressed && pressed != m_close) m_pressRefused.refuse(this, pressed);
        return;
    }
    const int boxesBefore = seams::messageBoxesShown();
    Event([&] {
        if (f.read) f.read();
        m_currentField = 0;
        if (f.show) ShowControl(f.show);
        if (f.lostFocus) f.lostFocus();
    });
    if (pressed && seams::messageBoxesShown() != boxesBefore && !isUnloaded()) {
        // The press reaches the button right after this focus change; a press that never comes
        // (the button went away meanwhile) is forgotten with the events of this one.
        m_pressedPastMessage = pressed;
        QMetaObject::invokeMethod(this, [this] { m_pressedPastMessage = nullptr; }, Qt::QueuedConnection);
    }
}

// ---- pictures, buttons ----------------------------------------------------------------------------

QLabel* WorkPanel::AddProgramBar(int y, int width) {
    auto* bar = new QLabel(m_content);
    bar->setObjectName(QStringLiteral("Barra1"));
    bar->setGeometry(0, y, width, 30);
    bar->setScaledContents(true);
    AddPicture(bar, QStringLiteral(".\\imagens\\barra.gif"));
    auto* label = new QLabel(m_content);
    label->setObjectName(QStringLiteral("Pgm"));
    label->setGeometry(8, y + 6, 200, 18);
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    return label;
}

QLabel* WorkPanel::AddTopBar(int width) {
    auto* bar = new QLabel(m_content);
    bar->setObjectName(QStringLiteral("Barra"));
    bar->setGeometry(0, 0, width, 30);
    bar->setScaledContents(true);
    AddPicture(bar, QStringLiteral(".\\imagens\\barra.gif"));
    return bar;
}

void WorkPanel::UseFixedFrame() {
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void WorkPanel::UseGreyBackground() {
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(grey);
    setAutoFillBackground(true);
}

void WorkPanel::AddPicture(QLabel* image, const QString& name) { m_pictures.push_back({image, name}); }

void WorkPanel::SetConfirmButton(QPushButton* b) {
    m_confirm = b;
    b->setDefault(true);
    connect(b, &QPushButton::clicked, this, [this] {
        Command([this] {
            if (CurrentFieldRefused()) return;
            if (m_confirm && !m_focusTakenByPress) m_confirm->setFocus(Qt::OtherFocusReason);
            ReadCurrentField();
            Refresh();
            Kz_Enter_exec();
        });
    });
}

void WorkPanel::SetRefreshButton(QPushButton* b) {
    m_refresh = b;
    connect(b, &QPushButton::clicked, this, [this] {
        Command([this] {
            RequestRefresh(Request::Command);
            Refresh();
        });
    });
}

void WorkPanel::SetCloseButton(QPushButton* b) {
    m_close = b;
    connect(b, &QPushButton::clicked, this, trapped([this] {
        if (m_commandGuard) return;
        RequestClose();
    }));
}

// ---- keys and focus -------------------------------------------------------------------------------

bool WorkPanel::KeyDown(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_confirm && m_confirm->isEnabled()) {
        m_confirm->click();
        return true;
    }
    if (key == Qt::Key_Escape && m_close && m_close->isEnabled()) {
        m_close->click();
        return true;
    }
    MenuKeyHook(key, event->modifiers());
    return false;
}

void WorkPanel::MenuKeyHook(int key, Qt::KeyboardModifiers modifiers) {
    BKZM_MOD::HandleMenuKey(key, ShiftBits(modifiers), this, m_menuBar);
}

bool WorkPanel::eventFilter(QObject* watched, QEvent* event) {
    if (m_pressRefused.takes(watched, event)) return true;
    if (m_pressedPastMessage && watched == m_pressedPastMessage && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The button's action runs as Enter would have run it after the field's message; the
        // focus change it would make has been made already.
        QPointer<QPushButton> button = m_pressedPastMessage;
        m_pressedPastMessage = nullptr;
        Restore taken(m_focusTakenByPress, true);
        if (button->isEnabled()) button->click();
        return true;
    }
    if (!m_numberBoxes.isEmpty()) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && m_numberBoxes.contains(box) && NumberBoxEvent(box, event)) return true;
    }
    switch (event->type()) {
    case QEvent::ChildAdded:
        Watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::KeyPress: {
        // The window sees keys before its controls.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != this || !isEnabled() || isUnloaded()) break;
        // Only the first receiver: a key its control ignores travels on to the parents.
        QWidget* first = QApplication::focusWidget();
        if (w != (first && first->window() == this ? first : static_cast<QWidget*>(this))) break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_commandGuard) break;
        const int k = key->key();
        if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta) break;
        bool consumed = false;
        runTrapped([&] { consumed = KeyDown(key); });
        UnloadIfClosing();
        if (consumed) return true;
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        Field* f = FieldOf(watched);
        if (!f) break;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup is no focus change inside the panel; the focus a
        // field is given as the panel opens is (no field is current yet then).
        if (reason == Qt::PopupFocusReason) break;
        if (reason == Qt::ActiveWindowFocusReason) {
            // The window system activates a window also while a statement waits for the server:
            // the field's answer then waits for the work under way.
            if (event->type() == QEvent::FocusIn && m_currentField == 0)
                kz::runUnlessHeld(watched, [this, watched] {
                    if (Field* g = FieldOf(watched); g && m_currentField == 0) FieldGotFocus(*g);
                });
            break;
        }
        // A focus moved while a statement waits for the server (a field hidden or disabled in
        // the meantime) is heard of once the wait has ended.
        kz::runAfterTheWait(watched, [this, watched, in = event->type() == QEvent::FocusIn, reason] {
            Field* g = FieldOf(watched);
            if (!g) return;
            if (in) FieldGotFocus(*g);
            else FieldLostFocus(*g, reason);
        });
        break;
    }
    default:
        break;
    }
    return KzWindow::eventFilter(watched, event);
}

void WorkPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
        if (m_closing)
            QMetaObject::invokeMethod(this, [this] { kz::runUnlessHeld(this, [this] { UnloadIfClosing(); }); },
                                      Qt::QueuedConnection);
    }
    KzWindow::changeEvent(event);
}

}  // namespace kz
