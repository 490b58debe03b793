// The declarations of contracted services: the month-closed and duplicate-document checks over
// the real schema, and both declaration windows driven through their real widgets offscreen.
#include "declarations/contracted_services.h"
#include "declarations/declaration_checks.h"
#include "runtime/frames/kz_recordmachine.h"
#include "tests/harness/layout.h"
#include "tests/registers/registers_fixture.h"

using kz::Money;
using kztest::boxes;
using kztest::exec;
using kztest::queryValue;
using regtest::kPrf;

namespace {

// Tests PDECPRC07 and PDECPRC11 directly on inserted rows, then drives the windows TDECTRN03 and
// TDECTRN14 through their widgets. The window tests are written once and run for each entry of
// kWindows, which supplies the table, column prefix and control names that differ. A window test
// stores the competence and any documents first, opens the window, types a key or clicks a button,
// and then compares the record machine, the message boxes shown and the rows in the table.
const QString kContractor = QStringLiteral("33.333.333/0001-33");
const QString kProviderA = QStringLiteral("11.222.333/0001-81");
const QString kProviderB = QStringLiteral("98.765.432/0001-98");

// The text must be a valid amount, since the parsed result is dereferenced directly.
Money money(const char* text) { return *Money::fromText(QString::fromLatin1(text)); }

// ---- the two checks ---------------------------------------------------------------------------

class ContractedChecks : public kztest::DbTest {
protected:
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
};

// Besides provider A's June 2008, the rows close July 2008 for provider B and July 2009 for A. The
// July 2008 case for A therefore fails if the check ignores either the taxpayer or the year.
TEST_F(ContractedChecks, AMonthIsClosedOnlyForItsTaxpayerYearAndMonth) {
    exec(QStringLiteral("INSERT INTO dectrn01 (prf_cod, usr_cnpj, enc_ano, enc_mes) VALUES ('%1', '%2', 2008, 6), "
                        "('%1', '%3', 2008, 7), ('%1', '%2', 2009, 7)")
             .arg(kPrf, kProviderA, kProviderB));
    struct Case {
        const char* what;
        QString taxpayer;
        kz::Date date;
        int16_t closed;
    };
    const Case cases[] = {
        {"closed month, any day of it", kProviderA, *kz::Date::fromIsoText("2008-06-30"), 1},
        {"another taxpayer's closed month", kProviderA, *kz::Date::fromIsoText("2008-07-01"), 0},
        {"the same month of another year", kProviderA, *kz::Date::fromIsoText("2007-06-15"), 0},
        {"the empty date", kProviderA, kz::Date(), 0},
    };
    for (const Case& c : cases) {
        int16_t closed = 1;  // whatever comes in is overwritten
        PDECPRC07(kPrf, c.taxpayer, c.date, closed);
        EXPECT_EQ(closed, c.closed) << c.what;
    }
}

TEST_F(ContractedChecks, ADocumentCountsAsDeclaredElsewhereOnlyUnderAnotherContractorOrCompetence) {
    const auto declare = [](const char* table, const char* number, const QString& contractor, int year, int month,
                            int type) {
        // The two tables hold the same kind of columns under different prefixes: the number is
        // scu_num in dectrn03 and scu1_num in dectrn14.
        const QString p = QString::fromLatin1(table) == "dectrn03" ? "scu_" : "scu1_";
        exec(QStringLiteral("INSERT INTO %1 (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, %2num) "
                            "VALUES ('%3', '%4', %5, %6, '%7', %8, '%9')")
                 .arg(QString::fromLatin1(table), p, kPrf, contractor)
                 .arg(year)
                 .arg(month)
                 .arg(kProviderA)
                 .arg(type)
                 .arg(QString::fromLatin1(number)));
    };
    declare("dectrn03", "10", kContractor, 2008, 6, 1);   // the declaration itself
    declare("dectrn03", "20", kContractor, 2008, 6, 1);   // itself, and ...
    declare("dectrn03", "20", kContractor, 2008, 5, 1);   // ... the same document a month before
    declare("dectrn03", "30", kProviderB, 2008, 6, 1);    // another contractor, same competence
    declare("dectrn03", "40", kContractor, 2008, 6, 2);   // another document type
    declare("dectrn14", "50", kProviderB, 2008, 6, 1);    // declared by a non-substitute only
    struct Case {
        const char* what;
        QString contractor;
        int16_t type;
        QString number;
        int16_t found;
    };
    // Every case is asked from the standpoint of June 2008 and provider A. Number 20 is found
    // because of its May row, while number 10 has only the row being declared. Trailing blanks on
    // the contractor must not turn that own row into someone else's.
    const Case cases[] = {
        {"its own row alone", kContractor, 1, "10", 0},
        {"its own row and another month", kContractor, 1, "20", 1},
        {"another contractor", kContractor, 1, "30", 1},
        {"another document type", kContractor, 1, "40", 0},
        {"the contractor with trailing blanks", kContractor + "  ", 1, "10", 0},
        {"only among the non-substitutes", kContractor, 1, "50", 0},
    };
    for (const Case& c : cases) {
        // Preset to 1, so an expected 0 has to be written by the procedure.
        int16_t found = 1;
        PDECPRC11(kPrf, c.contractor, 2008, 6, kProviderA, c.type, c.number, found);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

// ---- the windows ------------------------------------------------------------------------------------

// The names one configuration gives to what both windows have.
struct Window {
    // The name by which the window and its controls are looked up; it also ends the name of each
    // test instance.
    const char* object;
    const char* table;
    // Put before a suffix by column(), as in scu_ and num for scu_num.
    const char* prefix;
    const char* number;  // the number field
    const char* day;
    const char* withheld;
    const char* documentValue;
    const char* itemValue1;
    const char* city1;
    // Opens the window for a prefecture code, contractor, year, month and access level, in that
    // order.
    int16_t (*open)(const QString&, const QString&, int16_t, int16_t, const QString&);
    // True where a new document starts as withheld and a document declared elsewhere brings a
    // warning; the tests branch on it.
    bool substitutes;
};

// The entries are filled by position, so their values must follow the order of the fields in
// Window. A new field needs a value in both.
const Window kWindows[] = {
    {"TDECTRN03", "dectrn03", "scu_", "edtKZA405", "edtKZA406", "cmbKZA410", "edtKZA435", "edtKZA420", "edtKZA426",
     &TDECTRN03::KZObjDsp, true},
    {"TDECTRN14", "dectrn14", "scu1_", "edtKZA587", "edtKZA588", "cmbKZA591", "edtKZA616", "edtKZA601", "edtKZA607",
     &TDECTRN14::KZObjDsp, false},
};

// Holds what both windows need to be tested. The helpers take table, prefix and control names from
// w(), so a test body names a control directly only where both windows use the same name.
class Declarations : public regtest::RegisterTest, public ::testing::WithParamInterface<Window> {
protected:
    // The base set-up runs first because the inserts need its database. The rows give the windows
    // the names they look up: document types for the combo box, the contractor and both providers.
    void SetUp() override {
        RegisterTest::SetUp();
        regtest::addMunicipality();
        exec("INSERT INTO cadtrn03 (tdf_cod, tdf_nom) VALUES (1, 'NF. Serviços'), (2, 'NF. Conjugada'), "
             "(3, 'Talonário'), (4, 'Não Definido***')");
        exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial) VALUES ('%1', '%2', 'TOMADORA LTDA')")
                 .arg(kPrf, kContractor));
        // Each provider's name ends in the first two digits of its number, so provider A is
        // "PRESTADOR 11", which the tests compare with the name shown.
        for (const QString& p : {kProviderA, kProviderB})
            exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', 'PRESTADOR %3')")
                     .arg(kPrf, p, p.left(2)));
    }
    const Window& w() const { return GetParam(); }
    QString column(const char* suffix) const { return QString::fromLatin1(w().prefix) + QString::fromLatin1(suffix); }
    // Stores the contractors' month; closed is the stored flag, "SIM" or "NAO", which the window
    // shows as "Sim" or "Não".
    void competence(const char* closed, int16_t year = 2008, int16_t month = 6) {
        exec(QStringLiteral("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', %2, %3, '%4')")
                 .arg(kPrf)
                 .arg(year)
                 .arg(month)
                 .arg(QString::fromLatin1(closed)));
    }
    // A stored document: its key, day, withheld flag and items (value, rate) all collected locally.
    void document(const QString& provider, int type, const QString& number, const QString& withheld,
                  const QList<QPair<const char*, const char*>>& items, int16_t month = 6) {
        // Columns and values are built as two parallel lists and joined into one insert, so an
        // entry added to one needs its partner at the same place in the other.
        QStringList columns{"prf_cod", "out_cnpj", "cpt_ano", "cpt_mes", "usr_cnpj", "tdf_cod", column("num"),
                            column("dia"), column("impret")};
        QStringList values{"'" + kPrf + "'", "'" + kContractor + "'", "2008", QString::number(month),
                           "'" + provider + "'", QString::number(type), "'" + number + "'", "10", "'" + withheld + "'"};
        // Item columns are numbered from 1: the second item fills val2, aliq2 and locr2 after the
        // prefix. An empty list leaves the item columns out of the insert.
        for (int i = 0; i < items.size(); ++i) {
            columns << column("val") + QString::number(i + 1) << column("aliq") + QString::number(i + 1)
                    << column("locr") + QString::number(i + 1);
            values << QString::fromLatin1(items[i].first) << QString::fromLatin1(items[i].second) << "'SIM'";
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QString::fromLatin1(w().table), columns.join(", "), values.join(", ")));
    }
    // Returns the window found by its object name once pending events have settled, so a caller
    // can test that it really opened.
    kz::RecordWindow* open(const QString& access = "USR", int16_t month = 6) {
        w().open(kPrf, kContractor, 2008, month, access);
        kztest::settle(2);
        return window(w().object);
    }
    // The default type is enough for typing, focus and enabled checks; a caller names the concrete
    // widget class to read its text or click it.
    template <typename T = QWidget>
    T* c(const char* name) { return control<T>(w().object, name); }
    kz::RecordMachine& m() { return window(w().object)->machine(); }
    void click(const char* button) { kztest::click(c<QPushButton>(button)); }
    // The typed key, each part left with Tab as a user does; the number's Tab reads the row.
    void typeKey(const QString& provider, const QString& type, const QString& number) {
        // The number must come last: leaving it reads the row, and by then provider and type have
        // to be in place.
        typeAndTab(c("edtKZA190"), provider);
        choose(c<QComboBox>("dynKZA165"), type);
        kztest::pressKey(c("dynKZA165"), Qt::Key_Tab);
        typeAndTab(c(w().number), number);
    }
    // Joins the three typed parts, as in "11.222.333/0001-81|1|2", so one comparison shows which
    // document is current.
    QString key() { return m().text("usr_cnpj") + "|" + QString::number(m().shortValue("tdf_cod")) + "|" + m().text(column("num")); }
};

TEST_P(Declarations, StoredDocumentsShowTheirTaxesToTheCentAndNavigationWalksTheTypedKeyAsAWhole) {
    competence("NAO");
    // Provider A type 1 "2" is followed by A type 2 "1" and by B type 1 "0": rows a column-wise
    // "at least" from the current key would leave out.
    document(kProviderA, 1, "1", "SIM", {{"1000.00", "5.0"}});
    // Tax is rounded per item: 333.33 at 2.5% is 8.33, and 0.20 at 2.5% is 0.005, rounded to 0.01,
    // twice, which makes 8.35. Taxing the sum of 333.73 at once would give 8.34.
    document(kProviderA, 1, "2", "SIM", {{"333.33", "2.5"}, {"0.20", "2.5"}, {"0.20", "2.5"}});
    // The second item has a rate of zero: it raises the value to 223.45 but adds no tax to the
    // 4.07 of the first.
    document(kProviderA, 2, "1", "NAO", {{"123.45", "3.3"}, {"100.00", "0.0"}});
    // A large amount whose tax rounds up to 50,000,000.00, with an empty withheld flag, for which
    // nothing is withheld.
    document(kProviderB, 1, "0", "", {{"999999999.99", "5.0"}});
    document(kProviderA, 1, "1", "SIM", {{"7.00", "1.0"}}, 7);  // another month: never shown
    open();
    struct Step {
        const char* button;
        QString key;
        const char* iss;       // total ISS: the sum of the item taxes, each to the cent
        const char* withheld;  // follows the flag: all of it, none of it, or as it was
        const char* value;
    };
    const QString a = kProviderA, b = kProviderB;
    // The order is provider, then type, then number. Pressing next on the last document must stay
    // there and leave its figures unchanged.
    const Step steps[] = {
        {"Btn_first1", a + "|1|1", "50.00", "50.00", "1000.00"},
        {"Btn_next1", a + "|1|2", "8.35", "8.35", "333.73"},  // 8.33325, 0.005 and 0.005: 8.33 + 0.01 + 0.01
        {"Btn_next1", a + "|2|1", "4.07", "0.00", "223.45"},   // 4.07385
        {"Btn_next1", b + "|1|0", "50000000.00", "0.00", "999999999.99"},  // 49,999,999.9995
        {"Btn_next1", b + "|1|0", "50000000.00", "0.00", "999999999.99"},  // nothing follows
        {"Btn_first1", a + "|1|1", "50.00", "50.00", "1000.00"},
        {"Btn_last1", b + "|1|0", "50000000.00", "0.00", "999999999.99"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to " + s.key.toStdString());
        click(s.button);
        EXPECT_EQ(key(), s.key);
        EXPECT_EQ(m().mode(), "UPD");
        // Raw values are compared, so a difference hidden by display formatting would still fail.
        EXPECT_EQ(m().money(column("iss")).raw(), money(s.iss).raw());
        EXPECT_EQ(m().money(column("issret")).raw(), money(s.withheld).raw());
        // What is left to pay is the tax less the withheld part: 8.35 - 8.35 = 0 for the second
        // document, 4.07 - 0.00 = 4.07 for the third.
        EXPECT_EQ(m().money("recolher").raw(), (money(s.iss) - money(s.withheld)).raw());
        EXPECT_EQ(m().money(column("val")).raw(), money(s.value).raw());
        EXPECT_EQ(m().money(column("valtrib")).raw(), money(s.value).raw());
    }
    // Goes back to the document with three items to see that the first item's own tax is 8.33,
    // apart from the 8.35 total.
    click("Btn_first1");
    click("Btn_next1");
    EXPECT_EQ(m().money("imposto1").raw(), money("8.33").raw());
    EXPECT_EQ(c<QLineEdit>("edtKZA192")->text(), "PRESTADOR 11");
}

TEST_P(Declarations, ANewDocumentIsSavedWithItsDateAndAnImpossibleDayIsRefused) {
    competence("NAO");
    open();
    // No such document is stored, so leaving the number puts the window in insert mode; the
    // provider's name must be filled in all the same.
    typeKey(kProviderA, "NF. Conjugada", "77");
    EXPECT_EQ(m().mode(), "INS");
    EXPECT_EQ(c<QLineEdit>("edtKZA192")->text(), "PRESTADOR 11");
    // A new document of a substitute is withheld unless said otherwise; the twin leaves it open.
    EXPECT_EQ(c<QComboBox>(w().withheld)->currentText(), w().substitutes ? "Sim" : "");
    typeAndTab(c(w().day), "31");  // June has 30 days
    EXPECT_EQ(boxes().texts(), QStringList({"Dia inválido neste mês de competência!"}));
    // A refused day keeps the focus and leaves the date empty, so no date is built from day 31 of
    // June.
    EXPECT_TRUE(c(w().day)->hasFocus());
    EXPECT_TRUE(m().date(column("dat")).isEmpty());
    // The message list accumulates, so it is emptied before the next check expects no message.
    boxes().clear();
    typeAndTab(c(w().day), "30");
    EXPECT_EQ(boxes().texts(), QStringList());
    click("Btn_enter1");
    EXPECT_EQ(boxes().texts(), QStringList());
    // Both date columns must hold 30 June 2008, made from the typed day and the window's
    // competence. The flag is trimmed, so a blank one compares as empty text.
    EXPECT_EQ(queryValue(QStringLiteral("SELECT %1dat || '|' || %1dte || '|' || %1dia || '|' || trim(%1impret) FROM %2")
                             .arg(QString::fromLatin1(w().prefix), QString::fromLatin1(w().table))),
              QStringLiteral("2008-06-30|2008-06-30|30|") + (w().substitutes ? "SIM" : ""));
    // Ready for the next document.
    EXPECT_EQ(m().mode(), "INS");
    EXPECT_EQ(c<QLineEdit>("edtKZA190")->text(), "");
}

TEST_P(Declarations, ADayIsRequiredAtConfirm) {
    competence("NAO");
    open();
    typeKey(kProviderA, "NF. Serviços", "5");
    // Confirmed without visiting the day field, so the check has to happen at confirm; the count
    // below shows that nothing was stored.
    click("Btn_enter1");
    EXPECT_EQ(boxes().texts(), QStringList({"Dia de movimento inválido!"}));
    EXPECT_EQ(queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(w().table))), "0");
}

TEST_P(Declarations, TheDocumentDeclaredElsewhereIsPointedOutOnlyForSubstitutesAndStillSaved) {
    competence("NAO");
    // The same provider, type and number a month before.
    document(kProviderA, 1, "9", "SIM", {}, 5);
    open();
    typeKey(kProviderA, "NF. Serviços", "9");
    const QStringList expected =
        w().substitutes ? QStringList{"Esta nota fiscal já foi lançada em outra competência ou em outro contribuinte!"}
                        : QStringList{};
    // The warning comes on leaving the number, before any day is typed. Only the substitutes'
    // window gives it, although both tables hold the May document.
    EXPECT_EQ(boxes().texts(), expected);
    if (w().substitutes) {
        EXPECT_EQ(boxes().last().icon(), kz::mb::Information);
        EXPECT_TRUE(c(w().number)->hasFocus());
        // Leaving the number unchanged again does not repeat the warning: the field is accepted.
        kztest::pressKey(c(w().number), Qt::Key_Tab);
        EXPECT_EQ(boxes().texts(), expected);
    }
    // The day is required at confirm, so it is filled in before saving.
    typeAndTab(c(w().day), "3");
    click("Btn_enter1");
    // Counts June only, because the May document stored at the start is in the same table.
    EXPECT_EQ(queryValue(QStringLiteral("SELECT count(*) FROM %1 WHERE cpt_mes = 6").arg(QString::fromLatin1(w().table))), "1");
}

TEST_P(Declarations, AClosedCompetenceDisablesItsFieldsAndLocksTheItemsEvenForAdm) {
    competence("SIM");
    document(kProviderA, 1, "1", "SIM", {{"10.00", "5.0"}});
    open("ADM");
    EXPECT_EQ(c<QComboBox>("cmbKZA344")->currentText(), "Sim");
    EXPECT_EQ(c<QLineEdit>("edtKZA254")->text(), "TOMADORA LTDA");
    // These controls are disabled as soon as the window opens on the closed month, before any
    // document is chosen.
    for (const char* control : {w().day, w().withheld, w().documentValue})
        EXPECT_FALSE(c(control)->isEnabled()) << control;
    // Item values and places of a document are locked while the competence is closed, even for
    // "ADM".
    click("Btn_first1");
    EXPECT_EQ(m().mode(), "UPD");
    EXPECT_TRUE(c<QLineEdit>(w().itemValue1)->isReadOnly());
    EXPECT_TRUE(c<QLineEdit>(w().city1)->isReadOnly());
}

TEST_P(Declarations, TheProvidersClosedMonthIsWarnedAtTheDayAndNothingIsRefused) {
    competence("NAO");
    // This closes the provider's own month, a different record from the contractor's competence,
    // which stays open here.
    exec(QStringLiteral("INSERT INTO dectrn01 (prf_cod, usr_cnpj, enc_ano, enc_mes) VALUES ('%1', '%2', 2008, 6)").arg(kPrf, kProviderA));
    open();
    typeKey(kProviderA, "NF. Serviços", "8");
    typeAndTab(c(w().day), "12");
    EXPECT_EQ(boxes().texts(), QStringList({"Este mês já foi encerrado!"}));
    EXPECT_EQ(boxes().last().icon(), kz::mb::Information);
    // The message is only a notice: the focus stays on the day, yet confirming still stores day
    // 12, as the query below shows.
    EXPECT_TRUE(c(w().day)->hasFocus());
    click("Btn_enter1");
    EXPECT_EQ(queryValue(QStringLiteral("SELECT %1dia FROM %2").arg(QString::fromLatin1(w().prefix), QString::fromLatin1(w().table))), "12");
}

// The contractor and its month belong to the window: deleting the month's last document leaves
// them shown, as a new key does.
TEST_P(Declarations, DeletingTheMonthsLastDocumentKeepsTheContractorAndTheMonthsState) {
    competence("NAO");
    document(kProviderA, 1, "1", "SIM", {{"10.00", "5.0"}});
    open("ADM");
    // Reads the contractor's name and the month's state both from the widgets and from the record,
    // so losing either side is noticed.
    const auto shown = [this] {
        return QStringList{c<QLineEdit>("edtKZA254")->text(), c<QComboBox>("cmbKZA344")->currentText(),
                           m().text("out_rsocial"), m().text("cpt_fech")};
    };
    const QStringList contractor = {"TOMADORA LTDA", "Não", "TOMADORA LTDA", "NAO"};
    typeKey(kProviderA, "NF. Serviços", "2");  // a new document
    EXPECT_EQ(shown(), contractor);
    typeKey(kProviderA, "NF. Serviços", "1");
    // The delete only means something on a stored document, so the test stops here if the key did
    // not load one.
    ASSERT_EQ(m().mode(), "UPD");
    // The answer must be queued before the click, because the delete button asks its question
    // during the click.
    boxes().answer(kz::mb::Yes);  // "Deseja realmente eliminar estes dados? "
    click("Btn_delete1");
    kztest::settle(2);
    EXPECT_EQ(queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(w().table))), "0");
    EXPECT_EQ(c<QLineEdit>("edtKZA190")->text(), "");  // no document follows: the blank record
    EXPECT_EQ(shown(), contractor);
}

// Every caption reads whole at the window's font, clear of the others and of the boxes.
TEST_P(Declarations, EveryCaptionCanBeRead) {
    competence("NAO");
    // The captions are measured on the open window, so the test stops if it did not open.
    ASSERT_TRUE(open());
    EXPECT_EQ(kztest::captionCollisions(window(w().object)), QStringList{});
}

// The instance names come from the window's object name. GoogleTest requires them to be unique and
// made of letters, digits and underscores, which a new entry in kWindows must respect.
INSTANTIATE_TEST_SUITE_P(BothWindows, Declarations, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window>& i) { return std::string(i.param.object); });

}  // namespace
