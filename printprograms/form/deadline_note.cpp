// Holds the print class of OFRMIMP09.
#include "printprograms/form/deadline_note.h"

#include "printprograms/common/print_main.h"
#include "printprograms/common/text_print_job.h"
#include "printprograms/common/value_readers.h"
#include "printprograms/form/form_row_lock.h"
#include "printprograms/form/form_deadline_update.h"
#include "runtime/core/kz_error.h"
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

struct Note {
    QString municipality;  // as the row holds it
    FormKey form;
    kz::Date newDeadline;
};

QString eightDigits(int32_t n) { return kz_stdfu_mod::Format(int64_t(n), QStringLiteral("00000000;-0000000")); }

// The taxpayer's forms of the range as they stand, with their new deadlines.
std::vector<Note> notesOfTheRange(const QString& municipality, const QString& taxpayer, int32_t first, int32_t last) {
    kz::Stmt forms(QStringLiteral("RFRMIMP09"), QStringLiteral("R02712"));
    forms.declare(false, QStringLiteral("SELECT usr_cnpj, cfc_dtl, cfc_ctr, prf_cod FROM FRMTRN02 WHERE (prf_cod = ? and "
                                        "cfc_ctr >= ?) AND (usr_cnpj = ?) AND (cfc_ctr <= ?) ORDER BY prf_cod, cfc_ctr"));
    forms.setText(1, municipality.left(20)).setLong(2, first).setText(3, taxpayer.left(20)).setLong(4, last);
    std::vector<Note> notes;
    for (int16_t status = forms.fetchFirst(); status != 101; status = forms.fetchNext())
        notes.push_back({forms.trimmed(4, 20), {forms.trimmed(1, 20), forms.longValue(3)}, forms.date(2).addDays(90)});
    forms.release();
    return notes;
}

QList<FormKey> keysOf(const std::vector<Note>& notes) {
    QList<FormKey> keys;
    for (const Note& n : notes) keys.push_back(n.form);
    return keys;
}

}  // namespace

OFRMIMP09::OFRMIMP09() {
    StoredValues values;
    const QString municipality = values.text(QStringLiteral("sysPCod"));
    const int32_t first = values.longNumber(QStringLiteral("sysReImp1"));
    const int32_t last = values.longNumber(QStringLiteral("sysReImp2"));
    const QString taxpayer = values.text(QStringLiteral("sysUsr"));
    if (!values.missing().isEmpty()) {
        fail(QStringLiteral("Nenhuma mensagem foi impressa: faltam os valores da impressão (%1).")
                 .arg(values.missing().join(QStringLiteral(", "))));
        KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
        return;
    }

    GraphicPrintJob job;
    if (!job.open(title(), NoteLineHeight, NoteLinesPerPage)) {
        failed();
        return;
    }

    // Every form of the range is taken before the first page, and the range read again once
    // they are, so each note carries the deadline its form holds under the lock. A run that
    // prints nothing gives the forms back and drops its job before it says why.
    FormRowLock lock(QStringLiteral("RFRMIMP09"), QStringLiteral("R02716"), QStringLiteral("R02717"),
                     QStringLiteral("SELECT cfc_ctr, usr_cnpj FROM FRMTRN02 WHERE (prf_cod = ?) AND (usr_cnpj = ?) AND "
                                    "(cfc_ctr >= ?) AND (cfc_ctr <= ?) ORDER BY prf_cod, cfc_ctr FOR UPDATE OF FRMTRN02"),
                     [&](kz::Stmt& s, int32_t low, int32_t high) {
                         s.setText(1, municipality.left(20)).setText(2, taxpayer.left(20));
                         s.setLong(3, low).setLong(4, high);
                     });
    std::vector<Note> notes;
    const auto taken = lock.takeRun(notes, [&] { return notesOfTheRange(municipality, taxpayer, first, last); },
                                    [](const Note& n) { return n.form; });
    if (taken != FormRowLock::Taken) {
        lock.giveBack();
        job.drop();
        fail(QStringLiteral("Nenhuma mensagem foi impressa: ") + lock.why(taken));
        return;
    }
    if (notes.empty()) {
        job.drop();
        tell(QStringLiteral("Nenhuma mensagem foi impressa: o contribuinte %1 não tem formulário de %2 a %3.")
                 .arg(taxpayer.trimmed(), eightDigits(first), eightDigits(last)));
        return;
    }

    job.pageBreak(NoteLineHeight);
    noteAttributes();
    job.box(QString(QChar(15)), 0, 0, 49, 13, WordBreak);
    job.box(QString(QChar(27)) + QLatin1Char('2'), 30, 0, 79, 13, WordBreak);
    PacedEvents pace;
    for (const Note& n : notes) {
        drawNote(job, n.newDeadline);
        pace();
    }
    // The deadlines move once the printer has taken the notes, all in one transaction: a run
    // the printer refused leaves them as they were.
    if (!job.finish()) {
        failed();
        return;
    }
    try {
        for (const Note& n : notes)
            PFRMPRC03C(n.municipality, n.form.taxpayer, n.form.control, n.newDeadline, kz::Commit::ByCaller);
        lock.keep();
        kz::CommitWork();
    } catch (const kz::KzError& e) {
        lock.giveBack();
        fail(QStringLiteral("As mensagens dos formulários %1 foram impressas, mas os prazos não foram prorrogados (%2).")
                 .arg(FormRowLock::numbers(keysOf(notes)), e.description()));
    }
}

}  // namespace kzprint
