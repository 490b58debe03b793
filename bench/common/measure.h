#pragma once
// What every window benchmark shares: the samples of a figure and their median, the report of
// the figures with their ratios and targets and the machine's load, and the cold runs (the
// benchmark started again in a fresh process to time a first opening there).
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class QWidget;

#include <map>
#include <string>
#include <vector>

namespace bench {

inline double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The samples of one figure, one per round; the median is the figure. A series may carry a tag
// by which a profile of its rounds is asked for (ProfileScope).
class Series {
public:
    Series() = default;
    explicit Series(std::string tag) : m_tag(std::move(tag)) {}
    const std::string& tag() const { return m_tag; }
    void add(double ms) { m_samples.push_back(ms); }
    double median() const;
    double min() const;
    double max() const;
    int count() const { return static_cast<int>(m_samples.size()); }

private:
    std::string m_tag;
    std::vector<double> m_samples;
};

// A profiler's events enabled while the scope lasts, when KZBENCH_PROFILE names the tag (a
// comma-separated list): under callgrind (--instr-atstart=no) its instrumentation, else perf's
// events through the fifos KZBENCH_PERF_CTL and KZBENCH_PERF_ACK, as "perf record -D -1
// --control fifo:CTL,ACK" listens on them. Otherwise nothing.
class ProfileScope {
public:
    explicit ProfileScope(const std::string& tag);
    ~ProfileScope();
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    bool m_on = false;
};

// Times body once into series (milliseconds) and returns the time.
template <typename F>
double timed(Series& series, F&& body) {
    ProfileScope profile(series.tag());
    QElapsedTimer t;
    t.start();
    body();
    const double ms = msSince(t);
    series.add(ms);
    return ms;
}

// What a clerk sees after an action: the window exposed (the platform's first expose paints it
// whole; offscreen it comes from the event loop) and every update it has asked for painted. An
// action that changed nothing paints nothing. Returns how many widgets were painted.
int untilPainted(QWidget* window);

// The machine's load average over the last minute, as uptime shows it.
double loadAverage();

// A ratio a figure is held to: against the baseline of that key, at most target (0: shown only).
struct Against {
    std::string key;
    double target = 0;
};

// The figures of one benchmark on standard output: a title with the load, then sections of
// baselines and of our figures, each with its median, its spread and its ratio to the baselines.
class Report {
public:
    explicit Report(const std::string& title);
    ~Report();
    void section(const std::string& text);
    // A baseline under a key that later figures name.
    void baseline(const std::string& key, const std::string& label, const Series& series);
    void figure(const std::string& label, const Series& series, const std::vector<Against>& against);
    // A line of its own (counts, notes).
    void note(const std::string& text);

private:
    std::map<std::string, double> m_baselines;
    void line(const std::string& label, const Series& series, const std::string& tail);
};

// ---- cold runs ----------------------------------------------------------------------------------

// The benchmark's own program started again as "program --cold side what [extra...]": a child
// opens one window once in its fresh process and prints its time with printCold.
struct ColdChild {
    bool active = false;
    QString side;   // "ours" or "plain"
    QString what;   // which opening
    QStringList extra;
};
ColdChild coldChild(int argc, char** argv);
void printCold(double ms);

// Starts the program again runs times for each side, in turns (the first side alternating), each
// with --cold side what and the extra arguments, and gathers each side's times. The children
// inherit the environment (the database of the run). A child that fails ends the benchmark.
std::map<QString, Series> coldRuns(const QStringList& sides, const QString& what, const QStringList& extra, int runs);

}  // namespace bench
