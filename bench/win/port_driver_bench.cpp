// One register poll's worth of port reads through the port driver on the simulated bus.
#include <benchmark/benchmark.h>

#include "hw/pc.h"
#include "ports/DirectPort.h"
#include "win/testing/emulated_windows.h"

namespace {

// The machine, the driver and the port object are set up once before the loop, so the measured
// time is that of the reads alone.
void BM_ReadPortByte101(benchmark::State& state) {
    win::testing::EmulatedWindows windows;
    windows.put_driver("Dport.sys", "C:\\WINDOWS\\SYSTEM32\\Dport.sys");
    hw::default_pc();
    TDirectPort port(nullptr);
    if (!port.OpenDriver()) {
        state.SkipWithError("the port driver does not open");
        return;
    }
    unsigned sum = 0;
    for (auto _ : state) {
        // The ports run from 3F8h to 3FFh and wrap: 101 = 12 * 8 + 5, so the first five are read
        // 13 times and the other three 12 times.
        for (unsigned i = 0; i < 101; ++i) sum += port.ReadPortByte(0x3F8 + i % 8);
        benchmark::DoNotOptimize(sum);
    }
    // Scaled by 101 so that the rate counts single reads, not polls.
    state.counters["reads_per_s"] = benchmark::Counter(
        101.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPortByte101)->Unit(benchmark::kMicrosecond)->Repetitions(9);

}  // namespace

BENCHMARK_MAIN();
