#pragma once
// The list reports of the registers of service takers, activity codes and postal codes. Each is
// called by creating it: RCADRPT04{prf_cod}; the report opens in the preview.
#include <QString>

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
