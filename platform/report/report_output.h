#pragma once
// Report documents on paper and in PDF files, through QPrinter: one path for both, so what a
// test reads back from a PDF is what a printer gets.
#include "platform/report/report_document.h"

#include <QString>

class QPrinter;

namespace kzreport {

// Whether the printer named can be used: "pdf:<path>" always, a named printer when the system
// has it, "" when the system has a default printer. error gets the reason when not.
bool printerAvailable(const QString& printer, QString* error = nullptr);

// Page size and orientation (no margins: the page's corner is the origin), copies, colour,
// duplex and the job's name, from the document.
void setUpPrinter(QPrinter& printer, const Document& doc);

// Paints every page on a printer set up by the caller. false when there is no page or the
// printer cannot be painted on.
bool paintDocument(const Document& doc, QPrinter& printer);

// Prints the document on its printer (Document::printer), or writes the PDF file a "pdf:<path>"
// printer names.
bool printDocument(const Document& doc, QString* error = nullptr);
// Writes the document to a PDF file.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr);

}  // namespace kzreport
