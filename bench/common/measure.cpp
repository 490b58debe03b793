/*
 * Collects timings into medians, prints them with ratios to stored baselines, and repeats openings
 * in fresh processes. Timed code runs inside a ProfileScope, which switches a profiler on and off
 * for chosen tags, and its samples gather in a Series. A Report must be given its baselines before
 * the figures that name them, since ratios come from the stored medians. For cold openings
 * coldRuns starts the program again with --cold, the child learns its task from coldChild and
 * answers through printCold, and the parent parses that line.
 */
#include "bench/common/measure.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <valgrind/callgrind.h>
#include <unistd.h>

namespace bench {

namespace {
// The profiler's control: "enable" or "disable" written, its "ack" awaited.
void tellProfiler(const char* command) {
    // Opened on first use and kept for the life of the process, so each later command goes over
    // the same pair. Opening a fifo waits for its other end, so the profiler must already be set
    // up on both.
    static int ctl = -1, ack = -1;
    if (ctl < 0) {
        ctl = ::open(qgetenv("KZBENCH_PERF_CTL").constData(), O_WRONLY);
        ack = ::open(qgetenv("KZBENCH_PERF_ACK").constData(), O_RDONLY);
        if (ctl < 0 || ack < 0) {
            std::fprintf(stderr, "no profiler control fifos\n");
            std::exit(9);
        }
    }
    const std::string line = std::string(command) + "\n";
    if (::write(ctl, line.data(), line.size()) < 0) std::exit(9);
    char buf[16];
    // Waiting for the answer keeps the timed body from starting before the profiler has switched
    // its events on.
    if (::read(ack, buf, sizeof buf) <= 0) std::exit(9);
}
}  // namespace

ProfileScope::ProfileScope(const std::string& tag) {
    if (tag.empty() || qEnvironmentVariableIsEmpty("KZBENCH_PROFILE")) return;
    // Tags must match exactly and are not trimmed: "open, sort" names "open" and " sort", not
    // "sort".
    for (const QString& t : qEnvironmentVariable("KZBENCH_PROFILE").split(QLatin1Char(',')))
        if (t.toStdString() == tag) m_on = true;
    if (!m_on) return;
    if (RUNNING_ON_VALGRIND) CALLGRIND_START_INSTRUMENTATION;
    else tellProfiler("enable");
}

ProfileScope::~ProfileScope() {
    if (!m_on) return;
    if (RUNNING_ON_VALGRIND) CALLGRIND_STOP_INSTRUMENTATION;
    else tellProfiler("disable");
}

double Series::median() const {
    if (m_samples.empty()) return 0;
    // Sorts a copy, so the samples stay in the order they were taken. An even count gives the mean
    // of the middle two: 1, 2, 4, 10 gives 3.
    std::vector<double> s = m_samples;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

double Series::min() const { return m_samples.empty() ? 0 : *std::min_element(m_samples.begin(), m_samples.end()); }
double Series::max() const { return m_samples.empty() ? 0 : *std::max_element(m_samples.begin(), m_samples.end()); }

int untilPainted(QWidget* window) {
    struct PaintCount : QObject {
        int painted = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++painted;
            return false;
        }
    } count;
    // Installed on the application, the filter sees the paint events of every widget in this
    // thread, not just those of the given window. It returns false, so each event still reaches
    // its receiver.
    qApp->installEventFilter(&count);
    QWidget* top = window->window();
    // A hidden window would never be exposed, so the loop ends for it at once.
    while (top->isVisible() && !(top->windowHandle() && top->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Widgets gather their update() calls into a posted UpdateRequest. Sending these directly
    // paints what is pending without running the other events in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    qApp->removeEventFilter(&count);
    // KZBENCH_PAINTS=1 tells how many widgets each side painted, to see that both show what they read.
    if (qEnvironmentVariableIsSet("KZBENCH_PAINTS"))
        std::fprintf(stderr, "painted %s: %d\n", qPrintable(top->objectName() + QLatin1Char('/') + top->windowTitle()), count.painted);
    return count.painted;
}

double loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    // A negative load stands for a file that could not be opened.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readLine().split(' ').value(0).toDouble();
}

Report::Report(const std::string& title) {
    std::printf("%s\n  load average (1 min) at the start: %.2f\n", title.c_str(), loadAverage());
    std::fflush(stdout);
}

Report::~Report() {
    std::printf("  load average (1 min) at the end: %.2f\n", loadAverage());
    std::fflush(stdout);
}

void Report::section(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void Report::line(const std::string& label, const Series& series, const std::string& tail) {
    const double m = series.median();
    // The median alone sets the decimals for the whole line, so the spread lines up with it: 3.2
    // prints as 3.200, 45 as 45.00 and 250 as 250.0.
    const int decimals = m < 10 ? 3 : (m < 100 ? 2 : 1);
    std::printf("    %-64s %10.*f ms  [%.*f..%.*f, n=%d]%s\n", label.c_str(), decimals, m, decimals, series.min(), decimals,
                series.max(), series.count(), tail.c_str());
    std::fflush(stdout);
}

void Report::baseline(const std::string& key, const std::string& label, const Series& series) {
    // The median is taken now, so samples added to the series later do not change the ratios.
    m_baselines[key] = series.median();
    line(label, series, std::string());
}

void Report::figure(const std::string& label, const Series& series, const std::vector<Against>& against) {
    std::string tail;
    for (const Against& a : against) {
        const auto it = m_baselines.find(a.key);
        // A baseline that is unknown or zero gives no ratio, which also avoids dividing by zero.
        // The figure itself is still printed.
        if (it == m_baselines.end() || it->second <= 0) continue;
        const double ratio = series.median() / it->second;
        char buf[160];
        // A ratio equal to the target counts as within it: 6 ms against a baseline of 4 ms is
        // 1.50x and meets a target of 1.5.
        if (a.target > 0)
            std::snprintf(buf, sizeof buf, "  %.2fx %s (%s %.1fx)", ratio, a.key.c_str(), ratio <= a.target ? "within" : "MISSES",
                          a.target);
        else
            std::snprintf(buf, sizeof buf, "  %.2fx %s", ratio, a.key.c_str());
        tail += buf;
    }
    line(label, series, tail);
}

void Report::note(const std::string& text) {
    std::printf("    %s\n", text.c_str());
    std::fflush(stdout);
}

ColdChild coldChild(int argc, char** argv) {
    ColdChild c;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") != 0) continue;
        // Without both a side and an opening after it, --cold is ignored and the child stays
        // inactive.
        if (i + 2 >= argc) break;
        c.active = true;
        c.side = QString::fromLocal8Bit(argv[i + 1]);
        c.what = QString::fromLocal8Bit(argv[i + 2]);
        for (int j = i + 3; j < argc; ++j) c.extra << QString::fromLocal8Bit(argv[j]);
        break;
    }
    return c;
}

void printCold(double ms) {
    // coldRuns finds the time by this prefix, so the two must change together.
    std::printf("KZCOLD %.6f\n", ms);
    std::fflush(stdout);
}

std::map<QString, Series> coldRuns(const QStringList& sides, const QString& what, const QStringList& extra, int runs) {
    std::map<QString, Series> out;
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < sides.size(); ++k) {
            // The starting side moves on by one each run, so no side gains from its place: with
            // two sides, run 0 goes first, second and run 1 goes second, first.
            const QString& side = sides.at((k + run) % sides.size());
            QProcess child;
            // Errors of the child go straight to our own error stream, while its standard output
            // is kept for parsing below.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // KZBENCH_WRAP_COLD_OURS runs our side's children under a command (a profiler).
            QStringList command{QCoreApplication::applicationFilePath(), QStringLiteral("--cold"), side, what};
            // The wrapper's words go in front, so its first word becomes the program started and
            // ours an argument. An unset variable adds nothing. Splitting is on spaces, without
            // regard to quotes.
            if (side == QLatin1String("ours"))
                command = qEnvironmentVariable("KZBENCH_WRAP_COLD_OURS").split(QLatin1Char(' '), Qt::SkipEmptyParts) + command;
            child.start(command.first(), command.mid(1) + extra);
            // The wait ends after 600000 ms, ten minutes, and counts as a failure like a crash or
            // a nonzero exit code.
            if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                std::fprintf(stderr, "cold run %s %s failed (exit %d)\n", qPrintable(side), qPrintable(what), child.exitCode());
                std::exit(9);
            }
            bool found = false;
            for (const QByteArray& l : child.readAllStandardOutput().split('\n')) {
                // Other output of the child is skipped. The 7 below is the length of the prefix
                // with its space.
                if (!l.startsWith("KZCOLD ")) continue;
                out[side].add(l.mid(7).toDouble());
                found = true;
            }
            if (!found) {
                std::fprintf(stderr, "cold run %s %s printed no time\n", qPrintable(side), qPrintable(what));
                std::exit(9);
            }
        }
    }
    return out;
}

}  // namespace bench
