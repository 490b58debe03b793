// Holds PCADPRC05 and PCADPRC05A.
#include "registers/taxpayer_taker_sync.h"

#include "declarations/panel_targets.h"
#include "runtime/db/kz_stmt.h"

namespace {

// The first sixteen columns are read by position in PCADPRC05, so a column added or moved here
// shifts every number after it. The two key columns come last and are not read back.
const char* const P00612 =
    " SELECT usr_inscr, usr_rsocial, usr_nomefan, usr_substr, usr_end, usr_numero, usr_compl,   usr_bairro, cep_cod, "
    "usr_foneddd, usr_fone, usr_faxddd, usr_fax, usr_mail, usr_ativo,   usr_obs, usr_cnpj, prf_cod FROM CADTRN04 WHERE "
    "prf_cod = ? and usr_cnpj = ? ORDER   BY prf_cod, usr_cnpj  ";
// Only tells whether the taker exists; the result chooses between P00616 and the pair P00614 and
// P00615.
const char* const P00613 = " SELECT prf_cod, out_cnpj FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj = ?  ";
const char* const P00614 =
    " SELECT prf_cod, out_cnpj, out_rsocial, out_inscr, out_nomefan, out_substr, out_end,   out_numero, out_compl, "
    "out_bairro, cep_cod, out_foneddd, out_fone, out_faxddd, out_fax,   out_mail, out_ativo, out_obs FROM CADTRN05 "
    "WHERE prf_cod = ? AND out_cnpj = ?  FOR   UPDATE OF CADTRN05 ";
// Binds the company name before the registration number, the reverse of P00616. The out_ss flag is
// absent, so an existing taker keeps its own value.
const char* const P00615 =
    " UPDATE CADTRN05 SET out_rsocial=?, out_inscr=?, out_nomefan=?, out_substr=?, out_end=?,   out_numero=?, "
    "out_compl=?, out_bairro=?, cep_cod=?, out_foneddd=?, out_fone=?, out_faxddd=?,   out_fax=?, out_mail=?, "
    "out_ativo=?, out_obs=?  WHERE prf_cod = ? AND out_cnpj =   ? ";
// Eighteen markers for nineteen columns: out_ss gets a literal blank, since the taxpayer's values
// are not used for it.
const char* const P00616 =
    " INSERT INTO CADTRN05 (prf_cod, out_cnpj, out_inscr, out_rsocial, out_nomefan, out_substr,   cep_cod, out_end, "
    "out_numero, out_compl, out_bairro, out_foneddd, out_fone, out_faxddd,   out_fax, out_mail, out_ativo, out_obs, "
    "out_ss) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?,   ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ') ";

// The postal code is column 1 and the substitute flag column 2; PCADPRC05A reads them by these
// numbers.
const char* const P00622 =
    " SELECT cep_cod, out_substr, out_cnpj, prf_cod FROM CADTRN05 WHERE prf_cod = ? and   out_cnpj = ? ORDER BY "
    "prf_cod, out_cnpj  ";
const char* const P00623 = " SELECT prf_cod, usr_cnpj FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  ";
const char* const P00624 =
    " SELECT prf_cod, usr_cnpj, usr_rsocial, usr_substr FROM CADTRN04 WHERE prf_cod = ?   AND usr_cnpj = ?  FOR UPDATE "
    "OF CADTRN04 ";
// Sets the flag alone. Name, address and postal code of a registered taxpayer are left as they
// are.
const char* const P00625 = " UPDATE CADTRN04 SET usr_substr=?  WHERE prf_cod = ? AND usr_cnpj = ? ";
// Only the first four columns are bound. The others get literal blanks, zeros or '00010101', so
// the new taxpayer has no name, no registration number and a blank usr_ativo.
const char* const P00626 =
    " INSERT INTO CADTRN04 (prf_cod, usr_cnpj, usr_substr, cep_cod, usr_inscr, usr_rsocial,   usr_nomefan, cnae_cod, "
    "usr_grpfis, usr_natjur, usr_bairro, usr_end, usr_numero,   usr_compl, usr_setor, usr_zona, usr_quadra, usr_lote, "
    "usr_distrito, usr_foneddd,   usr_fone, usr_faxddd, usr_fax, usr_celddd, usr_cel, usr_mail, usr_regime, "
    "usr_beneficio,   usr_dtest, tuf_cod, usr_qtde, usr_perc, usr_obs, usr_ativo, usr_dti, usr_tpd, usr_atvprinc,   "
    "usr_inss, usr_ie, usr_endcob, usr_numcob, usr_baicob, usr_cidcob, usr_ufcob, usr_cepcob,   usr_ss, pru_nirr, "
    "pru_alqu, pru_liv1, pru_liv1c, pru_liv1cpf, pru_liv1di, pru_liv1din,   pru_liv2, pru_liv2c, pru_liv2cpf, "
    "pru_liv2di, pru_liv2din) VALUES (?, ?, ?, ?, ' ',   ' ', ' ', 0, 0, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', "
    "' ', 0, 0, 0, 0, 0, 0,   ' ', 0, 0, '00010101', ' ', 0, 0, ' ', ' ', '00010101', 0, ' ', ' ', ' ', ' ', ' ',   "
    "' ', ' ', ' ', 0, ' ', 0, ' ', ' ', ' ', ' ', 0, ' ', ' ', ' ', ' ', 0, ' ') ";

// A statement of a mirror procedure, declared the first time it is used in the run.
kz::Stmt& use(kz::Stmt& s, const char* sql) {
    // The write flag is worked out from the SQL text itself, so a caller cannot pass one that
    // disagrees with the statement. Returning the same statement lets the bindings be chained onto
    // the call.
    s.declare(kz::isWriteStatement(QString::fromLatin1(sql)), QString::fromLatin1(sql));
    return s;
}

// The taxpayer's columns as the service taker gets them, texts right-trimmed.
struct Image {
    // Filled once from P00612 and then bound by either the insert or the update, so both write the
    // same values.
    QString inscr, rsocial, nomefan, substr, end, numero, complement, bairro, mail, ativo, obs;
    int32_t cep = 0, fone = 0, fax = 0;
    int16_t foneddd = 0, faxddd = 0;
};

}  // namespace

// All the work happens in the constructor: read the taxpayer, look for the taker, then insert it
// or lock and update it, and commit. The caller's found is set to 0 first, so it has a defined
// value when no taxpayer matches.
PCADPRC05::PCADPRC05(const QString& prf_cod, const QString& usr_cnpj, int16_t& found) {
    kz_Init_all();
    found = 0;
    kz::Stmt taxpayer(QStringLiteral("PCADPRC05"), QStringLiteral("P00612"));
    use(taxpayer, P00612).setText(1, prf_cod).setText(2, usr_cnpj);
    // A result of 101 means that no row matched; the whole copy is then skipped and found stays 0.
    if (taxpayer.fetchFirst() != 101) {
        found = 1;
        Image v;
        // The first argument is the column's position in P00612, the second the text length. For
        // example, usr_substr is column 4 with 3 characters.
        v.inscr = taxpayer.trimmed(1, 15);
        v.rsocial = taxpayer.trimmed(2, 60);
        v.nomefan = taxpayer.trimmed(3, 60);
        v.substr = taxpayer.trimmed(4, 3);
        v.end = taxpayer.trimmed(5, 60);
        v.numero = taxpayer.trimmed(6, 5);
        v.complement = taxpayer.trimmed(7, 10);
        v.bairro = taxpayer.trimmed(8, 40);
        v.cep = taxpayer.longValue(9);
        v.foneddd = taxpayer.shortValue(10);
        v.fone = taxpayer.longValue(11);
        v.faxddd = taxpayer.shortValue(12);
        v.fax = taxpayer.longValue(13);
        v.mail = taxpayer.trimmed(14, 50);
        v.ativo = taxpayer.trimmed(15, 3);
        v.obs = taxpayer.trimmed(16, 60);

        kz::Stmt exists(QStringLiteral("PCADPRC05"), QStringLiteral("P00613"));
        use(exists, P00613).setText(1, prf_cod).setText(2, usr_cnpj);
        if (exists.fetchFirst() == 101) {
            kz::Stmt insert(QStringLiteral("PCADPRC05"), QStringLiteral("P00616"));
            // Marker order follows the column list of P00616: registration number 3, name 4,
            // postal code 7. Both 3 and 4 are texts, so swapping them would raise no type error
            // and would store each in the other's column.
            use(insert, P00616)
                .setText(1, prf_cod)
                .setText(2, usr_cnpj)
                .setText(3, v.inscr)
                .setText(4, v.rsocial)
                .setText(5, v.nomefan)
                .setText(6, v.substr)
                .setLong(7, v.cep)
                .setText(8, v.end)
                .setText(9, v.numero)
                .setText(10, v.complement)
                .setText(11, v.bairro)
                .setShort(12, v.foneddd)
                .setLong(13, v.fone)
                .setShort(14, v.faxddd)
                .setLong(15, v.fax)
                .setText(16, v.mail)
                .setText(17, v.ativo)
                .setText(18, v.obs);
            insert.execute();
            insert.release();
        } else {
            // Reads the taker again with FOR UPDATE, which holds the row until the commit below,
            // so no other connection can change it between this read and the update.
            kz::Stmt lock(QStringLiteral("PCADPRC05"), QStringLiteral("P00614"));
            use(lock, P00614).setText(1, prf_cod).setText(2, usr_cnpj);
            if (lock.fetchFirst() != 101) {
                // The taker may have gone between the two reads: then nothing is written.
                kz::Stmt update(QStringLiteral("PCADPRC05"), QStringLiteral("P00615"));
                // Here the name is marker 1 and the registration number marker 2, unlike the
                // insert. Markers 17 and 18 are the WHERE key, taken from the row just locked.
                use(update, P00615)
                    .setText(1, v.rsocial)
                    .setText(2, v.inscr)
                    .setText(3, v.nomefan)
                    .setText(4, v.substr)
                    .setText(5, v.end)
                    .setText(6, v.numero)
                    .setText(7, v.complement)
                    .setText(8, v.bairro)
                    .setLong(9, v.cep)
                    .setShort(10, v.foneddd)
                    .setLong(11, v.fone)
                    .setShort(12, v.faxddd)
                    .setLong(13, v.fax)
                    .setText(14, v.mail)
                    .setText(15, v.ativo)
                    .setText(16, v.obs)
                    .setText(17, lock.trimmed(1, 20))
                    .setText(18, lock.trimmed(2, 20));
                update.execute();
                update.release();
            }
            lock.release();
        }
        exists.release();
    }
    taxpayer.release();
    // Stands outside the test above, so the commit also runs when no taxpayer was found and
    // nothing was copied. The statements are released before it, inner ones first.
    kz::CommitWork();
    EndCall();
}

// The same steps as PCADPRC05 in the other direction, but with far fewer columns carried over: two
// values are read, and only one of them reaches a taxpayer that exists already.
PCADPRC05A::PCADPRC05A(const QString& prf_cod, const QString& out_cnpj, int16_t& found) {
    kz_Init_all();
    found = 0;
    kz::Stmt taker(QStringLiteral("PCADPRC05A"), QStringLiteral("P00622"));
    use(taker, P00622).setText(1, prf_cod).setText(2, out_cnpj);
    if (taker.fetchFirst() != 101) {
        found = 1;
        const int32_t cep = taker.longValue(1);
        const QString substr = taker.trimmed(2, 3);
        kz::Stmt exists(QStringLiteral("PCADPRC05A"), QStringLiteral("P00623"));
        use(exists, P00623).setText(1, prf_cod).setText(2, out_cnpj);
        if (exists.fetchFirst() == 101) {
            kz::Stmt insert(QStringLiteral("PCADPRC05A"), QStringLiteral("P00626"));
            // The postal code travels only on this path; when the taxpayer exists, the cep read
            // above is not used.
            use(insert, P00626).setText(1, prf_cod).setText(2, out_cnpj).setText(3, substr).setLong(4, cep);
            insert.execute();
            insert.release();
        } else {
            kz::Stmt lock(QStringLiteral("PCADPRC05A"), QStringLiteral("P00624"));
            use(lock, P00624).setText(1, prf_cod).setText(2, out_cnpj);
            // If the taxpayer has vanished since the existence check, nothing is updated, and
            // found still says 1 because it speaks of the taker.
            if (lock.fetchFirst() != 101) {
                kz::Stmt update(QStringLiteral("PCADPRC05A"), QStringLiteral("P00625"));
                // The flag comes from the taker, the key from the locked taxpayer row.
                use(update, P00625).setText(1, substr).setText(2, lock.trimmed(1, 20)).setText(3, lock.trimmed(2, 20));
                update.execute();
                update.release();
            }
            lock.release();
        }
        exists.release();
    }
    taker.release();
    // Reached on every path, including the one where the taker does not exist.
    kz::CommitWork();
    EndCall();
}

// The competence panel copies the taxpayer into the service takers before it opens a taker's
// declaration or receipt window; it reaches the copy by name.
KZ_REGISTER(paneltargets::TakerCopy, "PCADPRC05",
            [](const QString& prf_cod, const QString& usr_cnpj, int16_t& found) { PCADPRC05(prf_cod, usr_cnpj, found); });
