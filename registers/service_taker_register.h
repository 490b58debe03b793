#pragma once
// Holds TCADTRN05.
// The service-taker register "Cadastros/Tomadores": the firms and persons of a municipality who
// contract services, by their masked CNPJ or CPF. Every save is mirrored into the taxpayers.
#include "runtime/frames/kz_recorddesc.h"

#include <QString>
#include <cstdint>

struct TCADTRN05 {
    // Opens the window beside the others (municipality code, access level); returns 0 at once,
    // also when it is open already.
    static int16_t KZObjDsp(const QString& municipality, const QString& access);
    static const kz::RecordDesc& Desc();
};

// The 27 states of the state lists, "SP" first.
const QVector<QPair<QString, QString>>& UfList();
// The yes/no lists: "SIM" shown "Sim", "NAO" shown "Não".
const QVector<QPair<QString, QString>>& YesNoList();
