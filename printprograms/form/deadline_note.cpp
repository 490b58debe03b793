#include "printprograms/form/deadline_note.h"

#include "printprograms/common/print_main.h"
#include "printprograms/common/text_print_job.h"
#include "printprograms/common/value_readers.h"
#include "printprograms/form/pfrmprc03c.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/kz_axfun.h"

#include <vector>

namespace kzprint {

namespace {

using namespace textalign;

void noteAttributes() { KZRView::KZAttris(QStringLiteral("Arial"), 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255); }

void drawNote(GraphicPrintJob& job, const kz::Date& newDeadline) {
    job.pageBreak(NoteHeight);
    noteAttributes();
    job.box(QStringLiteral("Data Limite"), 590, 0, 641, 13, Left);
    job.box(QStringLiteral("P/Emissao"), 595, 14, 643, 27, Left);
    job.box(QStringLiteral("prorrogado"), 595, 28, 648, 41, Left);
    job.box(QStringLiteral("para"), 610, 42, 631, 55, Left);
    job.box(kzdtfun_mod::FormatDate(newDeadline, QStringLiteral("dd/mm/yyyy")), 595, 56, 648, 69, Left);
    job.advance(NoteHeight);
    job.pageBreak(NoteLineHeight);
    job.advance(NoteLineHeight);
    // Every note has a page of its own.
    job.newPageNext();
}

struct MovedForm {
    QString municipality, taxpayer;
    int32_t controlNumber;
    kz::Date newDeadline;
};

QString eightDigits(int32_t n) { return kz_stdfu_mod::Format(int64_t(n), QStringLiteral("00000000;-0000000")); }

}  // namespace

OFRMIMP09::OFRMIMP09() {
    StoredValues values;
    const QString municipality = values.text(QStringLiteral("sysPCod"));
    const int32_t first = values.longNumber(QStringLiteral("sysReImp1"));
    const int32_t last = values.longNumber(QStringLiteral("sysReImp2"));
    const QString taxpayer = values.text(QStringLiteral("sysUsr"));
    if (!values.missing().isEmpty()) {
        tell(QStringLiteral("Nenhuma mensagem foi impressa: faltam os valores da impressão (%1).")
                 .arg(values.missing().join(QStringLiteral(", "))));
        KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
        return;
    }

    GraphicPrintJob job;
    if (!job.open(title(), NoteLineHeight, NoteLinesPerPage)) return;
    job.pageBreak(NoteLineHeight);
    noteAttributes();
    job.box(QString(QChar(15)), 0, 0, 49, 13, WordBreak);
    job.box(QString(QChar(27)) + QLatin1Char('2'), 30, 0, 79, 13, WordBreak);

    kz::Stmt forms(QStringLiteral("RFRMIMP09"), QStringLiteral("R02712"));
    forms.declare(false, QStringLiteral("SELECT usr_cnpj, cfc_dtl, cfc_ctr, prf_cod FROM FRMTRN02 WHERE (prf_cod = ? and "
                                        "cfc_ctr >= ?) AND (usr_cnpj = ?) AND (cfc_ctr <= ?) ORDER BY prf_cod, cfc_ctr"));
    forms.setText(1, municipality.left(20)).setLong(2, first).setText(3, taxpayer.left(20)).setLong(4, last);
    if (forms.fetchFirst() == 101) {
        // A page with only the printer codes would come out of the printer for nothing: no job.
        forms.release();
        KZRView::KZEndPrinter();
        tell(QStringLiteral("Nenhuma mensagem foi impressa: o contribuinte %1 não tem formulário de %2 a %3.")
                 .arg(taxpayer.trimmed(), eightDigits(first), eightDigits(last)));
        KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
        return;
    }
    std::vector<MovedForm> moved;
    PacedEvents pace;
    do {
        const kz::Date newDeadline = forms.date(2).addDays(90);
        drawNote(job, newDeadline);
        moved.push_back({forms.trimmed(4, 20), forms.trimmed(1, 20), forms.longValue(3), newDeadline});
        pace();
    } while (forms.fetchNext() != 101);
    forms.release();

    // The deadlines move once the printer has taken the notes, each form committed on its own: a
    // run the printer refused leaves the deadlines as they were.
    if (!job.finish()) return;
    for (const MovedForm& f : moved) {
        PFRMPRC03C(f.municipality, f.taxpayer, f.controlNumber, f.newDeadline);
        pace();
    }
}

}  // namespace kzprint
