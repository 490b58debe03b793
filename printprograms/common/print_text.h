#pragma once
// Holds PP_RETIRAACENTOS, PP_FILTRAALFANUMBERPLUS, PP_PADC_120, PP_PADC_100, PP_PADC_80 and PP_PADC_60.
// The texts the print programs send to a printer in its text mode: accents replaced, characters
// the printer's character set lacks dropped, lines centred in a fixed number of columns.
// Procedures of the usual shape: creating the object is the call (write the one-argument calls
// with braces: PP_PADC_120{line};).
#include "runtime/core/kz_procedure.h"

#include <QString>

// PP_RETIRAACENTOS: the acute, tilde, circumflex and cedilla letters of Portuguese (Á É Í Ó Ú
// á é í ó ú Ç ç Ã Õ Â Ô Ê ã õ â ô ê) replaced by their plain letters; every other character, a
// grave accent or a diaeresis included, stays.
class PP_RETIRAACENTOS : public kz::Procedure {
public:
    explicit PP_RETIRAACENTOS(QString& text);
};

// PP_FILTRAALFANUMBERPLUS: the first 254 characters of the text, accents replaced, keeping only
// the letters A-Z and a-z, the digits, the blank and ! @ # $ % & * ( ) _ + - = { } : ; < > ? , . /
// \ |. Blanks survive where they stand (leading, trailing, repeated), so a centred line stays
// centred; a grave accent comes out as a blank. The output may be the input's own variable.
class PP_FILTRAALFANUMBERPLUS : public kz::Procedure {
public:
    PP_FILTRAALFANUMBERPLUS(const QString& text, QString& filtered);
};

// The centring family: the text trimmed, cut to its first characters, and padded with blanks,
// one at a time, on the right first and then alternately left and right, so the right side gets
// the larger half. A "|" anywhere in the text comes out as a blank.
//   PP_PADC_120: cut at 119, 120 long     PP_PADC_80: cut at 79, 80 long
//   PP_PADC_100: cut at 99, 100 long      PP_PADC_60: cut at 60, 61 long
class PP_PADC_120 : public kz::Procedure {
public:
    explicit PP_PADC_120(QString& text);
};
class PP_PADC_100 : public kz::Procedure {
public:
    explicit PP_PADC_100(QString& text);
};
class PP_PADC_80 : public kz::Procedure {
public:
    explicit PP_PADC_80(QString& text);
};
class PP_PADC_60 : public kz::Procedure {
public:
    explicit PP_PADC_60(QString& text);
};

namespace kzprint {
// Centres the text as the family does: cut to cut characters, padded to length.
QString centred(const QString& text, int cut, int length);

// A printed line built piece by piece: the text so far is right-trimmed before each step appends,
// so an empty part leaves no blanks before the next separator ("Rua, - Centro").
class Line {
public:
    Line& add(const QString& a, const QString& b = QString());
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
}  // namespace kzprint
