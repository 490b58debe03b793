#pragma once
// The deadline-note program OFRMIMP09: for each form of one taxpayer whose control number lies in
// a range, printed or not, the note that extends the form's issuing deadline by 90 days is
// printed onto the form the taxpayer holds (one note a page, in a graphic document), and the
// form's deadline is moved 90 days on. Nothing records that a note was printed: the same range
// run twice moves the deadlines twice.
//
// The value store names the run: "sysPCod" (the municipality), "sysUsr" (the taxpayer),
// "sysReImp1" and "sysReImp2" (the first and last control number). Without them, or when no form
// lies in the range, the program says so, prints nothing and moves nothing.
//
// A note printed must have its deadline moved, and a deadline moved its note printed: the run
// takes (locks) every form of the range before its first page, and when another station holds
// one it prints nothing and names it. Once the printer has taken the notes it moves all the
// deadlines in one transaction; when that fails it names the forms whose notes went out.
#include "printprograms/common/print_main.h"

#include <QString>

namespace kzprint {

constexpr int NoteLinesPerPage = 51;
constexpr int NoteLineHeight = 14;
constexpr int NoteHeight = 658;  // 47 lines

// The print class: creating it prints the notes and moves the deadlines. done() when every note
// was printed and every deadline moved, or the range held no form.
class OFRMIMP09 : public PrintRun {
public:
    OFRMIMP09();
    static QString title() { return QStringLiteral("Formulários/Impressão de Mensagem p/Prazo Excedido (Modelo 1)"); }
};

}  // namespace kzprint
