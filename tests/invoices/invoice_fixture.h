#pragma once
// Rows for the tests of the stand-alone invoices' printing and payment documents: a municipality
// with its payment-document settings, taxpayers with their addresses, invoices. The fixture
// closes the program's connection after each test, so the next one can empty the tables.
#include "runtime/app/kz_crypt.h"
#include "runtime/db/kz_db.h"
#include "tests/harness/kztest.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace invoicetest {

inline const QString kPrf = QStringLiteral("12.345.678/0001-95");
inline const QString kTaxpayer = QStringLiteral("11.222.333/0001-81");

struct Municipality {
    QString code = kPrf;
    QString name = QStringLiteral("Prefeitura Municipal de Vale Verde");
    int model = 1;
    QString agreement = QStringLiteral("0123");
    int identifier = 45;
    int dueDay = 20;
    QString counter = QStringLiteral("122");
    QString fee = QStringLiteral("0");
};

inline void addMunicipality(const Municipality& m = {}) {
    kztest::exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_nfmodelo, prf_convenio, prf_idbarra, prf_ddv, "
                                "prf_guia, prf_txe) VALUES ('%1', '%2', %3, '%4', %5, %6, %7, %8)")
                     .arg(m.code, m.name)
                     .arg(m.model)
                     .arg(m.agreement)
                     .arg(m.identifier)
                     .arg(m.dueDay)
                     .arg(m.counter, m.fee));
}

inline void addCity(int code, const QString& name, const QString& state) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn10 (cid_cod, cid_nom, cid_uf) VALUES (%1, '%2', '%3')")
                     .arg(code)
                     .arg(name, state));
}

inline void addPostalCode(int code, int city) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn01 (cep_cod, cid_cod) VALUES (%1, %2)").arg(code).arg(city));
}

// A taxpayer; extra is a list of "column = value" settings in SQL.
inline void addTaxpayer(const QString& code, const QString& name, const QString& extra = QString()) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', '%3')")
                     .arg(kPrf, code, name));
    if (!extra.isEmpty())
        kztest::exec(QStringLiteral("UPDATE cadtrn04 SET %1 WHERE prf_cod = '%2' AND usr_cnpj = '%3'").arg(extra, kPrf, code));
}

class InvoiceDb : public kztest::DbTest {
protected:
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
};

// The value-store keys of the tests; the print programs the tests start get them in their INI.
inline const QString kStoreKey = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
inline const QString kClassKey = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");

// With a private working folder, where the value store and the printer settings lie.
class InvoiceFolderDb : public InvoiceDb {
protected:
    void SetUp() override {
        InvoiceDb::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        KZCryptS::SetKeys(kStoreKey, kClassKey);
    }
    void TearDown() override {
        QDir::setCurrent(m_saved);
        KZCryptS::ClearKeys();
        InvoiceDb::TearDown();
    }
    QTemporaryDir m_dir;
    QString m_saved;
};

}  // namespace invoicetest
