#pragma once
// Holds PP_CODIFICASENHA, PADMPRC00CW and PADMPRC00B.
// The procedures behind the login: the password encoding of the users' stored passwords, the
// user lookup and the master access code. Each is a procedure object: creating it is the call
// (write the one-argument calls with braces: PP_CODIFICASENHA{password};).
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <cstdint>

// Encodes a typed password, character by character, into the form in which the users' passwords
// are stored. Characters outside the alphabet (blanks, accented letters) are dropped; trailing
// blanks are not encoded.
class PP_CODIFICASENHA : public kz::Procedure {
public:
    explicit PP_CODIFICASENHA(QString& password);
    // The two substitution alphabets: where a character stands, and what it becomes.
    static const QString& FromAlphabet();
    static const QString& ToAlphabet();
    // Whether every character the encoding takes from a typed password (as many as the trimmed
    // password has, from the start of the untrimmed one) is in the alphabet, so that nothing
    // typed is dropped.
    static bool EncodesWhole(const QString& password);
};

// Looks a user up by code and encoded password; gives the user's name and municipality, and
// found 1 (else 0 and three empty texts). A user whose municipality has no record gets an empty
// municipality name. A password with a character the encoding would drop finds no one: stored
// passwords hold characters of the alphabet only, and "q u o r v i a" is not "quorvia".
class PADMPRC00CW : public kz::Procedure {
public:
    PADMPRC00CW(int32_t userCode, QString& userName, const QString& password, QString& municipalityCode,
                QString& municipalityName, int16_t& found);

private:
    kz::Stmt m_user;          // P00062
    kz::Stmt m_municipality;  // P00063
};

// The master access code, from the main program's settings (section "Access", key "MasterCode").
// An empty text when it is not set.
class PADMPRC00B : public kz::Procedure {
public:
    explicit PADMPRC00B(QString& masterCode);
};

// Whether a typed password is the master access code (letter case and trailing blanks do not
// count). A master code that is not set matches nothing.
bool IsMasterAccessCode(const QString& typed, const QString& masterCode);
