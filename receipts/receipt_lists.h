#pragma once
// Holds WKZ0122, WKZ0142, WKZ0152, WKZ0162 and WKZ0172.
// The selection lists of the receipt windows, one per receipt table: a taxpayer's receipts of
// one municipality, narrowed by "from" filters (every filter is a lower bound), sortable by any
// column. Each hands back the chosen receipt's number, or 0 when it is closed without a choice;
// called while it is shown, it returns at once and leaves the number as it was.
#include "runtime/frames/kz_listdesc.h"

#include <QString>
#include <cstdint>

// "Lista de Seleçao DECTRN08": number, fiscal document type, delivery date, first and last invoice.
struct WKZ0122 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den_num);
    static const kz::ListDesc& Desc();
};
// "Lista de Seleçao DECTRN10": number, reference year and month, delivery date, identity document.
struct WKZ0142 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den2_num);
    static const kz::ListDesc& Desc();
};
// "Lista de Seleçao DECTRN11": number and delivery date.
struct WKZ0152 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& ced_num);
    static const kz::ListDesc& Desc();
};
// The service takers' receipts of every month, by delivery date, with the taxpayer's name.
struct WKZ0162 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den3_num);
    static const kz::ListDesc& Desc();
};
// The receipts of returned forms, by delivery date, with the taxpayer's name.
struct WKZ0172 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int32_t& den4_num);
    static const kz::ListDesc& Desc();
};
