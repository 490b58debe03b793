#include "runtime/kz_pp_var.h"

#include "runtime/kz_axfun.h"
#include "runtime/kz_valuestore.h"

namespace {
// The end of every procedure: the screen's pointer goes back to what it was at start.
void endProcedure() { KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer); }
}  // namespace

void PP_VARPUT::kz_Init_all() { Output = QStringLiteral("SCR"); }

void PP_VARPUT::operator()(const QString& name, const QString& value) {
    kz_Init_all();
    kz::valuestore::write(name, value);
    endProcedure();
}

void PP_VARPUTN6::kz_Init_all() { Output = QStringLiteral("SCR"); }

void PP_VARPUTN6::operator()(const QString& name, int32_t value) {
    kz_Init_all();
    // The whole decimal text: a fixed width of ten would turn numbers below -999999999 into
    // asterisks, and the reader would get a different number than was written.
    kz::valuestore::write(name, QString::number(value));
    endProcedure();
}

void PP_VARGET::kz_Init_all() { Output = QStringLiteral("SCR"); }

void PP_VARGET::operator()(const QString& name, QString& value) {
    kz_Init_all();
    if (const auto stored = kz::valuestore::read(name)) value = *stored;
    endProcedure();
}
