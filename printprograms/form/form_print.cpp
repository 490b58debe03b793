// Holds the print class of OFRMIMP01, OFRMIMP02 and OFRMIMP03.
#include "printprograms/form/form_print.h"

#include "forms/form_printed_flag.h"
#include "printprograms/common/print_main.h"
#include "printprograms/common/print_text.h"
#include "printprograms/common/text_print_job.h"
#include "printprograms/common/value_readers.h"
#include "printprograms/form/form_row_lock.h"
#include "runtime/core/kz_error.h"
#include "runtime/db/kz_db.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_date.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kz_strf_mod.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/kz_axfun.h"

#include <QCoreApplication>
#include <exception>

namespace kzprint {

namespace {

using I = FormItem;
using namespace textalign;

// ---- the three forms ------------------------------------------------------------------------------

// The issuer's five lines stand in one column; models 2 and 3 put them lower, over 100 columns.
std::vector<FormBox> issuerBoxes(int left, int right, int top) {
    return {
        {I::Address, left, top + 34, right, top + 50, Left},
        {I::City, left, top + 51, right, top + 67, Left},
        {I::Registration, left, top + 68, right, top + 84, Left},
        {I::Name, left, top, right, top + 16, Left},
        {I::TradeName, left, top + 17, right, top + 33, Left},
    };
}

// The model's boxes in the order they are drawn: address, invoice number, deadline, bottom name,
// control number, bottom invoice number, city, registration, decree, name, trade name, regime note.
std::vector<FormBox> layout(const std::vector<FormBox>& issuer, const FormBox& invoiceNumber, const FormBox& deadline,
                            int bottomInvoiceLeft, int noteLeft, int regimeRight) {
    const auto issuerBox = [&](I item) {
        for (const FormBox& b : issuer)
            if (b.item == item) return b;
        return FormBox{};
    };
    return {
        issuerBox(I::Address),
        invoiceNumber,
        deadline,
        {I::BottomName, 128, 731, 607, 747, WordBreak},
        {I::ControlNumber, 672, 782, 735, 798, Right},
        {I::BottomInvoiceNumber, bottomInvoiceLeft, 782, bottomInvoiceLeft + 47, 798, Right},
        issuerBox(I::City),
        issuerBox(I::Registration),
        {I::Decree, noteLeft, 663, 1079, 679, WordBreak},
        issuerBox(I::Name),
        issuerBox(I::TradeName),
        {I::RegimeNote, noteLeft, 646, regimeRight, 662, WordBreak},
    };
}

FormPrintModel makeModel(int model) {
    const QString program = QStringLiteral("OFRMIMP0%1").arg(model);
    const QString title = QStringLiteral("Formulários/Impressão (Modelo %1)").arg(model);
    const QString owner = QStringLiteral("RFRMIMP0%1").arg(model);
    switch (model) {
    case 2:
        return {2, program, title, QStringLiteral("R02692"), owner, 100, true,
                layout(issuerBoxes(0, 799, 68), {I::InvoiceNumber, 704, 153, 751, 169, Right},
                       {I::Deadline, 912, 255, 991, 271, Left}, 968, 40, 1079)};
    case 3:
        return {3, program, title, QStringLiteral("R02702"), owner, 100, true,
                layout(issuerBoxes(0, 799, 68), {I::InvoiceNumber, 920, 170, 967, 186, Right},
                       {I::Deadline, 912, 238, 991, 254, Left}, 968, 80, 1039)};
    default:
        return {1, program, title, QStringLiteral("R02682"), owner, 120, false,
                layout(issuerBoxes(72, 1031, 0), {I::InvoiceNumber, 936, 255, 983, 271, Right},
                       {I::Deadline, 264, 255, 343, 271, Left}, 928, 40, 1079)};
    }
}

// ---- the form statement ---------------------------------------------------------------------------

const QString FormSql1 = QStringLiteral(
    "SELECT T1.usrkz_cnpj, T1.cfc_imp, T2.prf_decreto, T1.usr_cnpj, T3.usrkz_inscr, T3.usrkz_rsocial, "
    "T3.usrkz_nomefan, T3.usrkz_end, T3.usrkz_numero, T3.usrkz_bairro, T3.usrkz_fone, T3.usrkz_mail, T3.usrkz_cid, "
    "T3.usrkz_cep, T3.usrkz_uf, T3.usrkz_inss, T3.usrkz_ie, T3.usrkz_ss, T1.cfc_nf, T1.cfc_dtl, T1.cfc_ctr, "
    "T1.prf_cod FROM ((FRMTRN02 T1 LEFT JOIN ADMTRN01 T2 ON T2.prf_cod = T1.prf_cod) LEFT JOIN CADTRN04KZ T3 ON "
    "T3.prf_cod = T1.prf_cod AND T3.usrkz_cnpj = T1.usrkz_cnpj) WHERE (T1.prf_cod = ?) AND (T1.cfc_imp = 'NAO') "
    "ORDER BY T1.prf_cod, T1.cfc_ctr");
const QString FormSql23 = QStringLiteral(
    "SELECT T1.usrkz_cnpj, T1.cfc_imp, T1.cfc_nf, T1.cfc_dtl, T2.prf_decreto, T1.usr_cnpj, T3.usrkz_inscr, "
    "T3.usrkz_rsocial, T3.usrkz_nomefan, T3.usrkz_end, T3.usrkz_numero, T3.usrkz_bairro, T3.usrkz_fone, "
    "T3.usrkz_mail, T3.usrkz_cid, T3.usrkz_cep, T3.usrkz_uf, T3.usrkz_inss, T3.usrkz_ie, T3.usrkz_ss, T1.cfc_ctr, "
    "T1.prf_cod FROM ((FRMTRN02 T1 LEFT JOIN ADMTRN01 T2 ON T2.prf_cod = T1.prf_cod) LEFT JOIN CADTRN04KZ T3 ON "
    "T3.prf_cod = T1.prf_cod AND T3.usrkz_cnpj = T1.usrkz_cnpj) WHERE (T1.prf_cod = ?) AND (T1.cfc_imp = 'NAO') "
    "ORDER BY T1.prf_cod, T1.cfc_ctr");

// The columns by their place in model 1's statement; models 2 and 3 select the invoice number and
// the deadline third and fourth.
enum Column {
    DecreeCol = 3, TaxpayerCol, RegistrationCol, NameCol, TradeNameCol, StreetCol, HouseNumberCol, DistrictCol,
    PhoneCol, MailCol, CityCol, PostalCodeCol, StateCol, SocialSecurityCol, StateRegistrationCol, SimplesCol,
    InvoiceNumberCol, DeadlineCol, ControlCol,
};

const QString RegimeNoteText = QStringLiteral(
    "Documento emitido por ME/EPP optante pelo Simples Nacional (LC 123/06), nao gera direito a Credito Fiscal de ISS "
    "e IPI.");

// The texts of one form, as they are drawn.
struct Form {
    QString name, tradeName, address, city, registration;  // the issuer lines
    QString bottomName, decree, regimeNote;
    kz::Date deadline;
    int32_t invoiceNumber = 0;
    int32_t controlNumber = 0;
    QString taxpayer;  // the form's usr_cnpj, right-trimmed
};

QString itemText(const Form& form, I item) {
    using kz_stdfu_mod::Format;
    switch (item) {
    case I::Address: return form.address;
    case I::InvoiceNumber:
    case I::BottomInvoiceNumber: return Format(int64_t(form.invoiceNumber), QStringLiteral("000000;-00000"));
    case I::Deadline: return kzdtfun_mod::FormatDate(form.deadline, QStringLiteral("dd/mm/yyyy"));
    case I::BottomName: return Format(form.bottomName, QStringLiteral(">"));
    case I::ControlNumber: return Format(int64_t(form.controlNumber), QStringLiteral("00000000;-0000000"));
    case I::City: return form.city;
    case I::Registration: return form.registration;
    case I::Decree: return form.decree;
    case I::Name: return form.name;
    case I::TradeName: return form.tradeName;
    case I::RegimeNote: return form.regimeNote;
    }
    return {};
}

QString centred(QString line, int width) {
    if (width == 120) PP_PADC_120{line};
    else PP_PADC_100{line};
    return line;
}

// The row's columns and the texts built from them.
Form readForm(const kz::Stmt& s, const FormPrintModel& model) {
    const auto col = [&](int c) {
        if (!model.numbersFirst) return c;
        if (c == InvoiceNumberCol) return 3;
        if (c == DeadlineCol) return 4;
        return c < InvoiceNumberCol ? c + 2 : c;
    };
    const auto text = [&](int c, int width) { return s.trimmed(col(c), width); };
    Form f;
    f.taxpayer = text(TaxpayerCol, 20);
    f.regimeNote = text(SimplesCol, 3) == QLatin1String("SIM") ? RegimeNoteText : QString();
    const QString name = text(NameCol, 60);
    f.name = name;
    f.tradeName = text(TradeNameCol, 60);
    f.address = Line().add(text(StreetCol, 60)).add(QStringLiteral(", "), text(HouseNumberCol, 5))
                    .add(QStringLiteral(" - "), text(DistrictCol, 40)).text();
    Line city;
    city.add(text(CityCol, 60)).add(QStringLiteral("/")).add(text(StateCol, 2));
    city.add(QStringLiteral("   "), QStringLiteral("CEP:")).add(text(PostalCodeCol, 10));
    if (const QString phone = text(PhoneCol, 20); !phone.trimmed().isEmpty())
        city.add(QStringLiteral("   "), QStringLiteral("Tel.:")).add(phone);
    f.city = city.text();
    Line registration;
    registration.add(QStringLiteral("CNPJ/CPF:")).add(f.taxpayer);
    registration.add(QStringLiteral("    "), QStringLiteral("I.Mun.:")).add(text(RegistrationCol, 15));
    if (const QString v = text(StateRegistrationCol, 20); !v.trimmed().isEmpty())
        registration.add(QStringLiteral("    "), QStringLiteral("I.Est.:")).add(v);
    if (const QString v = text(SocialSecurityCol, 15); !v.trimmed().isEmpty())
        registration.add(QStringLiteral("    "), QStringLiteral("Inscr.INSS:")).add(QStringLiteral(" "), v);
    if (const QString v = text(MailCol, 50); !v.trimmed().isEmpty())
        registration.add(QStringLiteral("    "), QStringLiteral("eMail:")).add(QStringLiteral(" "), v);
    f.registration = registration.text();
    f.bottomName = name;
    f.decree = text(DecreeCol, 130);
    f.deadline = s.date(col(DeadlineCol));
    f.invoiceNumber = s.longValue(col(InvoiceNumberCol));
    f.controlNumber = s.longValue(ControlCol);

    // Centred, then without accents, then only what the printer's characters hold.
    for (QString* line : {&f.name, &f.tradeName, &f.address, &f.city, &f.registration})
        *line = centred(*line, model.centringWidth);
    for (QString* t : {&f.name, &f.tradeName, &f.address, &f.city, &f.registration, &f.bottomName, &f.decree})
        PP_RETIRAACENTOS{*t};
    for (QString* t : {&f.name, &f.tradeName, &f.address, &f.city, &f.registration, &f.bottomName, &f.decree})
        PP_FILTRAALFANUMBERPLUS(*t, *t);
    return f;
}

// The test form: X's in the issuer lines, today's date, numbers no real form carries.
Form testForm() {
    Form f;
    const QString xs(75, QLatin1Char('X'));
    f.name = xs;
    PP_PADC_60{f.name};
    for (QString* line : {&f.tradeName, &f.address, &f.city, &f.registration}) {
        *line = xs;
        PP_PADC_80{*line};
    }
    f.deadline = kz::Date::today();
    f.controlNumber = 99999999;
    f.invoiceNumber = 888888;
    return f;
}

void drawForm(TextPrintJob& job, const FormPrintModel& model, const Form& form) {
    job.pageBreak(FormHeight);
    for (const FormBox& b : model.layout) job.box(itemText(form, b.item), b.left, b.top, b.right, b.bottom, b.alignment);
    job.advance(FormHeight);
    job.pageBreak(TextPrintJob::LineHeight);
    job.advance(TextPrintJob::LineHeight);
    // Every form has a page of its own.
    job.newPageNext();
}

// The run's hold on the municipality: taken for the whole run, across the commits of the marking,
// and given back at its end (or by the server when the program ends).
class MunicipalityRunLock {
public:
    explicit MunicipalityRunLock(const QString& municipality)
        : m_municipality(municipality.left(20)),
          m_take(QStringLiteral("RFRMIMPLK"), QStringLiteral("R02688")),
          m_give(QStringLiteral("RFRMIMPLK"), QStringLiteral("R02689")) {
        m_take.declare(false, [] {
            return QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(%1, hashtext(?)) THEN 1 ELSE 0 END")
                .arg(FormRunLockClass);
        });
        m_take.setText(1, m_municipality);
        m_held = m_take.fetchFirst() != 101 && m_take.shortValue(1) == 1;
        m_take.release();
    }
    ~MunicipalityRunLock() {
        // An error ends the program, and the server gives the lock back with the connection; so
        // does a failed connection.
        if (!m_held || std::uncaught_exceptions() > 0 || !kzdatadc_mod::Connected) return;
        m_give.declare(false, [] {
            return QStringLiteral("SELECT pg_advisory_unlock(%1, hashtext(?))").arg(FormRunLockClass);
        });
        m_give.setText(1, m_municipality);
        m_give.fetchFirst();
        m_give.release();
    }
    bool held() const { return m_held; }

private:
    QString m_municipality;
    kz::Stmt m_take;
    kz::Stmt m_give;
    bool m_held = false;
};

// The forms of the run's control range that are still to print, whoever's they are: the run's
// forms are the leading ones of the list, so no other form lies between them.
const QString TakeFormsSql = QStringLiteral(
    "SELECT cfc_ctr, usr_cnpj FROM FRMTRN02 WHERE (prf_cod = ?) AND (cfc_ctr >= ?) AND (cfc_ctr <= ?) AND "
    "(cfc_imp = 'NAO') ORDER BY prf_cod, cfc_ctr FOR UPDATE OF FRMTRN02");

// The leading unprinted forms of one taxpayer, as the form statement gives them now.
std::vector<Form> leadingForms(const FormPrintModel& model, const QString& municipality) {
    kz::Stmt forms(model.owner, model.cursorId);
    forms.declare(false, model.numbersFirst ? FormSql23 : FormSql1);
    forms.setText(1, municipality.left(20));
    std::vector<Form> run;
    QString previousTaxpayer;
    for (int16_t status = forms.fetchFirst(); status != 101; status = forms.fetchNext()) {
        Form form = readForm(forms, model);
        if (!previousTaxpayer.isEmpty() && previousTaxpayer != form.taxpayer) break;
        previousTaxpayer = form.taxpayer;
        run.push_back(std::move(form));
    }
    forms.release();
    return run;
}

QList<FormKey> keysOf(const std::vector<Form>& run) {
    QList<FormKey> keys;
    for (const Form& f : run) keys.push_back({f.taxpayer, f.controlNumber});
    return keys;
}

void endQuietly() { KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer); }

// True when the printer took the page.
bool printTestForm(const FormPrintModel& model) {
    TextPrintJob job;
    if (!job.open(model.title, FormLinesPerPage)) return false;
    job.pageBreak(TextPrintJob::LineHeight);
    job.controlStrings('2');
    drawForm(job, model, testForm());
    return job.finish();
}

}  // namespace

const FormPrintModel& formPrintModel(int model) {
    static const FormPrintModel models[] = {makeModel(1), makeModel(2), makeModel(3)};
    return models[model >= 1 && model <= 3 ? model - 1 : 0];
}

FormPrint::FormPrint(const FormPrintModel& model) {
    StoredValues values;
    const QString municipality = values.text(QStringLiteral("sysPCod"));
    const int16_t printType = values.shortNumber(QStringLiteral("sysImpTipo"));
    if (!values.missing().isEmpty()) {
        fail(QStringLiteral("Nenhum formulário foi impresso: faltam os valores da impressão (%1).")
                 .arg(values.missing().join(QStringLiteral(", "))));
        endQuietly();
        return;
    }
    if (printType == 0) printForms(model, municipality);
    else if (!printTestForm(model)) failed();
}

void FormPrint::printForms(const FormPrintModel& model, const QString& municipality) {
    const MunicipalityRunLock runLock(municipality);
    if (!runLock.held()) {
        fail(QStringLiteral("Nenhum formulário foi impresso: outra impressão de formulários desta prefeitura está em "
                            "andamento. Espere que ela termine e imprima de novo."));
        endQuietly();
        return;
    }
    TextPrintJob job;
    if (!job.open(model.title, FormLinesPerPage)) {
        failed();
        return;
    }

    // Every form of the run is taken before the first page, and the run read again once they
    // are, so what is printed is what the forms hold under the lock. A run that prints nothing
    // gives the forms back and drops its job before it says why.
    FormRowLock forms(QStringLiteral("RFRMIMPLK"), QStringLiteral("R02686"), QStringLiteral("R02687"), TakeFormsSql,
                      [&municipality](kz::Stmt& s, int32_t first, int32_t last) {
                          s.setText(1, municipality.left(20)).setLong(2, first).setLong(3, last);
                      });
    std::vector<Form> run;
    const auto taken = forms.takeRun(run, [&] { return leadingForms(model, municipality); },
                                     [](const Form& f) { return FormKey{f.taxpayer, f.controlNumber}; });
    if (taken != FormRowLock::Taken) {
        forms.giveBack();
        job.drop();
        fail(QStringLiteral("Nenhum formulário foi impresso: ") + forms.why(taken));
        return;
    }
    if (run.empty()) {
        job.drop();
        tell(QStringLiteral("Nenhum formulário foi impresso: esta prefeitura não tem formulário a imprimir."));
        return;
    }

    job.pageBreak(TextPrintJob::LineHeight);
    job.controlStrings('2');
    PacedEvents pace;
    for (const Form& form : run) {
        drawForm(job, model, form);
        pace();
    }
    // Marked once the printer has taken the pages, all in one transaction: a run the printer
    // refused leaves its forms to print.
    if (!job.finish()) {
        failed();
        return;
    }
    try {
        for (const Form& f : run)
            PFRMPRC03(municipality, f.taxpayer, f.controlNumber, f.controlNumber, QStringLiteral("SIM"),
                      kz::Commit::ByCaller);
        forms.keep();
        kz::CommitWork();
    } catch (const kz::KzError& e) {
        forms.giveBack();
        fail(QStringLiteral("Os formulários %1 foram impressos, mas não ficaram marcados como impressos (%2): a "
                            "próxima impressão os imprimirá de novo.")
                 .arg(FormRowLock::numbers(keysOf(run)), e.description()));
    }
}

}  // namespace kzprint
