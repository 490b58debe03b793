// The calendar popup that date fields open, driven as a user would.
#include "runtime/ui/kz_mcal_mod.h"
#include "tests/harness/kztest.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>

namespace {

// Drives the modal date popup from inside its own call. Each test passes run() a text and an
// action; run() queues the action, then blocks in ShowCalendar until the action has closed the
// popup by a pick or by Esc. The members seen and popupPos carry the opening state back to the
// test, and the returned text is the result. The clock is held at 7 March 2015, so that "today"
// has a known value.
kz::Date ymd(int y, int m, int d) { return *kz::Date::fromYmd(y, m, d); }

// Gives nullptr when no calendar is visible, which is how the tests check that it has closed. The
// cast is unchecked and relies on the object name.
FKZCalendar* openCalendar() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FKZCalendar") && w->isVisible()) return static_cast<FKZCalendar*>(w);
    return nullptr;
}

class Calendar : public ::testing::Test {
protected:
    void SetUp() override {
        kztest::setNow(QDateTime(QDate(2015, 3, 7), QTime(10, 0)));
        window.resize(400, 200);
        field = new QLineEdit(&window);
        field->setGeometry(20, 30, 120, 24);
        window.show();
    }
    // Opens the calendar on text; act runs on the open popup.
    QString run(const QString& text, std::function<void(FKZCalendar*)> act) {
        // Queued before ShowCalendar, which returns after the popup has closed; act must therefore
        // close it, or the call stays blocked.
        kztest::whenIdle([&, act] {
            FKZCalendar* cal = openCalendar();
            ASSERT_TRUE(cal);
            // Read before act moves the selection, so this is the date the popup opened on and not
            // the pick.
            seen = cal->monthView()->selectedDate();
            popupPos = cal->pos();
            act(cal);
        });
        return kz_mcal_mod::ShowCalendar(text, &window, 450, 300, 1800, QStringLiteral("dd/mm/yyyy"), 600, field);
    }
    static void pressInView(FKZCalendar* cal, Qt::Key key) {
        // The day cells belong to a table view inside the calendar widget, and that child handles
        // the keys.
        QWidget* view = cal->monthView()->findChild<QTableView*>();
        QTest::keyClick(view ? view : static_cast<QWidget*>(cal->monthView()), key);
    }
    QWidget window;
    QLineEdit* field = nullptr;
    QDate seen;
    QPoint popupPos;
};

TEST_F(Calendar, OpensBesideTheFieldOnItsDateAndGivesBackThePick) {
    const QString r = run(QStringLiteral("10/02/2014"), [](FKZCalendar* cal) {
        pressInView(cal, Qt::Key_Right);
        pressInView(cal, Qt::Key_Return);
    });
    EXPECT_EQ(seen, QDate(2014, 2, 10));
    // The field's top right corner: 120 wide at (20, 30), so the window's point (140, 30) in
    // screen coordinates.
    EXPECT_EQ(popupPos, field->mapToGlobal(QPoint(field->width(), 0)));
    EXPECT_EQ(r, "11/02/2014");
    EXPECT_EQ(kz_mcal_mod::SelectedDate, ymd(2014, 2, 11));
    EXPECT_FALSE(openCalendar());
}

TEST_F(Calendar, AClickOnADayPicksIt) {
    const QString r = run(QStringLiteral("10/02/2014"), [](FKZCalendar* cal) {
        auto* view = cal->monthView()->findChild<QTableView*>();
        ASSERT_TRUE(view);
        // "20" can match a single day: the days of neighbouring months around February 2014 are
        // late January's and early March's.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            for (int col = 0; col < view->model()->columnCount(); ++col) {
                const QModelIndex i = view->model()->index(row, col);
                if (i.data().toString() == QLatin1String("20")) {
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
                    return;
                }
            }
        FAIL() << "no day 20 shown";
    });
    EXPECT_EQ(r, "20/02/2014");
}

TEST_F(Calendar, ClosingWithoutAPickGivesTheStartDateBack) {
    struct Case { const char* text; QDate shown; const char* result; };
    const Case cases[] = {
        {"10/02/2014", QDate(2014, 2, 10), "10/02/2014"},
        {"1/2/14", QDate(2014, 2, 1), "01/02/2014"},  // formatted again
        {"", QDate(2015, 3, 7), "07/03/2015"},        // empty: today
        {"31/02/2014", QDate(2015, 3, 7), "07/03/2015"},  // no valid date: today
        {"15/03/1500", QDate(2015, 3, 7), "15/03/1500"},  // the month view opens on today, the date stays
    };
    for (const auto& c : cases) {
        const QString r = run(QString::fromLatin1(c.text), [](FKZCalendar* cal) { pressInView(cal, Qt::Key_Escape); });
        EXPECT_EQ(seen, c.shown) << c.text;
        EXPECT_EQ(r, QString::fromLatin1(c.result)) << c.text;
        EXPECT_FALSE(openCalendar());
    }
}

}  // namespace
