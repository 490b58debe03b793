#pragma once
// TEMPORARY: stand-ins for runtime pieces being built in parallel; replaced when they land.
#include <QString>
#include <cstdint>

namespace pending {
QString FormatNumber(double value, const QString& picture);
int32_t ClampLong(const QString& text, int digits);
QString StrZero(int64_t n, int length);
QString MaskCnpjCpf(const QString& text);
QString ResolvePicturePath(const QString& name);
}  // namespace pending
