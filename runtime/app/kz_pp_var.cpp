#include "runtime/app/kz_pp_var.h"

#include "runtime/app/kz_valuestore.h"

PP_VARPUT::PP_VARPUT(const QString& name, const QString& value) {
    kz_Init_all();
    kz::valuestore::write(name, value);
    EndCall();
}

PP_VARPUTN6::PP_VARPUTN6(const QString& name, int32_t value) {
    kz_Init_all();
    // The whole decimal text: a fixed width of ten would turn numbers below -999999999 into
    // asterisks, and the reader would get a different number than was written.
    kz::valuestore::write(name, QString::number(value));
    EndCall();
}

PP_VARGET::PP_VARGET(const QString& name, QString& value) {
    kz_Init_all();
    if (const auto stored = kz::valuestore::read(name)) value = *stored;
    EndCall();
}
