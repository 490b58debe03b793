#pragma once
// The form print programs' tests: a working folder with the value store and the printer settings
// (a "pdf:" printer), a municipality with its decree, support entities, and released forms.
#include "platform/report/report_document.h"
#include "runtime/app/kz_pp_var.h"
#include "tests/invoices/invoice_fixture.h"

#include <QFile>
#include <QProcess>

namespace formtest {

using invoicetest::kPrf;
inline const QString kOtherPrf = QStringLiteral("98.765.432/0001-98");
inline const QString kA = QStringLiteral("11.222.333/0001-81");
inline const QString kB = QStringLiteral("44.555.666/0001-72");

struct Form {
    QString taxpayer;
    int control;
    int invoiceNumber = 1;
    QString deadline = QStringLiteral("2024-01-15");
    QString printed = QStringLiteral("NAO");
    QString entity = QString();  // the support entity printed on it; the taxpayer when empty
    QString municipality = kPrf;
};

class FormDb : public invoicetest::InvoiceFolderDb {
protected:
    void SetUp() override {
        InvoiceFolderDb::SetUp();
        usePrinter(QStringLiteral("pdf:") + pdf());
    }
    QString pdf() const { return m_dir.filePath(QStringLiteral("forms.pdf")); }
    static void usePrinter(const QString& printer) {
        kzreport::PrinterSettings s;
        s.printer = printer;
        ASSERT_TRUE(kzreport::writePrinterSettings(QStringLiteral("KZPRN.INI"), s));
    }
    static void addMunicipality(int model = 1) {
        invoicetest::Municipality m;
        m.model = model;
        invoicetest::addMunicipality(m);
        kztest::exec(QStringLiteral("UPDATE admtrn01 SET prf_decreto = 'Autorização conforme Decreto nº 12/2010'"));
    }
    // A support entity; extra is a list of "column = value" settings in SQL.
    static void addEntity(const QString& code, const QString& name, const QString& extra = QString()) {
        kztest::exec(QStringLiteral("INSERT INTO cadtrn04kz (prf_cod, usrkz_cnpj, usrkz_rsocial, usrkz_ativo) "
                                    "VALUES ('%1', '%2', '%3', 'SIM')")
                         .arg(kPrf, code, name));
        if (!extra.isEmpty())
            kztest::exec(QStringLiteral("UPDATE cadtrn04kz SET %1 WHERE usrkz_cnpj = '%2'").arg(extra, code));
    }
    static void addForm(const Form& f) {
        kztest::exec(QStringLiteral("INSERT INTO frmtrn02 (prf_cod, usr_cnpj, cfc_ctr, tdf_cod, cfc_nf, cfc_dtl, cfc_imp, "
                                    "usrkz_cnpj) VALUES ('%1', '%2', %3, 1, %4, '%5', '%6', '%7')")
                         .arg(f.municipality, f.taxpayer)
                         .arg(f.control)
                         .arg(f.invoiceNumber)
                         .arg(f.deadline, f.printed, f.entity.isEmpty() ? f.taxpayer : f.entity));
    }
    // The forms' control numbers with that printed flag, in order, as "10 11".
    static QString controls(const QString& printed, const QString& municipality = kPrf) {
        return kztest::queryValue(QStringLiteral("SELECT string_agg(cfc_ctr::text, ' ' ORDER BY cfc_ctr) FROM frmtrn02 "
                                                 "WHERE cfc_imp = '%1' AND prf_cod = '%2'")
                                      .arg(printed, municipality));
    }
    static QString deadline(const QString& taxpayer, int control) {
        return kztest::queryValue(QStringLiteral("SELECT cfc_dtl FROM frmtrn02 WHERE usr_cnpj = '%1' AND cfc_ctr = %2")
                                      .arg(taxpayer)
                                      .arg(control));
    }
    // The text of each page of the PDF, as pdftotext lays it out.
    QStringList pdfPages() const {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
        p.waitForFinished(30000);
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }
};

}  // namespace formtest
