/*
 * Fills a form from the stored printer settings, turns the form back into the same structure, and
 * writes it when the dialog is accepted. The fixed choices carry their stored codes as item data
 * beside translated captions, so the language affects what is read on screen and not the codes
 * saved. The file path given at construction serves both the first read and the later write.
 */
#include "runtime/ui/kz_prnsetup.h"

#include "runtime/core/kz_seams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPrinterInfo>
#include <QSpinBox>

namespace {

// Codes 1 and 5 have a name in each language; every other code takes the name of its page size,
// whatever the language.
QString paperName(int code, bool por) {
    switch (code) {
    case 1: return por ? QStringLiteral("Carta") : QStringLiteral("Letter");
    case 5: return por ? QStringLiteral("Ofício") : QStringLiteral("Legal");
    default: return kzreport::pageSizeForCode(code).name();
    }
}

void selectData(QComboBox* box, const QVariant& value) {
    const int i = box->findData(value);
    // findData gives -1 for a value not in the list, and the first entry is then shown: a stored
    // duplex of 7 would appear as "One side", and accepting the dialog would save 1.
    box->setCurrentIndex(i >= 0 ? i : 0);
}

}  // namespace

// The language is compared trimmed and in lower case: " POR " gives Portuguese captions, and any
// other value gives English ones.
KzPrinterSetup::KzPrinterSetup(const QString& settingsFile, const QString& language, QWidget* parent)
    : QDialog(parent), m_file(settingsFile), m_portuguese(language.trimmed().toLower() == QLatin1String("por")) {
    const bool por = m_portuguese;
    auto t = [por](const char* p, const char* e) { return QString::fromUtf8(por ? p : e); };
    setObjectName(QStringLiteral("KzPrinterSetup"));
    setWindowTitle(t("Configurar impressora", "Printer set-up"));
    const kzreport::PrinterSettings current = kzreport::readPrinterSettings(settingsFile);

    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("printer"));
    m_printer->setEditable(true);
    m_printer->setMinimumContentsLength(30);
    // The data differs from the caption on purpose: it is what settings() returns for this entry,
    // so the translated caption is not taken for a printer name.
    m_printer->addItem(t("(impressora padrão)", "(default printer)"), QString());
    for (const QString& name : QPrinterInfo::availablePrinterNames()) m_printer->addItem(name, name);
    // A stored printer that is not among the available ones gets an entry of its own. Without it,
    // selectData would fall back to the default printer, and accepting the dialog unchanged would
    // lose the stored name.
    if (!current.printer.isEmpty() && m_printer->findData(current.printer) < 0)
        m_printer->addItem(current.printer, current.printer);
    selectData(m_printer, current.printer);
    m_printer->setToolTip(t("Uma impressora com o nome pdf:<arquivo> grava um arquivo PDF.",
                            "A printer named pdf:<file> writes a PDF file."));

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (int code : kzreport::knownPaperCodes()) m_paper->addItem(paperName(code, por), code);
    selectData(m_paper, current.paperSize);

    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_orientation->addItem(t("Retrato", "Portrait"), 1);
    m_orientation->addItem(t("Paisagem", "Landscape"), 2);
    selectData(m_orientation, current.orientation);

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copies"));
    // The range comes before the value because a spin box clamps to the range it has: under its
    // initial maximum of 99, a stored 150 would become 99. A stored 0 shows as 1.
    m_copies->setRange(1, 999);
    m_copies->setValue(current.copies);

    m_color = new QComboBox(this);
    m_color->setObjectName(QStringLiteral("color"));
    m_color->addItem(t("Monocromático", "Monochrome"), 1);
    m_color->addItem(t("Colorido", "Colour"), 2);
    selectData(m_color, current.color);

    m_duplex = new QComboBox(this);
    m_duplex->setObjectName(QStringLiteral("duplex"));
    m_duplex->addItem(t("Somente frente", "One side"), 1);
    m_duplex->addItem(t("Frente e verso (borda longa)", "Both sides (long edge)"), 2);
    m_duplex->addItem(t("Frente e verso (borda curta)", "Both sides (short edge)"), 3);
    selectData(m_duplex, current.duplex);

    auto* form = new QFormLayout(this);
    form->addRow(t("Impressora:", "Printer:"), m_printer);
    form->addRow(t("Papel:", "Paper:"), m_paper);
    form->addRow(t("Orientação:", "Orientation:"), m_orientation);
    form->addRow(t("Cópias:", "Copies:"), m_copies);
    form->addRow(t("Cor:", "Colour:"), m_color);
    form->addRow(t("Impressão:", "Sides:"), m_duplex);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // accept() is virtual, so this connection reaches the override below, which saves before it
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

kzreport::PrinterSettings KzPrinterSetup::settings() const {
    kzreport::PrinterSettings s;
    // An entry picked from the list carries its name; a typed one is its text.
    const int i = m_printer->findText(m_printer->currentText());
    s.printer = (i >= 0 ? m_printer->itemData(i).toString() : m_printer->currentText()).trimmed();
    s.paperSize = m_paper->currentData().toInt();
    s.orientation = m_orientation->currentData().toInt();
    s.copies = m_copies->value();
    s.color = m_color->currentData().toInt();
    s.duplex = m_duplex->currentData().toInt();
    return s;
}

void KzPrinterSetup::accept() {
    if (!kzreport::writePrinterSettings(m_file, settings())) {
        kz::seams::messageBox(QStringLiteral("Não é possível gravar a configuração da impressora: %1").arg(m_file),
                              QString(), kz::mb::OkOnly | kz::mb::Exclamation);
        return;
    }
    // The base call closes the dialog with the Accepted result. It comes after the write, so a
    // failed write leaves the dialog open with its entries intact.
    QDialog::accept();
}
