// Form and control helpers: numeric fields' limits with their beep, every shown value read back,
// focus after a refusal, editable grid columns, mode captions and window sizing.
#include "runtime/text/kz_typednumber.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"
#include "tests/runtime/ui/scratch_grid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Runs fn and tells whether it beeped.
template <typename F>
bool beeped(F fn) {
    const int before = KZ_AXFUN::BeepCount();
    fn();
    return KZ_AXFUN::BeepCount() != before;
}

TEST(Clamp, IntegerAndLongByDigits) {
    struct Case { const char* text; int n; int32_t expected; bool beep; };
    const Case longs[] = {
        {"123456789", 8, 99999999, true},
        {"99999999", 8, 99999999, false},
        {"100000000", 8, 99999999, true},
        {"-9999999", 8, -9999999, false},
        {"-10000000", 8, -9999999, true},
        {"", 8, 0, false},
        {"abc", 8, 0, false},
        {"12abc", 8, 0, false},
        {" 1,234 ", 8, 1234, false},  // the fields show thousands with ","
        {"1,234,567.5", 8, 1234568, false},
        {"1,5", 8, 0, false},         // a decimal comma: no number, never 15
        {"12,50", 8, 0, false},
        {"1234,567", 8, 0, false},
        {"12.5", 8, 12, false},       // halves to the even integer
        {"13.5", 8, 14, false},
        {"2.51", 8, 3, false},
        {"-5", 1, 0, true},           // one digit: no room for a minus sign
        {"7", 1, 7, false},
        {"1000000000", 9, 999999999, true},
        // Beyond what 32 bits hold is beyond the box's digits too: the bound, with the beep.
        {"9999999999", 8, 99999999, true},
        {"-9999999999", 8, -9999999, true},
        {"99999999999", 9, 999999999, true},
        {"2147483648", 9, 999999999, true},
        {"-2147483649", 9, -99999999, true},
        {"123456789012345678901234567890.5", 6, 999999, true},
        {"-99,999,999,999,999,999,999", 7, -999999, true},
        {"5", 10, 0, false},  // the limit itself would not fit
    };
    for (const auto& c : longs) {
        int32_t got = -1;
        const bool b = beeped([&] { got = KZ_AXFUN::ClampLong(c.text, c.n); });
        EXPECT_EQ(got, c.expected) << c.text << " n=" << c.n;
        EXPECT_EQ(b, c.beep) << c.text << " n=" << c.n;
    }
    const Case ints[] = {
        {"100", 2, 99, true},
        {"-10", 2, -9, true},
        {"-9", 2, -9, false},
        {"9999", 4, 9999, false},
        {"10000", 4, 9999, true},
        {"40000", 4, 9999, true},  // beyond 16 bits: beyond the digits too
        {"-40000", 4, -999, true},
        {"32768", 2, 99, true},
        {"99999999999999999999", 4, 9999, true},
        {"12", 5, 0, false},     // n above 4: every text gives 0
        {"x", 2, 0, false},
    };
    for (const auto& c : ints) {
        int16_t got = -1;
        const bool b = beeped([&] { got = KZ_AXFUN::ClampInteger(c.text, c.n); });
        EXPECT_EQ(got, c.expected) << c.text << " n=" << c.n;
        EXPECT_EQ(b, c.beep) << c.text << " n=" << c.n;
    }
}

TEST(Clamp, CurrencyByTotalLengthAndDecimals) {
    struct Case { const char* text; int p, d; const char* expected; bool beep; };
    const Case cases[] = {
        {"1,000,000,000.00", 12, 2, "999999999.99", true},
        {"999999999.99", 12, 2, "999999999.99", false},
        {"-100,000,000", 12, 2, "-99999999.99", true},
        {"-99999999.99", 12, 2, "-99999999.99", false},
        {"12.5", 12, 2, "12.5", false},
        {"12.349", 12, 2, "12.34", false},    // cut, not rounded
        {"-12.349", 12, 2, "-12.34", false},
        {"1000", 5, 1, "999.9", true},        // a rate: 3 integer digits of 5 with 1 decimal
        {"99.99", 5, 1, "99.9", false},
        {"-100", 5, 1, "-99.9", true},
        {"-99.99", 5, 1, "-99.9", false},
        {"1.23456", 8, 4, "1.2346", false},   // the currency keeps four decimals, rounded to even
        {"", 12, 2, "0", false},
        {"abc", 12, 2, "0", false},
        {"1.2.3", 12, 2, "0", false},
        {"1,500.25", 12, 2, "1500.25", false},
        {"1,500,000.00", 12, 2, "1500000", false},
        {"1500,25", 12, 2, "0", false},       // a decimal comma: no number, never 150,025.00
        {"3,0", 5, 1, "0", false},
        {"1,5", 5, 1, "0", false},
        {"0,500", 12, 2, "0", false},        // no thousands after a leading zero: never 500.00
        {"-0,500", 12, 2, "0", false},
        // Beyond the currency's own range is beyond the box's digits too.
        {"99999999999999999999", 12, 2, "999999999.99", true},
        {"-99999999999999999999.5", 12, 2, "-99999999.99", true},
        {"922,337,203,685,477.5808", 15, 2, "999999999999.99", true},
        {"1e30", 12, 2, "0", false},
        // A box wider than the currency holds (15 integer digits and more): the value, or beyond
        // the currency the currency's own bound, never 0.
        {"123456789012345", 15, 0, "123456789012345", false},
        {"-12345678901234", 15, 0, "-12345678901234", false},
        {"99999999999999", 15, 0, "99999999999999", false},
        {"-99999999999999", 15, 0, "-99999999999999", false},
        {"-100000000000000", 15, 0, "-99999999999999", true},  // the lower bound still holds
        {"922,337,203,685,477.5807", 15, 0, "922337203685477", false},
        {"922,337,203,685,477.5808", 15, 0, "922337203685477", true},
        {"-922,337,203,685,477.5809", 16, 0, "-922337203685477", true},
        {"12.349", 20, 2, "12.34", false},
        {"99999999999999999999", 20, 2, "922337203685477.58", true},
        {"-99999999999999999999", 25, 4, "-922337203685477.5807", true},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        kz::Money got;
        const bool b = beeped([&] { got = KZ_AXFUN::ClampCurrency(text, c.p, c.d); });
        EXPECT_EQ(got.toText(), c.expected) << c.text;
        EXPECT_EQ(b, c.beep) << c.text;
    }
    // The checking variants beep but do not limit.
    EXPECT_TRUE(beeped([] { EXPECT_EQ(KZ_AXFUN::CheckLong("123456789", 8), 123456789); }));
    EXPECT_TRUE(beeped([] { EXPECT_EQ(KZ_AXFUN::CheckCurrency("1000.129", 5, 1).toText(), "1000.1"); }));
    QString t = "1,000.129";
    EXPECT_DOUBLE_EQ(KZ_AXFUN::ClampDouble(t, 6, 2), 999.99);
    t = "12,50";
    EXPECT_DOUBLE_EQ(KZ_AXFUN::ClampDouble(t, 6, 2), 0);
    EXPECT_DOUBLE_EQ(KZ_AXFUN::TruncateDouble(2.29, 2), 2.29);
    EXPECT_DOUBLE_EQ(KZ_AXFUN::TruncateDouble(-2.567, 2), -2.56);
}

// Whatever a box shows for a value it holds reads back as that value: every numeric picture the
// windows show their numbers with, each value as the box shows it, read as the box reads it (a
// masked box under its picture) and limited to the box's digits.
TEST(Unmask, EveryValueReadsBackAsItsBoxShowsIt) {
    struct Box {
        const char* picture;
        bool masked;
        int digits, decimals;  // money: total length and decimals; whole numbers: digits and -1
        std::vector<double> values;
    };
    const Box boxes[] = {
        {"0", false, 1, -1, {0, 1, 9}},
        {"#0;-0", false, 2, -1, {0, 1, 47, 99, -1, -9}},
        {"00;-0", false, 2, -1, {0, 5, 99, -9}},
        {"0000;-000", false, 4, -1, {0, 7, 2026, 9999, -999}},
        {"###0;-##0", false, 4, -1, {0, 3, 9999, -5, -999}},
        {"####0;-###0", false, 5, -1, {0, 12345, 99999, -9999}},
        {"000000;-00000", false, 6, -1, {0, 5301, 999999, -1, -99999}},
        {"#####0;-####0", false, 6, -1, {0, 501, 999999, -99999}},
        {"0000000;-000000", false, 7, -1, {0, 6201500, 9999999, -999999}},
        {"00000000;-0000000", false, 8, -1, {0, 501, 99999999, -9999999}},
        {"#########0", false, 9, -1, {0, 123456789, 999999999, -99999999}},
        {"00000-000;-0000-000", true, 8, -1, {0, 5, 1001000, 89990220, 99999999, -5, -1234567, -9999999}},
        {"####-###0;-###-###0", true, 8, -1, {0, 5, 1234, 12345, 36060498, 99988776, 99999999, -5, -12345, -9999999}},
        {"###,###,##0.00;-##,###,##0.00", false, 12, 2, {0, 0.5, 2200, 1500.25, 999999999.99, -0.01, -99999999.99}},
        {"#,###,##0.00;-####,##0.00", false, 10, 2, {0, 110, 1234567.89, 9999999.99, -999999.99}},
        {"##0.0;-#0.0", false, 5, 1, {0, 0.5, 5, 999.9, -0.5, -99.9}},
        {"#0.0;-0.0", false, 4, 1, {0, 2.5, 99.9, -9.9}},
        {"##0.0000;-#0.0000", false, 8, 4, {0, 12.3456, 999.9999, -0.0001, -99.9999}},
        {"#####0.000;-####0.000", false, 10, 3, {0, 2.5, 999999.999, -99999.999}},
    };
    for (const Box& b : boxes) {
        const QString picture = QString::fromLatin1(b.picture);
        const bool whole = b.decimals < 0;
        const kz::NumberReading reading{.whole = whole, .picture = b.masked ? picture : QString()};
        for (const double v : b.values) {
            const QString shown = whole ? kz_stdfu_mod::FormatNumber(static_cast<int64_t>(v), picture)
                                        : kz_stdfu_mod::FormatNumber(*kz::Money::fromDouble(v), picture);
            const auto number = kz::readTypedNumber(shown, reading);
            ASSERT_TRUE(number) << b.picture << ": " << v << " shown as " << shown.toStdString();
            const int before = KZ_AXFUN::BeepCount();
            QString text = *number;
            const double read = whole ? KZ_AXFUN::ClampLong(text, b.digits) : KZ_AXFUN::ClampCurrency(text, b.digits, b.decimals).toDouble();
            EXPECT_DOUBLE_EQ(read, v) << b.picture << ": " << v << " shown as " << shown.toStdString();
            EXPECT_EQ(KZ_AXFUN::BeepCount(), before) << b.picture << ": " << v;
        }
    }
}

TEST(Axfun, ModeCaptionsAndBoundaries) {
    EXPECT_EQ(KZ_AXFUN::ModeCaption(3, "DLT"), "Eliminar");
    EXPECT_EQ(KZ_AXFUN::ModeCaption(3, "ABC"), "Visualizar");
    EXPECT_EQ(KZ_AXFUN::ModeCaption(3, "INS"), "Inserir");
    EXPECT_EQ(KZ_AXFUN::ModeCaption(1, "UPD"), "Update");
    EXPECT_EQ(KZ_AXFUN::ModeCaption(5, "DSP"), QString::fromUtf8("顕示"));
    EXPECT_EQ(KZ_AXFUN::ModeCaption(0, "UPD"), "UPD");

    EXPECT_EQ(KZ_AXFUN::FindPreviousBoundary({0, 1, 2}, 2), 1);
    EXPECT_EQ(KZ_AXFUN::FindPreviousBoundary({0, 1, 2}, 5), 0);
    EXPECT_EQ(KZ_AXFUN::FindPreviousBoundary({0}, 3), 0);
    EXPECT_EQ(KZ_AXFUN::FindPreviousBoundary({0, 3, 6}, 4), 3);

    EXPECT_EQ(KZ_AXFUN::SystemColor(12), 0x8000000Cu);
    EXPECT_EQ(KZ_AXFUN::SystemColor(25), 0x80000017u);
    EXPECT_EQ(KZ_AXFUN::SystemColor(27), 0u);
}

TEST(Focus, FirstAvailableSkipsHiddenAndDisabledControls) {
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* a = new QLineEdit(&w);
    a->setObjectName("edtA");
    auto* b = new QLineEdit(&w);
    b->setObjectName("edtB");
    auto* c = new QLineEdit(&w);
    c->setObjectName("edtC");
    for (auto* e : {a, b, c}) layout->addWidget(e);
    w.show();
    kztest::focus(c);
    a->hide();
    KZ_AXFUN::FocusFirstAvailable(&w, {"edtA", "edtB", "edtC"});
    EXPECT_TRUE(b->hasFocus());
    b->setEnabled(false);
    kztest::focus(a->isVisible() ? a : c);
    KZ_AXFUN::FocusFirstAvailable(&w, {"edtA", "edtB", "nothing"});
    EXPECT_TRUE(c->hasFocus());  // nothing usable: the focus stays

    // A group: the checked button is the one focused, when usable.
    auto* group = new QButtonGroup(&w);
    group->setObjectName("optKind");
    auto* r0 = new QRadioButton("0", &w);
    auto* r1 = new QRadioButton("1", &w);
    layout->addWidget(r0);
    layout->addWidget(r1);
    group->addButton(r0, 0);
    group->addButton(r1, 1);
    r1->setChecked(true);
    kztest::settle();
    KZ_AXFUN::FocusFirstAvailable(&w, {"optKind"});
    EXPECT_TRUE(r1->hasFocus());
}

TEST(Focus, FocusControlAfterARefusal) {
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* first = new QLineEdit(&w);
    auto* field = new QLineEdit(&w);
    auto* button = new QPushButton("ok", &w);
    layout->addWidget(first);
    layout->addWidget(field);
    layout->addWidget(button);
    w.show();
    kztest::focus(button);
    KZ_AXFUN::FocusControl(&w, field);
    EXPECT_TRUE(field->hasFocus());

    // An option button gets the focus and the group keeps its choice.
    auto* group = new QButtonGroup(&w);
    auto* r0 = new QRadioButton("a", &w);
    auto* r1 = new QRadioButton("b", &w);
    layout->addWidget(r0);
    layout->addWidget(r1);
    group->addButton(r0);
    group->addButton(r1);
    r0->setChecked(true);
    kztest::settle();
    KZ_AXFUN::FocusControl(&w, r1);
    EXPECT_TRUE(r1->hasFocus());
    EXPECT_TRUE(r0->isChecked());
    EXPECT_FALSE(KZ_AXFUN::HasActiveControl(nullptr));
}

// A box entered selects its whole text before the clerk's next key, whatever the order the
// window system reads that key in: the first digit typed at once after the program (or a click)
// put the cursor in the box replaces the text, never lost to a selection made after it. A box
// left before its turn keeps its cursor.
TEST(Focus, ABoxEnteredSelectsItsTextBeforeTheClerksNextKey) {
    enum class Entered { ByTheProgram, ByAClick };
    struct Case {
        const char* what;
        Entered entered;
        const char* typed;   // through the window system, before the program is back at its events
        const char* text;    // the box's text at the end
        bool leftAtOnce = false;
    };
    const Case cases[] = {
        {"entered by the program, keys typed at once", Entered::ByTheProgram, "15", "15"},
        {"entered by a click, keys typed at once", Entered::ByAClick, "15", "15"},
        {"entered by the program, nothing typed", Entered::ByTheProgram, "", "16"},
        {"entered and left at once", Entered::ByTheProgram, "", "16", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* before = new QLineEdit(&w);
        auto* box = new QLineEdit(QStringLiteral("16"), &w);
        layout->addWidget(before);
        layout->addWidget(box);
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        kztest::focus(before);
        // The window's work as the box is entered.
        QObject::connect(qApp, &QApplication::focusChanged, box, [box](QWidget*, QWidget* now) {
            if (now == box) KZ_AXFUN::SelectAllOnEntry(box);
        });
        if (c.entered == Entered::ByTheProgram) box->setFocus(Qt::OtherFocusReason);
        else QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, box->mapTo(&w, QPoint(4, box->height() / 2)));
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(w.windowHandle(), Qt::Key(Qt::Key_0 + (*k - '0')), Qt::NoModifier);
        if (c.leftAtOnce) before->setFocus(Qt::OtherFocusReason);
        kztest::settle();
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
        if (!*c.typed && !c.leftAtOnce) {
            EXPECT_EQ(box->selectedText(), QStringLiteral("16"));
        }
        if (c.leftAtOnce) {
            EXPECT_FALSE(box->hasSelectedText());
        }
    }
}

TEST(Axfun, ToolbarAndStatusBarResizeTheWindowBackAndForth) {
    QWidget w;
    w.resize(300, 200);
    auto* bar = new QToolBar(&w);
    bar->setObjectName("kztbr");
    bar->addAction("x");
    auto* status = new QStatusBar(&w);
    status->setObjectName("KzStatusBar");
    auto* field = new QLineEdit(&w);
    field->move(10, 40);
    w.show();
    kztest::settle();
    const int h0 = w.height();
    KZ_AXFUN::ResizeForToolbar(true, &w);
    kztest::settle();
    EXPECT_GT(w.height(), h0);
    EXPECT_GT(field->y(), 40);
    KZ_AXFUN::ResizeForToolbar(false, &w);
    kztest::settle();
    EXPECT_EQ(w.height(), h0);
    EXPECT_EQ(field->y(), 40);
    KZ_AXFUN::ResizeForStatusBar(false, &w);
    KZ_AXFUN::ResizeForStatusBar(true, &w);
    kztest::settle();
    EXPECT_EQ(w.height(), h0);
}

TEST(Axfun, TabsHideAndComeBackWithTheirCaption) {
    QTabBar tabs;
    tabs.setObjectName("tabs");
    tabs.addTab("Geral");
    tabs.addTab("Itens");
    tabs.setTabData(1, "2");
    EXPECT_TRUE(KZ_AXFUN::HasTabWithTag(&tabs, "2"));
    KZ_AXFUN::ShowTab(&tabs, "2", false);
    EXPECT_FALSE(KZ_AXFUN::HasTabWithTag(&tabs, "2"));
    EXPECT_EQ(KZ_AXFUN::HiddenTabCaptions.value("tabs2"), "Itens");
    KZ_AXFUN::ShowTab(&tabs, "2", true);
    EXPECT_TRUE(KZ_AXFUN::HasTabWithTag(&tabs, "2"));
    EXPECT_EQ(tabs.tabText(1), "Itens");
}

TEST(GridColumns, EditableColumnWalkers) {
    kztest::GridTable t({kztest::textField("a"), kztest::textField("b"), kztest::textField("c"), kztest::textField("d")});
    t.exec("INSERT INTO {t} VALUES (0,'1','2','3','4'), (1,'5','6','7','8')");
    {
        kz::KzDataGrid grid;
        grid.gridModel()->setTable(t.db(), t.name());
        grid.resize(400, 200);
        grid.show();
        kztest::settle();
        // Columns 0 and 2 editable; 1 locked; 3 hidden.
        grid.Columns(1).Locked(true);
        grid.Columns(3).Visible(false);
        EXPECT_EQ(KZ_AXFUN::FirstEditableColumn(grid), 0);
        ASSERT_TRUE(grid.SetCurrentCell(0, 1));
        KZ_AXFUN::SeekEditableColumn(grid);
        EXPECT_EQ(grid.Col(), 2);
        EXPECT_TRUE(KZ_AXFUN::IsLastEditableColumn(grid));
        EXPECT_FALSE(KZ_AXFUN::IsFirstEditableColumn(grid));
        ASSERT_TRUE(grid.SetCurrentCell(0, 3));
        KZ_AXFUN::SeekEditableColumn(grid);  // nothing editable from here on: the grid stays
        EXPECT_EQ(grid.Col(), 3);
        KZ_AXFUN::SeekPreviousEditableColumn(grid, 1);
        EXPECT_EQ(grid.Col(), 0);
        // From the first editable column of row 1, back to row 0 on the column given.
        ASSERT_TRUE(grid.SetCurrentCell(1, 0));
        EXPECT_TRUE(KZ_AXFUN::MoveToPreviousEditableCell(grid, 2));
        EXPECT_EQ(grid.Row(), 0);
        EXPECT_EQ(grid.Col(), 2);
        EXPECT_FALSE(KZ_AXFUN::MoveToPreviousEditableCell(grid, 2));
        EXPECT_EQ(grid.Col(), 0);
        for (int c = 0; c < 4; ++c) grid.Columns(c).Locked(true);
        EXPECT_FALSE(KZ_AXFUN::FirstEditableColumn(grid).has_value());

        // The code-cell style: made once, reused as it is.
        KZ_AXFUN::SetCellStyle(grid, 0, "BLU0", "WHT0", QColor(0, 0, 255), QColor(255, 255, 255));
        KZ_AXFUN::SetCellStyle(grid, 0, "BLU0", "WHT0", QColor(1, 1, 1), QColor(2, 2, 2));
        EXPECT_EQ(grid.StyleSetCount(), 1);
        const QModelIndex cell = grid.gridModel()->index(grid.Row(), 0);
        EXPECT_EQ(grid.gridModel()->data(cell, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        EXPECT_EQ(grid.gridModel()->data(cell, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    }
}

}  // namespace
