#include "tests/harness/type_ahead.h"

#include "platform/kzdata/kzdata.h"
#include "runtime/core/kz_inputhold.h"
#include "tests/harness/kztest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <qpa/qwindowsysteminterface.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// The window system's own entry points for a key and a mouse button read from the devices.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString& text,
                                    bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace kztest {

namespace {

int g_timestamp = 1000;

// The pieces of a batch being read: each is put on the window system's queue, for the window it
// is for now, and the program reads them all together once it runs its events again.
bool g_readInOneBatch = false;

QWindow* topmostWindow();

// A key as the keyboard sends it: the window under the keyboard, its press, then its release.
// While no window has the keyboard (the one that had it closed, and the window manager has not
// given it to another yet) the window system gives the key to the window under the pointer: the
// topmost, where the clerk worked.
void pressAndRelease(QWindow* into, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    const auto keyboard = [] { return QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : topmostWindow(); };
    QPointer<QWindow> window = into ? into : keyboard();
    if (!window) return;
    if (g_readInOneBatch) {
        using Queued = QWindowSystemInterface::AsynchronousDelivery;
        QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, mods, text);
        QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, mods, text);
        return;
    }
    qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, text, false, 1);
    if (!window) window = keyboard();
    if (window) qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods, text, false, 1);
}

// How long a key waits at most for a message box that has come up to get the keyboard: far
// beyond the moment it takes on any machine; past it the test fails, saying so.
constexpr int BoxKeyboardGuardMs = 20000;

// Whether a message box that has come up has not got the keyboard yet (a key now would go to the
// window it blocks). A key waits for it.
std::function<bool()> onceABoxHasTheKeyboard() {
    auto since = std::make_shared<QElapsedTimer>();
    return [since] {
        QWidget* modal = QApplication::activeModalWidget();
        QWindow* keyboard = QGuiApplication::focusWindow();
        const bool waits = modal && keyboard && modal->windowHandle() != keyboard &&
                           !modal->isAncestorOf(QWidget::find(keyboard->winId()));
        if (!waits) return true;
        if (!since->isValid()) since->start();
        if (since->elapsed() < BoxKeyboardGuardMs) return false;
        ADD_FAILURE() << "the message box \"" << modal->objectName().toStdString()
                      << "\" never got the keyboard: the key typed for it goes to the window it blocks";
        return true;
    };
}

Qt::Key keyOf(QChar c) {
    if (c.isDigit()) return Qt::Key(Qt::Key_0 + c.digitValue());
    if (c.isLetter() && c.toLatin1() != 0) return Qt::Key(Qt::Key_A + (c.toUpper().toLatin1() - 'A'));
    switch (c.unicode()) {
    case '.': return Qt::Key_Period;
    case ',': return Qt::Key_Comma;
    case '-': return Qt::Key_Minus;
    case '/': return Qt::Key_Slash;
    case ' ': return Qt::Key_Space;
    default: return Qt::Key_unknown;
    }
}

// The window the clerk clicks made the active one, as the window manager makes it on the click (in a
// batch, in its place among the pieces queued).
void activateForClick(QWidget* widget) {
    if (!widget || QApplication::activeWindow() == widget) return;
    if (g_readInOneBatch) {
        if (widget->windowHandle()) QWindowSystemInterface::handleWindowActivated(widget->windowHandle(), Qt::ActiveWindowFocusReason);
        return;
    }
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
}

// The windows as the window manager stacks them: a window shown goes on top, and so does one made
// the active one (a click raises the window it activates). While a clerk types, the window manager
// gives the keyboard to the topmost window a moment after the window that had it closed (a message
// box answered), as a window manager does.
class Stacking : public QObject {
public:
    // The window manager's moment.
    static constexpr int FocusBackMs = 30;

    Stacking() { qApp->installEventFilter(this); }
    // A clerk types now (the window manager gives the keyboard back only then: the other tests'
    // windows are left as the window system here leaves them).
    void typing(bool begins) { m_typists += begins ? 1 : -1; }
    void givesTheKeyboardBack(bool gives) { m_givesBack = gives; }

    // The topmost window shown, none when none is.
    QWindow* topmost() {
        for (auto w = m_order.rbegin(); w != m_order.rend(); ++w)
            if (*w && (*w)->isVisible() && (*w)->windowHandle() && (*w)->windowType() != Qt::Popup &&
                (*w)->windowType() != Qt::ToolTip)
                return (*w)->windowHandle();
        // A window shown before the stacking was watched.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                return w->windowHandle();
        return nullptr;
    }

    // The topmost window shown whose frame holds the point of the screen.
    QWidget* windowAt(QPoint global) {
        for (auto w = m_order.rbegin(); w != m_order.rend(); ++w)
            if (*w && (*w)->isVisible() && (*w)->frameGeometry().contains(global)) return *w;
        // A window shown before the stacking was watched.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->frameGeometry().contains(global)) return w;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window closed: should it leave no window with the keyboard, the window manager gives it
        // to the topmost a moment later.
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            m_typists > 0 && m_givesBack)
            QTimer::singleShot(FocusBackMs, this, [this] {
                if (QGuiApplication::focusWindow() || m_typists == 0 || !m_givesBack) return;
                if (QWindow* top = topmost()) activateForClick(QWidget::find(top->winId()));
            });
        if ((event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            auto* window = static_cast<QWidget*>(watched);
            m_order.removeAll(nullptr);
            m_order.removeAll(window);
            m_order.push_back(window);
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_order;  // bottom first
    int m_typists = 0;
    bool m_givesBack = true;
};

Stacking& stacking() {
    static Stacking* s = new Stacking;
    return *s;
}

QWindow* topmostWindow() { return stacking().topmost(); }

}  // namespace

TypeAhead::TypeAhead() : m_keyboard(new QTimer(this)) {
    stacking().typing(true);
    m_keyboard->setInterval(KeyIntervalMs);
    // Started anew for each piece before it is read: a piece that opens a window the program waits
    // on in a loop of its own (a click that opens a search) does not keep the pieces after it from
    // being read in that loop, as a timer in its own call would.
    m_keyboard->setSingleShot(true);
    connect(m_keyboard, &QTimer::timeout, this, &TypeAhead::readNext);
}

TypeAhead::~TypeAhead() { stacking().typing(false); }

void TypeAhead::put(std::function<void()> act, std::function<bool()> ready) {
    if (std::exchange(m_nextOnceQuiet, false)) {
        auto quiet = std::make_shared<QElapsedTimer>();
        ready = [quiet, ready = std::move(ready)] {
            if (kzdata::KZ_DB_WaitsForServer() || kz::clerksInputWaits() || kz::eventsReadByAWait() || !quiet->isValid()) {
                quiet->start();
                return false;
            }
            return quiet->elapsed() >= 300 && (!ready || ready());
        };
    }
    m_put.push_back({std::exchange(m_nextAfterMs, KeyIntervalMs), std::move(act), std::move(ready)});
}

TypeAhead& TypeAhead::onceQuiet() {
    m_nextOnceQuiet = true;
    return *this;
}

TypeAhead& TypeAhead::pause(int ms) {
    m_nextAfterMs = ms;
    return *this;
}

TypeAhead& TypeAhead::type(const QString& text) {
    for (const QChar c : text) {
        QPointer<QWindow> into = m_into;
        const bool wasInto = !m_into.isNull();
        put([into, wasInto, c] {
            if (wasInto && !into) return;
            pressAndRelease(into, keyOf(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }, wasInto ? std::function<bool()>() : onceABoxHasTheKeyboard());
    }
    return *this;
}

TypeAhead& TypeAhead::key(Qt::Key key, Qt::KeyboardModifiers mods) {
    QPointer<QWindow> into = m_into;
    const bool wasInto = !m_into.isNull();
    put([into, wasInto, key, mods] {
        if (wasInto && !into) return;
        QString text;
        if (key == Qt::Key_Tab) text = QStringLiteral("\t");
        else if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
        else if (key == Qt::Key_Escape) text = QString(QChar(27));
        else if (key == Qt::Key_Backspace) text = QString(QChar(8));
        pressAndRelease(into, key, mods, text);
    }, wasInto ? std::function<bool()>() : onceABoxHasTheKeyboard());
    return *this;
}

TypeAhead& TypeAhead::into(QWidget* window) {
    m_into = window ? window->window()->windowHandle() : nullptr;
    return *this;
}

// A click as the mouse gives it: the button pressed, then released, each read on its own when its
// turn comes (the release may come while the program still works on the press); a double click
// presses twice. The point of the screen is taken now, as the pointer is put there; the window
// under it when the press is read takes the press, and its release too, as the window system
// gives a window the button it pressed on it.
void TypeAhead::putClick(QWidget* widget, QPoint at, int clicks) {
    if (at.x() < 0) at = widget->rect().center();
    const QPoint global = widget->mapToGlobal(at);
    auto pressedOn = std::make_shared<QPointer<QWidget>>();
    const auto send = [global](QWidget* window, QEvent::Type type, Qt::MouseButtons buttons) {
        if (!window || !window->windowHandle()) return;
        const QPointF local = window->mapFromGlobal(global);
        if (g_readInOneBatch)
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window->windowHandle(), ulong(g_timestamp += 10), local, QPointF(global), buttons, Qt::LeftButton, type);
        else
            qt_handleMouseEvent(window->windowHandle(), local, global, buttons, Qt::LeftButton, type, Qt::NoModifier,
                                g_timestamp += 10);
    };
    for (int n = 0; n < clicks; ++n) {
        put([global, pressedOn, send, first = n == 0] {
            QWidget* window = stacking().windowAt(global);
            *pressedOn = window;
            if (!window) return;
            if (first) activateForClick(window);
            // A press on the window's frame is the window manager's.
            if (!window->geometry().contains(global)) {
                *pressedOn = nullptr;
                return;
            }
            send(window, QEvent::MouseButtonPress, Qt::LeftButton);
        });
        put([pressedOn, send, last = n + 1 == clicks] {
            send(*pressedOn, QEvent::MouseButtonRelease, Qt::NoButton);
            // The next click is a click of its own, never the second of a double click.
            if (last) g_timestamp += 5000;
        });
    }
}

TypeAhead& TypeAhead::click(QWidget* widget, QPoint at) {
    putClick(widget, at, 1);
    return *this;
}

TypeAhead& TypeAhead::doubleClick(QWidget* widget, QPoint at) {
    putClick(widget, at, 2);
    return *this;
}

TypeAhead& TypeAhead::inOneBatch(const std::function<void(TypeAhead&)>& pieces) {
    const std::size_t first = m_put.size();
    const int afterMs = m_nextAfterMs;
    pieces(*this);
    std::vector<std::function<void()>> acts;
    std::function<bool()> ready;
    for (std::size_t n = first; n < m_put.size(); ++n) {
        if (n == first) ready = std::move(m_put[n].ready);
        acts.push_back(std::move(m_put[n].act));
    }
    m_put.erase(m_put.begin() + std::ptrdiff_t(first), m_put.end());
    m_nextAfterMs = afterMs;
    put([acts = std::move(acts)] {
        g_readInOneBatch = true;
        for (const auto& act : acts) act();
        g_readInOneBatch = false;
    }, std::move(ready));
    return *this;
}

TypeAhead& TypeAhead::then(std::function<void()> act) {
    put(std::move(act));
    return *this;
}

void TypeAhead::send() {
    while (!m_put.empty()) {
        m_pieces.push_back(std::move(m_put.front()));
        m_put.pop_front();
        ++m_sent;
    }
    if (!m_pieces.empty() && !m_keyboard->isActive()) m_keyboard->start(m_pieces.front().afterMs);
}

void TypeAhead::readNext() {
    if (m_pieces.empty()) return;
    if (m_pieces.front().ready && !m_pieces.front().ready()) {
        m_keyboard->start(1);
        return;
    }
    std::function<void()> piece = std::move(m_pieces.front().act);
    m_pieces.pop_front();
    ++m_read;
    if (!m_pieces.empty()) m_keyboard->start(m_pieces.front().afterMs);
    piece();
}

void windowManagerGivesTheKeyboardBack(bool gives) { stacking().givesTheKeyboardBack(gives); }

void keyFromTheKeyboard(QWindow* into, Qt::Key key, const QString& text) {
    pressAndRelease(into, key, Qt::NoModifier, text);
}

bool settleUntilQuiet(const TypeAhead* typed, int quietMs, int limitMs) {
    QElapsedTimer limit, quiet;
    limit.start();
    quiet.start();
    while (limit.elapsed() < limitMs) {
        QElapsedTimer round;
        round.start();
        settle(1);
        QTest::qWait(2);
        // A round that took long ran work (a statement's wait included) in the middle of it.
        if (round.elapsed() > 50 || kzdata::KZ_DB_WaitsForServer() || kz::clerksInputWaits() || (typed && !typed->allRead()))
            quiet.restart();
        else if (quiet.elapsed() >= quietMs)
            return true;
    }
    // Never quiet within the guard: what it waited for, for the failure the caller reports.
    std::fprintf(stderr, "settleUntilQuiet: not quiet within %d ms:%s%s%s\n", limitMs,
                 kzdata::KZ_DB_WaitsForServer() ? " a statement waits for the server;" : "",
                 kz::clerksInputWaits() ? " the clerk's input still waits its turn;" : "",
                 typed && !typed->allRead() ? " keys the clerk typed were never read;" : "");
    return false;
}

QStringList screen() {
    QStringList lines;
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) windows << w;
    std::sort(windows.begin(), windows.end(),
              [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
    for (QWidget* window : windows) {
        QWidget* focus = window->focusWidget();
        lines << QStringLiteral("%1%2, focus %3")
                     .arg(window->objectName(), QApplication::activeWindow() == window ? QStringLiteral(" (active)") : QString(),
                          focus ? focus->objectName() : QStringLiteral("-"));
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window)) continue;
            const QString name = w->objectName();
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                lines << QStringLiteral("  %1: [%2]").arg(name, combo->currentText());
            } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
                if (qobject_cast<QComboBox*>(w->parentWidget())) continue;
                lines << QStringLiteral("  %1: %2").arg(name.isEmpty() ? QStringLiteral("(editor)") : name, box->text());
            } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
                lines << QStringLiteral("  %1: %2").arg(name).arg(check->checkState());
            } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
                lines << QStringLiteral("  %1: %2").arg(name).arg(option->isChecked());
            } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
                lines << QStringLiteral("  %1: %2").arg(name, area->toPlainText());
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                const QAbstractItemModel* model = view->model();
                if (!model || qobject_cast<QComboBox*>(w->parentWidget())) continue;
                for (int r = 0; r < model->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
                    lines << QStringLiteral("  %1[%2]: %3").arg(name).arg(r).arg(cells.join(QLatin1String(" | ")));
                }
                if (view->currentIndex().isValid())
                    lines << QStringLiteral("  %1 at %2,%3").arg(name).arg(view->currentIndex().row()).arg(view->currentIndex().column());
            }
        }
    }
    // A box shown for real tells how the clerk's input answered it, or that it never did.
    for (const RecordedBox& box : boxes().boxes())
        lines << QStringLiteral("box: ") + box.text +
                     (!box.shownForReal ? QString()
                      : box.leftUp      ? QStringLiteral(" (left up)")
                                        : QStringLiteral(" (answered %1)").arg(box.answer));
    if (QWidget* up = QApplication::activeModalWidget()) lines << QStringLiteral("box still up: ") + up->objectName();
    return lines;
}

}  // namespace kztest
