// The serial port component: throughput over a pseudo-terminal, a 64 KB transfer between two
// simulated UARTs on a null-modem cable, and how soon a modem-line change reaches OnCts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "hw/null_modem_link.h"
#include "hw/pc.h"
#include "hw/testing/test_line.h"
#include "ports/CommInt.h"
#include "vcl/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads `total` bytes of the counting pattern through comm; false on a lost or wrong byte.
bool ReadCountingPattern(TComm& comm, std::size_t total) {
    std::vector<char> buffer(static_cast<std::size_t>(comm.ReadBufSize()));
    std::size_t got = 0;
    while (got < total) {
        const int n = comm.Read(buffer.data(), static_cast<int>(buffer.size()));
        if (n < 0) return false;
        for (int i = 0; i < n; ++i)
            if (static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]) !=
                static_cast<unsigned char>(got + static_cast<std::size_t>(i)))
                return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<char> CountingPattern(std::size_t size) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

void BM_PtyRead(benchmark::State& state) {
    const std::size_t total = 16u << 20;
    int master = -1, slave = -1;
    char name[64];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    ::setenv("KIT_WINDOWS_COM10", name, 1);
    TComm comm(nullptr);
    comm.SetDeviceName("COM10");
    comm.SetMonitorEvents({evCts});  // no hand-offs while the benchmark holds the main thread
    comm.Open();
    const std::vector<char> pattern = CountingPattern(total);
    bool intact = true;
    for (auto _ : state) {
        std::thread writer([&] {
            std::size_t sent = 0;
            while (sent < total) {
                const ssize_t n = ::write(master, pattern.data() + sent, total - sent);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        });
        intact = ReadCountingPattern(comm, total) && intact;
        writer.join();
    }
    comm.Close();
    ::close(master);
    ::close(slave);
    ::unsetenv("KIT_WINDOWS_COM10");
    if (!intact) state.SkipWithError("a byte was lost or changed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_PtyRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NullModem64K(benchmark::State& state) {
    const std::size_t total = 64u << 10;
    hw::reset_default_pc(hw::PcOptions{});
    hw::NullModemLink::connect(hw::default_pc().com(1), hw::default_pc().com(2));
    TComm sender(nullptr), receiver(nullptr);
    for (TComm* comm : {&sender, &receiver}) {
        comm->SetBaudRate(br115200);
        comm->SetFlowControl(fcCTS);
        comm->SetMonitorEvents({evRing});
        comm->SetWriteTimeout(60000);
    }
    sender.SetDeviceName("Com1");
    receiver.SetDeviceName("Com2");
    sender.Open();
    receiver.Open();
    const std::vector<char> pattern = CountingPattern(total);
    bool intact = true;
    for (auto _ : state) {
        int written = 0;
        std::thread writer(
            [&] { written = sender.Write(pattern.data(), static_cast<int>(total)); });
        intact = ReadCountingPattern(receiver, total) && intact;
        writer.join();
        intact = intact && written == static_cast<int>(total);
    }
    sender.Close();
    receiver.Close();
    if (!intact) state.SkipWithError("the transfer was not complete and in order");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_NullModem64K)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CtsToOnCts(benchmark::State& state) {
    hw::reset_default_pc(hw::PcOptions{});
    auto line = hw::TestLine::attach_to(hw::default_pc().com(1));
    TComm comm(nullptr);
    comm.SetDeviceName("Com1");
    std::atomic<bool> seen{false};
    comm.OnCts = [&](TObject*) { seen.store(true); };
    comm.Open();
    bool cts = false;
    std::vector<double> samples;
    for (auto _ : state) {
        seen.store(false);
        cts = !cts;
        const auto start = Clock::now();
        line->set_cts(cts);
        while (!seen.load()) CheckSynchronize(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    comm.Close();
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
}
BENCHMARK(BM_CtsToOnCts)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
