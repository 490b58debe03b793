// The list frame on a small list of its own over the users' table: choosing and closing, filters
// and when they reload, sorting, the refusal to close while loading, and pages of 101 lines,
// driven through the real window.
#include "runtime/frames/kz_listwindow.h"
#include "runtime/db/kz_db.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/ui/kz_grid.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "tests/harness/lists.h"

#include <QLineEdit>

namespace {

using kz::ListSpec;
using kz::ListWindow;
using kztest::control;
using kztest::press;
namespace fld = kz::fld;

const QString kPrf = QStringLiteral("12.345.678/0001-95");

// Users of a municipality, by name prefix and "code from", in code order: code and name shown,
// both handed back.
ListSpec users(const QString& name, kz::ListKind kind = kz::ListKind::LoadAll, bool loadAtStart = false) {
    ListSpec s;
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
    void SetUp() override {
        DbTest::SetUp();
        KZ_DISP_MOD::OpenObjectCount = 1;  // the main menu's count, so the list's unload ends nothing
    }
    void TearDown() override {
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        KZ_DISP_MOD::OpenObjectCount = 0;
        kzdatadc_mod::EndDatabaseLibrary();
    }

    // Shows the list, runs act on it once it is up, and gives back what it handed back.
    static QVariantList show(const ListSpec& spec, std::function<void(ListWindow&)> act, QVariantList results = {0, "in"}) {
        kztest::whenListShown(spec.name, std::move(act));
        EXPECT_TRUE(ListWindow::Display(spec, {kPrf}, results));
        return results;
    }
    static QStringList column(ListWindow& w, int c) { return kztest::gridColumn(w, c); }
};

TEST_F(ListFrame, ChoosingHandsBackTheCurrentLineAndClosingTheEmptyOrTheCallersValue) {
    addUsers(5);
    ListSpec keeps = users("WTSTKEEP");
    keeps.results[0].keepCallerOnClose = true;
    struct Case {
        const char* what;
        ListSpec spec;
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
        const QVariantList got = show(c.spec, c.act, {42, "in"});
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_FALSE(kz::WorkPanel::IsShown(c.spec.name)) << c.what;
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
    ListSpec spec = users("WTSTPENDING");
    int loads = 0;
    spec.loadStarted = [&loads](ListWindow&) { ++loads; };
    show(spec, [&loads](ListWindow& w) {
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
    const QVariantList got = show(spec, [](ListWindow& w) {
        EXPECT_EQ(w.grid()->Rows(), 0);
        EXPECT_EQ(control<QLineEdit>(w, "edtNome")->text(), "");
        press(w, "Btn_enter");
    });
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(got, (QVariantList{1, "B0001"}));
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

TEST_F(ListFrame, ACloseAskedForWhileTheListLoadsIsRefused) {
    addUsers(20);
    ListSpec spec = users("WTSTBUSY");
    bool refused = false;
    spec.rowAdded = [&refused](ListWindow& w) {
        if (w.lastLine() != 10) return;
        w.RequestClose();
        refused = !w.isClosing() && w.isShown();
    };
    show(spec, [](ListWindow& w) {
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
        kztest::focus(w.grid());
        kztest::pressKey(w.grid(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(w.grid()->Rows(), 250);
        EXPECT_TRUE(w.allLoaded());
        EXPECT_EQ(w.grid()->Row(), 249);
        kztest::pressKey(w.grid(), Qt::Key_Return);
    });
    EXPECT_EQ(got, (QVariantList{250, "B0250"}));
}

}  // namespace
