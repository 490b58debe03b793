// Holds WWKPPRF2.
#include "menu/municipality_activation_window.h"

#include "menu/municipality_lookups.h"
#include "menu/login_procs.h"
#include "menu/menu_proc.h"
#include "menu/startup_fixup.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/core/kz_seams.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/db/kz_db.h"
#include "runtime/procs/pp_cnpjcpf.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using menuproc::RTrim;

// Lets the user pick a municipality, looks it up, checks the typed password against it and hands
// the result back through the caller's references. The caller's values are copied in before the
// list is filled and copied out once the display ends. In between, choosing a row leads to a
// lookup that loads the name and the stored password, which the confirm step compares with the
// typed text. The result fields change only on acceptance. If the window is already shown, the
// call returns at once and leaves the caller's three values as they were.
int16_t WWKPPRF2::KZObjDsp(QString& frAV12Prf_co, QString& frAV13Prf_no, int16_t& frAV16Bretor) {
    if (kz::WorkPanel::RaiseIfShown(QStringLiteral("WWKPPRF2"))) return 0;
    WWKPPRF2 w;
    w.Display([&] {
        w.m_frPrfCod = frAV12Prf_co;
        w.m_frPrfNom = frAV13Prf_no;
        w.m_frFound = frAV16Bretor;
        w.FillList();
    });
    frAV12Prf_co = w.m_frPrfCod;
    frAV13Prf_no = w.m_frPrfNom;
    frAV16Bretor = w.m_frFound;
    return 0;
}

// Builds only the controls and their handlers; the list gets its rows later, from FillList. The
// number given to each field here is the one SetCurrentField takes, so the list must stay 1 as
// long as its click handler passes 1.
WWKPPRF2::WWKPPRF2() {
    setObjectName(QStringLiteral("WWKPPRF2"));
    setWindowTitle(QStringLiteral("Ativar Prefeitura"));
    UseFixedFrame();
    QWidget* c = Content();
    SetContentSize(470, 226);

    AddTopBar(470);

    auto* lblList = new QLabel(QStringLiteral("CNPJ"), c);
    lblList->setGeometry(30, 48, 60, 21);
    m_list = new QComboBox(c);
    m_list->setObjectName(QStringLiteral("dynKZVPrf_codx"));
    m_list->setGeometry(90, 46, 350, 24);
    lblList->setBuddy(m_list);

    auto* lblName = new QLabel(QStringLiteral("Nome"), c);
    lblName->setGeometry(30, 82, 60, 21);
    m_edtName = new QLineEdit(c);
    m_edtName->setObjectName(QStringLiteral("edtKZVPrf_nomx"));
    m_edtName->setMaxLength(60);
    m_edtName->setReadOnly(true);
    m_edtName->setFocusPolicy(Qt::NoFocus);
    m_edtName->setGeometry(90, 80, 350, 22);

    auto* lblPassword = new QLabel(QStringLiteral("Senha"), c);
    lblPassword->setGeometry(30, 114, 60, 21);
    m_edtPassword = new QLineEdit(c);
    m_edtPassword->setObjectName(QStringLiteral("edtKZVPrf_snhx"));
    m_edtPassword->setMaxLength(40);
    kz::SetPasswordBox(m_edtPassword);
    m_edtPassword->setGeometry(90, 112, 200, 22);
    lblPassword->setBuddy(m_edtPassword);

    auto* enter = new QPushButton(QStringLiteral("Confirmar"), c);
    enter->setObjectName(QStringLiteral("Btn_enter"));
    enter->setGeometry(130, 150, 95, 28);
    auto* cancel = new QPushButton(QStringLiteral("Fechar"), c);
    cancel->setObjectName(QStringLiteral("Btn_cancel"));
    cancel->setGeometry(245, 150, 95, 28);
    SetConfirmButton(enter);
    SetCloseButton(cancel);

    m_pgm = AddProgramBar(196, 470);

    setTabOrder(m_list, m_edtPassword);
    setTabOrder(m_edtPassword, enter);
    setTabOrder(enter, cancel);
    m_list->setFocus();

    AddField({1, m_list, [this] { ReadList(); }, [this] { SelectCode(); }, {},
              [this] {
                  SelectCode();
                  MunicipalityChange();
                  repaint();
                  Refresh();
              }});
    AddField({2, m_edtPassword, [this] { ReadPassword(); }, [this] { m_edtPassword->setText(RTrim(m_password)); }, {},
              [this] { Refresh(); }});
    // A choice of the user (not one the window makes itself) is the list's click.
    connect(m_list, &QComboBox::activated, this, [this] {
        // The null test matters because PanelUnload drops the list data while the combo box still
        // exists.
        if (isClosing() || (m_listData && m_listData->InSet)) return;
        Event([this] {
            SetCurrentField(1);
            ReadList();
            Refresh();
        });
    });
    SetCentred(true);
}

void WWKPPRF2::kz_Init_all() {
    m_frPrfCod.clear();
    m_frPrfNom.clear();
    m_frFound = 0;
    m_code.clear();
    m_name.clear();
    m_storedPassword.clear();
    m_password.clear();
    m_programLabel.clear();
    m_found = 0;
}

// The key size of 20 and the text size of 60 match the lengths PADMPRC03 uses for the same two
// columns, so a key picked here reaches the lookup uncut.
void WWKPPRF2::FillList() {
    m_listData = std::make_unique<KZDCCS>();
    KZDCCS& d = *m_listData;
    d.SourceControl(m_list);
    d.DBMS(7);
    d.ConnId(kzmdlcon_MOD::ConnectionId);
    d.SourceTbl(QStringLiteral("ADMTRN01"));
    d.CursorId(QStringLiteral("DC168Prf_codx"));
    d.KeyName(QStringLiteral("prf_cod"));
    d.KeyType(9);
    d.KeySize(20);
    d.FldName(QStringLiteral("prf_nom"));
    d.FldType(9);
    d.FldSize(60);
    d.Sorted(true);
    d.FillControl();
}

// From here on m_listData is null, which is why SelectCode, ReadList and the click handler test it
// before use.
void WWKPPRF2::PanelUnload() { m_listData.reset(); }

void WWKPPRF2::ConstantsStep() { m_programLabel = QStringLiteral("WWkpPrf2"); }

void WWKPPRF2::StartEvent() {
    // Only an accepted password raises this to 1, so closing the window in another way reports 0.
    m_frFound = 0;
    // The list opens on the municipality of the last successful login or test print.
    PP_VARGET(QStringLiteral("sysPCod"), m_code);
    TakeFocusBack();
    m_pgm->setText(m_programLabel);
    DisplayValues();
}

void WWKPPRF2::SelectCode() {
    if (m_listData) m_listData->SetIdx(m_code);
}

// Takes the selected key into m_code and asks for a refresh when it differs from the code held. No
// selection gives an empty code. SelectCode then sets the list to the row of that code again.
void WWKPPRF2::ReadList() {
    const QVariant value = m_listData ? m_listData->Value() : QVariant();
    const QString key = value.isNull() ? QString() : RTrim(value.toString());
    if (key != m_code) RequestRefresh(Request::Field);
    m_code = key;
    SelectCode();
}

// Trailing blanks do not count as a change: "abc " after "abc" asks for no refresh. The member
// keeps the text as typed, while the box gets it back trimmed.
void WWKPPRF2::ReadPassword() {
    const QString typed = m_edtPassword->text();
    if (RTrim(typed) != RTrim(m_password)) RequestRefresh(Request::Field);
    m_password = typed;
    m_edtPassword->setText(RTrim(m_password));
}

// Loads the name and stored password for the chosen code; EnterEvent relies on this having run,
// since it does no lookup itself.
void WWKPPRF2::MunicipalityChange() {
    ReadCurrentField();
    const QString code = RTrim(m_code);
    // An empty code or "0" counts as no choice, so neither masking nor lookup runs.
    if (!code.isEmpty() && code != QLatin1String("0")) {
        QString masked;
        CallProcedure([&] { PP_MASKCNPJCPF(m_code, masked); });
        // The lookup compares prf_cod for equality, so the masked form must replace the code
        // before PADMPRC03 runs.
        m_code = masked;
        CallProcedure([this] { PADMPRC03(m_code, m_name, m_storedPassword, m_found); });
        if (m_found == 0) {
            // PADMPRC03 has emptied the name and password by now, so drawing first removes the
            // previous municipality's name before the message box appears.
            DisplayValues();
            kz::seams::messageBox(QStringLiteral("Prefeitura não cadastrada!"), QString(),
                                  kz::mb::OkOnly | kz::mb::Information);
            m_list->setFocus();
        }
    }
    DisplayValues();
}

// Upper case applies to the display only; m_name keeps the stored spelling, and that is what the
// caller receives.
void WWKPPRF2::DisplayValues() {
    ShowControl([this] { SelectCode(); });
    ShowControl([this] { m_edtPassword->setText(RTrim(m_password)); });
    ShowControl([this] { m_edtName->setText(m_name.toUpper()); });
}

// Each path ends in AskClose, so a rejected password or an empty code also closes the window, with
// the flag still 0.
void WWKPPRF2::EnterEvent() {
    ReadCurrentField();
    if (!RTrim(m_code).isEmpty()) {
        // The typed text is folded to lower case before both comparisons, so "Abc1" is compared as
        // "abc1".
        m_password = m_password.toLower();
        m_edtPassword->setText(RTrim(m_password));
        QString master;
        // The braces are needed: with parentheses this statement would declare a new variable
        // called master instead of passing the outer one.
        CallProcedure([&] { PADMPRC00B{master}; });
        const bool accepted = RTrim(m_storedPassword) == RTrim(m_password) || IsMasterAccessCode(m_password, master);
        if (!accepted) {
            DisplayValues();
            kz::seams::messageBox(QStringLiteral("Senha inválida!"), QString(), kz::mb::OkOnly | kz::mb::Information);
        } else {
            // The result fields are set before the fix-up because PP_INICIALIZA takes its code
            // from m_frPrfCod.
            m_frPrfCod = m_code;
            m_frPrfNom = m_name;
            m_frFound = 1;
            CallProcedure([this] { PP_INICIALIZA{m_frPrfCod}; });
            TakeFocusBack();
        }
    }
    AskClose();
}
