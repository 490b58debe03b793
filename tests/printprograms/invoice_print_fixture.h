/*
 * Prepares a test so that only an invoice and its key are missing. After SetUp, a test inserts the
 * row with addInvoice, passes its key through handOver, and then runs the print program. pdf() and
 * printedFlag show the outcome. The row and the handed-over key must agree on municipality,
 * taxpayer, 2014 and month 8, so change these in both places.
 */
#pragma once
// The invoice print programs' tests: a working folder with the value store and the printer
// settings, a municipality, a taxpayer with its address, invoices of three items, and the values
// the invoice window hands over.
#include "platform/report/report_document.h"
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_pp_var.h"
#include "tests/invoices/invoice_fixture.h"

#include <QDir>
#include <QTemporaryDir>

namespace invoicetest {

class InvoicePrintDb : public InvoiceFolderDb {
protected:
    void SetUp() override {
        InvoiceFolderDb::SetUp();
        usePrinter(QStringLiteral("pdf:") + pdf());
        addMunicipality();
        // These rows are linked: the taxpayer's cep_cod is the postal code added below, which
        // points to city 10, so the issuer lines can show Vale Verde/MG.
        addCity(10, QStringLiteral("Vale Verde"), QStringLiteral("MG"));
        addPostalCode(35500000, 10);
        addTaxpayer(kTaxpayer, QStringLiteral("Oficina São José Ltda"),
                    QStringLiteral("usr_nomefan = 'Oficina do Zé', usr_end = 'Rua das Flores', usr_numero = '12', "
                                   "usr_bairro = 'Centro', cep_cod = 35500000, usr_inscr = '4455', usr_foneddd = 31, "
                                   "usr_fone = 32215566, usr_mail = 'ze@vale.mg'"));
    }
    // Only builds the path; tests take the file's existence as proof that pages were written.
    QString pdf() const { return m_dir.filePath(QStringLiteral("nf.pdf")); }
    static void usePrinter(const QString& printer) {
        kzreport::PrinterSettings s;
        s.printer = printer;
        // A failed assertion leaves only this function; the caller continues, with the test marked
        // as failed.
        ASSERT_TRUE(kzreport::writePrinterSettings(QStringLiteral("KZPRN.INI"), s));
    }
    // An invoice with three items; settings is a list of "column = value" in SQL.
    static void addInvoice(int control, const QString& settings = QString()) {
        // The amounts agree: 2 x 300 + 1 x 300 + 4 x 25 = 1000, and the tax is 30 + 6 + 3.5 =
        // 39.5.
        kztest::exec(QStringLiteral(
            "INSERT INTO dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr, nf_num, nf_dat, nf_imp, nf_canc, "
            "nf_impret, nf_cnpj, nf_rsocial, nf_end, nf_numero, nf_compl, nf_bai, nf_cid, nf_est, nf_cep, nf_fone, "
            "nf_inscr, nf_fat1n, nf_fat1d, nf_fat1v, nf_desc1, nf_val1, nf_aliq1, nf_qtd1, nf_vun1, nf_desc2, nf_val2, "
            "nf_aliq2, nf_qtd2, nf_vun2, nf_desc3, nf_val3, nf_aliq3, nf_qtd3, nf_vun3, nf_val, nf_valtrib, nf_iss) "
            "VALUES ('%1', '%2', 2014, 8, %3, 4321, '2014-08-14', 'NAO', 'NAO', 'NAO', '98.765.432/0001-10', "
            "'José d''Ávila ºLtda', 'Av. Brasil', '100', 'sala 2', 'Jardim', 'Belo Horizonte', 'mg', 1310100, "
            "32215566, 'ab-12', 'dup-1', '2014-09-10', 1000, 'Manutenção de máquinas', 600, 5.0, 2, 300, "
            "'Segundo item', 300, 2.0, 1, 300, 'Terceiro item', 100, 3.5, 4, 25, 1000, 1000, 39.5)")
                         .arg(kPrf, kTaxpayer)
                         .arg(control));
        // Overrides columns after the insert without recomputing totals: nf_val2 = 0 still leaves
        // nf_val at 1000.
        if (!settings.isEmpty()) kztest::exec(QStringLiteral("UPDATE dectrn07 SET %1 WHERE nf_ctr = %2").arg(settings).arg(control));
    }
    static void handOver(int control, const QString& taxpayer = kTaxpayer) {
        PP_VARPUT(QStringLiteral("sysImpPref"), kPrf);
        PP_VARPUT(QStringLiteral("sysUsrCNPJ"), taxpayer);
        PP_VARPUT(QStringLiteral("sysCptAno"), QStringLiteral("2014"));
        PP_VARPUT(QStringLiteral("sysCptMes"), QStringLiteral("8"));
        PP_VARPUT(QStringLiteral("sysNfCtr"), QString::number(control));
    }
    static QString printedFlag(int control) {
        // Matches on nf_ctr alone, so each invoice in a test needs its own control number.
        return kztest::queryValue(QStringLiteral("SELECT nf_imp FROM dectrn07 WHERE nf_ctr = %1").arg(control));
    }
};

}  // namespace invoicetest
