// Holds PCADPRC15, PCADPRC16, PCADPRC31 and PCADPRC30.
#include "registers/register_lookups.h"

#include "runtime/app/kz_disp_mod.h"
#include "runtime/db/kz_stmt.h"

namespace {

// Works on its own copy and takes off blanks at the end alone; those inside a name stay.
QString rtrim(QString s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

}  // namespace

PCADPRC15::PCADPRC15(const QString& prf_cod, const QString& out_cnpj, int16_t& found) {
    kz_Init_all();
    // Set before the query, so the caller gets a defined answer when no row is found.
    found = 0;
    kz::Stmt s(QStringLiteral("PCADPRC15"), QStringLiteral("P00702"));
    s.declare(false, QStringLiteral(" SELECT out_cnpj, prf_cod FROM CADTRN05 WHERE prf_cod = ? and out_cnpj = ? ORDER BY   "
                                    "prf_cod, out_cnpj  "));
    s.setText(1, prf_cod).setText(2, out_cnpj);
    // One fetch is enough, since the question is whether a row exists; its columns are not read.
    if (s.fetchFirst() != 101) found = 1;
    s.release();
    EndCall();
}

PCADPRC16::PCADPRC16(int32_t cep_cod, int16_t& found) {
    kz_Init_all();
    found = 0;
    kz::Stmt s(QStringLiteral("PCADPRC16"), QStringLiteral("P00712"));
    s.declare(false, QStringLiteral(" SELECT cep_cod FROM CADTRN01 WHERE cep_cod = ? ORDER BY cep_cod  "));
    s.setLong(1, cep_cod);
    if (s.fetchFirst() != 101) found = 1;
    // The statement is released before EndCall, whether or not a row was found.
    s.release();
    EndCall();
}

PCADPRC31::PCADPRC31(int32_t cid_cod, QString& text) {
    kz_Init_all();
    // Stands unless the query below finds the city.
    text = QStringLiteral("LOCAL***");
    kz::Stmt s(QStringLiteral("PCADPRC31"), QStringLiteral("P00752"));
    s.declare(false, QStringLiteral(" SELECT cid_uf, cid_nom, cid_cod FROM CADTRN10 WHERE cid_cod = ? ORDER BY cid_cod    "));
    s.setLong(1, cid_cod);
    // The columns are taken by position: 2 is the name and 1 the state. A name "ABC" followed by
    // blanks and the state "XY" give "ABC / XY".
    if (s.fetchFirst() != 101) text = rtrim(s.text(2, 60)) + QStringLiteral(" / ") + rtrim(s.text(1, 2));
    s.release();
    EndCall();
}

PCADPRC30::PCADPRC30() {
    kz_Init_all();
    EndCall();
}

namespace {
// The call by name reaches the hook.
const bool registered = (KZ_DISP_MOD::CallableObjects::add(QStringLiteral("PCADPRC30"), [] { PCADPRC30(); }), true);
}
