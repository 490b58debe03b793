// A child program that takes its time: sleeps the milliseconds of its first argument, then
// creates the file of its second argument (relative to the working folder it inherited) and
// ends with the exit code of its third argument (0 when none; "crash" aborts instead).
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    QThread::msleep(static_cast<unsigned long>(std::atol(argv[1])));
    QFile marker(QString::fromLocal8Bit(argv[2]));
    if (!marker.open(QIODevice::WriteOnly)) return 3;
    marker.write("done\n");
    marker.close();
    if (argc > 3 && std::strcmp(argv[3], "crash") == 0) std::abort();
    return argc > 3 ? std::atoi(argv[3]) : 0;
}
