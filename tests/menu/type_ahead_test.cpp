// The clerk who knows the windows types ahead: keys and clicks sent without waiting for the
// program, while it still reads the server. Whatever the server's speed, they must reach the window
// and the control they would have reached had the server answered at once: the same keys give the
// same windows, texts and rows straight to the server and through one that holds each of its
// answers 300 ms (as a town's central database across its network).
#include "menu/main_menu_window.h"
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "tests/harness/kztest.h"
#include "tests/harness/late_server.h"
#include "tests/harness/panels.h"
#include "tests/harness/type_ahead.h"
#include "tests/menu/line_grid.h"
#include "tests/menu/window_entries.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

using kztest::boxes;
using kztest::TypeAhead;
using namespace windowentries;

constexpr int LateMs = 300;
// The clerk sees a window a moment after it comes up, and types.
constexpr int ReactionMs = 40;

// What a road left: what the clerk sees, where each key went, what every table holds.
struct Left {
    QStringList screen;
    QStringList keySteps;
    QStringList rows;
};

// Where each key went: the window and the control that took it, as it was handled (a key the
// program held for later is handled once, when its turn comes).
class KeySteps : public QObject {
public:
    KeySteps() { qApp->installEventFilter(this); }
    ~KeySteps() override { qApp->removeEventFilter(this); }
    QStringList steps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The control with its window's focus takes the key first (a key typed before a click on
        // another window goes to the window it was typed into); a key it leaves goes on to its
        // parents.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* first = w->window()->focusWidget();
        if (w != (first ? first : w->window())) return false;
        steps << QStringLiteral("%1:%2 %3")
                     .arg(w->window()->objectName(), w->objectName(),
                          QKeySequence(static_cast<QKeyEvent*>(event)->key()).toString());
        return false;
    }
};

// What the clerk does in the window a road opens: puts the keys and clicks on the type-ahead (and
// may send parts of them, waiting between them as told); what is put is sent at the end.
using Keys = std::function<void(QWidget* window, TypeAhead& clerk)>;

// When the clerk types: as the window first has the keyboard (and a moment has passed), while it
// may still read its rows; or once it has read them and the server is quiet.
enum class When { AsItLoads, OnceQuiet };

// Takes up the first window the entry opens and types into it; once the program is quiet, reads
// what it left.
class Typist : public EntryWalk {
public:
    Typist(const Entry& entry, When when, Keys keys) : EntryWalk(entry), m_when(when), m_keys(std::move(keys)) {
        qApp->installEventFilter(this);
    }
    ~Typist() override { qApp->removeEventFilter(this); }

    QString window;
    Left left;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A message box on the way (the main menu's note of a pending invoice, shown for real) is
        // the walk's to answer, not the window the clerk types into.
        if (event->type() == QEvent::WindowActivate && !m_chosen && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && !qobject_cast<QMessageBox*>(watched) &&
            !m_entry.passedThrough.contains(watched->objectName()) && watched->objectName() != QLatin1String("CALLER")) {
            auto* w = static_cast<QWidget*>(watched);
            window = w->objectName();
            m_typing = w;
            m_chosen = true;
            if (m_when == When::AsItLoads)
                QTimer::singleShot(ReactionMs, this, [this] {
                    if (!m_typing) return fault(window + QStringLiteral(" went before the clerk typed"));
                    m_keys(m_typing, m_clerk);
                    m_clerk.send();
                    m_typed = true;
                });
        }
        return EntryWalk::eventFilter(watched, event);
    }

    // While the clerk types, the windows the keys lead to are theirs: the walk takes up the one
    // typed into and leaves the others alone until what was typed is done with.
    bool leftAloneNow(QWidget* w) const override { return m_typing && w != m_typing && !m_read; }

private:
    void takeUp(const QPointer<QWidget>& w) override {
        if (w != m_typing) return;
        if (m_when == When::OnceQuiet) {
            kztest::settleUntilQuiet();
            m_keys(w, m_clerk);
            m_clerk.send();
            m_typed = true;
        }
        // What was typed is read whenever the program reads its events: the walk waits for all of
        // it to be read and done with, the server quiet.
        while (!m_typed && shown(w)) kztest::settle(1);
        if (!kztest::settleUntilQuiet(&m_clerk)) fault(window + QStringLiteral(" was never quiet"));
        left.screen = kztest::screen();
        left.keySteps = m_steps.steps;
        left.rows = kztest::everyRowDigests();
        m_read = true;
    }

    When m_when;
    Keys m_keys;
    TypeAhead m_clerk;
    KeySteps m_steps;
    QPointer<QWidget> m_typing;
    bool m_chosen = false;  // the window typed into is known
    bool m_typed = false;
    bool m_read = false;
};

class TypeAheadRoads : public DemoWindowsBehindARelay {
protected:
    void SetUp() override {
        DemoWindowsBehindARelay::SetUp();
        if (HasFatalFailure()) return;
        m_entries = windowEntries(c);
        const std::vector<Entry> fromTheMenu = mainMenuEntries();
        m_entries.insert(m_entries.end(), fromTheMenu.begin(), fromTheMenu.end());
    }

    // The demo rows afresh, and the program's next connect straight to the server or through the
    // relay that holds each answer delayMs.
    void startAt(int delayMs) {
        kzdatadc_mod::EndDatabaseLibrary();
        kztest::truncateAll();
        loadDemoRows();
        boxes().clear();
        m_server->setAnswerDelay(delayMs);
        connectThroughTheRelay(delayMs != 0);
    }

    // What the keys left straight to the server, and through a server that holds its answers each
    // delay.
    struct Walks {
        Left straight;
        std::vector<std::pair<int, Left>> late;
    };

    // The entry named walked straight to the server and through the late one at each delay, the
    // keys typed into the first window it opens: what each left. The window must be the one named.
    Walks atEachSpeed(const QString& entryName, const QString& expectedWindow, When when, const Keys& keys,
                      std::initializer_list<int> delays = {LateMs}) {
        Walks walks;
        const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == entryName; });
        if (entry == m_entries.end()) {
            ADD_FAILURE() << "no entry " << entryName.toStdString();
            return walks;
        }
        std::vector<int> speeds{0};
        speeds.insert(speeds.end(), delays.begin(), delays.end());
        for (const int delay : speeds) {
            SCOPED_TRACE(delay == 0 ? std::string("straight to the server")
                                    : "through a server " + std::to_string(delay) + " ms away");
            kztest::HangGuard hang("a road typed ahead", 240);
            startAt(delay);
            boxes().showForReal(m_realBoxes);
            const int heldBefore = m_server->answersHeld();
            kztest::focus(m_clerk.field);
            Typist typist(*entry, when, keys);
            entry->open(typist.faults);
            kztest::settle(2);
            typist.finish();
            EXPECT_EQ(typist.window, expectedWindow);
            EXPECT_TRUE(typist.faults.isEmpty()) << typist.faults.join("; ").toStdString();
            if (delay > 0) {
                EXPECT_GT(m_server->answersHeld(), heldBefore) << "the program did not work through the late server";
                walks.late.emplace_back(delay, typist.left);
            } else {
                walks.straight = typist.left;
            }
            kztest::expectNoProgramFaults();
        }
        return walks;
    }

    // The same keys gave the same screen, went to the same controls and left the same rows at each
    // speed.
    static void expectTheSame(const Walks& walks) {
        const Left& straight = walks.straight;
        EXPECT_FALSE(straight.screen.isEmpty());
        for (const auto& [delay, late] : walks.late) {
            SCOPED_TRACE("through a server " + std::to_string(delay) + " ms away");
            // Whole, a line each: a screen is longer than what the comparison prints of it.
            EXPECT_EQ(late.screen, straight.screen)
                << "through the late server:\n" << late.screen.join("\n").toStdString() << "\nstraight to the server:\n"
                << straight.screen.join("\n").toStdString() << "\nkeys, late: " << late.keySteps.join("; ").toStdString()
                << "\nkeys, straight: " << straight.keySteps.join("; ").toStdString();
            EXPECT_EQ(late.keySteps, straight.keySteps);
            EXPECT_EQ(late.rows, straight.rows);
        }
    }

    // A road walked with a road's expectations of the straight run, and the same at each speed.
    struct CheckedRoad {
        const char* entry;
        const char* window;
        When when;
        Keys keys;
        // What the straight run must show, so that the road is known to have done what it is for.
        QStringList straight;
        // The message boxes are the program's own, shown for real and answered by the keys typed
        // ahead (else each is answered with its default button as it comes).
        bool realBoxes = false;
    };
    void walk(const CheckedRoad& road, std::initializer_list<int> delays = {LateMs}) {
        SCOPED_TRACE(road.entry);
        m_realBoxes = road.realBoxes;
        const Walks left = atEachSpeed(QString::fromUtf8(road.entry), QString::fromUtf8(road.window), road.when, road.keys, delays);
        m_realBoxes = false;
        for (const QString& line : road.straight)
            EXPECT_TRUE(left.straight.screen.contains(line)) << line.toStdString() << " not in\n"
                                                             << left.straight.screen.join("\n").toStdString()
                                                             << "\nkeys: " << left.straight.keySteps.join("; ").toStdString();
        expectTheSame(left);
    }

    std::vector<Entry> m_entries;
    kztest::CallerWindow m_clerk;
    bool m_realBoxes = false;
};

QString lineOf(const QStringList& screen, const QString& start) {
    for (const QString& line : screen)
        if (line.trimmed().startsWith(start)) return line.trimmed();
    return QString();
}

QStringList boxesOf(const QStringList& screen) {
    QStringList out;
    for (const QString& line : screen)
        if (line.startsWith(QLatin1String("box: "))) out << line;
    return out;
}

// Where a cell of a grid is, by its column's place and the height of its rows: also before the
// rows it shows are read.
QPoint cellAt(kz::KzDataGrid* grid, int row, int column) {
    const int height = grid->verticalHeader()->defaultSectionSize();
    return {grid->horizontalHeader()->sectionViewportPosition(column) + grid->horizontalHeader()->sectionSize(column) / 2,
            row * height + height / 2};
}

// The pending invoice opened from the main menu: as soon as its window shows, while it still reads
// its rows, the clerk types the day, Tab, and the start of the taker's code.
TEST_F(TypeAheadRoads, TheInvoiceTypedIntoAsItLoads) {
    const Walks left = atEachSpeed(QStringLiteral("UQUORVIAWEB > Emissão de NF Avulsa"), QStringLiteral("TDECTRN07"), When::AsItLoads,
                               [](QWidget*, TypeAhead& clerk) {
                                   clerk.type(QStringLiteral("22")).key(Qt::Key_Tab).type(QStringLiteral("ABC"));
                               });
    EXPECT_EQ(lineOf(left.straight.screen, "edtKZA451:"), QStringLiteral("edtKZA451: 22"));
    EXPECT_EQ(lineOf(left.straight.screen, "edtKZA452:"), QStringLiteral("edtKZA452: ABC"));
    expectTheSame(left);
}

// A taxpayer's new line of service items: the record brought to the screen and the server quiet,
// a click on the new line's item, and 1.5 s later another that opens it; at once the item of the
// municipal list, Tab, a rate, Tab, and a click on another window of the program. The item is
// taken with the list's own rate: the rate's cell takes no typing, and the rate typed goes
// nowhere (never into the item's cell), at any speed.
TEST_F(TypeAheadRoads, ARegistersNewLineTypedAheadAndLeftForAnotherWindow) {
    QWidget* other = &m_clerk.window;
    const Walks left = atEachSpeed(QStringLiteral("TCADTRN04 (register window)"), QStringLiteral("TCADTRN04"), When::OnceQuiet,
                               [other](QWidget* window, TypeAhead& clerk) {
                                   showARecord(window);
                                   kztest::settleUntilQuiet();
                                   auto* grid = window->findChild<kz::KzDataGrid*>();
                                   ASSERT_TRUE(grid);
                                   const int item = KZ_AXFUN::FirstEditableColumn(*grid).value_or(0);
                                   const QPoint cell = cellAt(grid, grid->Rows(), item);
                                   clerk.click(grid->viewport(), cell).send();
                                   kztest::settleUntilQuiet(&clerk);
                                   QTest::qWait(1500);
                                   clerk.click(grid->viewport(), cell)
                                       .type(QStringLiteral("01.01"))
                                       .key(Qt::Key_Tab)
                                       .type(QStringLiteral("3.5"))
                                       .key(Qt::Key_Tab)
                                       .click(other);
                               });
    EXPECT_TRUE(boxesOf(left.straight.screen).isEmpty()) << boxesOf(left.straight.screen).join("\n").toStdString();
    EXPECT_EQ(lineOf(left.straight.screen, "ctrS22gs[2]:").section(QLatin1String(" | "), 0, 1),
              QStringLiteral("ctrS22gs[2]: 01.01 | 2.0"));
    EXPECT_FALSE(left.straight.screen.join("\n").contains(QLatin1String("3.5")));
    expectTheSame(left);
}

// The roads of the other shapes the clerk types ahead into. Each test opens windows of its own: a
// window the program keeps between showings keeps what its last showing left in it, and the two
// walks of a road (straight, then through the late server) must begin from the same.
struct Road {
    const char* entry;
    const char* window;
    When when;
    Keys keys;
};

QWidget* child(QWidget* window, const char* name) { return window->findChild<QWidget*>(QLatin1String(name)); }

TEST_F(TypeAheadRoads, WhatIsTypedAheadEndsWhereItEndsAtAnySpeed) {
    const Road roads[] = {
        // A search typed into while it reads its first rows: an item's code, Tab, down its list.
        {"WKZ00M1 (text search)", "WKZ00M1", When::AsItLoads,
         [](QWidget*, TypeAhead& clerk) {
             clerk.type(QStringLiteral("17")).key(Qt::Key_Tab).key(Qt::Key_Down).key(Qt::Key_Down);
         }},
        // A paged list's "Renovar", and at once keys: down its rows, to its filter, a code typed.
        {"WKZ00B0 (code search)", "WKZ00B0", When::OnceQuiet,
         [](QWidget* window, TypeAhead& clerk) {
             clerk.click(child(window, "Btn_refresh"))
                 .key(Qt::Key_Down)
                 .key(Qt::Key_Down)
                 .key(Qt::Key_Down)
                 .key(Qt::Key_Tab)
                 .type(QStringLiteral("8999"))
                 .key(Qt::Key_Tab);
         }},
        // A declaration's line typed while its lines are read: the first line's quantity and
        // unit value.
        {"TDECTRN02A (item declaration window)", "TDECTRN02A", When::AsItLoads,
         [](QWidget* window, TypeAhead& clerk) {
             auto* grid = window->findChild<kz::KzDataGrid*>();
             if (!grid) return;
             clerk.click(grid->viewport(), cellAt(grid, 0, 1))
                 .type(QStringLiteral("9"))
                 .key(Qt::Key_Tab)
                 .type(QStringLiteral("5"))
                 .key(Qt::Key_Tab);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.entry);
        expectTheSame(atEachSpeed(QString::fromLatin1(road.entry), QString::fromLatin1(road.window), road.when, road.keys));
    }
}

// The keyboard walk of one window of each shape, its keys sent without waiting: Tab around its
// focus chain twice and Shift+Tab back once, a click into its grid and Tab along it, its own way to
// its rows ("Renovar", "|<"), and Tab again.
TEST_F(TypeAheadRoads, TheKeyboardWalkOfEachShapeTypedAheadTakesTheSameSteps) {
    const Keys walk = [](QWidget* window, TypeAhead& clerk) {
        const int stops = tabStops(window);
        for (int i = 0; i < 2 * stops; ++i) clerk.key(Qt::Key_Tab);
        for (int i = 0; i < stops; ++i) clerk.key(Qt::Key_Backtab, Qt::ShiftModifier);
        if (auto* grid = window->findChild<kz::KzDataGrid*>(); grid && grid->isVisible()) {
            clerk.click(grid->viewport(), cellAt(grid, 0, 0));
            for (int c = 0; c <= grid->Cols(); ++c) clerk.key(Qt::Key_Tab);
        }
        for (const char* name : {"Btn_refresh", "Btn_first1"})
            if (auto* button = child(window, name); button && button->isVisible() && button->isEnabled()) {
                clerk.click(button);
                break;
            }
        for (int i = 0; i < 3; ++i) clerk.key(Qt::Key_Tab);
    };
    const std::pair<const char*, const char*> shapes[] = {
        {"WDECWKP02 (competence panel)", "WDECWKP02"},              // a work panel
        {"TCADTRN06 (register window)", "TCADTRN06"},               // a record window
        {"TDECTRN02B (item declaration window)", "TDECTRN02B"},     // a line grid
        {"WCADWKP01 (taxpayer search)", "WCADWKP01"},               // a search
        {"WKZ0091 (text search)", "WKZ0091"},                       // a paged list
    };
    for (const auto& [entry, window] : shapes) {
        SCOPED_TRACE(entry);
        expectTheSame(atEachSpeed(QString::fromLatin1(entry), QString::fromLatin1(window), When::OnceQuiet, walk));
    }
}

}  // namespace

namespace {

// A click given while the box the clerk just left is checked against the server: the box's check
// reads the server as the press takes the focus out of it, and the release comes in that wait.
// The click still reaches its button whole, and what follows goes where it went straight: into
// the search the button opens.
TEST_F(TypeAheadRoads, AClickGivenWhileTheBoxLeftIsCheckedReachesItsButton) {
    const CheckedRoad roads[] = {
        // The taxpayer typed, its "..." clicked at once, the search given a name, F5 and Return;
        // then to the second box of the range.
        {"WFRMWKP11A (deadline note)", "WFRMWKP11A", When::OnceQuiet,
         [](QWidget* window, TypeAhead& clerk) {
             clerk.type(QStringLiteral("68342308000159"))
                 .click(child(window, "kzBtn13"))
                 .type(QStringLiteral("CONT"))
                 .key(Qt::Key_F5)
                 .key(Qt::Key_Return)
                 .key(Qt::Key_Tab)
                 .key(Qt::Key_Tab)
                 .type(QStringLiteral("3003"))
                 .key(Qt::Key_Tab);
         },
         {"  edtKZVUsr_rsocial: CONTÁBIL SERRANA LTDA", "  edtKZVCfc_ctr2: 00003003"}},
        // The competence panel: the same with its taxpayer search.
        {"WDECWKP02 (competence panel)", "WDECWKP02", When::OnceQuiet,
         [](QWidget* window, TypeAhead& clerk) {
             clerk.type(QStringLiteral("68342308000159"))
                 .click(child(window, "kzBtn14"))
                 .type(QStringLiteral("CONT"))
                 .key(Qt::Key_F5)
                 .key(Qt::Key_Return)
                 .key(Qt::Key_Tab);
         },
         {"  edtKZVUsr_rsocial: CONTÁBIL SERRANA LTDA"}},
    };
    for (const CheckedRoad& road : roads) walk(road, {60, LateMs});
}

// The clerk's pointer, from where he sees a control to the click on it: long enough for the work
// that shows a window to read the server at least once meanwhile.
constexpr int PointerTravelMs = 600;

// A click given to a window as it shows, while the work that opened it still reads the server: the
// clerk aims at the control where the window shows it, and the click lands on it (the window stays
// where it shows), then the keys for the search it opens go there, as with a server that answers
// at once: the invoice's taker "..." and its first line's city "Pesquisar".
TEST_F(TypeAheadRoads, AClickGivenAsAWindowLoadsReachesItsControl) {
    const CheckedRoad roads[] = {
        {"UQUORVIAWEB > Emissão de NF Avulsa", "TDECTRN07", When::AsItLoads,
         [](QWidget* window, TypeAhead& clerk) {
             clerk.pause(PointerTravelMs)
                 .click(child(window, "kzBtn78"))
                 .type(QStringLiteral("HOTEL"))
                 .key(Qt::Key_F5)
                 .key(Qt::Key_Return)
                 .key(Qt::Key_Tab);
         },
         {"  edtKZA454: HOTEL SERRA VERDE LTDA"}},
        {"UQUORVIAWEB > Emissão de NF Avulsa", "TDECTRN07", When::AsItLoads,
         [](QWidget* window, TypeAhead& clerk) {
             clerk.pause(PointerTravelMs)
                 .click(child(window, "Pescidade1"))
                 .type(QStringLiteral("SC"))
                 .key(Qt::Key_Tab)
                 .type(QStringLiteral("VALE"))
                 .key(Qt::Key_F5)
                 .key(Qt::Key_Return);
         },
         {"  edtKZA497: 004205"}},
    };
    for (const CheckedRoad& road : roads) walk(road);
}

// The deadline note's taxpayer and range typed and its "Confirmar" clicked, at once: the click asks
// whether to print.
TypeAhead& printAsked(QWidget* window, TypeAhead& clerk) {
    return clerk.type(QStringLiteral("68342308000159"))
        .key(Qt::Key_Tab)
        .key(Qt::Key_Tab)
        .type(QStringLiteral("3010"))
        .key(Qt::Key_Tab)
        .type(QStringLiteral("3012"))
        .click(child(window, "Btn_enter"));
}
QString printQuestionAnsweredNo() {
    return QStringLiteral("box: Confirma a impressão da NF informada em diante ??? (answered %1)").arg(kz::mb::No);
}

// The range of the deadline note typed, "Confirmar" clicked and Return pressed at once: the click
// asks its question, and the Return answers it ("Não"), as with a server that answers at once; the
// Return never reaches the panel before the click, nor after the answer.
TEST_F(TypeAheadRoads, AKeyTypedAfterAClickGoesAfterIt) {
    walk({"WFRMWKP11A (deadline note)", "WFRMWKP11A", When::OnceQuiet,
          [](QWidget* window, TypeAhead& clerk) { printAsked(window, clerk).key(Qt::Key_Return); }, {printQuestionAnsweredNo()},
          true});
}

// An unknown taxpayer, Tab, keys and Return: the box that says so takes the keys typed ahead and the
// Return answers it, on either panel.
TEST_F(TypeAheadRoads, KeysTypedAsABoxComesUpReachTheBox) {
    const auto keys = [](QWidget*, TypeAhead& clerk) {
        clerk.type(QStringLiteral("11222333000181")).key(Qt::Key_Tab).type(QStringLiteral("123")).key(Qt::Key_Return);
    };
    const QStringList answered{QStringLiteral("box: Contribuinte não cadastrado! (answered %1)").arg(kz::mb::Ok)};
    walk({"WFRMWKP11A (deadline note)", "WFRMWKP11A", When::OnceQuiet, keys, answered, true});
    walk({"WDECWKP02 (competence panel)", "WDECWKP02", When::OnceQuiet, keys, answered, true});
}

// The keys typed after the one that answers a box go on to the window behind it, as the window
// system gives that window the keyboard back: an unknown taxpayer, Tab, keys, the box's answer
// (Return or Esc) and digits for the panel; the print question answered by a Return and asked again
// by the next one, which an Esc then answers.
TEST_F(TypeAheadRoads, AKeyTypedAfterTheOneThatAnswersABoxReachesTheWindowBehindIt) {
    const auto unknownTaxpayer = [](Qt::Key answer) {
        return [answer](QWidget*, TypeAhead& clerk) {
            clerk.type(QStringLiteral("11222333000181"))
                .key(Qt::Key_Tab)
                .type(QStringLiteral("123"))
                .key(answer)
                .type(QStringLiteral("45"));
        };
    };
    const QStringList answered{QStringLiteral("box: Contribuinte não cadastrado! (answered %1)").arg(kz::mb::Ok)};
    const CheckedRoad roads[] = {
        {"WFRMWKP11A (deadline note)", "WFRMWKP11A", When::OnceQuiet, unknownTaxpayer(Qt::Key_Return), answered, true},
        {"WFRMWKP11A (deadline note)", "WFRMWKP11A", When::OnceQuiet, unknownTaxpayer(Qt::Key_Escape), answered, true},
        {"WFRMWKP11A (deadline note)", "WFRMWKP11A", When::OnceQuiet,
         [](QWidget* window, TypeAhead& clerk) {
             printAsked(window, clerk).key(Qt::Key_Return).key(Qt::Key_Return).key(Qt::Key_Escape);
         },
         {printQuestionAnsweredNo(), printQuestionAnsweredNo()},
         true},
    };
    for (const CheckedRoad& road : roads) walk(road, {60, LateMs});
}

// A day the invoice refuses, typed with what follows it at once: the box that says so is answered
// by the Return, and the day typed again and the taker's keys go where they go straight to the
// server.
TEST_F(TypeAheadRoads, ARefusedDayAndTheKeysAfterItsBoxGoWhereTheyGoStraight) {
    walk({"UQUORVIAWEB > Emissão de NF Avulsa", "TDECTRN07", When::OnceQuiet,
          [](QWidget*, TypeAhead& clerk) {
              clerk.type(QStringLiteral("45"))
                  .key(Qt::Key_Tab)
                  .key(Qt::Key_Return)
                  .type(QStringLiteral("20"))
                  .key(Qt::Key_Tab)
                  .type(QStringLiteral("ABC"));
          },
          {QStringLiteral("box: Dia inválido neste mês de competência! (answered %1)").arg(kz::mb::Ok), "  edtKZA451: 20",
           "  edtKZA452: ABC"},
          true},
         {60, LateMs});
}

// A point of the window that no other window shown covers: where the clerk clicks to bring it up.
QPoint uncovered(QWidget* window) {
    for (int y = window->height() - 8; y > 0; y -= 10)
        for (int x = 8; x < window->width(); x += 10) {
            const QPoint global = window->mapToGlobal(QPoint(x, y));
            bool covered = false;
            for (QWidget* other : QApplication::topLevelWidgets())
                if (other != window && other->isVisible() && other->frameGeometry().contains(global)) covered = true;
            QWidget* under = window->childAt(x, y);
            if (!covered && (!under || qobject_cast<QLabel*>(under) || under->focusPolicy() == Qt::NoFocus)) return {x, y};
        }
    return {-1, -1};
}

// The day typed into the invoice as it loads, Tab to the taker, a click on the main menu; once the
// invoice has loaded, the clerk brings it up again and types the taker's CNPJ: the taker's box was
// entered by the Tab, its text selected, and the CNPJ typed replaces it.
TEST_F(TypeAheadRoads, ABoxEnteredByAKeyHeldWhileTheClerkWorkedElsewhereIsEnteredWhole) {
    walk({"UQUORVIAWEB > Emissão de NF Avulsa", "TDECTRN07", When::AsItLoads,
          [](QWidget* window, TypeAhead& clerk) {
              QWidget* menu = kztest::topLevel(kMenu);
              ASSERT_TRUE(menu);
              clerk.type(QStringLiteral("15"))
                  .key(Qt::Key_Tab)
                  .click(menu, uncovered(menu))
                  .onceQuiet()
                  .then([window] {
                      window->activateWindow();
                      QApplication::setActiveWindow(window);
                  })
                  .type(QStringLiteral("87994506000141"))
                  .key(Qt::Key_Tab);
          },
          {"  edtKZA451: 15", "  edtKZA452: 87.994.506/0001-41", "  edtKZA454: HOTEL SERRA VERDE LTDA"}});
}

}  // namespace

namespace {

// Keys and clicks the program reads in one batch with the one whose work brings up a message box
// (the machine too busy to run the program while the clerk typed them): they go where they go read
// one by one, straight to the server and through a late one alike: to the box, in their order, and
// on to the panel behind it once the box is answered. The box comes from a check that reads the
// server (an unknown taxpayer), from one that does not (a day the invoice refuses), and from a
// click's question (the deadline note's print question, asked again by the next Return).
TEST_F(TypeAheadRoads, KeysReadInOneBatchWithTheOneThatBringsUpABoxGoWhereTheyGoReadOneByOne) {
    struct BatchRoad {
        const char* what;
        const char* entry;
        const char* window;
        Keys before;  // typed one by one first
        Keys batch;   // then these, read in one batch
    };
    const auto unknownTaxpayer = [](QWidget*, TypeAhead& clerk) { clerk.type(QStringLiteral("11222333000181")); };
    const auto range = [](QWidget*, TypeAhead& clerk) {
        clerk.type(QStringLiteral("68342308000159"))
            .key(Qt::Key_Tab)
            .key(Qt::Key_Tab)
            .type(QStringLiteral("3010"))
            .key(Qt::Key_Tab)
            .type(QStringLiteral("3012"));
    };
    const BatchRoad roads[] = {
        {"the taxpayer's check, Return", "WFRMWKP11A (deadline note)", "WFRMWKP11A", unknownTaxpayer,
         [](QWidget*, TypeAhead& clerk) {
             clerk.key(Qt::Key_Tab).type(QStringLiteral("123")).key(Qt::Key_Return).type(QStringLiteral("45"));
         }},
        {"the taxpayer's check, Esc", "WFRMWKP11A (deadline note)", "WFRMWKP11A", unknownTaxpayer,
         [](QWidget*, TypeAhead& clerk) {
             clerk.key(Qt::Key_Tab).type(QStringLiteral("123")).key(Qt::Key_Escape).type(QStringLiteral("45"));
         }},
        {"the competence panel's taxpayer check", "WDECWKP02 (competence panel)", "WDECWKP02", unknownTaxpayer,
         [](QWidget*, TypeAhead& clerk) {
             clerk.key(Qt::Key_Tab).type(QStringLiteral("123")).key(Qt::Key_Return).type(QStringLiteral("45"));
         }},
        {"a day refused", "UQUORVIAWEB > Emissão de NF Avulsa", "TDECTRN07",
         [](QWidget*, TypeAhead& clerk) { clerk.type(QStringLiteral("45")); },
         [](QWidget*, TypeAhead& clerk) { clerk.key(Qt::Key_Tab).key(Qt::Key_Return).type(QStringLiteral("20")); }},
        {"the print question", "WFRMWKP11A (deadline note)", "WFRMWKP11A", range,
         [](QWidget* window, TypeAhead& clerk) { clerk.click(child(window, "Btn_enter")).key(Qt::Key_Return); }},
        {"the print question asked again", "WFRMWKP11A (deadline note)", "WFRMWKP11A", range,
         [](QWidget* window, TypeAhead& clerk) {
             clerk.click(child(window, "Btn_enter")).key(Qt::Key_Return).key(Qt::Key_Return).key(Qt::Key_Escape);
         }},
    };
    for (const BatchRoad& road : roads) {
        SCOPED_TRACE(road.what);
        m_realBoxes = true;
        const Walks oneByOne = atEachSpeed(QString::fromUtf8(road.entry), QString::fromUtf8(road.window), When::OnceQuiet,
                                           [&road](QWidget* window, TypeAhead& clerk) {
                                               road.before(window, clerk);
                                               road.batch(window, clerk);
                                           },
                                           {});
        const Walks inOneBatch = atEachSpeed(QString::fromUtf8(road.entry), QString::fromUtf8(road.window), When::OnceQuiet,
                                             [&road](QWidget* window, TypeAhead& clerk) {
                                                 road.before(window, clerk);
                                                 clerk.inOneBatch([&](TypeAhead& c) { road.batch(window, c); });
                                             },
                                             {60, LateMs});
        m_realBoxes = false;
        EXPECT_FALSE(boxesOf(oneByOne.straight.screen).isEmpty()) << "no box came";
        EXPECT_TRUE(oneByOne.straight.screen.filter(QStringLiteral("(left up)")).isEmpty())
            << oneByOne.straight.screen.join("\n").toStdString();
        EXPECT_EQ(inOneBatch.straight.screen, oneByOne.straight.screen)
            << "read in one batch:\n" << inOneBatch.straight.screen.join("\n").toStdString() << "\nread one by one:\n"
            << oneByOne.straight.screen.join("\n").toStdString();
        EXPECT_EQ(inOneBatch.straight.keySteps, oneByOne.straight.keySteps);
        EXPECT_EQ(inOneBatch.straight.rows, oneByOne.straight.rows);
        expectTheSame(inOneBatch);
    }
}

}  // namespace
