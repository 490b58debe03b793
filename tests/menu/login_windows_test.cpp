// The login window and the activation of a municipality, driven offscreen against a real database.
#include "menu/login_window.h"
#include "menu/municipality_activation_window.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_disp_mod.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/ui/kz_axfun.h"
#include "tests/harness/calculator.h"
#include "tests/menu/menu_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace menutest;
using kztest::boxes;

namespace {

const QString kMaster = "KZMAST";
const QString kVale = "Prefeitura de Vale Verde";
const QString kSerra = "Prefeitura de Serra Azul";

class LoginWindows : public MenuDb {
protected:
    kztest::MainHolds mainHolds;  // as Main holds it while the main menu runs
    void SetUp() override {
        MenuDb::SetUp();
        saved = QDir::currentPath();
        ASSERT_TRUE(work.isValid());
        QDir::setCurrent(work.path());  // the value store lives in the working folder
        KZCryptS::SetKeys("00112233445566778899aabbccddeeff", "FFEEDDCCBBAA99887766554433221100");
        setMasterCode(kMaster);
        addMunicipality(kPrf, "Prefeitura de Vale Verde", "valeverde", 1);
        addMunicipality(kPrf2, "Prefeitura de Serra Azul", "Serra", 2);
        addUser(7, "Segredo1", kPrf, "Ana Lima");
        addUser(8, kMaster, kPrf2, "Usuario Mestre");
    }
    void TearDown() override {
        EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 1);
        KZCryptS::ClearKeys();
        QDir::setCurrent(saved);
        setMasterCode("");
        MenuDb::TearDown();
    }

    static QWidget* panel(const char* name) { return kztest::topLevel(name); }
    template <typename T = QWidget>
    static T* control(const char* window, const char* name) {
        QWidget* w = panel(window);
        return w ? kztest::find<T>(w, name) : nullptr;
    }
    // Types into the login window and presses "Confirmar" once it is shown.
    static void typeLogin(const QString& code, const QString& password) {
        kztest::whenShown("WWKP00WEB", [=] {
            kztest::retype(control("WWKP00WEB", "edtKZVV1"), code);
            kztest::retype(control("WWKP00WEB", "edtKZVV2"), password);
            kztest::click(control("WWKP00WEB", "Btn_enter"));
        });
    }
    // Chooses the municipality (by its name, as the list shows it) in the activation window,
    // types the password and confirms.
    static void activate(const QString& name, const QString& password, std::function<void()> then = {}) {
        kztest::whenShown("WWKPPRF2", [=] {
            auto* list = control<QComboBox>("WWKPPRF2", "dynKZVPrf_codx");
            kztest::focus(list);
            list->setCurrentIndex(list->findText(name));
            emit list->activated(list->currentIndex());
            kztest::retype(control("WWKPPRF2", "edtKZVPrf_snhx"), password);
            if (then) then();
            kztest::click(control("WWKPPRF2", "Btn_enter"));
        });
    }

    struct Result {
        int32_t code = 0;
        QString name = "in-name", prf = "in-prf", prfName = "in-prfname";
        int16_t found = 9;
    };
    static Result login() {
        Result r;
        WWKP00WEB::KZObjDsp(r.code, r.name, r.prf, r.prfName, r.found);
        return r;
    }

    QTemporaryDir work;
    QString saved;
};

TEST_F(LoginWindows, AUserWithTheRightPasswordLogsIn) {
    typeLogin("7", "Segredo1");
    const Result r = login();
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.name, "Ana Lima");
    EXPECT_EQ(r.prf, kPrf);
    EXPECT_EQ(r.prfName, "Prefeitura de Vale Verde");
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_EQ(panel("WWKP00WEB"), nullptr);
}

TEST_F(LoginWindows, WrongDataGetOneMessageAndTheWindowCloses) {
    struct Case {
        QString code, password;
    };
    // Typed characters outside the passwords' alphabet make another password, not the same one.
    const Case cases[] = {{"7", "segredo1"}, {"7", ""},          {"9", "Segredo1"},
                          {"abc", "Segredo1"}, {"7", "Segredo1'"}, {"7", "S e g r e d o 1"}};
    for (const auto& c : cases) {
        boxes().clear();
        typeLogin(c.code, c.password);
        const Result r = login();
        EXPECT_EQ(r.found, 0) << c.code.toStdString() << "/" << c.password.toStdString();
        EXPECT_EQ(r.name, "");
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().last().text, "DADOS INVÁLIDOS***");
        EXPECT_EQ(boxes().last().icon(), kz::mb::Information);
        EXPECT_EQ(boxes().last().buttons(), kz::mb::OkOnly);
    }
}

TEST_F(LoginWindows, FecharAndEscGiveTheParametersBackAsTheyCame) {
    for (const bool escape : {false, true}) {
        kztest::whenShown("WWKP00WEB", [=] {
            kztest::retype(control("WWKP00WEB", "edtKZVV1"), "7");
            kztest::retype(control("WWKP00WEB", "edtKZVV2"), "Segredo1");
            if (escape) kztest::pressKey(QApplication::focusWidget(), Qt::Key_Escape);
            else kztest::click(control("WWKP00WEB", "Btn_cancel"));
        });
        const Result r = login();
        EXPECT_EQ(r.found, 9);
        EXPECT_EQ(r.name, "in-name");
        EXPECT_EQ(r.prf, "in-prf");
        EXPECT_EQ(r.code, 0);
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(LoginWindows, TheUserCodeFieldTakesSixDigitsAndShowsThemWithLeadingZeros) {
    QStringList typed, shown;
    kztest::whenShown("WWKP00WEB", [&] {
        auto* code = control<QLineEdit>("WWKP00WEB", "edtKZVV1");
        auto* password = control<QLineEdit>("WWKP00WEB", "edtKZVV2");
        EXPECT_EQ(code->text(), "000000");
        for (const QString& text : {QString("1234567"), QString("12a3b"), QString("7"), QString("-5")}) {
            kztest::retype(code, text);
            typed << code->text();
            kztest::focus(password);  // leaving the field reads it
            shown << code->text();
        }
        kztest::click(control("WWKP00WEB", "Btn_cancel"));
    });
    login();
    EXPECT_EQ(typed, (QStringList{"123456", "123", "7", "-5"}));
    EXPECT_EQ(shown, (QStringList{"123456", "000123", "000007", "-00005"}));
}

// A "," in the user code is a thousands separator only between groups of three digits: "1,5" is
// no code, never user 15. It is refused with one beep as the field is left, and one at each press
// of "Confirmar" (a click, Enter): the text and the focus stay, no login is tried; the code typed
// over it logs in.
TEST_F(LoginWindows, ADecimalCommaInTheUserCodeIsRefusedNeverReadAsThousands) {
    addUser(15, "Segredo1", kPrf, "Usuario Quinze");
    kztest::whenShown("WWKP00WEB", [] {
        auto* code = control<QLineEdit>("WWKP00WEB", "edtKZVV1");
        auto* password = control<QLineEdit>("WWKP00WEB", "edtKZVV2");
        kztest::retype(password, "Segredo1");
        kztest::retype(code, "1,5");
        int beeps = KZ_AXFUN::BeepCount();
        kztest::pressKey(code, Qt::Key_Tab);  // leaving the field reads it
        EXPECT_EQ(KZ_AXFUN::BeepCount() - beeps, 1);
        EXPECT_EQ(code->text(), "1,5");
        EXPECT_EQ(QApplication::focusWidget(), code);
        EXPECT_FALSE(password->hasSelectedText());
        for (const bool byClick : {true, false}) {
            beeps = KZ_AXFUN::BeepCount();
            if (byClick) kztest::click(control("WWKP00WEB", "Btn_enter"));
            else kztest::pressKey(code, Qt::Key_Return);
            EXPECT_EQ(KZ_AXFUN::BeepCount() - beeps, 1) << (byClick ? "click" : "Enter");
            EXPECT_TRUE(boxes().boxes().empty());
            ASSERT_NE(panel("WWKP00WEB"), nullptr);
            EXPECT_EQ(code->text(), "1,5");
            EXPECT_EQ(QApplication::focusWidget(), code);
        }
        kztest::retype(code, "7");
        kztest::click(control("WWKP00WEB", "Btn_enter"));
    });
    const Result r = login();
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.name, "Ana Lima");
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(LoginWindows, ARightClickOpensTheCalculatorWhoseResultIsLimitedToSixDigits) {
    QString shown;
    bool calculatorSeen = false;
    kztest::whenShown("WWKP00WEB", [&] {
        auto* code = control<QLineEdit>("WWKP00WEB", "edtKZVV1");
        kztest::whenCalculatorShown("1234567", &calculatorSeen);
        QTest::mouseClick(code, Qt::RightButton);
        shown = code->text();
        kztest::click(control("WWKP00WEB", "Btn_cancel"));
    });
    login();
    EXPECT_TRUE(calculatorSeen);
    EXPECT_EQ(shown, "999999");
}

TEST_F(LoginWindows, TheMasterCodeOpensTheActivationWhoseMunicipalityLogsIn) {
    // In lower case and followed by blanks; no user has it as password with code 7.
    activate(kVale, "valeverde");
    typeLogin("7", "kzmast  ");
    const Result r = login();
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.prf, kPrf);
    EXPECT_EQ(r.prfName, "Prefeitura de Vale Verde");
    EXPECT_EQ(r.name, "");  // the lookup found no user 7 with that password
    EXPECT_EQ(r.code, 7);
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().texts().join("|").toStdString();

    // User 8's stored password is the master code: the activation still decides (here the
    // master code opens a municipality other than the user's), and the name is the one the
    // lookup found.
    activate(kVale, kMaster);
    typeLogin("8", kMaster);
    const Result m = login();
    EXPECT_EQ(m.found, 1);
    EXPECT_EQ(m.prf, kPrf);
    EXPECT_EQ(m.prfName, "Prefeitura de Vale Verde");
    EXPECT_EQ(m.name, "Usuario Mestre");
}

TEST_F(LoginWindows, PasswordBoxesShowAStarForEachCharacter) {
    QStringList shown;
    kztest::whenShown("WWKP00WEB", [&] {
        auto* password = control<QLineEdit>("WWKP00WEB", "edtKZVV2");
        shown << password->displayText();
        kztest::retype(password, "ab c");
        shown << password->displayText();
        shown << control<QLineEdit>("WWKP00WEB", "edtKZVV1")->displayText();  // the user code shows itself
        kztest::retype(password, kMaster);
        kztest::click(control("WWKP00WEB", "Btn_enter"));
    });
    // The activation's box, once "valeverde" is typed into it.
    activate(kVale, "valeverde", [&] { shown << control<QLineEdit>("WWKPPRF2", "edtKZVPrf_snhx")->displayText(); });
    EXPECT_EQ(login().found, 1);
    EXPECT_EQ(shown, (QStringList{"", "****", "000000", "*********"}));
}

TEST_F(LoginWindows, AFailedActivationFailsTheLogin) {
    activate(kVale, "errada");
    typeLogin("8", kMaster);
    const Result r = login();
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(boxes().texts(), (QStringList{"Senha inválida!", "DADOS INVÁLIDOS***"}));
}

TEST_F(LoginWindows, WithoutAConfiguredMasterCodeNoPasswordOpensTheActivation) {
    setMasterCode("");
    typeLogin("7", "");
    const Result r = login();
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(boxes().texts(), (QStringList{"DADOS INVÁLIDOS***"}));
}

// ---- activation ---------------------------------------------------------------------------------------

struct Activation {
    QString prf = "in-prf", name = "in-name";
    int16_t flag = 9;
    void run() { WWKPPRF2::KZObjDsp(prf, name, flag); }
};

TEST_F(LoginWindows, ActivationPasswordsCompareInLowerCaseOrAsTheMasterCode) {
    kztest::exec("UPDATE admtrn01 SET prf_snh = '' WHERE prf_cod = '" + kPrf + "'");
    struct Case {
        QString code, password;
        bool accepted;
    };
    const Case cases[] = {
        {kPrf2, "Serra", false},     // a stored upper-case letter never matches
        {kPrf2, "serra", false},
        {kPrf2, "kzMast ", true},    // the master code in any case, blanks after it
        {kPrf, "", true},            // an empty stored password takes an empty typed one
        {kPrf, "x", false},
    };
    for (const auto& c : cases) {
        boxes().clear();
        Activation a;
        activate(c.code == kPrf ? kVale : kSerra, c.password);
        a.run();
        EXPECT_EQ(a.flag, c.accepted ? 1 : 0) << c.code.toStdString() << "/" << c.password.toStdString();
        EXPECT_EQ(a.prf, c.accepted ? c.code : QString("in-prf"));
        if (!c.accepted) {
            EXPECT_EQ(boxes().texts(), (QStringList{"Senha inválida!"}));
        }
    }
    // Typed in upper case, the password matches the stored lower-case one.
    kztest::exec("UPDATE admtrn01 SET prf_snh = 'valeverde' WHERE prf_cod = '" + kPrf + "'");
    Activation a;
    activate(kVale, "VALEverde");
    a.run();
    EXPECT_EQ(a.flag, 1);
    EXPECT_EQ(a.name, "Prefeitura de Vale Verde");
}

TEST_F(LoginWindows, AfterAWrongPasswordTheFieldShowsItInLowerCase) {
    QString shownDuringMessage;
    boxes().answerWith([&](const kz::MessageBoxRequest&) {
        shownDuringMessage = control<QLineEdit>("WWKPPRF2", "edtKZVPrf_snhx")->text();
        return kz::mb::Ok;
    });
    activate(kVale, "ERRADA");
    Activation().run();
    EXPECT_EQ(shownDuringMessage, "errada");
}

TEST_F(LoginWindows, AnAcceptedActivationRunsTheStartupFixup) {
    kztest::exec("INSERT INTO rectrn01 (prf_cod, rec_doc, rec_canc, rec_dva) VALUES ('" + kPrf2 + "', '1', '', '')");
    Activation a;
    activate(kVale, "valeverde");
    a.run();
    EXPECT_EQ(a.flag, 1);
    EXPECT_EQ(kztest::queryValue("SELECT rec_canc || rec_dva FROM rectrn01"), "NAONAO");
}

TEST_F(LoginWindows, TheListOpensOnTheMunicipalityOfTheValueStore) {
    PP_VARPUT("sysPCod", kPrf2);
    QString selected, name;
    kztest::whenShown("WWKPPRF2", [&] {
        auto* list = control<QComboBox>("WWKPPRF2", "dynKZVPrf_codx");
        selected = list->currentText();
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), "Prefeitura de Serra Azul");  // by name
        // Leaving the list looks the municipality up.
        kztest::focus(list);
        kztest::focus(control("WWKPPRF2", "edtKZVPrf_snhx"));
        name = control<QLineEdit>("WWKPPRF2", "edtKZVPrf_nomx")->text();
        kztest::click(control("WWKPPRF2", "Btn_cancel"));
    });
    Activation a;
    a.run();
    EXPECT_EQ(selected, kSerra);
    EXPECT_EQ(name, "PREFEITURA DE SERRA AZUL");
    EXPECT_EQ(a.flag, 0);  // closed: set to 0 when the window started
    EXPECT_EQ(a.prf, "in-prf");
}

TEST_F(LoginWindows, ACodeStoredInAnotherLayoutIsNoMunicipality) {
    addMunicipality("55555555000155", "Cadastrada sem mascara", "", 1);
    Activation a;
    activate("Cadastrada sem mascara", "");
    a.run();
    // Laid out with the mask the code has no record and no entry of the list: the list is left
    // without a choice, and the confirmation activates nothing.
    EXPECT_EQ(boxes().texts(), (QStringList{"Prefeitura não cadastrada!"}));
    EXPECT_EQ(a.flag, 0);
    EXPECT_EQ(a.prf, "in-prf");
}

TEST_F(LoginWindows, ConfirmWithNoMunicipalityChosenClosesWithoutAMessage) {
    kztest::whenShown("WWKPPRF2", [&] { kztest::click(control("WWKPPRF2", "Btn_enter")); });
    Activation a;
    a.run();
    EXPECT_EQ(a.flag, 0);
    EXPECT_TRUE(boxes().boxes().empty());
}

}  // namespace
