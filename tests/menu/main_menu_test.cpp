// The main menu window: version check, login, value store, competence, commands, links, exit.
#include "menu/menu_targets.h"
#include "menu/main_menu_window.h"
#include "menu/main_menu_entry.h"
#include "platform/ini/ini_file.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/ui/kz_menubar.h"
#include "tests/menu/menu_fixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace menutest;
using kztest::boxes;

namespace {

// Each row is checked by one call of VersionIsOlder, and the failure message names both versions.
// An equal version is not older, so a program that just meets the requirement passes.
TEST(VersionCheck, PartsCompareAsNumbersWhereBothAreDigits) {
    struct Case {
        const char* program;
        const char* required;
        bool older;
    };
    // As text "10" would sort before "5"; as numbers 2.8.5 is older than 2.8.10, and 3 is older
    // than 12. Blanks after the required version are ignored, "05" equals "5", and an empty
    // requirement is never newer. A shorter program version is older (2.8 against 2.8.5), but not
    // the other way round. A part with a letter still has an order: 5 comes before 5a, and 5a
    // before 5b.
    const Case cases[] = {
        {"2.8.5", "2.8.10", true},  {"2.8.10", "2.8.5", false}, {"2.8.5", "2.9", true},
        {"2.8.5", "2.8.6", true},   {"2.8.5", "2.8.5   ", false}, {"2.8.5", "2.8", false},
        {"2.8", "2.8.5", true},     {"2.8.5", "", false},         {"2.8.5", "2.8.05", false},
        {"2.10.0", "2.9.9", false}, {"2.8.5", "2.8.5a", true},    {"2.8.5b", "2.8.5a", false},
        {"3", "12", true},          {"2.8.5", "2.8.4", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionIsOlder(c.program, c.required), c.older) << c.program << " vs " << c.required;
}

// Gives a test a database with one municipality, one user, two version rows and four months, plus
// an empty working directory of its own. The program keeps its named values as files in the
// current directory, so values left by one test can't be read by the next. Tests drive the windows
// by registering callbacks first and then calling KZObjDsp, which returns when the menu is over.
class MainMenu : public MenuDb {
protected:
    kztest::MainHolds mainHolds;
    kztest::StandIns standIns;
    void SetUp() override {
        MenuDb::SetUp();
        saved = QDir::currentPath();
        ASSERT_TRUE(work.isValid());
        // The value files, such as VRXSYSPCOD.xml, are written to the current directory. Without
        // this change they would land where the test program was started and outlast the test.
        QDir::setCurrent(work.path());
        KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
        setMasterCode("KZMAST");
        addMunicipality(kPrf, "Prefeitura de Vale Verde", "valeverde", 2);
        addUser(7, "Segredo1", kPrf, "Ana Lima");
        // The row with the highest reg_num decides, here 2.8.1, which the program's 2.8.5
        // satisfies. Row 1 asks for 2.9.0 and would stop the menu if it counted.
        kztest::exec("INSERT INTO admtrn00 (reg_num, reg_versao) VALUES (1, '2.9.0'), (2, '2.8.1')");
        // One closed month, one with a blank mark and two open ones. The menu is expected to show
        // month 4: 2 is closed, the blank mark of 3 does not count as open, and 5 is later.
        addMonth(kPrf, 2014, 2, "SIM");
        addMonth(kPrf, 2014, 3, "");
        addMonth(kPrf, 2014, 4, "NAO");
        addMonth(kPrf, 2014, 5, "NAO");
    }
    void TearDown() override {
        KZCryptS::ClearKeys();
        // The temporary directory is removed when the member work is destroyed, after TearDown, so
        // the process has to leave it first.
        QDir::setCurrent(saved);
        setMasterCode("");
        MenuDb::TearDown();
    }

    // Is null once the menu window is gone, which is how the tests check that it closed. Look it
    // up again after any step that may close it instead of keeping the pointer.
    static QWidget* menu() { return kztest::topLevel("UQUORVIAWEB"); }
    // Reads an edit field or a label by its object name. qobject_cast gives null for another kind
    // of widget and for a null pointer, so both end in "<missing>" and show up as a failed
    // comparison.
    static QString text(const char* control) {
        auto* w = kztest::find<QWidget>(menu(), control);
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        return "<missing>";
    }
    // Only registers what to do when the login window appears, so call it before KZObjDsp. The
    // lambda copies both strings because it runs after this function has returned.
    static void typeLogin(const QString& code, const QString& password) {
        kztest::whenShown("WWKP00WEB", [=] {
            QWidget* w = kztest::topLevel("WWKP00WEB");
            kztest::retype(kztest::find(w, "edtKZVV1"), code);
            kztest::retype(kztest::find(w, "edtKZVV2"), password);
            kztest::click(kztest::find(w, "Btn_enter"));
        });
    }
    // Logs in, runs then() in the main menu, then leaves it with its exit button.
    void withMenu(std::function<void(UQUORVIAWEB*)> then) {
        typeLogin("7", "Segredo1");
        // Registered before KZObjDsp, which does not return while the menu is open. The caller's
        // lambda has therefore finished when withMenu returns, so it may capture locals by
        // reference and its results can be checked afterwards.
        kztest::whenShown("UQUORVIAWEB", [then] {
            auto* w = static_cast<UQUORVIAWEB*>(menu());
            then(w);
            // The menu is looked up again because then() may have closed it. If it is still open
            // it must be left here, or KZObjDsp would go on waiting.
            if (menu()) kztest::click(kztest::find(menu(), "Pbsair"));
        });
        UQUORVIAWEB::KZObjDsp();
    }
    // The value stored under the name, "<none>" when there is none.
    static QString stored(const QString& name) {
        // The preset text survives when PP_VARGET finds no value, which tells a missing value from
        // an empty one.
        QString v = "<none>";
        PP_VARGET(name, v);
        return v;
    }

    QTemporaryDir work;
    // The directory the process was in before SetUp, put back by TearDown.
    QString saved;
};

TEST_F(MainMenu, AnOutdatedProgramSaysSoClosesAndWritesNothing) {
    // Row 4 is now the last and asks for 2.9. The program's 2.8.5 is older because 8 is less than
    // 9 in the second part.
    kztest::exec("INSERT INTO admtrn00 (reg_num, reg_versao) VALUES (3, '2.8.10'), (4, '2.9')");
    // The address of the update page is the installation's setting.
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    kzplat::writeIniString(ini, "Update", "Site", "https://updates.example/quorvia");
    UQUORVIAWEB::KZObjDsp();  // returns without waiting: no login is shown
    // Cleared before the first assertion, since a failing ASSERT leaves the test at once and the
    // setting would stay in the ini file.
    kzplat::writeIniString(ini, "Update", "Site", "");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().last().text,
              QStringLiteral("Versão desatualizada...FAVOR ATUALIZAR PARA A NOVA VERSÃO DISPONIVEL NO SITE "
                             "https://updates.example/quorvia"));
    EXPECT_EQ(boxes().last().icon(), kz::mb::Information);
    // No value file may exist: the version check has to come before the identity values are
    // stored.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(MainMenu, OnlyTheLastVersionRowCountsAndNoRowsMeanNeverOutdated) {
    // The last row (highest reg_num) requires 2.8.10, which 2.8.5 does not reach ...
    kztest::exec("INSERT INTO admtrn00 (reg_num, reg_versao) VALUES (3, '2.8.10')");
    UQUORVIAWEB::KZObjDsp();
    EXPECT_EQ(boxes().texts().size(), 1);
    boxes().clear();
    // ... equal, newer or no row at all go on to the login.
    for (const char* required : {"2.8.5", "2.8.4", ""}) {
        kztest::exec("DELETE FROM admtrn00");
        // The empty string stands for no row: nothing is inserted after the DELETE, and the login
        // must still appear.
        if (*required) kztest::exec(QString("INSERT INTO admtrn00 VALUES (1, '%1')").arg(required));
        bool loginShown = false;
        kztest::whenShown("WWKP00WEB", [&] {
            loginShown = true;
            kztest::click(kztest::find(kztest::topLevel("WWKP00WEB"), "Btn_cancel"));
        });
        UQUORVIAWEB::KZObjDsp();
        EXPECT_TRUE(loginShown) << required;
        EXPECT_TRUE(boxes().boxes().empty());
        // The identity values were written before the login; a closed login ends the menu.
        EXPECT_EQ(stored("sysOwn"), "QUORVIA ASSESSORIA E TECNOLOGIA");
        EXPECT_EQ(stored("sysApl"), "Quorvia");
        EXPECT_EQ(stored("sysVer"), "2.8.5");
        EXPECT_EQ(stored("sysDat"), "19/08/2014");
        // The municipality code is stored after a successful login, so cancelling leaves it
        // without a value while the identity values above are already there.
        EXPECT_EQ(stored("sysPCod"), "<none>");
        EXPECT_EQ(menu(), nullptr);
    }
}

TEST_F(MainMenu, AFailedLoginClosesTheMenuWithoutRecordingAUser) {
    // With no version rows the program can't be outdated, so the test reaches the login whatever
    // the rows from SetUp say.
    kztest::exec("DELETE FROM admtrn00");
    typeLogin("7", "errada");
    UQUORVIAWEB::KZObjDsp();
    EXPECT_EQ(boxes().texts(), (QStringList{"DADOS INVÁLIDOS***"}));
    // These are the values a successful login stores. None of them may exist after a wrong
    // password, not even those that could be read from the user's row.
    for (const char* name : {"sysPCod", "sysPNom", "sysFCod", "sysFNom", "tipoacc", "sysCli", "sysCNPJ"})
        EXPECT_EQ(stored(name), "<none>") << name;
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(MainMenu, AnErrorBeforeTheLoginHasSucceededEndsTheProgram) {
    kztest::exec("DELETE FROM admtrn00");
    // A folder in the way of one value file: the program's identity, written before the login,
    // or the user's name, written after the login window said yes.
    struct Case {
        const char* blocked;
        bool loginShown;
    };
    // A directory with the name of the value file makes writing that file fail. sysDat is stored
    // before the login and sysFNom after it, so the two cases fail on either side of the login
    // window.
    for (const Case c : {Case{"VRXSYSDAT.xml", false}, Case{"VRXSYSFNOM.xml", true}}) {
        boxes().clear();
        ASSERT_TRUE(QDir(work.path()).mkdir(c.blocked));
        // Set only by the idle check of the first case, where the login must not appear. In the
        // second case the login is expected and typed into, and this flag simply stays false.
        bool loginShown = false;
        if (c.loginShown) {
            typeLogin("7", "Segredo1");
        } else {
            kztest::whenIdle([&] { loginShown = kztest::topLevel("WWKP00WEB") != nullptr; });
        }
        // A menu that opens anyway is noted and left, so that the test ends.
        bool menuShown = false;
        // Looks for the menu every 5 milliseconds while the program runs. If the menu opened
        // despite the error, nobody would close it and the test would hang.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!kz::WorkPanel::IsShown("UQUORVIAWEB")) return;
            menuShown = true;
            kztest::click(kztest::find(menu(), "Pbsair"));
        });
        watch.start(5);
        try {
            UQUORVIAWEB::KZObjDsp();
            // Reached when KZObjDsp returns normally. The error has to leave it as ProgramEnded
            // with an exit code other than 0, not as an ordinary return.
            ADD_FAILURE() << "the program went on: " << c.blocked;
        } catch (const kz::ProgramEnded& end) {
            EXPECT_NE(end.exitCode, 0) << c.blocked;
        }
        // Lets waiting events run before the flags are read, so a window that opens late is
        // noticed too.
        kztest::settle();
        EXPECT_FALSE(menuShown) << c.blocked;
        EXPECT_FALSE(loginShown) << c.blocked;
        ASSERT_EQ(boxes().boxes().size(), 1u) << c.blocked;
        EXPECT_TRUE(boxes().last().text.startsWith("Error No.  75 : ")) << boxes().last().text.toStdString();
        EXPECT_TRUE(boxes().last().text.contains(c.blocked)) << boxes().last().text.toStdString();
        // The directory has to go before the next case, or it would block that run as well and the
        // wrong file would be reported.
        ASSERT_TRUE(QDir(work.path()).rmdir(c.blocked));
        // The exception can leave windows standing that were not closed in the usual way. Hiding
        // them keeps them out of the next case.
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    }
}

TEST_F(MainMenu, ALoginRecordsTheUserAndShowsTheMunicipalityAndItsOldestOpenCompetence) {
    kztest::exec("DELETE FROM admtrn00");
    QStringList shown;
    withMenu([&](UQUORVIAWEB*) {
        // The controls are read while the menu is open; after withMenu returns there is no window
        // to read from.
        for (const char* c : {"Prf", "edtKZVCpt_mes", "edtKZVCpt_ano", "edtKZVSysfnom", "edtKZVSysver", "edtKZVSysdat"})
            shown << text(c);
    });
    // The user's name is shown in capitals but stored as entered. The code typed as 7 is stored
    // with leading zeros as 000007.
    EXPECT_EQ(shown, (QStringList{"Prefeitura de Vale Verde", "04", "2014", "ANA LIMA", "2.8.5", "19/08/2014"}));
    const std::pair<const char*, QString> expected[] = {
        {"sysPCod", kPrf}, {"sysPNom", "Prefeitura de Vale Verde"}, {"sysFCod", "000007"}, {"sysFNom", "Ana Lima"},
        {"tipoacc", "ADM"}, {"sysCli", "Prefeitura de Vale Verde"}, {"sysCNPJ", kPrf},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(stored(name), value) << name;
    EXPECT_TRUE(QFile::exists(work.filePath("VRXSYSPCOD.xml")));
    EXPECT_TRUE(boxes().boxes().empty());
}

// A clerk who sits in the menu holds nothing: the reads of the login and of the menu leave no
// transaction open once the program is idle, so no table stays locked (a schema change or a
// vacuum would wait on it for as long as the menu is open).
TEST_F(MainMenu, AnIdleMenuHoldsNoTransactionAndNoTableLock) {
    kztest::exec("DELETE FROM admtrn00");
    // Both start at -1, so the test fails if the callback never ran instead of passing on an
    // untouched 0.
    int openTransactions = -1, tableLocks = -1;
    withMenu([&](UQUORVIAWEB*) {
        // The program must come to rest first, since the rule is about an idle menu and not about
        // reads still under way.
        kztest::settle();
        // The pattern matches both "idle in transaction" and "idle in transaction (aborted)", the
        // two states of a PostgreSQL session that holds a transaction open without working.
        openTransactions = kztest::queryCount(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state LIKE 'idle in%'");
        // The session that asks is left out because its own query takes locks. The database is
        // compared too, as a relation's oid identifies it only within one database.
        tableLocks = kztest::queryCount(
            "SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation WHERE l.pid <> pg_backend_pid() "
            "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "AND c.relname IN ('webusr', 'admtrn00', 'admtrn01', 'dectrn05')");
    });
    EXPECT_EQ(openTransactions, 0);
    EXPECT_EQ(tableLocks, 0);
}

TEST_F(MainMenu, WithoutAnOpenCompetenceTheMenuShowsZeros) {
    kztest::exec("DELETE FROM admtrn00");
    // Closes all four months, so no open one is found. The zeros keep the width of the fields: two
    // digits for the month, four for the year.
    kztest::exec("UPDATE dectrn05 SET cpt_fech = 'SIM'");
    QStringList shown;
    withMenu([&](UQUORVIAWEB*) { shown << text("edtKZVCpt_mes") << text("edtKZVCpt_ano"); });
    EXPECT_EQ(shown, (QStringList{"00", "0000"}));
}

TEST_F(MainMenu, TheTestPrintWritesTheValuesAndStartsTheFormProgramOfTheModel) {
    kztest::exec("DELETE FROM admtrn00");
    struct Case {
        int model;
        int answer;
        QString program;  // "" when nothing starts
    };
    // Models 1 and 2 each have a form program. Answering No stores nothing and starts nothing.
    // Model 7 with Yes stores both values but has no program to start.
    const Case cases[] = {{2, kz::mb::Yes, "OFRMIMP02"}, {1, kz::mb::Yes, "OFRMIMP01"}, {3, kz::mb::No, ""},
                          {7, kz::mb::Yes, ""}};
    for (const auto& c : cases) {
        kztest::exec(QString("UPDATE admtrn01 SET prf_nfmodelo = %1").arg(c.model));
        withMenu([&](UQUORVIAWEB* w) {
            // The login has already written sysPCod, and an earlier round may have left
            // sysImpTipo. With both files removed, a value found later can only come from the
            // print command.
            for (const char* name : {"VRXSYSPCOD.xml", "VRXSYSIMPTIPO.xml"}) QFile::remove(work.filePath(name));
            kztest::programs().started.clear();
            // Work of the program still pending when the print program starts would hold rows
            // the print program may need: the start commits it first.
            kz::Stmt pending("TEST", "TESTPRINTPENDING");
            // Setting the column to itself changes no data, yet it opens a transaction and locks
            // the rows.
            pending.declare(true, "UPDATE admtrn01 SET prf_nfmodelo = prf_nfmodelo");
            pending.execute();
            int openTransactions = -1;
            // Counts at the moment the program is started. A count after MenuClicked could not
            // tell a commit before the start from one after it.
            kztest::programs().onStart = [&](const kztest::StartedProgram&) {
                openTransactions = kztest::queryCount(
                    "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state LIKE 'idle in%'");
            };
            boxes().clear();
            // The answer is set before the command, because the question is asked and answered
            // inside MenuClicked.
            boxes().answer(c.answer);
            w->MenuClicked("Id_testeimpressaonf");
            ASSERT_EQ(boxes().boxes().size(), 1u);
            EXPECT_EQ(boxes().last().text, "A impressora está pronta ???");
            EXPECT_EQ(boxes().last().buttons(), kz::mb::YesNo);
            EXPECT_EQ(boxes().last().icon(), kz::mb::Question);
            const bool yes = c.answer == kz::mb::Yes;
            EXPECT_EQ(stored("sysImpTipo"), yes ? "1" : "<none>") << c.model;
            EXPECT_EQ(stored("sysPCod"), yes ? kPrf : "<none>");
            if (c.program.isEmpty()) {
                EXPECT_TRUE(kztest::programs().started.empty()) << c.model;
            } else {
                ASSERT_EQ(kztest::programs().started.size(), 1u);
                EXPECT_TRUE(kztest::programs().started[0].program.endsWith("/" + c.program));
                // The menu does not wait for the print program to end.
                EXPECT_FALSE(kztest::programs().started[0].wait);
                EXPECT_EQ(openTransactions, 0) << c.model;
            }
            // Where no program was started, the pending update may still be open. It is ended here
            // so that its row locks don't meet the next round's UPDATE of the same table.
            kz::CommitWork();
        });
    }
}

TEST_F(MainMenu, TheLinksOpenThePublicQueryPages) {
    kztest::exec("DELETE FROM admtrn00");
    withMenu([&](UQUORVIAWEB* w) {
        // Four links are activated but three pages are expected: Link_alteracoes opens none. The
        // "#" is just the signal's argument; the pages opened are those of the window's URL
        // functions, in the order of the clicks.
        for (const char* name : {"Link_sintegra", "Link_cpf", "Link_cnpj", "Link_alteracoes"})
            emit kztest::find<QLabel>(w, name)->linkActivated("#");
    });
    ASSERT_EQ(kztest::openedUrls().size(), 3);
    EXPECT_EQ(kztest::openedUrls()[0].toString(), UQUORVIAWEB::SintegraUrl());
    EXPECT_EQ(kztest::openedUrls()[1].toString(), UQUORVIAWEB::CpfUrl());
    EXPECT_EQ(kztest::openedUrls()[2].toString(), UQUORVIAWEB::CnpjUrl());
}

TEST_F(MainMenu, TheMenuBarHasTheAccessOptionsAndItsEntriesRunTheCommands) {
    kztest::exec("DELETE FROM admtrn00");
    QStringList captions;
    withMenu([&](UQUORVIAWEB* w) {
        KZMenuBar* bar = w->MenuBarObject();
        // A failing ASSERT leaves only this lambda, so withMenu still closes the menu and the test
        // ends.
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->menuBar(), nullptr);
        for (QAction* top : bar->menuBar()->actions()) {
            // Entries of the bar without a caption are passed over. Those inside a popup are not
            // filtered and get two spaces in front, so the expected list shows which level a
            // caption belongs to.
            if (top->text().isEmpty()) continue;
            captions << top->text();
            if (top->menu())
                for (QAction* a : top->menu()->actions()) captions << "  " + a->text();
        }
        EXPECT_EQ(bar->GetLevel("Sair"), 0);  // the main program's menu has no actions popup
        // A click on an entry reaches the command: the test print asks its question.
        boxes().answer(kz::mb::No);
        bar->action("Id_testeimpressaonf")->trigger();
        EXPECT_EQ(boxes().texts(), (QStringList{"A impressora está pronta ???"}));
    });
    EXPECT_EQ(captions, (QStringList{"Opções de Acesso", "  Emissão de NF Avulsa", "  Consulta de NF Avulsa",
                                     "  Impressão de Notas Fiscais", "  Impressão de Mensagem de Prorrogação de Entrega",
                                     "  Teste de Impressão da NF"}));
}

TEST_F(MainMenu, ThePrinterSetupCommandOpensThePrinterSetup) {
    kztest::exec("DELETE FROM admtrn00");
    bool setupShown = false;
    withMenu([&](UQUORVIAWEB* w) {
        // Registered first because MenuClicked does not come back while the setup dialog is open.
        // The callback notes the dialog and rejects it, which lets the command finish.
        kztest::whenIdle([&] {
            if (auto* d = qobject_cast<QDialog*>(kztest::topLevel("KzPrinterSetup"))) {
                setupShown = true;
                d->reject();
            }
        });
        w->MenuClicked("Id_kzsetfrm");
        // The menu has to accept input again after the dialog was cancelled.
        EXPECT_TRUE(w->isEnabled());
    });
    EXPECT_TRUE(setupShown);
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(MainMenu, CommandsWhoseWindowsAreNotThereSayNotAvailable) {
    kztest::exec("DELETE FROM admtrn00");
    // None of the windows and procedures the commands reach is there.
    standIns.put<menutargets::PendingInvoiceLookup>("PDECPRC31");
    // Registering a name without a function makes the target count as absent.
    standIns.put<menutargets::InvoiceWindow>("TDECTRN07");
    standIns.put<menutargets::CompetencePanel>("WDECWKP02");
    standIns.put<menutargets::FormPrintWindow>("WFRMWKP04");
    standIns.put<menutargets::DeadlineNoteWindow>("WFRMWKP11A");
    standIns.put<menutargets::SupportEntitiesWindow>("TCADTRN04KZ");
    withMenu([&](UQUORVIAWEB* w) {
        // One message per command is expected. Id_tdectrn07 can reach several targets, but it must
        // stop at the first missing one and not report the others too. The busy state must also be
        // taken back when nothing could be opened.
        for (const char* id : {"Id_tdectrn07", "Id_wfrmwkp04", "Id_wfrmwkp11a", "Id_entidades"}) {
            boxes().clear();
            w->MenuClicked(id);
            EXPECT_EQ(boxes().texts(), (QStringList{"Não disponível"})) << id;
            EXPECT_FALSE(w->isBusy());
        }
        boxes().clear();
        // Commands are matched whole and by case: a trailing letter, a small first letter or an
        // empty name selects nothing.
        for (const char* id : {"Id_tdectrn07w", "id_tdectrn07", ""}) w->MenuClicked(id);  // the fallback: nothing
        EXPECT_TRUE(boxes().boxes().empty());
        EXPECT_TRUE(w->isVisible());
    });
}

// Both with the access the login wrote: the invoice the panel makes is finished in the window the
// panel opens, as the pending one is.
TEST_F(MainMenu, TheInvoiceCommandOpensThePendingInvoiceOrThePanelForANewOne) {
    kztest::exec("DELETE FROM admtrn00");
    QStringList log;
    // Read by the lookup through its reference, so changing it between two clicks switches from a
    // pending invoice to none.
    int16_t pending = 1;
    standIns.put<menutargets::PendingInvoiceLookup>("PDECPRC31", [&](const QString& prf, int16_t& found, QString& usr, int16_t& ano,
                                                            int16_t& mes, int32_t& ctr) {
        log << "PDECPRC31 " + prf;
        found = pending;
        // The user, period and number are filled in only when an invoice is pending; otherwise the
        // caller's variables stay as they were.
        if (pending) {
            usr = "111.222.333-96";
            ano = 2014;
            mes = 5;
            ctr = 42;
        }
    });
    bool busyMeanwhile = false;
    standIns.put<menutargets::InvoiceWindow>("TDECTRN07", [&](const QString& prf, const QString& usr, int16_t ano, int16_t mes,
                                                     int32_t ctr, const QString& access) -> int16_t {
        log << QString("TDECTRN07 %1 %2 %3/%4 %5 %6").arg(prf, usr).arg(ano).arg(mes).arg(ctr).arg(access);
        return 0;
    });
    standIns.put<menutargets::CompetencePanel>("WDECWKP02", [&](const QString& prf, const QString& nom, int16_t option,
                                                       const QString& access) -> int16_t {
        // Sampled inside the panel's call, the one moment when the menu must be busy. After the
        // command returns it would be too late to see it.
        busyMeanwhile = static_cast<UQUORVIAWEB*>(menu())->isBusy();
        log << QString("WDECWKP02 %1 %2 %3 [%4]").arg(prf, nom).arg(option).arg(access);
        return 0;
    });
    withMenu([&](UQUORVIAWEB* w) {
        w->MenuClicked("Id_tdectrn07");
        EXPECT_EQ(boxes().texts(), (QStringList{"HÁ UMA NOTA AVULSA PENDENTE PARA EMISSÃO***"}));
        pending = 0;
        w->MenuClicked("Id_tdectrn07");
    });
    // The lookup runs again on each click. The first goes on to invoice 42 of 2014/5, the second
    // to the panel with option 3, and both windows receive the access ADM stored at login.
    EXPECT_EQ(log, (QStringList{"PDECPRC31 " + kPrf, "TDECTRN07 " + kPrf + " 111.222.333-96 2014/5 42 ADM",
                                "PDECPRC31 " + kPrf, "WDECWKP02 " + kPrf + " Prefeitura de Vale Verde 3 [ADM]"}));
    EXPECT_TRUE(busyMeanwhile);
}

TEST_F(MainMenu, FormWindowsGetTheMunicipalityAndTheSixDigitUserCode) {
    kztest::exec("DELETE FROM admtrn00");
    QStringList log;
    // Logs its arguments as received, so the check also catches swapped ones. The user arrives as
    // 000007, the padded form, not as the 7 that was typed.
    standIns.put<menutargets::FormPrintWindow>("WFRMWKP04", [&](const QString& prf, const QString& nom, const QString& user) -> int16_t {
        log << QString("WFRMWKP04 %1 %2 %3").arg(prf, nom, user);
        return 0;
    });
    standIns.put<menutargets::DeadlineNoteWindow>("WFRMWKP11A", [&](const QString& prf, const QString& nom) -> int16_t {
        log << QString("WFRMWKP11A %1 %2").arg(prf, nom);
        return 0;
    });
    // Takes the municipality's code alone, without the name the other two windows get.
    standIns.put<menutargets::SupportEntitiesWindow>("TCADTRN04KZ", [&](const QString& prf) -> int16_t {
        log << "TCADTRN04KZ " + prf;
        return 0;
    });
    withMenu([&](UQUORVIAWEB* w) {
        for (const char* id : {"Id_wfrmwkp04", "Id_wfrmwkp11a", "Id_entidades"}) w->MenuClicked(id);
    });
    EXPECT_EQ(log, (QStringList{"WFRMWKP04 " + kPrf + " Prefeitura de Vale Verde 000007",
                                "WFRMWKP11A " + kPrf + " Prefeitura de Vale Verde", "TCADTRN04KZ " + kPrf}));
}

TEST_F(MainMenu, EscClosesTheMenuAndTheProgramEndsWithItsLastWindow) {
    kztest::exec("DELETE FROM admtrn00");
    KZ_DISP_MOD::OpenObjectCount = 0;  // Main holds its own count
    setCipherKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
    // withMenu can't be used here: it would call KZObjDsp itself and leave by the exit button,
    // while this test needs Main to open the menu and Esc to close it.
    typeLogin("7", "Segredo1");
    bool enterKeptItOpen = false;
    kztest::whenShown("UQUORVIAWEB", [&] {
        QWidget* w = menu();
        kztest::focus(w);
        // Keys go to the widget with the focus, as they would from a keyboard, and to the window
        // itself when nothing has it.
        kztest::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
        // Noted before Esc is sent, since afterwards an empty menu() would not tell which of the
        // two keys closed it.
        enterKeptItOpen = menu() != nullptr;
        kztest::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
    });
    EXPECT_PROGRAM_ENDS(KZ_DISP_MOD::Main([] { UQUORVIAWEB_Display(); }));
    EXPECT_TRUE(enterKeptItOpen);
    // Back at zero, every object counted as opened during the run has been counted as closed.
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 0);
}

}  // namespace
