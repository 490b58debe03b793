#pragma once
// Holds RDECRPT10, RDECRPT14, RDECRPT16, RDECRPT21 and RDECRPT22.
// The one-page receipt of a delivery: one report in five configurations, one per receipt table.
// A receipt shows the municipality, the title of its kind, the taxpayer's register data, the
// receipt's own data where its kind has any (the invoice range, the reference month or the
// description of the documents), the declaration sentence, the place and the date in words, and a
// line for the declarant's signature; no page header or footer. It prints the stored receipt of
// the key it is given: a key without a receipt (one just deleted, one not saved yet) gives an
// empty document. The date is the day of printing.
//
// Each report is called like a procedure: RDECRPT10(prf_cod, usr_cnpj, den_num); draws the
// receipt in the report preview.
#include <QString>
#include <cstdint>

// Declaration of an invoice issuer (DECTRN08): the invoices of a numbered range.
struct RDECRPT10 {
    RDECRPT10(const QString& prf_cod, const QString& usr_cnpj, int32_t den_num);
};
// Declaration of a financial institution (DECTRN10), with its reference month.
struct RDECRPT14 {
    RDECRPT14(const QString& prf_cod, const QString& usr_cnpj, int32_t den2_num);
};
// Documents handed in (DECTRN11), with their description.
struct RDECRPT16 {
    RDECRPT16(const QString& prf_cod, const QString& usr_cnpj, int32_t ced_num);
};
// A service taker's invoices of a reference month (DECTRN12).
struct RDECRPT21 {
    RDECRPT21(const QString& prf_cod, const QString& usr_cnpj, int32_t den3_num);
};
// Expired forms returned unused (DECTRN13).
struct RDECRPT22 {
    RDECRPT22(const QString& prf_cod, const QString& usr_cnpj, int32_t den4_num);
};
