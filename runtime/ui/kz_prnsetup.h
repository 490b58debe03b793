#pragma once
// The printer set-up of the report layer: printer, paper, orientation, copies, colour and duplex,
// saved into the printer settings file that every later document opens with. A printer named
// "pdf:<path>" writes PDF files instead of printing.
#include "platform/report/report_document.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

class KzPrinterSetup : public QDialog {
    Q_OBJECT
public:
    // settingsFile: the full path of the settings file; language "por" gives Portuguese captions.
    KzPrinterSetup(const QString& settingsFile, const QString& language, QWidget* parent = nullptr);

    // What the dialog holds now.
    kzreport::PrinterSettings settings() const;

    void accept() override;  // saves, then closes; a file that cannot be written is told, and kept open

private:
    QString m_file;
    bool m_portuguese;
    QComboBox* m_printer;
    QComboBox* m_paper;
    QComboBox* m_orientation;
    QSpinBox* m_copies;
    QComboBox* m_color;
    QComboBox* m_duplex;
};
