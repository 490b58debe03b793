// The consistency reports of a month's typed documents on seeded rows, rendered to PDF from their
// preview and read back as text: header, lines in order with the joined names, total, page
// breaks around the total.
#include "declarations/consistency_reports.h"
#include "tests/declarations/typed_documents_fixture.h"
#include "tests/harness/preview_pages.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace typedtest;

namespace {

// Runs RDECRPT35 and RDECRPT36 on rows put into the test database and checks the text of the pages
// their preview yields. Each test hands a report call to pages(), which gives one string per
// printed page; lines() then counts matching lines and positions() shows their order. The clock is
// set before any report runs, so the printed date and time are known values. The tests differ in
// their rows: the fixed seed, a month without documents, and generated series that fill a page
// exactly.
class ConsistencyReports : public searchtest::SearchDb {
protected:
    void SetUp() override {
        SearchDb::SetUp();
        kztest::setNow(QDateTime(QDate(2041, 3, 5), QTime(14, 7, 9)));
        seedTypedDocuments();
    }
    void TearDown() override {
        kztest::closePreviews();
        SearchDb::TearDown();
    }
    // A test may call this once per case, so the previews of the previous report are closed first
    // and cannot mix with the pages of this one.
    QStringList pages(const std::function<void()>& report) {
        kztest::closePreviews();
        return kztest::previewPages(report, m_dir);
    }
    // Counts lines, not matches: a line that matches twice counts once. A pattern without ^ and $
    // may match any part of a line.
    static int lines(const QString& page, const QString& pattern) {
        return int(page.split('\n').filter(QRegularExpression(pattern)).size());
    }
    // Where each pattern first matches, in the order given: -1 for one that does not.
    static QVector<qsizetype> positions(const QString& page, const QStringList& patterns) {
        QVector<qsizetype> at;
        // Here the page is searched as one string, so the multiline option is needed for ^ and $
        // to match at each line; lines() splits the page first and needs none.
        for (const QString& p : patterns) at << page.indexOf(QRegularExpression(p, QRegularExpression::MultilineOption));
        return at;
    }

    QTemporaryDir m_dir;
};

TEST_F(ConsistencyReports, EachListsTheMonthsDocumentsInItsOrderWithTheJoinedNamesAndTheTotal) {
    // The row for the third case below: its contractor is missing from the takers' register, so
    // the header must print an empty name while the line still shows document 77 with 8.00.
    insert("dectrn03", {"prf_cod", q(kPrf), "out_cnpj", q("55.555.555/0001-55"), "cpt_ano", "2010", "cpt_mes", "3", "usr_cnpj",
                        q(kProvider), "tdf_cod", "1", "scu_num", q("77"), "scu_val", "8.00"});
    struct Case {
        const char* what;
        std::function<void()> report;
        QStringList header;  // patterns of the header, each once on the page
        QStringList lines;   // patterns of the lines, in the order they must come
        QString total;
        // Patterns that must match no line of the page, for rows the report has to leave out.
        QStringList never;
    };
    const Case cases[] = {
        {"invoices of a provider, by control number", [] { RDECRPT35(kPrf, kProvider, 2010, 3); },
         {"DECLARAÇÕES/CONSISTÊNCIA DE NOTAS DIGITADAS \\(PRESTADOR\\)", "CNPJ\\s+11\\.111\\.111/0001-11",
          "Razão Social\\s+ALFA SERVIÇOS LTDA\\s+Ano/Mês\\s+03\\s*/\\s*2010",
          "Controle\\s+NF\\s+Dt\\.Cadastro\\s+Dt\\.Emissão\\s+Valor\\s+Tomador dos Serviços", "RdecRpt35"},
         // A taker the register does not know prints no name, an invoice without a form row
         // number 0, an empty date nothing.
         {"^\\s*00000003\\s+000000\\s+21/03/2010\\s+27/02/2010\\s+250\\.50\\s*$",
          "^\\s*00000015\\s+000007\\s+20/03/2010\\s+01/03/2010\\s+100\\.00\\s+BETA TOMADORA\\s*$",
          "^\\s*00000120\\s+000000\\s+1,234,567\\.89\\s+BETA TOMADORA\\s*$"},
         "1,234,918\\.39",
         {"00000016", "00000017", "00000018"}},
        {"documents of a substitute, by provider, type and number", [] { RDECRPT36(kPrf, kSubstitute, 2010, 3); },
         {"DECLARAÇÕES/CONSISTÊNCIA DE NOTAS DIGITADAS \\(TOMADOR\\)", "CNPJ\\s+33\\.333\\.333/0001-33",
          "Razão Social\\s+GAMA SUBSTITUTA S/A\\s+Ano/Mês\\s+03\\s*/\\s*2010",
          "NF\\s+Dt\\.Cadastro\\s+Dt\\.Emissão\\s+Valor\\s+Prestador dos Serviços", "RdecRpt36"},
         {"^\\s*10\\s+250\\.50\\s+ALFA SERVIÇOS LTDA\\s*$", "^\\s*9\\s+25/03/2010\\s+02/03/2010\\s+100\\.00\\s+ALFA SERVIÇOS LTDA\\s*$",
          "^\\s*A1\\s+0\\.00\\s*$"},
         "350\\.50",
         {"DE OUTRA PREFEITURA", "^\\s*11\\s", "^\\s*12\\s", "^\\s*13\\s"}},
        {"a substitute the takers' register does not know", [] { RDECRPT36(kPrf, "55.555.555/0001-55", 2010, 3); },
         {"CNPJ\\s+55\\.555\\.555/0001-55", "Razão Social\\s+Ano/Mês"},
         {"^\\s*77\\s+8\\.00\\s+ALFA SERVIÇOS LTDA\\s*$"},
         "8\\.00",
         {}},
    };
    for (const Case& c : cases) {
        const QStringList p = pages(c.report);
        // An assertion that stops the test, because the checks below read p[0].
        ASSERT_EQ(p.size(), 1) << c.what;
        for (const QString& h : c.header) EXPECT_EQ(lines(p[0], h), 1) << c.what << ": " << h.toStdString();
        EXPECT_TRUE(p[0].contains(QRegularExpression("Hora\\s+14:07:09\\s+Data\\s+05/03/41"))) << c.what;  // the real date
        const QVector<qsizetype> at = positions(p[0], c.lines);
        // A pattern that is not found gives -1 and fails the first check; each later position must
        // be greater than the one before, which proves the order of the lines.
        for (int i = 0; i < at.size(); ++i) {
            EXPECT_GE(at[i], 0) << c.what << ": " << c.lines[i].toStdString();
            if (i > 0) {
                EXPECT_GT(at[i], at[i - 1]) << c.what << ": " << c.lines[i].toStdString();
            }
        }
        EXPECT_EQ(lines(p[0], "^\\s*Total\\s+" + c.total + "\\s*$"), 1) << c.what;
        // The total stands below the last expected line. at.last() needs a non-empty list, so each
        // case must name at least one line.
        EXPECT_GT(p[0].indexOf(QRegularExpression("^\\s*Total\\s", QRegularExpression::MultilineOption)), at.last()) << c.what;
        for (const QString& n : c.never) EXPECT_EQ(lines(p[0], n), 0) << c.what << ": " << n.toStdString();
    }
}

TEST_F(ConsistencyReports, AMonthWithoutDocumentsStillPrintsItsPageWithATotalOfZero) {
    // The two lambdas have different types, so both are wrapped in std::function to give the
    // braced list one element type.
    for (const auto& report : {std::function<void()>([] { RDECRPT35(kPrf, kProvider, 2010, 7); }),
                               std::function<void()>([] { RDECRPT36(kPrf, kSubstitute, 2010, 7); })}) {
        const QStringList p = pages(report);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(lines(p[0], "^\\s*Total\\s+0\\.00\\s*$"), 1);
        EXPECT_EQ(lines(p[0], "Ano/Mês\\s+07\\s*/\\s*2010"), 1);
        EXPECT_EQ(lines(p[0], "RdecRpt3[56]"), 1);
        // The amount must be followed by a blank or the line's end, so a CNPJ such as
        // 11.111.111/0001-11 does not match: after "1.11" comes another digit.
        EXPECT_EQ(lines(p[0], "\\d\\.\\d\\d(\\s|$)"), 1);  // no amount but the total's
    }
}

TEST_F(ConsistencyReports, SixtyThreeLinesFillAPageAndTheTotalNeedsRoomForTwo) {
    struct Case {
        int invoices;
        QVector<int> linesPerPage;
        int totalOnPage;  // 1-based
    };
    // With 61 lines the total still fits on page 1. With 62 or 63 it moves to a second page
    // without lines, and with 64 the last line goes there with it.
    const Case cases[] = {{61, {61}, 1}, {62, {62, 0}, 2}, {63, {63, 0}, 2}, {64, {63, 1}, 2}};
    int month = 0;
    for (const Case& c : cases) {
        // Rows of earlier cases stay in the table, so each case takes its own month of 2011 and
        // its report reads only its own invoices.
        ++month;
        // The series number becomes the control number and each invoice is worth 1, so the total
        // equals the count: 64 invoices give 64.00.
        kztest::exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, spu_val, out_cnpj) "
                                    "SELECT '%1', '%2', 2011, %3, g, 1, '%4' FROM generate_series(1, %5) g")
                         .arg(kPrf, kProvider)
                         .arg(month)
                         .arg(kTaker)
                         .arg(c.invoices));
        const QStringList p = pages([month] { RDECRPT35(kPrf, kProvider, 2011, int16_t(month)); });
        ASSERT_EQ(p.size(), c.linesPerPage.size()) << c.invoices;
        for (int i = 0; i < p.size(); ++i) {
            EXPECT_EQ(lines(p[i], "^\\s*\\d{8}\\s+\\d{6}\\s+1\\.00\\s+BETA TOMADORA"), c.linesPerPage[i]) << c.invoices << " page " << i + 1;
            // Every page has the whole header and its footer.
            EXPECT_EQ(lines(p[i], "Razão Social\\s+ALFA SERVIÇOS LTDA"), 1) << c.invoices << " page " << i + 1;
            EXPECT_EQ(lines(p[i], "Controle\\s+NF\\s+Dt\\.Cadastro"), 1) << c.invoices << " page " << i + 1;
            EXPECT_EQ(lines(p[i], "RdecRpt35"), 1) << c.invoices << " page " << i + 1;
            EXPECT_TRUE(p[i].contains(QRegularExpression(QStringLiteral("Pág\\.\\s+%1\\s").arg(i + 1)))) << c.invoices;
            // Checked on every page: the total appears once on its expected page and on no other.
            EXPECT_EQ(lines(p[i], QStringLiteral("^\\s*Total\\s+%1\\.00\\s*$").arg(c.invoices)), i + 1 == c.totalOnPage ? 1 : 0)
                << c.invoices << " page " << i + 1;
        }
    }
}

}  // namespace
