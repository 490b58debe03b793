// Holds UQUORVIAWEB.
#include "menu/main_menu_window.h"

#include "menu/municipality_lookups.h"
#include "menu/main_menu_bar.h"
#include "menu/menu_proc.h"
#include "menu/menu_targets.h"
#include "menu/main_menu_entry.h"
#include "menu/login_window.h"
#include "platform/ini/ini_file.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/procs/pp_textdate.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/text/kz_stdfu_format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using menuproc::RTrim;

void UQUORVIAWEB_Display() { UQUORVIAWEB::KZObjDsp(); }

// ---- version comparison ----------------------------------------------------------------------------

namespace {
// Accepts only the ASCII digits. An empty part, as in "2..5", is not a number and is therefore
// compared as text.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// -1, 0, 1 as a sorts before, with or after b.
int compareParts(const QString& a, const QString& b) {
    // Numeric comparison makes 10 newer than 9, which text order would reverse. No conversion to
    // an integer takes place, so a long part cannot overflow.
    if (allDigits(a) && allDigits(b)) {
        // As numbers of any length: without leading zeros, the longer is the larger.
        QString x = a, y = b;
        while (x.size() > 1 && x.startsWith(QLatin1Char('0'))) x.remove(0, 1);
        while (y.size() > 1 && y.startsWith(QLatin1Char('0'))) y.remove(0, 1);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    // Reached when at least one part holds something other than digits: "5a" against "5" gives 1,
    // since the longer text sorts after its own beginning.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}
}  // namespace

// The first differing part decides: 2.8.5 against 2.8.10 gives equal, equal, then 5 below 10,
// hence true. If all shared parts agree, the version with fewer parts is the older, so 2.8 is
// older than 2.8.0.
bool VersionIsOlder(const QString& programVersion, const QString& requiredVersion) {
    const QString program = RTrim(programVersion);
    const QString required = RTrim(requiredVersion);
    // No requirement recorded means that every program version is accepted.
    if (required.isEmpty()) return false;
    const QStringList p = program.split(QLatin1Char('.'));
    const QStringList r = required.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < p.size() && i < r.size(); ++i) {
        const int c = compareParts(p.at(i), r.at(i));
        if (c != 0) return c < 0;
    }
    return p.size() < r.size();
}

// ---- the window --------------------------------------------------------------------------------------

QString UQUORVIAWEB::UpdateSiteUrl() {
    // Where new versions are published is the installation's to say: the INI's [Update] Site.
    return kzplat::readIniString(kz_stdfu_mod::ProgramIniFile(), QStringLiteral("Update"), QStringLiteral("Site"), QString());
}
const QString& UQUORVIAWEB::SintegraUrl() {
    static const QString u = QStringLiteral("http://www.sintegra.gov.br/");
    return u;
}
const QString& UQUORVIAWEB::CpfUrl() {
    static const QString u =
        QStringLiteral("https://servicos.receita.fazenda.gov.br/Servicos/CPF/ConsultaSituacao/ConsultaPublica.asp");
    return u;
}
const QString& UQUORVIAWEB::CnpjUrl() {
    static const QString u =
        QStringLiteral("https://solucoes.receita.fazenda.gov.br/Servicos/cnpjreva/Cnpjreva_Solicitacao.asp");
    return u;
}

int16_t UQUORVIAWEB::KZObjDsp() {
    // A second call only brings the open menu forward. The window made below lives on the stack,
    // so Display has to block until it closes.
    if (kz::WorkPanel::RaiseIfShown(QStringLiteral("UQUORVIAWEB"))) return 0;
    UQUORVIAWEB w;
    w.Display();
    return 0;
}

namespace {
// A box for showing values only: it can be neither typed in nor reached with Tab. Its length limit
// also cuts text set by the program, so a 60-character user name shows its first 40 while
// m_userName keeps it whole.
QLineEdit* lockedBox(QWidget* parent, const char* name, int maxLength, QRect geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignCenter);
    e->setGeometry(geometry);
    return e;
}

// The "#" address is a dummy that makes the caption clickable. With external opening off, the
// label emits linkActivated instead of opening anything, and the handlers connected in the
// constructor supply the real address. The caption is escaped because the label shows rich text.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000c0;\">%1</a>").arg(caption.toHtmlEscaped()));
    l->setTextFormat(Qt::RichText);
    l->setOpenExternalLinks(false);
    l->setCursor(Qt::PointingHandCursor);
    l->setGeometry(geometry);
    return l;
}
}  // namespace

UQUORVIAWEB::UQUORVIAWEB() {
    setObjectName(QStringLiteral("UQUORVIAWEB"));
    setWindowTitle(QStringLiteral("Quorvia WEB - Menu Principal"));
    // No maximize button is asked for: the controls sit at fixed coordinates on an 800 by 540
    // surface.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QWidget* c = Content();
    constexpr int W = 800, H = 540;
    SetContentSize(W, H);

    // Created first because sibling widgets stack in creation order: anything made later lies over
    // this picture.
    auto* background = new QLabel(c);
    background->setObjectName(QStringLiteral("Menu"));
    background->setGeometry(0, 36, W, H - 36);
    background->setScaledContents(true);
    AddPicture(background, QStringLiteral("/opt/quorvia/imagens/wmenu.jpg"));

    auto* barra = new QLabel(c);
    barra->setObjectName(QStringLiteral("Barra"));
    barra->setGeometry(0, 0, W, 36);
    barra->setScaledContents(true);
    AddPicture(barra, QStringLiteral("./imagens/barra.gif"));
    // Shares the strip of Barra and is created after it, so the name is drawn over the picture.
    // The dashes stand until LoginStep puts the municipality's name here.
    m_prf = new QLabel(QStringLiteral("---"), c);
    m_prf->setObjectName(QStringLiteral("Prf"));
    m_prf->setAlignment(Qt::AlignCenter);
    m_prf->setGeometry(0, 0, W, 36);
    QFont prfFont = m_prf->font();
    prfFont.setBold(true);
    prfFont.setPointSize(12);
    m_prf->setFont(prfFont);
    QPalette white = m_prf->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_prf->setPalette(white);

    auto* title = new QLabel(c);
    title->setObjectName(QStringLiteral("Titulo"));
    title->setGeometry(30, 56, 520, 70);
    title->setScaledContents(true);
    AddPicture(title, QStringLiteral(".\\imagens\\wtitulo.gif"));
    auto* logo = new QLabel(c);
    logo->setObjectName(QStringLiteral("Quorvia"));
    logo->setGeometry(590, 50, 180, 100);
    logo->setScaledContents(true);
    AddPicture(logo, QStringLiteral("./imagens/quorvia.jpg"));

    QFont labelFont = font();
    labelFont.setBold(true);
    auto label = [&](const QString& text, QRect g) {
        auto* l = new QLabel(text, c);
        l->setFont(labelFont);
        l->setGeometry(g);
        return l;
    };
    label(QStringLiteral("Competência ativa"), QRect(40, 190, 130, 22));
    m_edtMes = lockedBox(c, "edtKZVCpt_mes", 2, QRect(172, 189, 34, 24));
    label(QStringLiteral("/"), QRect(211, 190, 10, 22));
    m_edtAno = lockedBox(c, "edtKZVCpt_ano", 4, QRect(222, 189, 52, 24));

    label(QStringLiteral("Usuário Ativo"), QRect(40, 236, 200, 20));
    m_edtUser = lockedBox(c, "edtKZVSysfnom", 40, QRect(40, 258, 380, 24));
    QPalette grey = m_edtUser->palette();
    grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    m_edtUser->setPalette(grey);

    label(QStringLiteral("Consulta Situação Cadastral"), QRect(500, 190, 260, 22));
    auto* sintegra = linkLabel(c, "Link_sintegra", QStringLiteral("Sintegra"), QRect(500, 216, 70, 22));
    auto* cpf = linkLabel(c, "Link_cpf", QStringLiteral("(CPF)"), QRect(580, 216, 50, 22));
    auto* cnpj = linkLabel(c, "Link_cnpj", QStringLiteral("(CNPJ)"), QRect(640, 216, 60, 22));
    linkLabel(c, "Link_alteracoes", QStringLiteral("Alterações da Última Versão"), QRect(500, 258, 260, 22));
    connect(sintegra, &QLabel::linkActivated, this, [this] { Event([this] { OpenLink(SintegraUrl()); }); });
    connect(cpf, &QLabel::linkActivated, this, [this] { Event([this] { OpenLink(CpfUrl()); }); });
    connect(cnpj, &QLabel::linkActivated, this, [this] { Event([this] { OpenLink(CnpjUrl()); }); });

    label(QStringLiteral("Versão"), QRect(40, 486, 60, 22));
    m_edtVersion = lockedBox(c, "edtKZVSysver", 10, QRect(96, 485, 80, 24));
    label(QStringLiteral("Ult.Atualização"), QRect(196, 486, 110, 22));
    m_edtDate = lockedBox(c, "edtKZVSysdat", 10, QRect(306, 485, 90, 24));

    auto* exit = new QPushButton(QStringLiteral("Sai&r"), c);
    exit->setObjectName(QStringLiteral("Pbsair"));
    exit->setGeometry(670, 480, 100, 32);
    connect(exit, &QPushButton::clicked, this, [this] { Command([this] { Exit(); }); });

    AddStatusBar();
    AddToolbar();
    // The window opens at the top left corner of the screen. It is placed before it is shown:
    // the window manager places a window as it maps it and keeps a place asked for beforehand,
    // while a move made once it is shown comes before the manager's own placing, which wins.
    move(0, 0);
}

void UQUORVIAWEB::kz_Init_all() {
    m_version.clear();
    m_releaseDate.clear();
    m_firmName.clear();
    m_appName.clear();
    m_requiredVersion.clear();
    m_prfCod.clear();
    m_prfNom.clear();
    m_userCodeText.clear();
    m_userName.clear();
    m_userCode = 0;
    // Must be 0 before the login: WWKP00WEB leaves it unchanged when it is closed without
    // "Confirmar", and LoginStep would take a leftover 1 for a successful login.
    m_found = 0;
    m_cptAno = m_cptMes = 0;
    m_quit = 0;
    m_pendFound = 0;
    m_pendUsr.clear();
    m_pendAno = m_pendMes = 0;
    m_pendCtr = 0;
    m_printModel = 0;
    m_testProgram.clear();
    m_printerReady = 0;
    m_access.clear();
    m_shell = clsKZShell();
}

// Runs in a fixed order: version check, program values, login, open competence. A failed check or
// login sets m_quit, asks for the close and skips the rest.
void UQUORVIAWEB::StartEvent() {
    // Until the login has succeeded, any error ends the program after its message: the menu is
    // never usable without a login (a value file that cannot be written, say, must not leave it
    // open for nobody).
    setErrorsEndProgram(true);
    m_firmName = QStringLiteral("QUORVIA ASSESSORIA E TECNOLOGIA");
    m_appName = QStringLiteral("Quorvia");
    // Compared with the required version below and published as sysVer: if the table asks for more
    // than this text, the program closes after a message.
    m_version = QStringLiteral("2.8.5");
    m_releaseDate = QStringLiteral("19/08/2014");
    m_edtVersion->setText(RTrim(m_version));
    m_edtDate->setText(RTrim(m_releaseDate));

    // The version in force is the last row in sequence order.
    kz::Stmt versions(QStringLiteral("WQUORVIAWEB"), QStringLiteral("W00752"));
    versions.declare(false, [] { return QStringLiteral(" SELECT reg_versao, reg_num FROM ADMTRN00 ORDER BY reg_num "); });
    // Each row overwrites the one before, so the highest reg_num wins, even when its version is
    // lower than an earlier row's. An empty table leaves the text empty, which VersionIsOlder
    // accepts.
    for (int16_t st = versions.fetchFirst(); st == 0; st = versions.fetchNext())
        m_requiredVersion = versions.trimmed(1, 10);
    versions.release();

    if (VersionIsOlder(RTrim(m_version), RTrim(m_requiredVersion))) {
        DisplayValues();
        kz::seams::messageBox(
            QStringLiteral("Versão desatualizada...FAVOR ATUALIZAR PARA A NOVA VERSÃO DISPONIVEL NO SITE ") + UpdateSiteUrl(),
            QString(), kz::mb::OkOnly | kz::mb::Information);
        m_quit = 1;
        AskClose();
        // AskClose comes back here, so this return is what keeps the login from opening.
        return;
    }

    CallProcedure([this] { PP_VARPUT(QStringLiteral("sysOwn"), m_firmName); });
    CallProcedure([this] { PP_VARPUT(QStringLiteral("sysApl"), m_appName); });
    CallProcedure([this] { PP_VARPUT(QStringLiteral("sysVer"), m_version); });
    CallProcedure([this] { PP_VARPUT(QStringLiteral("sysDat"), m_releaseDate); });

    LoginStep();
    // Without a login there is no municipality code to look up a competence for.
    if (m_quit) return;
    // With no open competence both come back 0, and the boxes show 00 and 0000. The display in
    // LoginStep came before this read, hence the second one below.
    CallProcedure([this] { PDECPRC22(m_prfCod, m_cptAno, m_cptMes); });
    DisplayValues();
}

void UQUORVIAWEB::LoginStep() {
    CallWindow([this] { WWKP00WEB::KZObjDsp(m_userCode, m_userName, m_prfCod, m_prfNom, m_found); });
    if (m_found) {
        PP_STRZERO(m_userCode, 6, m_userCodeText);
        // The access the windows opened from here are given: the one the login writes for the
        // others to read.
        m_access = QStringLiteral("ADM");
        // These names are how other windows and programs learn who is logged in. The municipality
        // code goes out twice, as sysPCod and sysCNPJ, and so does its name, as sysPNom and
        // sysCli.
        const std::pair<const char*, QString> values[] = {
            {"sysPCod", m_prfCod},  {"sysPNom", m_prfNom}, {"sysFCod", m_userCodeText},
            {"sysFNom", m_userName}, {"tipoacc", m_access}, {"sysCli", m_prfNom},
            {"sysCNPJ", m_prfCod},
        };
        for (const auto& [name, value] : values)
            CallProcedure([&] { PP_VARPUT(QString::fromLatin1(name), value); });
        // Has to stay after the loop: a failed write of one of these values still falls under the
        // rule set in StartEvent and ends the program.
        setErrorsEndProgram(false);
        m_prf->setText(m_prfNom);
        DisplayValues();
    } else {
        m_quit = 1;
        AskClose();
    }
}

void UQUORVIAWEB::RefreshEvent() { DisplayValues(); }

void UQUORVIAWEB::DisplayValues() {
    ShowControl([this] { m_edtDate->setText(RTrim(m_releaseDate)); });
    ShowControl([this] { m_edtVersion->setText(RTrim(m_version)); });
    // Upper case is for the screen only; m_userName and sysFNom keep the letters as the lookup
    // gave them.
    ShowControl([this] { m_edtUser->setText(m_userName.toUpper()); });
    ShowControl([this] { m_edtMes->setText(kz_stdfu_mod::FormatNumber(m_cptMes, QStringLiteral("00;-0"))); });
    ShowControl([this] { m_edtAno->setText(kz_stdfu_mod::FormatNumber(m_cptAno, QStringLiteral("0000;-000"))); });
}

void UQUORVIAWEB::Exit() {
    m_quit = 1;
    AskClose();
}

// Returns true for a key it has dealt with. Shift+Enter does not confirm: it falls through to the
// menu hook like other keys, and false is returned for it.
bool UQUORVIAWEB::KeyDown(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        Kz_Enter_exec();
        return true;
    }
    if (key == Qt::Key_Escape) {
        AskClose();
        return true;
    }
    MenuKeyHook(key, event->modifiers());
    return false;
}

void UQUORVIAWEB::MenuKeyHook(int key, Qt::KeyboardModifiers modifiers) {
    // The main menu defines no shortcut keys: any key reaches the commands with an empty id.
    KZMenuBar* bar = MenuBarObject();
    // HandleMenuKey takes the pointer by reference, hence the local variable; the window's own is
    // not changed through it.
    BMBR01WEB_MOD::HandleMenuKey(key, ShiftBits(modifiers), this, bar);
}

bool UQUORVIAWEB::BuildMenu(KZMenuBar& menuBar) {
    // The main program's menu, with room for one entry of the window's own.
    BMBR01WEB_MOD::BuildMainMenu(menuBar, this, 1);
    return true;
}

// The entry takes the number after the current total, 8 when that is 7, which is the spare place
// BuildMenu asked for with its last argument. GetLevel's result doubles as the parent number;
// without that popup nothing is added, and the Pbsair button still leaves the window.
void UQUORVIAWEB::AddMenuEntries(KZMenuBar& menuBar) {
    // "Sair" goes under the actions popup, when the menu has one.
    if (const int actions = menuBar.GetLevel(QStringLiteral("Kz_actions")); actions > 0)
        menuBar.AddMnu(actions, menuBar.ItemTotal() + 1, QStringLiteral("Sai&r"), QStringLiteral("Sair"));
}

void UQUORVIAWEB::BuildToolbar(KZToolBar& toolbar, QToolBar* control, KZImageList* images) {
    BMBR01WEB_MOD::BuildMainToolbar(toolbar, control, images);
}

// ---- commands ----------------------------------------------------------------------------------------

void UQUORVIAWEB::MenuCommand(const QString& id) {
    // Ids are matched exactly, including letter case, with those given to AddMnu. An id that
    // matches no branch ends in ExecuteMenuEntry, which does nothing, so a misspelt id fails
    // without a message.
    if (id == QLatin1String("Id_tdectrn07")) KZMb_Id_tdectrn07();
    else if (id == QLatin1String("Id_wfrmwkp04")) KZMb_Id_wfrmwkp04();
    else if (id == QLatin1String("Id_wfrmwkp11a")) KZMb_Id_wfrmwkp11a();
    else if (id == QLatin1String("Id_testeimpressaonf")) KZMb_Id_testeimpressaonf();
    else if (id == QLatin1String("Id_entidades")) KZMb_Id_entidades();
    else if (id == QLatin1String("Id_kzsetfrm")) KZMb_Id_kzsetfrm();
    else if (id == QLatin1String("Sair")) Exit();
    else BMBR01WEB_MOD::ExecuteMenuEntry(this, MenuBarObject(), id);
}

// A pending invoice comes before a new one: when PDECPRC31 reports one, the clerk is told and
// taken straight to it; otherwise the competence panel opens.
void UQUORVIAWEB::KZMb_Id_tdectrn07() {
    // The m_pend members receive the lookup's result and are handed on unchanged to TDECTRN07,
    // where they say which invoice to open.
    CallProcedure([this] {
        menutargets::Call<menutargets::PendingInvoiceLookup>(QStringLiteral("PDECPRC31"), m_prfCod, m_pendFound,
                                                             m_pendUsr, m_pendAno, m_pendMes, m_pendCtr);
    });
    if (m_pendFound == 1) {
        DisplayValues();
        kz::seams::messageBox(QStringLiteral("HÁ UMA NOTA AVULSA PENDENTE PARA EMISSÃO***"), QString(),
                              kz::mb::OkOnly | kz::mb::Information);
        CallWindow([this] {
            menutargets::Call<menutargets::InvoiceWindow>(QStringLiteral("TDECTRN07"), m_prfCod, m_pendUsr, m_pendAno,
                                                          m_pendMes, m_pendCtr, m_access);
        });
    } else {
        CallWindow([this] {
            menutargets::Call<menutargets::CompetencePanel>(QStringLiteral("WDECWKP02"), m_prfCod, m_prfNom,
                                                            int16_t(3), m_access);
        });
    }
    DisplayValues();
}

void UQUORVIAWEB::KZMb_Id_wfrmwkp04() {
    CallWindow([this] {
        menutargets::Call<menutargets::FormPrintWindow>(QStringLiteral("WFRMWKP04"), m_prfCod, m_prfNom, m_userCodeText);
    });
    DisplayValues();
}

void UQUORVIAWEB::KZMb_Id_wfrmwkp11a() {
    CallWindow([this] {
        menutargets::Call<menutargets::DeadlineNoteWindow>(QStringLiteral("WFRMWKP11A"), m_prfCod, m_prfNom);
    });
    DisplayValues();
}

void UQUORVIAWEB::KZMb_Id_entidades() {
    CallWindow([this] { menutargets::Call<menutargets::SupportEntitiesWindow>(QStringLiteral("TCADTRN04KZ"), m_prfCod); });
    DisplayValues();
}

void UQUORVIAWEB::KZMb_Id_kzsetfrm() {
    KZ_RPRIN_MOD::LoadPrinterSetup();
    TakeFocusBack();
    DisplayValues();
}

// Runs a different print program from the invoice flow's: OFRMIMP0n here, OAVLIMP0n in U23122,
// both chosen by the same print model.
void UQUORVIAWEB::KZMb_Id_testeimpressaonf() {
    DisplayValues();
    const int answer = kz::seams::messageBox(QStringLiteral("A impressora está pronta ???"), QString(),
                                             kz::mb::YesNo | kz::mb::Question);
    // -1 stands for yes and 0 for no; the test below only asks whether it is nonzero.
    m_printerReady = answer == kz::mb::Yes ? -1 : 0;
    if (m_printerReady) {
        // The print program is started with nothing but its name, so what it needs has to be in
        // the value store beforehand. sysImpTipo is written again each time because the invoice
        // flow sets it to 0.
        CallProcedure([this] { PP_VARPUT(QStringLiteral("sysPCod"), m_prfCod); });
        CallProcedure([this] { PP_VARPUT(QStringLiteral("sysImpTipo"), QStringLiteral("1")); });
        // For a municipality without a record the model stays as it was, 0 after kz_Init_all, and
        // the range check below starts nothing.
        CallProcedure([this] { PADMPRC11(m_prfCod, m_printModel); });
        // Only the three print models have a form print program; another model starts nothing.
        if (m_printModel >= 1 && m_printModel <= 3) {
            // Model 2 gives OFRMIMP02.EXE.
            m_testProgram = QStringLiteral("OFRMIMP0%1.EXE").arg(m_printModel);
            kz::StartPrintProgram(m_testProgram);
        }
    }
    DisplayValues();
}

void UQUORVIAWEB::OpenLink(const QString& url) {
    m_shell.KZShellApp(url, QStringLiteral("0"), 0);
    DisplayValues();
}
