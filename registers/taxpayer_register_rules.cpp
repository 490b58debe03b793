// Holds PCADPRC01, PCADPRC04, PCADPRC20 and PCADPRC33.
#include "registers/taxpayer_register_rules.h"

#include "runtime/db/kz_stmt.h"

// Each constructor does its whole job in one call: kz_Init_all, then a single-row lookup or a
// fixed rule, then EndCall. Answers leave only through the reference parameters. The two lookups
// release their statement before EndCall whether or not a row was found, and 101 from fetchFirst
// means no row.
PCADPRC01::PCADPRC01(int32_t cep_cod, QString& usr_end, QString& usr_bairro) {
    kz_Init_all();
    kz::Stmt s(QStringLiteral("PCADPRC01"), QStringLiteral("P00562"));
    s.declare(false, QStringLiteral(" SELECT cep_bai, cep_end, cep_cod FROM CADTRN01 WHERE cep_cod = ? ORDER BY cep_cod   "));
    s.setLong(1, cep_cod);
    if (s.fetchFirst() != 101) {
        // Street and district are tested separately, so a typed street stays while a blank
        // district is filled. Spaces alone count as blank.
        if (usr_bairro.trimmed().isEmpty()) usr_bairro = s.trimmed(1, 40);
        if (usr_end.trimmed().isEmpty()) usr_end = s.trimmed(2, 60);
    }
    s.release();
    EndCall();
}

PCADPRC04::PCADPRC04(int16_t usr_grpfis, int16_t& usr_natjur, int16_t& usr_regime, int16_t& usr_beneficio) {
    kz_Init_all();
    switch (usr_grpfis) {
    case 0:
    case 1:
    case 3:
    case 5: usr_natjur = 0, usr_regime = 0, usr_beneficio = 0; break;
    case 2: usr_natjur = 0, usr_regime = 1, usr_beneficio = 0; break;
    case 4: usr_natjur = 1, usr_regime = 2, usr_beneficio = 0; break;
    default: break;
    }
    EndCall();
}

PCADPRC20::PCADPRC20(kz::Money& usr_qtde, kz::Money& usr_perc) {
    kz_Init_all();
    // The order decides when both are set: quantity 10 with percentage 5 becomes 0 and 5, and the
    // second test then finds nothing to clear.
    if (usr_perc > kz::Money()) usr_qtde = kz::Money();
    if (usr_qtde > kz::Money()) usr_perc = kz::Money();
    EndCall();
}

PCADPRC33::PCADPRC33(const QString& prf_cod, QString& tuf_cod) {
    kz_Init_all();
    kz::Stmt s(QStringLiteral("PCADPRC33"), QStringLiteral("P00772"));
    s.declare(false, QStringLiteral(" SELECT prf_cod, tuf_cod FROM CADTRN09 WHERE prf_cod = ? ORDER BY prf_cod, tuf_cod   "));
    s.setText(1, prf_cod.left(20));
    if (s.fetchFirst() != 101) tuf_cod = s.trimmed(2, 4);
    s.release();
    EndCall();
}
