// The list frame on a small list of its own over the users' table: choosing and closing, filters
// and when they reload, sorting, the refusal to close while loading, and pages of 101 lines,
// driven through the real window.
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_yearlist.h"
#include "runtime/db/kz_db.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/harness/lists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

namespace {

using kz::ListDesc;
using kz::ListWindow;
using kztest::control;
using kztest::press;
namespace fld = kz::fld;

const QString kPrf = QStringLiteral("12.345.678/0001-95");

// Users of a municipality, by name prefix and "code from", in code order: code and name shown,
// both handed back.
ListDesc users(const QString& name, kz::ListKind kind = kz::ListKind::LoadAll, bool loadAtStart = false) {
    ListDesc s;
    s.name = name;
    s.caption = QStringLiteral("Usuários");
    s.program = QStringLiteral("WTst");
    s.kind = kind;
    s.loadAtStart = loadAtStart;
    s.size = QSize(8460, 6165);
    s.gridRect = QRect(180, 1320, 6000, 4290);
    s.buttonsAt = kind == kz::ListKind::Paged ? 6600 : 5775;
    s.cursorId = QStringLiteral("T") + name;
    s.sql = {QStringLiteral(" SELECT usrw_cod, usrw_nom FROM WEBUSR WHERE usrw_prf = ? AND usrw_nom like ? "),
             QStringLiteral(" AND usrw_cod >= ? ORDER BY usrw_cod ")};
    s.stmtColumns = {{"usrw_cod", fld::Long, 0}, {"usrw_nom", fld::Text, 60}};
    s.params = {{kz::ListParam::From::Input, 0}, {kz::ListParam::From::Filter, 0}, {kz::ListParam::From::Filter, 1, {}, fld::Long}};
    s.filters = {{.kind = kz::ListFilter::Kind::Text, .control = "edtNome", .label = "Nome", .labelRect = QRect(180, 660, 690, 285),
                  .boxRect = QRect(990, 660, 4650, 285), .maxLength = 60, .upperCase = true, .likeWidth = 60},
                 {.kind = kz::ListFilter::Kind::Number, .control = "edtCodigo", .label = "Código",
                  .labelRect = QRect(180, 990, 690, 285), .boxRect = QRect(990, 990, 900, 285), .maxLength = 6, .digits = 6,
                  .picture = "000000;-00000"}};
    s.columns = {{.field = "usrw_cod", .type = fld::Long, .caption = "Código", .width = 900, .maxLength = 6, .rightAligned = true,
                  .picture = "000000;-00000", .digits = 6},
                 {.field = "usrw_nom", .size = 60, .caption = "Nome", .width = 4000}};
    s.results = {{"usrw_cod"}, {"usrw_nom"}};
    return s;
}

// n users, codes 1..n, named "A0001" ... in a cycle of the letters A, B, C by code.
void addUsers(int n, const QString& prf = kPrf) {
    kztest::exec(QStringLiteral("INSERT INTO webusr (usrw_cod, usrw_prf, usrw_nom) SELECT g, '%1', "
                                "chr(65 + g %% 3) || lpad(g::text, 4, '0') FROM generate_series(1, %2) g")
                     .arg(prf)
                     .arg(n)
                     .replace("%%", "%"));
}

class ListFrame : public kztest::DbTest {
protected:
    kztest::MainHolds mainHolds;  // the main menu's count, so the list's unload ends nothing
    void SetUp() override {
        DbTest::SetUp();
    }
    void TearDown() override {
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        // A list stays loaded, with the description it was first shown with, for its next showing
        // under that name: the test's lists go with the test, as their hooks hold its variables.
        QList<QPointer<ListWindow>> lists;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<ListWindow*>(w)) lists << list;
        for (const QPointer<ListWindow>& list : lists) delete list.data();
        kzdatadc_mod::EndDatabaseLibrary();
    }

    // Shows the list, runs act on it once it is up, and gives back what it handed back.
    static QVariantList show(const ListDesc& desc, std::function<void(ListWindow&)> act, QVariantList results = {0, "in"}) {
        kztest::whenListShown(desc.name, std::move(act));
        EXPECT_TRUE(ListWindow::Display(desc, {kPrf}, results));
        return results;
    }
    static QStringList column(ListWindow& w, int c) { return kztest::gridColumn(w, c); }
};

TEST_F(ListFrame, ChoosingHandsBackTheCurrentLineAndClosingTheEmptyOrTheCallersValue) {
    addUsers(5);
    ListDesc keeps = users("WTSTKEEP");
    keeps.results[0].keepCallerOnClose = true;
    struct Case {
        const char* what;
        ListDesc desc;
        std::function<void(ListWindow&)> act;
        QVariantList expected;
    };
    const Case cases[] = {
        {"a line chosen", users("WTSTCHOOSE"),
         [](ListWindow& w) {
             press(w, "Btn_refresh");
             w.grid()->SetCurrentCell(2, 1);
             press(w, "Btn_enter");
         },
         {3, "A0003"}},
        {"closed", users("WTSTCLOSE"),
         [](ListWindow& w) {
             press(w, "Btn_refresh");
             w.grid()->SetCurrentCell(2, 0);
             press(w, "Btn_cancel");
         },
         {0, ""}},
        {"confirmed before anything was loaded", users("WTSTEMPTY"), [](ListWindow& w) { press(w, "Btn_enter"); }, {0, ""}},
        {"closed, keeping the caller's value", keeps, [](ListWindow& w) { w.RequestClose(); }, {42, ""}},
        {"confirmed on an empty list, keeping the caller's value", keeps,
         [](ListWindow& w) {
             kztest::retype(control(w, "edtCodigo"), "999");
             press(w, "Btn_enter");
         },
         {0, ""}},
    };
    for (const Case& c : cases) {
        const QVariantList got = show(c.desc, c.act, {42, "in"});
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_FALSE(kz::WorkPanel::IsShown(c.desc.name)) << c.what;
    }
}

TEST_F(ListFrame, EnterAfterAFilterChangeReloadsAndHandsBackTheNewListsFirstLine) {
    addUsers(9);
    const QVariantList got = show(users("WTSTENTER"), [](ListWindow& w) {
        press(w, "Btn_refresh");
        w.grid()->SetCurrentCell(4, 0);
        kztest::retype(control(w, "edtNome"), "b");
        EXPECT_EQ(control<QLineEdit>(w, "edtNome")->text(), "B");  // typed letters go in as capitals
        kztest::pressKey(control(w, "edtNome"), Qt::Key_Return);
    });
    EXPECT_EQ(got, (QVariantList{1, "B0001"}));
}

TEST_F(ListFrame, OnlyARequestReloadsAndAFilterLeftPendingIsCarriedIntoTheNextShowing) {
    addUsers(6);
    ListDesc desc = users("WTSTPENDING");
    int loads = 0;
    desc.loadStarted = [&loads](ListWindow&) { ++loads; };
    show(desc, [&loads](ListWindow& w) {
        EXPECT_EQ(loads, 0);  // empty until asked
        kztest::focus(w.grid());
        EXPECT_EQ(loads, 0);  // entering the grid with nothing asked loads nothing
        kztest::retype(control(w, "edtNome"), "C");
        kztest::focus(w.grid());  // a changed filter is carried out when the grid is entered
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(column(w, 1), (QStringList{"C0002", "C0005"}));
        kztest::focus(control(w, "edtNome"));
        kztest::focus(w.grid());
        EXPECT_EQ(loads, 1);
        kztest::retype(control(w, "edtNome"), "A");
        press(w, "Btn_cancel");  // closed with the change pending
    });
    EXPECT_EQ(loads, 1);
    // The next showing opens with its filters emptied and the reload still asked for: "Confirmar"
    // loads every row and hands back the first line.
    const QVariantList got = show(desc, [](ListWindow& w) {
        EXPECT_EQ(w.grid()->Rows(), 0);
        EXPECT_EQ(control<QLineEdit>(w, "edtNome")->text(), "");
        press(w, "Btn_enter");
    });
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(got, (QVariantList{1, "B0001"}));
}

TEST_F(ListFrame, AScratchTableThatCannotBeMadeIsSaidAndTheListClosesWithNoChoice) {
    ListDesc broken = users("WTSTNOTABLE");
    broken.columns[1].field = broken.columns[0].field;  // two fields of one name: the engine refuses
    QVariantList results{42, "in"};
    EXPECT_TRUE(ListWindow::Display(broken, {kPrf}, results));  // returns without waiting
    EXPECT_EQ(results, (QVariantList{0, ""}));
    EXPECT_EQ(kztest::boxes().texts(), QStringList{" Error creating SubFile3000"});
    EXPECT_FALSE(kz::WorkPanel::IsShown(broken.name));
}

TEST_F(ListFrame, ANumberFilterTakesDigitsAndItsSignsOnly) {
    show(users("WTSTDIGITS"), [](ListWindow& w) {
        QLineEdit* code = control<QLineEdit>(w, "edtCodigo");
        kztest::retype(code, "1a2b'%3");
        EXPECT_EQ(code->text(), "123");
        kztest::focus(w.grid());
        EXPECT_EQ(code->text(), "000123");
        EXPECT_EQ(w.filterValue(1).toInt(), 123);
        w.RequestClose();
    });
}

// A "," in a number filter is a thousands separator only between groups of three digits: "1,5" is
// no code, never 15. It is refused with one beep as the box is left, and one at each press of
// "Confirmar" or "Renovar": the text and the focus stay, the filter keeps its value, nothing is
// loaded or chosen with it.
TEST_F(ListFrame, ADecimalCommaInANumberFilterIsRefusedNeverReadAsThousands) {
    addUsers(20);
    ListDesc desc = users("WTSTCOMMA");
    int loads = 0;
    desc.loadStarted = [&loads](ListWindow&) { ++loads; };
    const QVariantList got = show(desc, [&loads](ListWindow& w) {
        QLineEdit* code = control<QLineEdit>(w, "edtCodigo");
        kztest::retype(code, "1,5");
        int beeps = KZ_AXFUN::BeepCount();
        kztest::focus(w.grid());
        EXPECT_EQ(KZ_AXFUN::BeepCount() - beeps, 1);
        EXPECT_EQ(code->text(), "1,5");
        EXPECT_EQ(QApplication::focusWidget(), code);
        EXPECT_EQ(w.filterValue(1).toInt(), 0);
        for (const char* press : {"Enter", "Btn_enter", "Btn_refresh"}) {
            beeps = KZ_AXFUN::BeepCount();
            if (QString(press) == "Enter") kztest::pressKey(code, Qt::Key_Return);  // "Confirmar"
            else kztest::click(control(w, press));
            EXPECT_EQ(KZ_AXFUN::BeepCount() - beeps, 1) << press;
            EXPECT_TRUE(kz::WorkPanel::IsShown("WTSTCOMMA"));
            EXPECT_EQ(code->text(), "1,5");
            EXPECT_EQ(QApplication::focusWidget(), code);
            EXPECT_EQ(loads, 0);
        }
        kztest::retype(code, "12");
        press(w, "Btn_enter");
    });
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(got, (QVariantList{12, "A0012"}));
}

TEST_F(ListFrame, F5ReloadsWithTheFilterBeingTypedInTheBoxTheListOpenedIn) {
    addUsers(6);
    show(users("WTSTF5"), [](ListWindow& w) {
        QWidget* name = control(w, "edtNome");
        QApplication::setActiveWindow(&w);
        kztest::settle();
        EXPECT_EQ(QApplication::focusWidget(), name);  // the first filter has the cursor as the list opens
        QTest::keyClicks(name, "c");
        kztest::pressKey(name, Qt::Key_F5);
        EXPECT_EQ(column(w, 1), (QStringList{"C0002", "C0005"}));
        w.RequestClose();
    });
}

TEST_F(ListFrame, HeadingClicksSortUpThenDownAndTheLinesAreRenumberedFromZero) {
    addUsers(6);
    show(users("WTSTSORT", kz::ListKind::LoadAll, true), [](ListWindow& w) {
        const auto clickHeading = [&w](int c) { kztest::clickHeading(w, c); };
        clickHeading(1);
        EXPECT_EQ(column(w, 1), (QStringList{"A0003", "A0006", "B0001", "B0004", "C0002", "C0005"}));
        clickHeading(1);
        EXPECT_EQ(column(w, 1), (QStringList{"C0005", "C0002", "B0004", "B0001", "A0006", "A0003"}));
        clickHeading(0);
        EXPECT_EQ(column(w, 0), (QStringList{"000001", "000002", "000003", "000004", "000005", "000006"}));
        kz::ScratchStatement lines = kz_stdfu_mod::ScratchDatabase.prepare(
            QStringLiteral("SELECT min(\"KZ SF LINE\"), max(\"KZ SF LINE\") FROM %1").arg(kz::ScratchDb::quote(w.scratchTable())));
        ASSERT_TRUE(lines.next());
        EXPECT_EQ(lines.int64(0), 0);
        EXPECT_EQ(lines.int64(1), 5);
        w.RequestClose();
    });
}

TEST_F(ListFrame, ValuesAHookSetsAreLoadedWhateverTheirKindAmongTheFetchedLines) {
    // Lines go into the table many at a time; a line whose hook set a value of another kind (a
    // floating-point code, an empty name) takes its place among them all the same.
    addUsers(120);
    ListDesc desc = users("WTSTKINDS", kz::ListKind::LoadAll, true);
    desc.acceptRow = [](ListWindow& w) {
        const int code = w.row("usrw_cod").toInt();
        if (code % 7 == 0) w.setRow("usrw_cod", double(code) + 1000);
        if (code % 11 == 0) w.setRow("usrw_nom", QVariant());
        return true;
    };
    show(desc, [](ListWindow& w) {
        const QStringList codes = column(w, 0), names = column(w, 1);
        ASSERT_EQ(codes.size(), 120);
        for (int code = 1; code <= 120; ++code) {
            const int shown = code % 7 == 0 ? code + 1000 : code;
            EXPECT_EQ(codes[code - 1], QStringLiteral("%1").arg(shown, 6, 10, QLatin1Char('0'))) << code;
            EXPECT_EQ(names[code - 1].isEmpty(), code % 11 == 0) << code;
        }
        w.RequestClose();
    });
}

TEST_F(ListFrame, ACloseAskedForWhileTheListLoadsIsRefused) {
    addUsers(20);
    ListDesc desc = users("WTSTBUSY");
    bool refused = false;
    desc.rowAdded = [&refused](ListWindow& w) {
        if (w.lastLine() != 10) return;
        w.RequestClose();
        refused = !w.isClosing() && w.isShown();
    };
    show(desc, [](ListWindow& w) {
        press(w, "Btn_refresh");
        EXPECT_TRUE(w.isShown());
        EXPECT_EQ(w.grid()->Rows(), 20);  // the load went on to its end
        press(w, "Btn_cancel");
    });
    EXPECT_TRUE(refused);
}

TEST_F(ListFrame, APagedListLoadsPagesOf101LinesAndTheRestAtTheEnd) {
    struct Case {
        int rows;
        qint64 firstPage;
        bool allAtOnce;
    };
    // Exactly 101 rows are all read by the first page; with 102 the last one waits.
    const Case cases[] = {{100, 99, true}, {101, 100, true}, {102, 100, false}, {250, 100, false}};
    for (const Case& c : cases) {
        kzdatadc_mod::EndDatabaseLibrary();  // the program's reads hold the table until it disconnects
        kztest::truncateAll();
        addUsers(c.rows);
        show(users(QStringLiteral("WTSTPAGE%1").arg(c.rows), kz::ListKind::Paged), [&c](ListWindow& w) {
            EXPECT_EQ(w.lastLine(), c.firstPage) << c.rows;
            EXPECT_EQ(w.allLoaded(), c.allAtOnce) << c.rows;
            if (c.rows == 250) {
                w.loadPage(2, w.lastLine() + 12);  // a forward read of 12 rows: those and a page more
                EXPECT_EQ(w.lastLine(), 212);
                EXPECT_FALSE(w.allLoaded());
                w.loadPage(3, 100000);
                EXPECT_EQ(w.lastLine(), 249);
                EXPECT_TRUE(w.allLoaded());
            }
            w.RequestClose();
        });
    }
}

TEST_F(ListFrame, CtrlEndInAPagedGridLoadsEveryRemainingLine) {
    addUsers(250);
    const QVariantList got = show(users("WTSTCTRLEND", kz::ListKind::Paged), [](ListWindow& w) {
        EXPECT_EQ(w.grid()->Rows(), 101);
        // The lines loaded so far sort; those loaded later follow in the statement's order.
        kztest::clickHeading(w, 1);
        kztest::focus(w.grid());
        kztest::pressKey(w.grid(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(w.grid()->Rows(), 250);
        EXPECT_TRUE(w.allLoaded());
        EXPECT_EQ(w.grid()->Row(), 249);
        const QStringList names = column(w, 1), codes = column(w, 0);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.begin() + 101));
        EXPECT_EQ(codes.mid(101, 3), (QStringList{"000102", "000103", "000104"}));
        kztest::pressKey(w.grid(), Qt::Key_Return);
    });
    EXPECT_EQ(got, (QVariantList{250, "B0250"}));
}

// A page that a scroll of the list asks for while a statement waits for the server (the window
// system scrolls it meanwhile) is read once the wait is over, never in the middle of it, where its
// statement would meet the busy connection.
TEST_F(ListFrame, APagedListScrolledWhileAStatementWaitsReadsItsNextPageAfterTheWait) {
    addUsers(250);
    show(users("WTSTPAGEWAIT", kz::ListKind::Paged), [](ListWindow& w) {
        EXPECT_EQ(w.lastLine(), 100);
        QScrollBar* bar = w.grid()->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        kztest::whileAStatementWaits([bar] { bar->setValue(bar->maximum()); });
        // Not read there, nor asked of the window there (which would decline it as a fault).
        EXPECT_EQ(kztest::takeProgramFaults(), QStringList());
        EXPECT_EQ(w.lastLine(), 100) << "a page was read in the middle of the wait";
        EXPECT_EQ(w.grid()->Rows(), 101);
        kztest::settle();
        EXPECT_GT(w.lastLine(), 100) << "the page asked for was never read";
        EXPECT_EQ(w.grid()->Rows(), w.lastLine() + 1);
        w.RequestClose();
    });
}

// A taxpayer's forms of one year from a deadline on, printed or not: a locked taxpayer code and
// year list, a date filter, a yes/no list, coded and dated columns.
ListDesc forms() {
    ListDesc s;
    s.name = QStringLiteral("WTSTFORMS");
    s.caption = QStringLiteral("Formulários");
    s.loadAtStart = true;
    s.size = QSize(8460, 6165);
    s.gridRect = QRect(180, 2000, 8000, 3600);
    s.buttonsAt = 5775;
    s.dateTitle = QStringLiteral("Kz9999");
    s.cursorId = QStringLiteral("TWTSTFORMS");
    s.sql = {QStringLiteral(" SELECT cfc_ctr, cfc_dtl, cfc_imp, cfc_ano FROM FRMTRN02 WHERE prf_cod = ? AND usr_cnpj = ? "),
             QStringLiteral(" AND cfc_ano = ? AND cfc_dtl >= ? AND cfc_imp like ? ORDER BY cfc_ctr ")};
    s.stmtColumns = {{"cfc_ctr", fld::Long, 0}, {"cfc_dtl", fld::Date, 0}, {"cfc_imp", fld::Text, 3}, {"cfc_ano", fld::Integer, 0}};
    s.params = {{kz::ListParam::From::Input, 0},
                {kz::ListParam::From::Input, 1},
                {kz::ListParam::From::Input, 2, {}, fld::Integer},
                {kz::ListParam::From::Filter, 2, {}, fld::Date},
                {kz::ListParam::From::Filter, 3}};
    using Kind = kz::ListFilter::Kind;
    s.filters = {{.kind = Kind::Locked, .control = "edtKZA190", .label = "CNPJ/CPF", .labelRect = QRect(180, 660, 690, 285),
                  .boxRect = QRect(990, 660, 1650, 285), .input = 1},
                 {.kind = Kind::Locked, .control = "cmbKZA342", .label = "Ano", .labelRect = QRect(3000, 660, 400, 285),
                  .boxRect = QRect(3500, 660, 750, 285), .fill = kz::FillCompetenceYears, .input = 2},
                 {.kind = Kind::Date, .control = "edtKZVC377", .label = "Data", .labelRect = QRect(180, 990, 690, 285),
                  .boxRect = QRect(990, 990, 1020, 285), .maxLength = 10},
                 {.kind = Kind::ValueList, .control = "cmbKZVC378", .label = "Impresso", .labelRect = QRect(180, 1320, 690, 285),
                  .boxRect = QRect(990, 1320, 690, 285), .likeWidth = 3, .values = kz::fixedlists::YesNo()}};
    s.columns = {{.field = "cfc_ctr", .type = fld::Long, .caption = "N/Controle", .width = 900, .maxLength = 8,
                  .rightAligned = true, .picture = "00000000;-0000000", .digits = 8},
                 {.field = "cfc_dtl", .type = fld::Date, .caption = "Data Limite Emissão", .width = 1500, .maxLength = 10},
                 {.field = "cfc_imp", .size = 3, .caption = "Impresso", .width = 800, .values = kz::fixedlists::YesNo()},
                 {.field = "cfc_ano", .type = fld::Integer, .caption = "Ano", .width = 700, .maxLength = 4,
                  .picture = "0000;-000", .fill = kz::FillCompetenceYears}};
    s.results = {{"cfc_ctr"}, {"cfc_dtl"}};
    return s;
}

TEST_F(ListFrame, DateFiltersYearListsAndValueListsOfLaterLists) {
    // The description is made in one year and the list shown in the next: its years reach today's.
    kztest::setNow(QDateTime(QDate(2025, 12, 31), QTime(23, 0)));
    const ListDesc desc = forms();
    kztest::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const QString usr = QStringLiteral("11.111.111/0001-11");
    for (const auto& [ctr, deadline, printed, year] :
         {std::tuple{1, "2026-01-31", "SIM", 2026}, std::tuple{2, "2026-06-30", "NAO", 2026}, std::tuple{3, "2026-09-30", "SIM", 2026},
          std::tuple{4, "0001-01-01", "NAO", 2026}, std::tuple{5, "2026-06-30", "SIM", 2004}})
        kztest::exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, cfc_dtl, cfc_imp, cfc_ano) "
                                    "VALUES ('%1', '%2', %3, '%4', '%5', %6)")
                         .arg(kPrf, usr)
                         .arg(ctr)
                         .arg(deadline, printed)
                         .arg(year));
    QVariantList results{0, QVariant::fromValue(kz::Date())};
    kztest::whenListShown("WTSTFORMS", [&usr](ListWindow& w) {
        // The caller's values, locked: the code upper-cased, the year among the years up to today's.
        EXPECT_EQ(control<QLineEdit>(w, "edtKZA190")->text(), usr);
        EXPECT_EQ(control<QComboBox>(w, "cmbKZA342")->currentText(), "2026");
        EXPECT_EQ(column(w, 0), (QStringList{"00000001", "00000002", "00000003", "00000004"}));
        EXPECT_EQ(column(w, 1), (QStringList{"31/01/2026", "30/06/2026", "30/09/2026", ""}));
        EXPECT_EQ(column(w, 2), (QStringList{"Sim", "Não", "Sim", "Não"}));
        EXPECT_EQ(column(w, 3), (QStringList{"2026", "2026", "2026", "2026"}));
        // A date that is no date: the message with the list's title, the box empty and the cursor
        // back in it; the filter is the empty date, which restricts nothing.
        QLineEdit* date = control<QLineEdit>(w, "edtKZVC377");
        kztest::retype(date, "31/02/2026");
        kztest::focus(w.grid());
        ASSERT_EQ(kztest::boxes().boxes().size(), 1u);
        EXPECT_EQ(kztest::boxes().last().text, "Data invalida");
        EXPECT_EQ(kztest::boxes().last().title, "Kz9999");
        EXPECT_EQ(date->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), date);
        kztest::retype(date, "01/06/2026");
        kztest::focus(w.grid());
        EXPECT_EQ(date->text(), "01/06/2026");
        EXPECT_EQ(column(w, 0), (QStringList{"00000002", "00000003"}));
        auto* printed = control<QComboBox>(w, "cmbKZVC378");
        kztest::focus(printed);
        printed->setCurrentIndex(printed->findText("Sim"));
        Q_EMIT printed->activated(printed->currentIndex());
        kztest::focus(w.grid());
        EXPECT_EQ(column(w, 0), (QStringList{"00000003"}));
        press(w, "Btn_enter");
    });
    EXPECT_TRUE(ListWindow::Display(desc, {kPrf, usr, 2026}, results));
    EXPECT_EQ(results.value(0).toInt(), 3);
    EXPECT_EQ(results.value(1).value<kz::Date>().toIsoText(), "2026-09-30");
    // A year before the list's first shows as an empty cell.
    kztest::whenListShown("WTSTFORMS", [](ListWindow& w) {
        EXPECT_EQ(column(w, 3), QStringList{""});
        press(w, "Btn_cancel");
    });
    ListWindow::Display(desc, {kPrf, usr, 2004}, results);
}

}  // namespace
