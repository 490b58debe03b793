#pragma once
// The display entries of the searches and selection lists: each window is its ListDesc and one
// of these entries, named as the system names it (WKZ00D1::KZObjDsp(prf_cod, usr_cnpj)).
//
// Every entry shows its list modally and, once it has closed, writes the result into the
// caller's variable: the chosen line's key, or the empty value (or the caller's own, where the
// list keeps it). Called while the list is shown, it returns at once and writes nothing.
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <cstdint>

namespace kz {
class ListWindow;
}

namespace searches {

int16_t DisplayTextKey(const kz::ListDesc& desc, const QString& prf_cod, QString& key);
int16_t DisplayCode(const kz::ListDesc& desc, const QVariantList& inputs, int32_t& key);

// A list of a municipality's table with a text key: KZObjDsp(municipality code, key).
template <const kz::ListDesc& (*DescOf)()>
struct TextKeyList {
    static int16_t KZObjDsp(const QString& prf_cod, QString& key) { return DisplayTextKey(DescOf(), prf_cod, key); }
    static const kz::ListDesc& Desc() { return DescOf(); }
};

// A list of a municipality's table with a numeric key: KZObjDsp(municipality code, key).
template <const kz::ListDesc& (*DescOf)()>
struct CodeList {
    static int16_t KZObjDsp(const QString& prf_cod, int32_t& key) { return DisplayCode(DescOf(), {prf_cod}, key); }
    static const kz::ListDesc& Desc() { return DescOf(); }
};

// A list of one taxpayer's rows with a numeric key: KZObjDsp(municipality code, taxpayer code, key).
template <const kz::ListDesc& (*DescOf)()>
struct TaxpayerCodeList {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& key) {
        return DisplayCode(DescOf(), {prf_cod, usr_cnpj}, key);
    }
    static const kz::ListDesc& Desc() { return DescOf(); }
};

// A list of a table of all municipalities with a numeric key: KZObjDsp(key).
template <const kz::ListDesc& (*DescOf)()>
struct CommonCodeList {
    static int16_t KZObjDsp(int32_t& key) { return DisplayCode(DescOf(), {}, key); }
    static const kz::ListDesc& Desc() { return DescOf(); }
};

// "Cadastrar": opens a register beside the list (by name; "Não disponível" when it is not
// there) with the list busy meanwhile. The list keeps its lines: a row added in the register
// shows after the next reload. The current line is read before and written back after.
void OpenRegister(kz::ListWindow& list, const QString& registerName, const QString& access);

}  // namespace searches
