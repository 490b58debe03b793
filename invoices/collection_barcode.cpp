// Holds PRECPRC04, PDIGITO1043, PDIGITO10 and PGERACODIGOBARRA.
#include "invoices/collection_barcode.h"

#include "platform/report/i2of5.h"
#include "runtime/text/kz_strf_mod.h"
#include "runtime/procs/pp_textdate.h"

namespace collection {

namespace {


// The amount in whole centavos, rounded half away from zero, zero-filled to width and never cut.
QString centavosField(kz::Money amount, int width) {
    // raw counts ten-thousandths of the currency unit, so 100 of them make a centavo and adding 50
    // rounds the half up: 12.3450 is raw 123450 and gives 1235, or 00000001235 at width 11.
    // Negative amounts are negated first because integer division truncates toward zero.
    const int64_t raw = amount.raw();
    const int64_t centavos = raw >= 0 ? (raw + 50) / 100 : -((-raw + 50) / 100);
    QString text = QString::number(centavos);
    while (text.size() < width) text.prepend(QLatin1Char('0'));
    return text;
}

}  // namespace

// For "78" the 7 has weight 2 and gives 14, counted as 1 + 4 = 5; the 8 has weight 1. The sum 13
// leaves 3, so the check digit is 7.
QString modulo10(const QString& text, int positions) {
    int sum = 0;
    for (int p = 1; p <= positions; ++p) {
        const QChar c = p <= text.size() ? text.at(p - 1) : QChar();
        const int digit = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
        int product = digit * (p % 2 == 1 ? 2 : 1);
        if (product > 9) product = product / 10 + product % 10;
        sum += product;
    }
    // A remainder of 0 is handled apart because 10 - 0 would give two characters.
    const int r = sum % 10;
    return QString::number(r == 0 ? 0 : 10 - r);
}

QString buildCode(kz::Money amount, const QString& agreementCode, const kz::Date& dueDate,
                  const QString& documentNumber, int32_t identifier) {
    // A short agreement code is completed on the right ("12" gives "1200"), not in front.
    QString agreement = kz_strf_mod::RTrim(agreementCode);
    while (agreement.trimmed().size() < 4) agreement = kz_strf_mod::RTrim(agreement) + QLatin1Char('0');
    QString dateField;
    PP_DTOC(dueDate, dateField, 6);
    QString identifierField;
    PP_STRZERO(identifier, 7, identifierField);
    // The widths 11 + 4 + 8 + 10 + 7 make 40, and "817" and the check digit bring the code to 44.
    // documentNumber goes in as passed, so its ten characters are up to the caller.
    const QString body = centavosField(amount, 11) + agreement + dateField + documentNumber + identifierField;
    QString checkDigit;
    // The check digit is computed over the 43 characters without it and only then inserted as the
    // fourth; computing it on the finished code would shift the weights.
    PDIGITO1043(QStringLiteral("817") + body, checkDigit);
    return QStringLiteral("817") + checkDigit + body;
}

QStringList typeableBlocks(const QString& code) {
    QStringList blocks;
    // The blocks start at offsets 0, 11, 22 and 33 and cover 44 characters; anything beyond is not
    // in the typeable line.
    for (int i = 0; i < 4; ++i) {
        const QString block = code.mid(11 * i, 11);
        QString checkDigit;
        // Positions missing from a short block count as 0, so an empty block comes out as "-0".
        PDIGITO10(block, checkDigit);
        blocks << kz_strf_mod::RTrim(block) + QLatin1Char('-') + checkDigit;
    }
    return blocks;
}

}  // namespace collection

PRECPRC04::PRECPRC04(const QString& municipality, const QString& documentNumber, const kz::Date& dueDate,
                     kz::Money amount, QString& barCode, const kz::Date&, int16_t)
    : m_settings(QStringLiteral("PRECPRC04"), QStringLiteral("P03822")) {
    kz_Init_all();
    QString agreementCode;
    int32_t identifier = 0;
    m_settings.declare(false, [] {
        return QStringLiteral(" SELECT prf_convenio, prf_idbarra, prf_cod FROM ADMTRN01 WHERE prf_cod = ? ORDER BY "
                              "  prf_cod  ");
    });
    m_settings.setText(1, municipality.left(20));
    // Without a row the agreement code stays empty, and buildCode fills it up to "0000".
    if (m_settings.fetchFirst() == 0) {
        agreementCode = m_settings.trimmed(1, 4);
        identifier = m_settings.longValue(2);
    }
    m_settings.release();
    barCode = collection::buildCode(amount, agreementCode, dueDate, documentNumber, identifier);
    EndCall();
}

PDIGITO1043::PDIGITO1043(const QString& code, QString& checkDigit) {
    kz_Init_all();
    checkDigit = collection::modulo10(code, 43);
    EndCall();
}

PDIGITO10::PDIGITO10(const QString& block, QString& checkDigit) {
    kz_Init_all();
    checkDigit = collection::modulo10(block, 11);
    EndCall();
}

PGERACODIGOBARRA::PGERACODIGOBARRA(const QString& digits, QString& fontText) {
    kz_Init_all();
    const QString input = digits.trimmed();
    QString text = QStringLiteral("!");
    // Testing pos + 1 drops an unpaired last digit: "12345" encodes 12 and 34.
    for (int pos = 0; pos + 1 < input.size(); pos += 2) {
        const QChar hi = input.at(pos), lo = input.at(pos + 1);
        // QChar::isDigit also accepts digits of other scripts; the comparison with '9' rejects
        // those, so the pair's value stays within 0 to 99.
        if (!hi.isDigit() || !lo.isDigit() || hi.unicode() > '9' || lo.unicode() > '9') continue;
        text += kzreport::i2of5::charOf((hi.unicode() - '0') * 10 + (lo.unicode() - '0'));
    }
    fontText = text + QLatin1Char('"');
    EndCall();
}
