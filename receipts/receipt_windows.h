#pragma once
// Holds TDECTRN08, TDECTRN10, TDECTRN11, TDECTRN12 and TDECTRN13.
// The receipt windows: one record window in five configurations, each issuing the numbered
// receipts of one kind of delivery to a taxpayer and keeping them in its own table. Each window
// is opened beside the others for one municipality and one taxpayer (TDECTRN12 also for one
// reference month) and works on that taxpayer's receipts only:
//  - the "Novo" picture draws the next number from the municipality's one counter (PDECPRC21);
//  - typing a number reads that receipt (mode "UPD", its fields locked unless the access level is
//    "ADM") or starts a new one (mode "INS", dated today);
//  - "Confirmar" checks the kind's rules, saves, commits and offers to print the receipt;
//    "Eliminar" deletes after a question; "Relatório" prints the stored receipt at once;
//  - "Selecionar" and the navigation buttons move among the taxpayer's receipts in number order.
// A taxpayer code that is not registered goes through PADMPRC08 (which may let the user choose
// another) at the start and after each save.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

// "Declaração/Comprovante de Entrega de Declaração (Emitente de NF)": the declaration of an
// invoice issuer, with the fiscal document type and the invoice range it covers.
struct TDECTRN08 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso);
    static const kz::RecordDesc& Desc();
};
// "Declaração/Comprovante de Entrega de Declaração (Não Emitente de NF)": a declaration with its
// reference year and month (the competence panel opens it for financial institutions).
struct TDECTRN10 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso);
    static const kz::RecordDesc& Desc();
};
// "Declaração/Comprovante de Entrega de Documentos": documents handed in, described in free text.
struct TDECTRN11 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso);
    static const kz::RecordDesc& Desc();
};
// "Declaração/Comprovante de Entrega de Declaração (Tomadores)": a service taker's invoices of
// the window's reference month, which every receipt it reads, writes or moves to belongs to.
struct TDECTRN12 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t den3_ano, int16_t den3_mes,
                            const QString& acesso);
    static const kz::RecordDesc& Desc();
};
// "Declaração/Comprovante de Devolução de Formulários Vencidos": expired forms returned unused.
struct TDECTRN13 {
    static int16_t KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, const QString& acesso);
    static const kz::RecordDesc& Desc();
};
