// Holds WWKP00WEB.
#include "menu/login_window.h"

#include "menu/login_procs.h"
#include "menu/menu_proc.h"
#include "menu/municipality_activation_window.h"
#include "runtime/core/kz_seams.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/ui/kz_axfun.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using menuproc::RTrim;

namespace {
// Code 42 shows as 000042. The negative part has one digit fewer, so that with its minus sign it
// too fits the six characters of the box.
const QString kUserPicture = QStringLiteral("000000;-00000");
}

// Every result travels through the reference parameters; the returned 0 says nothing about the
// login. When the window is already open it is only raised, and the caller's values stay as they
// were.
int16_t WWKP00WEB::KZObjDsp(int32_t& frAV5Usrw_co, QString& frAV17Usrw_n, QString& frAV15Prf_co,
                            QString& frAV16Prf_no, int16_t& frAV11Bfind) {
    if (kz::WorkPanel::RaiseIfShown(QStringLiteral("WWKP00WEB"))) return 0;
    WWKP00WEB w;
    // The copy in runs inside Display's callback because kz_Init_all clears these same members:
    // values copied before that reset would be lost, and a cancelled login could not give them
    // back unchanged.
    w.Display([&] {
        w.m_frUsrwCo = frAV5Usrw_co;
        w.m_frUsrwNome = frAV17Usrw_n;
        w.m_frPrfCod = frAV15Prf_co;
        w.m_frPrfNom = frAV16Prf_no;
        w.m_frFound = frAV11Bfind;
    });
    frAV5Usrw_co = w.m_frUsrwCo;
    frAV17Usrw_n = w.m_frUsrwNome;
    frAV15Prf_co = w.m_frPrfCod;
    frAV16Prf_no = w.m_frPrfNom;
    frAV11Bfind = w.m_frFound;
    return 0;
}

WWKP00WEB::WWKP00WEB() {
    setObjectName(QStringLiteral("WWKP00WEB"));
    setWindowTitle(QStringLiteral("Autenticação do usuário"));
    UseFixedFrame();
    QWidget* c = Content();
    SetContentSize(430, 236);

    m_barra = AddTopBar(430);

    auto* title = new QLabel(QStringLiteral("Torvane - Sistema de Gestão de ISSQN - WEB"), c);
    title->setObjectName(QStringLiteral("lblTitulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(10);
    title->setFont(bold);
    title->setGeometry(0, 40, 430, 22);

    auto* lblUser = new QLabel(QStringLiteral("Código de Acesso"), c);
    lblUser->setGeometry(50, 80, 120, 21);
    m_edtUser = new QLineEdit(c);
    m_edtUser->setObjectName(QStringLiteral("edtKZVV1"));
    m_edtUser->setMaxLength(6);
    m_edtUser->setGeometry(180, 78, 70, 22);
    lblUser->setBuddy(m_edtUser);

    auto* lblPassword = new QLabel(QStringLiteral("Senha de Acesso"), c);
    lblPassword->setGeometry(50, 112, 120, 21);
    m_edtPassword = new QLineEdit(c);
    m_edtPassword->setObjectName(QStringLiteral("edtKZVV2"));
    // Same limit as the encoded.left(40) bound in PADMPRC00CW. The encoding gives at most one
    // character for each typed one, so this limit keeps that cut from shortening a password.
    m_edtPassword->setMaxLength(40);
    kz::SetPasswordBox(m_edtPassword);
    m_edtPassword->setGeometry(180, 110, 200, 22);
    lblPassword->setBuddy(m_edtPassword);

    m_btnEnter = new QPushButton(QStringLiteral("Confirmar"), c);
    m_btnEnter->setObjectName(QStringLiteral("Btn_enter"));
    m_btnEnter->setGeometry(60, 156, 95, 28);
    m_btnRefresh = new QPushButton(QStringLiteral("Renovar"), c);
    m_btnRefresh->setObjectName(QStringLiteral("Btn_refresh"));
    m_btnRefresh->setGeometry(168, 156, 95, 28);
    m_btnCancel = new QPushButton(QStringLiteral("Fechar"), c);
    m_btnCancel->setObjectName(QStringLiteral("Btn_cancel"));
    m_btnCancel->setGeometry(276, 156, 95, 28);
    SetConfirmButton(m_btnEnter);
    SetRefreshButton(m_btnRefresh);
    SetCloseButton(m_btnCancel);

    m_pgm = AddProgramBar(206, 430);

    setTabOrder(m_edtUser, m_edtPassword);
    setTabOrder(m_edtPassword, m_btnEnter);
    setTabOrder(m_btnEnter, m_btnRefresh);
    setTabOrder(m_btnRefresh, m_btnCancel);

    AddField({1, m_edtUser, [this] { ReadUserCode(); },
              [this] { m_edtUser->setText(kz_stdfu_mod::FormatNumber(m_userCode, kUserPicture)); },
              [this] { KZ_AXFUN::SelectAllOnEntry(m_edtUser); }, {}});
    // The calculator's number is read like a typed one (and so limited to six digits, with a beep).
    SetNumberBox(m_edtUser);
    AddField({2, m_edtPassword, [this] { ReadPassword(); }, [this] { m_edtPassword->setText(RTrim(m_password)); },
              {}, {}});

    // The login has no commands of its own: every id is a standard action.
    UseStandardChrome();
    SetCentred(true);
}

void WWKP00WEB::kz_Init_all() {
    m_userCode = 0;
    m_password.clear();
    m_masterCode.clear();
    m_programLabel.clear();
    m_frUsrwCo = 0;
    m_frUsrwNome.clear();
    m_frPrfCod.clear();
    m_frPrfNom.clear();
    m_frFound = 0;
}

void WWKP00WEB::ConstantsStep() { m_programLabel = QStringLiteral("WWkp00web"); }

void WWKP00WEB::StartEvent() {
    m_pgm->setText(m_programLabel);
    TakeFocusBack();
    DisplayValues();
}

void WWKP00WEB::DisplayValues() {
    ShowControl([this] { m_edtUser->setText(kz_stdfu_mod::FormatNumber(m_userCode, kUserPicture)); });
    ShowControl([this] { m_edtPassword->setText(RTrim(m_password)); });
}

void WWKP00WEB::ReadUserCode() {
    m_userCode = KZ_AXFUN::ClampLong(m_edtUser->text(), 6, 0);
    m_edtUser->setText(kz_stdfu_mod::FormatNumber(m_userCode, kUserPicture));
}

// The variable keeps the text as typed while the box loses its trailing blanks. Trailing blanks do
// not count later, but a leading one does: for " abc" three characters are taken from the start,
// the blank among them, and the lookup finds no one.
void WWKP00WEB::ReadPassword() {
    m_password = m_edtPassword->text();
    m_edtPassword->setText(RTrim(m_password));
}

// Tries the typed pair as a user first, then tests the same password as the master access code,
// whose activation window may overwrite the lookup's municipality and found flag.
void WWKP00WEB::EnterEvent() {
    ReadCurrentField();
    // Set before the lookup, so the caller gets the typed code back whether or not a user is
    // found.
    m_frUsrwCo = m_userCode;
    CallProcedure([this] { PADMPRC00CW(m_userCode, m_frUsrwNome, m_password, m_frPrfCod, m_frPrfNom, m_frFound); });
    CallProcedure([this] { PADMPRC00B{m_masterCode}; });
    // m_password is still the typed text here: PADMPRC00CW encodes a copy of its own. The test
    // runs even after a successful lookup.
    if (IsMasterAccessCode(m_password, m_masterCode)) {
        // The activation's result replaces the lookup's; the user name stays the lookup's.
        CallWindow([this] { WWKPPRF2::KZObjDsp(m_frPrfCod, m_frPrfNom, m_frFound); });
    }
    if (m_frFound == 0) {
        DisplayValues();
        kz::seams::messageBox(QStringLiteral("DADOS INVÁLIDOS***"), QString(), kz::mb::OkOnly | kz::mb::Information);
    }
    // Reached on success and failure alike. After a failure the caller sees found 0, and
    // UQUORVIAWEB::LoginStep then closes the main menu too.
    AskClose();
}
