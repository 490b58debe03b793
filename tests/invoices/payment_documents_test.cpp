// Payment documents on the central database: numbers from the municipality's counter under its
// row lock, due dates, the amount in the bar code, the monthly closings, the counter's limit.
#include "invoices/collection_barcode.h"
#include "invoices/payment_document.h"
#include "registers/simples_flag_lookup.h"
#include "tests/invoices/invoice_fixture.h"
#include "tests/harness/qt_print.h"

#include <QElapsedTimer>
#include <chrono>
#include <future>
#include <libpq-fe.h>
#include <thread>

using namespace invoicetest;
using kztest::queryCount;
using kztest::queryValue;

namespace {

kz::Date ymd(int y, int m, int d) { return *kz::Date::fromYmd(y, m, d); }
kz::Money money(const char* text) { return *kz::Money::fromText(QString::fromLatin1(text)); }

QString makeDocument(const QString& kind, const char* tax, int16_t year = 2014, int16_t month = 8,
                     const QString& taxpayer = kTaxpayer, const QString& simples = QStringLiteral("NAO")) {
    QString number = QStringLiteral("unset");
    PDECPRC01(kPrf, taxpayer, year, month, money(tax), money("100.00"), money("5.0"), kind, number, kz::Money(),
              kz::Money(), kz::Money(), kz::Money(), simples);
    return number;
}

QString column(const QString& number, const char* col) {
    return queryValue(QStringLiteral("SELECT %1 FROM rectrn01 WHERE prf_cod = '%2' AND rec_doc = '%3'")
                          .arg(QString::fromLatin1(col), kPrf, number));
}

class PaymentDocuments : public InvoiceDb {
protected:
    void SetUp() override {
        InvoiceDb::SetUp();
        kztest::setNow(QDateTime(QDate(2014, 8, 14), QTime(10, 30)));
    }
};

// A stand-alone invoice's document: number, dates, amounts, flags and the bar code as stored.
TEST_F(PaymentDocuments, StandAloneDocumentAsStored) {
    Municipality m;
    m.fee = QStringLiteral("2.50");
    addMunicipality(m);
    const QString number = makeDocument(QStringLiteral("Avulso"), "10.00");
    EXPECT_EQ(number, QStringLiteral("8000012300"));
    EXPECT_EQ(queryValue("SELECT prf_guia FROM admtrn01"), QStringLiteral("123"));
    EXPECT_EQ(column(number, "rec_dte"), QStringLiteral("2014-08-14"));
    EXPECT_EQ(column(number, "rec_dtv"), QStringLiteral("2014-08-14"));
    EXPECT_EQ(column(number, "rec_dtvo"), QStringLiteral("2014-08-14"));
    EXPECT_EQ(column(number, "rec_avulso"), QStringLiteral("SIM"));
    EXPECT_EQ(column(number, "rec_vlr || ' ' || rec_fat || ' ' || rec_aliq || ' ' || rec_txe"),
              QStringLiteral("10.00 100.00 5.0 2.50"));
    EXPECT_EQ(column(number, "rec_carne || rec_canc || rec_dva || rec_cbr || rec_ss"), QStringLiteral("NAONAONAONAONAO"));
    EXPECT_EQ(column(number, "usr_cnpj || ' ' || rec_ano || '/' || rec_mes"), kTaxpayer + QStringLiteral(" 2014/8"));
    EXPECT_EQ(column(number, "rec_dtb || ' ' || rec_dtc || ' [' || rec_tpa || ']'"),
              QStringLiteral("0001-01-01 0001-01-01 [ ]"));
    // The amount to pay (tax + fee) in the bar code, which is the one the bar-code procedure builds.
    const QString ref = column(number, "rec_ref");
    EXPECT_EQ(ref.size(), 44);
    EXPECT_EQ(ref.mid(4, 11), QStringLiteral("00000001250"));
    EXPECT_EQ(ref, collection::buildCode(money("12.50"), "0123", ymd(2014, 8, 14), number, 45));
}

TEST_F(PaymentDocuments, KindsAndTheMonthlyClosings) {
    addMunicipality();
    struct Case { QString kind; QString standAlone; QString dueDate; int taxpayerClosings; int takerClosings; };
    const Case cases[] = {
        {"Avulso", "SIM", "2014-08-14", 0, 0},
        {"avulso", "SIM", "2014-08-14", 0, 0},          // any text but the monthly two is stand-alone
        {"CONTRIBUINTE", "SIM", "2014-08-14", 0, 0},    // case is significant
        {"Contribuinte  ", "NAO", "2014-09-20", 1, 0},  // trailing blanks are not
        {"Substituto", "NAO", "2014-09-20", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const QString number = makeDocument(c.kind, "10.00");
        EXPECT_EQ(column(number, "rec_avulso"), c.standAlone);
        EXPECT_EQ(column(number, "rec_dtv"), c.dueDate);
        EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn01"), c.taxpayerClosings);
        EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn01a"), c.takerClosings);
    }
    // The service taker's closing carries the code passed in out_cnpj.
    EXPECT_EQ(queryValue("SELECT out_cnpj || ' ' || enct_ano || '/' || enct_mes || ' ' || enct_vlr FROM dectrn01a"),
              kTaxpayer + QStringLiteral(" 2014/8 10.00"));
    // A second call for the same month replaces the value; it is not added.
    makeDocument(QStringLiteral("Contribuinte"), "33.40");
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn01"), 1);
    EXPECT_EQ(queryValue("SELECT enc_vlr FROM dectrn01"), QStringLiteral("33.40"));
}

// The due day of the month after the competence, clamped to the months' lengths.
TEST(PaymentDocumentDueDate, AcrossMonthEndsAndLeapYears) {
    struct Case { int16_t year, month, dueDay; kz::Date expected; };
    const Case cases[] = {
        {2014, 8, 20, ymd(2014, 9, 20)},
        {2014, 4, 31, ymd(2014, 5, 30)},   // April has no 31st: the 30th, moved a month
        {2014, 12, 20, ymd(2015, 1, 20)},  // across the year
        {2015, 1, 31, ymd(2015, 2, 28)},   // a month on from 31 January is the end of February
        {2016, 1, 31, ymd(2016, 2, 29)},
        {2015, 2, 29, ymd(2015, 3, 28)},   // 29 February of a common year is the 28th, not 1 March
        {2015, 2, 31, ymd(2015, 3, 28)},
        {2016, 2, 31, ymd(2016, 3, 29)},
        {2014, 8, 0, ymd(2014, 9, 20)},    // a due day of 0 or less counts as the 20th
        {2014, 8, -3, ymd(2014, 9, 20)},
        {2014, 8, 99, ymd(2014, 9, 30)},
        {14, 8, 5, ymd(2014, 9, 5)},       // a two-digit year as dates read it
        {2014, 13, 20, kz::Date()},        // no such month: no due date
        {2014, 0, 20, kz::Date()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDECPRC01::monthlyDueDate(c.year, c.month, c.dueDay), c.expected)
            << c.year << "/" << c.month << " day " << c.dueDay;
}

TEST_F(PaymentDocuments, NumbersAreTakenAlsoWithoutADocument) {
    addMunicipality();
    // A tax of zero or less writes no document, but its number is used up.
    EXPECT_EQ(makeDocument(QStringLiteral("Avulso"), "0"), QStringLiteral("8000012300"));
    EXPECT_EQ(makeDocument(QStringLiteral("Avulso"), "-1.00"), QStringLiteral("8000012400"));
    EXPECT_EQ(queryCount("SELECT count(*) FROM rectrn01"), 0);
    // Two items of one invoice: consecutive numbers, the same due date.
    const QString first = makeDocument(QStringLiteral("Avulso"), "1.00");
    const QString second = makeDocument(QStringLiteral("Avulso"), "2.00");
    EXPECT_EQ(first, QStringLiteral("8000012500"));
    EXPECT_EQ(second, QStringLiteral("8000012600"));
    EXPECT_EQ(column(first, "rec_dtv"), column(second, "rec_dtv"));
    EXPECT_EQ(queryValue("SELECT prf_guia FROM admtrn01"), QStringLiteral("126"));
}

// A municipality without a record: number 8000000000 every time, so the second call updates the
// first document; "0000" and 0000000 in the bar code.
TEST_F(PaymentDocuments, MunicipalityWithoutARecord) {
    EXPECT_EQ(makeDocument(QStringLiteral("Avulso"), "10.00"), QStringLiteral("8000000000"));
    const QString ref = column(QStringLiteral("8000000000"), "rec_ref");
    EXPECT_EQ(ref.mid(15, 4), QStringLiteral("0000"));
    EXPECT_EQ(ref.right(7), QStringLiteral("0000000"));
    kztest::exec("UPDATE rectrn01 SET rec_obs = 'kept', rec_canc = 'SIM'");
    EXPECT_EQ(makeDocument(QStringLiteral("Avulso"), "20.00", 2015, 3), QStringLiteral("8000000000"));
    EXPECT_EQ(queryCount("SELECT count(*) FROM rectrn01"), 1);
    // Amounts and flags are updated; the competence, code and remark keep their first values.
    EXPECT_EQ(column("8000000000", "rec_vlr || ' ' || rec_canc || ' ' || rec_ano || ' ' || rec_obs"),
              QStringLiteral("20.00 NAO 2014 kept"));
    EXPECT_EQ(column("8000000000", "rec_ref"), ref);
}

// At 9999999 no number of seven digits is left: nothing is written, the municipality's row is
// free again, and every later call is refused the same way with the same message.
TEST_F(PaymentDocuments, CounterAtItsLimitIsRefusedBeforeAnythingIsWritten) {
    Municipality m;
    m.counter = QStringLiteral("9999998");
    addMunicipality(m);
    EXPECT_EQ(makeDocument(QStringLiteral("Avulso"), "1.00"), QStringLiteral("8999999900"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString number = QStringLiteral("unset");
        try {
            PDECPRC01(kPrf, kTaxpayer, 2014, 8, money("1.00"), kz::Money(), kz::Money(), QStringLiteral("Contribuinte"),
                      number, kz::Money(), kz::Money(), kz::Money(), kz::Money(), QStringLiteral("NAO"));
            FAIL() << "the call must be refused";
        } catch (const kz::KzError& e) {
            EXPECT_EQ(e.number(), PDECPRC01::CounterExhausted);
            EXPECT_TRUE(e.description().contains(QStringLiteral("9999999"))) << e.description().toStdString();
        }
        EXPECT_EQ(number, QStringLiteral("unset"));
    }
    EXPECT_EQ(queryValue("SELECT prf_guia FROM admtrn01"), QStringLiteral("9999999"));
    EXPECT_EQ(queryCount("SELECT count(*) FROM rectrn01"), 1);
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn01"), 0);
    // Another workstation can take the row at once: the refusal left no lock behind.
    kztest::exec("BEGIN; SET LOCAL lock_timeout = '1s'; SELECT prf_guia FROM admtrn01 FOR UPDATE; COMMIT");
}

// Another workstation issuing a document holds the municipality's row: this one waits for its
// commit and then takes the next number, never the same one.
TEST_F(PaymentDocuments, CounterWaitsForAnotherWorkstation) {
    addMunicipality();
    makeDocument(QStringLiteral("Avulso"), "1.00");  // connects; counter 123
    std::promise<void> locked;
    auto lockedFuture = locked.get_future();
    std::thread other([&locked, db = kztest::freshDatabase()] {
        PGconn* c = PQconnectdb(QStringLiteral("dbname=%1").arg(db).toUtf8().constData());
        PQclear(PQexec(c, "BEGIN"));
        PQclear(PQexec(c, "SELECT prf_guia FROM admtrn01 FOR UPDATE"));
        PQclear(PQexec(c, "UPDATE admtrn01 SET prf_guia = prf_guia + 1"));
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PQclear(PQexec(c, "COMMIT"));
        PQfinish(c);
    });
    lockedFuture.wait();
    QElapsedTimer waited;
    waited.start();
    const QString number = makeDocument(QStringLiteral("Avulso"), "1.00");
    const qint64 ms = waited.elapsed();
    other.join();
    EXPECT_GE(ms, 300) << "the counter was read while another workstation held it";
    EXPECT_EQ(number, QStringLiteral("8000012500"));
    EXPECT_EQ(queryValue("SELECT prf_guia FROM admtrn01"), QStringLiteral("125"));
}

TEST_F(PaymentDocuments, SimplesFlagOfATaxpayer) {
    addTaxpayer(QStringLiteral("A"), QStringLiteral("Blank"));
    addTaxpayer(QStringLiteral("B"), QStringLiteral("Simples"), QStringLiteral("usr_ss = 'SIM'"));
    struct Case { QString taxpayer; QString passed; QString expected; };
    const Case cases[] = {
        {"A", "SIM", "NAO"},  // a blank flag is "NAO"
        {"B", "", "SIM"},
        {"Z", "SIM", "SIM"},  // no such taxpayer: the caller's value
        {"Z", "  ", "NAO"},   // ... or "NAO" when that was blank
    };
    for (const auto& c : cases) {
        QString flag = c.passed;
        PCADPRC34(kPrf, c.taxpayer, flag);
        EXPECT_EQ(flag, c.expected) << c.taxpayer.toStdString();
    }
}

}  // namespace
