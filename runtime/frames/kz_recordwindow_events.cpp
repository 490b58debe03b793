// The record window's events: the keys of the window and of its fields, the focus, clicks and
// popups of its controls and grid, each handed to the machine as the event it is.
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_recordwindow_internal.h"

#include "runtime/text/kz_typednumber.h"

#include "runtime/frames/kz_twolevelmachine.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace kz {

using namespace recordwindow;

namespace {

bool isNumeric(const ControlDesc& c) {
    return c.kind == ControlKind::Number || c.kind == ControlKind::Money;
}

// The keys a numeric field lets through: the keys of a number.
bool numericKey(const QString& text) { return std::all_of(text.begin(), text.end(), isNumberKey); }

}  // namespace

// ---- events ------------------------------------------------------------------------------------------------

bool RecordWindow::windowKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter presses the focused button, else the default button "Confirmar".
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QPushButton* target = focused && focused->window() == this ? focused : m_confirm;
        if (target && target->isEnabled() && target->isVisible()) target->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_close->isEnabled()) m_close->click();
        return true;
    }
    command([&] { BKZM_MOD::HandleMenuKey(key, 0, this, m_menuBar ? m_menuBar : KZ_AXFUN::EnsureMenuBar()); });
    return false;
}

void RecordWindow::keyPressEvent(QKeyEvent* event) {
    // The line grid lets Esc through once it has no cell or line left to drop: it presses
    // "Fechar", as it does from every box of the window.
    if (event->key() == Qt::Key_Escape) {
        windowKey(event);
        event->accept();
        return;
    }
    KzWindow::keyPressEvent(event);
}

bool RecordWindow::fieldKeyPress(int field, QObject* watched, QKeyEvent* event) {
    const ControlDesc& c = m_desc.fields[field - 1];
    if (event->key() == Qt::Key_F4) {
        if (c.f4) entry([this, field] { m_machine->f4Pressed(field); });
        return c.f4 != nullptr;
    }
    if (c.kind == ControlKind::Combo) return false;
    const QString t = event->text();
    if (t.isEmpty() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (isNumeric(c) && !numericKey(t)) return true;
    if (c.upperTyping && t != t.toUpper()) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), t.toUpper(), event->isAutoRepeat(),
                        ushort(event->count()));
        QCoreApplication::sendEvent(watched, &upper);
        return true;
    }
    return false;
}

bool RecordWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_grid && (watched == m_grid || watched == m_grid->viewport())) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // The focus back from the grid's own cell editor, or from a message box or another
            // window, is no entry into the grid.
            const bool internal = m_gridFocusInternal;
            m_gridFocusInternal = false;
            if (watched == m_grid && !internal && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                focusEntry([this] { m_twoLevel->gridGotFocus(); });
            break;
        }
        case QEvent::FocusOut:
            if (watched == m_grid && m_grid->isAncestorOf(QApplication::focusWidget())) m_gridFocusInternal = true;
            break;
        case QEvent::Leave:
            if (watched == m_grid->viewport()) m_twoLevel->gridMouseLeft();
            break;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (watched == m_grid->viewport() && mouse->button() == Qt::RightButton) {
                const int column = m_grid->ColContaining(mouse->position().toPoint().x());
                const int row = m_grid->RowContaining(mouse->position().toPoint().y());
                if (row == m_grid->Row() && column == m_grid->Col()) entry([this, column] { m_twoLevel->cellCalculator(column); });
                return true;
            }
            break;
        }
        default: break;
        }
        return KzWindow::eventFilter(watched, event);
    }
    const int field = m_fieldOf.value(watched, 0);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool windowSwitch = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (field > 0) {
            // Coming back from a message box or another window is no new entry into the field.
            if (!windowSwitch || m_machine->inputField() != field)
                focusEntry([this, field] { m_machine->fieldGotFocus(field); });
        } else if (watched == m_confirm && !windowSwitch) {
            focusEntry([this] { m_machine->confirmGotFocus(); });
            // A press on "Confirmar" whose entry was refused (the focus is back in a box) has had
            // its answer: the press goes no further, so that "Confirmar" does not refuse it again.
            if (reason == Qt::MouseFocusReason && QApplication::focusWidget() != m_confirm)
                m_pressRefused.refuse(this, m_confirm);
        }
        // The check run on the way in sent the focus elsewhere (back to a box that refused its
        // text): the control is not entered at all, so it shows no selected text and no cursor. (A
        // window that is not the active one keeps its focus to itself: a key the clerk typed into
        // it before clicking another window moves it there.)
        QWidget* const focusNow = isActiveWindow() ? QApplication::focusWidget() : focusWidget();
        if ((field > 0 || watched == m_confirm) && focusNow != watched) return true;
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (field > 0 && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            focusEntry([this, field] { m_machine->fieldLostFocus(field); });
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched->property(LockedProperty).toBool() && qobject_cast<QComboBox*>(watched)) {
            const int k = key->key();
            if (k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Return && k != Qt::Key_Enter &&
                k != Qt::Key_Escape)
                return true;
        }
        if (field > 0 && m_desc.fields[field - 1].multiLine &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            // Enter confirms from a box of several lines too; Ctrl+Enter breaks the line.
            if (auto* box = qobject_cast<QPlainTextEdit*>(watched); box && !box->isReadOnly())
                box->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (windowKey(key)) return true;
        if (field > 0) return fieldKeyPress(field, watched, key);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
        if (m_pressRefused.takes(watched, event)) return true;
        if (watched->property(LockedProperty).toBool() && qobject_cast<QComboBox*>(watched)) return true;
        const bool press = event->type() == QEvent::MouseButtonPress;
        const QVariant picture = watched->property(PictureProperty);
        if (press && picture.isValid() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            command([this, i = picture.toInt()] { m_machine->pictureClicked(i); });
            return true;
        }
        if (field > 0 && press && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
            !m_machine->focusSuppressed()) {
            if (m_desc.fields[field - 1].calculator) {
                entry([this, field] { m_machine->calculatorRequested(field); });
                return true;
            }
            if (m_desc.fields[field - 1].calendar) {
                entry([this, field] { m_machine->calendarRequested(field); });
                return true;
            }
        }
        break;
    }
    default: break;
    }
    return KzWindow::eventFilter(watched, event);
}

}  // namespace kz
