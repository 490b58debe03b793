#include "runtime/procs/pp_cnpjcpf.h"

#include "runtime/procs/pp_textdate.h"
#include "runtime/text/kz_stdfu_format.h"

namespace {

// The check-digit test over positions 1 to 14 of the right-aligned number: the digits from
// start to 12 weighted from w1 down (back to 9 after 2) give the first check digit, those from
// start to 13 weighted from w2 the second; both must match positions 13 and 14.
bool checkDigitsMatch(const QString& n14, int start, int w1, int w2) {
    const auto digit = [&](int pos) {
        const QChar c = n14.at(pos - 1);
        return c.isDigit() ? c.unicode() - '0' : 0;  // a blank counts as 0
    };
    const auto checkDigit = [&](int last, int weight) {
        int sum = 0;
        for (int pos = start; pos <= last; ++pos) {
            sum += digit(pos) * weight;
            weight = weight == 2 ? 9 : weight - 1;
        }
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return digit(13) == checkDigit(12, w1) && digit(14) == checkDigit(13, w2);
}

}  // namespace

void PP_CNPJCPF::kz_Init_all() {
    kz::Procedure::kz_Init_all();
    InitHook();
}

PP_CNPJCPF::PP_CNPJCPF(const QString& number, int16_t& invalid, QString& kind) {
    kz_Init_all();
    invalid = 0;
    if (number.trimmed() == QLatin1String("0")) {
        EndCall();
        return;
    }
    kind.clear();
    QString reduced;
    PP_FILTRAALFANUMBER(number, reduced);
    if (reduced.isEmpty() || (reduced.size() != 11 && reduced.size() != 14)) {
        invalid = 1;
        EndCall();
        return;
    }
    kind = reduced.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ");

    // Significant digits: every character from the first that is not the digit 0.
    QString working;
    int significant = 0;
    bool met = false;
    for (int pos = 1; pos <= 14 && pos <= reduced.size(); ++pos) {
        const QChar c = reduced.at(pos - 1);
        working += c;
        if (c != QLatin1Char('0')) met = true;
        if (met) ++significant;
    }
    const QString n14 = kz_stdfu_mod::NumberToText(kz_stdfu_mod::LeadingNumber(working), 14, 0);

    if (significant > 9) invalid = checkDigitsMatch(n14, 1, 5, 6) ? 0 : 1;
    if ((invalid == 1 && significant < 12) || significant < 10) invalid = checkDigitsMatch(n14, 4, 10, 11) ? 0 : 1;
    EndCall();
}

void PP_MASKCNPJCPF::kz_Init_all() {
    kz::Procedure::kz_Init_all();
    InitHook();
}

PP_MASKCNPJCPF::PP_MASKCNPJCPF(const QString& text, QString& masked) {
    kz_Init_all();
    QString r;
    PP_FILTRAALFANUMBER(text, r);
    const auto mid = [&](int from, int n) { return r.mid(from - 1, n); };
    if (r.trimmed().size() == 14) {
        masked = mid(1, 2) + QLatin1Char('.') + mid(3, 3) + QLatin1Char('.') + mid(6, 3) + QLatin1Char('/') + mid(9, 4) +
                 QLatin1Char('-') + mid(13, 2);
    } else {
        masked = mid(1, 3) + QLatin1Char('.') + mid(4, 3) + QLatin1Char('.') + mid(7, 3) + QLatin1Char('-') + mid(10, 2);
    }
    EndCall();
}
