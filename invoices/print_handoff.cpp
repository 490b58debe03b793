// Holds U23122.
#include "invoices/print_handoff.h"

#include "invoices/payment_document.h"
#include "invoices/payment_document_report.h"
#include "menu/municipality_lookups.h"
#include "registers/simples_flag_lookup.h"
#include "runtime/text/kz_strf_mod.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_seams.h"
#include "runtime/app/kz_shell.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_stmt.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

QString U23122::programOfModel(int16_t model) {
    if (model < 1 || model > 3) return {};
    return QStringLiteral("OAVLIMP0%1.EXE").arg(model);
}

U23122::U23122(const InvoiceToPrint& invoice, bool& reportStepDone, bool& closeRequest,
               const std::function<void()>& refresh, QWidget* window) {
    // The invoice row of a deletion is gone: nothing to print, no documents to make.
    if (invoice.mode == QLatin1String("DLT")) return;

    QPointer<QWidget> owner(window);
    const std::function<void()> takeFocusBack = [&owner] {
        if (owner && owner->isEnabled() && QApplication::activeWindow() != owner) owner->activateWindow();
    };
    kz::seams::messageBox(QStringLiteral("***ATENÇÃO*** - O FORMULÁRIO MENCIONADO NESTA NF JÁ FOI RESERVADO E BAIXADO DO CONTROLE DE "
                        "ESTOQUE E DEVERÁ SER EMITIDO OBRIGATORIAMENTE PORTANTO ESTA OPERAÇÃO NÃO PODERÁ SER "
                        "CANCELADA!"),
                          QString(), kz::mb::OkOnly | kz::mb::Information);
    if (printAndMakeDocuments(invoice, reportStepDone, closeRequest, takeFocusBack) && refresh) refresh();
}

bool U23122::printAndMakeDocuments(const InvoiceToPrint& invoice, bool& reportStepDone, bool& closeRequest,
                                   const std::function<void()>& takeFocusBack) {
    const auto info = [](const QString& text) {
        kz::seams::messageBox(text, QString(), kz::mb::OkOnly | kz::mb::Information);
    };
    const auto exclamation = [](const QString& text) {
        kz::seams::messageBox(text, QString(), kz::mb::OkOnly | kz::mb::Exclamation);
    };
    if (kz_strf_mod::RTrim(invoice.nf_canc) != QLatin1String("NAO")) return true;
    if (kz_strf_mod::RTrim(invoice.nf_imp) == QLatin1String("SIM") &&
        kz::seams::messageBox(QStringLiteral("Esta NF já foi impressa! - Deseja re-imprimir?"), QString(),
                              kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton2) != kz::mb::Yes)
        return true;
    if (kz::seams::messageBox(QStringLiteral("A Impressora está pronta para emissão da NF ?"), QString(),
                              kz::mb::YesNo | kz::mb::Question | kz::mb::DefaultButton1) != kz::mb::Yes)
        return true;

    using kz_stdfu_mod::NumberToText;
    PP_VARPUT(QStringLiteral("sysImpPref"), invoice.prf_cod);
    PP_VARPUT(QStringLiteral("sysImpTipo"), QStringLiteral("0"));
    PP_VARPUT(QStringLiteral("sysUsrCNPJ"), invoice.usr_cnpj);
    PP_VARPUT(QStringLiteral("sysCptAno"), NumberToText(invoice.cpt_ano, 4, 0).trimmed());
    PP_VARPUT(QStringLiteral("sysCptMes"), NumberToText(invoice.cpt_mes, 2, 0).trimmed());
    PP_VARPUT(QStringLiteral("sysNfCtr"), NumberToText(invoice.nf_ctr, 8, 0).trimmed());

    // A model without a print program is told like a missing program file; the payment
    // documents follow all the same.
    int16_t model = 0;
    PADMPRC11(invoice.prf_cod, model);
    takeFocusBack();
    const QString program = programOfModel(model);
    if (!program.isEmpty() && kz_stdfu_mod::ProgramExists(program)) {
        // The print program marks the invoice row that this program may still hold locked: the
        // launcher commits first, then waits for it.
        const kz::ProgramRun run = kz::StartPrintProgram(program, {}, true);
        takeFocusBack();
        // The print program said what went wrong; an invoice not printed gets no payment
        // document (its next print makes them).
        if (!run.succeeded()) {
            exclamation(QStringLiteral("A impressão da NF não foi concluída: nenhuma guia de recolhimento foi gerada."));
            return true;
        }
    } else {
        info(QStringLiteral("Arquivo de impressão não existente!"));
    }

    QString simples;
    PCADPRC34(invoice.prf_cod, invoice.usr_cnpj, simples);
    takeFocusBack();

    std::array<QString, 2> documents;
    if (kz_strf_mod::RTrim(invoice.nf_impret) != QLatin1String("NAO")) {
        reportStepDone = true;
        closeRequest = true;
        return false;
    }
    // The invoice's documents are made as one step: the counter's advance and every item's
    // document are committed together, or none is (the counter's row stays locked meanwhile, so
    // their numbers follow one another). Undone, only their own work goes; the open work of the
    // other windows stays.
    kz::WorkStep making;
    try {
        for (size_t i = 0; i < 3; ++i) {
            if (invoice.itemTax[i] <= kz::Money()) continue;
            QString number;
            PDECPRC01(invoice.prf_cod, invoice.usr_cnpj, invoice.cpt_ano, invoice.cpt_mes, invoice.itemTax[i],
                      invoice.itemValue[i], invoice.itemRate[i], QStringLiteral("Avulso"), number, kz::Money(),
                      kz::Money(), kz::Money(), kz::Money(), simples, kz::Commit::ByCaller);
            takeFocusBack();
            if (documents[0].isEmpty()) documents[0] = number;
            documents[1] = number;
        }
        making.keep();
        kz::CommitWork();
    } catch (const kz::KzError& e) {
        // A database failure ends the program through the window's trap.
        if (e.number() == kz::err::Database) throw;
        making.undo();
        exclamation(QStringLiteral("Nenhuma guia de recolhimento foi gerada para esta NF: %1").arg(e.description()));
        return true;
    }
    RDECRPT13(invoice.prf_cod, {invoice.usr_cnpj, invoice.usr_cnpj}, invoice.cpt_ano, invoice.cpt_mes, documents);
    takeFocusBack();
    return true;
}
