// Every window the program opens by name, walked with the keyboard as a clerk walks it: opened
// on the demo rows through its registered entry, Tab around its whole focus chain twice and
// Shift+Tab back once, into each of its grids with Tab and Shift+Tab (as opened, then loaded by
// its own "Renovar", first record or F5), then closed with Escape or "Fechar". Each must survive,
// close, leave no window disabled behind it, and have every message box it raised answered (the
// scripted boxes answer each with its default button; the walk prints which it met, and how
// often it left a grid past its edge).
//
// The names come from the registries themselves, and the main menu's choices from the main menu
// as it shows after a login (each clicked as the clerk clicks it), so a window registered or a
// choice added later is walked too. So are the login and the activation its master access code
// opens, and the windows a walked window's own buttons open ("Selecionar", a search beside a field,
// a release of forms for printing again), and those a typed field opens: an unknown service taker's
// name dialog and the postal-code register its button opens. Print programs and web pages go to
// the scripted seams.
#include "declarations/panel_targets.h"
#include "declarations/typed_search_targets.h"
#include "menu/main_menu_window.h"
#include "menu/menu_targets.h"
#include "registers/register_targets.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_window.h"
#include "runtime/ui/kz_workpanel.h"
#include "searches/search_targets.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"
#include "tests/menu/menu_fixture.h"
#include "tests/menu/window_entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <type_traits>
#include <unistd.h>

namespace {

using kztest::boxes;
using namespace windowentries;

// ---- a window that brings the program down is named ---------------------------------------------

// The window being walked, for the last words of a crash (a stack overflow included: the handler
// runs on a stack of its own).
char g_walking[128] = "";

void diedWalking(int sig) {
    const char head[] = "\nTHE KEYBOARD WALK BROUGHT THE PROGRAM DOWN IN: ";
    ssize_t ignored = ::write(2, head, sizeof head - 1);
    ignored = ::write(2, g_walking, std::strlen(g_walking));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

class CrashNamer {
public:
    CrashNamer() {
        m_stack.ss_sp = m_stackMemory;
        m_stack.ss_size = sizeof m_stackMemory;
        m_stack.ss_flags = 0;
        ::sigaltstack(&m_stack, &m_previousStack);
        struct sigaction action {};
        action.sa_handler = diedWalking;
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGSEGV, &action, &m_previousSegv);
        ::sigaction(SIGBUS, &action, &m_previousBus);
    }
    ~CrashNamer() {
        ::sigaction(SIGSEGV, &m_previousSegv, nullptr);
        ::sigaction(SIGBUS, &m_previousBus, nullptr);
        ::sigaltstack(&m_previousStack, nullptr);
        g_walking[0] = 0;
    }
    static void walking(const QString& name) {
        const QByteArray n = name.toUtf8().left(sizeof g_walking - 1);
        std::memcpy(g_walking, n.constData(), n.size());
        g_walking[n.size()] = 0;
    }

private:
    alignas(16) char m_stackMemory[256 * 1024];
    stack_t m_stack{}, m_previousStack{};
    struct sigaction m_previousSegv {}, m_previousBus {};
};

// ---- the walk ---------------------------------------------------------------------------------------

// Whether the window is a panel waiting for a window it called to return.
bool waitsForACall(QWidget* w) {
    auto* panel = dynamic_cast<kz::WorkPanel*>(w);
    return panel && panel->isBusy();
}

void backTab(QWidget* window) { press(window, Qt::Key_Backtab, Qt::ShiftModifier); }

// The stops of Tab around a window: each control in its focus chain, and each column of a grid.
int tabStops(QWidget* window) {
    int stops = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (auto* grid = qobject_cast<kz::KzDataGrid*>(w)) stops += std::max(grid->Cols(), 1);
        else ++stops;
    }
    return stops;
}

QPoint cellCentre(kz::KzDataGrid* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// Into the grid with a click as the clerk does, then out past its last column with Tab, and again
// past its first with Shift+Tab; on an empty grid, a click anywhere in it.
// Returns how often the grid was left past its edge (a refused click leaves it fewer times).
int leaveGrid(QWidget* window, kz::KzDataGrid* grid, const std::function<void(const QString&)>& fault) {
    int left = 0;
    QPointer<kz::KzDataGrid> g(grid);
    int first = -1, last = -1;
    for (int c = 0; c < grid->Cols(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        if (first < 0) first = c;
        last = c;
    }
    for (const bool forward : {true, false}) {
        if (!g || !g->isVisible() || !g->isEnabled() || !shown(window)) return left;
        grid->scrollToTop();
        const bool rows = grid->Rows() > 0 && first >= 0;
        if (rows) grid->scrollTo(grid->model()->index(0, forward ? last : first));
        const QPoint at = rows ? cellCentre(grid, 0, forward ? last : first) : grid->viewport()->rect().center();
        activate(window);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        kztest::settle(1);
        if (!shown(window) || !g) return left;
        // The click may be refused (a record window's header that does not validate sends the
        // focus back to a field): the grid is left only from where it took the focus.
        const auto inGrid = [&] {
            QWidget* f = QApplication::focusWidget();
            return g && f && (f == g || g->isAncestorOf(f));
        };
        const bool atTheEdge = inGrid() &&
                               (grid->Row() < 0 || grid->Col() == (forward ? last : first));
        if (forward) tab(window);
        else backTab(window);
        if (atTheEdge && !inGrid()) ++left;
        if (atTheEdge && inGrid())
            fault(QStringLiteral("%1 past the %2 of grid %3 of %4 left the focus in the grid")
                      .arg(forward ? "Tab" : "Shift+Tab", forward ? "last cell" : "first cell",
                           grid->objectName(), window->objectName()));
    }
    return left;
}

int walkGrids(QWidget* window, const std::function<void(const QString&)>& fault) {
    int left = 0;
    const auto grids = window->findChildren<kz::KzDataGrid*>();
    for (kz::KzDataGrid* grid : grids) {
        if (!shown(window)) break;
        left += leaveGrid(window, grid, fault);
    }
    return left;
}

// The window's own way to its rows: a list's "Renovar", a record window's first record ("|<",
// which brings the record's lines into its grid), else F5.
void reload(QWidget* window) {
    for (const char* name : {"Btn_refresh", "Btn_first1"}) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        if (button && button->isVisible() && button->isEnabled()) {
            kztest::click(button);
            kztest::settle(2);
            return;
        }
    }
    press(window, Qt::Key_F5);
    kztest::settle(2);
}

QPushButton* closeButton(QWidget* window) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QLatin1String("Fechar")) return b;
    return nullptr;
}

// Walks the windows one entry opens: the first window it shows and any it shows while no walk
// runs are walked, and so is the list a record window's "Selecionar" opens; any other window
// shown in the middle of a walk (from a box's answer, a field that opens a list when it is left)
// is closed again, as the clerk would. The windows the entry passes through on its way (the login
// it types into, the main menu whose entry it clicks) are left to it.
class Walker : public QObject {
public:
    Walker(const QString& entry, const QStringList& passedThrough, const QStringList& openers)
        : m_entry(entry), m_passedThrough(passedThrough), m_openers(openers), m_before(visibleWindows()) {
        m_poll.setInterval(2);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

    // After the entry returned: what it left shown (a modeless window) is walked and closed.
    void finish() {
        for (int round = 0; round < 200 && (!newWindows().isEmpty() || !m_handling.isEmpty()); ++round) {
            poll();
            kztest::settle(1);
        }
        m_poll.stop();
        for (QWidget* w : newWindows(true)) {
            fault(QStringLiteral("%1 stayed open").arg(w->objectName()));
            closeAnyway(w);
        }
        for (QWidget* w : visibleWindows())
            if (!w->isEnabled()) fault(QStringLiteral("%1 was left disabled").arg(w->objectName()));
    }

    QStringList faults, walked;
    int gridEdgesLeft = 0;

private:
    QList<QWidget*> newWindows(bool passedThroughToo = false) const {
        QList<QWidget*> out;
        for (QWidget* w : visibleWindows())
            if (!m_before.contains(w) && !m_handling.contains(w) &&
                (passedThroughToo || !m_passedThrough.contains(w->objectName())))
                out << w;
        return out;
    }

    void fault(const QString& what) { faults << what; }

    void poll() {
        for (QWidget* w : newWindows()) {
            if (!w->isEnabled() || !w->isVisible()) continue;
            // A panel busy with a window it called (the main menu with its login) waits for it and
            // is taken up once given back; meanwhile it must not take the clerk's input.
            if (waitsForACall(w)) {
                for (QWidget* called : visibleWindows())
                    if (called != w && !m_before.contains(called) && called->isEnabled() && !m_enabledBehind.contains(w)) {
                        m_enabledBehind.insert(w);
                        fault(QStringLiteral("%1 stayed enabled behind %2, which it waits for")
                                  .arg(w->objectName(), called->objectName()));
                    }
                continue;
            }
            m_handling.insert(w);
            QPointer<QWidget> window(w);
            const bool walkIt = !m_walking || m_walkNextShown;
            m_walkNextShown = false;
            // Outside this timer's own call: a timer does not fire again while it runs, and a
            // window the walk opens must still be found meanwhile.
            QTimer::singleShot(0, this, [this, w, window, walkIt] {
                kztest::asTheClerk([this, w, window, walkIt] {
                    // A window that has called another meanwhile (from its start, such as the main
                    // menu its login) waits for it: it is taken up again once it is given back.
                    if (shown(window) && (!window->isEnabled() || waitsForACall(window))) {
                        m_handling.remove(w);
                        return;
                    }
                    if (shown(window) && walkIt) {
                        const bool outer = m_walking;
                        m_walking = true;
                        walk(window);
                        m_walking = outer;
                    }
                    if (shown(window)) close(window);
                    // A window kept for the run may be shown again later: it is handled again.
                    m_handling.remove(w);
                });
            });
            return;
        }
    }

    void walk(const QPointer<QWidget>& window) {
        walked << window->objectName();
        kztest::settle(2);
        if (!shown(window)) return;
        window->activateWindow();
        QApplication::setActiveWindow(window);
        const int stops = tabStops(window);
        for (int i = 0; i < 2 * stops && shown(window); ++i) tab(window);
        for (int i = 0; i < stops && shown(window); ++i) backTab(window);
        if (!shown(window)) return fault(QStringLiteral("%1 closed under Tab").arg(m_entry));
        const auto gridFault = [this](const QString& what) { fault(what); };
        gridEdgesLeft += walkGrids(window, gridFault);
        if (!shown(window)) return;
        reload(window);
        gridEdgesLeft += walkGrids(window, gridFault);
        // The windows its own buttons open, which no registry names, are walked too: a record
        // window's list ("Selecionar"), and what the window's own buttons beside the frame's open
        // (a release of forms for printing again, a search beside a field), in the window the
        // entry opened.
        QStringList openers{QStringLiteral("Btn_select1")};
        if (m_depth == 0) openers << ownButtons(window) << m_openers;
        ++m_depth;
        for (const QString& name : openers) {
            auto* button = window->findChild<QPushButton*>(name);
            if (!shown(window) || !button || !button->isVisible() || !button->isEnabled()) continue;
            m_walkNextShown = true;
            kztest::click(button);
            kztest::settle(2);
            m_walkNextShown = false;
        }
        --m_depth;
    }

    static QStringList ownButtons(QWidget* window) {
        QStringList names;
        if (auto* list = qobject_cast<kz::ListWindow*>(window))
            for (const auto& b : list->desc().buttons) names << b.control;
        if (auto* record = qobject_cast<kz::RecordWindow*>(window))
            for (const auto& b : record->desc().buttons) names << b.name;
        return names;
    }

    void close(const QPointer<QWidget>& window) {
        if (shown(window)) press(window, Qt::Key_Escape);
        kztest::settle(2);
        if (shown(window))
            if (QPushButton* b = closeButton(window)) kztest::click(b);
        kztest::settle(2);
        if (shown(window)) {
            fault(QStringLiteral("%1 did not close with Escape or \"Fechar\"").arg(window->objectName()));
            closeAnyway(window);
        }
    }

    static void closeAnyway(QWidget* w) {
        QPointer<QWidget> window(w);
        window->close();
        kztest::settle(2);
        if (auto* k = qobject_cast<kz::KzWindow*>(window.data()); k && k->isLoaded()) k->unload();
        kztest::settle(2);
        if (shown(window)) window->hide();
    }

    QString m_entry;
    QStringList m_passedThrough;
    QStringList m_openers;  // the buttons, besides the frame's, that open a window to walk
    QSet<QWidget*> m_before, m_handling, m_enabledBehind;
    QTimer m_poll;
    bool m_walking = false;
    bool m_walkNextShown = false;  // the next window shown is walked, though a walk runs
    int m_depth = 0;               // how many walks of windows opened by another's buttons run
};

// Kinds of call whose calls have the same signature keep their names apart: a name registered for
// one kind is never found through the other, where it would be called with the other kind's
// arguments (a register window opened with a municipality's name for its access text).
template <typename Kind, typename Other>
void expectApart(const QString& kindsName, const QString& othersName) {
    static_assert(std::is_same_v<typename Kind::Fn, typename Other::Fn>, "two kinds whose calls look alike");
    SCOPED_TRACE((kindsName + QStringLiteral(" / ") + othersName).toStdString());
    EXPECT_NE(Kind::find(kindsName), nullptr);
    EXPECT_NE(Other::find(othersName), nullptr);
    EXPECT_EQ(Other::find(kindsName), nullptr);
    EXPECT_EQ(Kind::find(othersName), nullptr);
    EXPECT_FALSE(Other::names().contains(kindsName));
    EXPECT_FALSE(Kind::names().contains(othersName));
}

TEST(KindsOfCall, ANameIsFoundOnlyThroughTheKindItWasRegisteredFor) {
    expectApart<searchtargets::RegisterWindow, menutargets::DeadlineNoteWindow>("TCADTRN05", "WFRMWKP11A");
    expectApart<searchtargets::TextSearch, paneltargets::TaxpayerSearch>("WKZ00F1", "WCADWKP08");
    expectApart<paneltargets::ReceiptWindow, menutargets::FormPrintWindow>("TDECTRN08", "WFRMWKP04");
}

class KeyboardWalk : public windowentries::DemoWindows {};

TEST_F(KeyboardWalk, EveryWindowSurvivesTabAndShiftTabAroundItAndIntoItsGridsAndClosesWithNothingLeftDisabled) {
    // Print programs and web pages go to the scripted seams: nothing real starts.
    ASSERT_EQ(kz::seams::programLauncher().get(), &kztest::programs());
    std::vector<Entry> entries = windowEntries(c);
    ASSERT_GT(entries.size(), 30u);
    const std::vector<Entry> fromTheMenu = mainMenuEntries();
    // The login, the activation, the menu, the about window and at least the menu's five entries.
    ASSERT_GE(fromTheMenu.size(), 4u + 5u);
    entries.insert(entries.end(), fromTheMenu.begin(), fromTheMenu.end());
    entries.push_back(unknownTakerEntry(c));
    CrashNamer crashNamer;
    kztest::CallerWindow clerk;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name.toStdString());
        CrashNamer::walking(entry.name);
        const std::string hangWhat = "the keyboard walk of " + entry.name.toStdString();
        kztest::HangGuard hang(hangWhat.c_str(), 120);
        boxes().clear();
        kztest::programs().started.clear();
        kztest::openedUrls().clear();
        kztest::focus(clerk.field);
        Walker walker(entry.name, entry.passedThrough, entry.openers);
        entry.open(walker.faults);
        kztest::settle(2);
        walker.finish();
        EXPECT_TRUE(walker.faults.isEmpty()) << walker.faults.join("; ").toStdString();
        // A choice of the main menu may open no window (a print program, a page, or nothing).
        if (!entry.passedThrough.contains(kMenu)) {
            EXPECT_FALSE(walker.walked.isEmpty()) << "no window shown";
        }
        for (const QString& window : entry.reaches) EXPECT_TRUE(walker.walked.contains(window)) << window.toStdString() << " not reached";
        EXPECT_TRUE(clerk.isEnabled());
        std::cout << "[ walked   ] " << entry.name.toStdString() << ": " << walker.walked.join(", ").toStdString();
        if (walker.gridEdgesLeft > 0) std::cout << "; grid edges left: " << walker.gridEdgesLeft;
        QStringList met;
        for (const QString& text : boxes().texts())
            if (!met.contains(text)) met << text;
        if (!met.isEmpty()) std::cout << "; boxes met: " << met.join(" | ").toStdString();
        for (const kztest::StartedProgram& p : kztest::programs().started)
            std::cout << "; program started (scripted): " << QFileInfo(p.program).fileName().toStdString();
        for (const QUrl& url : kztest::openedUrls()) std::cout << "; page opened (scripted): " << url.toString().toStdString();
        std::cout << std::endl;
    }
}

}  // namespace
