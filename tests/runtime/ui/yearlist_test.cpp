// The competence year and month lists: the years run up to the current year of the program's
// clock, so that a current competence can always be shown and chosen.
#include "runtime/ui/kz_dccombo.h"
#include "runtime/ui/kz_yearlist.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

#include <QComboBox>

namespace {

TEST(CompetenceLists, YearsRunFrom2005UpToTheClocksYear) {
    struct Case {
        QDate today;
        int16_t last;
    };
    const Case cases[] = {
        {QDate(2010, 12, 31), 2010},
        {QDate(2011, 1, 1), 2011},  // a fixed list ended in 2010
        {QDate(2026, 6, 15), 2026},
        {QDate(2005, 3, 1), 2005},
        {QDate(2003, 3, 1), 2005},  // a clock set back still offers 2005
    };
    QComboBox control;
    KZDCJET years;
    years.SourceControl(&control);
    for (const Case& c : cases) {
        kztest::setNow(QDateTime(c.today, QTime(10, 0)));
        kz::FillCompetenceYears(years);
        ASSERT_EQ(years.Count(), c.last - 2005 + 1) << c.today.toString().toStdString();
        EXPECT_EQ(years.GetIdx(0), QVariant::fromValue<int16_t>(2005));
        EXPECT_EQ(years.GetIdx(years.Count() - 1), QVariant::fromValue<int16_t>(c.last));
        EXPECT_EQ(control.count(), years.Count());
        EXPECT_EQ(control.itemText(control.count() - 1), QString::number(c.last));
        // The current competence's year can be chosen and reads back with its 16-bit key.
        years.SetIdx(QVariant::fromValue<int16_t>(c.last));
        EXPECT_EQ(control.currentText(), QString::number(c.last));
        EXPECT_EQ(years.Value(), QVariant::fromValue<int16_t>(c.last));
    }
}

TEST(CompetenceLists, MonthsAreTheTwelveWithTwoDigits) {
    QComboBox control;
    KZDCJET months;
    months.SourceControl(&control);
    kz::FillCompetenceMonths(months);
    ASSERT_EQ(months.Count(), 12);
    EXPECT_EQ(control.itemText(0), "01");
    EXPECT_EQ(control.itemText(11), "12");
    EXPECT_EQ(months.GetText(QVariant::fromValue<int16_t>(9)), "09");
}

}  // namespace
