#pragma once
// Shared procedures that turn numbers and dates into the texts documents, bar codes and reports
// need, and strip a text down to letters and digits.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"
#include "runtime/core/kz_procedure.h"

#include <QString>
#include <concepts>
#include <cstdint>

// The number as digits with "0" in front up to length: rounded to units, a "-" in front of a
// negative number's digits, only its last ten digits when it has more; a longer text is
// returned whole. 25 with 6 gives "000025", -5 with 4 gives "00-5".
class PP_STRZERO : public kz::Procedure {
public:
    PP_STRZERO(kz::Money number, int16_t length, QString& text);
    PP_STRZERO(int64_t number, int16_t length, QString& text);
    template <std::integral T>
    PP_STRZERO(T number, int16_t length, QString& text) : PP_STRZERO(static_cast<int64_t>(number), length, text) {}
    // A double has no place here: amounts are Money.
    PP_STRZERO(double, int16_t, QString&) = delete;

private:
    void kz_Init_all();
    void run(const QString& digits, int16_t length, QString& text);
};

// The date in one of eight layouts of DD, MM, YY and YYYY: 1 DDMMYY, 2 DDMMYYYY, 3 DD/MM/YY,
// 4 DD/MM/YYYY, 5 YYMMDD, 6 YYYYMMDD, 7 YY/MM/DD, 8 YYYY/MM/DD. The empty date gives ""; any other
// layout leaves text as it was.
class PP_DTOC : public kz::Procedure {
public:
    PP_DTOC(const kz::Date& date, QString& text, int16_t layout);

private:
    void kz_Init_all();
};

// The date in Portuguese words, "5 de Janeiro de 2005"; with weekday 1 the weekday's name and
// "," in front ("Quarta feira, 5 de Janeiro de 2005").
class PP_DATAEXTENSO : public kz::Procedure {
public:
    PP_DATAEXTENSO(const kz::Date& date, QString& text, int16_t weekday);

private:
    void kz_Init_all();
};

// The capital letters A-Z and the digits of the first 100 characters of the text.
class PP_FILTRAALFANUMBER : public kz::Procedure {
public:
    PP_FILTRAALFANUMBER(const QString& text, QString& filtered);

private:
    void kz_Init_all();
};
