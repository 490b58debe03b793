// Holds PP_CODIFICASENHA, PADMPRC00CW and PADMPRC00B.
#include "menu/login_procs.h"

#include "menu/menu_proc.h"
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"

namespace {
// The stored passwords of the users are made with these two alphabets; other systems that write
// users use the same pair, so they never change.
const QString kFrom = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&*+-./:;=?@");
const QString kTo = QStringLiteral("WJ@j#-RzoqK8nbm$NXT1ieAZVQEg4clwUIx.+FMOpHr69/s%t:GSYPDuf03&;vaB=!7k*?d2hLCy5");

// The length of the password without its leading and trailing blanks. Only the blank (U+0020)
// is trimmed: a tab or a no-break space is a typed character like any other, and as it is no
// character of a password it makes the password refused, never quietly cut off.
qsizetype lengthWithoutBlanks(const QString& password) {
    qsizetype first = 0, last = password.size();
    while (first < last && password.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && password.at(last - 1) == QLatin1Char(' ')) --last;
    return last - first;
}
}  // namespace

const QString& PP_CODIFICASENHA::FromAlphabet() { return kFrom; }
const QString& PP_CODIFICASENHA::ToAlphabet() { return kTo; }

bool PP_CODIFICASENHA::EncodesWhole(const QString& password) {
    const qsizetype n = lengthWithoutBlanks(password);
    for (qsizetype i = 0; i < n && i < password.size(); ++i)
        if (!kFrom.contains(password.at(i), Qt::CaseSensitive)) return false;
    return true;
}

PP_CODIFICASENHA::PP_CODIFICASENHA(QString& password) {
    kz_Init_all();
    // The count comes from the trimmed password, the characters from the untrimmed one: leading
    // blanks take the places of the last characters.
    const qsizetype n = lengthWithoutBlanks(password);
    QString result;
    result.reserve(n);
    for (qsizetype i = 0; i < n && i < password.size(); ++i) {
        const qsizetype p = kFrom.indexOf(password.at(i), 0, Qt::CaseSensitive);
        if (p >= 0) result += kTo.at(p);
    }
    password = result;
    EndCall();
}

PADMPRC00CW::PADMPRC00CW(int32_t userCode, QString& userName, const QString& password, QString& municipalityCode,
                         QString& municipalityName, int16_t& found)
    : m_user(QStringLiteral("PADMPRC00CW"), QStringLiteral("P00062")),
      m_municipality(QStringLiteral("PADMPRC00CW"), QStringLiteral("P00063")) {
    kz_Init_all();
    userName.clear();
    municipalityCode.clear();
    municipalityName.clear();
    found = 0;
    if (!PP_CODIFICASENHA::EncodesWhole(password)) {
        EndCall();
        return;
    }
    QString encoded = password;
    PP_CODIFICASENHA{encoded};

    m_user.declare(false, [] {
        return QStringLiteral(" SELECT usrw_snh, usrw_prf, usrw_nom, usrw_cod FROM WEBUSR WHERE usrw_cod = ? AND "
                              "usrw_snh = ?  ORDER BY usrw_cod ");
    });
    m_user.setLong(1, userCode).setText(2, encoded.left(40));
    if (m_user.fetchFirst() == 0) {
        municipalityCode = m_user.trimmed(2, 20);
        userName = m_user.trimmed(3, 60);
        found = 1;
    }
    m_user.release();

    if (found == 1) {
        m_municipality.declare(false, [] {
            return QStringLiteral(" SELECT prf_nom, prf_cod FROM ADMTRN01 WHERE prf_cod = ?  ORDER BY prf_cod ");
        });
        m_municipality.setText(1, municipalityCode.left(20));
        if (m_municipality.fetchFirst() == 0) municipalityName = m_municipality.trimmed(1, 60);
        m_municipality.release();
    }
    EndCall();
}

PADMPRC00B::PADMPRC00B(QString& masterCode) {
    kz_Init_all();
    // A built-in code would be the same for every installation: it is a setting of each one.
    masterCode = kzplat::readIniString(kz_stdfu_mod::ProgramIniFile(), QStringLiteral("Access"),
                                       QStringLiteral("MasterCode"), QString())
                     .trimmed();
    EndCall();
}

bool IsMasterAccessCode(const QString& typed, const QString& masterCode) {
    const QString master = menuproc::RTrim(masterCode.toUpper());
    // Without a configured code an empty password would otherwise open any municipality.
    if (master.isEmpty()) return false;
    return menuproc::RTrim(typed.toUpper()) == master;
}
