// The record-window machine on the activity-code register's description, against the view stand-in and
// a real database: modes, the validation chain, navigation, the Confirm order, writing and
// committing, a row in use and a duplicate key.
#include "registers/activity_code_register.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/db/kz_db.h"
#include "runtime/core/kz_seams.h"
#include "tests/runtime/frames/record_double.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"


#include <memory>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace kz;
using recordtest::ScriptedDb;
using recordtest::ViewDouble;

namespace {

const QString kPrf = QStringLiteral("12.345.678/0001-95");
const QString kOther = QStringLiteral("98.765.432/0001-98");
// These are control names as the view double knows them. The list's value is read from view->combo
// and set with choose(), while the key and the name go through view->texts and type().
const QString Code = QStringLiteral("edtKZA194"), Name = QStringLiteral("edtKZA195"), Simples = QStringLiteral("cmbKZA269");

// The last arg() call fills name and ss in one step, so a "%1" inside a name is not taken for a
// place marker. The texts go between single quotes as they are, so a name given here must hold no
// single quote.
void addCode(const QString& prf, int code, const QString& name, const QString& ss = QStringLiteral("NAO")) {
    exec(QStringLiteral("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom, cnae_ss) VALUES ('%1', %2, '%3', '%4')")
             .arg(prf)
             .arg(code)
             .arg(name, ss));
}

// Base of the tests below: it holds one described window made of a view double, the machine under
// test and a database layer that logs statements and can answer with scripted statuses.
class RecordFrame : public kztest::DbTest {
public:
    void SetUp() override {
        kztest::DbTest::SetUp();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('%1', 'PREFEITURA DE TESTE')").arg(kPrf));
        // The description is built anew for each test, so a test may change checks, hooks and
        // flags on it freely. It does so before open(), which hands the description to the view
        // and the machine.
        desc = TCADTRN06::Desc();
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }

    // Opens the window's machine as the display method does, the focus in the key field.
    void open(const QString& access = QStringLiteral("USR")) {
        // The view has to exist before the machine, which is built on a reference to it. The
        // pointer back to the machine can only be set afterwards, and the view needs it to pass on
        // what is typed and entered.
        view = std::make_unique<ViewDouble>(desc);
        machine = std::make_unique<RecordMachine>(desc, *view, db);
        view->machine = machine.get();
        machine->memberReset();
        machine->setParameters(kPrf, access);
        machine->levelStart();
        machine->markShown();
        view->enter(Code);
    }
    // Types a code and leaves the key field (its check runs as the next field is entered).
    void key(int code) {
        // The focus must be in the key field when this is called, because tab() leaves the field
        // that is active. A test that looks up a second key therefore calls view->enter(Code)
        // first, unless a Confirm has already blanked the record and put the focus there.
        view->type(Code, QString::number(code));
        view->tab();
    }
    // Sees committed data only, as it does not read through the program's own connection: in the
    // last test a Stmt finds "ALTERADO" in row 1 while this still returns "PENDENTE".
    QString rowName(int code, const QString& prf = kPrf) {
        return queryValue(QStringLiteral("SELECT cnae_nom FROM cadtrn06 WHERE prf_cod = '%1' AND cnae_cod = %2")
                              .arg(prf)
                              .arg(code));
    }

    // The order of these members matters at destruction, which runs from the last to the first:
    // the machine goes before the view, the database layer and the description it was built on.
    RecordDesc desc;
    ScriptedDb db;
    std::unique_ptr<ViewDouble> view;
    std::unique_ptr<RecordMachine> machine;
};

// ---- modes ------------------------------------------------------------------------------------------

struct ModeCase {
    const char* what;
    QString access;
    // Runs on a window just opened, with row 12 as the only row of the table. It may queue an
    // answer for a question box before the click that asks it.
    std::function<void(RecordFrame&)> act;
    QString mode, levelMode;
    bool deleteEnabled;
    // The name is locked once a row has been read by a user who is not an administrator. A new key
    // leaves it open, since a clerk may still insert.
    bool nameLocked;
};

class ModeTransitions : public RecordFrame {};

// One row, 12, is enough to reach the three modes: key 55 finds nothing and stays in "INS", key 12
// is found and gives "UPD", and deleting 12 leaves no next row to show and gives "DLT".
TEST_F(ModeTransitions, EachEventLeavesTheWindowInItsMode) {
    const std::vector<ModeCase> cases = {
        {"opening", "USR", [](RecordFrame&) {}, "INS", "INS", false, false},
        {"a key not in the table", "USR", [](RecordFrame& f) { f.key(55); }, "INS", "INS", false, false},
        {"a key found, clerk", "USR", [](RecordFrame& f) { f.key(12); }, "UPD", "UPD", true, true},
        {"a key found, administrator", "ADM", [](RecordFrame& f) { f.key(12); }, "UPD", "UPD", true, false},
        {"navigation to the first row", "USR", [](RecordFrame& f) { f.machine->navigateClicked(1); }, "UPD", "UPD",
         true, true},
        {"delete declined", "USR",
         [](RecordFrame& f) {
             f.key(12);
             // The answer is queued before the click because deleteClicked() asks and goes on
             // within the same call.
             boxes().answer(mb::No);
             f.machine->deleteClicked();
         },
         "UPD", "UPD", true, true},
        {"delete refused by a referring taxpayer", "USR",
         [](RecordFrame& f) {
             // The referring row carries the same municipality and code 12, which makes the delete
             // stop. The window then stays on the row in "UPD", just as after a declined question.
             exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, cnae_cod) VALUES ('%1', '1', 12)").arg(kPrf));
             f.key(12);
             f.machine->deleteClicked();
         },
         "UPD", "UPD", true, true},
        {"delete of the last row", "USR",
         [](RecordFrame& f) {
             f.key(12);
             f.machine->deleteClicked();
         },
         "DLT", "DLT", false, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::truncateAll();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('%1', 'P')").arg(kPrf));
        addCode(kPrf, 12, "ATIVIDADE DOZE");
        // Box texts and answers outlast a pass of the loop, so they are emptied before the next
        // window opens.
        boxes().clear();
        open(c.access);
        c.act(*this);
        EXPECT_EQ(machine->mode(), c.mode);
        EXPECT_EQ(machine->levelMode(), c.levelMode);
        // The mode is checked in the machine and again in the view, because a change that never
        // reached the window would leave the user with the wrong commands.
        EXPECT_EQ(view->mode, c.mode);
        EXPECT_EQ(view->deleteEnabled, c.deleteEnabled);
        EXPECT_EQ(view->locked.contains(Name), c.nameLocked);
        EXPECT_FALSE(view->locked.contains(Code));
        // Ends the pass's database work before the next pass truncates the tables. In PostgreSQL a
        // TRUNCATE waits for open transactions that have used the table, and a key read for update
        // leaves one open.
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// Key 12 is shown filled up to seven digits, "0000012", with its row locked for update. Key 13 is
// not in the table, so the name and the list left over from 12 must go and nothing may count as
// read for update any longer.
TEST_F(ModeTransitions, ANewKeyBlanksWhatWasTypedAndAFoundOneShowsItsRow) {
    addCode(kPrf, 12, "ATIVIDADE DOZE", "SIM");
    open();
    key(12);
    EXPECT_EQ(view->texts[Code], "0000012");
    EXPECT_EQ(view->texts[Name], "ATIVIDADE DOZE");
    EXPECT_EQ(view->combo[Simples], "SIM");
    EXPECT_TRUE(machine->readForUpdate());
    view->enter(Code);
    key(13);
    EXPECT_EQ(view->texts[Name], "");
    EXPECT_FALSE(view->combo[Simples].isValid());
    EXPECT_FALSE(machine->readForUpdate());
}

// ---- the validation chain --------------------------------------------------------------------------

TEST_F(RecordFrame, EnteringAFieldValidatesEveryEarlierFieldInOrderAndAChangeAsksAgain) {
    QStringList checked;
    // The fields are indexed from 0 here (key, name, list), while nextToValidate() counts from 1.
    // A value of 3 thus means that the key and the name are done and the list is still to be
    // checked.
    desc.fields[1].check = [&](RecordMachine&) {
        checked << "name";
        return true;
    };
    desc.fields[2].check = [&](RecordMachine&) {
        checked << "simples";
        return true;
    };
    addCode(kPrf, 12, "X");
    open();
    view->type(Code, "12");
    // Jumping straight to the list must run the key's check, seen as one T00182 read, and then the
    // name's. The list's own check waits until that field is left or Confirm is pressed.
    view->enter(Simples);  // past the name
    EXPECT_EQ(db.log.filter("T00182").size(), 1);
    EXPECT_EQ(checked, QStringList({"name"}));
    EXPECT_EQ(machine->nextToValidate(), 3);

    // Going back to the key and on again reads the key again and checks the name again: leaving
    // a field puts the validation back to it.
    view->enter(Code);
    view->enter(Simples);
    EXPECT_EQ(db.log.filter("T00182").size(), 2);
    EXPECT_EQ(checked, QStringList({"name", "name"}));

    // Confirm validates what is left (the list), then writes.
    machine->confirmClicked();
    EXPECT_EQ(checked, QStringList({"name", "name", "simples"}));
}

TEST_F(RecordFrame, ARefusedFieldStopsTheChainKeepsItsPlaceAndTakesTheFocusBack) {
    // A refusal has two parts: refuse() names the control that gets the focus back, and returning
    // false stops the chain. The check already sees the typed text through m.text(), so the field
    // is read into the record before it is checked.
    desc.fields[1].check = [](RecordMachine& m) {
        if (m.text("cnae_nom") != "RECUSADO") return true;
        m.refuse("edtKZA195");
        return false;
    };
    open();
    view->type(Code, "7");
    view->tab();
    view->type(Name, "RECUSADO");
    view->enter(Simples);
    EXPECT_EQ(view->active, Name);
    // The place kept is 2, the refused name. Confirm resumes there, meets the same refusal and
    // gets neither to the rules nor to the insert.
    EXPECT_EQ(machine->nextToValidate(), 2);
    boxes().clear();
    machine->confirmClicked();
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn06"), 0);
    EXPECT_TRUE(boxes().texts().isEmpty());  // the rules were never reached
}

TEST_F(RecordFrame, ConfirmReadsTheFieldBeingTypedInBeforeItChecksIt) {
    open();
    key(31);
    view->choose(Simples, "SIM");
    // The name is typed last and no other field is entered after it, so Confirm itself has to
    // fetch the text from the control. Otherwise the row would be refused or stored without the
    // name.
    view->type(Name, "digitado sem sair");  // and Enter pressed in the field
    machine->confirmClicked();
    EXPECT_EQ(rowName(31), "digitado sem sair");
}

// ---- navigation ------------------------------------------------------------------------------------------

struct NavCase {
    const char* what;
    QList<int> rows;       // codes of the municipality (the other one has 5, 25 and 40)
    // A start key need not exist: 15 is typed between 10 and 20 and leaves the window in "INS"
    // until the navigation finds a row.
    int startKey;          // -1: a fresh window
    // The operations used are 1 for first, 2 for next, 3 for previous, 4 for last and 5 for the
    // row at the typed key or above it.
    int operation;
    // 0 when a row was found and shown, 101 when there was none. With 101 the record stays as it
    // was: next on 30 keeps key 30 in "UPD", and an empty table keeps key 0 in "INS".
    int16_t result;
    int32_t key;           // the key value afterwards
    QString mode;
};

// The other municipality's rows 5, 25 and 40 lie between and beyond this one's, and its own code
// sorts later. A search not bound to the municipality would give 40 for last, or run on past 30,
// instead of stopping.
TEST_F(RecordFrame, NavigationFindsRowsInKeyOrderWithinTheMunicipality) {
    const std::vector<NavCase> cases = {
        {"first, empty", {}, -1, 1, 101, 0, "INS"},
        {"last, empty", {}, -1, 4, 101, 0, "INS"},
        {"next, empty", {}, -1, 2, 101, 0, "INS"},
        {"first, one row", {10}, -1, 1, 0, 10, "UPD"},
        {"last, one row", {10}, -1, 4, 0, 10, "UPD"},
        {"next on the only row", {10}, 10, 2, 101, 10, "UPD"},
        {"next", {10, 20, 30}, 10, 2, 0, 20, "UPD"},
        {"next on the last row stops at the municipality's end", {10, 20, 30}, 30, 2, 101, 30, "UPD"},
        {"last", {10, 20, 30}, 10, 4, 0, 30, "UPD"},
        {"first", {10, 20, 30}, 30, 1, 0, 10, "UPD"},
        {"a key between rows shows the next above it", {10, 20, 30}, 15, 5, 0, 20, "UPD"},
        {"previous shows the row last read", {10, 20, 30}, 20, 3, 0, 20, "UPD"},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::truncateAll();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('%1', 'P')").arg(kPrf));
        for (int code : {5, 25, 40}) addCode(kOther, code, QStringLiteral("OUTRA %1").arg(code));
        for (int code : c.rows) addCode(kPrf, code, QStringLiteral("LINHA %1").arg(code));
        open();
        if (c.startKey >= 0) key(c.startKey);
        EXPECT_EQ(machine->navigate(c.operation), c.result);
        EXPECT_EQ(machine->longValue("cnae_cod"), c.key);
        EXPECT_EQ(machine->mode(), c.mode);
        if (c.result == 0) {
            // The two municipalities' rows are named differently, "LINHA" and "OUTRA", so the name
            // also proves whose row was shown.
            EXPECT_EQ(view->texts[Name], QStringLiteral("LINHA %1").arg(c.key));
        }
        kzdatadc_mod::EndDatabaseLibrary();
    }
}

// Guards the cost of navigation rather than its result: from 1000, next may step at most once
// through T00184, and last must reach 2000 without stepping through the 999 rows between.
TEST_F(RecordFrame, NextAndLastReadAFewRowsWhateverTheTableHolds) {
    exec(QStringLiteral("INSERT INTO cadtrn06 (prf_cod, cnae_cod, cnae_nom, cnae_ss) "
                        "SELECT '%1', g, 'LINHA ' || g, 'NAO' FROM generate_series(1, 2000) g")
             .arg(kPrf));
    open();
    key(1000);
    // The key read has already written to the log, so it is emptied to count the navigation's
    // statements alone.
    db.log.clear();
    EXPECT_EQ(machine->navigate(2), 0);
    EXPECT_EQ(machine->longValue("cnae_cod"), 1001);
    EXPECT_LE(db.log.filter("next T00184").size(), 1);
    db.log.clear();
    EXPECT_EQ(machine->navigate(4), 0);
    EXPECT_EQ(machine->longValue("cnae_cod"), 2000);
    EXPECT_EQ(db.log.filter("next T00184").size(), 0);
}

// After 20 is deleted the window moves to 30. After 30 there is nothing further in this
// municipality, so the record goes blank: it neither turns back to 10 nor takes the other
// municipality's 25.
TEST_F(RecordFrame, DeletingTheLastRowLeavesAnEmptyRecordAndDeletingAnotherShowsTheNext) {
    for (int code : {10, 20, 30}) addCode(kPrf, code, QStringLiteral("LINHA %1").arg(code));
    addCode(kOther, 25, "OUTRA");
    open();
    key(20);
    machine->deleteClicked();
    EXPECT_EQ(machine->longValue("cnae_cod"), 30);
    EXPECT_EQ(view->mode, "UPD");
    EXPECT_TRUE(view->deleteEnabled);
    machine->deleteClicked();  // 30, the municipality's last
    EXPECT_EQ(view->texts[Code], "0000000");
    EXPECT_EQ(view->texts[Name], "");
    EXPECT_FALSE(view->deleteEnabled);
    EXPECT_EQ(queryValue("SELECT string_agg(cnae_cod::text, ',' ORDER BY cnae_cod) FROM cadtrn06"), "10,25");
}

// ---- Confirm -------------------------------------------------------------------------------------------------

TEST_F(RecordFrame, TheFirstFailingRuleSpeaksAndNothingIsWritten) {
    struct Case {
        QString name;
        QVariant simples;
        QString message;
    };
    // With both values missing only the name's message comes, which shows that the rules stop at
    // the first failure. The second case passes the name's rule and so reaches the list's.
    for (const Case& c : {Case{"", QVariant(), "Nome obrigatório!"}, Case{"NOME", QVariant(), "Status S.Simples obrigatório!"},
                          Case{"", "SIM", "Nome obrigatório!"}}) {
        SCOPED_TRACE(c.message.toStdString());
        boxes().clear();
        open();
        key(40);
        view->type(Name, c.name);
        // An invalid QVariant stands for a list the user never touched, so nothing is chosen at
        // all instead of an empty value.
        if (c.simples.isValid()) view->choose(Simples, c.simples);
        machine->confirmClicked();
        // An ASSERT, since the next check looks at the last box and makes sense only if exactly
        // one was shown.
        ASSERT_EQ(boxes().texts(), QStringList({c.message}));
        EXPECT_EQ(boxes().last().icon(), mb::Exclamation);
        EXPECT_EQ(machine->mode(), "INS");
        EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn06"), 0);
    }
}

// Both tables refer to row 12, yet only cadTrn04kz is named. With that one emptied, the next table
// in turn refuses. The single text in each list also shows that the question about deleting was
// not asked.
TEST_F(RecordFrame, TheFirstReferringTableRefusesTheDeleteBeforeAnyQuestion) {
    addCode(kPrf, 12, "DOZE");
    exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, cnae_cod) VALUES ('%1', '1', 12)").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, cnae_cod) VALUES ('%1', '1', 12)").arg(kPrf));
    open();
    key(12);
    machine->deleteClicked();
    EXPECT_EQ(boxes().texts(), QStringList({"Eliminação inválida, existe informação em \"cadTrn04kz\"."}));
    EXPECT_EQ(rowName(12), "DOZE");
    exec("DELETE FROM cadtrn04kz");
    boxes().clear();
    machine->deleteClicked();
    EXPECT_EQ(boxes().texts(),
              QStringList({"Eliminação inválida, existe informação em \"Cadastros/Contribuintes\"."}));
}

TEST_F(RecordFrame, ADeclinedDeleteLeavesTheRowAndTheNextConfirmUpdatesIt) {
    addCode(kPrf, 12, "DOZE", "SIM");
    // A second row is there so that a wrong move would show: had the declined delete been taken
    // for a real one, the Confirm would end on 13 instead of 12.
    addCode(kPrf, 13, "TREZE", "SIM");
    // Opened as administrator, because for a clerk the name of a row already stored is locked and
    // could not be changed by the Confirm that follows.
    open(QStringLiteral("ADM"));
    key(12);
    boxes().answer(mb::No);
    machine->deleteClicked();
    ASSERT_EQ(boxes().texts(), QStringList({"Deseja realmente eliminar estes dados? "}));
    EXPECT_EQ(boxes().last().style, mb::YesNo | mb::Question);
    view->type(Name, "DOZE NOVO");
    machine->confirmClicked();
    EXPECT_EQ(rowName(12), "DOZE NOVO");
    EXPECT_EQ(machine->longValue("cnae_cod"), 12);  // no jump to the next row as after a delete
    EXPECT_EQ(view->mode, "UPD");
}

// What follows a write depends on the mode it was made in. After an insert the window offers a
// blank record with the focus in the key, ready for the next one; after an update it stays on the
// row just written.
TEST_F(RecordFrame, AConfirmedWriteIsCommittedAndTheWindowGoesOnByItsMode) {
    open(QStringLiteral("ADM"));
    key(77);
    view->type(Name, "NOVA ATIVIDADE");
    view->choose(Simples, "NAO");
    machine->confirmClicked();
    // Another connection sees it: the Confirm committed.
    EXPECT_EQ(rowName(77), "NOVA ATIVIDADE");
    EXPECT_EQ(view->mode, "INS");
    EXPECT_EQ(view->texts[Code], "0000000");
    EXPECT_EQ(view->active, Code);

    key(77);
    view->type(Name, "ALTERADA");
    machine->confirmClicked();
    EXPECT_EQ(rowName(77), "ALTERADA");
    EXPECT_EQ(view->mode, "UPD");
    EXPECT_EQ(view->texts[Name], "ALTERADA");
}

TEST_F(RecordFrame, TextsAndNumbersReachTheTableAsTypedWithinTheirLimits) {
    open();
    view->type(Code, "123456789");  // beyond seven digits
    // The beep counter keeps running across tests, so its value is taken first and only the
    // increase is checked.
    const int beeps = KZ_AXFUN::BeepCount();
    view->tab();
    EXPECT_EQ(view->texts[Code], "9999999");
    EXPECT_GT(KZ_AXFUN::BeepCount(), beeps);
    // Accents, both kinds of quote, a percent sign, an underscore and a comment mark must arrive
    // in the column unchanged. This would break if the machine put the typed text into the SQL
    // itself or cut it.
    const QString name = QStringLiteral("AÇÃO D'ÁGUA \"100%\" É_OK; --");
    view->type(Name, name);
    view->choose(Simples, "SIM");
    machine->confirmClicked();
    EXPECT_EQ(rowName(9999999), name);
}

TEST_F(RecordFrame, DeleteIsNoCommandBeforeARowWasRead) {
    // A fresh window's key is 0, and here a row with exactly that key exists. A delete that went
    // by the key alone would remove it, so what counts is whether a row has been read.
    addCode(kPrf, 0, "A LINHA DA CHAVE EM BRANCO");
    open();
    EXPECT_FALSE(view->deleteEnabled);
    machine->KZMoveMnu(6);
    machine->deleteClicked();
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn06"), 1);
}

TEST_F(RecordFrame, TheWindowStaysOpenWhileItsSearchIs) {
    // Starts as true so that the test also fails if the search hook never runs.
    bool closedDuringSearch = true;
    desc.hooks.select = [&](RecordMachine& m) { closedDuringSearch = m.queryUnload(); };
    open();
    machine->selectClicked();
    EXPECT_FALSE(closedDuringSearch);
    // The close turned down during the search is not remembered either: the window does not close
    // by itself once the search ends, and a new request is then granted.
    EXPECT_FALSE(machine->closeRequested());
    EXPECT_TRUE(machine->queryUnload());
}

TEST_F(RecordFrame, TheCalculatorsNumberIsReadLikeATypedOne) {
    open();
    view->calculatorAnswer = 123456789;
    const int beeps = KZ_AXFUN::BeepCount();
    // The argument is the field's number counted from 1, so 1 is the key. The calculator's
    // 123456789 meets the same limit as a typed number and becomes 9999999 with a beep.
    machine->calculatorRequested(1);
    EXPECT_EQ(view->texts[Code], "9999999");
    EXPECT_EQ(machine->longValue("cnae_cod"), 9999999);
    EXPECT_GT(KZ_AXFUN::BeepCount(), beeps);
    // The calculator must leave no trace behind: the key field takes typing again and focus events
    // are no longer held back.
    EXPECT_FALSE(view->disabled.contains(Code));
    EXPECT_FALSE(machine->focusSuppressed());
}

// A field that takes no typing (locked, or disabled) takes nothing through its F4 list, its
// calculator or its calendar either; an open one takes what they give.
TEST_F(RecordFrame, APopupChangesNoFieldThatTakesNoTyping) {
    addCode(kPrf, 12, "DOZE");
    int listed = 0;
    // The list writes into the record and then shows the control, so both the machine's text and
    // the view's change, and the checks below compare both.
    desc.fields[1].onF4([&](RecordMachine& m) {
        ++listed;
        m.setValue("cnae_nom", QStringLiteral("DA LISTA"));
        m.show(Name);
    });
    desc.fields[1].calendar = true;
    struct Case {
        const char* what;
        QString control;
        std::function<void(RecordMachine&)> request;
        QString changedName;
        int changedCode;
    };
    const std::vector<Case> cases = {
        {"F4", Name, [](RecordMachine& m) { m.f4Pressed(2); }, "DA LISTA", 12},
        {"the calendar", Name, [](RecordMachine& m) { m.calendarRequested(2); }, "DO CALENDARIO", 12},
        {"the calculator", Code, [](RecordMachine& m) { m.calculatorRequested(1); }, "DOZE", 77},
    };
    enum class Field { Locked, Disabled, Open };
    for (const Case& c : cases) {
        for (const Field state : {Field::Locked, Field::Disabled, Field::Open}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(int(state)));
            listed = 0;
            // As administrator the name of the found row is open, so any lock in a pass is the one
            // the test sets itself.
            open(QStringLiteral("ADM"));
            key(12);
            view->calculatorAnswer = 77;
            view->calendarAnswer = QStringLiteral("DO CALENDARIO");
            if (state == Field::Locked) view->setLocked(c.control, true);
            if (state == Field::Disabled) view->setControlEnabled(c.control, false);
            c.request(*machine);
            // From here to the end of the block this name hides the fixture's open(), so the
            // window has to be opened above it.
            const bool open = state == Field::Open;
            // Each request touches one field: the calculator turns the code into 77 but leaves the
            // name "DOZE", while the list and the calendar change the name and leave the code 12.
            EXPECT_EQ(machine->text("cnae_nom"), open ? c.changedName : "DOZE");
            EXPECT_EQ(view->texts[Name], open ? c.changedName : "DOZE");
            EXPECT_EQ(machine->longValue("cnae_cod"), open ? c.changedCode : 12);
            // The address comparison picks out the F4 case and works only because the loop takes c
            // by reference; a copy would never equal the first element.
            EXPECT_EQ(listed, open && &c == &cases[0] ? 1 : 0);  // the list opens only over an open field
        }
    }
}

// ---- locks and duplicates ------------------------------------------------------------------------------------

TEST_F(RecordFrame, ARowInUseIsShownRefusedAndNeitherWrittenNorDeletable) {
    addCode(kPrf, 12, "DOZE", "SIM");
    // Two statuses for two reads of the key: the first is used up by key(12), the second by the
    // Confirm that reads it again.
    db.script["T00182"] = {kzdatadc_mod::ST_IN_USE, kzdatadc_mod::ST_IN_USE};
    open(QStringLiteral("ADM"));
    key(12);
    EXPECT_EQ(boxes().texts(), QStringList({"O registro esta sendo utilizado"}));
    EXPECT_EQ(boxes().last().icon(), mb::Exclamation);
    EXPECT_EQ(view->texts[Name], "DOZE");
    EXPECT_EQ(view->mode, "UPD");
    EXPECT_FALSE(view->deleteEnabled);
    EXPECT_EQ(machine->nextToValidate(), 1);  // the key stays to be read again
    view->type(Name, "MUDADO");
    machine->confirmClicked();  // the key is read again: still in use
    EXPECT_EQ(boxes().texts().count("O registro esta sendo utilizado"), 2);
    EXPECT_EQ(rowName(12), "DOZE");
    // T00188 is the update. It must not even be tried, since the row was never held by this
    // window.
    EXPECT_EQ(db.count("exec T00188"), 0);
}

// A failed insert does not go on as after a write (no commit, no blank record): the window shows
// what is stored under the key, here nothing, so the record stays as typed for a new "Confirmar".
TEST_F(RecordFrame, ADuplicateInsertSaysSoAndTheWindowStaysOnTheRecord) {
    // Only one failure is scripted for the insert T00187, so the first Confirm is told of a
    // duplicate and the second one reaches the real table and writes the row.
    db.script["T00187"] = {1};
    open();
    key(88);
    view->type(Name, "DUPLICADA");
    view->choose(Simples, "SIM");
    machine->confirmClicked();
    EXPECT_EQ(boxes().texts(), QStringList({"Ja existe o registro"}));
    EXPECT_EQ(db.log.filter("commit").size(), 0);
    EXPECT_EQ(view->mode, "INS");
    EXPECT_EQ(view->texts[Name], "DUPLICADA");
    boxes().clear();
    machine->confirmClicked();
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(rowName(88), "DUPLICADA");
}

TEST_F(RecordFrame, AWindowCanKeepTheTypedRecordWhenItsWriteFails) {
    // With nothing stored under 88 the outcome matches that of the default setting. The two part
    // ways when the key does exist: by default the window then shows the stored row in place of
    // the typed one.
    desc.keepRecordOnFailedWrite = true;
    db.script["T00187"] = {1};
    open();
    key(88);
    view->type(Name, "DUPLICADA");
    view->choose(Simples, "SIM");
    machine->confirmClicked();
    EXPECT_EQ(boxes().texts(), QStringList({"Ja existe o registro"}));
    EXPECT_EQ(db.log.filter("commit").size(), 0);
    EXPECT_EQ(view->mode, "INS");
    EXPECT_EQ(view->texts[Name], "DUPLICADA");
    // Put right, the same record goes in.
    boxes().clear();
    machine->confirmClicked();
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(rowName(88), "DUPLICADA");
}

TEST_F(RecordFrame, TheKeysAfterFieldStepRunsOnlyForAKeyNoHookRefused) {
    addCode(kPrf, 12, "DOZE");
    QStringList seen;
    // The hook runs after the key's row has been read, so it already sees mode and name: "UPD
    // DOZE" for 12 and "INS " with an empty name for 13. Returning true refuses the key, and
    // "depois 13" therefore never appears.
    desc.hooks.keyRefused = [&](RecordMachine& m) {
        seen << m.mode() + " " + m.text("cnae_nom");
        return m.longValue("cnae_cod") == 13;
    };
    desc.fields[0].afterward([&](RecordMachine& m) { seen << "depois " + QString::number(m.longValue("cnae_cod")); });
    desc.fields[1].afterward([&](RecordMachine& m) { seen << "nome " + m.text("cnae_nom"); });
    open();
    key(12);
    EXPECT_EQ(seen, QStringList({"UPD DOZE", "depois 12"}));
    view->tab();
    EXPECT_EQ(seen.last(), "nome DOZE");
    seen.clear();
    view->enter(Code);
    key(13);
    EXPECT_EQ(seen, QStringList({"INS "}));
}

// Either side can lock: the window's Lock does so for an administrator, and the access lock holds
// for a clerk on a stored row even against Free. Where access does not lock, Free opens a locked
// field and Keep leaves it as it was.
TEST_F(RecordFrame, AWindowsOwnLockConditionCombinesWithTheAccessLock) {
    // The window's condition: Lock, Free or Keep; the access lock: "INS" or "ADM" free, "UPD" locks.
    struct Case {
        LockRule own;
        const char* access;
        bool existing;  // a row read ("UPD") or a new key ("INS")
        bool lockedBefore;
        bool lockedAfter;
    };
    const Case cases[] = {
        {LockRule::Lock, "ADM", false, false, true}, {LockRule::Free, "ADM", true, true, false},
        {LockRule::Free, "USR", true, false, true},  {LockRule::Keep, "USR", false, true, true},
        {LockRule::Keep, "ADM", true, false, false}, {LockRule::Free, "USR", false, true, false},
    };
    addCode(kPrf, 12, "DOZE");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        LockRule own = c.own;
        desc.fields[1].lockable = true;
        desc.fields[1].lockedAlsoBy([&own](const RecordMachine&) { return own; });
        open(c.access);
        view->setLocked(Name, c.lockedBefore);
        key(c.existing ? 12 : 77);
        EXPECT_EQ(view->isLocked(Name), c.lockedAfter);
    }
}

TEST_F(RecordFrame, TheBlankRecordKeepsWhatTheWindowAsksAndADeleteHasItsOwnHook) {
    addCode(kPrf, 12, "DOZE");
    desc.keptOnBlank = {"cnae_ss"};
    QStringList seen;
    // The hook still sees the deleted row's key, 12, with a flag of 1 for deleted. The record is
    // blanked only after it has run, so a window can use the old values there.
    desc.hooks.afterDelete = [&](RecordMachine& m, bool deleted) {
        seen << QStringLiteral("%1 %2").arg(m.longValue("cnae_cod")).arg(deleted);
    };
    open(QStringLiteral("ADM"));
    key(12);
    boxes().answer(mb::Yes);
    machine->deleteClicked();
    EXPECT_EQ(seen, QStringList({"12 1"}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn06"), 0);
    // No row after it: the blank record, the kept value still there.
    EXPECT_EQ(machine->longValue("cnae_cod"), 0);
    EXPECT_EQ(machine->text("cnae_ss"), "NAO");
}

TEST_F(RecordFrame, AnUpdateAfterAnotherCommitTakesTheRowLockAgainFirst) {
    addCode(kPrf, 12, "DOZE", "SIM");
    open(QStringLiteral("ADM"));
    key(12);
    view->type(Name, "SEM COMMIT NO MEIO");
    machine->confirmClicked();
    // One fetch in all: the lock taken when the key was read still holds at Confirm, so the row is
    // not read a second time.
    EXPECT_EQ(db.count("fetch T00182"), 1);

    view->enter(Code);
    key(12);
    // A commit ends the transaction and with it the row locks, so the machine no longer holds row
    // 12 although the window still shows it as read for update.
    CommitWork();  // a procedure or another window commits the shared connection
    db.log.clear();
    view->type(Name, "COM COMMIT NO MEIO");
    machine->confirmClicked();
    const int relock = int(db.log.indexOf("fetch T00182"));
    // indexOf() gives -1 when the entry is missing, which would pass the "less than" check below,
    // so its presence is asserted first.
    ASSERT_GE(relock, 0);
    EXPECT_LT(relock, db.log.indexOf("exec T00188"));
    EXPECT_EQ(rowName(12), "COM COMMIT NO MEIO");
}

// ---- two stations on one database ----------------------------------------------------------------------------

class TwoStations : public RecordFrame {
public:
    // A short lock timeout, so that the waits stay short.
    static void SetUpTestSuite() { kzcsgral_MOD::SetLockTimeoutMs(300); }
    // Takes the short limit back after the suite, so that other tests do not run with 300 ms.
    static void TearDownTestSuite() { kzcsgral_MOD::SetLockTimeoutMs(std::nullopt); }
};

TEST_F(TwoStations, ARowAnotherStationHoldsIsShownInUseAndItsWorkStays) {
    addCode(kPrf, 12, "DOZE", "SIM");
    kztest::OtherStation holder;
    // run() returns an empty text on success and the SQLSTATE on an error, which is why setup
    // steps are compared with "".
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("UPDATE cadtrn06 SET cnae_nom = 'DO OUTRO' WHERE cnae_cod = 12"), "");
    open(QStringLiteral("ADM"));
    key(12);
    // Here the refusal comes from a real row lock and not from a script. The holder's update is
    // uncommitted, so PostgreSQL still lets this window read the old "DOZE", but it cannot lock
    // the row; hence no delete and no read for update.
    EXPECT_EQ(boxes().texts(), QStringList({"O registro esta sendo utilizado"}));
    EXPECT_EQ(view->mode, "UPD");
    EXPECT_EQ(view->texts[Name], "DOZE");  // as committed
    EXPECT_FALSE(view->deleteEnabled);
    EXPECT_FALSE(machine->readForUpdate());
    ASSERT_EQ(holder.run("COMMIT"), "");
    EXPECT_EQ(rowName(12), "DO OUTRO");

    view->enter(Code);
    key(12);  // free now
    EXPECT_TRUE(machine->readForUpdate());
    EXPECT_EQ(view->texts[Name], "DO OUTRO");
    EXPECT_TRUE(view->deleteEnabled);
}

// A window that closes lets the rows its key reads locked go at once, so another station can take
// them; the open work of the program's other windows is neither lost nor, when the locks can go
// alone, committed before its time.
TEST_F(TwoStations, AClosedWindowReleasesTheRowsItsKeyReadLockedAndKeepsOtherWork) {
    struct Case {
        const char* what;
        std::function<void(TwoStations&, Stmt&)> act;  // the statement writes row 1 as another window would
        // It depends on the order of the work. A write made before the key read can stay open
        // while the later row locks are dropped; one made after it cannot be kept apart from them,
        // and the close commits it.
        bool otherWorkCommitted;                       // at the close (otherwise still pending after it)
    };
    const Case cases[] = {
        {"another window's write before the key read stays pending",
         [](TwoStations& t, Stmt& pending) {
             pending.execute();
             t.key(12);
         },
         false},
        {"two rows read one after the other",
         [](TwoStations& t, Stmt& pending) {
             pending.execute();
             t.key(12);
             t.view->enter(Code);
             t.key(13);
         },
         false},
        {"another window wrote after the key read: the close commits",
         [](TwoStations& t, Stmt& pending) {
             t.key(12);
             pending.execute();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::truncateAll();
        exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('%1', 'PREFEITURA DE TESTE')").arg(kPrf));
        addCode(kPrf, 1, "PENDENTE");
        addCode(kPrf, 12, "DOZE");
        addCode(kPrf, 13, "TREZE");
        open(QStringLiteral("ADM"));
        // This statement runs on the program's shared connection, outside the machine, just as
        // another window's write would.
        Stmt pending("TEST", "T_PENDING");
        pending.declare(true, "UPDATE cadtrn06 SET cnae_nom = 'ALTERADO' WHERE cnae_cod = 1");
        c.act(*this, pending);
        kztest::OtherStation other;
        ASSERT_EQ(other.run("SET lock_timeout = '100ms'"), "");
        // 55P03 is PostgreSQL's code for a lock that is not available, and NOWAIT returns it at
        // once. The other station opens no transaction, so a lock it does get ends with its
        // statement and does not disturb the later checks.
        ASSERT_EQ(other.run("SELECT 1 FROM cadtrn06 WHERE cnae_cod = 12 FOR UPDATE NOWAIT"), "55P03")
            << "the shown row is locked while the window is open";

        // Closing takes two calls in this order: queryUnload() says whether the window may close,
        // and unloading() then lets the locks go.
        ASSERT_TRUE(machine->queryUnload());
        machine->unloading();
        // Row 13 matters in the second case, where two keys were read in turn: the close must free
        // both rows, not just the one shown last.
        for (int code : {12, 13})
            EXPECT_EQ(other.run(QStringLiteral("SELECT 1 FROM cadtrn06 WHERE cnae_cod = %1 FOR UPDATE NOWAIT").arg(code)), "")
                << code;
        EXPECT_EQ(rowName(1), c.otherWorkCommitted ? "ALTERADO" : "PENDENTE");
        // Whatever was still pending is the program's to commit later.
        kz::CommitWork();
        EXPECT_EQ(rowName(1), "ALTERADO");
        kzdatadc_mod::EndDatabaseLibrary();
        boxes().clear();
    }
}

// A delete that meets the row held by another station deletes nothing, says so, and leaves the
// window on the row instead of moving on to the next one as after a delete.
TEST_F(TwoStations, ADeleteThatMeetsALockStaysOnTheRow) {
    addCode(kPrf, 12, "DOZE", "SIM");
    // Row 13 gives the window somewhere to go, so staying on 12 proves that the failed delete was
    // not handled like a completed one.
    addCode(kPrf, 13, "TREZE", "SIM");
    open(QStringLiteral("ADM"));
    machine->navigateClicked(1);  // shown by the navigation: not held by the window
    ASSERT_EQ(machine->longValue("cnae_cod"), 12);
    kztest::OtherStation holder;
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("SELECT 1 FROM cadtrn06 WHERE cnae_cod = 12 FOR UPDATE"), "");
    boxes().answer(mb::Yes);
    machine->deleteClicked();
    EXPECT_EQ(boxes().last().text, "O registro esta sendo utilizado");
    // The question was answered with Yes, so the delete was really tried. The absence of a commit
    // shows that the failure ended it there.
    EXPECT_EQ(db.count("commit"), 0);
    EXPECT_EQ(machine->longValue("cnae_cod"), 12);
    EXPECT_EQ(view->texts[Name], "DOZE");
    EXPECT_EQ(view->mode, "UPD");
    ASSERT_EQ(holder.run("ROLLBACK"), "");
    EXPECT_EQ(rowName(12), "DOZE");
}

// An insert that meets the key another station inserted meanwhile is told; the window then shows
// that station's row (the typed record undone with the failed step), and the program's other open
// work stays as it was, neither undone nor committed.
TEST_F(TwoStations, AKeyAnotherStationInsertedMeanwhileIsToldAndNothingElseIsLost) {
    addCode(kPrf, 1, "PENDENTE");
    open(QStringLiteral("ADM"));
    // Pending work of the program on the shared connection, as another window may leave it.
    Stmt pending("TEST", "T_PENDING");
    pending.declare(true, "UPDATE cadtrn06 SET cnae_nom = 'ALTERADO' WHERE cnae_cod = 1");
    pending.execute();
    key(88);
    kztest::OtherStation other;
    // Inserted after key(88) found nothing, so the window is in "INS" and learns of the row only
    // when its own insert fails.
    ASSERT_EQ(other.run(QStringLiteral("INSERT INTO cadtrn06 VALUES ('%1', 88, 'DO OUTRO', 'SIM')").arg(kPrf)), "");
    view->type(Name, "MINHA");
    view->choose(Simples, "SIM");
    machine->confirmClicked();
    EXPECT_EQ(boxes().texts(), QStringList({"Ja existe o registro"}));
    EXPECT_EQ(view->mode, "UPD");
    EXPECT_EQ(view->texts[Name], "DO OUTRO");
    EXPECT_EQ(rowName(88), "DO OUTRO");
    Stmt seen("TEST", "T_SEEN");
    seen.declare(false, "SELECT cnae_nom FROM cadtrn06 WHERE cnae_cod = 1");
    ASSERT_EQ(seen.fetchFirst(), 0);
    // In PostgreSQL an error spoils the whole transaction unless a savepoint confines it. That
    // this change is still readable on the program's connection shows that only the insert was
    // undone.
    EXPECT_EQ(seen.trimmed(1), "ALTERADO");  // still pending in the program's work
    seen.release();
    // Read from outside, the row still has its old name, so the failed Confirm has not committed
    // the other work either.
    EXPECT_EQ(rowName(1), "PENDENTE");
}

}  // namespace
