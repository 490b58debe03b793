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
//
// The same windows are closed, each from every state a clerk can leave it in, by its close box,
// by its "Fechar" and by Esc (the close walk, below).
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
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_window.h"
#include "runtime/ui/kz_workpanel.h"
#include "searches/search_targets.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"
#include "tests/menu/menu_fixture.h"
#include "tests/menu/line_grid.h"
#include "tests/menu/window_entries.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextEdit>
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

void backTab(QWidget* window) { press(window, Qt::Key_Backtab, Qt::ShiftModifier); }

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

// Walks the windows one entry opens: Tab around each, into its grids, then the windows its own
// buttons open.
class Walker : public EntryWalk {
public:
    explicit Walker(const Entry& entry) : EntryWalk(entry) {}

    QStringList walked;
    int gridEdgesLeft = 0;

private:
    void takeUp(const QPointer<QWidget>& window) override {
        walked << window->objectName();
        kztest::settle(2);
        if (!shown(window)) return;
        window->activateWindow();
        QApplication::setActiveWindow(window);
        const int stops = tabStops(window);
        for (int i = 0; i < 2 * stops && shown(window); ++i) tab(window);
        for (int i = 0; i < stops && shown(window); ++i) backTab(window);
        if (!shown(window)) return fault(QStringLiteral("%1 closed under Tab").arg(m_entry.name));
        const auto gridFault = [this](const QString& what) { fault(what); };
        gridEdgesLeft += walkGrids(window, gridFault);
        if (!shown(window)) return;
        reload(window);
        gridEdgesLeft += walkGrids(window, gridFault);
        openFrom(window);
    }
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

// ---- the close walk --------------------------------------------------------------------------------

// Every window the keyboard walk reaches is closed from each state a clerk can leave it in: as
// opened, the focus in each kind of box it has, a drop-down list dropped down, and a cell of a
// line grid being edited on an existing line and on the new line. It is closed as the window
// manager closes it (its close box, Alt+F4), by its own "Fechar" and by Esc, which must close it
// at the very press the state needs. No error box may come, the window must go whole (no list
// left dropped down, no window left disabled), and the open-object count must come back where it
// was.

// A state of a window: how to put the window in it (false when the window has no such state), and
// how many presses of Esc close the window from it: one for the window, and one before it for each
// thing in use that takes a press first (a list dropped down, a cell's editor, a new line typed).
struct InUse {
    QString name;
    std::function<bool(QWidget*)> enter;
    int escapes = 1;
};

bool inAGrid(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<kz::KzDataGrid*>(p)) return true;
    return false;
}

// The states of the window as it shows now, always in the same order.
std::vector<InUse> statesOf(QWidget* window) {
    std::vector<InUse> states{{QStringLiteral("as opened"), [](QWidget*) { return true; }, 1}};
    const auto usable = [window](QWidget* w) {
        return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !inAGrid(w);
    };
    struct Kind {
        const char* name;
        std::function<bool(QWidget*)> is;
    };
    const Kind kinds[] = {
        {"a text box",
         [](QWidget* w) {
             return qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                    !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
         }},
        {"a drop-down that takes typing", [](QWidget* w) { auto* c = qobject_cast<QComboBox*>(w); return c && c->isEditable(); }},
        {"a drop-down list", [](QWidget* w) { auto* c = qobject_cast<QComboBox*>(w); return c && !c->isEditable(); }},
        {"a check box", [](QWidget* w) { return qobject_cast<QCheckBox*>(w) != nullptr; }},
        {"an option button", [](QWidget* w) { return qobject_cast<QRadioButton*>(w) != nullptr; }},
        {"a text area", [](QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w); }},
        {"a grid", [](QWidget* w) { return qobject_cast<kz::KzDataGrid*>(w) != nullptr; }},
    };
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (const Kind& kind : kinds) {
        const auto it = std::find_if(children.begin(), children.end(), [&](QWidget* w) { return usable(w) && kind.is(w); });
        if (it == children.end()) continue;
        const QPointer<QWidget> box(*it);
        const bool grid = qobject_cast<kz::KzDataGrid*>(box.data());
        states.push_back({QStringLiteral("the focus in %1 (%2)").arg(kind.name, box->objectName()), [box, grid](QWidget* window) {
                              if (grid) showARecord(window);
                              if (!box || !box->isVisible() || !box->isEnabled()) return false;
                              activate(window);
                              kztest::focus(box);
                              kztest::settle(1);
                              return box && (box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
                          },
                          1});
    }
    const auto combo = std::find_if(children.begin(), children.end(),
                                    [&](QWidget* w) { return usable(w) && qobject_cast<QComboBox*>(w); });
    if (combo != children.end()) {
        const QPointer<QComboBox> box(static_cast<QComboBox*>(*combo));
        states.push_back({QStringLiteral("the list of %1 dropped down").arg(box->objectName()), [box](QWidget* window) {
                              if (!box || !box->isVisible() || !box->isEnabled()) return false;
                              activate(window);
                              kztest::focus(box);
                              box->showPopup();
                              kztest::settle(1);
                              return box && box->view()->isVisible();
                          },
                          2});
    }
    const auto grid = std::find_if(children.begin(), children.end(), [&](QWidget* w) {
        auto* g = qobject_cast<kz::KzDataGrid*>(w);
        return g && w->isVisibleTo(window) && KZ_AXFUN::FirstEditableColumn(*g);
    });
    if (grid != children.end()) {
        const QPointer<kz::KzDataGrid> g(static_cast<kz::KzDataGrid*>(*grid));
        for (const bool newLine : {false, true})
            states.push_back({QStringLiteral("a cell of %1 being edited on %2").arg(g->objectName(), newLine ? "the new line" : "a line"),
                              [g, newLine](QWidget* window) { return g && editCell(window, g, newLine); },
                              2});
    }
    return states;
}

// The ways a clerk closes a window from a state; false when the window has no such way.
struct CloseWay {
    QString name;
    std::function<bool(QWidget*, const InUse&)> close;
    bool byEsc = false;
};

// The presses of Esc the last close by Esc took (0 when the window stayed open).
int g_escapesTaken = 0;

const CloseWay kCloseWays[] = {
    {QStringLiteral("its close box"),
     [](QWidget* window, const InUse&) {
         // As the window manager asks it, through the window system's own window.
         QCloseEvent event;
         QCoreApplication::sendEvent(window->windowHandle(), &event);
         return true;
     }},
    {QStringLiteral("its \"Fechar\""),
     [](QWidget* w, const InUse&) {
         QPointer<QWidget> window(w);
         QPushButton* button = closeButton(window);
         if (!button) return false;
         // A list dropped down takes the first click to close it, as it does for the clerk.
         for (int click = 0; click < 2 && shown(window) && button && button->isVisible(); ++click) {
             activate(window);
             QTest::mouseClick(button, Qt::LeftButton);
             kztest::settle(2);
         }
         return true;
     }},
    {QStringLiteral("Esc"),
     [](QWidget* w, const InUse& state) {
         // As the clerk presses it to whatever takes the keys: a list dropped down or a cell being
         // edited takes the first press, a new line being typed the next; the window the last.
         // One press more than the state needs is allowed, so that a press swallowed is told
         // apart from a window that does not close.
         QPointer<QWidget> window(w);
         g_escapesTaken = 0;
         for (int pressed = 1; pressed <= state.escapes + 1 && shown(window); ++pressed) {
             activate(window);
             QWidget* popup = QApplication::activePopupWidget();
             QWidget* target = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : keyTarget(window);
             QTest::keyClick(target, Qt::Key_Escape);
             kztest::settle(2);
             if (!shown(window)) g_escapesTaken = pressed;
         }
         return true;
     },
     true},
};

bool isErrorBox(const QString& text) { return text.contains(QLatin1String("Error")); }

// What one entry leads to: the window it opens (passing through the windows it drives itself),
// then along the buttons named, each clicked in the window shown before it, to the window closed
// from the state asked for, in the way asked for. Every other window it meets is closed as the
// keyboard walk closes it.
class CloseWalker : public EntryWalk {
public:
    CloseWalker(const Entry& entry, QStringList path, int state, int way)
        : EntryWalk(entry), m_path(std::move(path)), m_state(state), m_way(way) {}

    QString target;               // the window the path led to
    QStringList states;           // the states it has
    bool reached = false;         // it was put in the state asked for
    bool closedByTheWay = false;  // it has the way of closing asked for
    // Discovered on the way: the windows the buttons of the first window open.
    QList<QPair<QString, QString>> openedBy;  // button, window
    bool discover = false;

private:
    // The next window on the way: a step of the path, the window to close, or one the first
    // window's buttons open while they are found.
    void takeUp(const QPointer<QWidget>& window) override {
        if (m_done) return;
        kztest::settle(2);
        if (!shown(window)) return;
        if (discover && m_step == 0) {
            ++m_step;
            target = window->objectName();
            for (const QString& name : QStringList{QStringLiteral("Btn_select1")} + ownButtons(window) + m_entry.openers) {
                auto* button = window->findChild<QPushButton*>(name);
                if (!shown(window) || !button || !button->isVisible() || !button->isEnabled()) continue;
                const QSet<QWidget*> before = visibleWindows();
                m_opened.clear();
                m_recordOpened = true;
                clickToOpen(button);
                m_recordOpened = false;
                for (QWidget* w : visibleWindows() - before) m_opened << w->objectName();
                if (!m_opened.isEmpty()) openedBy << qMakePair(name, m_opened.first());
            }
            m_done = true;
            return;
        }
        if (discover) {
            if (m_recordOpened && !m_opened.contains(window->objectName())) m_opened << window->objectName();
            return;
        }
        if (m_step < m_path.size()) {
            const QString name = m_path[m_step++];
            auto* button = window->findChild<QPushButton*>(name);
            if (!button || !button->isVisible() || !button->isEnabled()) {
                fault(QStringLiteral("%1 has no button %2 to click").arg(window->objectName(), name));
                m_done = true;
                return;
            }
            clickToOpen(button);
            return;
        }
        m_done = true;
        target = window->objectName();
        const std::vector<InUse> all = statesOf(window);
        for (const InUse& s : all) states << s.name;
        if (m_state >= int(all.size())) return;
        const size_t boxesBefore = boxes().boxes().size();
        const int16_t count = KZ_DISP_MOD::OpenObjectCount;
        // Told now: a window that deletes itself as it closes is gone when the count is read.
        const bool counted = qobject_cast<kz::KzWindow*>(window.data()) != nullptr;
        reached = all[m_state].enter(window);
        if (!shown(window)) {
            fault(QStringLiteral("%1 closed on the way to %2").arg(target, all[m_state].name));
            return;
        }
        closedByTheWay = kCloseWays[m_way].close(window, all[m_state]);
        if (!closedByTheWay) return;
        kztest::settle(3);
        const QString where = QStringLiteral("%1 closed by %2 with %3").arg(target, kCloseWays[m_way].name, all[m_state].name);
        for (size_t b = boxesBefore; b < boxes().boxes().size(); ++b)
            if (isErrorBox(boxes().boxes()[b].text)) fault(QStringLiteral("%1: \"%2\"").arg(where, boxes().boxes()[b].text));
        if (shown(window)) {
            fault(where + QStringLiteral(": it stayed open"));
            return;
        }
        if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible())
            fault(where + QStringLiteral(": a list stayed dropped down"));
        // Each press of Esc goes where the clerk expects it: a window left with nothing in use (a
        // state it could not be put in) closes at the first.
        if (const int expected = reached ? all[m_state].escapes : 1; kCloseWays[m_way].byEsc && g_escapesTaken != expected)
            fault(where + QStringLiteral(": it closed at press %1 of Esc, not at press %2").arg(g_escapesTaken).arg(expected));
        if (counted && KZ_DISP_MOD::OpenObjectCount != count - 1)
            fault(where + QStringLiteral(": the count went from %1 to %2").arg(count).arg(KZ_DISP_MOD::OpenObjectCount));
    }

    QStringList m_path;
    int m_state;
    int m_way;
    int m_step = 0;  // the buttons of the path clicked so far
    bool m_done = false;
    bool m_recordOpened = false;
    QStringList m_opened;
};

// ---- a line grid's cell as the window closes ------------------------------------------------------

// The warnings Qt gives while it lives, but for the offscreen platform's notes of what it does not
// support: a widget asked for something its state does not allow.
class QtWarnings {
public:
    QtWarnings() : m_previous(qInstallMessageHandler(&QtWarnings::handle)) { s_current = this; }
    ~QtWarnings() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    QStringList said;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!s_current) return;
        if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith(QLatin1String("This plugin does not support")))
            s_current->said << message;
        if (s_current->m_previous) s_current->m_previous(type, context, message);
    }
    static inline QtWarnings* s_current = nullptr;
    QtMessageHandler m_previous;
};

// The window an entry opens, with the record shown whose lines its grid holds, closed from its
// line grid: by Esc from a row the clerk clicked (no cell edited), by Esc from the new line with a
// cell being typed into, by its close box with that cell still being typed into, or by Esc from
// the new line with its first cell typed and taken by Tab and the next being typed (typed: what
// goes into each). What it found, in order, is told in steps ("closed", "line dropped, window
// shown, ...").
class LineGridCloser : public EntryWalk {
public:
    enum class Way { EscFromARow, EscFromTheNewLine, CloseBoxFromTheNewLine, EscFromATypedNewLine };
    LineGridCloser(const Entry& entry, Way way, QStringList typed = {})
        : EntryWalk(entry), m_way(way), m_typed(std::move(typed)) {}

    QString window;
    QStringList steps;

private:
    void takeUp(const QPointer<QWidget>& w) override {
        if (!window.isEmpty()) return;  // only the window the entry opens
        kztest::settle(2);
        window = w->objectName();
        const QPointer<kz::KzDataGrid> grid = w->findChild<kz::KzDataGrid*>();
        if (!grid) return fault(window + QStringLiteral(" has no line grid"));
        const size_t boxesBefore = boxes().boxes().size();
        // The lines a window drops as it goes are not read again from the scratch table (the
        // items of a declaration read whole for a grid about to go): once it unloads, its grid
        // is read anew only as it lets its table go, which leaves it without one.
        const QPointer<kz::KzWindow> unloading(qobject_cast<kz::KzWindow*>(w.data()));
        bool readAgain = false;
        struct Watch {
            QMetaObject::Connection connection;
            ~Watch() { QObject::disconnect(connection); }
        } rereads{QObject::connect(grid->gridModel(), &QAbstractItemModel::modelReset, [&] {
            if (unloading && unloading->isUnloaded() && grid && grid->gridModel()->hasTable()) readAgain = true;
        })};
        const auto esc = [&] {
            activate(w);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.data(), Qt::Key_Escape);
            kztest::settle(3);
        };
        const auto inGrid = [&] {
            QWidget* f = QApplication::focusWidget();
            return grid && f && (f == grid || grid->isAncestorOf(f));
        };
        if (m_way == Way::EscFromARow) {
            showARecord(w);
            if (!grid || !shown(w)) return fault(window + QStringLiteral(" closed on the way to its lines"));
            const int column = KZ_AXFUN::FirstEditableColumn(*grid).value_or(0);
            activate(w);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, column));
            kztest::settle(2);
            if (!shown(w) || !inGrid() || grid->EditActive())
                return fault(window + QStringLiteral(": the click left no row of the grid current without an editor"));
            esc();
        } else if (m_way == Way::EscFromATypedNewLine) {
            if (!editCell(w, grid, true)) return fault(window + QStringLiteral(": no cell of the new line took typing"));
            const int newLine = grid->Row(), firstCell = grid->Col();
            // The first cell typed and taken by Tab; the next one typed into, its editor open.
            QTest::keyClicks(grid->ActiveCell(), m_typed.value(0));
            tab(w);
            if (!grid || !shown(w) || grid->Row() != newLine || grid->Col() == firstCell || grid->gridModel()->editRow() != newLine)
                return fault(window + QStringLiteral(": Tab did not take the new line's first cell into the line"));
            QTest::keyClicks(QApplication::focusWidget(), m_typed.value(1));
            kztest::settle(1);
            if (!grid->EditActive()) return fault(window + QStringLiteral(": the new line's second cell took no typing"));
            // Each press, what it left: the cell's editor, the line being typed, the window.
            for (int press = 0; press < 3 && shown(w) && grid; ++press) {
                esc();
                if (!shown(w) || !grid) break;
                steps << QStringLiteral("%1, %2, window shown")
                             .arg(grid->EditActive() ? "cell open" : "cell closed",
                                  grid->gridModel()->editRow() == newLine ? "line kept" : "line dropped");
            }
        } else {
            if (!editCell(w, grid, true)) return fault(window + QStringLiteral(": no cell of the new line took typing"));
            const int rows = grid->Rows();
            QTest::keyClicks(grid->ActiveCell(), QStringLiteral("1"));
            kztest::settle(1);
            if (m_way == Way::CloseBoxFromTheNewLine) {
                // The editor closes into its grid: no other control of the window is entered
                // while the window goes, and nothing of the grid is left to an editor it no
                // longer has.
                const QPointer<kz::KzWindow> closing(qobject_cast<kz::KzWindow*>(w.data()));
                QStringList entered;
                QtWarnings warnings;
                const QMetaObject::Connection watch =
                    QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
                        if (closing && closing->isUnloaded() && now && w && w->isAncestorOf(now) && grid && now != grid &&
                            !grid->isAncestorOf(now))
                            entered << now->objectName();
                    });
                // The typed text goes before the close's own work runs: a box that work asks (a
                // declaration offers to print itself once its lines are committed) is never
                // asked over a cell still being typed. No print here: it is not what is looked at.
                boxes().answerWith([&](const kz::MessageBoxRequest& box) {
                    steps << QStringLiteral("asked \"%1\" %2")
                                 .arg(box.text, grid && grid->EditActive()
                                                    ? QStringLiteral("with \"%1\" still being typed").arg(grid->ActiveCell()->text())
                                                    : QStringLiteral("with no cell being typed"));
                    return kz::mb::No;
                });
                QCloseEvent event;
                QCoreApplication::sendEvent(w->windowHandle(), &event);
                kztest::settle(3);
                boxes().answerWith(nullptr);
                QObject::disconnect(watch);
                if (!entered.isEmpty()) steps << QStringLiteral("entered %1 as it closed").arg(entered.join(", "));
                for (const QString& warning : warnings.said) steps << QStringLiteral("Qt warned: ") + warning;
            } else {
                esc();
                if (shown(w)) {
                    const bool dropped = grid && !grid->EditActive() && grid->gridModel()->editRow() < 0 && grid->Rows() == rows;
                    steps << QStringLiteral("%1, window shown, focus %2")
                                 .arg(dropped ? "line dropped" : "line kept", inGrid() ? "in the grid" : "elsewhere");
                    esc();
                }
            }
        }
        QObject::disconnect(rereads.connection);
        if (readAgain) steps << QStringLiteral("read its lines again as it closed");
        steps << (shown(w) ? QStringLiteral("stayed open") : QStringLiteral("closed"));
        for (size_t b = boxesBefore; b < boxes().boxes().size(); ++b)
            if (isErrorBox(boxes().boxes()[b].text))
                fault(window + QStringLiteral(": a box said \"%1\"").arg(boxes().boxes()[b].text));
        if (shown(w)) closeAnyway(w);
    }

    Way m_way;
    QStringList m_typed;
};

class KeyboardWalk : public windowentries::DemoWindows {};

// Esc in a line grid drops the cell or the new line being typed while there is one to drop; with
// nothing to drop it closes the window, as "Fechar" does and as Esc does from its boxes. A window
// closed with a cell being typed into drops what was typed and closes the cell into its grid,
// without reading its lines again, before the close's own work (the lines left, their commit, a
// box after it) runs. A new line dropped or closed unstored stores nothing: the
// tables are as they were.
TEST_F(KeyboardWalk, EscFromALineGridWithNothingToDropClosesItsWindow) {
    using Way = LineGridCloser::Way;
    struct Case {
        const char* window;
        Way way;
        QStringList steps;
        QStringList typed = {};  // into the new line's cells, for a line typed
    };
    const Case cases[] = {
        {"TCADTRN04", Way::EscFromARow, {"closed"}},
        {"TCADTRN04KZ", Way::EscFromARow, {"closed"}},
        {"TDECTRN02A", Way::EscFromARow, {"closed"}},
        {"TDECTRN02B", Way::EscFromARow, {"closed"}},
        {"TCADTRN04", Way::EscFromTheNewLine, {"line dropped, window shown, focus in the grid", "closed"}},
        {"TCADTRN04", Way::CloseBoxFromTheNewLine, {"closed"}},
        {"TDECTRN02A", Way::CloseBoxFromTheNewLine, {"asked \"Imprimir Declaração ?\" with no cell being typed", "closed"}},
        // A new item's quantity 9 typed and taken by Tab, its unit price 5 being typed: Esc closes
        // the price's cell, then drops the line, then closes the window.
        {"TDECTRN02A",
         Way::EscFromATypedNewLine,
         {"cell closed, line kept, window shown", "cell closed, line dropped, window shown", "closed"},
         {"9", "5"}},
    };
    const char* const ways[] = {"Esc from a row", "Esc from the new line", "its close box from the new line",
                                "Esc from a new line typed"};
    const QStringList storedBefore = kztest::everyRowDigests();
    const std::vector<Entry> entries = windowEntries(c);
    kztest::CallerWindow clerk;
    for (const Case& k : cases) {
        const QString name = QString::fromLatin1(k.window);
        SCOPED_TRACE(QStringLiteral("%1 by %2").arg(name, ways[int(k.way)]).toStdString());
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const Entry& e) { return e.name.startsWith(name + QStringLiteral(" (")); });
        ASSERT_NE(entry, entries.end()) << "no entry opens " << k.window;
        kztest::HangGuard hang("a line grid's window closed", 120);
        boxes().clear();
        kztest::focus(clerk.field);
        LineGridCloser walker(*entry, k.way, k.typed);
        entry->open(walker.faults);
        kztest::settle(2);
        walker.finish();
        EXPECT_EQ(walker.window, name);
        EXPECT_EQ(walker.steps, k.steps);
        EXPECT_TRUE(walker.faults.isEmpty()) << walker.faults.join("; ").toStdString();
        EXPECT_EQ(kztest::everyRowDigests(), storedBefore) << "a line dropped or closed unstored changed what is stored";
    }
}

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
        Walker walker(entry);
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

TEST_F(KeyboardWalk, EveryWindowClosesWholeFromEveryStateItCanBeLeftIn) {
    std::vector<Entry> entries = windowEntries(c);
    const std::vector<Entry> fromTheMenu = mainMenuEntries();
    entries.insert(entries.end(), fromTheMenu.begin(), fromTheMenu.end());
    entries.push_back(unknownTakerEntry(c));
    CrashNamer crashNamer;
    kztest::CallerWindow clerk;
    QSet<QString> closedWindows;
    // The windows with line grids whose cells a clerk edits: each must be closed with a cell in use.
    QMap<QString, int> cellsInUse;
    const auto run = [&](const Entry& entry, const QStringList& path, int state, int way) {
        const std::string hangWhat = "the close walk of " + entry.name.toStdString();
        kztest::HangGuard hang(hangWhat.c_str(), 120);
        boxes().clear();
        kztest::focus(clerk.field);
        auto walker = std::make_unique<CloseWalker>(entry, path, state, way);
        walker->discover = state < 0;
        QStringList faults;
        try {
            entry.open(faults);
            kztest::settle(2);
            walker->finish();
        } catch (const kz::ProgramEnded&) {
            faults << QStringLiteral("the program ended");
        }
        if (KZ_DISP_MOD::OpenObjectCount != 1) {
            faults << QStringLiteral("the open-object count is %1 after the windows closed").arg(KZ_DISP_MOD::OpenObjectCount);
            KZ_DISP_MOD::OpenObjectCount = 1;
        }
        walker->faults << faults;
        return walker;
    };
    int closes = 0;
    for (const Entry& entry : entries) {
        CrashNamer::walking(entry.name);
        const auto discovery = run(entry, {}, -1, 0);
        EXPECT_TRUE(discovery->faults.isEmpty()) << entry.name.toStdString() << ": " << discovery->faults.join("; ").toStdString();
        QList<QStringList> paths;
        if (!discovery->target.isEmpty() && !closedWindows.contains(discovery->target)) paths << QStringList{};
        for (const auto& [button, window] : discovery->openedBy)
            if (!closedWindows.contains(window) && window != discovery->target) paths << QStringList{button};
        for (const QStringList& path : paths) {
            QString target;
            for (int way = 0; way < int(std::size(kCloseWays)); ++way) {
                for (int state = 0;; ++state) {
                    const auto walker = run(entry, path, state, way);
                    target = walker->target;
                    SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(entry.name, path.join(" > "), target).toStdString());
                    EXPECT_TRUE(walker->faults.isEmpty()) << walker->faults.join("; ").toStdString();
                    if (state >= walker->states.size() || !walker->closedByTheWay) break;
                    ++closes;
                    if (walker->reached && walker->states[state].startsWith("a cell of")) ++cellsInUse[target];
                    if (way == 0 && !walker->reached)
                        std::cout << "[ not put  ] " << target.toStdString() << ": " << walker->states[state].toStdString() << std::endl;
                }
            }
            if (!target.isEmpty()) closedWindows << target;
        }
    }
    std::cout << "[ closed   ] " << closedWindows.size() << " windows, " << closes << " closes" << std::endl;
    // Every window whose lines a clerk types was closed each way with a cell being edited: on the
    // new line, and on a line already there where a cell of it takes typing (the registers' lines
    // hold their key only).
    const QMap<QString, int> expected{{"TCADTRN04", 3}, {"TCADTRN04KZ", 3}, {"TDECTRN02A", 6}, {"TDECTRN02B", 6}};
    EXPECT_EQ(cellsInUse, expected);
}

}  // namespace
