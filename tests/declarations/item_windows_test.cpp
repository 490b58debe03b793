// The item-based declaration windows, opened through their display entries and driven offscreen:
// the header, the items with their running totals, dropped changes, the commit with the print
// question when the items are left, a closed month, and the deletion of a whole declaration.
#include "declarations/panel_targets.h"
#include "declarations/item_declaration_windows.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordview.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/frames/kz_twolevelmachine.h"
#include "tests/declarations/item_fixture.h"
#include "tests/harness/calculator.h"
#include "tests/harness/layout.h"
#include "tests/harness/preview_pages.h"
#include "tests/harness/qt_print.h"

#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_menubar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

using kztest::boxes;
using kztest::exec;
using kztest::queryValue;
using namespace itemtest;
namespace mb = kz::mb;

namespace {

class ItemWindows : public ItemDb {
protected:
    kztest::MainHolds mainHolds;
    void SetUp() override {
        ItemDb::SetUp();
        kztest::setNow(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
        addTaxpayer(kBank, "Banco Vale Verde SA");
        addMonth(2026, 3, "NAO");
        addMonth(2026, 2, "SIM");
        // Items as the preparation leaves them: rates and descriptions, no amounts.
        for (int month : {2, 3}) {
            addItem(kBank, 2026, month, 1, "Abertura de Contas em Geral", "0", 0, "5.0");
            addItem(kBank, 2026, month, 2, "Custódia em geral", "0", 0, "2.5");
            addItem(kBank, 2026, month, 3, "Cobrança", "0", 0, "3.3");
        }
    }
    void TearDown() override {
        // An unload deletes the window's menus, which are top-level widgets of their own.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
        for (const QPointer<QWidget>& w : windows)
            if (auto* r = qobject_cast<kz::RecordWindow*>(w.data()); r && r->isLoaded()) {
                boxes().answerWith([](const kz::MessageBoxRequest&) { return mb::No; });
                r->unload();
            }
        kztest::closePreviews();
        kztest::settle(3);
        ItemDb::TearDown();
    }

    void open(const char* name, int month) {
        const auto display = QLatin1String(name) == QLatin1String("TDECTRN02A") ? &TDECTRN02A::KZObjDsp : &TDECTRN02B::KZObjDsp;
        EXPECT_EQ(display(kPrf, kBank, 2026, int16_t(month), 1, QStringLiteral("USR")), 0);
        kztest::settle(2);
        w = kz::RecordWindow::loadedWindow(name);
        ASSERT_NE(w, nullptr);
        m = w->twoLevel();
        ASSERT_NE(m, nullptr);
        g = m->grid();
    }
    QString box(const char* name) const { return w->text(name); }
    QStringList totals() const { return {box("edtKZA395"), box("edtKZA396"), box("edtKZA397"), box("edtKZA399"), box("edtKZA400")}; }
    // The day typed, then the focus into the grid: the header is validated and written.
    void enterItems(const QString& day) {
        kztest::typeInto(kztest::find<QLineEdit>(w, "edtKZA384"), day);
        g->focus();
        m->gridGotFocus();
        kztest::settle(1);
    }
    // Types into a cell of a row and leaves the cell (its check runs).
    bool typeCell(int row, int column, const QString& text) {
        g->setCurrentCell(row, column);
        int ch = text.at(0).unicode();
        m->gridKeyPress(ch);
        g->setCellText(column, text);
        g->setRowChanged(true);
        bool cancel = false;
        m->beforeColUpdate(column, cancel);
        return !cancel;
    }
    // Quantity and unit value of a row, then Enter, which stores it and moves down.
    void fillRow(int row, const QString& quantity, const QString& unit) {
        typeCell(row, 1, quantity);
        typeCell(row, 2, unit);
        int key = Qt::Key_Return;
        m->gridKeyDown(key, Qt::NoModifier);
        kztest::settle(1);
    }
    // The focus back on the day field: the items are left.
    void leaveItems() {
        m->fieldGotFocus(2);
        kztest::settle(1);
    }
    QString stored(const QString& column, int month = 3) const {
        return queryValue(QStringLiteral("SELECT %1 FROM dectrn02a WHERE usr_cnpj = '%2' AND cpt_ano = 2026 AND cpt_mes = %3")
                              .arg(column, kBank)
                              .arg(month));
    }

    kz::RecordWindow* w = nullptr;
    kz::TwoLevelMachine* m = nullptr;
    kz::LineGridView* g = nullptr;
};

TEST_F(ItemWindows, ThreeItemsMoveTheTotalsAndLeavingTheItemsCommitsAndAsksToPrint) {
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    EXPECT_EQ(g->rows(), 3);
    // The opening leaves the first item's quantity (its first column open to typing) current.
    EXPECT_EQ(g->row(), 0);
    EXPECT_EQ(g->col(), 1);
    EXPECT_EQ(box("edtKZA192"), "BANCO VALE VERDE SA");
    // The panel reaches the window by name; a second call while it is shown changes nothing.
    EXPECT_TRUE(paneltargets::CallByName<paneltargets::ItemDeclarationWindow>(
        "TDECTRN02A", kPrf, QStringLiteral("529.982.247-25"), int16_t(2026), int16_t(4), int16_t(1), QStringLiteral("ADM")));
    EXPECT_EQ(kz::RecordWindow::loadedWindow("TDECTRN02A"), w);
    EXPECT_EQ(box("edtKZA190"), kBank);
    enterItems("15");
    ASSERT_EQ(m->level(), 2);
    EXPECT_EQ(stored("spf_dia"), "");  // written, not committed yet

    // Each line's tax to the cent, and the ISS the sum of the lines' taxes.
    fillRow(0, "3", "10.10");  // 30.30 at 5.0 %: 1.515, 1.52
    EXPECT_EQ(totals(), (QStringList{"30.30", "30.30", "1.52", "0.00", "1.52"}));
    fillRow(1, "1", "0.20");  // 0.20 at 2.5 %: 0.005, 0.01
    EXPECT_EQ(totals(), (QStringList{"30.50", "30.50", "1.53", "0.00", "1.53"}));
    fillRow(2, "2", "1234567.89");  // 2,469,135.78 at 3.3 %: 81,481.48074, 81,481.48
    EXPECT_EQ(totals(), (QStringList{"2,469,166.28", "2,469,166.28", "81,483.01", "0.00", "81,483.01"}));

    // A change dropped by going up: the saved totals come back, nothing is written.
    typeCell(2, 1, "9");
    EXPECT_EQ(box("edtKZA395"), "2,469,166.28");
    m->setMoveDirection(3);
    g->setCurrentCell(1, 1);
    EXPECT_EQ(totals(), (QStringList{"2,469,166.28", "2,469,166.28", "81,483.01", "0.00", "81,483.01"}));

    boxes().clear();
    boxes().answer(mb::No);
    leaveItems();
    ASSERT_FALSE(boxes().boxes().empty());
    EXPECT_EQ(boxes().last().text, "Imprimir Declaração ?");
    EXPECT_EQ(boxes().last().style, mb::YesNo | mb::Question);
    EXPECT_EQ(kztest::openPreview(), nullptr);
    // Committed: another station sees the header with the totals and the items.
    kztest::OtherStation other;
    EXPECT_EQ(other.value(QStringLiteral("SELECT spf_dia || '|' || spf_val || '|' || spf_valtrib || '|' || spf_iss || '|' || "
                                         "spf_issret FROM dectrn02a WHERE cpt_mes = 3")),
              "15|2469166.28|2469166.28|81483.01|0.00");
    EXPECT_EQ(storedItems(kBank, 2026, 3),
              (QStringList{"1|Abertura de Contas em Geral|10.10|3|5.0|0", "2|Custódia em geral|0.20|1|2.5|0",
                           "3|Cobrança|1234567.89|2|3.3|0"}));

    // Entering and leaving again, answering Yes: the declaration prints as committed.
    g->focus();
    m->gridGotFocus();
    boxes().answer(mb::Yes);
    leaveItems();
    EXPECT_NE(kztest::openPreview(), nullptr);
}

// Tab takes the clerk from the day into the grid, and the benefits come after the grid: Shift+Tab
// from the benefits goes back into the grid.
TEST_F(ItemWindows, TabGoesFromTheDayIntoTheGridAndTheBenefitsComeAfterIt) {
    for (const char* name : {"TDECTRN02A", "TDECTRN02B"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(open(name, 3));
        QWidget* grid = kztest::find<QWidget>(w, "ctrS42gs");
        auto* day = kztest::find<QLineEdit>(w, "edtKZA384");
        auto* benefits = kztest::find<QLineEdit>(w, "edtKZA398");
        kztest::typeInto(day, QStringLiteral("15"));
        kztest::pressKey(day, Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(m->level(), 2);
        boxes().answerWith([](const kz::MessageBoxRequest&) { return mb::No; });  // leaving the items: no print
        kztest::focus(benefits);
        ASSERT_EQ(QApplication::focusWidget(), benefits);
        EXPECT_EQ(m->level(), 1);
        kztest::pressKey(benefits, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(m->level(), 2);
        w->unload();
        kztest::settle(2);
    }
}

TEST_F(ItemWindows, MenuToolbarAndStatusBar) {
    const auto panel = [this](int n) { return w->statusBar()->findChild<QLabel*>(QStringLiteral("KzPanel%1").arg(n))->text(); };
    const auto ownEntries = [this] {
        QStringList out;
        for (QAction* a : w->menuBarObject()->GetHandle(QStringLiteral("Kz_actions"))->actions()) out << a->text();
        return out;
    };
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    QWidget* form = kztest::find<QWidget>(w, "kzContent");
    const QSize formSize = form->size();
    EXPECT_EQ(ownEntries(), (QStringList{"Confir&ma", "Selecionar", "Renovar", "Eliminar Registro", "Relatório"}));
    EXPECT_EQ(panel(1), "Inserir");

    // "Relatório" from the menu prints at once: no question, nothing written.
    boxes().clear();
    w->menuBarObject()->action(QStringLiteral("Relatório"))->trigger();
    kztest::settle(1);
    EXPECT_NE(kztest::openPreview(), nullptr);
    EXPECT_TRUE(boxes().boxes().empty());
    kztest::closePreviews();
    EXPECT_EQ(kztest::OtherStation().value(QStringLiteral("SELECT count(*) FROM dectrn02a")), "0");

    // The toolbar is shown from the menu above the form, which keeps its size.
    w->activateWindow();
    kztest::settle(1);
    const int height = w->height();
    ASSERT_TRUE(w->toolbar()->isHidden());
    w->menuBarObject()->action(QStringLiteral("Kz_toolbar"))->trigger();
    kztest::settle(1);
    EXPECT_FALSE(w->toolbar()->isHidden());
    EXPECT_GT(w->height(), height);
    EXPECT_EQ(form->size(), formSize);
    EXPECT_NE(w->toolbar()->actions().size(), 0);

    // The header written, then an item: the notice, and the mode word of the level.
    enterItems("15");
    ASSERT_EQ(m->level(), 2);
    EXPECT_EQ(panel(1), "Atualizar");
    EXPECT_EQ(panel(2), "Done");
    w->showNotice(QString());
    fillRow(0, "3", "10.00");
    EXPECT_EQ(panel(2), "Done");
}

// What the clerk gets of a window's bars: every menu entry as it shows and acts, the toolbar's
// buttons, and the bars' pictures (the toolbar shown from the menu for its picture).
QStringList barsSeen(kz::RecordWindow* w) {
    const auto hashOf = [](const QImage& i) {
        return QStringLiteral("%1x%2 %3").arg(i.width()).arg(i.height()).arg(
            qHash(QByteArray(reinterpret_cast<const char*>(i.constBits()), int(i.sizeInBytes()))));
    };
    QStringList out;
    std::function<void(const QList<QAction*>&, int)> entries = [&](const QList<QAction*>& actions, int depth) {
        for (QAction* a : actions) {
            out << QStringLiteral("%1%2|%3%4%5%6%7|%8").arg(QString(depth, QLatin1Char(' ')), a->text()).arg(int(a->isEnabled()))
                       .arg(int(a->isCheckable())).arg(int(a->isChecked())).arg(int(a->isSeparator())).arg(int(a->isVisible()))
                       .arg(a->shortcut().toString());
            if (a->menu()) entries(a->menu()->actions(), depth + 1);
        }
    };
    QMenuBar* menuBar = w->menuBarObject()->menuBar();
    entries(menuBar->actions(), 0);
    out << QStringLiteral("toolbar hidden %1").arg(int(w->toolbar()->isHidden()));
    for (QAction* a : w->toolbar()->actions())
        out << QStringLiteral("button %1|%2|%3|%4|%5").arg(a->objectName(), a->toolTip()).arg(int(a->isEnabled()))
                   .arg(int(a->isSeparator())).arg(hashOf(a->icon().pixmap(16, 16).toImage()));
    w->activateWindow();
    w->menuBarObject()->action(QStringLiteral("Kz_toolbar"))->trigger();
    kztest::settle(1);
    out << QStringLiteral("menu bar %1").arg(hashOf(menuBar->grab().toImage()))
        << QStringLiteral("toolbar %1").arg(hashOf(w->toolbar()->grab().toImage()))
        << QStringLiteral("window %1x%2").arg(w->width()).arg(w->height());
    return out;
}

// Everything on the form shows in the form's font, the mode in bold, the lists' drop-downs too;
// the window's own bars keep the application's font.
TEST_F(ItemWindows, TheFormShowsInItsFontAndTheBarsInTheApplications) {
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    w->menuBarObject()->action(QStringLiteral("Kz_toolbar"))->trigger();
    kztest::settle(1);
    QWidget* form = w->findChild<QWidget*>(QStringLiteral("kzContent"));
    ASSERT_NE(form, nullptr);
    for (QComboBox* combo : form->findChildren<QComboBox*>()) {
        combo->showPopup();
        kztest::settle(1);
        combo->hidePopup();
    }
    EXPECT_EQ(kztest::fontsOtherThan(form, "Microsoft Sans Serif", 8), QStringList({"edtKZVMode Verdana 8"}));
    EXPECT_TRUE(kztest::find<QLineEdit>(w, "edtKZVMode")->font().bold());
    for (QWidget* bar : std::initializer_list<QWidget*>{w->menuBarObject()->menuBar(), w->toolbar(), w->statusBar()}) {
        SCOPED_TRACE(bar->metaObject()->className());
        EXPECT_EQ(bar->font().toString(), QApplication::font(bar).toString());
        EXPECT_EQ(kztest::fontsOtherThan(bar, QApplication::font(bar).family(), QApplication::font(bar).pointSize()), QStringList());
    }
}

// A window that has gone leaves its toolbar to the next window, which then has it exactly as it
// would have a new one; a toolbar somebody changed is not kept, nor one kept under another text
// direction (its overflow button's picture follows it).
TEST_F(ItemWindows, TheNextWindowGetsTheToolbarOfOneThatWentAsANewOne) {
    const auto leave = [this] {
        boxes().answerWith([](const kz::MessageBoxRequest&) { return mb::No; });
        w->unload();
        kztest::settle(3);
    };
    // A first window's toolbar changed by hand: it goes with its window; the next one is new.
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    QPointer<QToolBar> toolbar = w->toolbar();
    toolbar->setIconSize(QSize(31, 31));
    leave();
    EXPECT_TRUE(toolbar.isNull());

    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    toolbar = w->toolbar();
    EXPECT_NE(toolbar->iconSize(), QSize(31, 31));
    const QStringList asNew = barsSeen(w);  // leaves the toolbar shown
    EXPECT_FALSE(w->toolbar()->isHidden());
    leave();
    ASSERT_FALSE(toolbar.isNull());  // kept

    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    EXPECT_EQ(w->toolbar(), toolbar.data());
    EXPECT_TRUE(w->toolbar()->isHidden());
    EXPECT_EQ(barsSeen(w), asNew);
    // Shown, it is hidden again from the menu as a window's own toolbar.
    w->menuBarObject()->action(QStringLiteral("Kz_toolbar"))->trigger();
    kztest::settle(1);
    EXPECT_TRUE(w->toolbar()->isHidden());
    leave();
    ASSERT_FALSE(toolbar.isNull());

    // Kept under one direction of text, not given to a window opened under the other.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    EXPECT_TRUE(toolbar.isNull());
    EXPECT_NE(w->toolbar(), nullptr);
    leave();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A closed month is shown and walked through, never written: not the items, not the header on
// the way into and out of the grid (its stored totals differ from what its items make, so a
// header written anew would show), not a header for a month that has none.
TEST_F(ItemWindows, AClosedMonthRefusesItemWritesAndPassingThroughTheItemsWritesNothing) {
    exec("UPDATE dectrn02a1 SET spf_itemv = 1.00, spf_itemq = 5 WHERE cpt_mes = 2 AND spf_item = 1");
    const auto rows = [] {
        return kztest::OtherStation().value(
            "SELECT coalesce((SELECT string_agg(h::text, ';') FROM dectrn02a h WHERE cpt_mes = 2), 'no header') || ' / ' || "
            "(SELECT string_agg(i::text, ';' ORDER BY spf_item) FROM dectrn02a1 i WHERE cpt_mes = 2)").toStdString();
    };
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "a stored declaration" : "no declaration yet");
        exec("DELETE FROM dectrn02a");
        if (header)
            exec(QStringLiteral("INSERT INTO dectrn02a (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_dia, spf_val, "
                                "spf_valtrib, spf_iss, spf_issret, spf_benef) VALUES ('%1', '%2', 2026, 2, 1, 10, 999.00, "
                                "999.00, 49.95, 1.50, 2.00)")
                     .arg(kPrf, kBank));
        const std::string before = rows();
        ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 2));
        EXPECT_FALSE(kztest::find<QWidget>(w, "edtKZA384")->isEnabled());
        for (int pass = 0; pass < 2; ++pass) {
            g->focus();
            m->gridGotFocus();
            ASSERT_EQ(m->level(), 2);
            const QString shown = box("edtKZA395");
            boxes().clear();
            fillRow(0, "3", "10.00");
            EXPECT_TRUE(boxes().texts().contains("Mês fechado! - Alteração não permitida!"));
            EXPECT_EQ(box("edtKZA395"), shown);  // the change was dropped
            boxes().clear();
            boxes().answer(mb::No);
            leaveItems();
            EXPECT_EQ(boxes().texts(), QStringList({"Imprimir Declaração ?"}));  // asked on every way out
        }
        w->unload();
        kztest::settle(2);
        kz::CommitWork();  // whatever the window left pending would show now
        EXPECT_EQ(rows(), before);
    }
}

// A "," in an item's number cell is a thousands separator only between groups of three digits:
// a decimal comma makes no number of the cell. It is refused with a beep as the cell is left and
// as the line is stored: the cell keeps its text, nothing is computed or written from it. The
// same amounts typed with "." (and thousands) go in.
TEST_F(ItemWindows, ADecimalCommaInAnItemsCellIsRefusedNeverReadAsThousands) {
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    enterItems("15");
    ASSERT_EQ(m->level(), 2);
    struct Case {
        int column;
        const char* typed;
    };
    for (const Case& c : {Case{1, "1,5"}, Case{2, "12,50"}, Case{2, "1234,567"}}) {
        SCOPED_TRACE(c.typed);
        boxes().clear();
        const int beeps = KZ_AXFUN::BeepCount();
        EXPECT_FALSE(typeCell(0, c.column, c.typed));
        EXPECT_GT(KZ_AXFUN::BeepCount(), beeps);
        EXPECT_EQ(g->cellText(c.column), c.typed);
        EXPECT_EQ(g->col(), c.column);
        int key = Qt::Key_Return;  // stored with Enter: refused again
        m->gridKeyDown(key, Qt::NoModifier);
        kztest::settle(1);
        EXPECT_EQ(g->cellText(c.column), c.typed);
        EXPECT_TRUE(g->rowChanged());
        EXPECT_EQ(totals(), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00"}));
        EXPECT_EQ(boxes().texts(), QStringList{});
        g->setCellText(c.column, c.column == 1 ? "0" : "0.00");
    }
    fillRow(0, "1,000", "1,234.50");  // 1,234,500.00 at 5.0 %: 61,725.00
    EXPECT_EQ(totals(), (QStringList{"1,234,500.00", "1,234,500.00", "61,725.00", "0.00", "61,725.00"}));
    boxes().answerWith([](const kz::MessageBoxRequest&) { return mb::No; });
    leaveItems();
    EXPECT_EQ(storedItems(kBank, 2026, 3),
              (QStringList{"1|Abertura de Contas em Geral|1234.50|1000|5.0|0", "2|Custódia em geral|0.00|0|2.5|0",
                           "3|Cobrança|0.00|0|3.3|0"}));
}

// A cell's calculator opens on the number the cell holds as typed, read as the cell reads it: a
// fraction in the quantity is no whole number and opens it on 0, never on the quantity rounded,
// and a quantity past the cell's digits is not cut to them before anything is calculated.
TEST_F(ItemWindows, ACellsCalculatorOpensOnTheNumberTheCellHolds) {
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    enterItems("15");
    ASSERT_EQ(m->level(), 2);
    struct Case { int column; const char* typed; const char* start; };
    const Case cases[] = {{1, "-5", "-5"},        {1, "1,234", "1234"}, {1, "2.5", "0"}, {1, "123456", "123456"},
                          {1, "20-", "0"},        {2, "1,234.50", "1234.5"}, {2, "12,50", "0"}};
    const int beeps = KZ_AXFUN::BeepCount();
    for (const Case& c : cases) {
        g->setCurrentCell(0, c.column);
        g->setCellText(c.column, c.typed);
        EXPECT_EQ(kztest::calculatorStart([&] { m->cellCalculator(c.column); }), c.start) << c.typed;
    }
    EXPECT_EQ(KZ_AXFUN::BeepCount(), beeps);
    EXPECT_EQ(boxes().texts(), QStringList{});
    g->setCellText(1, "0");
    g->setCellText(2, "0.00");
}

// An item that would take the declaration's total past what its box shows (999,999,999.99; the
// column, numeric(12,2), would hold more) is refused before it is written, naming the total, far
// past it as one cent past it; the program goes on, the totals stay as last saved, and leaving the
// items writes those with the items that were written.
TEST_F(ItemWindows, AnItemThatTakesTheTotalPastItsBoxIsRefused) {
    const QString beyond = QStringLiteral("Valor acima do limite do campo \"Valor Doc.\" (máximo 999,999,999.99)!");
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    enterItems("15");
    ASSERT_EQ(m->level(), 2);
    boxes().clear();
    EXPECT_PROGRAM_GOES_ON(fillRow(0, "1000", "9999999.99"));
    EXPECT_EQ(boxes().texts().value(0), beyond);
    EXPECT_EQ(m->money("spf_val").toText(), "0");
    boxes().clear();
    fillRow(0, "100", "9999999.99");
    fillRow(1, "1", "0.99");
    EXPECT_EQ(boxes().texts(), QStringList{});
    EXPECT_EQ(m->money("spf_val").toText(), "999999999.99");
    EXPECT_PROGRAM_GOES_ON(fillRow(2, "1", "0.01"));
    EXPECT_EQ(boxes().texts().value(0), beyond);
    EXPECT_EQ(m->money("spf_val").toText(), "999999999.99");
    boxes().answerWith([](const kz::MessageBoxRequest&) { return mb::No; });
    EXPECT_PROGRAM_GOES_ON(leaveItems());
    EXPECT_EQ(storedItems(kBank, 2026, 3),
              (QStringList{"1|Abertura de Contas em Geral|9999999.99|100|5.0|0", "2|Custódia em geral|0.99|1|2.5|0",
                           "3|Cobrança|0.00|0|3.3|0"}));
    EXPECT_EQ(stored("spf_val || '|' || spf_valtrib"), "999999999.99|999999999.99");
}

// Totals already beyond their columns (items stored elsewhere) are not written when the items are
// left: the clerk is told what the total's box shows at most, the program goes on, and the header
// and items written stay.
TEST_F(ItemWindows, StoredItemsBeyondTheTotalsColumnsEndNothing) {
    exec("UPDATE dectrn02a1 SET spf_itemv = 9999999.99, spf_itemq = 1000 WHERE cpt_mes = 3 AND spf_item IN (1, 2)");
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    enterItems("15");
    ASSERT_EQ(m->level(), 2);
    boxes().clear();
    boxes().answer(mb::Ok);
    boxes().answer(mb::No);
    EXPECT_PROGRAM_GOES_ON(leaveItems());
    EXPECT_EQ(boxes().texts().value(0), "Valor acima do limite do campo \"Valor Doc.\" (máximo 999,999,999.99)!");
    EXPECT_EQ(stored("spf_dia || '|' || spf_val"), "15|0.00");
}

// An item another station deleted after the window's lock on it had gone is not shown as saved:
// the clerk is told, and the row keeps its edit.
TEST_F(ItemWindows, AnItemGoneMeanwhileIsNotShownAsSaved) {
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02A", 3));
    enterItems("15");
    ASSERT_EQ(m->level(), 2);
    typeCell(0, 1, "3");
    kz::CommitWork();  // another window's commit lets the item's lock go
    {
        kztest::OtherStation other;
        ASSERT_EQ(other.run("DELETE FROM dectrn02a1 WHERE cpt_mes = 3 AND spf_item = 1"), "");
    }
    boxes().clear();
    fillRow(0, "3", "10.00");
    EXPECT_EQ(boxes().texts().value(0), "O registro foi eliminado por outro usuário! - Nada foi gravado.");
    EXPECT_TRUE(g->rowChanged());
    EXPECT_EQ(kztest::queryCount("SELECT count(*) FROM dectrn02a1 WHERE cpt_mes = 3 AND spf_item = 1"), 0);
}

TEST_F(ItemWindows, DeletingTheDeclarationDeletesItsItemsCommitsAndAsksToPrint) {
    exec(QStringLiteral("INSERT INTO dectrn02a (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_dia) VALUES "
                        "('%1', '%2', 2026, 3, 1, 10)")
             .arg(kPrf, kBank));
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02B", 3));
    // The key is validated (the header read), then "Eliminar".
    m->validateRange(1, 2);
    boxes().clear();
    boxes().answer(mb::Yes);  // delete everything
    boxes().answer(mb::No);   // no printout
    m->deleteClicked();
    kztest::settle(1);
    EXPECT_TRUE(boxes().texts().contains("Eliminar toda a informação em Declaração/Prestação de Serviços/Financeira?"));
    EXPECT_EQ(boxes().last().text, "Imprimir Declaração ?");
    kztest::OtherStation other;
    EXPECT_EQ(other.value(QStringLiteral("SELECT count(*) FROM dectrn02a1 WHERE cpt_mes = 3")), "0");
    EXPECT_EQ(other.value(QStringLiteral("SELECT count(*) FROM dectrn02a WHERE cpt_mes = 3")), "0");
    EXPECT_EQ(other.value(QStringLiteral("SELECT count(*) FROM dectrn02a1 WHERE cpt_mes = 2")), "3");
}

TEST_F(ItemWindows, TheSecondWindowKeepsTheItemsActivityCode) {
    exec("UPDATE dectrn02a1 SET spf_cnae = 6201501 WHERE spf_item = 1");
    ASSERT_NO_FATAL_FAILURE(open("TDECTRN02B", 3));
    EXPECT_EQ(w->windowTitle(), "Declaração/Prestação de Serviços-Contrib.que NÃO emitem NF");
    enterItems("15");
    fillRow(0, "2", "50.00");
    boxes().answer(mb::No);
    leaveItems();
    EXPECT_EQ(storedItems(kBank, 2026, 3).first(), "1|Abertura de Contas em Geral|50.00|2|5.0|6201501");
    EXPECT_EQ(stored("spf_iss"), "5.00");
}

}  // namespace
