// The form reservation: which form is taken, the taxpayer's next invoice number, the three rows
// it writes, what it leaves alone, and two programs reserving at the same time.
#include "invoices/form_reservation.h"
#include "runtime/core/kz_error.h"
#include "tests/menu/menu_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <map>
#include <memory>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using menutest::kPrf;
using menutest::kPrf2;

namespace {

const QString kUsr = QStringLiteral("11.222.333/0001-81");
const QString kOther = QStringLiteral("529.982.247-25");

void addForm(const QString& prf, int number, const char* used, const char* cancelled, int type = 1) {
    exec(QStringLiteral("INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) VALUES ('%1', %2, %3, '%4', '%5')")
             .arg(prf)
             .arg(number)
             .arg(type)
             .arg(QString::fromLatin1(used), QString::fromLatin1(cancelled)));
}

void addReleased(const QString& usr, int ctr, int nf) {
    exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, cfc_nf, cfc_imp) VALUES ('%1', '%2', %3, %4, 'NAO')")
             .arg(kPrf, usr)
             .arg(ctr)
             .arg(nf));
}

struct Reserved {
    int32_t form = -1;
    int16_t found = -1;
};
Reserved reserve(const QString& usr = kUsr, int16_t year = 2026, int16_t month = 3) {
    Reserved r;
    PDECPRC25(kPrf, usr, year, month, r.form, r.found);
    return r;
}

class FormReservation : public menutest::MenuDb {
protected:
    void SetUp() override {
        MenuDb::SetUp();
        kztest::setNow(QDateTime(QDate(2026, 3, 17), QTime(9, 30)));
    }
};

TEST_F(FormReservation, TakesTheLowestFormNeitherUsedNorCancelledAndWritesItsThreeRows) {
    addForm(kPrf, 4, "SIM", "NAO");
    addForm(kPrf, 5, "NAO", "SIM");
    addForm(kPrf, 6, "NAO", "NAO", 2);
    addForm(kPrf, 7, "NAO", "NAO");
    addForm(kPrf, 3, "", "NAO");     // a blank flag is not "free"
    addForm(kPrf2, 1, "NAO", "NAO");  // another municipality's stock
    const QString before = queryValue("SELECT string_agg(concat_ws(':', prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc), ' ' "
                                      "ORDER BY prf_cod, cfc_num) FROM frmtrn01 WHERE cfc_num <> 6");

    const Reserved r = reserve();

    EXPECT_EQ(r.form, 6);
    EXPECT_EQ(r.found, 1);
    EXPECT_TRUE(boxes().boxes().empty());
    // Of the stock only the reserved form changed, and only its used flag.
    EXPECT_EQ(queryValue("SELECT concat_ws(':', tdf_cod, cfc_utiliz, cfc_canc) FROM frmtrn01 WHERE cfc_num = 6"), "2:SIM:NAO");
    EXPECT_EQ(queryValue("SELECT string_agg(concat_ws(':', prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc), ' ' "
                         "ORDER BY prf_cod, cfc_num) FROM frmtrn01 WHERE cfc_num <> 6"),
              before);
    // The released form: the taxpayer's first number, printed and handed over at once.
    EXPECT_EQ(queryValue("SELECT concat_ws('|', usr_cnpj, cfc_ctr, tdf_cod, cfc_nf, cfc_dtl, cfc_imp, cfc_entregue, cfc_ano, "
                         "cfc_mes, '[' || usrkz_cnpj || ']') FROM frmtrn02"),
              kUsr + "|6|2|1|2026-03-17|SIM|SIM|0|0|[ ]");
    // The empty invoice on the same number, in the competence asked for.
    EXPECT_EQ(queryValue("SELECT concat_ws('|', usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, tdf_cod, nf_dia, nf_dat, nf_imp, "
                         "'[' || nf_canc || ']', nf_fat1d, nf_fat2d, nf_val, nf_iss, nf_aliq1) FROM dectrn07"),
              kUsr + "|2026|3|6|1|2|17|2026-03-17|NAO|[]|0001-01-01|0001-01-01|0.00|0.00|0.0");
}

TEST_F(FormReservation, TheInvoiceNumberFollowsTheFormWithTheHighestControlNumber) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> released;  // (control number, invoice number)
        int expected;
    };
    const Case cases[] = {
        {"first form of the taxpayer", {}, 1},
        {"one form", {{50, 9}}, 10},
        {"highest control number, not highest number", {{100, 7}, {50, 9}}, 8},
        {"the number after it stands on another form already", {{100, 7}, {50, 9}, {60, 8}}, 10},
    };
    for (const Case& c : cases) {
        kztest::truncateAll();
        addForm(kPrf, 200, "NAO", "NAO");
        for (auto [ctr, nf] : c.released) addReleased(kUsr, ctr, nf);
        addReleased(kOther, 300, 41);  // another taxpayer's forms do not count
        ASSERT_EQ(reserve().form, 200) << c.name;
        EXPECT_EQ(queryCount(QStringLiteral("SELECT cfc_nf FROM frmtrn02 WHERE cfc_ctr = 200")), c.expected) << c.name;
        EXPECT_EQ(queryCount(QStringLiteral("SELECT nf_num FROM dectrn07 WHERE nf_ctr = 200")), c.expected) << c.name;
    }
}

// Other stations hold free forms (a reservation of theirs under way) and let them go again in
// every order, while the taxpayer reserves: a held form is passed over, a form let go is taken
// later, out of order, and still no invoice number of the taxpayer stands on two forms.
TEST_F(FormReservation, HeldFormsLetGoInAnyOrderNeverRepeatATaxpayersNumber) {
    struct Case {
        const char* name;
        // "hold S N": station S holds free form N; "release S": S rolls back; "use S N": S takes
        // form N for an invoice of its own and commits; "take N F": the taxpayer's reservation
        // takes form N under invoice number F.
        QStringList steps;
    };
    const Case cases[] = {
        {"one form held, its holder rolls back",
         {"hold A 100006", "take 100007 6", "release A", "take 100006 7", "take 100008 8"}},
        {"several taken past the held form",
         {"hold A 100006", "take 100007 6", "take 100008 7", "release A", "take 100006 8", "take 100009 9"}},
        {"two holders let go in the reverse order",
         {"hold A 100006", "hold B 100007", "take 100008 6", "release B", "take 100007 7", "release A",
          "take 100006 8", "take 100009 9"}},
        {"a holder holds again after letting go",
         {"hold A 100006", "take 100007 6", "release A", "hold A 100008", "take 100006 7", "take 100009 8",
          "release A", "take 100008 9", "take 100010 10"}},
        {"the holder keeps its form", {"hold A 100006", "take 100007 6", "use A 100006", "take 100008 7", "take 100009 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kztest::truncateAll();
        // The taxpayer's invoices 1 to 5 on the forms before.
        for (int n = 1; n <= 5; ++n) {
            addForm(kPrf, 100000 + n, "SIM", "NAO");
            addReleased(kUsr, 100000 + n, n);
        }
        for (int n = 100006; n <= 100020; ++n) addForm(kPrf, n, "NAO", "NAO");
        std::map<QString, std::unique_ptr<kztest::OtherStation>> stations;
        for (const QString& step : c.steps) {
            SCOPED_TRACE(step.toStdString());
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == "take") {
                const Reserved r = reserve();
                ASSERT_EQ(r.found, 1);
                EXPECT_EQ(r.form, w[1].toInt());
                EXPECT_EQ(queryCount(QStringLiteral("SELECT cfc_nf FROM frmtrn02 WHERE cfc_ctr = %1").arg(r.form)), w[2].toInt());
                continue;
            }
            auto& station = stations[w[1]];
            if (!station) station = std::make_unique<kztest::OtherStation>();
            if (w[0] == "hold") {
                ASSERT_EQ(station->run("BEGIN"), "");
                ASSERT_EQ(station->value(QStringLiteral("SELECT cfc_utiliz FROM frmtrn01 WHERE prf_cod = '%1' AND cfc_num = %2 "
                                                        "FOR UPDATE").arg(kPrf, w[2])),
                          "NAO");
            } else if (w[0] == "use") {
                ASSERT_EQ(station->run(QStringLiteral("UPDATE frmtrn01 SET cfc_utiliz = 'SIM' WHERE prf_cod = '%1' AND "
                                                      "cfc_num = %2").arg(kPrf, w[2])),
                          "");
                ASSERT_EQ(station->run("COMMIT"), "");
            } else {
                ASSERT_EQ(station->run("ROLLBACK"), "");
            }
        }
        stations.clear();
        // Then the taxpayer goes on reserving, nothing held: each number one above the last.
        for (int i = 0; i < 3; ++i) {
            const int highest = queryCount("SELECT max(cfc_nf) FROM frmtrn02");
            const Reserved r = reserve();
            ASSERT_EQ(r.found, 1);
            EXPECT_EQ(queryCount(QStringLiteral("SELECT cfc_nf FROM frmtrn02 WHERE cfc_ctr = %1").arg(r.form)), highest + 1);
        }
        // Every number once, none left out, and each invoice on its form's number.
        EXPECT_EQ(queryValue("SELECT count(*) || ' ' || count(DISTINCT cfc_nf) || ' ' || min(cfc_nf) || ' ' || max(cfc_nf) "
                             "FROM frmtrn02 WHERE usr_cnpj = '" + kUsr + "'"),
                  QString("%1 %1 1 %1").arg(queryCount("SELECT count(*) FROM frmtrn02")));
        EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn07 d JOIN frmtrn02 f ON f.prf_cod = d.prf_cod AND f.usr_cnpj = d.usr_cnpj "
                             "AND f.cfc_ctr = d.nf_ctr AND f.cfc_nf = d.nf_num"),
                  queryCount("SELECT count(*) FROM dectrn07"));
    }
}

// A reservation that fails on the way (its form's row or its invoice's row refused) leaves
// nothing of its own: at once, before any commit, the form and the taxpayer's turn are free for
// another station; the caller's own work from before stays, and its next commit makes no half
// reservation permanent.
TEST_F(FormReservation, AReservationThatFailsOnTheWayLeavesNothingOfItsOwn) {
    struct Case {
        const char* name;
        const char* table;  // where the insert is refused
        const char* state;  // with this SQL state
        int error;          // the error the caller's trap gets
    };
    const Case cases[] = {
        {"the form's row meets an existing key", "frmtrn02", "23505", kz::err::RowExists},
        {"the form's row stays in use", "frmtrn02", "55P03", kz::err::RowInUse},
        {"the invoice's row meets an existing key", "dectrn07", "23505", kz::err::RowExists},
        {"the invoice's row stays in use", "dectrn07", "55P03", kz::err::RowInUse},
    };
    menutest::addMunicipality(kPrf, "VALE VERDE", "", 1);
    addForm(kPrf, 1, "NAO", "NAO");
    kz::Stmt callersWork("TEST", "T39001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kztest::exec("UPDATE frmtrn01 SET cfc_utiliz = 'NAO'; DELETE FROM frmtrn02; DELETE FROM dectrn07");
        kztest::exec(QStringLiteral("CREATE FUNCTION kzt_refuse() RETURNS trigger AS $$ BEGIN "
                                    "RAISE EXCEPTION 'recusado' USING ERRCODE = '%1'; END $$ LANGUAGE plpgsql")
                         .arg(c.state));
        kztest::exec(QStringLiteral("CREATE TRIGGER kzt_refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION kzt_refuse()")
                         .arg(c.table));
        callersWork.declare(true, [] { return QStringLiteral("UPDATE admtrn01 SET prf_nom = ? WHERE prf_cod = ?"); });
        callersWork.setText(1, QString::fromLatin1(c.name).left(60)).setText(2, kPrf);
        callersWork.execute();
        int raised = 0;
        try {
            reserve();
        } catch (const kz::KzError& e) {
            raised = e.number();
        }
        EXPECT_EQ(raised, c.error);
        {
            kztest::OtherStation other;
            ASSERT_EQ(other.run("BEGIN"), "");
            EXPECT_EQ(other.value(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1, hashtext('%2|%3'))")
                                      .arg(PDECPRC25::NumberingLockClass)
                                      .arg(kPrf, kUsr)),
                      "t")
                << "the taxpayer's turn is free at once";
            EXPECT_EQ(other.run("SELECT 1 FROM frmtrn01 WHERE cfc_num = 1 FOR UPDATE NOWAIT"), "") << "the form is free at once";
        }
        kz::CommitWork();
        kztest::exec("DROP TRIGGER kzt_refuse ON " + QString::fromLatin1(c.table) + "; DROP FUNCTION kzt_refuse()");
        EXPECT_EQ(queryValue("SELECT cfc_utiliz FROM frmtrn01 WHERE cfc_num = 1"), "NAO");
        EXPECT_EQ(queryCount("SELECT count(*) FROM frmtrn02") + queryCount("SELECT count(*) FROM dectrn07"), 0);
        EXPECT_EQ(queryValue("SELECT prf_nom FROM admtrn01"), QString::fromLatin1(c.name).left(60));
    }
    // Nothing stale stays behind: the next reservation takes the form under the first number.
    const Reserved r = reserve();
    EXPECT_EQ(r.form, 1);
    EXPECT_EQ(queryValue("SELECT cfc_nf FROM frmtrn02"), "1");
}

// Without a free form the clerk is told so, and nothing is written. While the notice is on the
// screen the reservation holds nothing: another station reserving for the same taxpayer (with a
// short lock wait) takes the taxpayer's turn at once, and so gets its own answer.
TEST_F(FormReservation, WithoutAFreeFormItSaysSoAndWritesNothing) {
    addForm(kPrf, 1, "SIM", "NAO");
    addForm(kPrf, 2, "NAO", "SIM");
    addForm(kPrf2, 3, "NAO", "NAO");
    QString otherTurn = QStringLiteral("<not tried>");
    qint64 otherWaited = -1;
    boxes().answerWith([&](const kz::MessageBoxRequest&) {
        kztest::OtherStation other;
        other.run("SET lock_timeout = '2s'");
        other.run("BEGIN");
        QElapsedTimer waited;
        waited.start();
        otherTurn = other.run(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext('%2|%3'))")
                                  .arg(PDECPRC25::NumberingLockClass)
                                  .arg(kPrf, kUsr));
        otherWaited = waited.elapsed();
        return kz::mb::Ok;
    });
    const Reserved r = reserve();
    EXPECT_EQ(otherTurn, "") << "the other station's lock wait ran out";
    EXPECT_LT(otherWaited, 1000);
    EXPECT_EQ(r.form, 0);
    EXPECT_EQ(r.found, 0);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text, "Não há formulário disponível para emissão!");
    EXPECT_EQ(boxes().last().icon(), kz::mb::Information);
    EXPECT_EQ(queryCount("SELECT count(*) FROM frmtrn02") + queryCount("SELECT count(*) FROM dectrn07"), 0);
    EXPECT_EQ(queryCount("SELECT count(*) FROM frmtrn01 WHERE cfc_utiliz = 'SIM'"), 1);
}

TEST_F(FormReservation, RowsThatExistAlreadyAreLeftAsTheyAre) {
    // Rows written outside the system under the number of a form still marked free.
    addForm(kPrf, 9, "NAO", "NAO");
    exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, cfc_nf, cfc_imp, cfc_entregue) "
                        "VALUES ('%1', '%2', 9, 77, 'NAO', 'NAO')").arg(kPrf, kUsr));
    exec(QStringLiteral("INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, nf_imp) "
                        "VALUES ('%1', '%2', 2026, 3, 9, 55, 'SIM')").arg(kPrf, kUsr));
    const Reserved r = reserve();
    EXPECT_EQ(r.form, 9);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(queryValue("SELECT concat_ws('|', cfc_nf, cfc_imp, cfc_entregue) FROM frmtrn02"), "77|NAO|NAO");
    EXPECT_EQ(queryValue("SELECT concat_ws('|', nf_num, nf_imp) FROM dectrn07"), "55|SIM");
    EXPECT_EQ(queryValue("SELECT cfc_utiliz FROM frmtrn01"), "SIM");
}

// ---- two programs at once ------------------------------------------------------------------------

// Run as a child of the test below (the test program started again with KZ_RESERVE_CHILD set):
// reserves the given number of forms for the taxpayer, one after the other, each committed.
TEST(ReservationChild, ReservesForms) {
    const QString desc = qEnvironmentVariable("KZ_RESERVE_CHILD");
    if (desc.isEmpty()) GTEST_SKIP() << "started only by the test of reservations at once";
    const QStringList parts = desc.split(QLatin1Char(';'));
    ASSERT_EQ(parts.size(), 2);
    for (int i = 0, n = parts[1].toInt(); i < n; ++i) {
        const Reserved r = reserve(parts[0]);
        ASSERT_EQ(r.found, 1);
        printf("reserved %d\n", r.form);
    }
    kzdatadc_mod::EndDatabaseLibrary();
}

// Children reserving for one taxpayer at once, each reserving its share one after the other.
// Returns the forms they reserved.
QList<int> reserveAtOnce(int childCount, int perChild) {
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < childCount; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KZ_RESERVE_CHILD", kUsr + ";" + QString::number(perChild));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReservationChild.*"});
        children.push_back(std::move(p));
    }
    QList<int> forms;
    for (auto& p : children) {
        EXPECT_TRUE(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        for (const QString& line : out.split('\n'))
            if (line.startsWith("reserved ")) forms << line.mid(9).toInt();
    }
    return forms;
}

TEST_F(FormReservation, ProgramsReservingAtOnceGetDifferentFormsWithoutGapsInTheNumbering) {
    constexpr int childCount = 3, perChild = 40, total = childCount * perChild;
    exec(QStringLiteral("INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) "
                        "SELECT '%1', n, 1, 'NAO', 'NAO' FROM generate_series(1001, 1200) AS n").arg(kPrf));
    QList<int> forms = reserveAtOnce(childCount, perChild);
    ASSERT_EQ(forms.size(), total);
    // Each form went to one reservation only, and they are the lowest of the stock.
    EXPECT_EQ(QSet<int>(forms.begin(), forms.end()).size(), total);
    std::sort(forms.begin(), forms.end());
    EXPECT_EQ(forms.front(), 1001);
    EXPECT_EQ(forms.back(), 1000 + total);
    EXPECT_EQ(queryCount("SELECT count(*) FROM frmtrn01 WHERE cfc_utiliz = 'SIM'"), total);
    // The one taxpayer's invoice numbers run from 1 without a gap or a repeat, on forms and invoices
    // alike, and each invoice carries its form's number.
    EXPECT_EQ(queryValue("SELECT count(DISTINCT cfc_nf) || ' ' || min(cfc_nf) || ' ' || max(cfc_nf) FROM frmtrn02"),
              QString("%1 1 %1").arg(total));
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn07 d JOIN frmtrn02 f ON f.prf_cod = d.prf_cod AND f.usr_cnpj = d.usr_cnpj "
                         "AND f.cfc_ctr = d.nf_ctr AND f.cfc_nf = d.nf_num"),
              total);
}

// A free form held by a third station (the lowest) blocks no one: two programs reserving at once
// both succeed on the forms after it, never the same one, and the held form stays free.
TEST_F(FormReservation, AHeldFreeFormIsPassedOverByProgramsReservingAtOnce) {
    constexpr int perChild = 15, total = 2 * perChild;
    exec(QStringLiteral("INSERT INTO frmtrn01 (prf_cod, cfc_num, tdf_cod, cfc_utiliz, cfc_canc) "
                        "SELECT '%1', n, 1, 'NAO', 'NAO' FROM generate_series(1001, 1100) AS n").arg(kPrf));
    kztest::OtherStation third;
    ASSERT_EQ(third.run("BEGIN"), "");
    ASSERT_EQ(third.run("SELECT 1 FROM frmtrn01 WHERE cfc_num = 1001 FOR UPDATE"), "");
    QList<int> forms = reserveAtOnce(2, perChild);
    third.run("ROLLBACK");
    ASSERT_EQ(forms.size(), total);
    EXPECT_EQ(QSet<int>(forms.begin(), forms.end()).size(), total);
    std::sort(forms.begin(), forms.end());
    EXPECT_EQ(forms.front(), 1002);
    EXPECT_EQ(forms.back(), 1001 + total);
    EXPECT_EQ(queryValue("SELECT cfc_utiliz FROM frmtrn01 WHERE cfc_num = 1001"), "NAO");
    EXPECT_EQ(queryValue("SELECT count(DISTINCT cfc_nf) || ' ' || min(cfc_nf) || ' ' || max(cfc_nf) FROM frmtrn02"),
              QString("%1 1 %1").arg(total));
}

}  // namespace
