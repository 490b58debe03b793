/*
 * Builds the taxpayer code box on a work panel and runs its check and its search. AddTaxpayerBox
 * creates the controls and registers the code box as a field, so it has to run before anything
 * shows or focuses the taxpayer. The typed code goes into m_usrCnpj, is masked and looked up, and
 * the panel's DisplayValues brings code and name back to the screen. The search fills the same
 * m_usrCnpj and can trigger the same check by moving the focus on.
 */
#include "declarations/taxpayer_code_panel.h"

#include "menu/menu_proc.h"
#include "registers/support_entity_name.h"
#include "runtime/core/kz_seams.h"
#include "runtime/procs/pp_cnpjcpf.h"
#include "runtime/ui/kz_axfun.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using menuproc::RTrim;

namespace {
// Typed letters become capitals as they are typed.
void UpperCaseTyping(QLineEdit* edit) {
    // textEdited fires for typing but not for setText, so the correction below does not call this
    // handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        // setText moves the cursor to the end; without restoring it, a letter typed in the middle
        // would throw the user out of place.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}
}  // namespace

TaxpayerCodePanel::TaxpayerCodePanel(QWidget* parent) : kz::WorkPanel(parent) {}

void TaxpayerCodePanel::AddTaxpayerBox(const TaxpayerBox& box) {
    m_box = box;
    QWidget* c = Content();
    m_label = new QLabel(box.caption, c);
    m_label->setObjectName(QStringLiteral("Codusr"));
    m_label->setGeometry(Px(box.label));

    m_codeEdit = new QLineEdit(c);
    m_codeEdit->setObjectName(QStringLiteral("edtKZVUsr_cnpj"));
    m_codeEdit->setMaxLength(20);
    m_codeEdit->setGeometry(Px(box.code));
    UpperCaseTyping(m_codeEdit);
    m_label->setBuddy(m_codeEdit);

    m_searchButton = new QPushButton(QStringLiteral("..."), c);
    m_searchButton->setObjectName(box.searchControl);
    m_searchButton->setGeometry(Px(box.search));
    m_searchButton->setAutoDefault(false);

    m_nameEdit = new QLineEdit(c);
    m_nameEdit->setObjectName(QStringLiteral("edtKZVUsr_rsocial"));
    m_nameEdit->setMaxLength(60);
    m_nameEdit->setGeometry(Px(box.name));
    UpperCaseTyping(m_nameEdit);
    if (box.nameLocked) {
        m_nameEdit->setReadOnly(true);
        m_nameEdit->setFocusPolicy(Qt::NoFocus);
    }

    AddField({box.field, m_codeEdit, [this] { ReadTaxpayerCode(); },
              [this] { m_codeEdit->setText(RTrim(m_usrCnpj).toUpper()); }, {}, [this] { TaxpayerCheck(); }});
    connect(m_searchButton, &QPushButton::clicked, this, [this] { Command([this] { TaxpayerSearch(); }); });
}

void TaxpayerCodePanel::SetTaxpayerCaption(const QString& caption) {
    if (m_label) m_label->setText(caption);
}

void TaxpayerCodePanel::ReadTaxpayerCode() {
    m_usrCnpj = m_codeEdit->text();
    m_codeEdit->setText(m_usrCnpj.toUpper());
}

void TaxpayerCodePanel::ShowTaxpayer() {
    ShowControl([this] { m_codeEdit->setText(RTrim(m_usrCnpj).toUpper()); });
    ShowControl([this] { m_nameEdit->setText(RTrim(m_usrRsocial).toUpper()); });
}

void TaxpayerCodePanel::FocusTaxpayerCode() {
    KZ_AXFUN::FocusFirstAvailable(this, {QStringLiteral("edtKZVUsr_cnpj")});
}

// U14V0S2
void TaxpayerCodePanel::TaxpayerCheck() {
    ReadCurrentField();
    if (!m_usrCnpj.trimmed().isEmpty()) {
        QString masked;
        CallProcedure([&] { PP_MASKCNPJCPF(m_usrCnpj, masked); });
        m_usrCnpj = masked;
        // The lookup gets the masked code, so punctuation left out by the user makes no
        // difference.
        CallProcedure([this] { PCADPRC02(m_prfCod, m_usrCnpj, m_usrRsocial, m_taxpayerFound); });
        if (m_taxpayerFound == 0) {
            // Shown before the message, so the masked code is already in the box while the message
            // is open.
            DisplayValues();
            kz::seams::messageBox(QStringLiteral("Contribuinte não cadastrado!"), QString(),
                                  kz::mb::OkOnly | kz::mb::Information);
            FocusTaxpayerCode();
        } else {
            TaxpayerFound();
        }
    }
    DisplayValues();
}

// U12V0S2
void TaxpayerCodePanel::TaxpayerSearch() {
    ReadCurrentField();
    CallWindow([this] { OpenTaxpayerSearch(m_usrCnpj); });
    DisplayValues();
    // The focus must be in the code box first, since it is leaving the box that starts the check.
    FocusTaxpayerCode();
    // Leaving the box at once runs the check on the code the search returned.
    if (m_box.checkAfterSearch && m_codeEdit->hasFocus()) m_nameEdit->setFocus(Qt::TabFocusReason);
    DisplayValues();
}
