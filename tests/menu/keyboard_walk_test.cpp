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
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_window.h"
#include "runtime/ui/kz_workpanel.h"
#include "searches/search_targets.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"
#include "tests/menu/menu_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QTextEdit>
#include <QSpinBox>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCloseEvent>
#include <QCheckBox>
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
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <type_traits>
#include <unistd.h>

namespace {

using kztest::boxes;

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

bool shown(const QPointer<QWidget>& w) { return w && w->isVisible(); }

// Whether the window is a panel at work: refreshing its rows, or waiting for a window it called
// to return. It is taken up once it is idle again.
bool atWork(QWidget* w) {
    auto* panel = dynamic_cast<kz::WorkPanel*>(w);
    return panel && panel->isBusy();
}

// The windows shown owned by w: those it called and waits for, as a modal window is shown owned by
// the window it disabled. A panel busy with its own refresh owns none.
QList<QWidget*> calledBy(QWidget* w) {
    QList<QWidget*> called;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && other->windowHandle() && w->windowHandle() &&
            other->windowHandle()->transientParent() == w->windowHandle())
            called << other;
    return called;
}

QSet<QWidget*> visibleWindows() {
    QSet<QWidget*> out;
    // A menu's popup is part of its window, not a window of its own.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup) out.insert(w);
    return out;
}

// The control that takes the keys of the window: its focused one, else the window.
QWidget* keyTarget(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == window ? f : window;
}

// The window under walk made active again when no window is (a window closed meanwhile, such as
// a report preview, leaves none active offscreen; a window manager would activate the next).
void activate(QWidget* window) {
    if (QApplication::activeWindow()) return;
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    activate(window);
    QTest::keyClick(keyTarget(window), key, mods);
    kztest::settle(1);
}

void tab(QWidget* window) { press(window, Qt::Key_Tab); }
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

// A window that closed by none of its ways goes anyway, so that the walk goes on.
void closeAnyway(QWidget* w) {
    QPointer<QWidget> window(w);
    window->close();
    kztest::settle(2);
    if (auto* k = qobject_cast<kz::KzWindow*>(window.data()); k && k->isLoaded()) k->unload();
    kztest::settle(2);
    if (shown(window)) window->hide();
}

// The buttons of a window, besides the frame's, that open another window: a list's and a record
// window's own.
QStringList ownButtons(QWidget* window) {
    QStringList names;
    if (auto* list = qobject_cast<kz::ListWindow*>(window))
        for (const auto& b : list->desc().buttons) names << b.control;
    if (auto* record = qobject_cast<kz::RecordWindow*>(window))
        for (const auto& b : record->desc().buttons) names << b.name;
    return names;
}

// What the walks share: the windows an entry shows are found from the event loop as they show,
// and each is taken up once, as the clerk, then closed as the clerk closes it (Escape, else
// "Fechar") when the walk left it open. A panel at work is taken up once idle: one busy with a
// window it called (the main menu with its login) waits for it and must not take the clerk's input
// meanwhile; one busy with its own refresh waits for nothing. The windows the entry passes through
// on its way (the login it types into, the main menu whose entry it clicks) are left to it. After
// the entry returned, a window still shown, or one left disabled, is a fault.
class EntryWalk : public QObject {
public:
    explicit EntryWalk(const QStringList& passedThrough) : m_passedThrough(passedThrough), m_before(visibleWindows()) {
        m_poll.setInterval(2);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

    // After the entry returned: what it left shown (a modeless window) is taken up and closed.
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

    QStringList faults;

protected:
    // What the walk does with a window newly shown, decided as it shows.
    virtual std::function<void(const QPointer<QWidget>&)> takeUp(QWidget* w) = 0;

    void fault(const QString& what) { faults << what; }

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

private:
    QList<QWidget*> newWindows(bool passedThroughToo = false) const {
        QList<QWidget*> out;
        for (QWidget* w : visibleWindows())
            if (!m_before.contains(w) && !m_handling.contains(w) &&
                (passedThroughToo || !m_passedThrough.contains(w->objectName())))
                out << w;
        return out;
    }

    void poll() {
        for (QWidget* w : newWindows()) {
            if (!w->isEnabled() || !w->isVisible()) continue;
            if (atWork(w)) {
                for (QWidget* called : calledBy(w))
                    if (!m_enabledBehind.contains(w)) {
                        m_enabledBehind.insert(w);
                        fault(QStringLiteral("%1 stayed enabled behind %2, which it waits for")
                                  .arg(w->objectName(), called->objectName()));
                    }
                continue;
            }
            m_handling.insert(w);
            QPointer<QWidget> window(w);
            // Outside this timer's own call: a timer does not fire again while it runs, and a
            // window the walk opens must still be found meanwhile.
            QTimer::singleShot(0, this, [this, w, window, take = takeUp(w)] {
                kztest::asTheClerk([this, w, window, take] {
                    // A window that has called another meanwhile (from its start, such as the main
                    // menu its login) waits for it: it is taken up again once it is given back.
                    if (shown(window) && (!window->isEnabled() || atWork(window))) {
                        m_handling.remove(w);
                        return;
                    }
                    if (shown(window)) take(window);
                    if (shown(window)) close(window);
                    // A window kept for the run may be shown again later: it is handled again.
                    m_handling.remove(w);
                });
            });
            return;
        }
    }

    QStringList m_passedThrough;
    QSet<QWidget*> m_before, m_handling, m_enabledBehind;
    QTimer m_poll;
};

// Walks the windows one entry opens: the first window it shows and any it shows while no walk
// runs are walked, and so is the list a record window's "Selecionar" opens; any other window
// shown in the middle of a walk (from a box's answer, a field that opens a list when it is left)
// is closed again, as the clerk would.
class Walker : public EntryWalk {
public:
    Walker(const QString& entry, const QStringList& passedThrough, const QStringList& openers)
        : EntryWalk(passedThrough), m_entry(entry), m_openers(openers) {}

    QStringList walked;
    int gridEdgesLeft = 0;

private:
    std::function<void(const QPointer<QWidget>&)> takeUp(QWidget*) override {
        const bool walkIt = !m_walking || m_walkNextShown;
        m_walkNextShown = false;
        return [this, walkIt](const QPointer<QWidget>& window) {
            if (!walkIt) return;
            const bool outer = m_walking;
            m_walking = true;
            walk(window);
            m_walking = outer;
        };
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

    QString m_entry;
    QStringList m_openers;  // the buttons, besides the frame's, that open a window to walk
    bool m_walking = false;
    bool m_walkNextShown = false;  // the next window shown is walked, though a walk runs
    int m_depth = 0;               // how many walks of windows opened by another's buttons run
};

// ---- the entries, from the registries ----------------------------------------------------------------

// What a caller passes, taken from the demo rows.
struct Callers {
    QString prf, prfName, taxpayer, invoiceTaxpayer, itemTaxpayer, taker, receiptTaxpayer;
    int16_t year = 0, month = 0, invoiceYear = 0, invoiceMonth = 0, itemYear = 0, itemMonth = 0, itemNumber = 0;
    int16_t takerYear = 0, takerMonth = 0;
    int32_t invoiceControl = 0;
    int32_t newDeclaration = 0;  // a control number no declaration of services rendered has
    QString access = QStringLiteral("ADM");
    QString userCode = QStringLiteral("000001");
};

struct Entry {
    QString name;
    // Opens the windows; what goes wrong on the way that the walk does not see is added to faults.
    std::function<void(QStringList& faults)> open;
    // The windows the entry passes through on its way, which it drives itself (not walked).
    QStringList passedThrough = {};
    // The buttons of the window it opens that open another window no registry names (a dialog's
    // own button to a register), clicked and walked like the frame's.
    QStringList openers = {};
    // The windows it must reach, when it takes a way that might no longer lead to them.
    QStringList reaches = {};
};

// Every name of a kind, opened by that kind's own call, with the arguments its callers pass: a name
// that two kinds list (a taxpayer search that fields and the competence panel both open) is walked
// once for each.
template <typename Registry, typename Call>
void addEntries(std::vector<Entry>& entries, const QString& kind, Call call) {
    for (const QString& name : Registry::names())
        entries.push_back({QStringLiteral("%1 (%2)").arg(name, kind), [name, call](QStringList&) {
                               if (const auto* fn = Registry::find(name)) call(*fn);
                           }});
}

std::vector<Entry> windowEntries(const Callers& c) {
    std::vector<Entry> e;
    // Searches and lists.
    addEntries<searchtargets::TextSearch>(e, "text search", [c](const auto& fn) {
        QString key;
        fn(c.prf, key);
    });
    addEntries<searchtargets::CodeSearch>(e, "code search", [c](const auto& fn) {
        int32_t key = 0;
        fn(c.prf, key);
    });
    addEntries<paneltargets::TaxpayerSearch>(e, "taxpayer search", [c](const auto& fn) {
        QString code;
        fn(c.prf, code);
    });
    addEntries<paneltargets::InvoiceList>(e, "invoice list", [c](const auto& fn) {
        int32_t control = c.invoiceControl;
        fn(c.prf, c.invoiceTaxpayer, c.invoiceYear, c.invoiceMonth, control);
    });
    addEntries<typedsearches::InvoiceSearch>(e, "typed invoice search", [c](const auto& fn) {
        fn(c.prf, c.taxpayer, c.year, c.month);
    });
    addEntries<typedsearches::DocumentSearch>(e, "typed document search", [c](const auto& fn) {
        QString provider, number;
        int16_t type = 0;
        fn(c.prf, c.taker, c.takerYear, c.takerMonth, provider, type, number);
    });
    // Registers, declarations, invoices, receipts.
    addEntries<searchtargets::RegisterWindow>(e, "register window", [c](const auto& fn) { fn(c.prf, c.access); });
    addEntries<menutargets::SupportEntitiesWindow>(e, "support entities window", [c](const auto& fn) { fn(c.prf); });
    addEntries<paneltargets::CompetenceWindow>(e, "competence window", [c](const auto& fn) {
        fn(c.prf, c.taxpayer, c.year, c.month, c.access);
    });
    addEntries<paneltargets::ItemDeclarationWindow>(e, "item declaration window", [c](const auto& fn) {
        fn(c.prf, c.itemTaxpayer, c.itemYear, c.itemMonth, c.itemNumber, c.access);
    });
    addEntries<paneltargets::ReceiptWindow>(e, "receipt window",
                                            [c](const auto& fn) { fn(c.prf, c.receiptTaxpayer, c.access); });
    addEntries<menutargets::InvoiceWindow>(e, "invoice window", [c](const auto& fn) {
        fn(c.prf, c.invoiceTaxpayer, c.invoiceYear, c.invoiceMonth, c.invoiceControl, c.access);
    });
    // Panels.
    addEntries<menutargets::CompetencePanel>(e, "competence panel",
                                             [c](const auto& fn) { fn(c.prf, c.prfName, int16_t(3), c.access); });
    addEntries<menutargets::FormPrintWindow>(e, "form printing",
                                             [c](const auto& fn) { fn(c.prf, c.prfName, c.userCode); });
    addEntries<menutargets::DeadlineNoteWindow>(e, "deadline note", [c](const auto& fn) { fn(c.prf, c.prfName); });
    addEntries<registertargets::MunicipalityPanel>(e, "municipality panel", [c](const auto& fn) { fn(c.prf); });
    return e;
}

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

// ---- the entries, from a field ---------------------------------------------------------------------

// A service taker nobody registered, typed into the taker box of a new declaration of services
// rendered, is asked for by name (WCADWKP10), whose "Cadastrar CEP" opens the postal-code register
// (TCADTRN01): both are walked, the dialog closed without a name (so no taker is registered), and
// the declaration closed unconfirmed, so no row changes.
const QString kRendered = QStringLiteral("TDECTRN02");
const QString kUnknownTaker = QStringLiteral("11444777000161");

Entry unknownTakerEntry(const Callers& c) {
    return {kRendered + QStringLiteral(" > Tomador ") + kUnknownTaker,
            [c](QStringList& faults) {
                // The declaration is a window of its own: it shows and the call returns.
                if (const auto* open = paneltargets::CompetenceWindow::find(kRendered))
                    (*open)(c.prf, c.taxpayer, c.year, c.month, c.access);
                kztest::settle(2);
                QPointer<QWidget> window = kztest::topLevel(kRendered);
                if (!shown(window)) {
                    faults << kRendered + QStringLiteral(" did not show");
                    return;
                }
                for (const auto& [box, typed] : {std::pair{"edtKZA345", QString::number(c.newDeclaration)},
                                                 std::pair{"edtKZA252", kUnknownTaker}}) {
                    auto* field = window->findChild<QLineEdit*>(QLatin1String(box));
                    if (!field || !field->isEnabled()) {
                        faults << QStringLiteral("%1 has no box %2 to type into").arg(kRendered, box);
                        break;
                    }
                    activate(window);
                    kztest::retype(field, typed);
                    tab(window);
                    if (!shown(window)) break;
                }
                if (!shown(window)) return;
                if (!window->isEnabled()) faults << kRendered + QStringLiteral(" was left disabled");
                press(window, Qt::Key_Escape);
                kztest::settle(2);
                if (shown(window)) faults << kRendered + QStringLiteral(" did not close with Escape");
                if (kztest::queryValue(QStringLiteral("SELECT count(*) FROM dectrn02 WHERE cfc_ctr = %1").arg(c.newDeclaration)) != "0")
                    faults << QStringLiteral("the declaration closed unconfirmed was written");
                if (kztest::queryValue(QStringLiteral("SELECT count(*) FROM cadtrn05 WHERE translate(out_cnpj, './-', '') = '%1'")
                                           .arg(kUnknownTaker)) != "0")
                    faults << QStringLiteral("the taker left without a name was registered");
            },
            {kRendered},
            {QStringLiteral("kzBtn10")},
            {QStringLiteral("WCADWKP10"), QStringLiteral("TCADTRN01")}};
}

// ---- the entries, from the main menu ---------------------------------------------------------------

// The main menu is reached through the login, as a demo user or with the master access code (which
// opens the activation of a municipality).
const QString kMenu = QStringLiteral("UQUORVIAWEB");
const QString kLogin = QStringLiteral("WWKP00WEB");
const QString kDemoUser = QStringLiteral("1");
const QString kDemoPassword = QStringLiteral("quorvia");
const QString kMasterCode = QStringLiteral("KZMAST");

// Types the code and the password into the login once it shows, and confirms them.
void logInWhenAsked(const QString& code, const QString& password) {
    kztest::whenShown(kLogin, [code, password] {
        QWidget* login = kztest::topLevel(kLogin);
        kztest::retype(kztest::find(login, "edtKZVV1"), code);
        kztest::retype(kztest::find(login, "edtKZVV2"), password);
        kztest::click(kztest::find(login, "Btn_enter"));
    });
}

// What the clerk can click in the main menu: an entry of its menu bar, or a link on it.
struct MenuChoice {
    QString id;  // the entry's id, or the link's object name
    QString caption;
    bool link = false;
};

// The choices as the main menu shows them after a login, so that one added later is walked too.
std::vector<MenuChoice> mainMenuChoices() {
    std::vector<MenuChoice> choices;
    logInWhenAsked(kDemoUser, kDemoPassword);
    kztest::whenShown(kMenu, [&choices] {
        auto* menu = static_cast<UQUORVIAWEB*>(kztest::topLevel(kMenu));
        if (const KZMenuBar* bar = menu->MenuBarObject())
            for (int k = 1; k <= bar->ItemCount(); ++k) {
                const KZMenuBar::Entry& e = bar->entry(k);
                if (e.created && !e.popup && !e.separator && !e.id.isEmpty())
                    choices.push_back({e.id, e.caption.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'))});
            }
        for (QLabel* label : menu->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(QLatin1String("<a ")))
                choices.push_back({label->objectName(), QTextDocumentFragment::fromHtml(label->text()).toPlainText(), true});
        press(menu, Qt::Key_Escape);
    });
    UQUORVIAWEB::KZObjDsp();
    return choices;
}

// The clerk's clicks on the choice: on the link's text, or on the menu bar's popups down to the
// entry. Returns what kept the clerk from clicking it ("" when the click was made).
QString click(kz::WorkPanel* menu, const MenuChoice& choice) {
    activate(menu);
    if (choice.link) {
        auto* label = menu->findChild<QLabel*>(choice.id);
        // The link is the label's whole text, which starts at its left edge.
        const QPoint onTheText(label->contentsRect().left() + 4, label->height() / 2);
        QTest::mouseMove(label, onTheText);
        QTest::mouseClick(label, Qt::LeftButton, {}, onTheText);
        return QString();
    }
    // The way from the menu bar down to the entry: the popups that hold it, outermost first.
    QAction* entry = menu->MenuBarObject() ? menu->MenuBarObject()->action(choice.id) : nullptr;
    if (!entry) return QStringLiteral("%1 has no entry %2").arg(menu->objectName(), choice.id);
    QList<QAction*> way{entry};
    QMenuBar* bar = menu->MenuBarObject()->menuBar();
    while (!bar->actions().contains(way.first())) {
        QAction* holder = nullptr;
        for (QMenu* popup : bar->findChildren<QMenu*>())
            if (popup->actions().contains(way.first())) holder = popup->menuAction();
        if (!holder) return QStringLiteral("the entry is in no popup of the menu bar");
        way.prepend(holder);
    }
    QWidget* from = bar;
    for (QAction* step : way) {
        const QRect place = from == bar ? bar->actionGeometry(step) : static_cast<QMenu*>(from)->actionGeometry(step);
        if (!step->isVisible() || !step->isEnabled() || place.isEmpty())
            return QStringLiteral("\"%1\" cannot be clicked").arg(step->text());
        QTest::mouseClick(from, Qt::LeftButton, {}, place.center());
        kztest::settle(1);
        if (step == entry) break;
        from = step->menu();
        if (!from || !from->isVisible()) return QStringLiteral("\"%1\" opened no popup").arg(step->text());
    }
    return QString();
}

// The entry that opens the main menu (after a login, or only its login), clicks the choice in the
// window named (the menu or the login), and closes that window again with Escape once the windows
// the choice opened have been walked.
Entry clickIn(const QString& windowName, const MenuChoice& choice, bool logIn) {
    const QStringList passedThrough = logIn ? QStringList{kLogin, kMenu} : QStringList{kLogin};
    return {windowName + QStringLiteral(" > ") + choice.caption,
            [windowName, choice, logIn](QStringList& faults) {
                auto seen = std::make_shared<QStringList>();
                if (logIn) logInWhenAsked(kDemoUser, kDemoPassword);
                kztest::whenShown(windowName, [windowName, choice, seen] {
                    QPointer<QWidget> window = kztest::topLevel(windowName);
                    const QSet<QWidget*> before = visibleWindows();
                    if (const QString refused = click(static_cast<kz::WorkPanel*>(window.data()), choice); !refused.isEmpty())
                        *seen << refused;
                    // A window the choice left open (a modeless one) is walked and closed first.
                    for (int round = 0; round < 500 && !(visibleWindows() - before).isEmpty(); ++round) kztest::settle(1);
                    if (!shown(window)) return;
                    if (!window->isEnabled()) *seen << windowName + QStringLiteral(" was left disabled");
                    press(window, Qt::Key_Escape);
                    kztest::settle(2);
                    if (shown(window)) {
                        *seen << windowName + QStringLiteral(" did not close with Escape");
                        window->close();
                    }
                });
                UQUORVIAWEB::KZObjDsp();
                faults << *seen;
            },
            passedThrough};
}

std::vector<Entry> mainMenuEntries() {
    std::vector<Entry> e;
    // The login, the activation its master access code opens, and the main menu itself.
    e.push_back({kLogin, [](QStringList&) { UQUORVIAWEB::KZObjDsp(); }});
    e.push_back({QStringLiteral("WWKPPRF2"),
                 [](QStringList&) {
                     logInWhenAsked(kDemoUser, kMasterCode);
                     UQUORVIAWEB::KZObjDsp();
                 },
                 {kLogin}});
    e.push_back({kMenu,
                 [](QStringList&) {
                     logInWhenAsked(kDemoUser, kDemoPassword);
                     UQUORVIAWEB::KZObjDsp();
                 },
                 {kLogin}});
    // Each choice of the main menu: the windows it opens are walked, then the menu is closed.
    for (const MenuChoice& choice : mainMenuChoices())
        e.push_back(clickIn(kMenu, choice, true));
    // The about window, from the help menu of the login (as of every window with the standard menu).
    e.push_back(clickIn(kLogin, {QStringLiteral("Kz_about"), QStringLiteral("Sobre")}, false));
    return e;
}

// ---- the close walk --------------------------------------------------------------------------------

// Every window the keyboard walk reaches is closed from each state a clerk can leave it in: as
// opened, the focus in each kind of box it has, a drop-down list dropped down, and a cell of a
// line grid being edited on an existing line and on the new line. It is closed as the window
// manager closes it (its close box, Alt+F4) and by its own "Fechar". No error box may come, the
// window must go whole (no list left dropped down, no window left disabled), and the open-object
// count must come back where it was.

// A state of a window: how to put the window in it; false when the window has no such state.
struct InUse {
    QString name;
    std::function<bool(QWidget*)> enter;
};

bool inAGrid(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<kz::KzDataGrid*>(p)) return true;
    return false;
}

// A record window's lines come with its record: the clerk brings the last one (">|") to the
// screen first.
void showARecord(QWidget* window) {
    if (!qobject_cast<kz::RecordWindow*>(window)) return;
    auto* last = window->findChild<QPushButton*>(QStringLiteral("Btn_last1"));
    if (!last || !last->isVisible() || !last->isEnabled()) return;
    activate(window);
    kztest::click(last);
    kztest::settle(2);
}

// The line grid's cell, in use: the clerk clicks the cell, and clicks it again to open its
// editor, in the first column that takes typing.
bool editCell(QWidget* window, kz::KzDataGrid* grid, bool newLine) {
    const QPointer<kz::KzDataGrid> g(grid);
    showARecord(window);
    if (!g || !shown(window) || !g->isEnabled()) return false;
    const int row = newLine ? g->Rows() : 0;
    if ((newLine && !g->gridModel()->allowAddNew()) || (!newLine && g->Rows() == 0)) return false;
    // A line's cells open to typing as the line becomes the current one (its key may stay locked).
    std::optional<int> column = KZ_AXFUN::FirstEditableColumn(*g);
    for (int step = 0; step < 2 && column; ++step) {
        g->scrollTo(g->model()->index(row, *column));
        activate(window);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, row, *column));
        kztest::settle(2);
        if (!g || !shown(window) || g->Row() != row) return false;
        column = KZ_AXFUN::FirstEditableColumn(*g);
        if (column && g->Col() == *column) break;
    }
    if (!column || g->Col() != *column) return false;
    // A click on the current cell opens its editor once the time of a double click has passed.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, row, *column));
    QElapsedTimer waited;
    waited.start();
    while (g && shown(window) && !g->EditActive() && waited.elapsed() < 10 * QApplication::doubleClickInterval())
        kztest::settle(1);
    return g && g->EditActive();
}

// The states of the window as it shows now, always in the same order.
std::vector<InUse> statesOf(QWidget* window) {
    std::vector<InUse> states{{QStringLiteral("as opened"), [](QWidget*) { return true; }}};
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
                          }});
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
                          }});
    }
    const auto grid = std::find_if(children.begin(), children.end(), [&](QWidget* w) {
        auto* g = qobject_cast<kz::KzDataGrid*>(w);
        return g && w->isVisibleTo(window) && KZ_AXFUN::FirstEditableColumn(*g);
    });
    if (grid != children.end()) {
        const QPointer<kz::KzDataGrid> g(static_cast<kz::KzDataGrid*>(*grid));
        for (const bool newLine : {false, true})
            states.push_back({QStringLiteral("a cell of %1 being edited on %2").arg(g->objectName(), newLine ? "the new line" : "a line"),
                              [g, newLine](QWidget* window) { return g && editCell(window, g, newLine); }});
    }
    return states;
}

// The ways a clerk closes a window; false when the window has no such way.
struct CloseWay {
    QString name;
    std::function<bool(QWidget*)> close;
};

const CloseWay kCloseWays[] = {
    {QStringLiteral("its close box"),
     [](QWidget* window) {
         // As the window manager asks it, through the window system's own window.
         QCloseEvent event;
         QCoreApplication::sendEvent(window->windowHandle(), &event);
         return true;
     }},
    {QStringLiteral("its \"Fechar\""),
     [](QWidget* w) {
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
};

bool isErrorBox(const QString& text) { return text.contains(QLatin1String("Error")); }

// What one entry leads to: the window it opens (passing through the windows it drives itself),
// then along the buttons named, each clicked in the window shown before it, to the window closed
// from the state asked for, in the way asked for. Every other window it meets is closed as the
// keyboard walk closes it.
class CloseWalker : public EntryWalk {
public:
    CloseWalker(const Entry& entry, QStringList path, int state, int way)
        : EntryWalk(entry.passedThrough), m_entry(entry), m_path(std::move(path)), m_state(state), m_way(way) {}

    QString target;               // the window the path led to
    QStringList states;           // the states it has
    bool reached = false;         // it was put in the state asked for
    bool closedByTheWay = false;  // it has the way of closing asked for
    // Discovered on the way: the windows the buttons of the first window open.
    QList<QPair<QString, QString>> openedBy;  // button, window
    bool discover = false;

private:
    std::function<void(const QPointer<QWidget>&)> takeUp(QWidget*) override {
        return [this](const QPointer<QWidget>& window) { take(window); };
    }

    // The next window on the way: a step of the path, the window to close, or a stray one.
    void take(const QPointer<QWidget>& window) {
        if (m_done) return;
        kztest::settle(2);
        if (!shown(window)) return;
        if (discover && m_depth == 0) {
            ++m_depth;
            target = window->objectName();
            for (const QString& name : QStringList{QStringLiteral("Btn_select1")} + ownButtons(window) + m_entry.openers) {
                auto* button = window->findChild<QPushButton*>(name);
                if (!shown(window) || !button || !button->isVisible() || !button->isEnabled()) continue;
                const QSet<QWidget*> before = visibleWindows();
                m_opened.clear();
                m_recordOpened = true;
                kztest::click(button);
                kztest::settle(2);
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
        if (m_depth < m_path.size()) {
            const QString name = m_path[m_depth++];
            auto* button = window->findChild<QPushButton*>(name);
            if (!button || !button->isVisible() || !button->isEnabled()) {
                fault(QStringLiteral("%1 has no button %2 to click").arg(window->objectName(), name));
                m_done = true;
                return;
            }
            kztest::click(button);
            kztest::settle(2);
            return;
        }
        m_done = true;
        target = window->objectName();
        const std::vector<InUse> all = statesOf(window);
        for (const InUse& s : all) states << s.name;
        if (m_state >= int(all.size())) return;
        const size_t boxesBefore = boxes().boxes().size();
        const int16_t count = KZ_DISP_MOD::OpenObjectCount;
        reached = all[m_state].enter(window);
        if (!shown(window)) {
            fault(QStringLiteral("%1 closed on the way to %2").arg(target, all[m_state].name));
            return;
        }
        closedByTheWay = kCloseWays[m_way].close(window);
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
        if (KZ_DISP_MOD::OpenObjectCount != count - 1 && qobject_cast<kz::KzWindow*>(window.data()))
            fault(where + QStringLiteral(": the count went from %1 to %2").arg(count).arg(KZ_DISP_MOD::OpenObjectCount));
    }

    const Entry& m_entry;
    QStringList m_path;
    int m_state;
    int m_way;
    int m_depth = 0;
    bool m_done = false;
    bool m_recordOpened = false;
    QStringList m_opened;
};

class KeyboardWalk : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        DbTest::SetUp();
        // The demo rows, as the run command loads them into a new database.
        QStringList files = QDir(QStringLiteral(KZ_SOURCE_DIR "/db/demo")).entryList({"*.sql"}, QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty());
        for (const QString& f : files) {
            QFile file(QStringLiteral(KZ_SOURCE_DIR "/db/demo/") + f);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            kztest::exec(QString::fromUtf8(file.readAll()));
        }
        using kztest::queryValue;
        c.prf = queryValue("SELECT prf_cod FROM admtrn01 ORDER BY prf_cod LIMIT 1");
        c.prfName = queryValue("SELECT prf_nom FROM admtrn01 ORDER BY prf_cod LIMIT 1");
        const auto row = [](const QString& sql) { return kztest::queryValue(sql).split(QLatin1Char('|')); };
        const QStringList declared = row("SELECT usr_cnpj || '|' || cpt_ano || '|' || cpt_mes FROM dectrn02 ORDER BY 1 LIMIT 1");
        c.taxpayer = declared.value(0);
        c.year = declared.value(1).toShort();
        c.month = declared.value(2).toShort();
        const QStringList invoice = row("SELECT usr_cnpj || '|' || cpt_ano || '|' || cpt_mes || '|' || nf_ctr FROM dectrn07 ORDER BY 1 LIMIT 1");
        c.invoiceTaxpayer = invoice.value(0);
        c.invoiceYear = invoice.value(1).toShort();
        c.invoiceMonth = invoice.value(2).toShort();
        c.invoiceControl = invoice.value(3).toInt();
        const QStringList item = row("SELECT usr_cnpj || '|' || cpt_ano || '|' || cpt_mes || '|' || spf_num FROM dectrn02a ORDER BY 1 LIMIT 1");
        c.itemTaxpayer = item.value(0);
        c.itemYear = item.value(1).toShort();
        c.itemMonth = item.value(2).toShort();
        c.itemNumber = item.value(3).toShort();
        const QStringList taken = row("SELECT out_cnpj || '|' || cpt_ano || '|' || cpt_mes FROM dectrn03 ORDER BY 1 LIMIT 1");
        c.taker = taken.value(0);
        c.takerYear = taken.value(1).toShort();
        c.takerMonth = taken.value(2).toShort();
        c.receiptTaxpayer = queryValue("SELECT usr_cnpj FROM dectrn08 ORDER BY 1 LIMIT 1");
        c.newDeclaration = queryValue("SELECT max(cfc_ctr) + 1 FROM dectrn02").toInt();
        ASSERT_FALSE(c.taxpayer.isEmpty());
        ASSERT_NE(c.invoiceControl, 0);
        ASSERT_FALSE(c.itemTaxpayer.isEmpty());
        ASSERT_FALSE(c.taker.isEmpty());
        ASSERT_FALSE(c.receiptTaxpayer.isEmpty());
        // The login writes the value store in the current folder, encrypted.
        ASSERT_TRUE(work.isValid());
        savedFolder = QDir::currentPath();
        QDir::setCurrent(work.path());
        KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
        menutest::setMasterCode(kMasterCode);
    }
    void TearDown() override {
        menutest::setMasterCode(QString());
        KZCryptS::ClearKeys();
        if (!savedFolder.isEmpty()) QDir::setCurrent(savedFolder);
        kzdatadc_mod::EndDatabaseLibrary();
    }

    Callers c;
    QTemporaryDir work;
    QString savedFolder;
};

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
    // Every window whose lines a clerk types was closed both ways with a cell being edited: on the
    // new line, and on a line already there where a cell of it takes typing (the registers' lines
    // hold their key only).
    const QMap<QString, int> expected{{"TCADTRN04", 2}, {"TCADTRN04KZ", 2}, {"TDECTRN02A", 4}, {"TDECTRN02B", 4}};
    EXPECT_EQ(cellsInUse, expected);
}

}  // namespace
