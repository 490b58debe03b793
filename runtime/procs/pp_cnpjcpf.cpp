#include "runtime/procs/pp_cnpjcpf.h"

#include "runtime/procs/pp_textdate.h"
#include "runtime/text/kz_stdfu_format.h"

namespace {

// The check-digit test over positions 1 to 14 of the right-aligned number: the characters from
// start to 12 weighted from w1 down (back to 9 after 2) give the first check digit, those from
// start to 13 weighted from w2 the second; both must match positions 13 and 14, which must be
// digits. A character counts as its code less that of "0": a digit as itself, a capital letter as
// 17 (A) to 42 (Z), the published rule of the company numbers that carry letters; a blank as 0.
bool checkDigitsMatch(const QString& n14, int start, int w1, int w2) {
    const auto value = [&](int pos) {
        const QChar c = n14.at(pos - 1);
        return c == QLatin1Char(' ') ? 0 : c.unicode() - '0';
    };
    const auto checkDigit = [&](int last, int weight) {
        int sum = 0;
        for (int pos = start; pos <= last; ++pos) {
            sum += value(pos) * weight;
            weight = weight == 2 ? 9 : weight - 1;
        }
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    const auto digitAt = [&](int pos) {
        const QChar c = n14.at(pos - 1);
        return c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    };
    return digitAt(13) && digitAt(14) && value(13) == checkDigit(12, w1) && value(14) == checkDigit(13, w2);
}

bool hasLetter(const QString& reduced) {
    for (const QChar c : reduced)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return true;
    return false;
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

    // A code with letters is never read as a number (it would read as 0 up to its first letter
    // and pass): a CPF is digits only; a CNPJ with letters in its first twelve places is tested
    // by its characters' values, with digits for its check digits.
    if (hasLetter(reduced)) {
        invalid = reduced.size() == 14 && checkDigitsMatch(reduced, 1, 5, 6) ? 0 : 1;
        EndCall();
        return;
    }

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
