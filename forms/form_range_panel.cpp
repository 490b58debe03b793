/*
 * Lays out a taxpayer box, number boxes and a button bar, and keeps one stored number behind each
 * number box. The base constructor builds everything except the number boxes, which a derived
 * constructor adds afterwards with AddNumberBox. Typed text enters m_numbers through ReadNumber,
 * and DisplayValues writes the stored numbers back, so a derived window works with number(i) and
 * not with the box's text. Once a taxpayer is found, TaxpayerFound fills the numbers from the
 * printed forms and shows them.
 */
#include "forms/form_range_panel.h"

#include "runtime/text/kz_stdfu_format.h"
#include "runtime/ui/kz_axfun.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The part after the semicolon formats negative numbers: 123 shows as 00000123 and -5 as -0000005,
// eight characters either way, which fits the boxes' maximum length.
const QString NumberPicture = QStringLiteral("00000000;-0000000");
constexpr int16_t CodeField = 1;
constexpr int Width = 8370, BottomBar = 3045;
}  // namespace

FormRangePanel::FormRangePanel(const Layout& layout) : m_layout(layout), m_printed(layout.name, layout.printedCursor) {
    setObjectName(layout.name);
    setWindowTitle(layout.caption);
    UseFixedFrame();
    QWidget* c = Content();
    c->setAutoFillBackground(true);
    QPalette grey = c->palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    c->setPalette(grey);
    SetContentSize(Px(Width), Px(BottomBar + 450));

    AddTopBar(Px(Width));

    const int x = layout.left;
    // Everything in the box is placed relative to x: with left = 1275 the code starts at 2445 and
    // the search button at 4425.
    AddTaxpayerBox({CodeField, QStringLiteral("Contribuinte"), QRect(x, 990, 1050, 285), QRect(x + 1170, 990, 1905, 285),
                    QRect(x + 3150, 990, 360, 330), QRect(x + 1170, 1320, 4650, 285), QStringLiteral("kzBtn13"), true, false});
    AddCentredLabel(QStringLiteral("lblRange"), layout.rangeCaption, layout.rangeLabel, 8.25);

    m_pgm = AddProgramBar(Px(BottomBar), Px(Width));
    m_pgm->setGeometry(Px(5100, BottomBar + 120, 3165, 195));
    m_pgm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int bx = 90;
    for (const auto& [name, caption] : {std::pair{"Btn_enter", "Confirmar"}, std::pair{"Btn_refresh", "Renovar"},
                                        std::pair{"Btn_cancel", "Fechar"}}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), c);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Px(bx, BottomBar + 60, 1050, 330));
        bx += 1050;
    }
    // AddNumberBox links each box to ConfirmButton() in the tab order, so the button has to be
    // registered before a derived constructor adds boxes.
    SetConfirmButton(c->findChild<QPushButton*>(QStringLiteral("Btn_enter")));
    SetRefreshButton(c->findChild<QPushButton*>(QStringLiteral("Btn_refresh")));
    SetCloseButton(c->findChild<QPushButton*>(QStringLiteral("Btn_cancel")));
    TaxpayerCodeEdit()->setFocus();
    SetCentred(true);
}

QLabel* FormRangePanel::AddCentredLabel(const QString& control, const QString& text, const QRect& rect, double points) {
    auto* label = new QLabel(text, Content());
    label->setObjectName(control);
    label->setGeometry(Px(rect));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSizeF(points);
    label->setFont(f);
    return label;
}

QLineEdit* FormRangePanel::AddNumberBox(const QString& control, const QRect& rect) {
    // Taken before the append below, so it is this box's index in both m_boxes and m_numbers. The
    // callbacks capture it by value.
    const int i = static_cast<int>(m_boxes.size());
    auto* box = new QLineEdit(Content());
    box->setObjectName(control);
    box->setGeometry(Px(rect));
    box->setMaxLength(8);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = box->font();
    f.setPointSize(18);
    f.setBold(true);
    box->setFont(f);
    // The first box follows the taxpayer's name in the tab order, a later one the box added before
    // it.
    QWidget* before = m_boxes.isEmpty() ? static_cast<QWidget*>(TaxpayerNameEdit()) : m_boxes.last();
    setTabOrder(before, box);
    m_boxes << box;
    m_numbers << 0;
    // Field numbers continue after the taxpayer code's 1: the first number box is field 2, the
    // second 3.
    AddField({static_cast<int16_t>(CodeField + 1 + i), box, [this, i] { ReadNumber(i); },
              [this, i] { m_boxes[i]->setText(kz_stdfu_mod::FormatNumber(m_numbers[i], NumberPicture)); },
              [box] { KZ_AXFUN::SelectAllOnEntry(box); }, {}});
    SetNumberBox(box);
    setTabOrder(box, ConfirmButton());
    return box;
}

void FormRangePanel::ReadNumber(int i) {
    // The text is written back after reading, so the box shows the number that was stored: "123"
    // becomes 00000123.
    m_numbers[i] = KZ_AXFUN::ClampLong(m_boxes[i]->text(), 8);
    m_boxes[i]->setText(kz_stdfu_mod::FormatNumber(m_numbers[i], NumberPicture));
}

void FormRangePanel::kz_Init_all() {
    m_usrCnpj.clear();
    m_usrRsocial.clear();
    m_taxpayerFound = 0;
    // fill keeps the vector's size, so there is still one number for each box; clearing it would
    // break the shared index.
    m_numbers.fill(0);
}

void FormRangePanel::StartEvent() {
    m_pgm->setText(m_layout.program);
    DisplayValues();
}

void FormRangePanel::DisplayValues() {
    ShowTaxpayer();
    for (int i = 0; i < m_boxes.size(); ++i)
        ShowControl([this, i] { m_boxes[i]->setText(kz_stdfu_mod::FormatNumber(m_numbers[i], NumberPicture)); });
}

void FormRangePanel::OpenTaxpayerSearch(QString& code) {
    m_layout.search(m_prfCod, code);
}

// The taxpayer's printed forms in control-number order: the numbers end on the highest.
void FormRangePanel::TaxpayerFound() {
    m_printed.declare(false, QStringLiteral("SELECT usr_cnpj, cfc_imp, cfc_ctr, prf_cod FROM FRMTRN02 WHERE (prf_cod = ?) AND "
                                            "(usr_cnpj = ?) AND (cfc_imp = 'SIM') ORDER BY prf_cod, cfc_ctr"));
    m_printed.setText(1, m_prfCod.left(20));
    m_printed.setText(2, m_usrCnpj.left(20));
    // Rows come in ascending cfc_ctr and each overwrites all the numbers, so the last one stays:
    // forms 101, 102 and 107 leave 107 in every box.
    for (int16_t status = m_printed.fetchFirst(); status == 0; status = m_printed.fetchNext())
        m_numbers.fill(m_printed.longValue(3));
    m_printed.release();
    DisplayValues();
}
