// Holds PP_VARGETN3 and PP_VARGETN6.
#include "printprograms/common/value_readers.h"

#include "runtime/app/kz_pp_var.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/app/kz_valuestore.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Gives no value when the store has none, so the caller can tell that from a stored 0.
template <typename T>
std::optional<T> storedNumber(const QString& name) {
    const auto text = kz::valuestore::read(name);
    if (!text) return std::nullopt;
    const double n = std::nearbyint(kz_stdfu_mod::LeadingNumber(*text));  // halves to even
    // The test is negated so that NaN, which fails both comparisons, raises too. It follows the
    // rounding: for 16 bits 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and overflows.
    if (!(n >= double(std::numeric_limits<T>::min()) && n <= double(std::numeric_limits<T>::max())))
        kz::raiseError(6, QStringLiteral("Overflow"));
    return static_cast<T>(n);
}

}  // namespace

PP_VARGETN3::PP_VARGETN3(const QString& name, int16_t& value) {
    kz_Init_all();
    if (const auto n = storedNumber<int16_t>(name)) value = *n;
    EndCall();
}

PP_VARGETN6::PP_VARGETN6(const QString& name, int32_t& value) {
    kz_Init_all();
    if (const auto n = storedNumber<int32_t>(name)) value = *n;
    EndCall();
}

namespace kzprint {

// Notes the name at each failed read, so one asked for twice is listed twice.
bool StoredValues::held(const QString& name) {
    if (kz::valuestore::read(name)) return true;
    m_missing << name;
    return false;
}

QString StoredValues::text(const QString& name) {
    QString value;
    if (held(name)) PP_VARGET(name, value);
    return value;
}

int16_t StoredValues::shortNumber(const QString& name) {
    int16_t value = 0;
    // The store is checked by held first and then read again by the reader; when the name is
    // missing the 0 stays.
    if (held(name)) PP_VARGETN3(name, value);
    return value;
}

int32_t StoredValues::longNumber(const QString& name) {
    int32_t value = 0;
    if (held(name)) PP_VARGETN6(name, value);
    return value;
}

}  // namespace kzprint
