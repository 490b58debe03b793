#pragma once
// The procedures behind the login: the password encoding of the users' stored passwords, the
// user lookup and the master access code. Like every procedure, each is an object created for
// one call: the call operator is its one method.
#include "runtime/kz_stmt.h"

#include <QString>
#include <cstdint>

// Encodes a typed password, character by character, into the form in which the users' passwords
// are stored. Characters outside the alphabet (blanks, accented letters) are dropped; trailing
// blanks are not encoded.
class PP_CODIFICASENHA {
public:
    void operator()(QString& AV8Senha);
    // The two substitution alphabets: where a character stands, and what it becomes.
    static const QString& FromAlphabet();
    static const QString& ToAlphabet();
};

// Looks a user up by code and encoded password; gives the user's name and municipality.
class PADMPRC00CW {
public:
    PADMPRC00CW();
    void operator()(int32_t AV9Usrw_co, QString& AV10Usrw_n, QString AV11Usrw_s, QString& AV8Prf_cod,
                    QString& AV12Prf_no, int16_t& AV13Bfind);

private:
    kz::Stmt m_user;          // P00062
    kz::Stmt m_municipality;  // P00063
};

// The master access code, from the main program's settings (section "Access", key "MasterCode").
// An empty text when it is not set.
class PADMPRC00B {
public:
    void operator()(QString& AV8Passwor);
};

// Whether a typed password is the master access code (letter case and trailing blanks do not
// count). A master code that is not set matches nothing.
bool IsMasterAccessCode(const QString& typed, const QString& masterCode);
