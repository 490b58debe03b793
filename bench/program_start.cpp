// The main program's start, in fresh processes, against a minimal Qt Widgets program that opens
// one connection and shows a comparable main window and login (bench/start/plain_start):
//   - from the exec to the login window shown and painted;
//   - from the click on the login's "Confirmar" to the main menu shown and painted with the
//     user's values;
// medians of process runs in turns (a first run of each, to bring the files into the cache, is
// not counted). Each program runs with a probe preloaded (bench/start/probe.cpp) that notes those
// moments and types the login. The main program runs from a copy beside its own INI, in a working
// folder of its own, on a throwaway database with a municipality, its user and its months.
// KZBENCH_WRAP_OURS, a command and its arguments separated by blanks, runs the main program under
// it (a profiler).
//   program_start [--smoke] [runs]
#include "bench/bench_db.h"
#include "bench/common/measure.h"
#include "menu/login_procs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Runs the program with the probe and the extra environment, and returns the moments the probe
// noted, the key "exec" holding the moment just before the program was started.
std::map<std::string, long long> probed(const QString& program, const QStringList& args, const QString& folder,
                                        const QStringList& extraEnv, const QString& notes) {
    QFile::remove(notes);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const QString& e : extraEnv) envStrings.push_back(e.toStdString());
    envStrings.push_back("KZPROBE_OUT=" + notes.toStdString());
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings;
    if (program.endsWith(QLatin1String("UQUORVIAWEB")))
        for (const QString& w : qEnvironmentVariable("KZBENCH_WRAP_OURS").split(QLatin1Char(' '), Qt::SkipEmptyParts))
            argStrings.push_back(w.toStdString());
    argStrings.push_back(program.toStdString());
    for (const QString& a : args) argStrings.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    const QString saved = QDir::currentPath();
    QDir::setCurrent(folder);
    pid_t pid = 0;
    const long long exec = now();
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    QDir::setCurrent(saved);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        std::exit(2);
    }
    int status = 0;
    const long long deadline = exec + 120LL * 1000000000LL;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (now() > deadline) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::fprintf(stderr, "%s did not reach the main window\n", argv[0]);
            std::exit(3);
        }
        ::usleep(2000);
    }
    std::map<std::string, long long> at{{"exec", exec}};
    QFile f(notes);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const QList<QByteArray> p = line.split(' '); p.size() == 2) at[p[0].toStdString()] = p[1].toLongLong();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !at.count("login") || !at.count("ok") || !at.count("menu")) {
        std::fprintf(stderr, "%s: exit %d, %zu notes\n", argv[0], WIFEXITED(status) ? WEXITSTATUS(status) : -1, at.size());
        std::exit(4);
    }
    return at;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's runtime must come first in a program's libraries; a preloaded probe comes
    // before it, and the program refuses to start.
    std::puts("skipped: the probe preloaded into the timed programs cannot run under AddressSanitizer");
    return 77;  // the tests' code for a skipped test
#endif
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    int runs = smoke ? 1 : 9;
    for (const QString& a : app.arguments().mid(1))
        if (a.toInt() > 0) runs = a.toInt();
    const QString here = QCoreApplication::applicationDirPath();
    const QString ours = here + QStringLiteral("/../bin/UQUORVIAWEB");
    const QString minimal = here + QStringLiteral("/plain_start");
    const QString probe = here + QStringLiteral("/libkzbench_probe.so");
    const QString pictures = QStringLiteral(KZ_SOURCE_DIR "/resources");
    for (const QString& f : {ours, minimal, probe})
        if (!QFile::exists(f)) {
            std::fprintf(stderr, "missing %s\n", qPrintable(f));
            return 2;
        }

    bench::SchemaDatabase db;
    PGconn* raw = db.conn();
    const std::string prf = "12.345.678/0001-95";
    QString password = QStringLiteral("Segredo1");
    PP_CODIFICASENHA{password};
    bench::exec(raw, "INSERT INTO admtrn01 (prf_cod, prf_nom, prf_snh, prf_nfmodelo) VALUES ('" + prf +
                         "', 'Prefeitura de Vale Verde', 'valeverde', 2)");
    bench::exec(raw, "INSERT INTO webusr (usrw_cod, usrw_snh, usrw_prf, usrw_nom) VALUES (7, '" + password.toStdString() + "', '" +
                         prf + "', 'Ana Lima')");
    bench::exec(raw, "INSERT INTO admtrn00 (reg_num, reg_versao) VALUES (1, '2.8.5')");
    for (int month = 1; month <= 12; ++month)
        bench::exec(raw, "INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech) VALUES ('" + prf + "', 2014, " +
                             std::to_string(month) + ", '" + (month < 5 ? "SIM" : "NAO") + "')");

    // The main program's copy with its INI beside it, and a private working folder.
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("program"));
    QDir(temp.path()).mkpath(QStringLiteral("work"));
    const QString program = temp.path() + QStringLiteral("/program/UQUORVIAWEB");
    if (!QFile::copy(ours, program)) return 2;
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile ini(program + QStringLiteral(".INI"));
        if (!ini.open(QIODevice::WriteOnly)) return 2;
        ini.write(QStringLiteral("[KZFiles]\nGraphPath=%1/\n\n[Database]\nConnInfo=dbname=%2\n\n[KZCrypt]\n"
                                 "ValueStoreKey=00112233445566778899AABBCCDDEEFF\nClassKey=FFEEDDCCBBAA99887766554433221100\n\n"
                                 "[Access]\nMasterCode=QWERTZ\n\n[Update]\nSite=\n")
                      .arg(pictures, qEnvironmentVariable("PGDATABASE"))
                      .toUtf8());
    }
    const QString work = temp.path() + QStringLiteral("/work");
    const QString notes = temp.path() + QStringLiteral("/notes");
    const QStringList common{QStringLiteral("LD_PRELOAD=") + probe, QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QStringList oursEnv = common + QStringList{QStringLiteral("KZPROBE_LOGIN=WWKP00WEB"),
                                                     QStringLiteral("KZPROBE_FIELDS=edtKZVV1=7;edtKZVV2=Segredo1"),
                                                     QStringLiteral("KZPROBE_OK=Btn_enter"), QStringLiteral("KZPROBE_MENU=UQUORVIAWEB"),
                                                     QStringLiteral("KZPROBE_READY=edtKZVSysfnom")};
    const QStringList plainEnv = common + QStringList{QStringLiteral("KZPROBE_LOGIN=PlainLogin"),
                                                      QStringLiteral("KZPROBE_FIELDS=code=7;password=") + password,
                                                      QStringLiteral("KZPROBE_OK=ok"), QStringLiteral("KZPROBE_MENU=PlainMenu"),
                                                      QStringLiteral("KZPROBE_READY=user")};

    bench::Report report("program_start: UQUORVIAWEB against a minimal Qt program, medians of " + std::to_string(runs) +
                         " process runs in turns");
    bench::Series oursLogin, oursMenu, plainLogin, plainMenu;
    for (int run = 0; run <= runs; ++run) {
        const auto runOurs = [&] {
            auto at = probed(program, {}, work, oursEnv, notes);
            if (run == 0) return;
            oursLogin.add((at["login"] - at["exec"]) / 1e6);
            oursMenu.add((at["menu"] - at["ok"]) / 1e6);
        };
        const auto runPlain = [&] {
            auto at = probed(minimal, {pictures}, work, plainEnv, notes);
            if (run == 0) return;
            plainLogin.add((at["login"] - at["exec"]) / 1e6);
            plainMenu.add((at["menu"] - at["ok"]) / 1e6);
        };
        if (run % 2) {
            runPlain();
            runOurs();
        } else {
            runOurs();
            runPlain();
        }
    }
    report.section("from the exec to the login window shown");
    report.baseline("minimal", "minimal Qt program (main window, then its login)", plainLogin);
    report.figure("UQUORVIAWEB", oursLogin, {{"minimal", 1.5}});
    report.section("from \"Confirmar\" on the login to the main menu shown");
    report.baseline("minimal", "minimal Qt program", plainMenu);
    report.figure("UQUORVIAWEB", oursMenu, {{"minimal", 1.5}});
    return 0;
}
