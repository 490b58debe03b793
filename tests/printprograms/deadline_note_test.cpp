// The deadline-note program's class and its deadline moving: the notes of a taxpayer's forms in a
// range, one a page, with the deadline 90 days on, and exactly those forms' deadlines moved; the
// moving procedure on its own; what a run does when there is nothing to print.
#include "printprograms/form/deadline_note.h"
#include "printprograms/form/form_deadline_update.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/db/kz_stmt.h"
#include "tests/printprograms/form_print_fixture.h"
#include "tests/printprograms/print_child.h"

#include <QDir>
#include <QFileInfo>

using namespace formtest;
using kztest::boxes;

namespace {

class DeadlineNoteTest : public FormDb {
protected:
    static void handOver(int first, int last, const QString& taxpayer = kA) {
        PP_VARPUT(QStringLiteral("sysPCod"), kPrf);
        PP_VARPUT(QStringLiteral("sysUsr"), taxpayer);
        PP_VARPUTN6(QStringLiteral("sysReImp1"), first);
        PP_VARPUTN6(QStringLiteral("sysReImp2"), last);
    }
    // Whether the run did all it was asked.
    bool print() {
        QFile::remove(pdf());
        return kzprint::OFRMIMP09{}.done();
    }
    // Every form's key and deadline, as "A 7 2024-04-14 SIM" lines in key order.
    static QString forms() {
        return kztest::queryValue(QStringLiteral(
            "SELECT string_agg(CASE usr_cnpj WHEN '%1' THEN 'A' ELSE 'B' END || ' ' || cfc_ctr || ' ' || cfc_dtl || ' ' || "
            "cfc_imp, ', ' ORDER BY usr_cnpj, cfc_ctr) FROM frmtrn02")
                                      .arg(kA));
    }
};

// The taxpayer's forms 7 and 9 of the range 6 to 9 get their notes, in that order and each on its
// page, and their deadlines move 90 days on; the form below the range and the other taxpayer's
// form that carries the number 7 keep theirs; printed or not, the flags stay.
TEST_F(DeadlineNoteTest, NotesAndDeadlinesOfTheRangeOnly) {
    addForm({kA, 5, 1, "2024-01-15"});
    addForm({kA, 7, 2, "2024-01-15", "SIM"});
    addForm({kA, 9, 3, "2024-12-15"});
    addForm({kA, 10, 4, "2024-12-15"});
    addForm({kB, 7, 5, "2024-01-15"});
    handOver(6, 9);
    print();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();
    EXPECT_EQ(forms(), QStringLiteral("A 5 2024-01-15 NAO, A 7 2024-04-14 SIM, A 9 2025-03-15 NAO, A 10 2024-12-15 NAO, "
                                      "B 7 2024-01-15 NAO"));
    const QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 2);
    const QString dates[] = {"14/04/2024", "15/03/2025"};
    for (int p = 0; p < 2; ++p) {
        const QString page = pages[p].simplified();
        EXPECT_EQ(page, "Data Limite P/Emissao prorrogado para " + dates[p]) << pages[p].toStdString();
    }

    // The same range again moves the same deadlines 90 days more.
    print();
    EXPECT_EQ(deadline(kA, 7), QStringLiteral("2024-07-13"));
    EXPECT_EQ(deadline(kA, 9), QStringLiteral("2025-06-13"));
    EXPECT_EQ(deadline(kB, 7), QStringLiteral("2024-01-15"));
}

// The new deadline is the stored one plus 90 days, the empty date included, and the note shows it.
TEST_F(DeadlineNoteTest, NinetyDaysOnFromTheStoredDeadline) {
    struct Case { QString stored, moved, shown; };
    const Case cases[] = {
        {"2024-01-15", "2024-04-14", "14/04/2024"},
        {"2024-12-15", "2025-03-15", "15/03/2025"},
        {"2023-12-01", "2024-02-29", "29/02/2024"},
        {"0001-01-01", "0100-04-01", "01/04/100"},  // the runtime writes a year below 1000 as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        kztest::exec("DELETE FROM frmtrn02");
        addForm({kA, 7, 1, c.stored});
        handOver(7, 7);
        print();
        EXPECT_EQ(deadline(kA, 7), c.moved);
        const QStringList pages = pdfPages();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(c.shown)) << pages[0].toStdString();
    }
}

// A run that cannot print, or finds nothing to print, says so, prints nothing and moves nothing;
// it counts as done only when the range held no form.
TEST_F(DeadlineNoteTest, NothingPrintedNothingMoved) {
    addForm({kA, 7});
    addForm({kB, 8});
    struct Case { const char* what; std::function<void()> arrange; const char* message; bool done; };
    const Case cases[] = {
        {"first above last", [] { handOver(9, 7); }, "não tem formulário de 00000009 a 00000007", true},
        {"the range at 0", [] { handOver(0, 0); }, "de 00000000 a 00000000", true},
        {"another taxpayer's form", [] { handOver(8, 8); }, "11.222.333/0001-81 não tem formulário", true},
        {"no taxpayer", [] { QDir().remove("VRXSYSUSR.xml"); }, "(sysUsr)", false},
        {"no range", [] { QDir().remove("VRXSYSREIMP1.xml"), QDir().remove("VRXSYSREIMP2.xml"); },
         "(sysReImp1, sysReImp2)", false},
        {"a printer that refuses the pages", [] { usePrinter("pdf:/no/such/folder/f.pdf"); }, "/no/such/folder", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        usePrinter(QStringLiteral("pdf:") + pdf());
        handOver(7, 7);
        boxes().clear();
        c.arrange();
        EXPECT_EQ(print(), c.done);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_TRUE(boxes().last().text.contains(QString::fromUtf8(c.message))) << boxes().last().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf()));
        EXPECT_EQ(deadline(kA, 7), QStringLiteral("2024-01-15"));
        EXPECT_EQ(deadline(kB, 8), QStringLiteral("2024-01-15"));
    }
}

// A run as a process of its own takes every form of its range before its first page: with one
// held by another station it prints no note, moves no deadline, names the form and ends with a
// non-zero status; once nothing is held it prints both notes and moves both deadlines.
TEST_F(DeadlineNoteTest, ARunTakesItsFormsBeforeItsFirstNote) {
    addForm({kA, 7});
    addForm({kA, 9});
    handOver(6, 9);
    const QString program = printtest::installPrintProgram(m_dir.path(), QStringLiteral("OFRMIMP09"));
    kztest::OtherStation station;
    ASSERT_EQ(station.run("BEGIN"), "");
    ASSERT_EQ(station.run("SELECT 1 FROM frmtrn02 WHERE cfc_ctr = 9 FOR UPDATE"), "");
    printtest::ChildRun run = printtest::runPrintProgram(program);
    station.run("ROLLBACK");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.said.contains("o formulário 00000009 está em uso por outra estação")) << run.said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf()));
    EXPECT_EQ(forms(), QStringLiteral("A 7 2024-01-15 NAO, A 9 2024-01-15 NAO"));

    run = printtest::runPrintProgram(program);
    EXPECT_EQ(run.exitCode, 0) << run.said.toStdString();
    EXPECT_EQ(pdfPages().size(), 2);
    EXPECT_EQ(forms(), QStringLiteral("A 7 2024-04-14 NAO, A 9 2024-04-14 NAO"));
}

// The moving procedure writes the one taxpayer's form, even when another taxpayer's form carries
// the same control number; a form that does not exist changes nothing, and the call commits all
// the same; a second call in the run gives what a first gives.
TEST_F(DeadlineNoteTest, MovingWritesTheTaxpayersFormAndCommits) {
    addForm({kA, 7});
    addForm({kB, 7});
    addForm({kA, 8});
    const kz::Date april = *kz::Date::fromYmd(2024, 4, 14);
    struct Case { const char* what; QString taxpayer; int control; kz::Date date; QString expected; };
    const Case cases[] = {
        {"first call", kA, 7, april, "A 7 2024-04-14 NAO, A 8 2024-01-15 NAO, B 7 2024-01-15 NAO"},
        {"second call", kB, 7, april, "A 7 2024-04-14 NAO, A 8 2024-01-15 NAO, B 7 2024-04-14 NAO"},
        {"the empty date", kA, 8, kz::Date::empty(), "A 7 2024-04-14 NAO, A 8 0001-01-01 NAO, B 7 2024-04-14 NAO"},
        {"no such form", kB, 8, april, "A 7 2024-04-14 NAO, A 8 0001-01-01 NAO, B 7 2024-04-14 NAO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PFRMPRC03C(kPrf, c.taxpayer, c.control, c.date);
        EXPECT_EQ(forms(), c.expected);
    }

    // What the program's connection wrote before the call is committed by it, found form or not.
    kz::Stmt change(QStringLiteral("TEST"), QStringLiteral("T90004"));
    change.declare(true, QStringLiteral("UPDATE FRMTRN02 SET cfc_nf = ? WHERE cfc_ctr = ?"));
    change.setLong(1, 77).setLong(2, 8);
    change.execute();
    PFRMPRC03C(kPrf, kB, 99, april);
    EXPECT_EQ(kztest::queryValue("SELECT cfc_nf FROM frmtrn02 WHERE cfc_ctr = 8"), QStringLiteral("77"));
}

}  // namespace
