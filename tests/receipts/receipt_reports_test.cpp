// The receipt report in its five kinds, drawn into the preview and read back from PDF.
#include "receipts/receipt_report.h"
#include "tests/receipts/receipt_fixture.h"

#include <QRegularExpression>
#include <algorithm>

using kztest::exec;
using namespace receipttest;

namespace {

// Prints each kind of receipt from seeded rows and checks the text that comes back from the
// preview. Every check follows the same path: insert the receipt, call its report function, take
// the pages with previewPages, which also closes the preview, and compare the lines after their
// blanks are collapsed. The second test covers the two gaps in the data, a receipt that does not
// exist and a taxpayer without a register row.
class Reports : public ReceiptTest {
protected:
    // A line that begins with the text (the inscription shares its line with the taxpayer's code).
    static bool hasLineStarting(const QStringList& lines, const QString& text) {
        // A prefix is enough here because a whole-line comparison would fail wherever another
        // label is printed to the right on the same line.
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(text); });
    }
};

TEST_F(Reports, EachKindPrintsItsTitleItsOwnRowsTheWrappedSentenceAndTheDateInWords) {
    // The five numbers 801 to 805 share the digits 80, which occur in no other value seeded for
    // these pages, so a single search for "80" can show that no receipt number was printed.
    exec(QStringLiteral("INSERT INTO dectrn08 (prf_cod, usr_cnpj, den_num, den_dat, den_nf1, den_nf2) "
                        "VALUES ('%1', '%2', 801, '2041-03-01', 123, 9876)").arg(kPrf, kUsr));
    exec(QStringLiteral("INSERT INTO dectrn10 (prf_cod, usr_cnpj, den2_num, den2_dat, den2_ano, den2_mes) "
                        "VALUES ('%1', '%2', 802, '2041-03-01', 2040, 3)").arg(kPrf, kUsr));
    // The doubled backslash reaches the database as \n inside an E'' string and is stored as a
    // line break, so the two documents are expected on two printed lines.
    exec(QStringLiteral("INSERT INTO dectrn11 (prf_cod, usr_cnpj, ced_num, ced_dat, ced_des) "
                        "VALUES ('%1', '%2', 803, '2041-03-01', E'Contrato social\\nAlvará de 2040')").arg(kPrf, kUsr));
    exec(QStringLiteral("INSERT INTO dectrn12 (prf_cod, usr_cnpj, den3_ano, den3_mes, den3_num, den3_dat) "
                        "VALUES ('%1', '%2', 2041, 2, 804, '2041-03-01')").arg(kPrf, kUsr));
    exec(QStringLiteral("INSERT INTO dectrn13 (prf_cod, usr_cnpj, den4_num, den4_dat) "
                        "VALUES ('%1', '%2', 805, '2041-03-01')").arg(kPrf, kUsr));
    struct Case {
        const char* report;
        std::function<void()> print;
        QString title;
        QStringList sentence;  // its two lines
        QStringList own;       // lines of the kind's own data
    };
    // The expected lines also fix the formats: invoice 123 is printed with six digits as 000123,
    // and month 3 of 2040 as "03 / 2040". The reference month differs from the month of den2_dat,
    // 2041-03-01, in its year, so the two cannot be confused.
    const Case cases[] = {
        {"RDECRPT10", [] { RDECRPT10(kPrf, kUsr, 801); }, "COMPROVANTE DE ENTREGA DE DECLARAÇÃO",
         {"Declaramos que o contribuinte acima citado entregou as notas fiscais da", "sequência informada acima."},
         {"Inscrição Municipal..: 123456", "Nf.Inicial...........: 000123", "Nf.Final.............: 009876"}},
        {"RDECRPT14", [] { RDECRPT14(kPrf, kUsr, 802); }, "COMPROVANTE DE ENTREGA DE DECLARAÇÃO DE FINANCEIRAS",
         {"Declaramos que o contribuinte acima citado entregou a declaração de serviços",
          "prestados deste mês de referência."},
         {"Inscr.Mun............: 123456", "Mês Referência.......: 03 / 2040"}},
        {"RDECRPT16", [] { RDECRPT16(kPrf, kUsr, 803); }, "COMPROVANTE DE ENTREGA DE DOCUMENTOS",
         {"Declaramos que o contribuinte acima citado entregou nesta data os documentos",
          "abaixo relacionados conforme solicitado."},
         {"Inscr.Mun............: 123456", "Contrato social", "Alvará de 2040"}},
        {"RDECRPT21", [] { RDECRPT21(kPrf, kUsr, 804); }, "COMPROVANTE DE ENTREGA DE DECLARAÇÃO DE TOMADORES",
         {"Declaramos que o TOMADOR acima citado entregou as notas fiscais deste mês de",
          "referência."},
         {"Inscrição Municipal..: 123456", "Mês Referência.......: 02 / 2041"}},
        {"RDECRPT22", [] { RDECRPT22(kPrf, kUsr, 805); }, "COMPROVANTE DE DEVOLUÇÃO DE FORMULÁRIOS VENCIDOS",
         {"Declaramos que o CONTRIBUINTE acima citado devolveu os formulários vencidos e",
          "não utilizados até presente data."},
         {"Inscrição Municipal..: 123456"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        c.print();
        // Taking the pages closes the preview, so the next kind starts without the pages of this
        // one.
        const QStringList pages = previewPages();
        ASSERT_EQ(pages.size(), 1);
        const QStringList l = lines(pages[0]);
        EXPECT_TRUE(l.contains(c.title)) << pages[0].toStdString();
        EXPECT_TRUE(l.contains("Nome.................: PADARIA CENTRAL LTDA"));
        EXPECT_TRUE(l.contains("Município............: VALE VERDE MG"));
        for (const QString& own : c.own) EXPECT_TRUE(hasLineStarting(l, own)) << own.toStdString();
        // indexOf gives -1 when the first half of the sentence is missing. The assertion stops
        // there, since first + 1 would otherwise be 0 and compare the top line of the page.
        const int first = int(l.indexOf(c.sentence[0]));
        ASSERT_GE(first, 0) << pages[0].toStdString();
        // value() yields an empty string past the end of the list, so a sentence cut off at its
        // first line fails the comparison instead of reading out of range.
        EXPECT_EQ(l.value(first + 1), c.sentence[1]);
        // The date of printing in words, in 2041 too; the receipt number is printed nowhere.
        EXPECT_TRUE(l.contains("Vale Verde, 5 de Março de 2041")) << pages[0].toStdString();
        EXPECT_TRUE(l.contains("Assinatura do Declarante"));
        EXPECT_FALSE(pages[0].contains("80"));  // receipts 801 to 805
    }
}

TEST_F(Reports, AReceiptThatIsNotThereDrawsNothingAndOneWithoutARegisteredTaxpayerStillPrints) {
    RDECRPT10(kPrf, kUsr, 99);
    const QStringList none = previewPages();
    // Accepts both outcomes, no preview at all or pages without any text.
    for (const QString& page : none) EXPECT_TRUE(page.trimmed().isEmpty());
    EXPECT_TRUE(kztest::boxes().texts().isEmpty());

    // kOther has no row in cadtrn04, so the name, inscription and city have nothing to come from.
    exec(QStringLiteral("INSERT INTO dectrn13 (prf_cod, usr_cnpj, den4_num) VALUES ('%1', '%2', 7)").arg(kPrf, kOther));
    RDECRPT22(kPrf, kOther, 7);
    const QStringList pages = previewPages();
    ASSERT_EQ(pages.size(), 1);
    const QStringList l = lines(pages[0]);
    // With no city to print, the date line begins at its comma.
    EXPECT_TRUE(l.contains(", 5 de Março de 2041")) << pages[0].toStdString();
    // Searches the raw page because \s+ has to span the blanks between the empty inscription and
    // the code. The code is escaped since its dots would otherwise match any character.
    EXPECT_TRUE(pages[0].contains(QRegularExpression("Inscrição Municipal\\.\\.:\\s+CNPJ/CPF: " + QRegularExpression::escape(kOther))))
        << pages[0].toStdString();
}

}  // namespace
