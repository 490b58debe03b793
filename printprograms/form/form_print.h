#pragma once
// The form print programs OFRMIMP01, OFRMIMP02 and OFRMIMP03: the municipality's invoice forms
// (rows of FRMTRN02 not yet printed) printed on continuous paper in the printer's text mode, one
// form a page, with the issuer's data, the decree, the deadline and the form's numbers, and then
// marked printed. The three programs are this one class; what differs between the three forms is
// a row of the model table: positions, centring width, column order, names.
//
// One run prints the leading unprinted forms of one taxpayer: those, in control-number order,
// that belong to the taxpayer of the municipality's lowest-numbered unprinted form. The next run
// goes on with the next taxpayer. With a print type other than 0 the run prints one test form
// with fixed contents instead and touches no row.
//
// The value store names the run: "sysPCod" (the municipality) and "sysImpTipo" (0 the forms, any
// other number the test form). Without them the program says so and prints nothing.
//
// Two runs for one municipality would print the same pre-numbered forms twice: a run holds a
// lock on the municipality from its start to its end, and a second run that finds it held says
// so and prints nothing.
//
// A pre-numbered form printed must be marked, and one marked must have been printed: the run
// takes (locks) every form it will print before its first page, and when another station holds
// one of them it prints nothing and names it. Once the printer has taken the pages it marks them
// all printed in one transaction; when that fails it names the printed forms left unmarked.
#include "printprograms/common/print_main.h"

#include <QString>
#include <vector>

namespace kzprint {

// What a box of the form prints.
enum class FormItem {
    Address, InvoiceNumber, Deadline, BottomName, ControlNumber, BottomInvoiceNumber,
    City, Registration, Decree, Name, TradeName, RegimeNote,
};

// A box of the form in units (96 to the inch), its top and bottom from the form's first line.
struct FormBox {
    FormItem item;
    int left, top, right, bottom;
    int alignment;  // a flag of textalign
};

struct FormPrintModel {
    int model;
    QString program;      // "OFRMIMP01": the program and its print class
    QString title;        // the document's name
    QString cursorId;     // of the form statement
    QString owner;        // of the form statement
    int centringWidth;    // the issuer lines are centred in 120 or 100 columns
    bool numbersFirst;    // the statement selects cfc_nf and cfc_dtl third and fourth
    std::vector<FormBox> layout;  // in the order they are drawn
};

constexpr int FormLinesPerPage = 51;
constexpr int FormHeight = 799;  // 47 lines

// The form of print model 1, 2 or 3 (any other number gives model 1's).
const FormPrintModel& formPrintModel(int model);

// The lock that keeps a second run off a municipality while one prints its forms (the class and
// the key the lock is taken under: this number and a hash of the municipality code).
constexpr int FormRunLockClass = 2682;

// The print class: creating it runs the print the value store asks for. done() when the test
// form or every form of the run was printed and marked, or there was no form to print.
class FormPrint : public PrintRun {
public:
    explicit FormPrint(const FormPrintModel& model);

private:
    void printForms(const FormPrintModel& model, const QString& municipality);
};

}  // namespace kzprint
