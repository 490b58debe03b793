#include "runtime/core/kz_fixedlists.h"

#include "runtime/core/kz_date.h"

namespace kz::fixedlists {

KeyCaptionList Years() {
    KeyCaptionList out;
    const int last = std::max(2005, Date::today().year());
    for (int y = 2005; y <= last; ++y) out.push_back({QVariant::fromValue<int16_t>(static_cast<int16_t>(y)), QString::number(y)});
    return out;
}

KeyCaptionList Months() {
    KeyCaptionList out;
    for (int m = 1; m <= 12; ++m)
        out.push_back({QVariant::fromValue<int16_t>(static_cast<int16_t>(m)), QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))});
    return out;
}

KeyCaptionList States() {
    static const char* const codes[] = {"SP", "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
                                        "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "TO"};
    KeyCaptionList out;
    for (const char* c : codes) out.push_back({QString::fromLatin1(c), QString::fromLatin1(c)});
    return out;
}

KeyCaptionList YesNo() { return {{QStringLiteral("SIM"), QStringLiteral("Sim")}, {QStringLiteral("NAO"), QStringLiteral("Não")}}; }

}  // namespace kz::fixedlists
