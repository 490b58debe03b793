#pragma once
// Documents typed into month declarations, for the searches and the consistency reports: one
// provider's invoices and conjugated invoices, one substitute's and one other taker's documents
// of services contracted, all in 03/2010, beside rows of other months, taxpayers and
// municipalities that must never show.
#include "tests/searches/search_fixture.h"

namespace typedtest {

using searchtest::insert;
using searchtest::kPrf;
using searchtest::kPrf2;
using searchtest::q;

inline const QString kProvider = QStringLiteral("11.111.111/0001-11");
inline const QString kTaker = QStringLiteral("22.222.222/0001-22");
inline const QString kUnregistered = QStringLiteral("99.999.999/0001-99");
inline const QString kSubstitute = QStringLiteral("33.333.333/0001-33");
inline const QString kOtherProvider = QStringLiteral("44.444.444/0001-44");

struct Invoice {
    QString prf;
    QString usr;
    int year, month, ctr, day;
    QString value;
    QString taker;
    QString issued = "0001-01-01", declared = "0001-01-01";
};
inline void invoice(const Invoice& i) {
    insert("dectrn02", {"prf_cod", q(i.prf), "usr_cnpj", q(i.usr), "cpt_ano", QString::number(i.year), "cpt_mes",
                        QString::number(i.month), "cfc_ctr", QString::number(i.ctr), "spu_dia", QString::number(i.day),
                        "spu_val", i.value, "out_cnpj", q(i.taker), "spu_dte", q(i.issued), "spu_dat", q(i.declared)});
}
inline void conjugated(const QString& prf, const QString& usr, int year, int month, int ctr, int day, const QString& value) {
    insert("dectrn09", {"prf_cod", q(prf), "usr_cnpj", q(usr), "cpt_ano", QString::number(year), "cpt_mes", QString::number(month),
                        "cfc1_ctr", QString::number(ctr), "spu1_dia", QString::number(day), "spu1_val", value});
}

struct Document {
    QString table;  // dectrn03 (a substitute's) or dectrn14
    QString prf, taker;
    int year, month;
    QString provider;
    int type;
    QString number;
    int day;
    QString value, iss = "0";
    QString issued = "0001-01-01", declared = "0001-01-01";
};
inline void document(const Document& d) {
    const QString p = d.table == "dectrn03" ? "scu_" : "scu1_";
    QStringList row{"prf_cod", q(d.prf), "out_cnpj", q(d.taker), "cpt_ano", QString::number(d.year), "cpt_mes",
                    QString::number(d.month), "usr_cnpj", q(d.provider), "tdf_cod", QString::number(d.type), p + "num",
                    q(d.number), p + "dia", QString::number(d.day), p + "val", d.value, p + "iss", d.iss, p + "dte",
                    q(d.issued), p + "dat", q(d.declared)};
    insert(d.table, row);
}

// The registers the lines take their names from, and the month's documents.
inline void seedTypedDocuments() {
    insert("admtrn01", {"prf_cod", q(kPrf), "prf_nom", q("VALE VERDE")});
    insert("cadtrn04", {"prf_cod", q(kPrf), "usr_cnpj", q(kProvider), "usr_rsocial", q("alfa serviços ltda")});
    insert("cadtrn04", {"prf_cod", q(kPrf2), "usr_cnpj", q(kOtherProvider), "usr_rsocial", q("DE OUTRA PREFEITURA")});
    insert("cadtrn05", {"prf_cod", q(kPrf), "out_cnpj", q(kTaker), "out_rsocial", q("beta tomadora")});
    insert("cadtrn05", {"prf_cod", q(kPrf), "out_cnpj", q(kSubstitute), "out_rsocial", q("gama substituta s/a")});

    // Invoices of services rendered: a registered taker and a form row (15), neither (3), a
    // value above a million (120).
    invoice({kPrf, kProvider, 2010, 3, 15, 5, "100.00", kTaker, "2010-03-01", "2010-03-20"});
    invoice({kPrf, kProvider, 2010, 3, 3, 12, "250.50", kUnregistered, "2010-02-27", "2010-03-21"});
    invoice({kPrf, kProvider, 2010, 3, 120, 28, "1234567.89", kTaker});
    insert("frmtrn02", {"prf_cod", q(kPrf), "usr_cnpj", q(kProvider), "cfc_ctr", "15", "cfc_nf", "7"});
    invoice({kPrf, kProvider, 2010, 4, 16, 1, "1.00", kTaker});
    invoice({kPrf, kTaker, 2010, 3, 17, 1, "2.00", kTaker});
    invoice({kPrf2, kProvider, 2010, 3, 18, 1, "4.00", kTaker});

    conjugated(kPrf, kProvider, 2010, 3, 15, 5, "10.00");
    conjugated(kPrf, kProvider, 2010, 3, 3, 6, "20.00");
    conjugated(kPrf, kProvider, 2010, 3, 120, 7, "30.00");
    insert("frmtrn04", {"prf_cod", q(kPrf), "usr_cnpj", q(kProvider), "cfc1_ctr", "15", "cfc1_nf", "44"});
    conjugated(kPrf, kProvider, 2011, 3, 16, 1, "1.00");
    conjugated(kPrf2, kProvider, 2010, 3, 17, 1, "1.00");

    // Documents of services contracted: two of a registered provider, numbered "9" and "10" (as
    // texts, "10" comes first), one of a provider the register does not know.
    for (const QString table : {"dectrn03", "dectrn14"}) {
        document({table, kPrf, kSubstitute, 2010, 3, kProvider, 1, "9", 2, "100.00", "5.00", "2010-03-02", "2010-03-25"});
        document({table, kPrf, kSubstitute, 2010, 3, kProvider, 1, "10", 3, "250.50", "12.50"});
        document({table, kPrf, kSubstitute, 2010, 3, kOtherProvider, 2, "a1", 4, "0.00"});
        document({table, kPrf, kSubstitute, 2010, 4, kProvider, 1, "11", 1, "1.00", "1.00"});
        document({table, kPrf, kTaker, 2010, 3, kProvider, 1, "12", 1, "1.00", "1.00"});
        document({table, kPrf2, kSubstitute, 2010, 3, kProvider, 1, "13", 1, "1.00", "1.00"});
    }
}

}  // namespace typedtest
