// The list reports of service takers, activity codes and postal codes, rendered to PDF from their
// preview and read back as text.
#include "registers/register_list_reports.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/reports/kz_rpreview.h"
#include "runtime/reports/kz_rview.h"
#include "tests/harness/pdf.h"
#include "tests/harness/preview_pages.h"
#include "tests/registers/registers_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using kztest::exec;
using namespace regtest;

namespace {


// The clock is pinned before any report runs, so the header's date and time can be compared as
// fixed text.
class Reports : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        kztest::setNow(QDateTime(QDate(2041, 3, 5), QTime(14, 7, 9)));
    }
    void TearDown() override {
        // The base teardown unloads record windows and no other kind, so the previews are closed
        // first, before it checks the open-object counter and ends the database library.
        kztest::closePreviews();
        RegisterTest::TearDown();
    }
    // The report's pages as text, one entry a page; none when no preview opened.
    QStringList pages(const std::function<void()>& report) {
        return kztest::previewPages(report, m_dir);
    }
    // Counts the lines in which the pattern matches anywhere, so a pattern that must begin a line
    // carries its own ^. A line with two matches counts once.
    static int lines(const QString& page, const QString& pattern) {
        return int(page.split('\n').filter(QRegularExpression(pattern)).size());
    }

    QTemporaryDir m_dir;
};

TEST_F(Reports, PostalCodesFillSixtyFiveLinesAPageUnderTheStandardHeader) {
    addCity(123, "Vale Verde", "MG");
    // Codes 1 to 65 and the code 0 below make 66 rows: in code order 0 to 64 fill the first page
    // and 65 falls alone on the second.
    exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd) SELECT g, 123, 31 FROM generate_series(1, 65) g");
    exec("INSERT INTO cadtrn01 (cep_cod, cid_cod, cep_ddd) VALUES (0, 999, 0)");  // a city not registered
    const QStringList p = pages([] { RCADRPT05(); });
    ASSERT_EQ(p.size(), 2);
    for (const QString& page : p) {
        EXPECT_TRUE(page.contains("CADASTROS/CEP"));
        EXPECT_TRUE(page.contains("05/03/41"));  // the real date, in 2041 too
        EXPECT_TRUE(page.contains("14:07:09"));
        EXPECT_EQ(lines(page, "CEP\\s+Cidade\\s+UF\\s+Código\\s+DDD"), 1);
        EXPECT_TRUE(page.contains("RcadRpt05"));
    }
    EXPECT_EQ(lines(p[0], "^\\s*\\d{5}-\\d{3}\\s"), 65);
    EXPECT_EQ(lines(p[1], "^\\s*\\d{5}-\\d{3}\\s"), 1);
    // In postal-code order: the code without a registered city comes first, listed all the same.
    EXPECT_EQ(lines(p[0], "^\\s*00000-000\\s+000999\\s+0\\s*$"), 1);
    // The city stored as "Vale Verde" prints in capitals, code 1 prints as 00000-001 and city 123
    // is padded to six digits.
    EXPECT_EQ(lines(p[0], "^\\s*00000-001\\s+VALE VERDE\\s+MG\\s+000123\\s+31"), 1);
    EXPECT_EQ(lines(p[1], "^\\s*00000-065\\s+VALE VERDE"), 1);
    EXPECT_TRUE(QRegularExpression("Pág\\.\\s+2").match(p[1]).hasMatch());
}

TEST_F(Reports, AnEmptyListOpensNoPreview) {
    EXPECT_TRUE(pages([] { RCADRPT05(); }).isEmpty());
    // The braces matter: RCADRPT04(kPrf); would declare a local variable named kPrf instead of
    // passing kPrf to the report.
    EXPECT_TRUE(pages([] { RCADRPT04{kPrf}; }).isEmpty());
    EXPECT_EQ(KZRView::IsAlive(), 0);
}

TEST_F(Reports, ActivityCodesOfTheMunicipalityInCodeOrder) {
    // 620 is inserted before 12, so the order checked below cannot come from the insertion. The
    // third row belongs to another municipality and must stay out.
    exec(QStringLiteral("INSERT INTO cadtrn06 VALUES ('%1', 620, 'desenvolvimento de programas', 'SIM'), "
                        "('%1', 12, 'CONSULTORIA', 'NAO'), ('98.765.432/0001-98', 5, 'DE OUTRA PREFEITURA', 'NAO')")
                 .arg(kPrf));
    const QStringList p = pages([] { RCADRPT04{kPrf}; });
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains("CADASTROS/CNAE"));
    EXPECT_EQ(lines(p[0], "Código\\s+Descrição"), 1);
    // indexOf gives -1 when nothing matches, so a >= 0 and b > a together prove that both rows are
    // present and in order.
    const int a = int(p[0].indexOf(QRegularExpression("0000012\\s+CONSULTORIA")));
    const int b = int(p[0].indexOf(QRegularExpression("0000620\\s+DESENVOLVIMENTO DE PROGRAMAS")));
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_FALSE(p[0].contains("DE OUTRA PREFEITURA"));
    EXPECT_TRUE(p[0].contains("RcadRpt04"));
}

TEST_F(Reports, ServiceTakersByNameWithTheRegistrationAsStored) {
    // The names go in against their alphabetical order. The name prints in capitals, while the
    // registration im-42a must keep its small letters.
    exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial, out_inscr) VALUES "
                        "('%1', '529.982.247-25', 'zélia souza', 'im-42a'), ('%1', '11.222.333/0001-81', 'ACME LTDA', '')")
                 .arg(kPrf));
    const QStringList p = pages([] { RCADRPT02{kPrf}; });
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(lines(p[0], "R\\.Social/Nome\\s+CNPJ/CPF\\s+Inscr\\.Mun\\."), 1);
    const int a = int(p[0].indexOf("ACME LTDA")), b = int(p[0].indexOf("ZÉLIA SOUZA"));
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(lines(p[0], "ZÉLIA SOUZA\\s+529\\.982\\.247-25\\s+im-42a"), 1);
}

TEST_F(Reports, ThePostalCodeListIsReachedByName) {
    exec("INSERT INTO cadtrn01 (cep_cod) VALUES (1)");
    // One row without a city is enough for a page, and no message box may appear on the way.
    const QStringList p = pages([] { KZ_DISP_MOD::CallObjectByName("RCADRPT05"); });
    EXPECT_EQ(p.size(), 1);
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());
}

}  // namespace
