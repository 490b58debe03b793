// What a form draws beyond its own look and how its parts lie: a control widened to read whole
// stays inside its form, pushing what stands before it on its row only as far as that takes; a
// caption gives way to the left of its box; the captions, pictures and frames lie beneath the
// controls and let their clicks through; a look fills a caption with its colour and makes a text
// bold.
#include "runtime/ui/kz_fit.h"
#include "runtime/ui/kz_look.h"
#include "tests/harness/kztest.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace {

// A form 300 pixels wide with one row: the year's caption and list, the month's caption and list,
// at the places given (left, width), 20 pixels high.
struct Row {
    QWidget form;
    QLabel* yearCaption;
    QComboBox* year;
    QLabel* monthCaption;
    QComboBox* month;
    Row(int yearCaptionLeft, int yearLeft, int monthCaptionLeft, int monthLeft) {
        form.resize(300, 100);
        yearCaption = place(new QLabel(QStringLiteral("Ano"), &form), yearCaptionLeft, 22);
        year = place(new QComboBox(&form), yearLeft, 58);
        monthCaption = place(new QLabel(QStringLiteral("Mês"), &form), monthCaptionLeft, 22);
        month = place(new QComboBox(&form), monthLeft, 38);
    }
    template <typename W>
    W* place(W* w, int left, int width) {
        w->setGeometry(left, 40, width, 20);
        return w;
    }
    QList<int> lefts() const { return {yearCaption->x(), year->x(), monthCaption->x(), month->x()}; }
};

TEST(WidenInside, AWidenedControlGrowsToTheLeftIntoTheFreeRoomOfItsRow) {
    struct Case {
        const char* what;
        QList<int> lefts;  // year caption, year list, month caption, month list
        int width;         // the month list's new width
        QList<int> expected;
        int widthAfter = 0;  // the width it takes, where it is not the new width
    };
    const Case cases[] = {
        {"it fits: nothing moves", {100, 124, 200, 222}, 42, {100, 124, 200, 222}},
        {"more than two pixels before it: only the list moves", {100, 124, 230, 260}, 42, {100, 124, 230, 258}},
        {"its caption against it: the caption goes with it", {100, 124, 230, 252}, 52, {100, 124, 226, 248}},
        {"two pixels between each: the year and its caption go too, each keeping its two pixels",
         {156, 180, 240, 262}, 42, {152, 176, 236, 258}},
        {"the row goes as far as the form's left edge and no further; the list takes the room left",
         {10, 34, 94, 118}, 250, {0, 24, 84, 108}, 192},
        {"no room before the row: nothing moves; the list takes the room up to the form's edge",
         {0, 24, 84, 108}, 250, {0, 24, 84, 108}, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row row(c.lefts[0], c.lefts[1], c.lefts[2], c.lefts[3]);
        kz::widenInside(row.month, c.width);
        EXPECT_EQ(row.month->width(), c.widthAfter ? c.widthAfter : c.width);
        EXPECT_LE(row.month->geometry().right(), row.form.width() - 1);
        EXPECT_EQ(row.lefts(), c.expected);
    }
}

// The parts that lie beneath a row (a frame around the year, a band behind the whole row, a bar's
// picture before it) keep their places while the row makes room: they stand on no row.
TEST(WidenInside, FramesBandsAndPicturesStayWhereTheyAreWhileTheRowMakesRoom) {
    Row row(156, 180, 240, 262);
    const QRect aroundTheYear(150, 36, 92, 28), behindTheRow(0, 38, 300, 24), bar(100, 40, 30, 20);
    kz::addShape(&row.form, QStringLiteral("Rect1"), aroundTheYear, QColor(), true);
    kz::addShape(&row.form, QStringLiteral("Band1"), behindTheRow, kz::colours::PaleYellow, false);
    QPixmap barPicture(bar.size());
    barPicture.fill(Qt::blue);
    auto* picture = new QLabel(&row.form);
    picture->setPixmap(barPicture);
    picture->setGeometry(bar);
    kz::widenInside(row.month, 42);
    EXPECT_EQ(row.lefts(), (QList<int>{152, 176, 236, 258}));
    const struct {
        const char* what;
        const QWidget* part;
        QRect place;
    } beneath[] = {{"the frame around the year", row.form.findChild<QFrame*>(QStringLiteral("Rect1")), aroundTheYear},
                   {"the band behind the row", row.form.findChild<QFrame*>(QStringLiteral("Band1")), behindTheRow},
                   {"the bar's picture", picture, bar}};
    for (const auto& b : beneath)
        EXPECT_TRUE(b.part->geometry() == b.place) << b.what << " moved from x " << b.place.x() << " to x " << b.part->x();
}

TEST(KeepCaptionClear, ACaptionWhoseTextWouldRunUnderItsBoxMovesLeftAsFarAsTheRoomAllows) {
    QWidget form;
    form.resize(300, 100);
    auto* before = new QLineEdit(&form);
    before->setGeometry(0, 40, 100, 20);
    auto* caption = new QLabel(QStringLiteral("S.Simples"), &form);
    auto* box = new QComboBox(&form);
    const int text = kz::captionWidth(caption);
    // Its text runs 3 pixels under the box: it moves 3 pixels left.
    caption->setGeometry(150, 40, 80, 20);
    box->setGeometry(150 + text - 3, 40, 50, 20);
    kz::keepCaptionClear(caption, box);
    EXPECT_EQ(caption->x(), 147);
    // With only 2 pixels of room before it (it keeps two from the box before it), it moves 2.
    caption->setGeometry(104, 40, 80, 20);
    box->setGeometry(104 + text - 3, 40, 50, 20);
    kz::keepCaptionClear(caption, box);
    EXPECT_EQ(caption->x(), 102);
    // A caption clear of its box stays where it is.
    caption->setGeometry(150, 40, 80, 20);
    box->setGeometry(150 + text, 40, 50, 20);
    kz::keepCaptionClear(caption, box);
    EXPECT_EQ(caption->x(), 150);
}

TEST(DrawnParts, LieBeneathTheControlsInTheirOwnOrderAndLetTheClicksThrough) {
    QWidget form;
    form.resize(300, 200);
    auto* bar = new QLabel(&form);  // a bar's picture, the captions drawn on it
    bar->setGeometry(0, 0, 300, 30);
    auto* page = new QWidget(&form);  // a page of a tab strip
    page->setGeometry(0, 30, 300, 170);
    auto* box = new QLineEdit(page);
    box->setGeometry(100, 10, 60, 20);
    auto* caption = new QLabel(QStringLiteral("Fone"), page);  // wider than its room: over the box
    caption->setGeometry(40, 10, 100, 20);
    auto* frame = kz::addShape(page, QStringLiteral("Rect20"), QRect(30, 0, 200, 40), QColor(), true);
    auto* onBar = new QLabel(QStringLiteral("Status"), &form);
    onBar->setGeometry(10, 5, 60, 20);
    auto* picture = new QLabel(page);  // a picture the clerk clicks, partly under the box
    picture->setGeometry(150, 10, 40, 20);
    picture->setProperty(kz::TakesClicksProperty, true);
    form.show();
    kztest::settle();
    const QPoint boxLeft = box->mapTo(&form, QPoint(1, 10)), boxRight = box->mapTo(&form, QPoint(58, 10));
    ASSERT_EQ(form.childAt(boxLeft), frame);
    ASSERT_EQ(form.childAt(boxRight), picture);

    for (int run = 0; run < 2; ++run) {  // and running it again changes nothing
        kz::layDrawnPartsBeneath(&form);
        EXPECT_EQ(form.childAt(boxLeft), box);
        EXPECT_EQ(form.childAt(boxRight), box);
        // The caption takes no click where no control lies over it; the picture keeps its own.
        EXPECT_EQ(form.childAt(caption->mapTo(&form, QPoint(5, 10))), page);
        EXPECT_EQ(form.childAt(picture->mapTo(&form, QPoint(38, 10))), picture);
        // Among themselves they keep their order: the caption on the bar above the bar.
        EXPECT_LT(form.children().indexOf(bar), form.children().indexOf(onBar));
        EXPECT_LT(page->children().indexOf(caption), page->children().indexOf(frame));
        EXPECT_LT(page->children().indexOf(frame), page->children().indexOf(box));
    }
}

TEST(ApplyLook, FillsACaptionWithItsColourAndDrawsItsTextInColourAndBold) {
    QWidget form;
    form.resize(200, 60);
    auto* heading = new QLabel(QStringLiteral("Qtde."), &form);
    heading->setGeometry(10, 10, 80, 20);
    heading->setAttribute(Qt::WA_TranslucentBackground);  // as a field's caption starts
    kz::applyLook(heading, {kz::colours::Yellow, kz::colours::DarkBlue, false});
    auto* box = new QLineEdit(QStringLiteral("16.00"), &form);
    box->setGeometry(100, 10, 80, 20);
    kz::applyLook(box, {kz::colours::Red, QColor(), true});
    form.show();
    kztest::settle();

    EXPECT_EQ(heading->grab().toImage().pixelColor(2, 2), kz::colours::DarkBlue);
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), kz::colours::Yellow);
    EXPECT_EQ(box->palette().color(QPalette::Text), kz::colours::Red);
    EXPECT_TRUE(box->font().bold());
    EXPECT_FALSE(heading->font().bold());
    // A plain look leaves a control as it was.
    const QPalette before = box->palette();
    kz::applyLook(box, kz::Look{});
    EXPECT_EQ(box->palette(), before);
}

}  // namespace
