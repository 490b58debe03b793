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
#include <algorithm>

// The window system's own entry points for a key and a mouse button read from the devices.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString& text,
                                    bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace kztest {

namespace {

int g_timestamp = 1000;

// A key as the keyboard sends it: the window under the keyboard, its press, then its release.
void pressAndRelease(QWindow* into, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    QPointer<QWindow> window = into ? into : QGuiApplication::focusWindow();
    if (!window) return;
    qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, text, false, 1);
    if (!window) window = QGuiApplication::focusWindow();
    if (window) qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods, text, false, 1);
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

// The window the clerk clicks made the active one, as the window manager makes it on the click.
void activateForClick(QWindow* window) {
    QWidget* widget = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) widget = top;
    if (!widget || QApplication::activeWindow() == widget) return;
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
}

}  // namespace

TypeAhead::TypeAhead() : m_keyboard(new QTimer(this)) {
    m_keyboard->setInterval(KeyIntervalMs);
    // Started anew for each piece before it is read: a piece that opens a window the program waits
    // on in a loop of its own (a click that opens a search) does not keep the pieces after it from
    // being read in that loop, as a timer in its own call would.
    m_keyboard->setSingleShot(true);
    connect(m_keyboard, &QTimer::timeout, this, &TypeAhead::readNext);
}

TypeAhead::~TypeAhead() = default;

TypeAhead& TypeAhead::type(const QString& text) {
    for (const QChar c : text) {
        QPointer<QWindow> into = m_into;
        const bool wasInto = !m_into.isNull();
        m_put.push_back([into, wasInto, c] {
            if (wasInto && !into) return;
            pressAndRelease(into, keyOf(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        });
    }
    return *this;
}

TypeAhead& TypeAhead::key(Qt::Key key, Qt::KeyboardModifiers mods) {
    QPointer<QWindow> into = m_into;
    const bool wasInto = !m_into.isNull();
    m_put.push_back([into, wasInto, key, mods] {
        if (wasInto && !into) return;
        QString text;
        if (key == Qt::Key_Tab) text = QStringLiteral("\t");
        else if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
        else if (key == Qt::Key_Escape) text = QString(QChar(27));
        else if (key == Qt::Key_Backspace) text = QString(QChar(8));
        pressAndRelease(into, key, mods, text);
    });
    return *this;
}

TypeAhead& TypeAhead::into(QWidget* window) {
    m_into = window ? window->window()->windowHandle() : nullptr;
    return *this;
}

namespace {
// A click as the mouse gives it: the button pressed, then released, each read on its own when its
// turn comes (the release may come while the program still works on the press); a double click
// presses twice. The place is taken now, as the pointer is put there.
void putClick(std::deque<std::function<void()>>& put, QWidget* widget, QPoint at, int clicks) {
    if (at.x() < 0) at = widget->rect().center();
    QWidget* top = widget->window();
    QPointer<QWindow> window = top->windowHandle();
    const QPointF local = widget->mapTo(top, at);
    const QPointF global = widget->mapToGlobal(at);
    for (int n = 0; n < clicks; ++n) {
        put.push_back([window, local, global, first = n == 0] {
            if (!window) return;
            if (first) activateForClick(window);
            qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                Qt::NoModifier, g_timestamp += 10);
        });
        put.push_back([window, local, global, last = n + 1 == clicks] {
            if (window)
                qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                                    Qt::NoModifier, g_timestamp += 10);
            // The next click is a click of its own, never the second of a double click.
            if (last) g_timestamp += 5000;
        });
    }
}
}  // namespace

TypeAhead& TypeAhead::click(QWidget* widget, QPoint at) {
    putClick(m_put, widget, at, 1);
    return *this;
}

TypeAhead& TypeAhead::doubleClick(QWidget* widget, QPoint at) {
    putClick(m_put, widget, at, 2);
    return *this;
}

TypeAhead& TypeAhead::then(std::function<void()> act) {
    m_put.push_back(std::move(act));
    return *this;
}

void TypeAhead::send() {
    while (!m_put.empty()) {
        m_pieces.push_back(std::move(m_put.front()));
        m_put.pop_front();
        ++m_sent;
    }
    if (!m_pieces.empty() && !m_keyboard->isActive()) m_keyboard->start();
}

void TypeAhead::readNext() {
    if (m_pieces.empty()) return;
    std::function<void()> piece = std::move(m_pieces.front());
    m_pieces.pop_front();
    ++m_read;
    if (!m_pieces.empty()) m_keyboard->start();
    piece();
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
    for (const QString& text : boxes().texts()) lines << QStringLiteral("box: ") + text;
    return lines;
}

}  // namespace kztest
