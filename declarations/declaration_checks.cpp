// Holds PDECPRC07 and PDECPRC11.
#include "declarations/declaration_checks.h"

#include "runtime/db/kz_stmt.h"
#include "runtime/text/kzdtfun_mod.h"

namespace {

// Only the end of the text is cut, so leading and inner blanks still count in a comparison. The
// isEmpty test must come first, because back() may not be called on an empty string; a text of
// blanks alone ends up empty.
QString withoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    return text;
}

}  // namespace

PDECPRC07::PDECPRC07(const QString& prf_cod, const QString& usr_cnpj, const kz::Date& date, int16_t& closed) {
    kz_Init_all();
    closed = 0;
    const auto year = static_cast<int16_t>(date.year());
    const auto month = static_cast<int16_t>(kzdtfun_mod::MonthOf(date));
    kz::Stmt s(QStringLiteral("PDECPRC07"), QStringLiteral("P01152"));
    s.declare(false, QStringLiteral(" SELECT enc_mes, enc_ano, usr_cnpj, prf_cod FROM DECTRN01 WHERE prf_cod = ? and usr_cnpj ") +
                         QStringLiteral("  = ? and enc_ano = ? and enc_mes = ? ORDER BY prf_cod, usr_cnpj, enc_ano, enc_mes "));
    s.setText(1, prf_cod).setText(2, usr_cnpj).setShort(3, year).setShort(4, month);
    // 101 is the status for no more rows, so one closing row is enough and its columns are never
    // read.
    if (s.fetchFirst() != 101) closed = 1;
    s.release();
    EndCall();
}

PDECPRC11::PDECPRC11(const QString& prf_cod, const QString& out_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                     const QString& usr_cnpj, int16_t tdf_cod, const QString& scu_num, int16_t& found) {
    kz_Init_all();
    found = 0;
    kz::Stmt s(QStringLiteral("PDECPRC11"), QStringLiteral("P01192"));
    // Contractor and competence are selected but left out of the WHERE, since a row that differs
    // in them is what the loop looks for.
    s.declare(false,
              QStringLiteral(" SELECT scu_num, tdf_cod, usr_cnpj, cpt_mes, cpt_ano, out_cnpj, prf_cod FROM DECTRN03 ") +
                  QStringLiteral("  WHERE (prf_cod = ?) AND (usr_cnpj = ?) AND (tdf_cod = ?) AND (scu_num = ?) ORDER ") +
                  QStringLiteral("  BY prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu_num  "));
    s.setText(1, prf_cod).setText(2, usr_cnpj).setShort(3, tdf_cod).setText(4, scu_num);
    const QString contractor = withoutTrailingBlanks(out_cnpj);
    // Every matching row is read: the declaration's own row among them does not count.
    for (int16_t status = s.fetchFirst(); status != 101; status = s.fetchNext()) {
        // Columns count from 1 in SELECT order: 5 is cpt_ano, 4 cpt_mes, 6 out_cnpj. For a
        // declaration of 2024/3, a row of the same contractor in 2024/4 sets found, one in 2024/3
        // does not.
        if (s.shortValue(5) != cpt_ano || s.shortValue(4) != cpt_mes || s.trimmed(6, 20) != contractor) found = 1;
    }
    s.release();
    EndCall();
}
