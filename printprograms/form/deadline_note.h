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
#include <QString>

namespace kzprint {

constexpr int NoteLinesPerPage = 51;
constexpr int NoteLineHeight = 14;
constexpr int NoteHeight = 658;  // 47 lines

// The print class: creating it prints the notes and moves the deadlines.
class OFRMIMP09 {
public:
    OFRMIMP09();
    static QString title() { return QStringLiteral("Formulários/Impressão de Mensagem p/Prazo Excedido (Modelo 1)"); }
};

}  // namespace kzprint
