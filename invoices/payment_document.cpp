// Holds PDECPRC01.
#include "invoices/payment_document.h"

#include "invoices/collection_barcode.h"
#include "runtime/text/kz_strf_mod.h"
#include "runtime/core/kz_error.h"
#include "runtime/procs/pp_textdate.h"
#include "runtime/text/kzdtfun_mod.h"

#include <QDate>

namespace {


// Passed to every statement's constructor beside that statement's own name.
const QString Owner = QStringLiteral("PDECPRC01");

}  // namespace

// Works out when a month's tax falls due: the municipality's due day, capped to the length of the
// competence month, then moved one month on. May 2024 with a due day of 0 gives 20 June 2024;
// February 2023 with a due day of 31 is capped to 28 and gives 28 March. A month outside 1 to 12
// returns an empty date, which callers must be ready for.
kz::Date PDECPRC01::monthlyDueDate(int16_t year, int16_t month, int16_t dueDay) {
    if (month < 1 || month > 12) return kz::Date();
    // A due day of 0 or less would find no day at all: it counts as the usual 20th.
    int day = dueDay > 0 ? std::min<int>(dueDay, 31) : 20;
    // The competence's year as dates read it (0-39 the 2000s, 40-99 the 1900s).
    const kz::Date first = kzdtfun_mod::MakeDate(year, month, 1);
    // The length comes from first.year(), not from the raw year, so that a two-digit year is
    // measured in its real century. Year 0 is not a valid QDate year and would yield 0 days, while
    // read as 2000 its February has 29.
    day = std::min(day, QDate(first.year(), month, 1).daysInMonth());
    return kzdtfun_mod::AddToDate(QStringLiteral("m"), 1, kzdtfun_mod::MakeDate(year, month, day));
}

// Writes the month's closing value for one taxpayer or taker, inserting the row when there is none
// and overwriting the value otherwise. The value replaces what was stored and is not added to it,
// so a second call for the same month leaves only the last amount. It never commits; the
// constructor or its caller does that.
void PDECPRC01::monthlyClosing(bool taxpayers, const QString& municipality, const QString& code, int16_t year,
                               int16_t month, kz::Money value) {
    // The flag picks one of two parallel sets of statements: DECTRN01 for taxpayers, DECTRN01A for
    // takers. The two tables differ in column names but their statements take parameters in the
    // same order, which lets the binding code below serve both. A change to one SQL text must keep
    // that order in its twin.
    kz::Stmt& exists = taxpayers ? m_closingExists : m_takerClosingExists;
    kz::Stmt& lock = taxpayers ? m_closingLock : m_takerClosingLock;
    kz::Stmt& update = taxpayers ? m_closingUpdate : m_takerClosingUpdate;
    kz::Stmt& insert = taxpayers ? m_closingInsert : m_takerClosingInsert;
    if (taxpayers) {
        exists.declare(false, QStringLiteral(" SELECT prf_cod, usr_cnpj, enc_ano, enc_mes FROM DECTRN01 WHERE prf_cod = ? "
                                             "AND usr_cnpj   = ? AND enc_ano = ? AND enc_mes = ?  "));
    } else {
        exists.declare(false, QStringLiteral(" SELECT prf_cod, out_cnpj, enct_ano, enct_mes FROM DECTRN01A WHERE prf_cod "
                                             "= ? AND   out_cnpj = ? AND enct_ano = ? AND enct_mes = ?  "));
    }
    exists.setText(1, municipality.left(20)).setText(2, code.left(20)).setShort(3, year).setShort(4, month);
    const int16_t status = exists.fetchFirst();
    exists.release();
    // Status 101 means that no row was found. The insert uses the same cut of 20 characters for
    // both codes as the lookup, so the row it creates is the one the next lookup finds.
    if (status == 101) {
        if (taxpayers) {
            insert.declare(true, QStringLiteral(" INSERT INTO DECTRN01 (prf_cod, usr_cnpj, enc_ano, enc_mes, enc_vlr) VALUES "
                                                "(?, ?,   ?, ?, ?) "));
        } else {
            insert.declare(true, QStringLiteral(" INSERT INTO DECTRN01A (prf_cod, out_cnpj, enct_ano, enct_mes, enct_vlr) "
                                                "VALUES (?,   ?, ?, ?, ?) "));
        }
        insert.setText(1, municipality.left(20)).setText(2, code.left(20)).setShort(3, year).setShort(4, month);
        insert.setCurrency(5, value);
        insert.execute();
        insert.release();
        return;
    }
    if (taxpayers) {
        // The first read took no lock, so the row is read again FOR UPDATE to hold it while its
        // value is changed.
        lock.declare(true, QStringLiteral(" SELECT prf_cod, usr_cnpj, enc_ano, enc_mes, enc_vlr FROM DECTRN01 WHERE prf_cod "
                                          "=   ? AND usr_cnpj = ? AND enc_ano = ? AND enc_mes = ?  FOR UPDATE OF DECTRN01 "));
    } else {
        lock.declare(true, QStringLiteral(" SELECT prf_cod, out_cnpj, enct_ano, enct_mes, enct_vlr FROM DECTRN01A WHERE "
                                          "prf_cod   = ? AND out_cnpj = ? AND enct_ano = ? AND enct_mes = ?  FOR UPDATE OF "
                                          "DECTRN01A "));
    }
    lock.setText(1, municipality.left(20)).setText(2, code.left(20)).setShort(3, year).setShort(4, month);
    // Between the two reads another workstation may have taken the row away: then nothing is written.
    if (lock.fetchFirst() != 101) {
        if (taxpayers) {
            update.declare(true, QStringLiteral(" UPDATE DECTRN01 SET enc_vlr=?  WHERE prf_cod = ? AND usr_cnpj = ? AND "
                                                "enc_ano = ?   AND enc_mes = ? "));
        } else {
            update.declare(true, QStringLiteral(" UPDATE DECTRN01A SET enct_vlr=?  WHERE prf_cod = ? AND out_cnpj = ? AND "
                                                "enct_ano   = ? AND enct_mes = ? "));
        }
        // The new value comes first here and the key follows from position 2, unlike the other
        // closing statements, whose key starts at 1.
        update.setCurrency(1, value).setText(2, municipality.left(20)).setText(3, code.left(20));
        update.setShort(4, year).setShort(5, month);
        update.execute();
        update.release();
    }
    lock.release();
}

// Constructing the object does the whole job: it takes the next number from the municipality's
// counter, records the monthly closing if the kind calls for one, stores the new counter, builds
// the bar code and writes the collection document to RECTRN01. The number goes back through
// documentNumber. The order matters, because the number and the due date must exist before the bar
// code, and the counter check must come before the first write.
PDECPRC01::PDECPRC01(const QString& municipality, const QString& taxpayer, int16_t year, int16_t month,
                     kz::Money tax, kz::Money invoicedValue, kz::Money rate, const QString& kind,
                     QString& documentNumber, kz::Money correction, kz::Money fine, kz::Money interest,
                     kz::Money discount, const QString& simplesFlag, kz::Commit commit)
    : m_closingExists(Owner, QStringLiteral("P01052")), m_closingLock(Owner, QStringLiteral("P01053")),
      m_closingUpdate(Owner, QStringLiteral("P01054")), m_closingInsert(Owner, QStringLiteral("P01055")),
      m_takerClosingExists(Owner, QStringLiteral("P01056")), m_takerClosingLock(Owner, QStringLiteral("P01057")),
      m_takerClosingUpdate(Owner, QStringLiteral("P01058")), m_takerClosingInsert(Owner, QStringLiteral("P01059")),
      m_municipality(Owner, QStringLiteral("P010510")), m_counter(Owner, QStringLiteral("P010511")),
      m_documentExists(Owner, QStringLiteral("P010512")), m_documentLock(Owner, QStringLiteral("P010513")),
      m_documentUpdate(Owner, QStringLiteral("P010514")), m_documentInsert(Owner, QStringLiteral("P010515")) {
    kz_Init_all();
    // Trailing blanks are dropped so that a padded kind still matches; the comparison is otherwise
    // exact, including upper and lower case.
    const QString trimmedKind = kz_strf_mod::RTrim(kind);
    const bool taxpayerMonth = trimmedKind == QLatin1String("Contribuinte");
    const bool takerMonth = trimmedKind == QLatin1String("Substituto");
    // Any kind other than the two monthly ones, an empty one included, makes a stand-alone
    // document: no closing is written and it falls due today.
    const QString standAlone = taxpayerMonth || takerMonth ? QStringLiteral("NAO") : QStringLiteral("SIM");

    // The counter and the settings, the municipality's row locked until the commit. The number is
    // settled first: a counter with no number left refuses the call before anything is written.
    int16_t dueDay = 20;
    kz::Money fee;
    kz::Money counter;
    // The row lock makes concurrent calls for one municipality wait their turn; without it two of
    // them could read the same prf_guia and hand out the same number.
    m_municipality.declare(true, QStringLiteral(" SELECT prf_ddv, prf_guia, prf_txe, prf_cod FROM ADMTRN01 WHERE prf_cod "
                                                "= ?  FOR UPDATE   OF ADMTRN01 "));
    m_municipality.setText(1, municipality.left(20));
    // If the municipality has no row, the call goes on with the defaults: due day 20, no fee and a
    // counter of zero, which is not written back.
    const bool found = m_municipality.fetchFirst() != 101;
    if (found) {
        dueDay = m_municipality.shortValue(1);
        // The counter is kept as a Money value, and a raw amount equal to Scale is exactly one
        // unit, so this adds 1. A stored 41 becomes 42.
        counter = m_municipality.currency(2) + kz::Money::fromRaw(kz::Money::Scale);
        fee = m_municipality.currency(3);
    }
    m_municipality.release();
    if (found && counter > *kz::Money::fromUnits(LastCounter)) {
        // Ends the lock on the municipality's row; this call has written nothing. (A caller that
        // commits undoes its step instead.)
        if (commit == kz::Commit::AtEnd) kz::CommitWork();
        kz::raiseError(CounterExhausted,
                       QStringLiteral("O contador de guias de recolhimento da prefeitura chegou a %1: não há número "
                                      "de guia para um novo documento. Nenhuma guia foi gerada.")
                           .arg(LastCounter));
    }

    // The closing gets the bare tax, without correction, fine, interest, discount or fee. It is
    // written even when the tax is zero, although no document follows in that case.
    if (taxpayerMonth || takerMonth) monthlyClosing(taxpayerMonth, municipality, taxpayer, year, month, tax);

    if (found) {
        m_counter.declare(true, QStringLiteral(" UPDATE ADMTRN01 SET prf_guia=?  WHERE prf_cod = ? "));
        m_counter.setCurrency(1, counter).setText(2, municipality.left(20));
        m_counter.execute();
        m_counter.release();
    }

    QString sequence;
    PP_STRZERO(counter, 7, sequence);
    // The number is an 8, the counter padded to seven digits and two zeros. Counter 42 gives
    // 8000004200, ten characters, which is the length the rec_doc bindings below cut to.
    documentNumber = QStringLiteral("8") + sequence + QStringLiteral("00");

    const kz::Date today = kz::Date::today();
    const kz::Date dueDate = taxpayerMonth || takerMonth ? monthlyDueDate(year, month, dueDay) : today;
    // The amount to pay goes only into the bar code; the row stores its parts separately. A tax of
    // 100, correction 2, fine 10, interest 1, discount 3 and fee 5 give 115.
    const kz::Money amount = tax + correction + fine + interest - discount + fee;
    QString barCode;
    PRECPRC04(municipality, documentNumber, dueDate, amount, barCode, today, 0);

    // With no tax due, nothing is written to RECTRN01, but the counter has already moved on and
    // the caller still receives the number.
    if (tax > kz::Money()) {
        m_documentExists.declare(false, QStringLiteral(" SELECT prf_cod, rec_doc FROM RECTRN01 WHERE prf_cod = ? AND "
                                                       "rec_doc = ?  "));
        m_documentExists.setText(1, municipality.left(20)).setText(2, documentNumber.left(10));
        const int16_t status = m_documentExists.fetchFirst();
        m_documentExists.release();
        if (status == 101) {
            // The 29 placeholders stand for the first 29 columns in the order listed; the last
            // eight columns take the literals at the end. A column added among the first ones
            // shifts the binding numbers below.
            m_documentInsert.declare(true, [] {
                return QStringLiteral(
                    " INSERT INTO RECTRN01 (prf_cod, rec_doc, usr_cnpj, rec_ano, rec_mes, rec_ref, rec_bco,   rec_dte, "
                    "rec_dtvo, rec_dtv, rec_fat, rec_vlr, rec_aliq, rec_cmo, rec_cm, rec_multao,   rec_multa, "
                    "rec_juroso, rec_juros, rec_desco, rec_desc, rec_txe, rec_obs, rec_cbr,   rec_avulso, rec_carne, "
                    "rec_canc, rec_dva, rec_ss, rec_cmbx, rec_multabx, rec_jurosbx,   rec_descbx, rec_txebx, rec_dtb, "
                    "rec_tpa, rec_dtc) VALUES (?, ?, ?, ?, ?, ?, ?, ?,   ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, '00010101',   ' ', '00010101') ");
            });
            kz::Stmt& s = m_documentInsert;
            s.setText(1, municipality.left(20)).setText(2, documentNumber.left(10)).setText(3, taxpayer.left(20));
            s.setShort(4, year).setShort(5, month).setText(6, barCode.left(60)).setShort(7, 0);
            // The due date fills both rec_dtvo and rec_dtv. Correction, fine, interest and
            // discount are likewise written twice, so each pair of columns starts out equal.
            s.setDate(8, today).setDate(9, dueDate).setDate(10, dueDate);
            s.setCurrency(11, invoicedValue).setCurrency(12, tax).setCurrency(13, rate);
            s.setCurrency(14, correction).setCurrency(15, correction).setCurrency(16, fine).setCurrency(17, fine);
            s.setCurrency(18, interest).setCurrency(19, interest).setCurrency(20, discount).setCurrency(21, discount);
            s.setCurrency(22, fee).setText(23, QString());
            s.setText(24, QStringLiteral("NAO")).setText(25, standAlone).setText(26, QStringLiteral("NAO"));
            s.setText(27, QStringLiteral("NAO")).setText(28, QStringLiteral("NAO")).setText(29, simplesFlag.left(3));
            s.execute();
            s.release();
        } else {
            // A row that already bears this number is locked and rewritten instead of inserted
            // again. If it has vanished since the check, nothing is written.
            m_documentLock.declare(true, QStringLiteral(
                " SELECT prf_cod, rec_doc, rec_bco, rec_dte, rec_dtv, rec_dtvo, rec_vlr, rec_cm, rec_cmo,   rec_multa, "
                "rec_multao, rec_juros, rec_juroso, rec_desc, rec_desco, rec_txe, rec_avulso,   rec_carne, rec_canc, "
                "rec_dva, rec_ss FROM RECTRN01 WHERE prf_cod = ? AND rec_doc   = ?  FOR UPDATE OF RECTRN01 "));
            m_documentLock.setText(1, municipality.left(20)).setText(2, documentNumber.left(10));
            if (m_documentLock.fetchFirst() != 101) {
                // Columns not in this list keep what the row had, among them usr_cnpj, rec_ano and
                // rec_mes. The pairs come in the opposite order to the insert, such as rec_dtv
                // before rec_dtvo, which makes no difference only while both halves get the same
                // value.
                m_documentUpdate.declare(true, QStringLiteral(
                    " UPDATE RECTRN01 SET rec_bco=?, rec_dte=?, rec_dtv=?, rec_dtvo=?, rec_vlr=?, rec_cm=?,   "
                    "rec_cmo=?, rec_multa=?, rec_multao=?, rec_juros=?, rec_juroso=?, rec_desc=?, rec_desco=?,   "
                    "rec_txe=?, rec_avulso=?, rec_carne=?, rec_canc=?, rec_dva=?, rec_ss=?  WHERE prf_cod   = ? AND "
                    "rec_doc = ? "));
                kz::Stmt& s = m_documentUpdate;
                s.setShort(1, 0).setDate(2, today).setDate(3, dueDate).setDate(4, dueDate);
                s.setCurrency(5, tax).setCurrency(6, correction).setCurrency(7, correction);
                s.setCurrency(8, fine).setCurrency(9, fine).setCurrency(10, interest).setCurrency(11, interest);
                s.setCurrency(12, discount).setCurrency(13, discount).setCurrency(14, fee);
                s.setText(15, standAlone).setText(16, QStringLiteral("NAO")).setText(17, QStringLiteral("NAO"));
                s.setText(18, QStringLiteral("NAO")).setText(19, simplesFlag.left(3));
                s.setText(20, municipality.left(20)).setText(21, documentNumber.left(10));
                s.execute();
                s.release();
            }
            m_documentLock.release();
        }
    }

    // With any other commit mode the counter, the closing and the document stay in the caller's
    // transaction, and the municipality's row stays locked until the caller ends it.
    if (commit == kz::Commit::AtEnd) kz::CommitWork();
    EndCall();
}
