#pragma once
// The invoice print programs OAVLIMP01, OAVLIMP02 and OAVLIMP03: one stand-alone invoice (a row of
// DECTRN07) printed onto the municipality's pre-printed invoice form in the printer's text mode,
// then marked printed. The three programs are this one class; what differs between the three
// forms is a row of the model table: positions, centring width, heights, names.
//
// The invoice is named by the value store, which the invoice window writes before it starts the
// program: "sysImpPref" (municipality), "sysUsrCNPJ" (taxpayer), "sysCptAno", "sysCptMes" and
// "sysNfCtr" (control number). Without them, or when they name no invoice, the program says so
// and prints and marks nothing.
//
// An invoice printed must be marked printed: the run takes (locks) the invoice's row before it
// prints anything, and when another station holds it, it prints nothing and says so. Once the
// printer has taken the page it marks the invoice; when that fails it says the invoice went out
// unmarked.
#include "printprograms/common/print_main.h"

#include <QString>
#include <vector>

namespace kzprint {

// What a position of the form prints; each field has its own picture and alignment.
enum class InvoiceField {
    IssuerLine1, IssuerLine2, IssuerLine3, IssuerLine4, IssuerLine5,
    InvoiceNumber, IssueDate,
    TakerName, TakerPostalCode, TakerStreet, TakerComplement, TakerDistrict, TakerCity, TakerState,
    TakerRegistration, TakerCnpj, TakerPhone,
    Bill1Number, Bill1Due, Bill1Value, Bill2Number, Bill2Due, Bill2Value,
    TaxableValue, WithheldIss, Iss, Total, IssuerName, ControlNumber,
};

// A field on a line of its band (the invoice block's lines are page lines, the footer's count
// from its first line), over the columns first to last.
struct InvoiceCell {
    InvoiceField field;
    int line;
    int firstColumn;
    int lastColumn;
};

struct InvoicePrintModel {
    int model;
    QString program;        // "OAVLIMP01": the program and its print class
    QString title;          // the document's name
    QString cursorId;       // of the invoice statement
    QString owner;          // of the invoice statement
    int centringWidth;      // the issuer lines are centred in 120 or 100 columns
    int blockLines;         // height of the invoice block
    int firstItemLine;      // page line of the first item
    std::vector<InvoiceCell> block;
    std::vector<InvoiceCell> footer;  // from page line FooterLine
};

constexpr int InvoiceLinesPerPage = 67;
constexpr int DeductionsLine = 51;
constexpr int FooterLine = 55;
constexpr int FooterLines = 7;

// The form of print model 1, 2 or 3 (any other number gives model 1's).
const InvoicePrintModel& invoicePrintModel(int model);

// The print class: creating it prints the invoice the value store names and marks it printed.
// done() when it did both.
class InvoicePrint : public PrintRun {
public:
    explicit InvoicePrint(const InvoicePrintModel& model);
};

}  // namespace kzprint
