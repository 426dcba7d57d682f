// The serial port component: throughput over a pseudo-terminal, a simulated UART behind a
// pseudo-terminal at each of its rates, a 64 KB transfer between two simulated UARTs on a
// null-modem cable, and how soon a modem-line change reaches OnCts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "hw/null_modem_link.h"
#include "hw/pc.h"
#include "hw/pty_line.h"
#include "hw/testing/test_line.h"
#include "ports/CommInt.h"
#include "vcl/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads `total` bytes of the counting pattern through comm; false on a lost or wrong byte.
bool ReadCountingPattern(TComm& comm, std::size_t total) {
    // One Read is asked for at most ReadBufSize() bytes, so a large total arrives over many turns
    // of the loop.
    std::vector<char> buffer(static_cast<std::size_t>(comm.ReadBufSize()));
    std::size_t got = 0;
    // A Read that returns 0 adds nothing and the loop simply asks again; a negative result or a
    // mismatch ends it early.
    while (got < total) {
        const int n = comm.Read(buffer.data(), static_cast<int>(buffer.size()));
        if (n < 0) return false;
        // The byte at offset k must equal k modulo 256. With got at 250, buffer[10] is compared
        // with 260 cut to a byte, which is 4. Both sides become unsigned char, so values above 127
        // compare equal whether or not char is signed.
        for (int i = 0; i < n; ++i)
            if (static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]) !=
                static_cast<unsigned char>(got + static_cast<std::size_t>(i)))
                return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Byte i holds i modulo 256 (byte 300 is 44), so ReadCountingPattern can work out each expected
// value from the offset alone and needs no copy of the data.
std::vector<char> CountingPattern(std::size_t size) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

// Each iteration sends 16 MB into the master end from a second thread while this one reads the
// slave through the component. The pattern starts again at 0 each time, matching the fresh count
// in ReadCountingPattern.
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
        // A pseudo-terminal holds far less than 16 MB, so write blocks until the reader drains it;
        // writing and reading on one thread would stall.
        std::thread writer([&] {
            std::size_t sent = 0;
            while (sent < total) {
                // write may take part of what is offered, so the next call goes on from sent.
                const ssize_t n = ::write(master, pattern.data() + sent, total - sent);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        });
        // The read stands left of && so that it runs even after a failed iteration. Skipped, it
        // would leave the writer blocked in write and the join below waiting for it.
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
// Real time is what counts here, since the work is shared with the writer thread and this thread's
// processor time would leave that part out.
BENCHMARK(BM_PtyRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rates the UART's clock makes within 1% (56000 it cannot), up to 115200.
struct Rate {
    TBaudrate setting;
    // The same rate as a number, for the timing arithmetic; it must agree with setting, which is
    // what the component receives.
    int baud;
};
// The order matters: the benchmark's arguments are indexes into this table, and 10 and 11 pick
// 57600 and 115200 for the burst runs.
constexpr Rate kRates[] = {{br110, 110},     {br300, 300},     {br600, 600},
                           {br1200, 1200},   {br2400, 2400},   {br4800, 4800},
                           {br9600, 9600},   {br14400, 14400}, {br19200, 19200},
                           {br38400, 38400}, {br57600, 57600}, {br115200, 115200}};
// At ten bits a byte, a burst lasts about 0.36 s on the line at 115200 baud and 0.71 s at 57600.
constexpr std::size_t kBurst = 4096;

// Writes bytes to the far end of the line: as fast as the terminal takes them, or in bursts of
// kBurst at the line's average pace.
void WriteFarEnd(int fd, const std::vector<char>& bytes, bool bursts, double byteSeconds) {
    const auto start = Clock::now();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Each burst waits for the moment when the bytes before it would have left the line: at
        // 115200 baud the first goes at once, the second at 0.356 s, the third at 0.711 s. The
        // moments count from start, so one late wake-up does not delay the later bursts.
        if (bursts)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(double(sent) * byteSeconds)));
        const std::size_t chunk =
            bursts ? std::min(kBurst, bytes.size() - sent) : bytes.size() - sent;
        const ssize_t n = ::write(fd, bytes.data() + sent, chunk);
        // An error ends the writer quietly; the shortfall shows in the reader, which stops at its
        // deadline with fewer bytes than total.
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Com1's UART with a pseudo-terminal on its line; args: the rate's index in kRates, bursts.
// The share of the line rate, measured from the first delivery to the last: the bytes after
// the first delivery against the time they took.
void BM_PtyLineRate(benchmark::State& state) {
    const Rate rate = kRates[state.range(0)];
    const int baud = rate.baud;
    const bool bursts = state.range(1) != 0;
    // Ten bits a byte: start, eight data, stop. Without bursts the total is about 1.5 s of line
    // time, at least 24 bytes, rounded up to a multiple of 8: 110 baud gives 16, raised to 24; 300
    // baud gives 48; 115200 gives 17280.
    const double byteSeconds = 10.0 / baud;  // 8N1
    // A whole number of the driver's receive trigger level (8), so the last byte comes as
    // promptly as the first.
    const std::size_t total =
        bursts ? 3 * kBurst
               : (std::max<std::size_t>(24, std::size_t(1.5 / byteSeconds)) + 7) / 8 * 8;
    hw::reset_default_pc(hw::PcOptions{});
    auto pty = hw::PtyLine::attach_to(hw::default_pc().com(1));
    const int far = ::open(pty->path().c_str(), O_RDWR | O_NOCTTY);
    // Raw mode keeps the terminal from altering the pattern, which holds every byte value: with
    // output processing on, a 0x0A written here would go out as 0x0D 0x0A.
    termios raw{};
    ::tcgetattr(far, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(far, TCSANOW, &raw);
    TComm comm(nullptr);
    comm.SetDeviceName("Com1");
    comm.SetBaudRate(rate.setting);
    comm.SetMonitorEvents({evCts});
    comm.Open();
    const std::vector<char> pattern = CountingPattern(total);
    bool intact = true;
    double share = 0;
    for (auto _ : state) {
        std::thread writer([&] { WriteFarEnd(far, pattern, bursts, byteSeconds); });
        std::vector<char> buffer(static_cast<std::size_t>(comm.ReadBufSize()));
        std::size_t got = 0;
        Clock::time_point first{}, last{};
        std::size_t first_delivery = 0;
        // Three times the nominal line time plus 5 s, so lost bytes end the run instead of hanging
        // it: 17280 bytes at 115200 baud take 1.5 s and get 9.5 s.
        const auto give_up =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(3 * double(total) * byteSeconds + 5));
        while (got < total && intact && Clock::now() < give_up) {
            const int n = comm.Read(buffer.data(), static_cast<int>(buffer.size()));
            if (n < 0) intact = false;
            // A failed read passes through here too; the loop condition then ends the loop through
            // intact.
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            last = Clock::now();
            if (got == 0) {
                first = last;
                first_delivery = std::size_t(n);
            }
            for (int i = 0; i < n; ++i, ++got)
                intact = intact && buffer[std::size_t(i)] == pattern[got];
        }
        writer.join();
        intact = intact && got == total;
        const double seconds = std::chrono::duration<double>(last - first).count();
        // With 17280 bytes at 115200 baud and 8 in the first delivery, 17272 bytes are worth
        // 1.4993 s; arriving over 1.5 s they give a share of 0.9995. A single delivery leaves
        // first equal to last, and the share is 0.
        share = seconds > 0 ? double(total - first_delivery) * byteSeconds / seconds : 0;
        state.SetIterationTime(std::chrono::duration<double>(last - first).count());
    }
    comm.Close();
    // The UART is detached from the line before the line object is released, and the port is
    // already closed by then.
    hw::default_pc().com(1).attach_line(nullptr);
    pty.reset();
    ::close(far);
    state.counters["baud"] = baud;
    state.counters["share_of_line_rate"] = share;
    state.counters["bytes"] = double(total);
    if (!intact) state.SkipWithError("a byte was lost, changed or late");
}
// Twelve runs, one for each rate without bursts, then the two fastest rates with bursts.
BENCHMARK(BM_PtyLineRate)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kRates) - 1, 1), {0}})
    ->Args({10, 1})
    ->Args({11, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_NullModem64K(benchmark::State& state) {
    const std::size_t total = 64u << 10;
    hw::reset_default_pc(hw::PcOptions{});
    hw::NullModemLink::connect(hw::default_pc().com(1), hw::default_pc().com(2));
    TComm sender(nullptr), receiver(nullptr);
    for (TComm* comm : {&sender, &receiver}) {
        comm->SetBaudRate(br115200);
        comm->SetFlowControl(fcCTS);
        comm->SetMonitorEvents({evRing});
        // All 64 KB go in a single Write, which lasts about 5.7 s at ten bits a byte, so the
        // timeout has to outlast the whole transfer.
        comm->SetWriteTimeout(60000);
    }
    sender.SetDeviceName("Com1");
    receiver.SetDeviceName("Com2");
    sender.Open();
    receiver.Open();
    const std::vector<char> pattern = CountingPattern(total);
    bool intact = true;
    for (auto _ : state) {
        // The writer thread sets this and the main thread reads it after the join, so it needs no
        // lock.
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
        // Cleared before the line changes; cleared afterwards, it could wipe out an event that had
        // already arrived and the wait would never end.
        seen.store(false);
        // The level flips each time, because setting the same level again would be no change to
        // report.
        cts = !cts;
        const auto start = Clock::now();
        line->set_cts(cts);
        while (!seen.load()) CheckSynchronize(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    comm.Close();
    // The median is the middle sample after sorting, at index 250 of 500, converted from seconds
    // to microseconds.
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
}
BENCHMARK(BM_CtsToOnCts)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
