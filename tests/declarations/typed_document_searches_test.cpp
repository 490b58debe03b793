// The searches of a month's typed documents over the real schema: what each lists at once, in
// which order and with which totals; what each hands back; "Imprimir" beside the list; the call
// by name.
#include "declarations/typed_document_searches.h"
#include "declarations/typed_search_targets.h"
#include "tests/declarations/typed_documents_fixture.h"
#include "tests/harness/preview_pages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace typedtest;
using kztest::control;
using kztest::press;

namespace {

// Shared ground for the search tests. Each test goes through open(), which shows one list, lets a
// callback check and close it while it is up, and returns the values the call left in its
// by-reference arguments.
class TypedDocumentSearches : public searchtest::SearchDb {
protected:
    void SetUp() override {
        SearchDb::SetUp();
        // The clock decides how far the year list reaches. With 2026 set here, 2010 is a listed
        // year and 2031 is not, and the later-year test depends on both.
        kztest::setNow(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
        // The expected columns and totals for March 2010 and the empty May 2010 rest on these
        // rows, so a change to the seed has to be followed in the tables below.
        seedTypedDocuments();
    }
    void TearDown() override {
        // Previews left open by the print test are closed before the base class takes down what
        // they were opened on.
        kztest::closePreviews();
        SearchDb::TearDown();
    }

    // Opens the list of that name on a competence, runs act once it is up, and gives back what
    // a document search handed back (usr_cnpj, tdf_cod, number) from the caller's values.
    static QVariantList open(const QString& name, const QString& cnpj, int16_t year, int16_t month,
                             std::function<void(kz::ListWindow&)> act) {
        // Registered before the list is opened, because the KZObjDsp call below comes back only
        // after the list has closed. For that reason act must end by closing the list, by a
        // button, a key or a double click.
        kztest::whenListShown(name, std::move(act));
        // Marker values that differ from both a seeded key and the empty key. A result of
        // "caller's", 9, "N0" therefore means the arguments were left alone, while "", 0, "" means
        // they were overwritten with nothing.
        QString provider = "caller's", number = "N0";
        int16_t type = 9;
        // The two invoice searches take no by-reference arguments, so for them the markers come
        // back unchanged. A name that matches none of the three tests falls through to WDECWKP09B.
        if (name == "WDECWKP09") WDECWKP09::KZObjDsp(kPrf, cnpj, year, month);
        else if (name == "WDECWKP11") WDECWKP11::KZObjDsp(kPrf, cnpj, year, month);
        else if (name == "WDECWKP09A") WDECWKP09A::KZObjDsp(kPrf, cnpj, year, month, provider, type, number);
        else WDECWKP09B::KZObjDsp(kPrf, cnpj, year, month, provider, type, number);
        EXPECT_FALSE(kz::WorkPanel::IsShown(name)) << name.toStdString();
        // The type is widened to int so that it compares equal to the plain integer literals in
        // the expected lists.
        return {provider, int(type), number};
    }
    static QString labelText(kz::ListWindow& w, const char* label) { return control<QLabel>(w, label)->text(); }
    // Gives the cells column by column, so result[c][r] is line r of column c. The expected tables
    // are written the same way, and a line is read downwards through them.
    static QVector<QStringList> grid(kz::ListWindow& w) {
        QVector<QStringList> columns;
        for (int c = 0; c < w.grid()->Cols(); ++c) columns << kztest::gridColumn(w, c);
        return columns;
    }
};

TEST_F(TypedDocumentSearches, EachListsTheCallersMonthAtOnceWithItsTotalsAndTheSameAfterAReload) {
    // One row of the table per search. An empty totals list means that no total label is checked
    // for that search.
    struct Case {
        const char* name;
        QString cnpj;
        const char* caption;
        const char* program;
        const char* codeBox;
        QStringList captions;
        QVector<QStringList> columns;
        QList<std::pair<const char*, QString>> totals;
    };
    // WDECWKP11 reuses the first five of these and has its own sixth heading.
    const QStringList invoiceCaptions{"N/Controle", "N/Nota Fiscal", "Dia", "Valor Doc.", "Razão Social", "CNPJ"};
    const QStringList documentCaptions{"N/Documento", "Dia", "Valor Doc.", "Razão Social", "CNPJ/CPF", "td"};
    // Both document searches must list these same lines. Read downwards, the first is number 10,
    // day 3, 250.50, type 1. The values 250.50, 100.00 and 0.00 give the 350.50 expected in
    // Totalnf.
    const QVector<QStringList> documents{{"10", "9", "a1"},
                                         {"3", "2", "4"},
                                         {"250.50", "100.00", "0.00"},
                                         {"alfa serviços ltda", "alfa serviços ltda", ""},
                                         {kProvider, kProvider, kOtherProvider},
                                         {"1", "1", "2"}};
    // Totals are compared as the label shows them, padded on the left to twelve characters and
    // without thousands separators, unlike the grid. For WDECWKP09, 1234567.89 + 100.00 + 250.50
    // gives "  1234918.39".
    const Case cases[] = {
        // From the highest control number down; the taker's name upper-cased, blank when the
        // register does not know it; the number 0 without a form row.
        {"WDECWKP09", kProvider, "Declaração/Pesquisa de Nf Digitadas - Contribuinte", "WdecWkp09", "edtKZA190",
         invoiceCaptions,
         {{"00000120", "00000015", "00000003"},
          {"000000", "000007", "000000"},
          {"28", "5", "12"},
          {"1,234,567.89", "100.00", "250.50"},
          {"BETA TOMADORA", "BETA TOMADORA", ""},
          {kTaker, kTaker, kUnregistered}},
         {{"Totalnf", "  1234918.39"}}},
        // From the lowest up; every line with the taxpayer's own name and code.
        {"WDECWKP11", kProvider, "Declaração/Pesquisa NF Conjugadas", "WdecWkp11", "edtKZA190",
         QStringList(invoiceCaptions.mid(0, 5)) << "CNPJ/CPF",
         {{"00000003", "00000015", "00000120"},
          {"000000", "000044", "000000"},
          {"6", "5", "7"},
          {"20.00", "10.00", "30.00"},
          {"ALFA SERVIÇOS LTDA", "ALFA SERVIÇOS LTDA", "ALFA SERVIÇOS LTDA"},
          {kProvider, kProvider, kProvider}},
         {}},
        // By provider, type and number as text ("10" before "9"); a provider the register does
        // not know has a blank name.
        {"WDECWKP09A", kSubstitute, "Declaração/Pesquisa de Nf Digitadas - Substituto", "WdecWkp09a", "edtKZA252",
         documentCaptions, documents, {{"Totaliss", "       17.50"}, {"Totalnf", "      350.50"}}},
        {"WDECWKP09B", kSubstitute, "Declaração/Pesquisa de Nf Digitadas - Não Substitutos", "WdecWkp09b", "edtKZA252",
         documentCaptions, documents, {{"Totalnf", "      350.50"}}},
    };
    for (const Case& c : cases) {
        const QVariantList got = open(c.name, c.cnpj, 2010, 3, [&](kz::ListWindow& w) {
            EXPECT_EQ(w.windowTitle(), c.caption) << c.name;
            EXPECT_EQ(labelText(w, "Pgm"), c.program) << c.name;
            // The caller's taxpayer and competence, locked.
            auto* code = control<QLineEdit>(w, c.codeBox);
            EXPECT_EQ(code->text(), c.cnpj.toUpper()) << c.name;
            EXPECT_TRUE(code->isReadOnly()) << c.name;
            EXPECT_EQ(control<QComboBox>(w, "cmbKZA342")->currentText(), "2010") << c.name;
            EXPECT_EQ(control<QComboBox>(w, "cmbKZA343")->currentText(), "03") << c.name;
            EXPECT_EQ(kztest::gridCaptions(w), c.captions) << c.name;
            // Pass 0 checks what is listed on opening and pass 1 what is there after F5. A total
            // that kept adding over a reload would read 2469836.78 instead of 1234918.39 on the
            // second pass. The F5 that ends pass 1 is not checked.
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_EQ(grid(w), c.columns) << c.name << " pass " << pass;
                for (const auto& [label, text] : c.totals) EXPECT_EQ(labelText(w, label), text) << c.name << " " << label;
                kztest::focus(w.grid());
                kztest::pressKey(w.grid(), Qt::Key_F5);
            }
            press(w, "Btn_cancel");
        });
        // Closed without a choice: the document searches hand back "", 0, "".
        if (c.captions == documentCaptions) {
            // Cancelling does not keep the caller's values: the markers "caller's", 9, "N0" are
            // replaced by the empty key.
            EXPECT_EQ(got, (QVariantList{"", 0, ""})) << c.name;
        }
    }
}

TEST_F(TypedDocumentSearches, TheDocumentSearchesHandBackTheChosenLinesKeyAndTheInvoiceSearchesOnlyClose) {
    // Centre of the first cell of line r, counted from 0, in the coordinates of the grid's
    // viewport. The mouse events must be sent to the viewport for the point to fall on that line.
    const auto row = [](kz::ListWindow& w, int r) { return w.grid()->visualRect(w.grid()->gridModel()->index(r, 0)).center(); };
    struct Case {
        const char* name;
        QString cnpj;
        int16_t month;
        std::function<void(kz::ListWindow&)> act;
        QVariantList expected;
    };
    const Case cases[] = {
        {"WDECWKP09A", kSubstitute, 3,
         [&](kz::ListWindow& w) {
             // A double click is a press (which moves to the line) and then the double click.
             QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, row(w, 1));
             QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, row(w, 1));
         },
         {kProvider, 1, "9"}},
        {"WDECWKP09B", kSubstitute, 3,
         [](kz::ListWindow& w) {
             w.grid()->SetCurrentCell(2, 3);
             kztest::focus(w.grid());
             kztest::pressKey(w.grid(), Qt::Key_Return);
         },
         {kOtherProvider, 2, "a1"}},
        // An empty month: nothing listed, no totals, and "Confirmar" hands back the empty key.
        {"WDECWKP09A", kSubstitute, 5,
         [](kz::ListWindow& w) {
             // With no line to choose, "Confirmar" still closes the list, and the markers must be
             // replaced by the empty key, not kept.
             EXPECT_EQ(w.grid()->Rows(), 0);
             EXPECT_EQ(labelText(w, "Totaliss"), "-0-");
             EXPECT_EQ(labelText(w, "Totalnf"), "-0-");
             press(w, "Btn_enter");
         },
         {"", 0, ""}},
        {"WDECWKP09", kProvider, 3, [](kz::ListWindow& w) { press(w, "Btn_enter"); }, {"caller's", 9, "N0"}},
        {"WDECWKP11", kProvider, 3, [&](kz::ListWindow& w) { QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, row(w, 0)); },
         {"caller's", 9, "N0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(open(c.name, c.cnpj, 2010, c.month, c.act), c.expected) << c.name << " " << c.month;
}

TEST_F(TypedDocumentSearches, AnotherShowingStartsWithoutTheLastMonthsTotalsAndALaterYearIsListedWithABlankYear) {
    open("WDECWKP09", kProvider, 2010, 3, [](kz::ListWindow& w) {
        EXPECT_EQ(labelText(w, "Totalnf"), "  1234918.39");
        press(w, "Btn_cancel");
    });
    // The same search is shown again on an empty month, so a total left over from the first
    // showing would still read 1234918.39 here.
    open("WDECWKP09", kProvider, 2010, 5, [](kz::ListWindow& w) {
        EXPECT_EQ(w.grid()->Rows(), 0);
        EXPECT_EQ(labelText(w, "Totalnf"), "-0-");
        press(w, "Btn_cancel");
    });
    // The year list runs up to the clock's year: a competence after it is listed all the same.
    invoice({kPrf, kProvider, 2031, 1, 1, 2, "7.00", kTaker});
    open("WDECWKP09", kProvider, 2031, 1, [](kz::ListWindow& w) {
        // 2031 lies beyond the clock's 2026, so the box has no entry to show. The line and total
        // checked below prove that the search used the year it was passed, not the box's text.
        EXPECT_EQ(control<QComboBox>(w, "cmbKZA342")->currentText(), "");
        EXPECT_EQ(control<QComboBox>(w, "cmbKZA343")->currentText(), "01");
        EXPECT_EQ(kztest::gridColumn(w, 0), QStringList{"00000001"});
        EXPECT_EQ(labelText(w, "Totalnf"), "        7.00");
        press(w, "Btn_cancel");
    });
}

TEST_F(TypedDocumentSearches, ImprimirOpensTheMonthsReportAndTheListStaysAsItWas) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString cnpj;
        int16_t month;
        const char* button;
        const char* program;
        int lines;
        QVariantList expected;  // chosen after the print: the line that was current
    };
    const Case cases[] = {
        {"WDECWKP09", kProvider, 3, "kzBtn23", "RdecRpt35", 3, {"caller's", 9, "N0"}},
        {"WDECWKP09A", kSubstitute, 3, "Btn_enter1", "RdecRpt36", 3, {kProvider, 1, "9"}},
        {"WDECWKP09", kProvider, 5, "kzBtn23", "RdecRpt35", 0, {"caller's", 9, "N0"}},  // an empty month prints all the same
    };
    for (const Case& c : cases) {
        const QVariantList got = open(c.name, c.cnpj, 2010, c.month, [&](kz::ListWindow& w) {
            // Moves off the first line, so that a print which put the cursor back to the top would
            // be noticed afterwards. An empty list has no line to move to.
            if (c.lines > 0) w.grid()->SetCurrentCell(1, 0);
            const QVector<QStringList> before = grid(w);
            // The button is pressed inside the callback while the list is still open. What the
            // grid held was saved just before, for comparison after the print.
            const QStringList pages = kztest::previewPages([&] { press(w, c.button); }, dir);
            EXPECT_EQ(pages.size(), 1) << c.name;
            const QString page = pages.value(0);
            EXPECT_TRUE(page.contains(c.program)) << c.name;
            // The leading 0 in the pattern is fixed text, so month 3 is looked for as "03". This
            // fits only months below 10.
            EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Ano/Mês\\s+0%1\\s*/\\s*2010").arg(c.month)))) << c.name;
            EXPECT_TRUE(kz::WorkPanel::IsShown(c.name)) << c.name;
            EXPECT_EQ(grid(w), before) << c.name;
            if (c.lines > 0) {
                EXPECT_EQ(w.grid()->Row(), 1) << c.name;
            }
            press(w, "Btn_enter");
        });
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(TypedDocumentSearches, EachIsReachedByItsName) {
    for (const char* name : {"WDECWKP09", "WDECWKP11"}) {
        // Set only inside the callback, so it stays false if the list never appears or does not
        // hold the three lines of March 2010. The check after the call covers both cases.
        bool shown = false;
        kztest::whenListShown(name, [&](kz::ListWindow& w) {
            shown = w.grid()->Rows() == 3;
            press(w, "Btn_cancel");
        });
        EXPECT_TRUE(typedsearches::CallByName<typedsearches::InvoiceSearch>(name, kPrf, kProvider, int16_t(2010), int16_t(3))) << name;
        EXPECT_TRUE(shown) << name;
    }
    for (const char* name : {"WDECWKP09A", "WDECWKP09B"}) {
        // These start empty and must be filled through the call by name, which shows that the
        // references reach the search itself. The first line gives type 1, number "10".
        QString provider, number;
        int16_t type = 0;
        kztest::whenListShown(name, [](kz::ListWindow& w) {
            w.grid()->SetCurrentCell(0, 0);
            press(w, "Btn_enter");
        });
        EXPECT_TRUE(typedsearches::CallByName<typedsearches::DocumentSearch>(name, kPrf, kSubstitute, int16_t(2010), int16_t(3), provider,
                                                                 type, number))
            << name;
        EXPECT_EQ((QVariantList{provider, int(type), number}), (QVariantList{kProvider, 1, "10"})) << name;
    }
}

}  // namespace
