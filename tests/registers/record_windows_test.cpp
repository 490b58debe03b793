// The registers of activity codes, service takers and postal codes, and the service-taker name
// dialog, driven through their real widgets offscreen.
#include "registers/postal_code_register.h"
#include "registers/service_taker_register.h"
#include "registers/activity_code_register.h"
#include "registers/service_taker_name_dialog.h"
#include "searches/city_activity_searches.h"
#include "searches/search_targets.h"
#include "searches/taxpayer_searches.h"
#include "tests/harness/calculator.h"
#include "tests/harness/layout.h"
#include "tests/harness/lists.h"

#include <QAbstractItemView>
#include "runtime/ui/kz_axfun.h"
#include "tests/registers/registers_fixture.h"

using kztest::boxes;
using kztest::exec;
using kztest::queryCount;
using kztest::queryValue;
using namespace regtest;

namespace {

// Clicks "Eliminar" and answers its question; gives back what `shown` read of the window while the
// question was open (the scripted box reads the window as the clerk sees it behind the box).
QString deleteAnswered(QWidget* window, int answer, const std::function<QString()>& shown) {
    QString seen;
    boxes().answerWith([&](const kz::MessageBoxRequest& r) {
        if (r.text.startsWith("Deseja realmente eliminar estes dados?")) seen = shown();
        return answer;
    });
    kztest::click(kztest::find<QPushButton>(window, "Btn_delete1"));
    boxes().answerWith(nullptr);
    return seen;
}

// ---- every statement of every window against the real schema ---------------------------------------------

TEST_F(RegisterTest, EveryStatementOfTheWindowsIsValidOnTheSchema) {
    for (const kz::RecordDesc* desc : {&TCADTRN06::Desc(), &TCADTRN05::Desc(), &TCADTRN01::Desc()}) expectValidStatements(*desc);
}

// ---- the activity-code register --------------------------------------------------------------------------

class ActivityCodes : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        addMunicipality();
    }
    QWidget* open(const QString& access = "ADM") {
        TCADTRN06::KZObjDsp(kPrf, access);
        kztest::settle(2);
        return window("TCADTRN06");
    }
    QLineEdit* code() { return control<QLineEdit>("TCADTRN06", "edtKZA194"); }
    QPlainTextEdit* name() { return control<QPlainTextEdit>("TCADTRN06", "edtKZA195"); }
    QComboBox* simples() { return control<QComboBox>("TCADTRN06", "cmbKZA269"); }
    QPushButton* button(const char* name) { return control<QPushButton>("TCADTRN06", name); }
};

TEST_F(ActivityCodes, OpensOnceWithTheFrameControlsAndANewKeyInTheKeyField) {
    QWidget* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Cadastros/CNAE");
    EXPECT_EQ(TCADTRN06::KZObjDsp(kPrf, "ADM"), 0);  // already shown: nothing more
    EXPECT_EQ(KZ_DISP_MOD::OpenObjectCount, 2);
    EXPECT_EQ(control<QLineEdit>("TCADTRN06", "edtKZVMode")->text(), "INS");
    EXPECT_EQ(code()->text(), "0000000");
    EXPECT_FALSE(button("Btn_previous1")->isEnabled());
    EXPECT_FALSE(button("Btn_delete1")->isEnabled());
    EXPECT_EQ(control<QLabel>("TCADTRN06", "Pgm")->text(), "TcadTrn06");
    EXPECT_EQ(simples()->count(), 2);
    EXPECT_EQ(simples()->itemText(1), "Não");
    kztest::click(button("Btn_cancel1"));
    EXPECT_EQ(window("TCADTRN06"), nullptr);
}

// A window without the standard bars: the whole window is the form, in its font, the mode in bold,
// the list's drop-down and the many-line box too.
TEST_F(ActivityCodes, TheFormShowsInItsFont) {
    QWidget* w = open();
    ASSERT_TRUE(w);
    simples()->showPopup();
    kztest::settle(1);
    simples()->hidePopup();
    EXPECT_EQ(kztest::fontsOtherThan(w, "Microsoft Sans Serif", 8), QStringList({"edtKZVMode Verdana 8"}));
    EXPECT_EQ(name()->font().family(), "Microsoft Sans Serif");
    kztest::click(button("Btn_cancel1"));
}

// A caption's label is as wide as its place, or as its text needs when that is more, at the first
// opening and at the next ones (whose widths are the ones measured before). The window is opened
// as it is and with its field captions given narrower places.
TEST_F(ActivityCodes, EveryCaptionIsShownWholeAtEachOpening) {
    static kz::RecordDesc narrow = TCADTRN06::Desc();
    for (kz::ControlDesc& c : narrow.fields)
        if (!c.label.isEmpty()) c.labelPlace.setWidth(c.labelPlace.width() / 3);
    int widened = 0;
    const kz::RecordDesc* asItIs = &TCADTRN06::Desc();
    for (const kz::RecordDesc* desc : {asItIs, static_cast<const kz::RecordDesc*>(&narrow), asItIs, static_cast<const kz::RecordDesc*>(&narrow)}) {
        SCOPED_TRACE(desc == &narrow ? "narrow" : "as it is");
        QMap<QString, int> placed;  // caption -> the width of its place
        for (const kz::ControlDesc& c : desc->fields)
            if (!c.label.isEmpty()) placed.insert(c.label, c.labelPlace.width() / 15);
        for (const kz::CaptionDesc& c : desc->form.captions) placed.insert(c.text, c.place.width() / 15);
        ASSERT_EQ(kz::RecordWindow::open(*desc, kPrf, "ADM"), 0);
        kztest::settle(2);
        QWidget* w = window("TCADTRN06");
        ASSERT_TRUE(w);
        int checked = 0;
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (!placed.contains(l->text())) continue;
            const int needed = l->sizeHint().width();
            EXPECT_EQ(l->width(), std::max(placed.value(l->text()), needed)) << l->text().toStdString();
            ++checked;
            if (needed > placed.value(l->text())) ++widened;
        }
        EXPECT_EQ(checked, placed.size());
        kztest::click(button("Btn_cancel1"));
        ASSERT_EQ(window("TCADTRN06"), nullptr);
    }
    EXPECT_GT(widened, 0);
}

// A list box of the form has the form's font and looks, measures and drops down as a box given that
// font the ordinary way (a twin built beside it); its drop-down list is made when it is first opened,
// not with the window, and shows the items in the box's font.
TEST_F(ActivityCodes, AListBoxHasTheFormsFontAlsoInItsDropDown) {
    QWidget* w = open();
    ASSERT_TRUE(w);
    QComboBox* box = simples();
    const QFont form = code()->font();
    EXPECT_EQ(form, QFont(QStringLiteral("Microsoft Sans Serif"), 8));
    EXPECT_EQ(box->font(), form);
    EXPECT_TRUE(box->findChildren<QAbstractItemView*>().isEmpty());  // no list made yet

    auto* twin = new QComboBox(box->parentWidget());
    twin->setFont(form);
    for (int i = 0; i < box->count(); ++i) twin->addItem(box->itemText(i));
    box->setCurrentIndex(1);  // a caption shown in the closed box
    twin->setCurrentIndex(1);
    EXPECT_EQ(twin->sizeHint(), box->sizeHint());
    EXPECT_EQ(twin->minimumSizeHint(), box->minimumSizeHint());
    twin->setGeometry(box->geometry());
    twin->show();
    EXPECT_EQ(twin->grab().toImage(), box->grab().toImage());

    box->showPopup();
    twin->showPopup();
    QAbstractItemView* list = box->view();
    EXPECT_EQ(list->font(), form);
    EXPECT_EQ(list->window()->font(), form);
    EXPECT_EQ(list->sizeHintForRow(0), twin->view()->sizeHintForRow(0));
    EXPECT_EQ(list->grab().toImage(), twin->view()->grab().toImage());
    box->hidePopup();
    twin->hidePopup();
    delete twin;
}

TEST_F(ActivityCodes, TypingIsFilteredAndANewCodeIsSavedInCapitals) {
    open();
    typeAndTab(code(), "1a2");
    EXPECT_EQ(code()->text(), "0000012");
    kztest::typeInto(name(), "servi");
    typeChars(name(), "ços de água");
    EXPECT_EQ(name()->toPlainText(), "SERVIÇOS DE ÁGUA");
    choose(simples(), "Sim");
    kztest::click(button("Btn_enter1"));
    EXPECT_EQ(queryValue("SELECT cnae_nom || '|' || cnae_ss FROM cadtrn06 WHERE cnae_cod = 12"), "SERVIÇOS DE ÁGUA|SIM");
    EXPECT_EQ(control<QLineEdit>("TCADTRN06", "edtKZVMode")->text(), "INS");
    EXPECT_EQ(code()->text(), "0000000");
    EXPECT_TRUE(code()->hasFocus());
}

TEST_F(ActivityCodes, RulesAndDeletionChecksSpeakThroughTheWindow) {
    exec(QStringLiteral("INSERT INTO cadtrn06 VALUES ('%1', 12, 'DOZE', 'SIM')").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, cnae_cod) VALUES ('%1', '1', 12)").arg(kPrf));
    open();
    typeAndTab(code(), "44");
    kztest::pressKey(name(), Qt::Key_Return);  // Enter: "Confirmar"
    EXPECT_EQ(boxes().texts(), QStringList({"Nome obrigatório!"}));
    boxes().clear();
    typeAndTab(code(), "12");
    EXPECT_EQ(name()->toPlainText(), "DOZE");
    EXPECT_TRUE(button("Btn_delete1")->isEnabled());
    kztest::click(button("Btn_delete1"));
    EXPECT_EQ(boxes().texts(),
              QStringList({"Eliminação inválida, existe informação em \"Cadastros/Contribuintes\"."}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn06"), 1);
}

// A change saved and then "Eliminar": the question stands over the row as stored, and after "Não"
// the window still shows it so, in "UPD"; "Sim" deletes the stored row.
TEST_F(ActivityCodes, TheDeleteQuestionAndTheWindowAfterItShowTheRowAsStored) {
    exec(QStringLiteral("INSERT INTO cadtrn06 VALUES ('%1', 4120400, 'CONSTRUÇÃO DE EDIFÍCIOS', 'NAO')").arg(kPrf));
    QWidget* w = open();
    typeAndTab(code(), "4120400");
    ASSERT_EQ(name()->toPlainText(), "CONSTRUÇÃO DE EDIFÍCIOS");
    kztest::typeInto(name(), "nome novo salvo");
    choose(simples(), "Sim");
    kztest::click(button("Btn_enter1"));
    const QString stored = "SELECT cnae_nom || '|' || cnae_ss FROM cadtrn06 WHERE cnae_cod = 4120400";
    ASSERT_EQ(queryValue(stored), "NOME NOVO SALVO|SIM");
    const auto shown = [this] {
        return name()->toPlainText() + "|" + simples()->currentText() + "|" +
               control<QLineEdit>("TCADTRN06", "edtKZVMode")->text();
    };
    EXPECT_EQ(shown(), "NOME NOVO SALVO|Sim|UPD");

    boxes().clear();
    EXPECT_EQ(deleteAnswered(w, kz::mb::No, shown), "NOME NOVO SALVO|Sim|DLT");
    EXPECT_EQ(boxes().texts(), QStringList{"Deseja realmente eliminar estes dados? "});
    EXPECT_EQ(shown(), "NOME NOVO SALVO|Sim|UPD");
    EXPECT_EQ(queryValue(stored), "NOME NOVO SALVO|SIM");
    // "Confirmar" now writes what the window shows: the row as stored.
    kztest::click(button("Btn_enter1"));
    EXPECT_EQ(queryValue(stored), "NOME NOVO SALVO|SIM");

    EXPECT_EQ(deleteAnswered(w, kz::mb::Yes, shown), "NOME NOVO SALVO|Sim|DLT");
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn06"), 0);
}

// A row another station deleted after it was shown: "Eliminar" asks over the row as it was shown
// (never over the code that follows it), and "Sim" finds it gone and deletes nothing else.
TEST_F(ActivityCodes, ARowDeletedElsewhereIsAskedAboutAsShownAndNothingElseIsDeleted) {
    exec(QStringLiteral("INSERT INTO cadtrn06 VALUES ('%1', 12, 'DOZE', 'NAO'), ('%1', 13, 'TREZE', 'NAO')").arg(kPrf));
    QWidget* w = open();
    kztest::click(button("Btn_first1"));  // shown without a lock
    ASSERT_EQ(name()->toPlainText(), "DOZE");
    {
        kztest::OtherStation other;
        ASSERT_EQ(other.run("DELETE FROM cadtrn06 WHERE cnae_cod = 12"), "");
    }
    boxes().clear();
    const auto shown = [this] { return code()->text() + "|" + name()->toPlainText(); };
    EXPECT_EQ(deleteAnswered(w, kz::mb::Yes, shown), "0000012|DOZE");
    EXPECT_TRUE(boxes().texts().contains("O registro foi eliminado por outro usuário! - Nada foi gravado."))
        << boxes().texts().join("|").toStdString();
    EXPECT_EQ(queryValue("SELECT string_agg(cnae_cod::text, ',') FROM cadtrn06"), "13");
}

TEST_F(ActivityCodes, AClerkSeesAnExistingCodeLockedAndTheSearchChoosesTheKey) {
    exec(QStringLiteral("INSERT INTO cadtrn06 VALUES ('%1', 7, 'SETE', 'NAO'), ('%1', 9, 'NOVE', 'SIM')").arg(kPrf));
    QString askedFor;
    const kztest::StandIn<searchtargets::CodeSearch> search("WKZ00G1", [&](const QString& prf, int32_t& c) -> int16_t {
        askedFor = prf;
        c = 9;
        return 0;
    });
    open("USR");
    kztest::click(button("Btn_select1"));
    EXPECT_EQ(askedFor, kPrf);
    EXPECT_EQ(code()->text(), "0000009");
    EXPECT_EQ(name()->toPlainText(), "NOVE");
    EXPECT_TRUE(name()->isReadOnly());
    EXPECT_FALSE(code()->isReadOnly());
    kztest::click(button("Btn_first1"));
    EXPECT_EQ(name()->toPlainText(), "SETE");
    kztest::click(button("Btn_last1"));
    EXPECT_EQ(name()->toPlainText(), "NOVE");
}

// A field the program sets is left as a new text leaves it, also when the text is the one it holds
// (a record shown again): cursor at the start, nothing selected, not modified by the clerk.
TEST_F(ActivityCodes, AFieldSetByTheProgramIsLeftAlikeWhetherItsTextChangedOrNot) {
    open();
    kz::RecordWindow* rw = kz::RecordWindow::loadedWindow("TCADTRN06");
    ASSERT_TRUE(rw);
    for (const QString& shown : {QStringLiteral("0000012"), QStringLiteral("0000077")}) {
        SCOPED_TRACE(shown.toStdString());
        rw->setText("edtKZA194", "0000012");
        kztest::focus(code());
        code()->end(false);
        QTest::keyClick(code(), Qt::Key_Backspace);
        QTest::keyClicks(code(), "2");
        code()->setSelection(2, 3);
        ASSERT_TRUE(code()->isModified());
        rw->setText("edtKZA194", shown);
        EXPECT_EQ(code()->text(), shown);
        EXPECT_EQ(code()->cursorPosition(), 0);
        EXPECT_FALSE(code()->hasSelectedText());
        EXPECT_FALSE(code()->isModified());
    }
}

TEST_F(ActivityCodes, ASearchThatIsNotThereSaysSo) {
    const kztest::StandIn<searchtargets::CodeSearch> none("WKZ00G1");
    open();
    kztest::click(button("Btn_select1"));
    EXPECT_EQ(boxes().texts(), QStringList({"Não disponível"}));
}

TEST_F(ActivityCodes, TheActivitySearchsCadastrarOpensTheRegisterBesideIt) {
    bool opened = false;
    kztest::whenListShown("WKZ00G1", [&](kz::ListWindow& w) {
        kztest::press(w, "kzBtn11");
        kz::RecordWindow* r = window("TCADTRN06");
        opened = r && r->isVisible();
        if (r) r->unload();
        kztest::press(w, "Btn_cancel");
    });
    int32_t code = 0;
    WKZ00G1::KZObjDsp(kPrf, code);
    EXPECT_TRUE(opened);
}

// ---- the service-taker register -----------------------------------------------------------------------------

const QString kCpf = QStringLiteral("52998224725");  // check digits right
const QString kCpfMasked = QStringLiteral("529.982.247-25");

class Takers : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        addMunicipality();
        addCity(123, "Vale Verde", "MG");
        addPostalCode(35500000, 123);
    }
    void open(const QString& access = "USR") {
        TCADTRN05::KZObjDsp(kPrf, access);
        kztest::settle(2);
    }
    template <typename T = QLineEdit>
    T* field(const QString& name) {
        return control<T>("TCADTRN05", name);
    }
    QPushButton* button(const char* name) { return control<QPushButton>("TCADTRN05", name); }
    void addTaker(const QString& code, const QString& name, const QString& fantasy, const QString& mail, int cep) {
        exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, out_rsocial, out_nomefan, out_mail, cep_cod, "
                            "out_ativo, out_substr, out_ss) VALUES ('%1', '%2', '%3', '%4', '%5', %6, 'SIM', 'SIM', 'NAO')")
                 .arg(kPrf, code, name, fantasy, mail)
                 .arg(cep));
    }
};

TEST_F(Takers, ANewTakerIsMaskedDefaultedCheckedAndMirroredIntoTheTaxpayers) {
    open();
    typeAndTab(field("edtKZA252"), kCpf);
    EXPECT_EQ(field("edtKZA252")->text(), kCpfMasked);
    EXPECT_TRUE(field("edtKZA252")->hasFocus());  // back in the key: the masked key is read next
    EXPECT_EQ(field<QComboBox>("cmbKZA266")->currentText(), "Sim");
    EXPECT_EQ(field<QComboBox>("cmbKZA256")->currentIndex(), -1);
    EXPECT_EQ(field("edtKZA182")->text(), "00000-000");
    EXPECT_FALSE(button("Btn_delete1")->isEnabled());
    kztest::pressKey(field("edtKZA252"), Qt::Key_Tab);
    kztest::typeInto(field("edtKZA254"), "empresa de teste ltda");
    kztest::pressKey(field("edtKZA254"), Qt::Key_Tab);
    kztest::pressKey(field("edtKZA255"), Qt::Key_Tab);  // trade name left empty
    EXPECT_EQ(field("edtKZA255")->text(), "EMPRESA DE TESTE LTDA");
    choose(field<QComboBox>("cmbKZA256"), "Não");
    typeAndTab(field("edtKZA182"), "35500000");
    EXPECT_EQ(field("edtKZA182")->text(), "35500-000");
    EXPECT_EQ(field("edtKZA183")->text(), "000123");
    EXPECT_EQ(field("edtKZA184")->text(), "VALE VERDE");
    EXPECT_EQ(field<QComboBox>("cmbKZA185")->currentText(), "MG");
    kztest::typeInto(field("edtKZA265"), "Contato@Empresa.COM.br");
    kztest::click(button("Btn_enter1"));
    EXPECT_EQ(queryValue(QStringLiteral("SELECT out_rsocial || '|' || out_nomefan || '|' || out_mail || '|' || "
                                        "out_ativo || '|' || out_substr FROM cadtrn05 WHERE out_cnpj = '%1'")
                             .arg(kCpfMasked)),
              "EMPRESA DE TESTE LTDA|EMPRESA DE TESTE LTDA|contato@empresa.com.br|SIM|NAO");
    // A bare taxpayer of the same code, with the taker's substitute flag and postal code.
    EXPECT_EQ(queryValue(QStringLiteral("SELECT usr_rsocial || '|' || usr_substr || '|' || cep_cod || '|' || usr_dtest "
                                        "FROM cadtrn04 WHERE usr_cnpj = '%1'")
                             .arg(kCpfMasked)),
              " |NAO|35500000|0001-01-01");
}

TEST_F(Takers, AWrongCheckDigitOnlyWarnsAndTheCodeStaysAsTyped) {
    open();
    typeAndTab(field("edtKZA252"), "52998224726");
    EXPECT_EQ(boxes().texts(), QStringList({"CNPJ/CPF Inválido!"}));
    EXPECT_EQ(boxes().last().icon(), kz::mb::Information);
    EXPECT_EQ(field("edtKZA252")->text(), "52998224726");
    EXPECT_EQ(control<QLineEdit>("TCADTRN05", "edtKZVMode")->text(), "INS");
}

TEST_F(Takers, ConfirmNamesTheFirstMissingRequiredValue) {
    // Confirm checks every field first: the postal code must be a registered one.
    open();
    kztest::pressKey(field("edtKZA252"), Qt::Key_Tab);
    typeAndTab(field("edtKZA182"), "35500000");
    kztest::click(button("Btn_enter1"));
    EXPECT_EQ(boxes().texts(), QStringList({"CNPJ/CPF obrigatório!"}));
    boxes().clear();
    typeAndTab(field("edtKZA252"), kCpfMasked);  // a new key blanks the rest
    typeAndTab(field("edtKZA182"), "35500000");
    kztest::click(button("Btn_enter1"));
    EXPECT_EQ(boxes().texts(), QStringList({"Razão Social/Nome obrigatório!"}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05"), 0);
}

TEST_F(Takers, AnUnknownPostalCodeAsksAndStaysRefused) {
    int listed = 0;
    const kztest::StandIn<searchtargets::CodeSearch> list("WKZ00B0", [&](const QString&, int32_t& c) -> int16_t {
        ++listed;
        c = 35500000;
        return 0;
    });
    open();
    typeAndTab(field("edtKZA252"), kCpfMasked);
    typeAndTab(field("edtKZA254"), "NOME");
    boxes().answer(kz::mb::No);
    typeAndTab(field("edtKZA182"), "99999999");
    // The check runs when the next field is entered; the focus comes back to the postal code.
    EXPECT_EQ(boxes().texts(), QStringList({"Não existe cadTrn01. DESEJA VISUALIZAR?"}));
    EXPECT_TRUE(field("edtKZA182")->hasFocus());
    boxes().clear();
    boxes().answer(kz::mb::Yes);
    kztest::pressKey(field("edtKZA182"), Qt::Key_Return);  // Enter: Confirm stops at the postal code
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(field("edtKZA182")->text(), "35500-000");  // chosen, not yet checked
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05"), 0);
    boxes().clear();
    kztest::pressKey(field("edtKZA182"), Qt::Key_Return);  // now it passes
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn05 WHERE cep_cod = 35500000"), 1);
}

TEST_F(Takers, AnExistingTakerIsShownAdjustedAndLockedButItsRemarkForAClerk) {
    addTaker("11.222.333/0001-81", "FIRMA ANTIGA", "", "MAIUSCULO@X.COM", 35500000);
    open("USR");
    typeAndTab(field("edtKZA252"), "11.222.333/0001-81");
    EXPECT_EQ(field("edtKZA255")->text(), "FIRMA ANTIGA");
    EXPECT_EQ(field("edtKZA265")->text(), "maiusculo@x.com");
    EXPECT_EQ(field("edtKZA184")->text(), "VALE VERDE");
    for (const char* locked : {"edtKZA252", "edtKZA253", "edtKZA254", "edtKZA255", "edtKZA182", "edtKZA265"})
        EXPECT_TRUE(field(locked)->isReadOnly()) << locked;
    EXPECT_FALSE(field("edtKZA267")->isReadOnly());
    EXPECT_TRUE(button("Btn_delete1")->isEnabled());
}

// A clerk's locked postal code cannot be changed through its list either: F4 opens nothing, and
// "Confirmar" keeps the stored code. On a new taker, where the field is open, F4 takes the choice.
TEST_F(Takers, F4LeavesALockedPostalCodeAsItIs) {
    addPostalCode(35600000, 123);
    addTaker("11.222.333/0001-81", "FIRMA ANTIGA", "FIRMA ANTIGA", "", 35500000);
    int listed = 0;
    const kztest::StandIn<searchtargets::CodeSearch> list("WKZ00B0", [&](const QString&, int32_t& c) -> int16_t {
        ++listed;
        c = 35600000;
        return 0;
    });
    open("USR");
    typeAndTab(field("edtKZA252"), kCpfMasked);
    kztest::focus(field("edtKZA182"));
    kztest::pressKey(field("edtKZA182"), Qt::Key_F4);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(field("edtKZA182")->text(), "35600-000");

    typeAndTab(field("edtKZA252"), "11.222.333/0001-81");
    ASSERT_TRUE(field("edtKZA182")->isReadOnly());
    kztest::focus(field("edtKZA182"));
    kztest::pressKey(field("edtKZA182"), Qt::Key_F4);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(field("edtKZA182")->text(), "35500-000");
    kztest::click(button("Btn_enter1"));
    EXPECT_EQ(queryValue("SELECT cep_cod FROM cadtrn05 WHERE out_cnpj = '11.222.333/0001-81'"), "35500000");
}

TEST_F(Takers, ADeleteIsRefusedByTheFirstDeclarationThatNamesTheTaker) {
    addTaker("11.222.333/0001-81", "FIRMA", "FIRMA", "", 0);
    exec(QStringLiteral("INSERT INTO dectrn14 (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu1_num) "
                        "VALUES ('%1', '11.222.333/0001-81', 2024, 1, '1', 1, '1')")
             .arg(kPrf));
    exec(QStringLiteral("INSERT INTO dectrn02 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr, out_cnpj) "
                        "VALUES ('%1', '1', 2024, 1, 1, '11.222.333/0001-81')")
             .arg(kPrf));
    open("ADM");
    typeAndTab(field("edtKZA252"), "11.222.333/0001-81");
    kztest::click(button("Btn_delete1"));
    EXPECT_EQ(boxes().texts(),
              QStringList({"Eliminação inválida, existe informação em \"Declaração/Contratação de Serviços (NÃO "
                           "Subst.Tributários)\"."}));
    EXPECT_EQ(control<QLineEdit>("TCADTRN05", "edtKZVMode")->text(), "UPD");
}

TEST_F(Takers, SelectOpensTheTakersSearchAndShowsTheOneChosen) {
    // The real search, linked in (its description's object brings its registration by name).
    ASSERT_TRUE(searches::descriptions::wkz00f1().sql.size() > 0);
    addTaker("11.111.111/0001-11", "PRIMEIRA", "PRIMEIRA", "", 0);
    addTaker("22.222.222/0001-22", "SEGUNDA", "SEGUNDA", "", 0);
    open();
    kztest::whenListShown("WKZ00F1", [](kz::ListWindow& w) {
        kztest::press(w, "Btn_refresh");
        const int row = int(kztest::gridColumn(w, 1).indexOf("22.222.222/0001-22"));  // name, code, registration
        ASSERT_GE(row, 0);
        w.grid()->SetCurrentCell(row, 0);
        kztest::press(w, "Btn_enter");
    });
    kztest::click(button("Btn_select1"));
    EXPECT_EQ(field("edtKZA252")->text(), "22.222.222/0001-22");
    EXPECT_EQ(field("edtKZA254")->text(), "SEGUNDA");
}

TEST_F(Takers, SelectWithNothingChosenShowsTheFirstTaker) {
    addTaker("22.222.222/0001-22", "SEGUNDA", "SEGUNDA", "", 0);
    addTaker("11.111.111/0001-11", "PRIMEIRA", "PRIMEIRA", "", 0);
    const kztest::StandIn<searchtargets::TextSearch> search("WKZ00F1", [](const QString&, QString& c) -> int16_t {
        c.clear();
        return 0;
    });
    open();
    kztest::click(button("Btn_select1"));
    EXPECT_EQ(field("edtKZA254")->text(), "PRIMEIRA");
    kztest::click(button("Btn_next1"));
    EXPECT_EQ(field("edtKZA254")->text(), "SEGUNDA");
}

// ---- the postal-code register and the name dialog ----------------------------------------------------------

class PostalCodes : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        addMunicipality(35500000);
        addCity(123, "Vale Verde", "MG");
        addCity(124, "Fora da Lista", "XX");
    }
    // Runs body once the modal postal-code register is shown, then closes it.
    void whileRegisterOpen(const std::function<void(kz::RecordWindow*)>& body, int triesLeft = 2000) {
        kztest::whenIdle(
            [this, body, triesLeft] {
                kz::RecordWindow* w = window("TCADTRN01");
                if (!w || !w->machine().isShown()) {
                    if (triesLeft > 0) whileRegisterOpen(body, triesLeft - 1);
                    else ADD_FAILURE() << "the postal-code register did not open";
                    return;
                }
                body(w);
                kztest::click(kztest::find<QPushButton>(w, "Btn_cancel1"));
            },
            1);
    }
    template <typename T = QLineEdit>
    T* field(kz::RecordWindow* w, const QString& name) {
        return kztest::find<T>(w, name);
    }
};

TEST_F(PostalCodes, ANewPostalCodeIsInsertedWithItsTextColumnsEmpty) {
    bool enabledMeanwhile = true;
    whileRegisterOpen([&](kz::RecordWindow* w) {
        typeAndTab(field(w, "edtKZA182"), "1234");
        EXPECT_EQ(field(w, "edtKZA182")->text(), "00001-234");
        typeAndTab(field(w, "edtKZA183"), "123");
        EXPECT_EQ(field(w, "edtKZA184")->text(), "VALE VERDE");
        EXPECT_EQ(field<QComboBox>(w, "cmbKZA185")->currentText(), "MG");
        typeAndTab(field(w, "edtKZA186"), "centro");
        typeAndTab(field(w, "edtKZA187"), "rua um");
        kztest::click(kztest::find<QPushButton>(w, "Btn_enter1"));
        EXPECT_EQ(boxes().texts(), QStringList({"DDD obrigatório!"}));
        typeAndTab(field(w, "edtKZA188"), "31");
        kztest::click(kztest::find<QPushButton>(w, "Btn_enter1"));
        EXPECT_EQ(field(w, "edtKZA182")->text(), "00000-000");  // blank for the next one
    });
    TCADTRN01::KZObjDsp("USR");
    EXPECT_EQ(window("TCADTRN01"), nullptr);
    EXPECT_EQ(queryValue("SELECT cid_cod || '|' || cep_bai || '|' || cep_end || '|' || cep_ddd || '|' || cep_cep || "
                         "'|' || cep_cid || '|' || cep_uf FROM cadtrn01 WHERE cep_cod = 1234"),
              "123|CENTRO|RUA UM|31|||");
    Q_UNUSED(enabledMeanwhile);
}

TEST_F(PostalCodes, AnUnknownCityAsksAndAStateOutsideTheListSelectsNothing) {
    addPostalCode(35500000, 124);
    whileRegisterOpen([&](kz::RecordWindow* w) {
        typeAndTab(field(w, "edtKZA182"), "35500000");
        EXPECT_EQ(field(w, "edtKZA184")->text(), "FORA DA LISTA");
        EXPECT_EQ(field<QComboBox>(w, "cmbKZA185")->currentIndex(), -1);
        EXPECT_FALSE(field(w, "edtKZA183")->isReadOnly());
        boxes().answer(kz::mb::No);
        kztest::typeInto(field(w, "edtKZA183"), "999");
        kztest::pressKey(field(w, "edtKZA183"), Qt::Key_Tab);
        EXPECT_EQ(boxes().texts(), QStringList({"Não existe Cadastros/Cidades. DESEJA VISUALIZAR?"}));
        EXPECT_TRUE(field(w, "edtKZA183")->hasFocus());
    });
    TCADTRN01::KZObjDsp("ADM");
}

TEST_F(PostalCodes, TheButtonsWalkAllPostalCodesInOrder) {
    for (int code : {30, 10, 20}) addPostalCode(code, 123);
    QStringList shown;
    whileRegisterOpen([&](kz::RecordWindow* w) {
        for (const char* b : {"Btn_last1", "Btn_first1", "Btn_next1", "Btn_next1", "Btn_next1"}) {
            kztest::click(kztest::find<QPushButton>(w, b));
            shown << field(w, "edtKZA182")->text();
        }
    });
    TCADTRN01::KZObjDsp("USR");
    EXPECT_EQ(shown, QStringList({"00000-030", "00000-010", "00000-020", "00000-030", "00000-030"}));
}

// The same in the postal codes: the district changed and saved is what "Eliminar" shows behind its
// question and after "Não".
TEST_F(PostalCodes, TheDeleteQuestionAndTheWindowAfterItShowTheRowAsStored) {
    addPostalCode(35500000, 123);
    exec("UPDATE cadtrn01 SET cep_bai = 'BAIRRO ANTIGO', cep_end = 'RUA UM'");
    const QString stored = "SELECT cep_bai || '|' || cep_end FROM cadtrn01 WHERE cep_cod = 35500000";
    QStringList seen;
    whileRegisterOpen([&](kz::RecordWindow* w) {
        const auto shown = [&] {
            return field(w, "edtKZA186")->text() + "|" + field(w, "edtKZA187")->text() + "|" + field(w, "edtKZVMode")->text();
        };
        typeAndTab(field(w, "edtKZA182"), "35500000");
        ASSERT_EQ(shown(), "BAIRRO ANTIGO|RUA UM|UPD");
        typeAndTab(field(w, "edtKZA186"), "bairro novo");
        kztest::click(kztest::find<QPushButton>(w, "Btn_enter1"));
        seen << queryValue(stored);
        boxes().clear();
        seen << deleteAnswered(w, kz::mb::No, shown) << shown() << queryValue(stored) << boxes().texts();
        seen << deleteAnswered(w, kz::mb::Yes, shown);
    });
    TCADTRN01::KZObjDsp("ADM");
    EXPECT_EQ(seen, (QStringList{"BAIRRO NOVO|RUA UM", "BAIRRO NOVO|RUA UM|DLT", "BAIRRO NOVO|RUA UM|UPD",
                                 "BAIRRO NOVO|RUA UM", "Deseja realmente eliminar estes dados? ", "BAIRRO NOVO|RUA UM|DLT"}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn01"), 0);
}

TEST_F(PostalCodes, ACodeInUseByATakerCannotBeDeleted) {
    addPostalCode(35500000, 123);
    exec(QStringLiteral("INSERT INTO cadtrn05 (prf_cod, out_cnpj, cep_cod) VALUES ('%1', 'X', 35500000)").arg(kPrf));
    exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, cep_cod) VALUES ('%1', 'X', 35500000)").arg(kPrf));
    whileRegisterOpen([&](kz::RecordWindow* w) {
        typeAndTab(field(w, "edtKZA182"), "35500000");
        kztest::click(kztest::find<QPushButton>(w, "Btn_delete1"));
    });
    TCADTRN01::KZObjDsp("ADM");
    EXPECT_EQ(boxes().texts(),
              QStringList({"Eliminação inválida, existe informação em \"Cadastros/Outros Contribuintes\"."}));
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn01"), 1);
}

// A result of the CEP's calculator past the code's eight digits, also one past what a whole number
// holds or past every number ("inf", "nan"), comes back as the largest code, with the beep, never
// as 0; one below every number ("-inf") as the smallest.
TEST_F(PostalCodes, ACalculatorResultPastTheCodeIsTheLargestCodeWithABeep) {
    kztest::Calculated calculated;
    whileRegisterOpen([&](kz::RecordWindow* w) {
        calculated = kztest::calculatedInto(field(w, "edtKZA182"), {"123456789", "9999999999", "99999999999999999999", kztest::PastEveryNumber, kztest::BelowEveryNumber, kztest::NoNumber});
    });
    TCADTRN01::KZObjDsp("USR");
    EXPECT_EQ(calculated.shown,
              (QStringList{"99999-999", "99999-999", "99999-999", "99999-999", "-9999-999", "99999-999"}));
    EXPECT_EQ(calculated.beeps, 6);
    EXPECT_EQ(boxes().texts(), QStringList{});
}

// The CEP's calculator opens on the number the box holds as typed, read as the box reads it (a
// text that is no number opens it on 0), and "OFF" hands that number back to the box.
TEST_F(PostalCodes, TheCalculatorOpensOnTheTypedCode) {
    whileRegisterOpen([&](kz::RecordWindow* w) {
        kztest::expectCalculatorStarts(field(w, "edtKZA182"), {{"-5", "-5", "-0000-005"}, {"1,234", "1234", "00001-234"},
                                                               {"12345-678", "12345678", "12345-678"}, {"20-", "0", nullptr}});
    });
    TCADTRN01::KZObjDsp("USR");
    EXPECT_EQ(boxes().texts(), QStringList{});
}

// A text that is no number stays as typed on every way out of its box that reads it, the focus
// with it: the key's and another number's. (Shift+Tab out of the first box leaves the fields.)
TEST_F(PostalCodes, ATextThatIsNoNumberStaysAsTypedOnEveryWayOutOfItsBox) {
    whileRegisterOpen([&](kz::RecordWindow* w) {
        typeAndTab(field(w, "edtKZA182"), "1234");
        for (const char* name : {"edtKZA182", "edtKZA183"}) {
            auto* box = field(w, name);
            std::vector<std::pair<const char*, std::function<void()>>> waysOut = {
                {"Tab", [&] { kztest::pressKey(box, Qt::Key_Tab); }},
                {"Enter", [&] { kztest::pressKey(box, Qt::Key_Return); }},
                {"a click on another box", [&] { kztest::click(field(w, "edtKZA187")); }},
                {"a click on Confirmar", [&] { kztest::click(kztest::find<QPushButton>(w, "Btn_enter1")); }},
                {"a click on \">\"", [&] { kztest::click(kztest::find<QPushButton>(w, "Btn_next1")); }},
            };
            if (box != field(w, "edtKZA182"))
                waysOut.push_back({"Shift+Tab", [&] { kztest::pressKey(box, Qt::Key_Backtab, Qt::ShiftModifier); }});
            for (const auto& [way, leave] : waysOut) {
                SCOPED_TRACE(std::string(name) + ": " + way);
                kztest::typeInto(box, "20-");
                const int beeps = KZ_AXFUN::BeepCount();
                leave();
                EXPECT_EQ(KZ_AXFUN::BeepCount(), beeps + 1);
                EXPECT_EQ(box->text(), "20-");
                EXPECT_EQ(QApplication::focusWidget(), box);
            }
            kztest::typeInto(box, "123");
        }
    });
    TCADTRN01::KZObjDsp("USR");
    EXPECT_EQ(boxes().texts(), QStringList{});
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn01"), 0);
}

TEST_F(PostalCodes, TheNameDialogHandsBackWhatWasConfirmedAndNothingOnEsc) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
        QStringList messages;
        QString name;
        int32_t cep;
    };
    const auto edit = [](QWidget* d, const char* n) { return kztest::find<QLineEdit>(d, n); };
    const auto enter = [](QWidget* d) { kztest::click(kztest::find<QPushButton>(d, "Btn_enter")); };
    const auto escape = [&](QWidget* d) {
        kztest::focus(edit(d, "edtKZVOut_rsocialx"));
        kztest::pressKey(edit(d, "edtKZVOut_rsocialx"), Qt::Key_Escape);
    };
    const std::vector<Case> cases = {
        {"Esc", [&](QWidget* d) { escape(d); }, {}, "", 0},
        {"a blank name",
         [&](QWidget* d) {
             kztest::typeInto(edit(d, "edtKZVOut_rsocialx"), "   ");
             enter(d);
             escape(d);
         },
         {"Por favor, informe a Razão Social/Nome corretamente!"}, "", 0},
        {"a negative postal code",
         [&](QWidget* d) {
             kztest::typeInto(edit(d, "edtKZVOut_rsocialx"), "nome");
             kztest::typeInto(edit(d, "edtKZVCep_codx"), "-5");
             enter(d);
             escape(d);
         },
         {"Por favor, informe o CEP corretamente!"}, "", 0},
        {"an unregistered postal code is accepted after the notice",
         [&](QWidget* d) {
             kztest::typeInto(edit(d, "edtKZVOut_rsocialx"), "tomador novo");
             kztest::typeInto(edit(d, "edtKZVCep_codx"), "12345678");
             kztest::pressKey(edit(d, "edtKZVCep_codx"), Qt::Key_Tab);
             EXPECT_EQ(edit(d, "edtKZVCep_codx")->text(), "12345-678");
             enter(d);
         },
         {"CEP não cadastrado!"}, "TOMADOR NOVO", 12345678},
        {"a comma that is no thousands separator in the postal code: refused with a beep, kept",
         [&](QWidget* d) {
             kztest::typeInto(edit(d, "edtKZVOut_rsocialx"), "nome");
             kztest::typeInto(edit(d, "edtKZVCep_codx"), "35500,111");
             const int beeps = KZ_AXFUN::BeepCount();
             enter(d);
             EXPECT_GT(KZ_AXFUN::BeepCount(), beeps);
             EXPECT_EQ(edit(d, "edtKZVCep_codx")->text(), "35500,111");
             EXPECT_EQ(QApplication::focusWidget(), edit(d, "edtKZVCep_codx"));
             kztest::pressKey(edit(d, "edtKZVCep_codx"), Qt::Key_Escape);
         },
         {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        QString name = "antes";
        int32_t cep = -1;
        kztest::whenShown("WCADWKP10", [&] {
            QWidget* d = kztest::topLevel("WCADWKP10");
            EXPECT_EQ(edit(d, "edtKZVCep_codx")->text(), "35500-000");  // the municipality's own
            c.act(d);
        });
        WCADWKP10::KZObjDsp(kPrf, name, cep);
        QStringList shown = boxes().texts();
        shown.removeDuplicates();  // leaving the field for "Confirmar" tells it again
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(cep, c.cep);
    }
}

// The name dialog's CEP calculator opens on the number typed into the box, not yet read, under the
// box's picture (a text that is no number opens it on 0), never on the code read before.
TEST_F(PostalCodes, TheNameDialogsCalculatorOpensOnTheCodeTyped) {
    QString name;
    int32_t cep = 0;
    QStringList starts;
    kztest::whenShown("WCADWKP10", [&] {
        QWidget* d = kztest::topLevel("WCADWKP10");
        auto* box = kztest::find<QLineEdit>(d, "edtKZVCep_codx");
        for (const char* typed : {"-5", "1,234", "12345-678", "5-"}) {
            kztest::typeInto(box, typed);
            starts << kztest::calculatorStart(box);
        }
        kztest::pressKey(box, Qt::Key_Escape);
    });
    WCADWKP10::KZObjDsp(kPrf, name, cep);
    EXPECT_EQ(starts, (QStringList{"-5", "1234", "12345678", "0"}));
}

TEST_F(PostalCodes, CadastrarCepOpensTheRegisterWithTheDialogDisabledMeanwhile) {
    QString name;
    int32_t cep = 0;
    bool dialogDisabled = false;
    kztest::whenShown("WCADWKP10", [&] {
        QWidget* d = kztest::topLevel("WCADWKP10");
        whileRegisterOpen([&](kz::RecordWindow* w) {
            dialogDisabled = !d->isEnabled();
            typeAndTab(field(w, "edtKZA182"), "35500111");
            typeAndTab(field(w, "edtKZA183"), "123");
            typeAndTab(field(w, "edtKZA186"), "centro");
            typeAndTab(field(w, "edtKZA187"), "rua");
            typeAndTab(field(w, "edtKZA188"), "31");
            kztest::click(kztest::find<QPushButton>(w, "Btn_enter1"));
        });
        kztest::focus(kztest::find<QLineEdit>(d, "edtKZVOut_rsocialx"));
        kztest::click(kztest::find<QPushButton>(d, "kzBtn10"));
        kztest::settle(2);
        EXPECT_TRUE(d->isEnabled());
        auto* cepField = kztest::find<QLineEdit>(d, "edtKZVCep_codx");
        EXPECT_EQ(d->focusWidget(), cepField);
        kztest::typeInto(cepField, "35500111");
        kztest::pressKey(cepField, Qt::Key_Tab);
        EXPECT_TRUE(boxes().texts().isEmpty());  // registered now: no notice
        kztest::focus(cepField);
        kztest::pressKey(cepField, Qt::Key_Escape);
    });
    WCADWKP10::KZObjDsp(kPrf, name, cep);
    EXPECT_TRUE(dialogDisabled);
    EXPECT_EQ(queryCount("SELECT count(*) FROM cadtrn01 WHERE cep_cod = 35500111"), 1);
}

}  // namespace
