// quillet's register-change log: a poll tick in which a register changes and writes its block,
// on an empty log and on a long one, with the loop's repaint after it. A register that changes
// on every 1 ms tick must cost well under a millisecond, however long the log has grown.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "hw/pc.h"
#include "hw/testing/register_file.h"
#include "quillet_session.h"
#include "win/testing/emulated_windows.h"

namespace {

constexpr std::uint16_t kCom1 = 0x3F8;

// The program's windows shown on COM1, whose UART gives way to plain registers.
class Session {
  public:
    Session() {
        windows_.put_driver("Dport.sys", "D:\\Dport.sys");
        hw::Pc& pc = hw::reset_default_pc({});
        pc.bus().detach(pc.com(1));
        registers_ = std::make_unique<hw::RegisterFile>(pc.bus(), kCom1, 8);
        ShowQuillet(true);
        Form1->Timer1->Fire();
    }
    ~Session() {
        CloseQuillet();
        registers_.reset();
    }
    void Set(int k, std::uint8_t value) { registers_->set(std::uint16_t(kCom1 + k), value); }

  private:
    win::testing::EmulatedWindows windows_;
    std::unique_ptr<hw::RegisterFile> registers_;
};

// Register +6 (eight logged bits: a block of eleven lines) changes on every tick.
void BM_PollTickWithAChangeBlock(benchmark::State& state) {
    Session session;
    TStrings* log = Form1->RichEdit2->Lines();
    for (int i = 0; i < state.range(0); ++i)
        log->Add(" 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [128]  ON  >  DCD");
    Application->ProcessMessages();
    const int before = log->Count();
    std::uint8_t value = 0;
    for (auto _ : state) {
        session.Set(6, ++value);
        Form1->Timer1Timer(Form1->Timer1);
        Application->ProcessMessages();
    }
    state.counters["lines_per_tick"] = double(log->Count() - before) / double(state.iterations());
}
// The same tick, its lines left waiting for the loop: the cost of the block itself.
void BM_ChangeBlockBeforeTheRepaint(benchmark::State& state) {
    Session session;
    std::uint8_t value = 0;
    for (auto _ : state) {
        session.Set(6, ++value);
        Form1->Timer1Timer(Form1->Timer1);
        state.PauseTiming();
        Application->ProcessMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChangeBlockBeforeTheRepaint)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_PollTickWithAChangeBlock)
    ->Arg(0)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
