#pragma once
// The check and the mask of the Brazilian company (CNPJ, 14 digits) and personal (CPF, 11 digits)
// numbers. Both take the text as typed, masked or not: it is first stripped to its capital
// letters and digits.
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <cstdint>

// invalid: 0 valid, 1 invalid. kind: "CPF" for 11 characters, "CNPJ" for 14, "" for any other
// length. The text "0" (blanks around it allowed) is valid and leaves kind as it was. The check
// digits of a code of digits are tested by the number's significant digits: up to 9 as a CPF; 10
// or 11 as a CNPJ and, failing that, as a CPF; 12 or more as a CNPJ only. A code with capital
// letters is a CNPJ of 14 characters, letters in its first twelve places only, each character
// valued at its code less that of "0", or it is invalid (a CPF has digits only); lower-case letters
// are dropped with the punctuation.
class PP_CNPJCPF : public kz::Procedure {
public:
    PP_CNPJCPF(const QString& number, int16_t& invalid, QString& kind);

private:
    void kz_Init_all();
};

// 14 characters as 99.999.999/9999-99; any other length as 999.999.999-99, the separators
// written even where characters are missing, characters beyond the eleventh dropped.
class PP_MASKCNPJCPF : public kz::Procedure {
public:
    PP_MASKCNPJCPF(const QString& text, QString& masked);

private:
    void kz_Init_all();
};
