#pragma once
// The searches of the documents typed into a month declaration, opened by the declaration
// windows' "Notas Digitadas" / "NF.Digitadas" buttons. Each lists at once every document of the
// caller's taxpayer and competence, which it shows locked above the grid, with the month's
// totals below it.
//
//   WDECWKP09   invoices of services rendered (DECTRN02), value total, "Imprimir" (RDECRPT35);
//               for looking over: choosing a line only closes it
//   WDECWKP11   conjugated invoices (DECTRN09), every line with the taxpayer's own name; "Renovar"
//   WDECWKP09A  documents of services contracted by a tax substitute (DECTRN03), ISS and value
//               totals, "Imprimir" (RDECRPT36); hands back the chosen document's key
//   WDECWKP09B  documents of services contracted by another taker (DECTRN14), value total,
//               "Renovar"; hands back the chosen document's key
//
// They are reached by name too: declarations/typed_search_targets.h.
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <cstdint>

namespace declarations::descriptions {
const kz::ListDesc& wdecwkp09();
const kz::ListDesc& wdecwkp11();
const kz::ListDesc& wdecwkp09a();
const kz::ListDesc& wdecwkp09b();
}  // namespace declarations::descriptions

namespace declarations {

int16_t DisplayTypedInvoices(const kz::ListDesc& desc, const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano,
                             int16_t cpt_mes);
int16_t DisplayTypedDocuments(const kz::ListDesc& desc, const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano,
                              int16_t cpt_mes, QString& usr_cnpj, int16_t& tdf_cod, QString& number);

// A taxpayer's month of invoices to look over: KZObjDsp(municipality, taxpayer, year, month).
template <const kz::ListDesc& (*DescOf)()>
struct TypedInvoiceList {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes) {
        return DisplayTypedInvoices(DescOf(), prf_cod, usr_cnpj, cpt_ano, cpt_mes);
    }
    static const kz::ListDesc& Desc() { return DescOf(); }
};

// A taker's month of documents: KZObjDsp(municipality, taker, year, month, then by reference the
// chosen document's provider, type and number: "", 0, "" when the list closed without a choice).
template <const kz::ListDesc& (*DescOf)()>
struct TypedDocumentList {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            QString& usr_cnpj, int16_t& tdf_cod, QString& number) {
        return DisplayTypedDocuments(DescOf(), prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, number);
    }
    static const kz::ListDesc& Desc() { return DescOf(); }
};

}  // namespace declarations

using WDECWKP09 = declarations::TypedInvoiceList<&declarations::descriptions::wdecwkp09>;
using WDECWKP11 = declarations::TypedInvoiceList<&declarations::descriptions::wdecwkp11>;
using WDECWKP09A = declarations::TypedDocumentList<&declarations::descriptions::wdecwkp09a>;
using WDECWKP09B = declarations::TypedDocumentList<&declarations::descriptions::wdecwkp09b>;
