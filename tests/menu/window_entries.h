#pragma once
// The windows the program opens, each as an entry that opens it as its callers do, on the demo
// rows: every name of the registries of objects called by name, the windows a typed field opens,
// the login, the activation, the main menu and each of its choices, and the about window. A walk
// over every window (the keyboard walk, the caption walk) opens them through these entries.
#include "declarations/panel_targets.h"
#include "declarations/typed_search_targets.h"
#include "menu/main_menu_window.h"
#include "menu/menu_targets.h"
#include "platform/ini/ini_file.h"
#include "registers/register_targets.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_menubar.h"
#include "runtime/ui/kz_window.h"
#include "runtime/ui/kz_workpanel.h"
#include "searches/search_targets.h"
#include "tests/harness/kztest.h"
#include "tests/harness/late_server.h"
#include "tests/harness/panels.h"
#include "tests/harness/wm.h"
#include "tests/menu/menu_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <algorithm>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace windowentries {

inline bool shown(const QPointer<QWidget>& w) { return w && w->isVisible(); }

inline QSet<QWidget*> visibleWindows() {
    QSet<QWidget*> out;
    // A menu's popup is part of its window, not a window of its own.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup) out.insert(w);
    return out;
}

// The control that takes the keys of the window: its focused one, else the window.
inline QWidget* keyTarget(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == window ? f : window;
}

// The window under walk made active again when no window is (a window closed meanwhile, such as
// a report preview, leaves none active offscreen; a window manager would activate the next).
inline void activate(QWidget* window) {
    if (QApplication::activeWindow()) return;
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

inline void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    activate(window);
    QTest::keyClick(keyTarget(window), key, mods);
    kztest::settle(1);
}

inline void tab(QWidget* window) { press(window, Qt::Key_Tab); }

// The stops of Tab around a window: each control in its focus chain, and each column of a grid.
inline int tabStops(QWidget* window) {
    int stops = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (auto* grid = qobject_cast<kz::KzDataGrid*>(w)) stops += std::max(grid->Cols(), 1);
        else ++stops;
    }
    return stops;
}

// The window's "Fechar", when it shows one that takes a click.
inline QPushButton* closeButton(QWidget* window) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QLatin1String("Fechar")) return b;
    return nullptr;
}

// A window that closed by none of its ways goes anyway, so that the walk goes on.
inline void closeAnyway(QWidget* w) {
    QPointer<QWidget> window(w);
    window->close();
    kztest::settle(2);
    if (auto* k = qobject_cast<kz::KzWindow*>(window.data()); k && k->isLoaded()) k->unload();
    kztest::settle(2);
    if (shown(window)) window->hide();
}

// The buttons of a window, besides the frame's, that open another window: a list's and a record
// window's own.
inline QStringList ownButtons(QWidget* window) {
    QStringList names;
    if (auto* list = qobject_cast<kz::ListWindow*>(window))
        for (const auto& b : list->desc().buttons) names << b.control;
    if (auto* record = qobject_cast<kz::RecordWindow*>(window))
        for (const auto& b : record->desc().buttons) names << b.name;
    return names;
}

// Whether the window is a panel at work: refreshing its rows, or waiting for a window it called
// to return. It is taken up once it is idle again.
inline bool atWork(QWidget* w) {
    auto* panel = dynamic_cast<kz::WorkPanel*>(w);
    return panel && panel->isBusy();
}

// The windows shown owned by w: those it called and waits for, as a modal window is shown owned by
// the window it disabled. A panel busy with its own refresh owns none.
inline QList<QWidget*> calledBy(QWidget* w) {
    QList<QWidget*> called;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && other->windowHandle() && w->windowHandle() &&
            other->windowHandle()->transientParent() == w->windowHandle())
            called << other;
    return called;
}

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
inline void addEntries(std::vector<Entry>& entries, const QString& kind, Call call) {
    for (const QString& name : Registry::names())
        entries.push_back({QStringLiteral("%1 (%2)").arg(name, kind), [name, call](QStringList&) {
                               if (const auto* fn = Registry::find(name)) call(*fn);
                           }});
}

inline std::vector<Entry> windowEntries(const Callers& c) {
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

// ---- the entries, from a field ---------------------------------------------------------------------

// A service taker nobody registered, typed into the taker box of a new declaration of services
// rendered, is asked for by name (WCADWKP10), whose "Cadastrar CEP" opens the postal-code register
// (TCADTRN01): both are walked, the dialog closed without a name (so no taker is registered), and
// the declaration closed unconfirmed, so no row changes.
inline const QString kRendered = QStringLiteral("TDECTRN02");
inline const QString kUnknownTaker = QStringLiteral("11444777000161");

inline Entry unknownTakerEntry(const Callers& c) {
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
inline const QString kMenu = QStringLiteral("UQUORVIAWEB");
inline const QString kLogin = QStringLiteral("WWKP00WEB");
inline const QString kDemoUser = QStringLiteral("1");
inline const QString kDemoPassword = QStringLiteral("quorvia");
inline const QString kMasterCode = QStringLiteral("KZMAST");

// Types the code and the password into the login once it shows, and confirms them.
inline void logInWhenAsked(const QString& code, const QString& password) {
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
inline std::vector<MenuChoice> mainMenuChoices() {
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
inline QString click(kz::WorkPanel* menu, const MenuChoice& choice) {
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
inline Entry clickIn(const QString& windowName, const MenuChoice& choice, bool logIn) {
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

inline std::vector<Entry> mainMenuEntries() {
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

// The demo rows, as the run command loads them into a new database (into empty tables).
inline void loadDemoRows() {
    const QStringList files = QDir(QStringLiteral(KZ_SOURCE_DIR "/db/demo")).entryList({"*.sql"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        QFile file(QStringLiteral(KZ_SOURCE_DIR "/db/demo/") + f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        kztest::exec(QString::fromUtf8(file.readAll()));
    }
}

// The demo rows, and what callers pass taken from them; the program works in a folder of its own.
class DemoWindows : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;  // closing the windows ends nothing
    void SetUp() override {
        DbTest::SetUp();
        loadDemoRows();
        if (HasFatalFailure()) return;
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

// The same with a relay in front of the test cluster that holds each answer of the server a set
// time (none until told): the program's next connect goes through it, or straight to the server
// again; at the end the program is straight to the server again.
class DemoWindowsBehindARelay : public DemoWindows {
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
    void connectThroughTheRelay(bool through) {
        kzdatadc_mod::EndDatabaseLibrary();
        if (!through) kztest::nameDatabaseIn(kz_stdfu_mod::ProgramIniFile());
        else
            ASSERT_TRUE(kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), "Database", "ConnInfo",
                                               m_server->connInfo(kztest::freshDatabase())));
    }
    std::unique_ptr<kztest::LateServer> m_server;
};

// The same under a real window system and window manager: skipped, saying why, where there is
// none (before the demo rows are loaded).
class DemoWindowsOnScreen : public DemoWindows {
protected:
    void SetUp() override {
        if (const QString why = kztest::wm::whyItCannotRun(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString() << ": run it with scripts/with-wm.sh";
        DemoWindows::SetUp();
    }
    void TearDown() override {
        if (!IsSkipped()) DemoWindows::TearDown();
    }
};

// ---- walking what an entry opens ---------------------------------------------------------------------

// What the walks over every window share: the windows an entry shows are found from the event loop
// as they show, and each is taken up once, as the clerk, then closed as the clerk closes it
// (Escape, else "Fechar") when the walk left it open. The first window it shows is taken up, and
// so are the windows shown while none is being taken up, and those the buttons it clicks through
// clickToOpen open; any other window shown in the middle of one (from a box's answer, a field
// that opens a list when it is left) is closed again, as the clerk would. A panel at work is taken
// up once idle: one busy with a window it called (the main menu with its login) waits for it and
// must not take the clerk's input meanwhile; one busy with its own refresh waits for nothing. The
// windows the entry passes through on its way (the login it types into, the main menu whose entry
// it clicks) are left to it. After the entry returned, a window still shown, or one left disabled,
// is a fault.
class EntryWalk : public QObject {
public:
    explicit EntryWalk(const Entry& entry) : m_entry(entry), m_before(visibleWindows()) {
        m_poll.setInterval(2);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }

    // After the entry returned: what it left shown (a modeless window) is taken up and closed. A
    // window shown modeless may go on loading after the entry returned (its statements wait for a
    // server that answers late, its clerk's work waits for them): the walk waits for it by the
    // clock, not by a count of rounds that a busy machine runs through in no time.
    void finish() {
        QElapsedTimer waited;
        waited.start();
        while ((!newWindows().isEmpty() || !m_handling.isEmpty()) && waited.elapsed() < FinishWithinMs) {
            poll();
            kztest::settle(1);
            QTest::qWait(1);
        }
        m_poll.stop();
        for (QWidget* w : m_handling.keys())
            if (QApplication::topLevelWidgets().contains(w))
                fault(QStringLiteral("%1 was never taken up within %2 s").arg(w->objectName()).arg(FinishWithinMs / 1000));
        for (QWidget* w : newWindows(true)) {
            leftOpen(w);
            closeAnyway(w);
        }
        for (QWidget* w : visibleWindows())
            if (!w->isEnabled()) fault(QStringLiteral("%1 was left disabled").arg(w->objectName()));
    }

    QStringList faults;

protected:
    // What the walk does with a window it takes up.
    virtual void takeUp(const QPointer<QWidget>& window) = 0;
    // A window the entry passes through, seen shown and idle (perhaps more than once).
    virtual void passingThrough(QWidget*) {}
    // A window still shown after the entry returned, about to be closed anyway.
    virtual void leftOpen(QWidget* w) { fault(QStringLiteral("%1 stayed open").arg(w->objectName())); }
    // A window the walk leaves alone for now (it neither takes it up nor closes it), as one the
    // clerk's keys still go to.
    virtual bool leftAloneNow(QWidget*) const { return false; }

    void fault(const QString& what) { faults << what; }

    // A window the program hid (closed) has ended the showing its turn was for, whether or not
    // that turn has ended yet.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType())
            m_handling.remove(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

    // Clicks a button of the window taken up: the window it opens is taken up too.
    void clickToOpen(QPushButton* button) {
        m_takeNextShown = true;
        kztest::click(button);
        kztest::settle(2);
        m_takeNextShown = false;
    }

    // The windows its own buttons open, which no registry names, are taken up too: a record
    // window's list ("Selecionar"), and what the window's own buttons beside the frame's open (a
    // release of forms for printing again, a search beside a field) and the entry's openers, in
    // the window the entry opened.
    void openFrom(const QPointer<QWidget>& window) {
        QStringList openers{QStringLiteral("Btn_select1")};
        if (m_depth == 0) openers << ownButtons(window) << m_entry.openers;
        ++m_depth;
        for (const QString& name : openers) {
            auto* button = window->findChild<QPushButton*>(name);
            if (!shown(window) || !button || !button->isVisible() || !button->isEnabled()) continue;
            clickToOpen(button);
        }
        --m_depth;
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

    const Entry& m_entry;

private:
    QList<QWidget*> newWindows(bool passedThroughToo = false) const {
        QList<QWidget*> out;
        for (QWidget* w : visibleWindows())
            if (!m_before.contains(w) && !m_handling.contains(w) &&
                (passedThroughToo || !m_entry.passedThrough.contains(w->objectName())))
                out << w;
        return out;
    }

    void poll() {
        for (QWidget* w : newWindows(true)) {
            if (!w->isEnabled() || !w->isVisible() || leftAloneNow(w)) continue;
            // The windows the entry drives itself are its own business (the main menu opening a
            // window beside itself is busy for a moment with the window it opened).
            const bool passedThrough = m_entry.passedThrough.contains(w->objectName());
            if (atWork(w)) {
                for (QWidget* called : calledBy(w))
                    if (!passedThrough && !m_enabledBehind.contains(w)) {
                        m_enabledBehind.insert(w);
                        fault(QStringLiteral("%1 stayed enabled behind %2, which it waits for")
                                  .arg(w->objectName(), called->objectName()));
                    }
                continue;
            }
            if (passedThrough) {
                passingThrough(w);
                continue;
            }
            const int showing = ++m_showings;
            m_handling.insert(w, showing);
            w->installEventFilter(this);
            QPointer<QWidget> window(w);
            const bool takeIt = !m_taking || m_takeNextShown;
            m_takeNextShown = false;
            // Outside this timer's own call: a timer does not fire again while it runs, and a
            // window the walk opens must still be found meanwhile. The clerk's turn may come after
            // this walk has ended (a statement waits meanwhile): it is then none of its business.
            QTimer::singleShot(0, this, [this, w, window, takeIt, showing] {
                kztest::asTheClerk([this, self = QPointer<EntryWalk>(this), w, window, takeIt, showing] {
                    if (!self) return;
                    // The window closed before its turn came: a showing since has a turn of its own.
                    if (m_handling.value(w) != showing) return;
                    // A window that has called another meanwhile (from its start, such as the main
                    // menu its login) waits for it: it is taken up again once it is given back.
                    if (shown(window) && (!window->isEnabled() || atWork(window))) {
                        m_handling.remove(w);
                        return;
                    }
                    if (shown(window) && takeIt) {
                        const bool outer = m_taking;
                        m_taking = true;
                        takeUp(window);
                        m_taking = outer;
                    }
                    if (shown(window)) close(window);
                    // A window kept for the run may be shown again later: it is handled again.
                    if (m_handling.value(w) == showing) m_handling.remove(w);
                });
            });
            return;
        }
    }

    static constexpr int FinishWithinMs = 30000;
    QSet<QWidget*> m_before, m_enabledBehind;
    // The windows whose turn has come or is to come, each with the showing the turn is for. A
    // list's window is one for the whole run: it may show anew while the turn for its last showing
    // is still settling the close it made (another window's turn, come meanwhile, opened the list
    // again and waits for it). That showing is another window to the clerk, found and taken up in
    // a turn of its own: kept as still being handled, it would never be closed, and whoever opened
    // it would wait for it for ever.
    QHash<QWidget*, int> m_handling;
    int m_showings = 0;
    QTimer m_poll;
    bool m_taking = false;
    bool m_takeNextShown = false;  // the next window shown is taken up, though one is being taken up
    int m_depth = 0;               // how many windows opened by another's buttons are being taken up
};

// ---- reading every window ------------------------------------------------------------------------------

// Reads every window one entry opens, once it has started: the windows the entry passes through
// on its way are read and left to it; the others are read, then the windows their own buttons open
// ("Selecionar", a search beside a field, the entry's openers) are read in turn, and the window is
// closed as the clerk closes it. Reading a window gives its faults.
class ReadingWalker : public EntryWalk {
public:
    ReadingWalker(const Entry& entry, std::function<QStringList(QWidget*)> reading)
        : EntryWalk(entry), m_reading(std::move(reading)) {}

    QStringList windowsRead;

private:
    void read(QWidget* w) {
        if (m_read.contains(w)) return;
        m_read.insert(w);
        windowsRead << w->objectName();
        for (const QString& f : m_reading(w))
            if (!faults.contains(f)) fault(f);
    }
    void takeUp(const QPointer<QWidget>& window) override {
        kztest::settle(2);
        read(window);
        openFrom(window);
        m_read.remove(window.data());  // a window kept for the run is read again when shown again
    }
    void passingThrough(QWidget* w) override { read(w); }
    void leftOpen(QWidget* w) override { read(w); }

    std::function<QStringList(QWidget*)> m_reading;
    QSet<QWidget*> m_read;
};

struct WindowsRead {
    QStringList windows;  // the object names of the windows read, in the order read
    QStringList faults;   // each fault once
};

// Reads every window the program opens: through the registries, the main menu's choices after a
// login, the about window and a taker the register does not know, each entry from the clerk's
// own window; the walk of each is named on the output after label ("caption walk").
inline WindowsRead readEveryWindow(const Callers& c, const QString& label, const std::function<QStringList(QWidget*)>& reading) {
    std::vector<Entry> entries = windowEntries(c);
    const std::vector<Entry> fromTheMenu = mainMenuEntries();
    entries.insert(entries.end(), fromTheMenu.begin(), fromTheMenu.end());
    entries.push_back(unknownTakerEntry(c));
    kztest::CallerWindow clerk;
    WindowsRead out;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name.toStdString());
        const std::string hangWhat = "the " + label.toStdString() + " of " + entry.name.toStdString();
        kztest::HangGuard hang(hangWhat.c_str(), 120);
        kztest::boxes().clear();
        kztest::focus(clerk.field);
        ReadingWalker walker(entry, reading);
        QStringList onTheWay;
        entry.open(onTheWay);
        kztest::settle(2);
        walker.finish();
        std::cout << "[ read     ] " << entry.name.toStdString() << ": " << walker.windowsRead.join(", ").toStdString() << std::endl;
        out.windows << walker.windowsRead;
        // What went wrong on the way to the windows (a window or a box the way leads through
        // that did not show, a window it must reach that was not read) is a fault of the walk as
        // much as what it read.
        for (const QString& f : onTheWay) out.faults << entry.name + QStringLiteral(": ") + f;
        for (const QString& window : entry.reaches)
            if (!walker.windowsRead.contains(window)) out.faults << entry.name + QStringLiteral(": ") + window + QStringLiteral(" was not reached");
        for (const QString& f : walker.faults)
            if (!out.faults.contains(f)) out.faults << f;
    }
    return out;
}

}  // namespace windowentries
