// The collection bar code of the payment documents: the 44 digits, their check digits, the
// typeable line and the text of the bar-code font.
#include "invoices/collection_barcode.h"
#include "platform/report/i2of5.h"
#include "tests/harness/kztest.h"
#include "tests/harness/qt_print.h"

namespace {

kz::Date ymd(int y, int m, int d) { return *kz::Date::fromYmd(y, m, d); }
kz::Money money(const char* text) { return *kz::Money::fromText(QString::fromLatin1(text)); }

QString checkDigit10(const QString& block) {
    QString digit;
    PDIGITO10(block, digit);
    return digit;
}

QString fontText(const QString& digits) {
    QString text = QStringLiteral("kept?");
    PGERACODIGOBARRA(digits, text);
    return text;
}

// The banks' worked example, digit for digit, through every piece that touches it.
TEST(CollectionBarCode, WorkedExampleEndToEnd) {
    const QString code =
        collection::buildCode(money("125.95"), QStringLiteral("0123"), ymd(2014, 8, 20), QStringLiteral("8000012300"), 45);
    EXPECT_EQ(code, QStringLiteral("81730000001259501232014082080000123000000045"));

    QString general;
    PDIGITO1043(code.left(3) + code.mid(4), general);
    EXPECT_EQ(general, QStringLiteral("3"));

    EXPECT_EQ(collection::typeableBlocks(code),
              QStringList({"81730000001-2", "25950123201-3", "40820800001-3", "23000000045-8"}));

    QString expected = QStringLiteral("!");
    for (const char* c : {"t", "l", "#", "#", "#", "/", "^", "U", "/", "C", "$", "K", "u", "+", "#", "#", "/", "A", "#",
                          "#", "#", "P"})
        expected += QString::fromLatin1(c);
    expected += QLatin1Char('"');
    EXPECT_EQ(fontText(code), expected);
    // The report layer reads the same text back as the same 22 pairs.
    QString pairs;
    for (QChar c : fontText(code).mid(1, 22)) pairs += QStringLiteral("%1").arg(kzreport::i2of5::pairOf(c), 2, 10, QLatin1Char('0'));
    EXPECT_EQ(pairs, code);
}

// One digit at the last (odd, weight 2) position walks the sum through every remainder; the
// products 10 to 18 count as the sum of their digits.
TEST(CollectionBarCode, CheckDigitOfEveryRemainder) {
    struct Case { QString block; QString digit; };
    const Case cases[] = {
        {"00000000000", "0"},  // remainder 0 gives 0, never 10
        {"00000000001", "8"},  {"00000000002", "6"}, {"00000000003", "4"}, {"00000000004", "2"},
        {"00000000005", "9"},  // 2 x 5 = 10 counts 1
        {"00000000006", "7"},  {"00000000007", "5"}, {"00000000008", "3"},
        {"00000000009", "1"},  // 2 x 9 = 18 counts 9
        {"00000000010", "9"},  // an even position weighs 1
        {"0000000000A", "0"},  // a letter counts as 0
        {"5", "9"},            // positions past the end count as 0
        {"000000000005", "0"}, // a twelfth position is not read
    };
    for (const auto& c : cases) EXPECT_EQ(checkDigit10(c.block), c.digit) << c.block.toStdString();

    // The general check digit reads 43 positions: a 44th digit changes nothing.
    QString a, b;
    PDIGITO1043(QString(42, QLatin1Char('0')) + QLatin1Char('1'), a);
    PDIGITO1043(QString(42, QLatin1Char('0')) + QStringLiteral("17"), b);
    EXPECT_EQ(a, QStringLiteral("8"));
    EXPECT_EQ(b, a);
}

TEST(CollectionBarCode, FontTextOfPairs) {
    struct Case { QString digits; QString text; };
    const Case cases[] = {
        {"0123456789", "!$:Pf|\""},
        {"12345", "!/E\""},  // the odd last digit is dropped
        {"00919293949596979899", QString::fromUtf8("!#~ÄÅÇÉÑÖÜá\"")},
        {"  4512  ", "!P/\""},  // blanks around the digits are trimmed
        {"", "!\""},
        {"1a23", "!:\""},  // a pair that is not two digits draws nothing
    };
    for (const auto& c : cases) EXPECT_EQ(fontText(c.digits), c.text) << c.digits.toStdString();
}

// The fields in their places, and what a field longer than its width does: it is not cut, so the
// code grows past 44 digits instead of silently encoding another amount or agreement.
TEST(CollectionBarCode, FieldsAtTheirLimits) {
    struct Case { const char* amount; QString agreement; int32_t identifier; QString amountField; QString agreementField;
                  QString identifierField; int length; };
    const Case cases[] = {
        {"0", "0123", 0, "00000000000", "0123", "0000000", 44},
        {"12.5", "7", 45, "00000001250", "7000", "0000045", 44},       // "7" is completed on the right
        {"0.005", "", 9999999, "00000000001", "0000", "9999999", 44},  // half a centavo rounds up
        {"0.004", "12", 1, "00000000000", "1200", "0000001", 44},
        {"999999999.99", "1234", 1, "99999999999", "1234", "0000001", 44},
        {"100000000.00", "1234", 1, "10000000000", "1234", "0000001", 44},
        {"1000000000.00", "1234", 1, "100000000000", "1234", "0000001", 45},
        {"1.00", "1234", 10000000, "00000000100", "1234", "10000000", 45},
        {"1.00", "12345", 1, "00000000100", "12345", "0000001", 45},
    };
    for (const auto& c : cases) {
        const QString code = collection::buildCode(money(c.amount), c.agreement, ymd(2024, 2, 29),
                                                   QStringLiteral("8000000100"), c.identifier);
        SCOPED_TRACE(std::string(c.amount) + " / " + c.agreement.toStdString());
        ASSERT_EQ(code.size(), c.length);
        EXPECT_EQ(code.left(3), QStringLiteral("817"));
        QString body = code.mid(4);
        EXPECT_EQ(body.left(c.amountField.size()), c.amountField);
        body = body.mid(c.amountField.size());
        EXPECT_EQ(body.left(c.agreementField.size()), c.agreementField);
        body = body.mid(c.agreementField.size());
        EXPECT_EQ(body.left(8), QStringLiteral("20240229"));
        EXPECT_EQ(body.mid(8, 10), QStringLiteral("8000000100"));
        EXPECT_EQ(body.mid(18), c.identifierField);
        QString general;
        PDIGITO1043(code.left(3) + code.mid(4), general);
        EXPECT_EQ(code.mid(3, 1), general);
    }
}

// A code shorter than 44 characters still gives four blocks, each with its check digit.
TEST(CollectionBarCode, TypeableBlocksOfAShortCode) {
    EXPECT_EQ(collection::typeableBlocks(QStringLiteral("817")), QStringList({"817-7", "-0", "-0", "-0"}));
    EXPECT_EQ(collection::typeableBlocks(QStringLiteral("8173000000125")), QStringList({"81730000001-2", "25-1", "-0", "-0"}));
}

}  // namespace
