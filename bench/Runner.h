// The benchmark runner: interleaved rounds.
//
// A workload is one piece of work measured on several kinds of box (vok,
// motif, floor).  Each kind gets a Trial, made before the rounds and kept
// until after them; then, round after round, every kind is measured once,
// in an order rotated by one each round (and each slice of a round, see
// Workload::slices).  A ratio of two kinds is then taken
// per round, from measurements a few milliseconds apart, so that the
// machine's drift (other jobs, frequency, the X server's state) lands in
// both sides of it alike.  The rounds are spread over the run in passes
// (RunOptions::passes): each pass makes the trials of every workload anew
// and runs a share of its rounds, so that a workload meets the machine's
// load over minutes, not over the seconds it takes.  The rounds go to the
// JSON output as they are;
// scripts/lib/bench_table.py takes their medians and middle halves.
//
// A workload is added with AddWorkload from a Register... function of its
// file (see main.cpp), usually through TrialOf, from three functions:
//
//   AddWorkload({"Keystroke", "10000", {Kind::Vok, Kind::Motif},
//                [](Kind kind) { return std::make_unique<KeystrokeTrial>(kind, 10000); }});
#pragma once

#include "BenchSupport.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vokbench {

// The values of one measurement by name; "us", the microseconds one piece
// of work took (a mean over a batch), unless the workload says otherwise.
using Sample = std::map<std::string, double>;

// One kind's part of a workload.  Failures throw std::runtime_error: the
// workload is then reported with the message, and the run goes on.
class Trial {
public:
    virtual ~Trial() = default;
    // Untimed, before each measurement: the focus, a list popped up.
    virtual void Enter() {}
    // One measurement.
    virtual Sample Measure() = 0;
    // Untimed, after each measurement.
    virtual void Leave() {}
    // After the rounds: values measured once (counts, not times).
    virtual Sample Extra() { return {}; }
};

struct Workload {
    std::string name;       // "Keystroke"
    std::string arg;        // "10000", "twm", or empty
    std::vector<Kind> kinds;
    std::function<std::unique_ptr<Trial>(Kind)> trial;
    bool twm = false;       // run under twm
    int rounds = 0;         // 0: the run's count
    // Slices of a round: each kind is measured this many times a round, the
    // kinds in turn, and its value for the round is the mean of its slices.
    // Short slices keep the kinds' measurements closer together in time.
    int slices = 1;
    // Run in a process of its own (RunOptions::group): a workload that makes
    // thousands of boxes leaves state behind in Motif for every window of
    // theirs that ever drew (an XftDraw in a table Motif searches at every
    // drawing and never empties), which would slow the drawing of every
    // workload after it.
    bool apart = false;
    // A workload of the accessibility bridge (a11y_bench.cpp): run only in a
    // process of its own on an accessibility bus (RunOptions::Group::A11y).
    bool a11y = false;
};
void AddWorkload(Workload workload);
// "Name/arg", or "Name" without an argument.
std::string WorkloadId(const Workload &workload);
// The workload of that id, or null.
const Workload *FindWorkload(const std::string &id);

// True in a --quick run: workloads may measure less per round.
bool Quick();
void SetQuick(bool quick);

// A stopwatch for the timed parts of a measurement.
class Stopwatch {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() {
        total_ += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() -
                                                            start_).count();
    }
    double us() const { return total_; }

private:
    std::chrono::steady_clock::time_point start_;
    double total_ = 0;
};

// The times of the pieces of one measurement (keys, popups, boxes): their
// median is the measurement, so that a piece the scheduler interrupted
// (the machine is shared) does not move it.
class PieceTimes {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() {
        times_.push_back(std::chrono::duration<double, std::micro>(
                             std::chrono::steady_clock::now() - start_).count());
    }
    // "us", the median, and "mean_us".
    Sample Result() const;

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<double> times_;
};

struct RunOptions {
    int rounds = 25;
    int passes = 5;     // the rounds spread over the run in this many passes
    bool quick = false;
    std::string filter; // a regular expression searched in "name/arg"
    std::string out;    // the JSON results; empty: none
    bool list = false;  // only list the workloads
    // Which workloads this process runs: all but the bridge's, those that
    // share a process, those that want one of their own (Workload::apart),
    // or the bridge's (Workload::a11y), which want an accessibility bus.
    enum class Group { All, Shared, Apart, A11y } group = Group::All;
};
// Runs every workload that the filter selects; the exit status.
int RunWorkloads(const RunOptions &options);

} // namespace vokbench
