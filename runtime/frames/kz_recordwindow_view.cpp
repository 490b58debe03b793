// The record window as the machine's RecordView: texts, list keys, locks, enabling and
// focus of its controls, and the calculator and calendar popups.
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_recordwindow_internal.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_calc.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_mcal_mod.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kz {

using namespace recordwindow;

// Looks the control up by name and tries the widget classes in turn. An unknown name gives a null
// pointer, which fails every cast, so it reads as an empty string, as does any other kind of
// widget.
QString RecordWindow::text(const QString& control) const {
    QWidget* w = m_widgets.value(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return QString();
}

// Handles line edits, multi-line edits and labels. A combo box falls through unchanged, as its
// selection is set by key in selectComboKey.
void RecordWindow::setText(const QString& control, const QString& text) {
    QWidget* w = m_widgets.value(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The machine shows every field again after each step; a box that already shows the text,
        // from its start and not being typed in, is left alone rather than set and repainted.
        if (e->text() == text && !e->hasFocus() && e->cursorPosition() == 0 && !e->hasSelectedText() && !e->isModified())
            return;
        e->setText(text);
        // QLineEdit::setText leaves the cursor at the end, which would scroll a long text out to
        // its tail. Going back to 0 shows the start and lets the next call with the same text
        // return early.
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        // setPlainText resets the cursor and the undo history, so an unchanged text is not set
        // again.
        if (p->toPlainText() != text) p->setPlainText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    }
}

// An invalid QVariant means that the name has no list holder or no combo box. With nothing
// selected, currentIndex is -1 and goes to the holder as it is.
QVariant RecordWindow::comboKey(const QString& control) const {
    const auto holder = m_combos.value(control);
    auto* combo = qobject_cast<QComboBox*>(m_widgets.value(control));
    if (!holder || !combo) return QVariant();
    return holder->GetIdx(combo->currentIndex());
}

void RecordWindow::selectComboKey(const QString& control, const QVariant& key) {
    if (const auto holder = m_combos.value(control)) holder->SetIdx(key);
}

void RecordWindow::setLocked(const QString& control, bool locked) {
    QWidget* w = m_widgets.value(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(locked);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setReadOnly(locked);
    // The property is set on every kind of widget, because a combo box has no read-only state;
    // isLocked reads it back. A locked control stays enabled and can still take the focus.
    if (w) w->setProperty(LockedProperty, locked);
}

bool RecordWindow::isLocked(const QString& control) const {
    QWidget* w = m_widgets.value(control);
    return w && w->property(LockedProperty).toBool();
}

void RecordWindow::setControlEnabled(const QString& control, bool enabled) {
    if (QWidget* w = m_widgets.value(control)) w->setEnabled(enabled);
}

bool RecordWindow::isControlEnabled(const QString& control) const {
    QWidget* w = m_widgets.value(control);
    // Qt also reports a control as disabled while a parent is, so this can be false after
    // setControlEnabled with true.
    return w && w->isEnabled();
}

void RecordWindow::selectAllText(const QString& control) {
    KZ_AXFUN::SelectAllOnEntry(qobject_cast<QLineEdit*>(m_widgets.value(control)));
}

void RecordWindow::focusControl(const QString& control) {
    // The page comes first because a widget on a hidden page cannot take the keyboard focus. The
    // two-level machine's focusGrid relies on this order.
    showPage(pageOf(control));
    KZ_AXFUN::FocusControl(this, m_widgets.value(control));
}

void RecordWindow::focusFirstAvailable(const QStringList& controls) {
    // The first of them that can take the focus, its page shown first.
    for (const QString& name : controls) {
        // This loop only picks the page. With the first name disabled and the second enabled on
        // page 2, page 2 is shown, and the helper below then sets the focus from the same list.
        QWidget* w = m_widgets.value(name);
        if (!w || !w->isEnabled()) continue;
        const int page = pageOf(name);
        if (page >= 0 && page != m_currentPage) showPage(page);
        break;
    }
    KZ_AXFUN::FocusFirstAvailable(this, controls);
}

QString RecordWindow::activeControl() const {
    QWidget* f = focusWidget();
    // An editor inside the grid can hold the focus, so any descendant of the grid counts as the
    // grid itself.
    if (f && m_grid && (f == m_grid || m_grid->isAncestorOf(f))) return m_grid->objectName();
    // Comparing the pointers makes sure that the name belongs to the registered control and not to
    // an inner widget; otherwise the result is empty.
    return f && m_widgets.value(f->objectName()) == f ? f->objectName() : QString();
}

void RecordWindow::showMode(const QString& mode) {
    if (m_modeBox->text() != mode || m_modeBox->hasFocus()) m_modeBox->setText(mode);
    setPanel(1, KZ_AXFUN::ModeCaption(3, mode));
}

void RecordWindow::showNotice(const QString& text) { setPanel(2, text); }

void RecordWindow::setProgramLabel(const QString& label) { m_pgm->setText(label); }

void RecordWindow::setDeleteEnabled(bool enabled) { m_delete->setEnabled(enabled); }

bool RecordWindow::isDeleteEnabled() const { return m_delete->isEnabled(); }

void RecordWindow::setNavigationEnabled(bool enabled) {
    // Without navigation buttons the lookups below would give null pointers to dereference.
    if (!m_desc.navigationButtons) return;
    for (const QString& name : {QStringLiteral("Btn_select1"), QStringLiteral("Btn_first1"), QStringLiteral("Btn_next1"),
                                QStringLiteral("Btn_last1")})
        m_widgets.value(name)->setEnabled(enabled);
    // Previous needs both flags: with previousEnabled false it stays off even when the others are
    // switched on.
    m_widgets.value(QStringLiteral("Btn_previous1"))->setEnabled(enabled && m_desc.previousEnabled);
}

double RecordWindow::calculator(const QString& control, double value) {
    return KZCALC_MOD::ShowCalculator(value, m_widgets.value(control));
}

QString RecordWindow::calendar(const QString& control, const QString& text) {
    QWidget* w = m_widgets.value(control);
    if (!w) return text;
    // The popup takes its position in twips, top before left, while Qt gives pixels relative to
    // the control's parent.
    return kz_mcal_mod::ShowCalendar(text, this, w->y() * KZ_AXFUN::TwipsPerPixelY, w->x() * KZ_AXFUN::TwipsPerPixelX,
                                     w->width() * KZ_AXFUN::TwipsPerPixelX, QStringLiteral("dd/mm/yyyy"),
                                     2 * KZ_AXFUN::CaptionHeight, w);
}

// The two-level machine's queryUnload calls this after raising its close request, so handlers run
// from here already find that flag set.
void RecordWindow::pumpEvents() { kz::handlePendingEvents(); }

void RecordWindow::takeFocusBack() { takeKeyboardBack(); }

}  // namespace kz
