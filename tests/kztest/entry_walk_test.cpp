// The walks' own way through the windows an entry opens (EntryWalk): each showing of a window gets
// a turn of its own, also that of a window kept for the run which shows anew while the turn for
// its last showing is still closing it.
#include "tests/harness/kztest.h"
#include "tests/menu/window_entries.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <utility>

namespace {

using windowentries::Entry;

// Notes the windows it takes up; closing them is the walk's own (Escape).
class NotingWalk : public windowentries::EntryWalk {
public:
    using EntryWalk::EntryWalk;
    QStringList taken;

private:
    void takeUp(const QPointer<QWidget>& window) override { taken << window->objectName(); }
};

// A list kept for the run is closed by the clerk's Escape; as its turn settles that close, another
// window's turn that came meanwhile opens it again and waits for it in a loop of its own (as a
// record window's "Selecionar" waits for its list). That showing is taken up and closed in a turn
// of its own, which ends the wait; none is left over.
TEST(EntryWalk, AWindowShownAnewWhileTheTurnForItsLastShowingClosesItIsTakenUpAgain) {
    kztest::HangGuard hang("a window shown anew in the middle of its close", 60);
    QDialog list;
    list.setObjectName("WLIST");
    list.resize(200, 80);
    bool shownAnew = false;
    bool closedByTheWalk = false;
    struct OpenAgain : QObject {
        std::function<void()> opened;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide && opened) QTimer::singleShot(0, this, std::exchange(opened, nullptr));
            return false;
        }
    } openAgain;
    openAgain.opened = [&] {
        shownAnew = true;
        list.show();
        QEventLoop wait;
        QObject::connect(&list, &QDialog::finished, &wait, [&] {
            closedByTheWalk = true;
            wait.quit();
        });
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        wait.exec();
    };
    list.installEventFilter(&openAgain);
    const Entry entry{"WLIST", [&](QStringList&) { list.show(); }};
    NotingWalk walk(entry);
    entry.open(walk.faults);
    kztest::settle(2);
    walk.finish();
    EXPECT_TRUE(shownAnew);
    EXPECT_TRUE(closedByTheWalk) << "the window shown anew was never taken up";
    EXPECT_EQ(walk.taken, QStringList({"WLIST", "WLIST"}));
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join("; ").toStdString();
}

}  // namespace
