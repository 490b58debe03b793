// The clerk who knows the windows types ahead: keys and clicks sent without waiting for the
// program, as the program reads the server. Whatever the server's speed, they must reach the window
// and the control they would have reached had the server answered at once: the same keys give the
// same windows, texts and rows straight to the server and through one that holds each of its
// answers 300 ms (as a town's central database across its network).
#include "menu/main_menu_window.h"
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "tests/harness/kztest.h"
#include "tests/harness/late_server.h"
#include "tests/harness/type_ahead.h"
#include "tests/menu/window_entries.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

using kztest::boxes;
using kztest::TypeAhead;
using namespace windowentries;

constexpr int LateMs = 300;
constexpr int ReactionMs = 40;

// Runs fn once, as the window of that name first has the keyboard: the clerk sees it and types
// into it, though it may still be reading its rows.
class OnShown : public QObject {
public:
    OnShown(const QString& window, std::function<void(QWidget*)> fn) : m_window(window), m_fn(std::move(fn)) {
        qApp->installEventFilter(this);
    }
    ~OnShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && m_fn && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && watched->objectName() == m_window)
            // The clerk sees the window a moment after it comes up, and types.
            QTimer::singleShot(ReactionMs, this, [fn = std::exchange(m_fn, nullptr), window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                if (window) fn(window);
            });
        return false;
    }

private:
    QString m_window;
    std::function<void(QWidget*)> m_fn;
};

// What a road left: what the clerk sees, what every table holds, the faults the program told.
struct Left {
    QStringList screen;
    QStringList rows;
};

class TypeAheadRoads : public DemoWindows {
protected:
    void SetUp() override {
        DemoWindows::SetUp();
        if (HasFatalFailure()) return;
        m_server = std::make_unique<kztest::LateServer>();
        ASSERT_TRUE(m_server->ok()) << "run under the test command's cluster";
    }
    void TearDown() override {
        kzdatadc_mod::EndDatabaseLibrary();
        kztest::nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
        DemoWindows::TearDown();
    }

    // The demo rows afresh, and the program's next connect straight to the server or through the
    // relay that holds each answer delayMs.
    void startAt(int delayMs) {
        kzdatadc_mod::EndDatabaseLibrary();
        kztest::truncateAll();
        loadDemoRows();
        boxes().clear();
        m_server->setAnswerDelay(delayMs);
        if (delayMs == 0) kztest::nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
        else
            ASSERT_TRUE(kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "ConnInfo",
                                               m_server->connInfo(kztest::freshDatabase())));
    }

    // The road walked straight to the server and through the late one: what each left.
    std::pair<Left, Left> bothWays(const std::function<Left()>& road) {
        std::pair<Left, Left> left;
        for (const int delay : {0, LateMs}) {
            SCOPED_TRACE(delay == 0 ? "straight to the server" : "through the late server");
            kztest::HangGuard hang("a road typed ahead", 240);
            startAt(delay);
            const int heldBefore = m_server->answersHeld();
            (delay == 0 ? left.first : left.second) = road();
            if (delay > 0) {
                EXPECT_GT(m_server->answersHeld(), heldBefore) << "the program did not work through the late server";
            }
            kztest::expectNoProgramFaults();
        }
        return left;
    }

    // The main menu after a login, fn run in it as the clerk; the menu closed afterwards.
    static void inTheMainMenu(const std::function<void(UQUORVIAWEB*)>& fn) {
        logInWhenAsked(kDemoUser, kDemoPassword);
        kztest::whenShown(kMenu, [fn] {
            auto* menu = static_cast<UQUORVIAWEB*>(kztest::topLevel(kMenu));
            fn(menu);
            for (QWidget* w : visibleWindows())
                if (w != menu && w->objectName() != QLatin1String("CALLER")) closeAnyway(w);
            press(menu, Qt::Key_Escape);
        });
        UQUORVIAWEB::KZObjDsp();
    }

    std::unique_ptr<kztest::LateServer> m_server;
};

QString lineOf(const QStringList& screen, const QString& start) {
    for (const QString& line : screen)
        if (line.trimmed().startsWith(start)) return line.trimmed();
    return QString();
}

// The pending invoice opened from the main menu; as soon as its window shows, while it still reads
// its rows, the clerk types the day, Tab, and the start of the taker's code.
TEST_F(TypeAheadRoads, TheInvoiceTypedIntoAsItLoads) {
    const auto road = [&] {
        Left left;
        inTheMainMenu([&](UQUORVIAWEB* menu) {
            TypeAhead clerk;
            OnShown typing(QStringLiteral("TDECTRN07"), [&](QWidget* invoice) {
                clerk.into(invoice).type(QStringLiteral("22")).key(Qt::Key_Tab).type(QStringLiteral("ABC")).send();
            });
            menu->MenuClicked(QStringLiteral("Id_tdectrn07"));
            EXPECT_TRUE(kztest::settleUntilQuiet(&clerk));
            left.screen = kztest::screen();
            left.rows = kztest::everyRowDigests();
        });
        return left;
    };
    const auto [straight, late] = bothWays(road);
    EXPECT_EQ(lineOf(straight.screen, "edtKZA451:"), QStringLiteral("edtKZA451: 22"));
    EXPECT_EQ(lineOf(straight.screen, "edtKZA452:"), QStringLiteral("edtKZA452: ABC"));
    EXPECT_EQ(late.screen, straight.screen);
    EXPECT_EQ(late.rows, straight.rows);
}

}  // namespace
