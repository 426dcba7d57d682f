// What the monitor's benchmarks measure with: the processor time of the process and of the
// calling thread, context switches, and rounds reported as their min, median and max.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace measure {

// Processor time of the whole process, every thread, in seconds.
inline double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor time of the calling thread alone, in seconds.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Context switches of the whole process so far: each is a thread giving up or losing the core,
// so their rate counts its wake-ups.
inline long ContextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// One iteration per round, `rounds` rounds, reported as min, median, max (and mean).
inline benchmark::internal::Benchmark* Rounds(benchmark::internal::Benchmark* b, int rounds = 5) {
    return b->Iterations(1)
        ->Repetitions(rounds)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max",
            [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

}  // namespace measure
