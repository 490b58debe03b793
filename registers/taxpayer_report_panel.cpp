// Holds WCADWKP09.
#include "registers/taxpayer_report_panel.h"

#include "registers/register_list_reports.h"
#include "registers/register_targets.h"
#include "runtime/core/kz_fixedlists.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {
// Lets the user pick a fiscal group and prints the taxpayer list for it. The opener hands over the
// municipality code and fills the combo box through m_groups, which maps entries to group keys. A
// choice is read into m_group through the field reader, and confirming passes that key with its
// caption to the report. m_group is the value that counts: the combo box is set from it again
// after each read and display.
constexpr int16_t GroupField = 1;
}  // namespace

int16_t WCADWKP09::KZObjDsp(const QString& prf_cod) {
    if (kz::WorkPanel::RaiseIfShown(QStringLiteral("WCADWKP09"))) return 0;
    WCADWKP09 w;
    // The window is a local object, so it lives only while Display runs. The constructor leaves
    // the combo box empty; its entries come from this callback.
    w.Display([&] {
        w.m_prfCod = prf_cod;
        w.FillGroups();
    });
    return 0;
}

WCADWKP09::WCADWKP09() {
    setObjectName(QStringLiteral("WCADWKP09"));
    setWindowTitle(QStringLiteral("Cadastros/Rel.Contribuintes"));
    UseFixedFrame();
    UseGreyBackground();
    QWidget* c = Content();
    SetContentSize(Px(7110), Px(2175));
    AddTopBar(Px(7110));

    auto* label = new QLabel(QStringLiteral("Grupo Fiscal"), c);
    label->setObjectName(QStringLiteral("lbl7"));
    label->setGeometry(Px(570, 900, 1170, 285));
    m_combo = new QComboBox(c);
    m_combo->setObjectName(QStringLiteral("cmbKZVUsr_grpfis"));
    m_combo->setEditable(false);  // only its own entries
    m_combo->setGeometry(Px(1800, 870, 4650, 330));
    label->setBuddy(m_combo);

    auto* enter = new QPushButton(QStringLiteral("Confirmar"), c);
    enter->setObjectName(QStringLiteral("Btn_enter"));
    enter->setGeometry(Px(90, 1785, 1335, 330));
    auto* cancel = new QPushButton(QStringLiteral("Fechar"), c);
    cancel->setObjectName(QStringLiteral("Btn_cancel"));
    cancel->setGeometry(Px(1425, 1785, 1335, 330));
    SetConfirmButton(enter);
    SetCloseButton(cancel);

    m_pgm = AddProgramBar(1725 / 15, 7110 / 15);
    m_pgm->setGeometry(Px(3900, 1845, 3165, 195));
    m_pgm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pgm->raise();
    enter->raise();
    cancel->raise();

    setTabOrder(m_combo, enter);
    setTabOrder(enter, cancel);
    m_combo->setFocus();

    // GroupField ties the combo box to its reader and display step; the handler below uses the
    // same number to reach ReadGroup.
    AddField({GroupField, m_combo, [this] { ReadGroup(); }, [this] { DisplayValues(); }, {}, {}});
    // A choice of the user (not one the holder makes itself) is read at once.
    connect(m_combo, &QComboBox::activated, this, [this] {
        // Nothing is read while the window is closing or while m_groups itself is selecting an
        // entry, which would otherwise start a read from within a read.
        if (isClosing() || (m_groups && m_groups->InSet)) return;
        Event([this] {
            SetCurrentField(GroupField);
            ReadCurrentField();
        });
    });
    SetCentred(true);
}

void WCADWKP09::kz_Init_all() {
    m_group = 0;
    m_groupText.clear();
    m_programName = QStringLiteral("WcadWkp09");
}

void WCADWKP09::FillGroups() {
    m_groups = std::make_unique<KZDCJET>();
    m_groups->SourceControl(m_combo);
    for (const kz::KeyCaption& group : kz::fixedlists::FiscalGroups()) m_groups->AddItem(group.key, group.caption);
}

void WCADWKP09::PanelUnload() { m_groups.reset(); }

// The field reader: the key of the selected entry, then that entry selected again.
void WCADWKP09::ReadGroup() {
    if (!m_groups) return;
    // A null key becomes group 0, so m_group holds a number even when the entry yields no key.
    const QVariant key = m_groups->GetIdx(m_combo->currentIndex());
    m_group = key.isNull() ? int16_t(0) : int16_t(key.toInt());
    m_groups->SetIdx(QVariant::fromValue(m_group));
}

// SAV0D2
void WCADWKP09::ConstantsStep() { m_programName = QStringLiteral("WcadWkp09"); }

// U12V0D2
void WCADWKP09::StartEvent() {
    m_pgm->setText(m_programName);
    DisplayValues();
}

// DSV0D2
void WCADWKP09::DisplayValues() {
    ShowControl([this] {
        if (m_groups) m_groups->SetIdx(QVariant::fromValue(m_group));
    });
}

// U11V0D2: prints the list of the chosen group; the panel stays open for the next one.
void WCADWKP09::EnterEvent() {
    // Reading again here takes the entry as it stands now. The caption is fetched afterwards
    // because ReadGroup may reselect the entry, so key and text belong together.
    ReadGroup();
    m_groupText = m_combo->currentText();
    CallProcedure([this] { RCADRPT01{m_prfCod, m_group, m_groupText}; });
    DisplayValues();
}

// Registers the opener by name, so a caller can start the panel with just a municipality code; the
// return value is dropped.
KZ_REGISTER(registertargets::MunicipalityPanel, "WCADWKP09", [](const QString& prf_cod) { WCADWKP09::KZObjDsp(prf_cod); });
