#pragma once
// Rows of the administration tables for the main menu's tests, and a fixture that leaves the
// program's connection closed after each test (so the next test can empty the tables).
#include "menu/login_procs.h"
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_db.h"
#include "tests/harness/kztest.h"
#include "tests/harness/panels.h"

#include <QFile>

namespace menutest {

inline const QString kPrf = QStringLiteral("12.345.678/0001-95");
inline const QString kPrf2 = QStringLiteral("98.765.432/0001-98");

// The encoded form of a password, as the users' rows store it.
inline QString encoded(const QString& password) {
    QString s = password;
    PP_CODIFICASENHA{s};
    return s;
}

inline void addMunicipality(const QString& code, const QString& name, const QString& password, int model) {
    kztest::exec(QStringLiteral("INSERT INTO admtrn01 (prf_cod, prf_nom, prf_snh, prf_nfmodelo) VALUES ('%1', '%2', '%3', %4)")
                     .arg(code, name, password)
                     .arg(model));
}

inline void addUser(int code, const QString& password, const QString& prf, const QString& name) {
    kztest::exec(QStringLiteral("INSERT INTO webusr (usrw_cod, usrw_snh, usrw_prf, usrw_nom) VALUES (%1, '%2', '%3', '%4')")
                     .arg(code)
                     .arg(encoded(password), prf, name));
}

inline void addMonth(const QString& prf, int year, int month, const QString& closed) {
    kztest::exec(QStringLiteral("INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('%1', %2, %3, %4)")
                     .arg(prf)
                     .arg(year)
                     .arg(month)
                     .arg(closed.isNull() ? QStringLiteral("NULL") : "'" + closed + "'"));
}

// The master access code in the program's settings ("" for none).
inline void setMasterCode(const QString& code) {
    kzplat::writeIniString(kz_stdfu_mod::ProgramIniFile(), QStringLiteral("Access"), QStringLiteral("MasterCode"), code);
}

// The cipher keys in the program's settings, as the run command writes them.
inline void setCipherKeys(const QString& valueStoreKey, const QString& classKey) {
    const QString ini = kz_stdfu_mod::ProgramIniFile();
    kzplat::writeIniString(ini, QStringLiteral("KZCrypt"), QStringLiteral("ValueStoreKey"), valueStoreKey);
    kzplat::writeIniString(ini, QStringLiteral("KZCrypt"), QStringLiteral("ClassKey"), classKey);
}

class MenuDb : public kztest::DbTest {
protected:
    void TearDown() override { kzdatadc_mod::EndDatabaseLibrary(); }
};

}  // namespace menutest
