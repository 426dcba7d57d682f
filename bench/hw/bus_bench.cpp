// One tick of the monitor's register poll on a COM1 base: 80 reads for the register view
// (decimal, hex and eight bits of each of the eight registers) and 21 for the lamps.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "hw/pc.h"
#include "hw/testing/test_line.h"

namespace {

constexpr std::uint16_t kBase = 0x3F8;

std::array<std::uint16_t, 101> poll_ports() {
    std::array<std::uint16_t, 101> ports{};
    std::size_t n = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (std::uint16_t r = 0; r < 8; ++r) ports[n++] = kBase + r;
    for (std::uint16_t r = 0; r < 8; ++r)
        for (int bit = 0; bit < 8; ++bit) ports[n++] = kBase + r;
    for (std::uint16_t r : {3, 4, 4, 4}) ports[n++] = kBase + r;  // terminal lamps
    for (std::uint16_t r : {5, 5, 5, 5, 5, 5, 2, 3, 6, 6, 6, 6, 4, 4, 4, 4, 3})
        ports[n++] = kBase + r;
    return ports;
}

void run_poll(benchmark::State& state, hw::Pc& pc) {
    const auto ports = poll_ports();
    hw::PortIo& io = pc.bus();
    for (auto _ : state) {
        unsigned sum = 0;
        for (std::uint16_t port : ports) sum += io.in(port);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reads"] = static_cast<double>(ports.size());
}

// Real time, as in the programs, with an open port at 115200 baud and a line attached.
void BM_PollTickRealClock(benchmark::State& state) {
    hw::Pc pc;
    auto line = hw::TestLine::attach_to(pc.com(1));
    hw::Bus& bus = pc.bus();
    bus.out(kBase + 3, 0x80);
    bus.out(kBase + 0, 1);
    bus.out(kBase + 1, 0);
    bus.out(kBase + 3, 0x03);
    bus.out(kBase + 2, 0x07);
    bus.out(kBase + 4, 0x0B);
    bus.out(kBase + 1, 0x0F);
    run_poll(state, pc);
}
BENCHMARK(BM_PollTickRealClock);

void BM_PollTickVirtualClock(benchmark::State& state) {
    hw::PcOptions options;
    options.virtual_clock = true;
    hw::Pc pc(options);
    run_poll(state, pc);
}
BENCHMARK(BM_PollTickVirtualClock);

}  // namespace

BENCHMARK_MAIN();
