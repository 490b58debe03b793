#pragma once
// Holds RCADRPT01, RCADRPT02, RCADRPT04 and RCADRPT05.
// The list reports of the registers of taxpayers, service takers, activity codes and postal
// codes. Each is called by creating it: RCADRPT04{prf_cod}; the report opens in the preview.
#include <QString>
#include <cstdint>

// "Cadastros/Contribuintes": a municipality's active taxpayers of one fiscal group by name; the
// header prints the group's caption as the caller passes it.
class RCADRPT01 {
public:
    RCADRPT01(const QString& prf_cod, int16_t usr_grpfis, const QString& groupCaption);
};

// "Cadastros/Tomadores": a municipality's service takers by name.
class RCADRPT02 {
public:
    explicit RCADRPT02(const QString& prf_cod);
};

// "Cadastros/CNAE": a municipality's activity codes by code.
class RCADRPT04 {
public:
    explicit RCADRPT04(const QString& prf_cod);
};

// "Cadastros/CEP": every postal code with its city, by postal code.
class RCADRPT05 {
public:
    RCADRPT05();
};
