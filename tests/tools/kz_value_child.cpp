// A stand-in print program for the value-store hand-off: it checks its keys as every program does
// at start, reads the value "kzIn" from the store in its working folder and writes "kzOut" =
// "echo:" + that value (or "echo:<none>"), the way a print program reads its input and leaves a
// trace. With the arguments "put NAME VALUE" it only writes.
#include "runtime/app/kz_crypt.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/core/kz_seams.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
        return kz::mb::Ok;
    });
    KZCryptS::RequireKeys();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("put")) {
        PP_VARPUT(args[2], args[3]);
        return 0;
    }
    QString value = QStringLiteral("<none>");
    PP_VARGET(QStringLiteral("kzIn"), value);
    PP_VARPUT(QStringLiteral("kzOut"), QStringLiteral("echo:") + value);
    return 0;
}
