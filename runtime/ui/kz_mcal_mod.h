#pragma once
// The calendar popup that date fields open on a right mouse click: a borderless month view
// placed at the field's right edge, opening on the field's date (or today), giving back the day
// the user picks, or the date it opened on when it is closed without a pick.
#include "runtime/core/kz_date.h"

#include <QString>
#include <QWidget>

class QCalendarWidget;

namespace kz_mcal_mod {

// The date the calendar shows and the user picks.
extern kz::Date SelectedDate;

// Reads text by picture (no valid date: today), shows the calendar modally beside control and
// returns the chosen date by picture. window, top, left, width and offset are the field's
// placement as the callers pass it; the calendar places itself by the control alone.
QString ShowCalendar(const QString& text, QWidget* window, int top, int left, int width, const QString& picture,
                     int offset, QWidget* control);

}  // namespace kz_mcal_mod

// The popup window: no caption, no frame, no task-bar entry; one month view "KZMonthView",
// whose size it takes.
class FKZCalendar : public QWidget {
    Q_OBJECT
public:
    explicit FKZCalendar(QWidget* parent = nullptr);
    QCalendarWidget* monthView() const { return m_view; }

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(const QDate& date);
    QCalendarWidget* m_view;
};
