#include "menu/municipality_lookups.h"
#include "menu/login_procs.h"
#include "tests/menu/menu_fixture.h"

#include <QSet>

using namespace menutest;

namespace {

TEST(PasswordEncoding, AlphabetsAreOnePermutationOfSeventySevenCharacters) {
    const QString& from = PP_CODIFICASENHA::FromAlphabet();
    const QString& to = PP_CODIFICASENHA::ToAlphabet();
    ASSERT_EQ(from.size(), 77);
    ASSERT_EQ(to.size(), 77);
    QSet<QChar> a(from.begin(), from.end()), b(to.begin(), to.end());
    EXPECT_EQ(a.size(), 77);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.contains(QLatin1Char(' ')));
    int digits = 0, upper = 0, lower = 0;
    for (QChar c : from) {
        digits += c >= '0' && c <= '9';
        upper += c >= 'A' && c <= 'Z';
        lower += c >= 'a' && c <= 'z';
    }
    EXPECT_EQ(digits, 10);
    EXPECT_EQ(upper, 26);
    EXPECT_EQ(lower, 26);
    EXPECT_NE(from, to);
}

TEST(PasswordEncoding, DropsWhatIsOutsideTheAlphabetAndCountsFromTheTrimmedLength) {
    struct Case {
        QString password;
        QString sameAs;  // encodes like this password
    };
    const Case cases[] = {
        {"a b", "ab"},            // a blank inside is dropped
        {"aéb", "ab"},            // so is an accented letter
        {"ab  ", "ab"},           // trailing blanks are not encoded
        {"  ab", ""},             // two characters counted, both are the leading blanks
        {" abc", "ab"},           // three counted: blank, a, b
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(encoded(c.password), encoded(c.sameAs)) << c.password.toStdString();
    EXPECT_EQ(encoded(""), "");
    EXPECT_EQ(encoded("  ab"), "");
    // Letter case counts, and a password of n characters in the alphabet gives n characters.
    EXPECT_NE(encoded("abc"), encoded("ABC"));
    EXPECT_EQ(encoded("abc").size(), 3);
    const QString all = PP_CODIFICASENHA::FromAlphabet();
    EXPECT_EQ(encoded(all), PP_CODIFICASENHA::ToAlphabet());
}

TEST(PasswordEncoding, TheDemoUsersPasswordsGiveTheirStoredForms) {
    // The users of the demo rows, as db/demo keeps them.
    const std::pair<const char*, const char*> users[] = {
        {"quorvia", "YfGP09+"},
        {"Fiscal2014", "$9DM+%@WJ#"},
        {"plantao", "S%+:u+G"},
    };
    for (const auto& [password, stored] : users) {
        EXPECT_EQ(encoded(password), stored) << password;
        EXPECT_EQ(encoded(QString(password) + "   "), stored) << password;
    }
}

TEST(PasswordEncoding, APasswordIsWholeOnlyWhenNoTypedCharacterWouldBeDropped) {
    const std::pair<QString, bool> cases[] = {
        {"quorvia", true},
        {"quorvia   ", true},  // trailing blanks are not part of it
        {"", true},
        {"quorvia'", false},
        {"q u o r v i a", false},
        {"quorvia\u0436\u0436", false},
        {"quorviá", false},
        {" quorvia", false},  // a leading blank is one of the characters taken
        {"quor\tvia", false},
        // only blanks are trimmed: a tab or a no-break space around it is a character too many
        {"quorvia\t", false},
        {"\tquorvia", false},
        {"quorvia\u00A0", false},
        {"quorvia\u00A0  ", false},
        {"quorvia\u2003", false},
        {"quorvia\n", false},
    };
    for (const auto& [password, whole] : cases)
        EXPECT_EQ(PP_CODIFICASENHA::EncodesWhole(password), whole) << password.toStdString();
}

TEST(MasterAccessCode, MatchesInAnyCaseWithTrailingBlanksAndNeverWhenUnset) {
    EXPECT_TRUE(IsMasterAccessCode("kzmast", "KZMAST"));
    EXPECT_TRUE(IsMasterAccessCode("KZMAST   ", "KZMAST"));
    EXPECT_TRUE(IsMasterAccessCode("KzMaSt", "kzmast "));
    EXPECT_FALSE(IsMasterAccessCode(" KZMAST", "KZMAST"));
    EXPECT_FALSE(IsMasterAccessCode("KZMAS", "KZMAST"));
    // Without a configured code nothing matches, the empty password least of all.
    EXPECT_FALSE(IsMasterAccessCode("", ""));
    EXPECT_FALSE(IsMasterAccessCode("   ", ""));
}

TEST(MasterAccessCode, ComesFromTheProgramsSettings) {
    setMasterCode("QWERTY");
    QString code = "old";
    PADMPRC00B{code};
    EXPECT_EQ(code, "QWERTY");
    setMasterCode("");
    PADMPRC00B{code};
    EXPECT_EQ(code, "");
}

class UserLookup : public MenuDb {
protected:
    void SetUp() override {
        MenuDb::SetUp();
        addMunicipality(kPrf, "PREFEITURA DE TESTE", "senha", 1);
        addUser(7, "Segredo1", kPrf, "Ana Lima   ");
        addUser(8, "outra", kPrf2, "Sem Prefeitura");  // its municipality has no record
    }
};

TEST_F(UserLookup, FindsTheUserByCodeAndEncodedPassword) {
    struct Case {
        int32_t code;
        QString password;
        int16_t found;
        QString name, prf, prfName;
    };
    const Case cases[] = {
        {7, "Segredo1", 1, "Ana Lima", kPrf, "PREFEITURA DE TESTE"},
        {7, "Segredo1   ", 1, "Ana Lima", kPrf, "PREFEITURA DE TESTE"},  // trailing blanks are not encoded
        {7, "Seg redo1", 0, "", "", ""},                                // a blank inside is no character of any password
        {7, "Segredo1'", 0, "", "", ""},
        {7, "Segredo1\u0436", 0, "", "", ""},
        {7, "Segredo1\t", 0, "", "", ""},                               // a tab after it is no blank
        {7, "Segredo1\u00A0", 0, "", "", ""},                           // nor is a no-break space
        {7, "\tSegredo1", 0, "", "", ""},
        {7, "segredo1", 0, "", "", ""},                                 // letter case counts
        {7, "", 0, "", "", ""},
        {9, "Segredo1", 0, "", "", ""},                                 // no such user
        {8, "outra", 1, "Sem Prefeitura", kPrf2, ""},                   // municipality without a record
    };
    for (const auto& c : cases) {
        QString name = "x", prf = "x", prfName = "x";
        int16_t found = 5;
        PADMPRC00CW(c.code, name, c.password, prf, prfName, found);
        EXPECT_EQ(found, c.found) << c.code << " " << c.password.toStdString();
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(prf, c.prf);
        EXPECT_EQ(prfName, c.prfName);
    }
}

TEST_F(UserLookup, AQuoteInThePasswordIsOnlyAValue) {
    QString name, prf, prfName;
    int16_t found = 0;
    PADMPRC00CW(7, name, "' OR '1'='1", prf, prfName, found);
    EXPECT_EQ(found, 0);
}

using Lookups = MenuDb;

TEST_F(Lookups, MunicipalityNamePasswordAndPrintModel) {
    addMunicipality(kPrf, "PREFEITURA DE TESTE", "Senha", 2);
    QString name = "x", password = "x";
    int16_t found = 0;
    PADMPRC03(kPrf, name, password, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(name, "PREFEITURA DE TESTE");
    EXPECT_EQ(password, "Senha");
    // The code compares exactly: digits only find nothing.
    PADMPRC03("12345678000195", name, password, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(password, "");

    int16_t model = 0;
    PADMPRC11(kPrf, model);
    EXPECT_EQ(model, 2);
    model = 2;
    PADMPRC11(kPrf2, model);  // no record: the model stays as passed
    EXPECT_EQ(model, 2);
    model = 3;
    PADMPRC11("", model);
    EXPECT_EQ(model, 3);
}

TEST_F(Lookups, OldestOpenCompetenceSkipsClosedAndBlankMonths) {
    addMonth(kPrf, 2013, 11, "NAO");  // another municipality's open month below does not count
    kztest::exec("UPDATE dectrn05 SET prf_cod = '" + kPrf2 + "'");
    addMonth(kPrf, 2013, 12, "SIM");
    addMonth(kPrf, 2014, 1, "");
    addMonth(kPrf, 2014, 2, QString());
    addMonth(kPrf, 2014, 4, "NAO");
    addMonth(kPrf, 2014, 3, "NAO");
    addMonth(kPrf, 2015, 1, "NAO");
    int16_t year = 9, month = 9;
    PDECPRC22(kPrf, year, month);
    EXPECT_EQ(year, 2014);
    EXPECT_EQ(month, 3);

    kztest::exec("UPDATE dectrn05 SET cpt_fech = 'SIM' WHERE prf_cod = '" + kPrf + "'");
    PDECPRC22(kPrf, year, month);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(month, 0);
}

}  // namespace
