// The program's own message box under a real window system and window manager (openbox on an X
// display of the test's own, scripts/with-wm.sh): a box with a short text and a long title shows its
// title whole in the window manager's title bar. What the title bar draws is compared with what the
// window manager draws for the same title in a window wide enough for any title: the title's
// letters (where that bar differs from the bar of a window of no title) must show, all of them as
// they are, somewhere in the box's bar. The box takes that width before it is mapped: one widened
// afterwards is framed twice, and for a moment shows its title cut. And beside its title, as the
// program measures it in the desktop's title font, the box leaves at least the room the window
// manager's frame takes there (its icon, its buttons and the margins between them), measured as
// the narrowest window that shows the title whole: where the window manager draws titles in a
// smaller font than the desktop's, the title alone would leave that room unseen.
#include "runtime/core/kz_seams.h"
#include "tests/harness/wm.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <memory>
#include <xcb/xcb.h>

namespace {

using namespace kztest::wm;

// The title bar of a shown window, as the screen shows it: the frame's strip above the window.
QImage titleBar(const QWidget& w) {
    const QRect frame = w.frameGeometry();
    const int height = w.geometry().top() - frame.top();
    if (height <= 0) return {};
    QScreen* screen = w.screen();
    return screen->grabWindow(0, frame.left(), frame.top(), frame.width(), height).toImage().convertToFormat(QImage::Format_RGB32);
}

// A plain window of that title and width, shown and made the active one once the window manager
// has framed it.
std::unique_ptr<QWidget> framedWindow(const QString& title, int width) {
    std::unique_ptr<QWidget> w(plainWindow(title, QRect(40, 60, width, 120)));
    w->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return managed(*w) && QApplication::activeWindow() == w.get() && w->frameGeometry() != w->geometry(); }));
    QTest::qWait(300);  // the frame drawn as active
    return w;
}

// A plain window wide enough for any title.
std::unique_ptr<QWidget> wideWindow(const QString& title) { return framedWindow(title, 1100); }

// The columns, from the left, where two title bars of one height differ.
QPair<int, int> differingColumns(const QImage& a, const QImage& b) {
    int first = -1, last = -1;
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The widths a message box takes once it is mapped, as its resize events say.
class WidthsOnceMapped : public QObject {
public:
    QList<int> widths;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Resize && box->testAttribute(Qt::WA_Mapped))
            widths << static_cast<QResizeEvent*>(event)->size().width();
        return false;
    }
};

// Where the letters show, whole and as they are, in a title bar; -1 where they do not.
int whereShown(const QImage& letters, const QImage& bar) {
    for (int x = 0; x + letters.width() <= bar.width(); ++x)
        if (bar.copy(x, 0, letters.width(), bar.height()) == letters) return x;
    return -1;
}

// The width of the narrowest window of that title whose title bar shows the title's letters whole
// (between the letters' own width and the widest window).
int narrowestShowingWhole(const QString& title, const QImage& letters) {
    int cut = letters.width() - 1, whole = 1100;
    while (whole - cut > 1) {
        const int width = (cut + whole) / 2;
        const std::unique_ptr<QWidget> w = framedWindow(title, width);
        (whereShown(letters, titleBar(*w)) >= 0 ? whole : cut) = width;
    }
    return whole;
}

class MessageBoxTitle : public WindowManagerTest {};

TEST_F(MessageBoxTitle, ABoxWithAShortTextShowsItsLongTitleWhole) {
    const QString title = QStringLiteral("Declaração de Serviços Prestados - Instituições Financeiras");
    // Where the window manager draws the title's letters, in a window wide enough for them.
    QImage whole, none;
    {
        const std::unique_ptr<QWidget> named = wideWindow(title);
        whole = titleBar(*named);
    }
    {
        const std::unique_ptr<QWidget> unnamed = wideWindow(QStringLiteral(" "));
        none = titleBar(*unnamed);
    }
    ASSERT_FALSE(whole.isNull());
    ASSERT_EQ(whole.size(), none.size());
    const auto [firstLetter, lastLetter] = differingColumns(whole, none);
    ASSERT_GE(firstLetter, 0) << "the window manager drew no title";

    // The title's letters, as the window manager draws them whole; the box may place them
    // elsewhere in its bar (a title centred in a narrower bar).
    const QImage letters = whole.copy(firstLetter, 0, lastLetter - firstLetter + 1, whole.height());
    // The room the frame takes beside the title.
    const int roomTaken = narrowestShowingWhole(title, letters) - letters.width();

    std::unique_ptr<QWidget> caller = activeCaller();
    kz::seams::setMessageBox({});  // the program's own box, not the scripted one
    WidthsOnceMapped mapped;
    qApp->installEventFilter(&mapped);
    QImage shown;
    int foundAt = -1, boxWidth = 0, finalWidth = 0;
    kztest::whenIdle([&] {
        QPointer<QMessageBox> box;
        waitUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && managed(*box) && QApplication::activeWindow() == box && box->frameGeometry() != box->geometry();
        });
        if (!box) return ADD_FAILURE() << "no box came";
        // The window manager draws the frame in its own time once the box is framed and active.
        waitUntil([&] {
            shown = titleBar(*box);
            return !shown.isNull() && (foundAt = whereShown(letters, shown)) >= 0;
        }, 5000);
        boxWidth = box->frameGeometry().width();
        finalWidth = box->width();
        box->accept();
    });
    kz::seams::messageBox(QStringLiteral("Data invalida"), title, kz::mb::OkOnly | kz::mb::Exclamation);
    qApp->removeEventFilter(&mapped);
    kztest::resetSeams();
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(shown.height(), whole.height());
    EXPECT_GE(foundAt, 0) << "the box's title bar (" << boxWidth << " px wide) does not show the title's letters whole ("
                          << letters.width() << " px)";
    for (const int width : mapped.widths)
        EXPECT_EQ(width, finalWidth) << "the box, mapped, took another width than its own";
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int roomLeft = finalWidth - QFontMetrics(titleFont).horizontalAdvance(title);
    EXPECT_GE(roomLeft, roomTaken) << "beside its title, as the desktop's title font sets it, the box leaves " << roomLeft
                                   << " px; the window manager's frame takes " << roomTaken << " px there";
}

// A question asked again as soon as the clerk's Return answered it (the print question of the
// deadline note, a Return after the one that answered it): each box shows whole, as large as its
// text and buttons need, never framed at a size taken before its layout was done.
TEST_F(MessageBoxTitle, ABoxAskedAgainAsTheLastOneIsAnsweredShowsWhole) {
    std::unique_ptr<QWidget> caller = activeCaller();
    kz::seams::setMessageBox({});
    constexpr int Asked = 30;
    QStringList small;
    int answered = 0;
    for (int n = 0; n < Asked; ++n) {
        kztest::whenIdle([&, n] {
            QPointer<QMessageBox> box;
            waitUntil([&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && managed(*box) && QApplication::activeWindow() == box;
            });
            if (!box) return;
            const QSize needed = box->sizeHint();
            if (box->height() < needed.height() || box->width() < needed.width())
                small << QStringLiteral("box %1: %2 x %3, needs %4 x %5")
                             .arg(n).arg(box->width()).arg(box->height()).arg(needed.width()).arg(needed.height());
            // The clerk's Return, from the keyboard.
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        });
        if (kz::seams::messageBox(QStringLiteral("Confirma a impressão da NF informada em diante ???"), QString(),
                                  kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2) == kz::mb::No)
            ++answered;
    }
    kztest::resetSeams();
    EXPECT_EQ(answered, Asked);
    EXPECT_TRUE(small.isEmpty()) << small.join("\n").toStdString();
}

// The window system tells a box shown a size from before its own (a configure that crossed the
// box's own sizing: the box is made at a small default size, then fixes its size from its layout),
// and the box lays itself out again: it stands at the size its text, buttons and title need once
// more, never fixed at a size taken from that report.
TEST_F(MessageBoxTitle, ABoxToldASizeFromBeforeItsOwnStandsWholeAgain) {
    std::unique_ptr<QWidget> caller = activeCaller();
    kz::seams::setMessageBox({});
    QString shown;
    kztest::whenIdle([&] {
        QPointer<QMessageBox> box;
        waitUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && managed(*box) && QApplication::activeWindow() == box;
        });
        if (!box) return;
        const QSize own = box->size();
        // The report of a size from before, as a window manager sends one, then a new layout.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_configure_notify_event_t stale{};
        stale.response_type = XCB_CONFIGURE_NOTIFY;
        stale.event = stale.window = xcb_window_t(box->winId());
        stale.x = int16_t(box->geometry().x());
        stale.y = int16_t(box->geometry().y());
        stale.width = 100;
        stale.height = 30;
        xcb_send_event(x11->connection(), false, stale.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&stale));
        xcb_flush(x11->connection());
        waitUntil([&] { return box->width() != own.width(); }, 3000);
        QCoreApplication::postEvent(box, new QEvent(QEvent::LayoutRequest));
        waitUntil([&] { return box->size() == own; }, 3000);
        const QLabel* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown = QStringLiteral("%1 x %2 (its own %3 x %4), its text %5 of %6 px")
                    .arg(box->width()).arg(box->height()).arg(own.width()).arg(own.height())
                    .arg(text ? text->width() : -1).arg(text ? text->sizeHint().width() : -1);
        if (box->size() == own && text && text->width() >= text->sizeHint().width()) shown.clear();
        box->accept();
    });
    kz::seams::messageBox(QStringLiteral("Confirma a impressão da NF informada em diante ???"), QString(),
                          kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2);
    kztest::resetSeams();
    EXPECT_TRUE(shown.isEmpty()) << "the box stands " << shown.toStdString();
}

}  // namespace
