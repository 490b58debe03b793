// Holds PADMPRC08 and PADMPRC08A.
#include "declarations/cnpj_cpf_entry.h"

#include "registers/register_lookups.h"
#include "registers/support_entity_name.h"
#include "registers/taxpayer_taker_sync.h"
#include "registers/service_taker_name_dialog.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/procs/pp_cnpjcpf.h"
#include "runtime/ui/bkzm_mod.h"
#include "searches/search_targets.h"

namespace {

// Looks for the taker by municipality and number, the same two values the insert below writes
// first.
const QString TakerExists = QStringLiteral(" SELECT prf_cod, out_cnpj FROM CADTRN05 WHERE prf_cod = ? AND out_cnpj = ?  ");
// Six columns take parameters, in the order the binds in registerTaker count them; the other
// thirteen are written as a blank or 0. A column added in the middle shifts the positions after
// it.
const QString TakerInsert = QStringLiteral(
    " INSERT INTO CADTRN05 (prf_cod, out_cnpj, out_rsocial, out_substr, cep_cod, out_ativo, "
    "  out_inscr, out_nomefan, out_end, out_numero, out_compl, out_bairro, out_foneddd, "
    "  out_fone, out_faxddd, out_fax, out_mail, out_obs, out_ss) VALUES (?, ?, ?, ?, ?, "
    "  ?, ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, ' ', ' ', ' ') ");

void invalidNumber() {
    kz::seams::messageBox(QStringLiteral("CNPJ/CPF Inválido!"), QString(), kz::mb::OkOnly | kz::mb::Information);
}

// Checks the number; a valid one not laid out as its kind is masked in place. Returns false for
// an invalid number; masked tells whether the mask was put on here.
bool checkAndMask(QString& number, bool& masked) {
    int16_t invalid = 0;
    QString kind;
    PP_CNPJCPF(number, invalid, kind);
    // Cleared before the invalid case returns, so the caller never reads a leftover value.
    masked = false;
    if (invalid == 1) return false;
    const int length = number.trimmed().size();
    // Only the length is compared: 11 digits with 3 separators make 14 for a CPF, 14 digits with 4
    // make 18 for a CNPJ. A bare CPF of 11 digits is thus masked, while 12.345.678/0001-95 stays
    // as typed. A number of neither kind is left alone.
    if ((kind == QLatin1String("CPF") && length != 14) || (kind == QLatin1String("CNPJ") && length != 18)) {
        PP_MASKCNPJCPF(number, number);
        masked = true;
    }
    return true;
}

}  // namespace

// ---- PADMPRC08 ------------------------------------------------------------------------------------

void PADMPRC08::kz_Init_all() {
    Procedure::kz_Init_all();
    InitHook();
}

// All the work is done while the object is built. The number is the caller's own variable: the
// mask and the choice made in the search are written straight into it.
PADMPRC08::PADMPRC08(const QString& prf_cod, QString& usr_cnpj) {
    kz_Init_all();
    if (!usr_cnpj.trimmed().isEmpty()) {
        bool masked = false;
        if (!checkAndMask(usr_cnpj, masked)) {
            invalidNumber();
            BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WCADWKP11"), prf_cod, usr_cnpj);
        } else {
            QString name;
            int16_t found = 0;
            // Only found decides here; the name that comes back with it is not used.
            PCADPRC02(prf_cod, usr_cnpj, name, found);
            if (found == 0) BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WCADWKP11"), prf_cod, usr_cnpj);
        }
    }
    // Reached with a blank number too: no branch above returns early, and a new one must not skip
    // this call.
    EndCall();
}

// ---- PADMPRC08A -----------------------------------------------------------------------------------

void PADMPRC08A::kz_Init_all() {
    Procedure::kz_Init_all();
    // Emptied before the dialog can fill them, so that a dialog left without a name is recognised
    // by the blank name.
    m_name.clear();
    m_cep = 0;
    InitHook();
}

PADMPRC08A::PADMPRC08A(const QString& prf_cod, QString& out_cnpj) {
    kz_Init_all();
    if (!out_cnpj.trimmed().isEmpty()) {
        bool masked = false;
        if (!checkAndMask(out_cnpj, masked)) {
            invalidNumber();
            BKZM_MOD::CallByName<searchtargets::TextSearch>(QStringLiteral("WCADWKP12"), prf_cod, out_cnpj);
        } else {
            int16_t found = 0;
            PCADPRC05(prf_cod, out_cnpj, found);  // commits the connection
            // The variable is used again: what the mirroring answered is dropped, and only the
            // look-up that follows decides whether the taker is missing.
            found = 0;
            PCADPRC15(prf_cod, out_cnpj, found);
            if (found == 0) {
                // The dialog writes the name and postal code into the members, where registerTaker
                // reads them. With a blank name nothing is inserted.
                WCADWKP10::KZObjDsp(prf_cod, m_name, m_cep);
                if (m_name.trimmed().isEmpty())
                    kz::seams::messageBox(QStringLiteral("Nome/Razão Social do tomador inválida!"), QString(),
                                          kz::mb::OkOnly | kz::mb::Information);
                else
                    registerTaker(prf_cod, out_cnpj, masked);
            }
        }
    }
    EndCall();
}

// Both pairs run the same SQL; maskedHere changes only the statement names, P00162 and P00163 or
// P00164 and P00165.
void PADMPRC08A::registerTaker(const QString& prf_cod, const QString& out_cnpj, bool maskedHere) {
    const QString owner = QStringLiteral("PADMPRC08A");
    kz::Stmt exists(owner, maskedHere ? QStringLiteral("P00162") : QStringLiteral("P00164"));
    exists.declare(false, TakerExists);
    // Cut to 20 characters exactly as in the insert, so the check and the new row speak of the
    // same key.
    exists.setText(1, prf_cod.left(20)).setText(2, out_cnpj.left(20));
    // Another station may have registered the taker since the lookup: then it stays as it is.
    if (exists.fetchFirst() == 101) {
        // Reached only when the fetch answers 101, no row; any other answer leaves the table
        // untouched.
        kz::Stmt insert(owner, maskedHere ? QStringLiteral("P00163") : QStringLiteral("P00165"));
        insert.declare(true, TakerInsert);
        insert.setText(1, prf_cod.left(20))
            .setText(2, out_cnpj.left(20))
            .setText(3, m_name.left(60))
            .setText(4, QStringLiteral("NAO"))
            .setLong(5, m_cep)
            .setText(6, QStringLiteral("SIM"));
        insert.execute();
        insert.release();
    }
    exists.release();
}
