#pragma once
// The selection lists of the declarations of contracted services: the documents one contractor
// declared for one competence month, narrowed by provider, document type and number, read a page
// at a time. They hand back the chosen document's key (provider, type, number), or an empty
// provider, 0 and an empty number when closed without a choice.
//   WKZ00X4  the declarations of tax substitutes (DECTRN03)
//   WKZ0184  the declarations of other contractors (DECTRN14)
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <cstdint>

namespace declarations::descriptions {
const kz::ListDesc& wkz00x4();
const kz::ListDesc& wkz0184();
}  // namespace declarations::descriptions

namespace declarations {

int16_t DisplayDeclaredDocuments(const kz::ListDesc& desc, const QString& prf_cod, const QString& out_cnpj,
                                 int16_t cpt_ano, int16_t cpt_mes, QString& usr_cnpj, int16_t& tdf_cod,
                                 QString& number);

// KZObjDsp(municipality, contractor, year, month, provider, type, number): the last three by
// reference, written once the list has closed (untouched when it is shown already).
template <const kz::ListDesc& (*DescOf)()>
struct DeclaredDocumentList {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            QString& usr_cnpj, int16_t& tdf_cod, QString& number) {
        return DisplayDeclaredDocuments(DescOf(), prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, number);
    }
    static const kz::ListDesc& Desc() { return DescOf(); }
};

}  // namespace declarations

using WKZ00X4 = declarations::DeclaredDocumentList<&declarations::descriptions::wkz00x4>;
using WKZ0184 = declarations::DeclaredDocumentList<&declarations::descriptions::wkz0184>;
