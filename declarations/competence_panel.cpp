// Holds WDECWKP02.
#include "declarations/competence_panel.h"

#include "declarations/panel_targets.h"
#include "invoices/form_reservation.h"
#include "menu/municipality_lookups.h"
#include "menu/menu_targets.h"
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_seams.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/ui/kz_lockedcombo.h"
#include "runtime/ui/kz_yearlist.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

using paneltargets::CallByName;

namespace {
// The numbers by which the fields are registered and made current. They are not the tab order: the
// taxpayer code is 3 but comes first on the panel.
constexpr int16_t CodeField = 3, YearField = 1, MonthField = 2;
}  // namespace

// What the panel needs to know of an option: the caption of the taxpayer box, whether year and
// month may be changed, the search to open and whether a taxpayer must be given. What the option
// then opens is decided in Dispatch, so a new option needs an entry in both.
WDECWKP02::OptionRow WDECWKP02::Option(int16_t option) {
    // Options 8 and 13, and unknown ones, open nothing: they need no taxpayer.
    switch (option) {
    case 0: return {"Contribuinte", false, "WCADWKP11", true};
    case 1: return {"Tomador", false, "WCADWKP01", true};
    case 2: return {"Financeira", false, "WCADWKP08", true};
    // Options 3 and 10 are the ones with the competence open: the clerk may choose another year
    // and month. The others keep the lists locked on the competence found at the start.
    case 3: return {"Contribuinte", true, "WCADWKP11", true};
    case 4: return {"Contribuinte", false, "WCADWKP11", true};
    case 5: return {"Contribuinte", false, "WCADWKP15", true};
    case 6: return {"Financeira", false, "WCADWKP08", true};
    case 7: return {"Contribuinte", false, "WCADWKP11", true};
    case 8: return {"Contribuinte", false, "WCADWKP11", false};
    case 9: return {"Contribuinte", false, "WCADWKP13", true};
    case 10: return {"Contribuinte", true, "WCADWKP11", true};
    case 11: return {"Tomador", false, "WCADWKP01", true};
    case 12: return {"Contribuinte", false, "WCADWKP11", true};
    case 13: return {"Tomador", false, "WCADWKP01", false};
    case 14: return {"Contribuinte", false, "WCADWKP11", true};
    default: return {"Tomador", false, "WCADWKP01", false};
    }
}

// A panel already shown is only raised: it keeps its own option and municipality, and the values
// of this call are dropped. Otherwise the panel lives on the stack for the length of this call,
// and its parameters are set inside Display, before the lists are filled.
int16_t WDECWKP02::KZObjDsp(const QString& prf_cod, const QString& prf_nom, int16_t option, const QString& access) {
    if (kz::WorkPanel::RaiseIfShown(QStringLiteral("WDECWKP02"))) return 0;
    WDECWKP02 w;
    w.Display([&] {
        w.m_prfCod = prf_cod;
        w.m_prfNom = prf_nom;
        w.m_option = option;
        w.m_access = access;
        w.FillLists();
    });
    return 0;
}

// Builds the controls and ties them to their events, but loads no data. The list holders do not
// exist until FillLists has run, which is why the actions registered here test them first.
WDECWKP02::WDECWKP02() {
    setObjectName(QStringLiteral("WDECWKP02"));
    setWindowTitle(QStringLiteral("Declaração/Mês de Competência"));
    UseFixedFrame();
    UseGreyBackground();
    QWidget* c = Content();
    SetContentSize(Px(7110), Px(3195));
    AddTopBar(Px(7110));

    // Positions are in twips, as everywhere on this panel; Px turns them into pixels.
    AddTaxpayerBox({CodeField, QStringLiteral("Contribuinte"), QRect(810, 990, 1050, 285), QRect(1800, 990, 1650, 285),
                    QRect(3510, 990, 360, 330), QRect(1800, 1320, 4650, 285), QStringLiteral("kzBtn14"), false, true});

    auto* lblYear = new QLabel(QStringLiteral("Ano"), c);
    lblYear->setObjectName(QStringLiteral("lbl9"));
    lblYear->setGeometry(Px(810, 1650, 330, 285));
    m_year = new QComboBox(c);
    m_year->setObjectName(QStringLiteral("cmbKZVCpt_ano"));
    // Wider than their twips: the style's drop-down arrow takes more room than the twips leave it.
    m_year->setGeometry(Px(1800, 1650, 750, 285).adjusted(0, -1, 8, 2));
    lblYear->setBuddy(m_year);

    auto* lblMonth = new QLabel(QStringLiteral("Mês"), c);
    lblMonth->setObjectName(QStringLiteral("lbl10"));
    lblMonth->setGeometry(Px(2700, 1650, 330, 285));
    m_month = new QComboBox(c);
    m_month->setObjectName(QStringLiteral("cmbKZVCpt_mes"));
    m_month->setGeometry(Px(3150, 1650, 570, 285).adjusted(0, -1, 8, 2));
    lblMonth->setBuddy(m_month);

    auto* enter = new QPushButton(QStringLiteral("Confirmar"), c);
    enter->setObjectName(QStringLiteral("Btn_enter"));
    enter->setGeometry(Px(90, 2805, 1335, 330));
    auto* cancel = new QPushButton(QStringLiteral("Fechar"), c);
    cancel->setObjectName(QStringLiteral("Btn_cancel"));
    cancel->setGeometry(Px(1425, 2805, 1335, 330));
    SetConfirmButton(enter);
    SetCloseButton(cancel);

    m_pgm = AddProgramBar(Px(2745), Px(7110));
    // The program's name is moved to the right of the buttons and raised above the bar. The
    // buttons are raised after it, so that they stay on top where the areas meet.
    m_pgm->setGeometry(Px(3900, 2865, 3165, 195));
    m_pgm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pgm->raise();
    enter->raise();
    cancel->raise();

    // Each call links one pair, and together they form a chain: code, search, year, month,
    // Confirmar, Fechar. A control put in between needs both of its links.
    setTabOrder(TaxpayerCodeEdit(), TaxpayerSearchButton());
    setTabOrder(TaxpayerSearchButton(), m_year);
    setTabOrder(m_year, m_month);
    setTabOrder(m_month, enter);
    setTabOrder(enter, cancel);
    TaxpayerCodeEdit()->setFocus();

    // The first action reads the list into the member, the second shows the member in the list.
    // The holder may be missing, before FillLists and after PanelUnload.
    AddField({YearField, m_year, [this] { ReadYear(); }, [this] { if (m_years) m_years->SetIdx(QVariant::fromValue(m_cptAno)); }, {}, {}});
    AddField({MonthField, m_month, [this] { ReadMonth(); },
              [this] { if (m_months) m_months->SetIdx(QVariant::fromValue(m_cptMes)); }, {}, {}});
    // A choice of the user (not one the holder makes itself) is taken at once.
    connect(m_year, &QComboBox::activated, this, [this] {
        if (isClosing() || (m_years && m_years->InSet)) return;
        Event([this] {
            // The year is made the current field first, because ReadCurrentField reads whichever
            // field is current, and that may still be the taxpayer code.
            SetCurrentField(YearField);
            ReadCurrentField();
        });
    });
    connect(m_month, &QComboBox::activated, this, [this] {
        // InSet is on while the holder itself moves the list; reacting then would read the month
        // again in the middle of showing it.
        if (isClosing() || (m_months && m_months->InSet)) return;
        Event([this] {
            SetCurrentField(MonthField);
            ReadCurrentField();
        });
    });
    SetCentred(true);
}

// Resets the working values only. The municipality, the option and the access come from KZObjDsp
// and are left out here, so that the reset can't lose them.
void WDECWKP02::kz_Init_all() {
    m_programName = QStringLiteral("WdecWkp02");
    m_usrCnpj.clear();
    m_usrRsocial.clear();
    m_cptAno = m_cptMes = 0;
    m_found = 0;
    m_taxpayerFound = 0;
    m_nfCtr = 0;
    m_todayYear = m_todayMonth = 0;
}

// Each holder is tied to its combo box before it is filled. The combo boxes come from the
// constructor, the entries from the shared competence lists.
void WDECWKP02::FillLists() {
    m_years = std::make_unique<KZDCJET>();
    m_years->SourceControl(m_year);
    kz::FillCompetenceYears(*m_years);
    m_months = std::make_unique<KZDCJET>();
    m_months->SourceControl(m_month);
    kz::FillCompetenceMonths(*m_months);
}

// Once the holders are gone, the read and show actions find a null pointer and do nothing, so a
// late event does no harm to a closing panel.
void WDECWKP02::PanelUnload() {
    m_years.reset();
    m_months.reset();
}

// The key at the list's entry (0 when none is chosen), then the entry of that key again.
void WDECWKP02::ReadYear() {
    if (!m_years) return;
    const QVariant key = m_years->GetIdx(m_year->currentIndex());
    // A null key becomes 0, the value that StartEvent takes for no competence.
    m_cptAno = key.isNull() ? int16_t(0) : int16_t(key.toInt());
    m_years->SetIdx(QVariant::fromValue(m_cptAno));
}

// Works as ReadYear does, on the month's own holder and member; the two are read separately, so a
// change of month leaves the year as it is.
void WDECWKP02::ReadMonth() {
    if (!m_months) return;
    const QVariant key = m_months->GetIdx(m_month->currentIndex());
    m_cptMes = key.isNull() ? int16_t(0) : int16_t(key.toInt());
    m_months->SetIdx(QVariant::fromValue(m_cptMes));
}

// SAV0S2
void WDECWKP02::ConstantsStep() { m_programName = QStringLiteral("WdecWkp02"); }

// U13V0S2
void WDECWKP02::StartEvent() {
    // Fills year and month with the competence to start from. A year of 0 means that none is open:
    // the panel then says so and closes without setting up caption or locks.
    CallProcedure([this] { PDECPRC22(m_prfCod, m_cptAno, m_cptMes); });
    if (m_cptAno == 0) {
        DisplayValues();
        kz::seams::messageBox(QStringLiteral("Não há competência aberta no momento!"), QString(),
                              kz::mb::OkOnly | kz::mb::Information);
        AskClose();
        return;
    }
    const OptionRow row = Option(m_option);
    SetTaxpayerCaption(QString::fromUtf8(row.caption));
    // With option 0 the lists are locked, with option 3 they are free: the flag in the table says
    // open, the call asks for locked, hence the negation.
    LockCompetence(!row.competenceOpen);
    m_pgm->setText(m_programName);
    DisplayValues();
}

// Both lists are locked or freed together, then the values are shown again from the members.
void WDECWKP02::LockCompetence(bool locked) {
    kz::SetComboLocked(m_year, locked);
    kz::SetComboLocked(m_month, locked);
    DisplayValues();
}

// DSV0S2
void WDECWKP02::DisplayValues() {
    ShowControl([this] { if (m_years) m_years->SetIdx(QVariant::fromValue(m_cptAno)); });
    ShowControl([this] { if (m_months) m_months->SetIdx(QVariant::fromValue(m_cptMes)); });
    ShowTaxpayer();
}

// U12V0S2's search, by option.
void WDECWKP02::OpenTaxpayerSearch(QString& code) {
    CallByName<paneltargets::TaxpayerSearch>(QString::fromLatin1(Option(m_option).search), m_prfCod, code);
}

// U11V0S2
void WDECWKP02::EnterEvent() {
    // The field the clerk is still in may not have been read yet, so it is read before Dispatch
    // looks at the taxpayer and the competence.
    ReadCurrentField();
    CallWindow([this] { Dispatch(); });
    // Option 3 asks the panel to close once it is done; a closing panel is not shown again.
    if (!isClosing()) DisplayValues();
}

// Opens what the option stands for, with the taxpayer and competence held in the members. Where a
// step has to come first, such as a copy or a preparation, the window opens only if that call
// returns true.
void WDECWKP02::Dispatch() {
    using namespace paneltargets;
    // Options 8, 13 and unknown ones need no taxpayer, so they pass this test and end in the
    // default branch.
    if (Option(m_option).needsTaxpayer && m_usrCnpj.trimmed().isEmpty()) {
        // Nothing is prepared, reserved or opened for nobody (a reserved form is never freed
        // again, prepared items stay): the clerk is back in the code box.
        DisplayValues();
        kz::seams::messageBox(QStringLiteral("Contribuinte não informado!"), QString(),
                              kz::mb::OkOnly | kz::mb::Information);
        FocusTaxpayerCode();
        return;
    }
    const int16_t declarationNumber = 1;
    switch (m_option) {
    case 0: CallByName<CompetenceWindow>(QStringLiteral("TDECTRN02"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, m_access); break;
    case 1:
        // m_found is handed over but not looked at; the result of the call itself decides whether
        // the window opens.
        if (CallByName<TakerCopy>(QStringLiteral("PCADPRC05"), m_prfCod, m_usrCnpj, m_found))
            CallByName<CompetenceWindow>(QStringLiteral("TDECTRN03"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, m_access);
        break;
    case 2: {
        // A copy, so that whatever the preparation does with its number, the window is still
        // opened on declaration 1.
        int16_t number = declarationNumber;
        if (CallByName<ItemPreparation>(QStringLiteral("PDECPRC17"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, number))
            CallByName<ItemDeclarationWindow>(QStringLiteral("TDECTRN02A"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes,
                                              declarationNumber, m_access);
        break;
    }
    case 3: IssueInvoice(); break;
    // The receipt windows, here and in options 6, 7 and 12, are opened without a year and month:
    // the competence on the panel has no effect on them.
    case 4: CallByName<ReceiptWindow>(QStringLiteral("TDECTRN08"), m_prfCod, m_usrCnpj, m_access); break;
    case 5: CallByName<CompetenceWindow>(QStringLiteral("TDECTRN09"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, m_access); break;
    case 6: CallByName<ReceiptWindow>(QStringLiteral("TDECTRN10"), m_prfCod, m_usrCnpj, m_access); break;
    case 7: CallByName<ReceiptWindow>(QStringLiteral("TDECTRN11"), m_prfCod, m_usrCnpj, m_access); break;
    // The same two steps as option 2, with a preparation and a window of its own; the pairs must
    // not be crossed.
    case 9: {
        int16_t number = declarationNumber;
        if (CallByName<ItemPreparation>(QStringLiteral("PDECPRC17A"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, number))
            CallByName<ItemDeclarationWindow>(QStringLiteral("TDECTRN02B"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes,
                                              declarationNumber, m_access);
        break;
    }
    case 10:
        // The control number chosen last since the panel opened (0 for none) opens the invoice.
        if (CallByName<InvoiceList>(QStringLiteral("WDECWKP17"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, m_nfCtr))
            CallByName<menutargets::InvoiceWindow>(QStringLiteral("TDECTRN07"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes,
                                                   m_nfCtr, m_access);
        break;
    case 11: CallByName<CompetenceWindow>(QStringLiteral("TDECTRN12"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, m_access); break;
    case 12: CallByName<ReceiptWindow>(QStringLiteral("TDECTRN13"), m_prfCod, m_usrCnpj, m_access); break;
    case 14:
        // The taker copy runs here as in option 1, although the caption of this option is
        // Contribuinte.
        if (CallByName<TakerCopy>(QStringLiteral("PCADPRC05"), m_prfCod, m_usrCnpj, m_found))
            CallByName<CompetenceWindow>(QStringLiteral("TDECTRN14"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes, m_access);
        break;
    default: break;  // 8, 13 and unknown options open nothing
    }
}

// Option 3: an invoice is issued only in the current calendar month, on a form reserved now.
void WDECWKP02::IssueInvoice() {
    // The date is read once and kept, so the test and the reservation use the same month even if
    // midnight passes in between.
    const kz::Date today = kz::Date::today();
    m_todayYear = int16_t(today.year());
    m_todayMonth = int16_t(today.month());
    // The lists are open for this option, so another month can be chosen, but it is refused here
    // before a form is reserved. With month 3 chosen in April the message names month 3.
    if (m_cptAno != m_todayYear || m_cptMes != m_todayMonth) {
        kz::seams::messageBox(QStringLiteral("A competência do mes ") + kz_stdfu_mod::NumberToText(m_cptMes, 10, 0) +
                                  QStringLiteral(" nao está aberta!"),
                              QString(), kz::mb::OkOnly | kz::mb::Information);
    } else {
        // The reservation writes the control number into m_nfCtr, the member that option 10 uses
        // too. The year and month passed are today's, equal to the chosen ones on this branch.
        CallProcedure([this] { PDECPRC25(m_prfCod, m_usrCnpj, m_todayYear, m_todayMonth, m_nfCtr, m_found); });
        // Without a free form the reservation has said so; no invoice is opened on control number 0.
        if (m_nfCtr != 0)
            CallByName<menutargets::InvoiceWindow>(QStringLiteral("TDECTRN07"), m_prfCod, m_usrCnpj, m_cptAno, m_cptMes,
                                                   m_nfCtr, m_access);
    }
    // Runs after a refusal, after a failed reservation and after the invoice alike: this option
    // always ends with the panel asked to close, unlike the others in Dispatch.
    AskClose();
}

// The main menu's invoice entry opens the panel by name.
KZ_REGISTER(menutargets::CompetencePanel, QStringLiteral("WDECWKP02"), &WDECWKP02::KZObjDsp);
