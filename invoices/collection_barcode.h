#pragma once
// Holds PRECPRC04, PDIGITO1043, PDIGITO10 and PGERACODIGOBARRA.
// The collection bar code of a payment document: 44 digits in the banks' layout for collections
// of public bodies, printed as a typeable line of four blocks and as bars.
//
//   1     "8"  product: collection          16-19  the municipality's agreement code
//   2     "1"  segment: municipalities      20-27  due date, yyyymmdd
//   3     "7"  value identifier (modulo 10)  28-37  document number
//   4     general check digit               38-44  the municipality's bar-code identifier
//   5-15  amount to pay in centavos
//
// No field is cut to its width: a longer field makes a longer code, which the bank refuses,
// rather than a code of 44 digits that collects a different amount.
#include "runtime/core/kz_date.h"
#include "runtime/core/kz_money.h"
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// PRECPRC04: the bar-code digits of one document, from the municipality's agreement code and
// identifier (ADMTRN01; "0000" and 0 when the municipality has no record). The date of issue and
// the number are not used; callers pass the date of issue and 0.
class PRECPRC04 : public kz::Procedure {
public:
    PRECPRC04(const QString& municipality, const QString& documentNumber, const kz::Date& dueDate, kz::Money amount,
              QString& barCode, const kz::Date& issueDate, int16_t number);

private:
    kz::Stmt m_settings;  // P03822
};

// PDIGITO1043: the general check digit of a code, over its first 43 positions.
class PDIGITO1043 : public kz::Procedure {
public:
    PDIGITO1043(const QString& code, QString& checkDigit);
};

// PDIGITO10: the check digit of one typeable block, over its first 11 positions.
class PDIGITO10 : public kz::Procedure {
public:
    PDIGITO10(const QString& block, QString& checkDigit);
};

// PGERACODIGOBARRA: the text the reports' bar-code font draws as Interleaved 2 of 5 bars: "!",
// one character per pair of digits, the double quote. An odd last digit is dropped; a pair that
// is not two digits draws nothing.
class PGERACODIGOBARRA : public kz::Procedure {
public:
    PGERACODIGOBARRA(const QString& digits, QString& fontText);
};

namespace collection {

// The modulo-10 check digit over positions 1 to positions of the text: weights 2 and 1 from the
// left, a product above 9 counted as the sum of its digits, a character that is no digit and a
// position past the end counted as 0.
QString modulo10(const QString& text, int positions);

// The 44 digits (or more, when a field is longer than its width) from their fields.
QString buildCode(kz::Money amount, const QString& agreementCode, const kz::Date& dueDate,
                  const QString& documentNumber, int32_t identifier);

// The four blocks of the typeable line: positions 1, 12, 23 and 34, eleven characters each
// (right-trimmed), each followed by "-" and its check digit. A short code gives short or empty
// blocks, each still with its check digit.
QStringList typeableBlocks(const QString& code);

}  // namespace collection
