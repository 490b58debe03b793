// The receipt windows driven through their real widgets offscreen: a new receipt with a drawn
// number and its printed receipt, the rules, deletion, navigation and the access lock on the
// reference window; the service takers' window kept to its month; every statement of the five
// windows against the real schema.
#include "receipts/receipt_windows.h"
#include "runtime/db/kz_db.h"
#include "declarations/competence_panel.h"
#include "searches/search_targets.h"
#include "tests/receipts/receipt_fixture.h"

#include <QLabel>

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace receipttest;

namespace {

// Checks the statements of five receipt windows against the database, then works the windows as a
// clerk would. A typed or drawn number is looked up when the field is left, which puts the window
// in INS for a free number or UPD for a stored one; the fields are then filled and confirmed, and
// the outcome is read from the message boxes, the table and the preview. Answers to message boxes
// are queued before the click that raises them. The windows stay open after KZObjDsp returns, so
// the tests settle pending events before looking at them.
TEST_F(ReceiptTest, EveryStatementOfTheFiveWindowsIsValidOnTheSchema) {
    for (const kz::RecordDesc* desc : {&TDECTRN08::Desc(), &TDECTRN10::Desc(), &TDECTRN11::Desc(), &TDECTRN12::Desc(),
                                       &TDECTRN13::Desc()}) {
        QVector<kz::StatementDesc> all = {desc->keyRead, desc->navigation, desc->insert, desc->update, desc->remove};
        all += desc->constants;
        all += desc->lookups;
        for (const kz::StatementDesc& s : all) {
            SCOPED_TRACE((desc->objectName + " " + s.cursorId).toStdString());
            int params = 0;
            // Rewriting the placeholders also counts them, and the count has to match the declared
            // parameters or the values would be bound to the wrong places.
            const QString sql = kzdata::rewritePlaceholders(s.sql, &params);
            EXPECT_EQ(params, s.params.size());
            // PREPARE makes the server parse the statement and resolve its tables and columns
            // without running it, so even the deletes can be checked with no rows.
            EXPECT_NO_THROW(exec("PREPARE kz_check AS " + sql));
            // Frees the name kz_check; a second PREPARE under the same name would fail.
            exec("DEALLOCATE ALL");
        }
    }
}

// Works the TDECTRN08 window. The helpers find their widgets by name at each call and hold no
// pointers, and all but addReceipt, which writes straight to the table, need the window opened
// first.
class Issuers : public ReceiptTest {
protected:
    // The default access "ADM" leaves stored receipts editable; "USR" is passed to see them
    // locked.
    QWidget* open(const QString& access = "ADM", const QString& usr = kUsr) {
        TDECTRN08::KZObjDsp(kPrf, usr, access);
        kztest::settle(2);
        return window("TDECTRN08");
    }
    template <typename T = QWidget>
    T* c(const char* name) { return control<T>("TDECTRN08", name); }
    QLineEdit* number() { return c<QLineEdit>("edtKZA519"); }
    QString mode() { return c<QLineEdit>("edtKZVMode")->text(); }
    // "Novo" is a label and not a button, so it gets a plain mouse click. The click must come
    // before the Tab that looks the drawn number up.
    void drawNumber() {
        QTest::mouseClick(c<QLabel>("Novo"), Qt::LeftButton);
        kztest::settle(2);
    }
    // The fields of a receipt, as a clerk fills them in.
    void fill(const QString& nf1, const QString& nf2, const QString& name, const QString& identity, const QString& doc) {
        // The fields are left one by one with Tab so that each runs its own exit handling. An
        // empty identity leaves the list as it stands, which means that a repeated fill keeps an
        // earlier choice.
        choose(c<QComboBox>("dynKZA165"), "NF. Serviços");
        typeAndTab(c("edtKZA521"), nf1);
        typeAndTab(c("edtKZA522"), nf2);
        typeAndTab(c("edtKZA523"), name);
        if (!identity.isEmpty()) choose(c<QComboBox>("cmbKZA524"), identity);
        typeAndTab(c("edtKZA525"), doc);
    }
    void confirm() { kztest::click(c<QPushButton>("Btn_enter1")); kztest::settle(2); }
    // Both places marked %3 take the number, so receipt 5 gets the document D5. The first invoice
    // is 1 and the last 9 in every row added here.
    void addReceipt(const QString& usr, int number, const QString& name) {
        exec(QStringLiteral("INSERT INTO dectrn08 (prf_cod, usr_cnpj, den_num, den_dat, tdf_cod, den_nf1, den_nf2, den_nom, "
                            "den_tpd, den_doc) VALUES ('%1', '%2', %3, '2041-01-10', 1, 1, 9, '%4', 12, 'D%3')")
                 .arg(kPrf, usr)
                 .arg(number)
                 .arg(name));
    }
};

TEST_F(Issuers, ANewReceiptTakesTheNextNumberTodayAndItsPrintedReceipt) {
    ASSERT_TRUE(open());
    EXPECT_EQ(c<QLineEdit>("edtKZA192")->text(), "PADARIA CENTRAL LTDA");
    EXPECT_EQ(c<QLabel>("Pgm")->text(), "TdecTrn08");
    EXPECT_FALSE(c<QPushButton>("Btn_delete1")->isEnabled());
    drawNumber();
    // The fixture sets the counter to 41, so the next number is 42, shown with six digits.
    EXPECT_EQ(number()->text(), "000042");
    EXPECT_TRUE(number()->hasFocus());
    EXPECT_EQ(queryValue("SELECT prf_cpent FROM admtrn01"), "42");  // drawn and kept at once
    // Leaving the field looks up receipt 42; none is stored yet, so the window goes into insert
    // mode.
    kztest::pressKey(number(), Qt::Key_Tab);
    EXPECT_EQ(mode(), "INS");
    EXPECT_EQ(c<QLineEdit>("edtKZA520")->text(), "05/03/2041");  // today, in 2041 too
    fill("120", "125", "joao da silva", "Passaporte", "x123");
    // Queued before confirming, because the question is raised while the confirmation is still
    // being handled.
    boxes().answer(kz::mb::Yes);  // "Emitir Comprovante ?"
    confirm();
    EXPECT_EQ(boxes().texts(), QStringList({"Emitir Comprovante ?"}));
    // One string checks the whole row: the name and document typed in small letters are stored in
    // capitals, and "Passaporte" is stored as 9.
    EXPECT_EQ(queryValue("SELECT den_dat || '|' || tdf_cod || '|' || den_nf1 || '|' || den_nf2 || '|' || den_nom || '|' || "
                         "den_tpd || '|' || den_doc FROM dectrn08 WHERE den_num = 42"),
              "2041-03-05|1|120|125|JOAO DA SILVA|9|X123");
    const QStringList pages = previewPages();
    ASSERT_EQ(pages.size(), 1);
    const QStringList l = lines(pages[0]);
    EXPECT_TRUE(l.contains("Nf.Inicial...........: 000120"));
    EXPECT_TRUE(l.contains("sequência informada acima."));
    EXPECT_TRUE(l.contains("Vale Verde, 5 de Março de 2041"));
    // Ready for the next receipt.
    EXPECT_EQ(mode(), "INS");
    // The counter is not drawn from again by itself; the number stays at zero until the clerk
    // draws or types one.
    EXPECT_EQ(number()->text(), "000000");
}

// Another station saved the same number first: the clerk hears so and is offered no receipt to
// print (it would be the other station's); nothing of the typed receipt is written.
TEST_F(Issuers, ASaveRefusedBecauseAnotherStationTookTheNumberOffersNoReceipt) {
    open();
    typeAndTab(number(), "42");
    // The window has found number 42 free at this point. The other row arrives after this lookup
    // and before the save, so only the insert itself can meet the clash.
    EXPECT_EQ(mode(), "INS");
    fill("120", "125", "joao da silva", "Passaporte", "x123");
    kztest::OtherStation other;
    ASSERT_EQ(other.run(QStringLiteral("INSERT INTO dectrn08 (prf_cod, usr_cnpj, den_num, tdf_cod, den_nf1, den_nf2, den_nom, "
                                       "den_tpd, den_doc) VALUES ('%1', '%2', 42, 1, 7, 8, 'OUTRA ESTACAO', 1, 'O1')")
                            .arg(kPrf, kUsr)),
              "");
    boxes().answer(kz::mb::Yes);  // would print, if asked
    confirm();
    EXPECT_EQ(boxes().texts(), QStringList({"Ja existe o registro"}));
    EXPECT_EQ(preview(), nullptr);
    // One row with the values 7, OUTRA ESTACAO and O1 shows that the refused save neither added a
    // second row nor overwrote the first.
    EXPECT_EQ(other.value("SELECT count(*) || '|' || max(den_nf1) || '|' || max(den_nom) || '|' || max(den_doc) FROM dectrn08"),
              "1|7|OUTRA ESTACAO|O1");
}

TEST_F(Issuers, TheRulesSpeakOneAtATimeAndNothingIsWrittenUntilAllPass) {
    open();
    // The number is typed once for all cases: a refused confirmation leaves the window on receipt
    // 7 and its fields open for correction.
    typeAndTab(number(), "7");
    struct Case {
        const char* nf1;
        const char* nf2;
        const char* name;
        const char* identity;
        const char* doc;
        const char* message;  // nullptr: saved
    };
    // Each case mends the fault reported by the one before it, which fixes the order of the rules:
    // name, identity, document, then the invoice range. A range from 121 to 120 is refused, while
    // 120 to 120 passes as a single invoice.
    const Case cases[] = {
        {"1", "2", "", "", "", "Nome do solicitante obrigatório!"},
        {"1", "2", "ANA", "", "", "Doc. Identificação obrigatório!"},
        {"1", "2", "ANA", "Rg - Registro Geral", "", "N/Documento obrigatório!"},
        {"121", "120", "ANA", "Rg - Registro Geral", "55", "Sequência de NF inválida!"},
        {"120", "120", "ANA", "Rg - Registro Geral", "55", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message ? k.message : "saved");
        boxes().clear();
        boxes().answer(kz::mb::No);  // no receipt printed
        fill(k.nf1, k.nf2, k.name, k.identity, k.doc);
        confirm();
        if (k.message) {
            // The first case breaks three rules at once, with name, identity and document all
            // empty, yet exactly one message may appear.
            EXPECT_EQ(boxes().texts(), QStringList({k.message}));
            EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn08"), 0);
        } else {
            EXPECT_EQ(boxes().texts(), QStringList({"Emitir Comprovante ?"}));
            EXPECT_EQ(queryValue("SELECT den_nf1 || '-' || den_nf2 FROM dectrn08 WHERE den_num = 7"), "120-120");
        }
    }
}

TEST_F(Issuers, NavigationStaysWithTheTaxpayerAndDeletingMovesOnWithoutOfferingAReceipt) {
    addReceipt(kUsr, 5, "CINCO");
    addReceipt(kUsr, 9, "NOVE");
    addReceipt(kUsr, 12, "DOZE");
    // Number 7 lies between 5 and 9 of the window's taxpayer, so a Next that ignored the taxpayer
    // would stop at it.
    addReceipt(kOther, 7, "OUTRO");
    open();
    // Reads the field afresh at each call, since every navigation step puts another receipt in it.
    auto name = [this] { return c<QLineEdit>("edtKZA523")->text(); };
    kztest::click(c<QPushButton>("Btn_first1"));
    EXPECT_EQ(name(), "CINCO");
    EXPECT_EQ(mode(), "UPD");
    kztest::click(c<QPushButton>("Btn_next1"));
    EXPECT_EQ(name(), "NOVE");
    kztest::click(c<QPushButton>("Btn_last1"));
    EXPECT_EQ(number()->text(), "000012");
    // Another taxpayer's number is a new receipt of this one.
    typeAndTab(number(), "7");
    EXPECT_EQ(mode(), "INS");
    EXPECT_EQ(name(), "");

    // Stands on the middle receipt before deleting, so that there is one on either side and the
    // move to 12 shows the direction.
    typeAndTab(number(), "9");
    EXPECT_TRUE(c<QPushButton>("Btn_delete1")->isEnabled());
    boxes().answer(kz::mb::Yes);  // "Deseja realmente eliminar estes dados? "
    kztest::click(c<QPushButton>("Btn_delete1"));
    kztest::settle(2);
    EXPECT_EQ(boxes().texts(), QStringList({"Deseja realmente eliminar estes dados? "}));
    // A deletion is confirmed through the same window but must not lead to the printing that
    // follows a save.
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn08 WHERE den_num = 9"), 0);
    EXPECT_EQ(number()->text(), "000012");  // the next receipt
    EXPECT_EQ(name(), "DOZE");
}

TEST_F(Issuers, AClerkSeesAnExistingReceiptLockedAndMayStillDeleteIt) {
    addReceipt(kUsr, 5, "CINCO");
    open("USR");
    typeAndTab(number(), "5");
    EXPECT_EQ(mode(), "UPD");
    EXPECT_TRUE(c<QLineEdit>("edtKZA523")->isReadOnly());
    // The key field stays open while the rest is locked, or the clerk could not move on to another
    // number.
    EXPECT_FALSE(number()->isReadOnly());
    boxes().answer(kz::mb::Yes);
    kztest::click(c<QPushButton>("Btn_delete1"));
    EXPECT_EQ(queryCount("SELECT count(*) FROM dectrn08"), 0);
    // A new receipt is open to the clerk.
    typeAndTab(number(), "6");
    EXPECT_EQ(mode(), "INS");
    EXPECT_FALSE(c<QLineEdit>("edtKZA523")->isReadOnly());
}

TEST_F(Issuers, RelatorioPrintsTheStoredReceiptAtOnce) {
    addReceipt(kUsr, 5, "CINCO");
    open();
    typeAndTab(number(), "5");
    typeAndTab(c("edtKZA521"), "77");  // not saved: the receipt shows what is stored
    kztest::click(c<QPushButton>("Btn_report1"));
    const QStringList pages = previewPages();
    ASSERT_EQ(pages.size(), 1);
    // The stored first invoice is 1, so 000001 is printed and not the 77 standing in the field.
    EXPECT_TRUE(lines(pages[0]).contains("Nf.Inicial...........: 000001"));
    // Printing must not save the pending edit either.
    EXPECT_EQ(queryValue("SELECT den_nf1 FROM dectrn08 WHERE den_num = 5"), "1");
}

TEST_F(Issuers, ATaxpayerNotRegisteredIsChosenAgainInTheSearchAndItsReceiptsFollow) {
    QString searchedIn;
    const auto* registered = searchtargets::TextSearch::find("WCADWKP11");
    // The registered search is copied before add replaces its entry, so that the same function can
    // be put back afterwards.
    const auto real = registered ? *registered : searchtargets::TextSearch::Fn{};
    // Stands in for the search window and picks kUsr at once. It refers to locals of this test, so
    // it must be unregistered before the test ends.
    searchtargets::TextSearch::add("WCADWKP11", [&](const QString& prf, QString& code) -> int16_t {
        searchedIn = prf;
        code = kUsr;
        return 0;
    });
    // The search is reached while the window opens, which is why the real one can be restored
    // straight after this call.
    open("ADM", kOther);
    if (real) searchtargets::TextSearch::add("WCADWKP11", real);
    else searchtargets::TextSearch::remove("WCADWKP11");
    EXPECT_EQ(searchedIn, kPrf);
    EXPECT_EQ(c<QLineEdit>("edtKZA190")->text(), kUsr);
    EXPECT_EQ(c<QLineEdit>("edtKZA192")->text(), "PADARIA CENTRAL LTDA");
    typeAndTab(number(), "3");
    fill("1", "1", "ANA", "Passaporte", "P1");
    boxes().answer(kz::mb::No);
    confirm();
    // The new receipt is filed under the taxpayer chosen in the search, not under the code the
    // window was opened with.
    EXPECT_EQ(queryValue("SELECT usr_cnpj FROM dectrn08 WHERE den_num = 3"), kUsr);
}

// The taxpayer's name belongs to the window, not to a receipt: a number that starts a new
// receipt and the blank record after the last receipt is deleted both keep it, in every window.
TEST_F(ReceiptTest, TheTaxpayersNameStaysOverANewNumberAndAfterTheLastReceiptIsDeleted) {
    struct Case {
        const char* object;
        std::function<void()> open;
        const char* number;  // the number field
        QString stored;      // a receipt numbered 9 of the taxpayer
    };
    // The second mark takes a list of columns and the fifth a list of values, because the receipts
    // of dectrn12 also need their year and month: "den3_ano, den3_mes, den3_num" goes with "2041,
    // 3, 9".
    const QString receipt = QStringLiteral("INSERT INTO %1 (prf_cod, usr_cnpj, %2) VALUES ('%3', '%4', %5)");
    const Case cases[] = {
        {"TDECTRN08", [] { TDECTRN08::KZObjDsp(kPrf, kUsr, "ADM"); }, "edtKZA519",
         receipt.arg("dectrn08", "den_num", kPrf, kUsr, "9")},
        {"TDECTRN10", [] { TDECTRN10::KZObjDsp(kPrf, kUsr, "ADM"); }, "edtKZA565",
         receipt.arg("dectrn10", "den2_num", kPrf, kUsr, "9")},
        {"TDECTRN11", [] { TDECTRN11::KZObjDsp(kPrf, kUsr, "ADM"); }, "edtKZA572",
         receipt.arg("dectrn11", "ced_num", kPrf, kUsr, "9")},
        {"TDECTRN12", [] { TDECTRN12::KZObjDsp(kPrf, kUsr, 2041, 3, "ADM"); }, "edtKZA575",
         receipt.arg("dectrn12", "den3_ano, den3_mes, den3_num", kPrf, kUsr, "2041, 3, 9")},
        {"TDECTRN13", [] { TDECTRN13::KZObjDsp(kPrf, kUsr, "ADM"); }, "edtKZA582",
         receipt.arg("dectrn13", "den4_num", kPrf, kUsr, "9")},
    };
    // Each window goes through the same steps: a free number, then the stored receipt 9, then its
    // deletion. As 9 is the only receipt, nothing is left to move to.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.object);
        exec(k.stored);
        k.open();
        kztest::settle(2);
        ASSERT_TRUE(window(k.object));
        auto* number = control<QLineEdit>(k.object, k.number);
        auto name = [&] { return control<QLineEdit>(k.object, "edtKZA192")->text(); };
        typeAndTab(number, "5");  // no receipt 5 yet: a new one
        EXPECT_EQ(control<QLineEdit>(k.object, "edtKZVMode")->text(), "INS");
        EXPECT_EQ(name(), "PADARIA CENTRAL LTDA");
        typeAndTab(number, "9");
        boxes().answer(kz::mb::Yes);  // "Deseja realmente eliminar estes dados? "
        kztest::click(control<QPushButton>(k.object, "Btn_delete1"));
        kztest::settle(2);
        EXPECT_EQ(number->text(), "000000");  // nothing after it: the blank record
        EXPECT_EQ(name(), "PADARIA CENTRAL LTDA");
        // The field shows the name in capitals, while the window's machine keeps it as it is
        // stored.
        EXPECT_EQ(window(k.object)->machine().text("usr_rsocial"), "Padaria Central Ltda");
        // Unloads this window before the next pass stores a receipt and opens another one.
        window(k.object)->unload();
        kztest::settle(2);
    }
}

// The competence panel opens the receipt windows by name with the taxpayer typed in it.
TEST_F(ReceiptTest, TheCompetencePanelOpensTheReceiptWindowOfItsOption) {
    // The only competence row is February 2041 with cpt_fech at NAO; the takers' window opened
    // below has to show this month.
    exec(QStringLiteral("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', 2041, 2, 'NAO')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo) "
                        "VALUES ('%1', '%2', 'Padaria Central Ltda', 'SIM')").arg(kPrf, kUsr));
    for (const auto& [option, object, number] : {std::tuple{int16_t(4), "TDECTRN08", "edtKZA519"},
                                                 std::tuple{int16_t(11), "TDECTRN12", "edtKZA575"}}) {
        SCOPED_TRACE(object);
        // Must be registered before KZObjDsp, since the panel is filled in while that call shows
        // it.
        kztest::whenShown("WDECWKP02", [] {
            QWidget* panel = kztest::topLevel("WDECWKP02");
            kztest::retype(kztest::find<QLineEdit>(panel, "edtKZVUsr_cnpj"), kUsr);
            kztest::click(kztest::find<QPushButton>(panel, "Btn_enter"));
            // Cancels the panel if it is still there after the confirmation, so it does not stay
            // open over the receipt window.
            if (kztest::topLevel("WDECWKP02")) kztest::click(kztest::find<QPushButton>(panel, "Btn_cancel"));
        });
        WDECWKP02::KZObjDsp(kPrf, "Prefeitura de Teste", option, "ADM");
        kztest::settle(2);
        ASSERT_TRUE(window(object));
        EXPECT_EQ(control<QLineEdit>(object, "edtKZA190")->text(), kUsr);
        EXPECT_EQ(control<QLineEdit>(object, "edtKZA192")->text(), "PADARIA CENTRAL LTDA");
        EXPECT_EQ(control<QLineEdit>(object, number)->text(), "000000");
        // Only the takers' window carries a reference month. The test types none, so "02" has to
        // come through the panel.
        if (QString(object) == "TDECTRN12") {
            EXPECT_EQ(control<QComboBox>(object, "cmbKZA577")->currentText(), "02");
        }
        window(object)->unload();
        kztest::settle(2);
    }
}

// ---- the service takers' receipts: one reference month ------------------------------------------------

class Takers : public ReceiptTest {
protected:
    // Opens the window for March 2041; the year and month are fixed by this call and not typed by
    // the tests.
    void open() {
        TDECTRN12::KZObjDsp(kPrf, kUsr, 2041, 3, "ADM");
        kztest::settle(2);
    }
    template <typename T = QWidget>
    T* c(const char* name) { return control<T>("TDECTRN12", name); }
};

TEST_F(Takers, OnlyReceiptsOfTheWindowsMonthAreReadAndNewOnesTakeIt) {
    // Receipt 3 belongs to February and receipts 4 and 8 to March, so the lowest number lies
    // outside the window's month.
    exec(QStringLiteral("INSERT INTO dectrn12 (prf_cod, usr_cnpj, den3_ano, den3_mes, den3_num, den3_nom, den3_doc) VALUES "
                        "('%1', '%2', 2041, 2, 3, 'FEVEREIRO', 'F'), ('%1', '%2', 2041, 3, 4, 'MARCO', 'M'), "
                        "('%1', '%2', 2041, 3, 8, 'MARCO DOIS', 'M2')")
             .arg(kPrf, kUsr));
    open();
    auto* number = c<QLineEdit>("edtKZA575");
    auto name = [this] { return c<QLineEdit>("edtKZA579")->text(); };
    EXPECT_EQ(c<QComboBox>("cmbKZA576")->currentText(), "2041");
    EXPECT_EQ(c<QComboBox>("cmbKZA577")->currentText(), "03");

    typeAndTab(number, "3");
    // The number exists, so it is not treated as new; the message names the month it belongs to
    // and the focus goes back to the number.
    EXPECT_EQ(boxes().texts(), QStringList({"Comprovante de outro mês de referência (02/2041)!"}));
    EXPECT_TRUE(number->hasFocus());
    EXPECT_FALSE(c<QPushButton>("Btn_delete1")->isEnabled());
    // Confirming now writes nothing to the other month's receipt.
    boxes().clear();
    kztest::click(c<QPushButton>("Btn_enter1"));
    EXPECT_EQ(queryValue("SELECT den3_mes || den3_nom FROM dectrn12 WHERE den3_num = 3"), "2FEVEREIRO");

    boxes().clear();
    kztest::click(c<QPushButton>("Btn_first1"));
    // First stops at 4, as receipt 3 is of another month and is passed over.
    EXPECT_EQ(name(), "MARCO");
    kztest::click(c<QPushButton>("Btn_last1"));
    EXPECT_EQ(name(), "MARCO DOIS");

    // "Relatório" prints only a receipt of the window's month: the refused number prints
    // nothing, the month's own receipt prints.
    typeAndTab(number, "3");
    // Typing the number has already raised the message once; clearing it shows that the report
    // button raises it again by itself.
    boxes().clear();
    kztest::click(c<QPushButton>("Btn_report1"));
    kztest::settle(2);
    EXPECT_EQ(boxes().texts(), QStringList({"Comprovante de outro mês de referência (02/2041)!"}));
    EXPECT_EQ(preview(), nullptr);
    boxes().clear();
    typeAndTab(number, "4");
    kztest::click(c<QPushButton>("Btn_report1"));
    kztest::settle(2);
    EXPECT_EQ(boxes().texts(), QStringList());
    const QStringList pages = previewPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(lines(pages[0]).contains("Mês Referência.......: 03 / 2041"));

    typeAndTab(number, "20");
    typeAndTab(c("edtKZA579"), "NOVO");
    typeAndTab(c("edtKZA581"), "N1");
    boxes().answer(kz::mb::No);
    kztest::click(c<QPushButton>("Btn_enter1"));
    // Year, month and date were never typed: the first two come from the window, the date from the
    // day set by the fixture.
    EXPECT_EQ(queryValue("SELECT den3_ano || '/' || den3_mes || ' ' || den3_dat FROM dectrn12 WHERE den3_num = 20"),
              "2041/3 2041-03-05");
}

}  // namespace
