#pragma once
// Rows for the tests of the item-based declarations: a municipality, a taxpayer with its
// activities and the service list, competence months, and helpers to read the items back.
#include "runtime/db/kz_db.h"
#include "tests/harness/kztest.h"

#include <QString>
#include <QStringList>

namespace itemtest {

inline const QString kPrf = QStringLiteral("12.345.678/0001-95");
inline const QString kBank = QStringLiteral("11.222.333/0001-81");

inline void addMunicipality() {
    kztest::exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom) VALUES ('%1', 'Prefeitura de Vale Verde')").arg(kPrf));
}
inline void addTaxpayer(const QString& code, const QString& name) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn04 (prf_cod, usr_cnpj, usr_rsocial) VALUES ('%1', '%2', '%3')")
                     .arg(kPrf, code, name));
}
// An activity of the service list (the rate in percent, as text: "2.5").
inline void addService(const QString& code, const QString& name, const QString& rate) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn12 (prf_cod, leg_cod, leg_nom, leg_aliq) VALUES ('%1', '%2', '%3', %4)")
                     .arg(kPrf, code, name, rate));
}
inline void addActivity(const QString& taxpayer, const QString& code) {
    kztest::exec(QStringLiteral("INSERT INTO cadtrn041 (prf_cod, usr_cnpj, leg_cod) VALUES ('%1', '%2', '%3')")
                     .arg(kPrf, taxpayer, code));
}
inline void addMonth(int year, int month, const QString& closed) {
    kztest::exec(QStringLiteral("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', %2, %3, '%4')")
                     .arg(kPrf)
                     .arg(year)
                     .arg(month)
                     .arg(closed));
}
// An item as stored ("1234.50" for amounts).
inline void addItem(const QString& taxpayer, int year, int month, int item, const QString& description,
                    const QString& value, int quantity, const QString& rate, int cnae = 0) {
    kztest::exec(QStringLiteral("INSERT INTO dectrn02a1 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, "
                                "spf_itemd, spf_itemv, spf_itemq, spf_itema, spf_cnae) VALUES ('%1', '%2', %3, %4, 1, "
                                "%5, '%6', %7, %8, %9, %10)")
                     .arg(kPrf, taxpayer)
                     .arg(year)
                     .arg(month)
                     .arg(item)
                     .arg(description, value)
                     .arg(quantity)
                     .arg(rate)
                     .arg(cnae));
}
// The items of declaration 1 as committed, one "item|description|value|quantity|rate|cnae" each,
// by item number: what another station sees.
inline QStringList storedItems(const QString& taxpayer, int year, int month) {
    QStringList rows;
    const int n = kztest::queryCount(QStringLiteral("SELECT count(*) FROM dectrn02a1 WHERE prf_cod = '%1' AND usr_cnpj "
                                                    "= '%2' AND cpt_ano = %3 AND cpt_mes = %4 AND spf_num = 1")
                                         .arg(kPrf, taxpayer)
                                         .arg(year)
                                         .arg(month));
    for (int i = 0; i < n; ++i)
        rows << kztest::queryValue(
            QStringLiteral("SELECT spf_item || '|' || spf_itemd || '|' || spf_itemv || '|' || spf_itemq || '|' || "
                           "spf_itema || '|' || spf_cnae FROM dectrn02a1 WHERE prf_cod = '%1' AND usr_cnpj = '%2' AND "
                           "cpt_ano = %3 AND cpt_mes = %4 AND spf_num = 1 ORDER BY spf_item OFFSET %5")
                .arg(kPrf, taxpayer)
                .arg(year)
                .arg(month)
                .arg(i));
    return rows;
}

// Each test starts from empty tables and ends with the program's connection closed.
class ItemDb : public kztest::DbTest {
protected:
    void SetUp() override {
        kztest::DbTest::SetUp();
        addMunicipality();
    }
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
};

}  // namespace itemtest
