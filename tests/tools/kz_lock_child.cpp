// A stand-in print program that updates a row, as the print programs mark what they printed:
// "kz_lock_child COD TEXT [LOCK_WAIT_MS]" sets nom of row COD of kzt_lock to TEXT through the
// runtime, commits, and writes the call status it got (0, or 103 when the row stayed held past its
// lock timeout: LOCK_WAIT_MS milliseconds when given, else its INI's) into "lock_child.out" in the
// working folder it inherited.
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_db.h"
#include "runtime/db/kz_stmt.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    kz::seams::setMessageBox([](const kz::MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
        return kz::mb::Ok;
    });
    if (argc < 3) return 2;
    if (argc > 3) kzcsgral_MOD::SetLockTimeoutMs(std::atoi(argv[3]));
    QString outcome;
    try {
        kz::Stmt mark("KZLOCKCHILD", "LC00001");
        mark.declare(true, "UPDATE kzt_lock SET nom = ? WHERE cod = ?");
        mark.setText(1, QString::fromLocal8Bit(argv[2])).setLong(2, std::atoi(argv[1]));
        outcome = QString::number(mark.tryExecute());
        kz::CommitWork();
    } catch (const kz::KzError& e) {
        outcome = QStringLiteral("error %1: %2").arg(e.number()).arg(e.description());
    }
    QFile out(QStringLiteral("lock_child.out"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 3;
    out.write(outcome.toUtf8());
    return 0;
}
