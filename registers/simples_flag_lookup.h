#pragma once
// PCADPRC34: a taxpayer's flag of the simplified national tax regime ("Simples"): CADTRN04.usr_ss,
// right-trimmed. A blank flag gives "NAO"; a taxpayer without a register row leaves the caller's
// value, or "NAO" when that was blank.
#include "runtime/core/kz_procedure.h"
#include "runtime/db/kz_stmt.h"

#include <QString>

class PCADPRC34 : public kz::Procedure {
public:
    PCADPRC34(const QString& municipality, const QString& taxpayer, QString& simplesFlag);

private:
    kz::Stmt m_stmt;  // P00782
};
