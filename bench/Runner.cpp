// The benchmark runner: see Runner.h.

#include "Runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vokbench {

namespace {

std::vector<Workload> &Workloads() {
    static std::vector<Workload> all;
    return all;
}

bool g_quick = false;

// The rounds of one workload: per kind, per value name, one value a round.
struct Result {
    const Workload *workload = nullptr;
    std::string error;
    int rounds = 0;
    double seconds = 0;
    std::map<Kind, std::map<std::string, std::vector<double>>> values;
    std::map<Kind, Sample> extra;
};

std::string Quoted(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            continue;
        out += c;
    }
    return out + "\"";
}

std::string Number(double v) {
    if (!std::isfinite(v))
        return "null";
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::string Json(const std::vector<Result> &results, const RunOptions &options,
                 double seconds) {
    std::ostringstream out;
    char date[64];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S+00:00", std::gmtime(&now));
    out << "{\n  \"context\": {\"date\": " << Quoted(date) << ", \"rounds\": " << options.rounds
        << ", \"passes\": " << (options.quick ? 1 : options.passes)
        << ", \"quick\": " << (options.quick ? "true" : "false")
        << ", \"num_cpus\": " << std::thread::hardware_concurrency()
        << ", \"seconds\": " << Number(seconds) << "},\n  \"workloads\": [";
    bool first = true;
    for (const Result &r : results) {
        out << (first ? "\n" : ",\n");
        first = false;
        out << "    {\"name\": " << Quoted(r.workload->name) << ", \"arg\": "
            << Quoted(r.workload->arg) << ", \"twm\": " << (r.workload->twm ? "true" : "false")
            << ", \"rounds\": " << r.rounds << ", \"seconds\": " << Number(r.seconds)
            << ", \"error\": " << Quoted(r.error) << ",\n     \"kinds\": {";
        bool first_kind = true;
        for (Kind kind : r.workload->kinds) {
            out << (first_kind ? "" : ", ") << Quoted(KindName(kind)) << ": {";
            first_kind = false;
            bool first_value = true;
            auto found = r.values.find(kind);
            if (found != r.values.end()) {
                for (const auto &[name, values] : found->second) {
                    out << (first_value ? "" : ", ") << Quoted(name) << ": [";
                    first_value = false;
                    for (std::size_t i = 0; i < values.size(); ++i)
                        out << (i ? ", " : "") << Number(values[i]);
                    out << "]";
                }
            }
            out << "}";
        }
        out << "},\n     \"extra\": {";
        first_kind = true;
        for (const auto &[kind, sample] : r.extra) {
            if (sample.empty())
                continue;
            out << (first_kind ? "" : ", ") << Quoted(KindName(kind)) << ": {";
            first_kind = false;
            bool first_value = true;
            for (const auto &[name, value] : sample) {
                out << (first_value ? "" : ", ") << Quoted(name) << ": " << Number(value);
                first_value = false;
            }
            out << "}";
        }
        out << "}}";
    }
    out << "\n  ]\n}\n";
    return out.str();
}

void Record(Result &result, Kind kind, const Sample &sample) {
    for (const auto &[name, value] : sample)
        result.values[kind][name].push_back(value);
}

// The free chunks of the heap taken up for as long as it lives.  Earlier
// workloads leave the heap full of holes; the trial made first would lay its
// data out in them (its list's records for every item scattered over the
// heap) and every pass over them would miss the caches more than the other
// kinds' passes over theirs.  With the holes filled, every kind's trial is
// laid out in fresh memory.
class HoleFiller {
public:
    HoleFiller() {
        chunks_.reserve(1 << 16);
        constexpr std::size_t kChunk = 48;              // a list record's size
        constexpr std::size_t kLimit = 256u << 20;      // at most 256 MiB of holes
        constexpr std::size_t kLeft = 64u << 10;        // holes too small to matter
        std::size_t taken = 0;
        while (taken < kLimit && Holes() > kLeft) {
            for (int i = 0; i < 1024; ++i)
                chunks_.push_back(std::malloc(kChunk));
            taken += 1024 * kChunk;
        }
    }
    ~HoleFiller() {
        for (void *chunk : chunks_)
            std::free(chunk);
    }
    HoleFiller(const HoleFiller &) = delete;
    HoleFiller &operator=(const HoleFiller &) = delete;

private:
    // Free bytes inside the heap: all that is free, less the top of the
    // heap (keepcost), where fresh memory comes from.
    static std::size_t Holes() {
        const struct mallinfo2 m = mallinfo2();
        return m.fordblks > m.keepcost ? m.fordblks - m.keepcost : 0;
    }

    std::vector<void *> chunks_;
};

// Runs `rounds` more rounds of the workload into result, with trials made
// for them (and a measurement of each first, unrecorded).  The trials are
// made with the heap's holes filled (HoleFiller), in an order rotated by the
// pass besides.
void Run(const Workload &w, int pass, int rounds, Result &result) {
    result.workload = &w;
    const int first_round = result.rounds;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<Trial>> trials;
    const char *at = ""; // the kind at work, for the message
    try {
        if (!UseWindowManager(w.twm))
            throw std::runtime_error("twm did not start");
        const std::size_t n = w.kinds.size();
        trials.resize(n);
        {
            HoleFiller filled;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t k = (i + static_cast<std::size_t>(pass)) % n;
                at = KindName(w.kinds[k]);
                trials[k] = w.trial(w.kinds[k]);
            }
        }
        // Once each, unrecorded: the first measurement may prepare what later
        // ones use (caches, fonts, pages).
        for (std::size_t k = 0; k < trials.size(); ++k) {
            auto &trial = trials[k];
            at = KindName(w.kinds[k]);
            trial->Enter();
            trial->Measure();
            trial->Leave();
        }
        const int slices = Quick() ? 1 : std::max(w.slices, 1);
        for (int round = 0; round < rounds; ++round) {
            std::vector<Sample> sums(n);
            for (int slice = 0; slice < slices; ++slice) {
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t k =
                        (i + static_cast<std::size_t>(first_round + round + slice)) % n;
                    at = KindName(w.kinds[k]);
                    trials[k]->Enter();
                    Sample sample = trials[k]->Measure();
                    trials[k]->Leave();
                    for (const auto &[name, value] : sample)
                        sums[k][name] += value / slices;
                }
            }
            for (std::size_t k = 0; k < n; ++k)
                Record(result, w.kinds[k], sums[k]);
            ++result.rounds;
        }
        for (std::size_t k = 0; k < n; ++k) {
            at = KindName(w.kinds[k]);
            result.extra[w.kinds[k]] = trials[k]->Extra();
        }
    } catch (const std::exception &e) {
        result.error = std::string(at) + ": " + e.what();
    }
    // Destroyed while the window manager they were made under still runs.
    try {
        while (!trials.empty())
            trials.pop_back();
        DrainAll();
    } catch (const std::exception &e) {
        if (result.error.empty())
            result.error = e.what();
    }
    result.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

Sample PieceTimes::Result() const {
    if (times_.empty())
        throw std::runtime_error("a measurement of no pieces");
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double sum = 0;
    for (double t : sorted)
        sum += t;
    return {{"us", median}, {"mean_us", sum / static_cast<double>(n)}};
}

void AddWorkload(Workload workload) { Workloads().push_back(std::move(workload)); }

std::string WorkloadId(const Workload &w) { return w.arg.empty() ? w.name : w.name + "/" + w.arg; }

const Workload *FindWorkload(const std::string &id) {
    for (const Workload &w : Workloads())
        if (WorkloadId(w) == id)
            return &w;
    return nullptr;
}

bool Quick() { return g_quick; }
void SetQuick(bool quick) { g_quick = quick; }

int RunWorkloads(const RunOptions &options) {
    g_quick = options.quick;
    std::regex filter(options.filter.empty() ? std::string(".") : options.filter);
    std::vector<const Workload *> chosen;
    for (const Workload &w : Workloads()) {
        const std::string id = WorkloadId(w);
        using Group = RunOptions::Group;
        if (w.a11y != (options.group == Group::A11y))
            continue;
        if ((options.group == Group::Shared || options.group == Group::Apart) &&
            w.apart != (options.group == Group::Apart))
            continue;
        if (std::regex_search(id, filter))
            chosen.push_back(&w);
    }
    if (options.list) {
        for (const Workload *w : chosen) {
            std::printf("%s%s%s:", w->name.c_str(), w->arg.empty() ? "" : "/", w->arg.c_str());
            for (Kind kind : w->kinds)
                std::printf(" %s", KindName(kind));
            std::printf("\n");
        }
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    // The rounds of every workload are spread over the run in passes, so
    // that a workload's rounds meet the machine's load over minutes, not
    // over the few seconds the workload takes.
    const int passes = std::max(1, options.quick ? 1 : options.passes);
    std::vector<Result> results(chosen.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const Workload *w = chosen[i];
            Result &r = results[i];
            if (!r.error.empty())
                continue;
            const int total = w->rounds > 0 && !options.quick ? w->rounds : options.rounds;
            const int rounds = total / passes + (pass < total % passes ? 1 : 0);
            if (rounds == 0)
                continue;
            Run(*w, pass, rounds, r);
            std::fprintf(stderr, "%d/%d %-16s %-8s %3d rounds %7.1f s%s%s\n", pass + 1, passes,
                         w->name.c_str(), w->arg.c_str(), r.rounds, r.seconds,
                         r.error.empty() ? "" : "  error: ", r.error.c_str());
        }
    }
    int failed = 0;
    for (const Result &r : results)
        failed += !r.error.empty();
    UseWindowManager(false);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.out.empty()) {
        std::ofstream out(options.out);
        out << Json(results, options, seconds);
        if (!out) {
            std::fprintf(stderr, "vok_bench: cannot write %s\n", options.out.c_str());
            return 2;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace vokbench
