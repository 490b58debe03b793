#include "menu/login_procs.h"

#include "menu/menu_proc.h"
#include "platform/ini/ini_file.h"
#include "runtime/core/kz_stdfu_mod.h"

namespace {
// The stored passwords of the users are made with these two alphabets; other systems that write
// users use the same pair, so they never change.
const QString kFrom = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&*+-./:;=?@");
const QString kTo = QStringLiteral("WJ@j#-RzoqK8nbm$NXT1ieAZVQEg4clwUIx.+FMOpHr69/s%t:GSYPDuf03&;vaB=!7k*?d2hLCy5");
}  // namespace

const QString& PP_CODIFICASENHA::FromAlphabet() { return kFrom; }
const QString& PP_CODIFICASENHA::ToAlphabet() { return kTo; }

PP_CODIFICASENHA::PP_CODIFICASENHA(QString& AV8Senha) {
    kz_Init_all();
    // The count comes from the trimmed password, the characters from the untrimmed one: leading
    // blanks take the places of the last characters.
    const qsizetype n = AV8Senha.trimmed().size();
    QString result;
    result.reserve(n);
    for (qsizetype i = 0; i < n && i < AV8Senha.size(); ++i) {
        const qsizetype p = kFrom.indexOf(AV8Senha.at(i), 0, Qt::CaseSensitive);
        if (p >= 0) result += kTo.at(p);
    }
    AV8Senha = result;
    EndCall();
}

PADMPRC00CW::PADMPRC00CW(int32_t AV9Usrw_co, QString& AV10Usrw_n, const QString& AV11Usrw_s, QString& AV8Prf_cod,
                         QString& AV12Prf_no, int16_t& AV13Bfind)
    : m_user(QStringLiteral("PADMPRC00CW"), QStringLiteral("P00062")),
      m_municipality(QStringLiteral("PADMPRC00CW"), QStringLiteral("P00063")) {
    kz_Init_all();
    AV10Usrw_n.clear();
    AV8Prf_cod.clear();
    AV12Prf_no.clear();
    AV13Bfind = 0;
    QString encoded = AV11Usrw_s;
    PP_CODIFICASENHA{encoded};

    m_user.declare(false, [] {
        return QStringLiteral(" SELECT usrw_snh, usrw_prf, usrw_nom, usrw_cod FROM WEBUSR WHERE usrw_cod = ? AND "
                              "usrw_snh = ?  ORDER BY usrw_cod ");
    });
    m_user.setLong(1, AV9Usrw_co).setText(2, encoded.left(40));
    if (m_user.fetchFirst() == 0) {
        AV8Prf_cod = m_user.trimmed(2, 20);
        AV10Usrw_n = m_user.trimmed(3, 60);
        AV13Bfind = 1;
    }
    m_user.release();

    if (AV13Bfind == 1) {
        m_municipality.declare(false, [] {
            return QStringLiteral(" SELECT prf_nom, prf_cod FROM ADMTRN01 WHERE prf_cod = ?  ORDER BY prf_cod ");
        });
        m_municipality.setText(1, AV8Prf_cod.left(20));
        if (m_municipality.fetchFirst() == 0) AV12Prf_no = m_municipality.trimmed(1, 60);
        m_municipality.release();
    }
    EndCall();
}

PADMPRC00B::PADMPRC00B(QString& AV8Passwor) {
    kz_Init_all();
    // A built-in code would be the same for every installation: it is a setting of each one.
    AV8Passwor = kzplat::readIniString(kz_stdfu_mod::ProgramIniFile(), QStringLiteral("Access"),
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
