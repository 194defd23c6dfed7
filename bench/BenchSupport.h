#pragma once
// What the measuring programs share: the --quick switch of the smoke runs, a steady clock in
// microseconds and the order statistics that every figure is reported with.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace bldcfg::bench {

using Clock = std::chrono::steady_clock;

inline double MicrosecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Processor time used by the calling thread, user and system, in microseconds. The thread's
// clock, not getrusage, whose figures may move in whole scheduler ticks.
inline double ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e6 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e3;
}

inline bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

// A smoke run: as few repetitions as prove that the program works and computes its figures.
inline bool QuickRun(int argc, char** argv) { return HasOption(argc, argv, "--quick"); }

// The value below which a share `p` (0 to 1) of the samples lie, nearest rank.
inline double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0.0;
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank), samples.end());
    return samples[rank];
}

inline double Median(const std::vector<double>& samples) { return Percentile(samples, 0.5); }

inline void PrintSpread(const char* what, const std::vector<double>& samples, const char* unit) {
    std::printf("  %-34s median %9.1f %s   p10 %9.1f   p90 %9.1f   (n = %zu)\n", what, Median(samples), unit,
                Percentile(samples, 0.1), Percentile(samples, 0.9), samples.size());
}

// "met" or "MISSED" after a figure and its goal.
inline const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The body of a bench's main(): runs it (quick with --quick) and turns an exception into a
// message and exit status 1. The caller has made the Qt application object it needs.
template <class Run>
int RunBench(const char* name, int argc, char** argv, Run run) {
    try {
        return run(QuickRun(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

}  // namespace bldcfg::bench
