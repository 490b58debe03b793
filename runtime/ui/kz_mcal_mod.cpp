/*
 * Runs a calendar popup as a modal question and returns the answer as text. SelectedDate carries
 * the date both ways: ShowCalendar sets it, the popup opens on it, a pick overwrites it, and it is
 * formatted once the popup is hidden.
 */
#include "runtime/ui/kz_mcal_mod.h"

#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"

#include <QCalendarWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kz_mcal_mod {

kz::Date SelectedDate;

QString ShowCalendar(const QString& text, QWidget*, int, int, int, const QString& picture, int, QWidget* control) {
    int16_t error = 0;
    const kz::Date typed = kz_stdfu_mod::TextToDate(text, picture, kz::Date(), error);
    SelectedDate = (error != 0 || typed.isEmpty()) ? kz::Date::today() : typed;

    FKZCalendar form;
    if (control) form.move(control->mapToGlobal(QPoint(control->width(), 0)));
    form.show();
    // The first callback tells when the popup is gone; the second lets its closed signal end the
    // waiting loop.
    kz_stdfu_mod::WaitForHandle([&] { return !form.isVisible(); },
                                [&](QEventLoop& loop) { QObject::connect(&form, &FKZCalendar::closed, &loop, &QEventLoop::quit); });
    return kz_stdfu_mod::Format(SelectedDate, picture);
}

}  // namespace kz_mcal_mod

FKZCalendar::FKZCalendar(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FKZCalendar"));
    m_view = new QCalendarWidget(this);
    m_view->setObjectName(QStringLiteral("KZMonthView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // A mouse click emits clicked and the Enter key emits activated, so both lead to pick.
    connect(m_view, &QCalendarWidget::clicked, this, &FKZCalendar::pick);
    connect(m_view, &QCalendarWidget::activated, this, &FKZCalendar::pick);
}

void FKZCalendar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The month view covers the years 1601 to 9999; a date outside them opens on today.
    const kz::Date d = kz_mcal_mod::SelectedDate;
    // Just the view falls back to today; SelectedDate is left alone, so closing without a pick
    // still returns it.
    const QDate shown = d.year() >= 1601 && d.year() <= 9999 ? d.date() : kz::Date::today().date();
    m_view->setSelectedDate(shown);
    m_view->setCurrentPage(shown.year(), shown.month());
    adjustSize();
    m_view->setFocus();
}

void FKZCalendar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Picking, Escape and a click outside the popup all hide it, so this one signal covers them.
    emit closed();
}

void FKZCalendar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FKZCalendar::pick(const QDate& date) {
    // Stored before hiding, because hiding ends the wait in ShowCalendar, which then reads the
    // date.
    kz_mcal_mod::SelectedDate = kz::Date::fromQDate(date);
    hide();
}
