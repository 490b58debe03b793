// Holds WCADWKP10.
#include "registers/service_taker_name_dialog.h"

#include "registers/register_lookups.h"
#include "registers/postal_code_register.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_calc.h"
#include "runtime/core/kz_seams.h"
#include "runtime/text/kz_typednumber.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/db/kz_stmt.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Must stay above CepReading, which uses it while it is initialised; within one file such
// constants are set up in the order they are written. Reading and display share the picture, so a
// displayed code can be read back.
const QString CepPicture = QStringLiteral("00000-000;-0000-000");
const kz::NumberReading CepReading{.whole = true, .picture = CepPicture};

QString rtrim(QString s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}


}  // namespace

int16_t WCADWKP10::KZObjDsp(const QString& prf_cod, QString& name, int32_t& cep_cod) {
    // If the dialog is up already, it is raised and the call ends with name and cep_cod untouched.
    // The return value is 0 in all cases, so a caller must look at those two to learn whether
    // something was entered.
    if (kz::WorkPanel::RaiseIfShown(QStringLiteral("WCADWKP10"))) return 0;
    WCADWKP10 w;
    // The municipality is handed over here because StartEvent needs it for its query; kz_Init_all
    // leaves m_prfCod alone.
    if (!w.Display([&] { w.m_prfCod = prf_cod; })) return 0;
    name = w.m_nameResult;
    cep_cod = w.m_cepResult;
    return 0;
}

// Builds the controls and then ties the two input fields to their reading and display functions.
// Positions are given in the units that Px converts.
WCADWKP10::WCADWKP10() {
    setObjectName(QStringLiteral("WCADWKP10"));
    setWindowTitle(QStringLiteral("Cadastros/Razão Social Tomador"));
    UseFixedFrame();
    QWidget* c = Content();
    SetContentSize(Px(7110), Px(3180));
    UseGreyBackground();
    const QFont font(QStringLiteral("Microsoft Sans Serif"), 8);

    AddTopBar(Px(7110));

    auto* lblName = new QLabel(QStringLiteral("Informe a Razão Social/Nome do Tomador"), c);
    lblName->setObjectName(QStringLiteral("lbl7"));
    lblName->setGeometry(Px(1350, 990, 3045, 195));
    lblName->setFont(font);
    lblName->adjustSize();  // the whole caption, whatever the face's width
    m_edtName = new QLineEdit(c);
    m_edtName->setObjectName(QStringLiteral("edtKZVOut_rsocialx"));
    m_edtName->setGeometry(Px(1350, 1320, 4650, 285));
    // The same length with which the list of service takers reads out_rsocial.
    m_edtName->setMaxLength(60);
    m_edtName->setFont(font);

    auto* lblCep = new QLabel(QStringLiteral("Informe o CEP do Tomador"), c);
    lblCep->setObjectName(QStringLiteral("lbl8"));
    lblCep->setGeometry(Px(1350, 1650, 1920, 195));
    lblCep->setFont(font);
    lblCep->adjustSize();
    m_edtCep = new QLineEdit(c);
    m_edtCep->setObjectName(QStringLiteral("edtKZVCep_codx"));
    m_edtCep->setGeometry(Px(1350, 1980, 960, 285));
    // Eight digits and the hyphen of the picture.
    m_edtCep->setMaxLength(9);
    m_edtCep->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edtCep->setFont(font);
    // Keeps the standard menu away, because eventFilter uses the right button to open the
    // calculator.
    m_edtCep->setContextMenuPolicy(Qt::NoContextMenu);

    m_btnRegister = new QPushButton(QStringLiteral("Cadastrar CEP"), c);
    m_btnRegister->setObjectName(QStringLiteral("kzBtn10"));
    m_btnRegister->setGeometry(Px(2520, 1980, 1350, 330));
    m_btnRegister->setFont(font);
    connect(m_btnRegister, &QPushButton::clicked, this, [this] { Command([this] { RegisterPostalCode(); }); });

    auto* barra1 = new QLabel(c);
    barra1->setObjectName(QStringLiteral("Barra1"));
    barra1->setGeometry(Px(0, 2730, 7110, 450));
    barra1->setScaledContents(true);
    AddPicture(barra1, QStringLiteral(".\\imagens\\barra.gif"));

    m_btnEnter = new QPushButton(QStringLiteral("Confirmar"), c);
    m_btnEnter->setObjectName(QStringLiteral("Btn_enter"));
    m_btnEnter->setGeometry(Px(90, 2790, 1185, 330));
    m_btnEnter->setFont(font);
    SetConfirmButton(m_btnEnter);

    m_pgm = new QLabel(c);
    m_pgm->setObjectName(QStringLiteral("Pgm"));
    m_pgm->setGeometry(Px(3900, 2850, 3165, 195));
    m_pgm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette white = m_pgm->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_pgm->setPalette(white);

    // Each call links one pair, so together they make the chain: name, postal code, register
    // button, confirm button.
    setTabOrder(m_edtName, m_edtCep);
    setTabOrder(m_edtCep, m_btnRegister);
    setTabOrder(m_btnRegister, m_btnEnter);

    AddField({1, m_edtName, [this] { ReadName(); },
              [this] { m_edtName->setText(kz_stdfu_mod::FormatLongText(rtrim(m_nameEntry), QStringLiteral(">"))); },
              {}, {}});
    // The postal code is a typed number under its picture: a text that is no number is refused.
    AddField({2, m_edtCep, [this] { ReadPostalCode(); },
              [this] { m_edtCep->setText(kz_stdfu_mod::FormatNumber(m_cepEntry, CepPicture)); },
              [this] { KZ_AXFUN::SelectAllOnEntry(m_edtCep); },
              [this] { PostalCodeCheck(); }, true, CepReading});
    SetCentred(true);
}

// The two entry values follow the fields while the user types. The two results stay empty until
// EnterEvent has accepted both entries.
void WCADWKP10::kz_Init_all() {
    m_nameEntry.clear();
    m_cepEntry = 0;
    m_nameResult.clear();
    m_cepResult = 0;
    m_programLabel = QStringLiteral("WcadWkp10");
}

void WCADWKP10::ConstantsStep() { m_programLabel = QStringLiteral("WcadWkp10"); }

void WCADWKP10::StartEvent() {
    // The municipality's own postal code is the first guess.
    kz::Stmt s(QStringLiteral("WCADWKP10"), QStringLiteral("W00142"));
    s.declare(false, QStringLiteral(" SELECT prf_cep, prf_cod FROM ADMTRN01 WHERE prf_cod = ? ORDER BY prf_cod  "));
    s.setText(1, m_prfCod);
    // Without a row the entry stays 0, as kz_Init_all set it, and the user starts without a
    // suggested code.
    if (s.fetchFirst() == 0) {
        m_cepEntry = s.longValue(1);
        m_edtCep->setText(kz_stdfu_mod::FormatNumber(m_cepEntry, CepPicture));
    }
    s.release();
    m_pgm->setText(m_programLabel);
    DisplayValues();
}

void WCADWKP10::RefreshEvent() { DisplayValues(); }

// Writes the fields from the stored entries, so text that was typed but not yet read would be
// lost. That is why EnterEvent and RegisterPostalCode call ReadCurrentField first.
void WCADWKP10::DisplayValues() {
    ShowControl([this] { m_edtName->setText(kz_stdfu_mod::FormatLongText(m_nameEntry, QStringLiteral(">"))); });
    ShowControl([this] { m_edtCep->setText(kz_stdfu_mod::FormatNumber(m_cepEntry, CepPicture)); });
}

void WCADWKP10::ReadName() {
    const QString typed = m_edtName->text();
    // The comparison must come before the new text is stored, or the change could not be seen.
    // Blanks at the end do not count as a change, though they are stored.
    if (rtrim(typed) != rtrim(m_nameEntry)) RequestRefresh(Request::Field);
    m_nameEntry = typed;
    m_edtName->setText(kz_stdfu_mod::FormatLongText(m_nameEntry, QStringLiteral(">")));
}

// Reads the given text or, when the pointer is null, the text of the field. A text that gives no
// number counts as 0.
void WCADWKP10::ReadPostalCode(const QString* typed) {
    // The field refused a text that is no number before it came to be read.
    const QString digits = kz::readTypedNumber(typed ? *typed : m_edtCep->text(), CepReading).value_or(QStringLiteral("0"));
    const int32_t code = KZ_AXFUN::ClampLong(digits, 8);
    if (code != m_cepEntry) RequestRefresh(Request::Field);
    m_cepEntry = code;
    // Puts the stored number back under the picture: 1234567 appears as 01234-567.
    m_edtCep->setText(kz_stdfu_mod::FormatNumber(m_cepEntry, CepPicture));
}

void WCADWKP10::PostalCodeCheck() {
    // Takes the field's text first, so that the lookup below uses what is on the screen.
    ReadPostalCode();
    // Zero and negative codes are not looked up; EnterEvent turns them down when the user
    // confirms.
    if (m_cepEntry > 0) {
        int16_t found = 0;
        CallProcedure([&] { PCADPRC16(m_cepEntry, found); });
        // The message leaves m_cepEntry as typed and sends the focus back, so the user can correct
        // the code or register it with the button.
        if (found == 0) {
            DisplayValues();
            kz::seams::messageBox(QStringLiteral("CEP não cadastrado!"), QString(), kz::mb::OkOnly | kz::mb::Information);
            KZ_AXFUN::FocusFirstAvailable(this, {QStringLiteral("edtKZVCep_codx")});
        }
    }
    DisplayValues();
    Refresh();
}

// Checks the name first and the postal code second, and stops at the first one that fails, so the
// user gets one message at a time. The dialog then stays open with the entries kept.
void WCADWKP10::EnterEvent() {
    ReadCurrentField();
    // Trimmed for the test, so a name of nothing but blanks is refused.
    if (rtrim(m_nameEntry).isEmpty()) {
        DisplayValues();
        kz::seams::messageBox(QStringLiteral("Por favor, informe a Razão Social/Nome corretamente!"), QString(),
                              kz::mb::OkOnly | kz::mb::Information);
        DisplayValues();
        return;
    }
    // A negative postal code is no postal code either.
    if (m_cepEntry <= 0) {
        DisplayValues();
        kz::seams::messageBox(QStringLiteral("Por favor, informe o CEP corretamente!"), QString(),
                              kz::mb::OkOnly | kz::mb::Information);
        DisplayValues();
        return;
    }
    // The results are filled after both tests and before the close is asked for, because KZObjDsp
    // copies them to the caller when Display returns.
    m_nameResult = m_nameEntry;
    m_cepResult = m_cepEntry;
    AskClose();
}

void WCADWKP10::RegisterPostalCode() {
    ReadCurrentField();
    // The register opens modally, so the next line runs after it has closed. It hands back no
    // postal code; the focus therefore goes to the field, where the user types the new one.
    CallWindow([] { TCADTRN01::KZObjDsp(QStringLiteral("USR")); });
    m_edtCep->setFocus(Qt::OtherFocusReason);
    DisplayValues();
}

void WCADWKP10::OpenCalculator() {
    // Marks the calculator as open for as long as it is shown; eventFilter asks this mark, so
    // another right click does not open a second one.
    SetCalculatorOpen(true);
    Event([this] {
        const double result = KZCALC_MOD::ShowCalculator(m_edtCep->text(), CepReading, m_edtCep);
        // Fixed notation without decimals: 1234.6 becomes "1235". The default format would turn
        // 12345678 into "1.23457e+07", which is no plain row of digits.
        const QString text = QString::number(result, 'f', 0);
        m_edtCep->setText(text);
        const int32_t code = KZ_AXFUN::ClampLong(text, 8);
        // Same order as in ReadPostalCode: compare with the old entry, then store the new one.
        if (code != m_cepEntry) RequestRefresh(Request::Field);
        m_cepEntry = code;
        m_edtCep->setText(kz_stdfu_mod::FormatNumber(m_cepEntry, CepPicture));
        m_edtCep->setFocus();
    });
    SetCalculatorOpen(false);
}

// Returning true marks the key as handled. Esc skips the checks of EnterEvent, so an incomplete
// entry does not hold the dialog open.
bool WCADWKP10::KeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc closes the dialog without results.
        RequestClose();
        return true;
    }
    return kz::WorkPanel::KeyDown(event);
}

bool WCADWKP10::eventFilter(QObject* watched, QEvent* event) {
    // A right click in the postal-code field opens the calculator. With one open already, the
    // click falls through to the base class.
    if (watched == m_edtCep && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && !isCalculatorOpen()) {
        OpenCalculator();
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == m_edtCep || watched == m_edtName)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys such as the arrows carry no text and so pass both tests below.
        const QString text = key->text();
        if (watched == m_edtCep && !text.isEmpty()) {
            // Digits, the number signs and control keys only.
            if (!kz::isNumberKey(text.at(0))) return true;
        }
        // A small letter is swallowed and sent again as a capital: "a" arrives as "A". The new
        // event comes through this filter too, but its text already equals its upper case, so it
        // passes on and the exchange does not repeat.
        if (watched == m_edtName && !text.isEmpty() && text != text.toUpper()) {
            QKeyEvent upper(key->type(), key->key(), key->modifiers(), text.toUpper(), key->isAutoRepeat(),
                            ushort(key->count()));
            // sendEvent delivers before it returns, so the event may live on the stack.
            QCoreApplication::sendEvent(watched, &upper);
            return true;
        }
    }
    return kz::WorkPanel::eventFilter(watched, event);
}
