// A date that is no date, typed into any date box of the system and left, is told once: one box
// "Data invalida", titled with the window's own short name, no icon, OK only. The table holds every
// date field of the record windows and every date filter of the lists, each window opened as its
// callers open it, on the demo rows; a window's date boxes are read from the window itself, so a
// date box of a window the table names that the table leaves out fails too.
#include "declarations/panel_targets.h"
#include "forms/form_lists.h"
#include "menu/menu_targets.h"
#include "receipts/receipt_lists.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/frames/kz_recordwindow.h"
#include "searches/search_targets.h"
#include "tests/harness/type_ahead.h"
#include "tests/menu/window_entries.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using kztest::boxes;
using namespace windowentries;

struct Row {
    const char* window;
    const char* box;
    const char* title;
};

// The window's date boxes, as it describes them.
QStringList dateBoxes(QWidget* window) {
    QStringList out;
    if (auto* record = qobject_cast<kz::RecordWindow*>(window))
        for (const kz::ControlDesc& c : record->desc().fields)
            if (c.kind == kz::ControlKind::Date) out << c.name;
    if (auto* list = qobject_cast<kz::ListWindow*>(window))
        for (const kz::ListFilter& f : list->desc().filters)
            if (f.kind == kz::ListFilter::Kind::Date) out << f.control;
    return out;
}

class InvalidDate : public DemoWindows {
protected:
    // The first row of a query, its columns joined with "|".
    static QStringList firstRow(const QString& sql) { return kztest::queryValue(sql).split(QLatin1Char('|')); }

    // Opens the window as its callers do, on a row of its own table where it has one: a record
    // window returns at once, a list when it closes.
    void open(const QString& name) {
        const auto call = [&](auto* fn, auto... args) {
            ASSERT_NE(fn, nullptr) << name.toStdString();
            (*fn)(args...);
        };
        // A taxpayer's month of one of the declaration tables: its code, year and month.
        const auto month = [&](const QString& table, const QString& code) {
            const QStringList r = firstRow(QStringLiteral("SELECT %1 || '|' || cpt_ano || '|' || cpt_mes FROM %2 ORDER BY 1 LIMIT 1")
                                               .arg(code, table));
            call(paneltargets::CompetenceWindow::find(name), c.prf, r.value(0), int16_t(r.value(1).toShort()),
                 int16_t(r.value(2).toShort()), c.access);
        };
        int32_t number = 0;
        if (name == "TCADTRN04") call(searchtargets::RegisterWindow::find(name), c.prf, c.access);
        else if (name == "TCADTRN04KZ") call(menutargets::SupportEntitiesWindow::find(name), c.prf);
        else if (name == "TDECTRN07") {
            // An invoice made out to a registered taxpayer, whose taker the window finds.
            const QStringList r = firstRow(
                "SELECT i.usr_cnpj || '|' || i.cpt_ano || '|' || i.cpt_mes || '|' || i.nf_ctr FROM dectrn07 i "
                "JOIN cadtrn04 t ON t.prf_cod = i.prf_cod AND t.usr_cnpj = i.nf_cnpj ORDER BY i.nf_ctr LIMIT 1");
            call(menutargets::InvoiceWindow::find(name), c.prf, r.value(0), int16_t(r.value(1).toShort()),
                 int16_t(r.value(2).toShort()), int32_t(r.value(3).toInt()), c.access);
        } else if (name == "TDECTRN02" || name == "TDECTRN09") {
            month(name.mid(1).toLower(), "usr_cnpj");
        } else if (name == "TDECTRN03" || name == "TDECTRN14") {
            month(name.mid(1).toLower(), "out_cnpj");  // the taxpayer is the contractor
        } else if (name == "TDECTRN12") {
            call(paneltargets::CompetenceWindow::find(name), c.prf, c.receiptTaxpayer, c.year, c.month, c.access);
        } else if (paneltargets::ReceiptWindow::find(name)) {
            call(paneltargets::ReceiptWindow::find(name), c.prf, c.receiptTaxpayer, c.access);
        } else if (name == "WKZ0122") WKZ0122::KZObjDsp(c.prf, c.receiptTaxpayer, number);
        else if (name == "WKZ0142") WKZ0142::KZObjDsp(c.prf, c.receiptTaxpayer, number);
        else if (name == "WKZ0152") WKZ0152::KZObjDsp(c.prf, c.receiptTaxpayer, number);
        else if (name == "WKZ0162") WKZ0162::KZObjDsp(c.prf, c.receiptTaxpayer, number);
        else if (name == "WKZ0172") WKZ0172::KZObjDsp(c.prf, c.receiptTaxpayer, number);
        else if (name == "WKZ01G2") WKZ01G2::KZObjDsp(c.prf, c.taxpayer, number);
        else ADD_FAILURE() << "no way to open " << name.toStdString();
    }
};

TEST_F(InvalidDate, EveryDateBoxTellsADateThatIsNoDateOnceUnderItsWindowsTitle) {
    const Row rows[] = {
        {"TCADTRN04", "edtKZA222", "cadTrn04"},      // Início Atividade
        {"TCADTRN04", "edtKZA217", "cadTrn04"},      // Data Estimativa
        {"TCADTRN04KZ", "edtKZA902", "cadTrn04kz"},  // Data Estimativa
        {"TCADTRN04KZ", "edtKZA907", "cadTrn04kz"},  // Início Atividade
        {"TDECTRN02", "edtKZA348", "decTrn02"},      // the date of issue
        {"TDECTRN09", "edtKZA530", "decTrn09"},
        {"TDECTRN07", "edtKZA468", "decTrn07"},      // "Vencto" of bill 1
        {"TDECTRN07", "edtKZA471", "decTrn07"},      // and of bill 2
        {"TDECTRN03", "edtKZA408", "decTrn03"},      // the date of issue
        {"TDECTRN14", "edtKZA590", "decTrn14"},
        {"TDECTRN08", "edtKZA520", "decTrn08"},      // "Data Entrega"
        {"TDECTRN10", "edtKZA568", "decTrn10"},
        {"TDECTRN11", "edtKZA573", "decTrn11"},
        {"TDECTRN12", "edtKZA578", "decTrn12"},
        {"TDECTRN13", "edtKZA583", "decTrn13"},
        {"WKZ0122", "edtKZVC325", "Kz0122"},         // the "Data Entrega" filter
        {"WKZ0142", "edtKZVC350", "Kz0142"},
        {"WKZ0152", "edtKZVC450", "Kz0152"},
        {"WKZ0162", "edtKZVC537", "Kz0162"},
        {"WKZ0172", "edtKZVC543", "Kz0172"},
        {"WKZ01G2", "edtKZVC377", "Kz01G2"},         // "Data Limite Emissão"
    };
    for (const Row& row : rows) {
        const QString name = QLatin1String(row.window), box = QLatin1String(row.box);
        SCOPED_TRACE((name + QLatin1Char(' ') + box).toStdString());
        QStringList inTheTable;
        for (const Row& r : rows)
            if (name == QLatin1String(r.window)) inTheTable << QLatin1String(r.box);
        bool done = false;
        kztest::whenShownBy(
            [name] {
                QWidget* w = kztest::topLevel(name);
                return w && w->isEnabled() && (!dynamic_cast<kz::WorkPanel*>(w) || kz::WorkPanel::IsShown(name));
            },
            [&] {
                QPointer<QWidget> w = kztest::topLevel(name);
                // The clerk types once the window has read its rows: the test's keys are the
                // program's own, which no hold keeps behind the window's reading, and a row read
                // after them would put its date back in the box before the Tab.
                kztest::settleUntilQuiet();
                EXPECT_EQ(dateBoxes(w), inTheTable) << "the window's date boxes";
                // A record window shows its first row, as the clerk's "|<" brings it.
                if (auto* first = w->findChild<QPushButton*>(QStringLiteral("Btn_first1")); first && first->isEnabled()) {
                    kztest::click(first);
                    kztest::settle(2);
                }
                auto* field = kztest::find<QLineEdit>(w, box);
                EXPECT_TRUE(field && field->isVisible() && field->isEnabled()) << "no box to type into";
                if (field && field->isEnabled()) {
                    kztest::focus(field);
                    boxes().clear();
                    kztest::typeInto(field, QStringLiteral("31/02/2024"));
                    kztest::pressKey(field, Qt::Key_Tab);
                    kztest::settle(2);
                    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Data invalida")});
                    for (const kztest::RecordedBox& told : boxes().boxes()) {
                        EXPECT_EQ(told.title, QString::fromLatin1(row.title));
                        EXPECT_EQ(told.style, 0);
                    }
                    EXPECT_EQ(QApplication::focusWidget(), field) << "the focus left the box";
                }
                // Closed as the clerk closes it; a record window asks nothing that is not answered.
                if (w && w->isVisible()) press(w, Qt::Key_Escape);
                kztest::settle(2);
                if (auto* k = qobject_cast<kz::KzWindow*>(w.data()); k && k->isLoaded()) k->unload();
                kztest::settle(2);
                done = true;
            },
            name + QStringLiteral(" never shown"), 20000);
        open(name);
        for (int round = 0; round < 2000 && !done; ++round) kztest::settle(1);
        EXPECT_TRUE(done);
    }
}

}  // namespace
