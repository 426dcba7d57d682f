// quillet's register-change log, a register changing on every tick of the poll (offscreen unless
// QT_QPA_PLATFORM says otherwise):
// - the processor time per tick with the real timer, register +6 set before every tick (its
//   block of eleven lines, the 32 texts, the lamps): the whole process's time (every thread)
//   over five seconds divided by the ticks, so the loop's repaints of the logs and the edits,
//   the timers and the wake-ups are in it; on an empty log and on one of 200,000 lines; with
//   the process's context switches (its wake-ups) per second and the lines per tick. Five
//   rounds, min/median/max. Each round counts after 3 s in which the register has shown each of
//   its 256 values once, so the pictures kept of values shown before are there, as they are for
//   a register that keeps changing. Against the 10 ms a tick has: 200 us is 2% of a core;
// - the same tick without its repaint, in a tight loop: the block's own cost.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "hw/pc.h"
#include "hw/testing/register_file.h"
#include "measure.h"
#include "quillet_session.h"
#include "win/testing/emulated_windows.h"

namespace {

constexpr std::uint16_t kCom1 = 0x3F8;

// The program's windows shown on COM1, whose UART gives way to plain registers.
class Session {
  public:
    explicit Session(bool manualTicks = true) {
        windows_.put_driver("Dport.sys", "D:\\Dport.sys");
        hw::Pc& pc = hw::reset_default_pc({});
        pc.bus().detach(pc.com(1));
        registers_ = std::make_unique<hw::RegisterFile>(pc.bus(), kCom1, 8);
        ShowQuillet(manualTicks);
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

constexpr const char* kLogLine = " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [128]  ON  >  DCD";

constexpr int kSettleMs = 3000;  // 300 ticks: every value of the register once
constexpr int kMeasureMs = 5000;

// Register +6 (eight logged bits: a block of eleven lines) changes before every tick of the
// poll's own timer, the log holding range(0) lines before.
void BM_ChangingRegisterAtTheRealTimer(benchmark::State& state) {
    for (auto _ : state) {
        Session session(false);
        TStrings* log = Form1->RichEdit2->Lines();
        for (int i = 0; i < state.range(0); ++i) log->Add(kLogLine);
        std::uint8_t value = 0;
        int ticks = 0;
        Form1->Timer1->OnTimer = [&](TObject* s) {
            session.Set(6, ++value);
            ++ticks;
            Form1->Timer1Timer(s);
        };
        struct Mark {
            double cpu = 0;
            std::chrono::steady_clock::time_point wall;
            int ticks = 0;
            long switches = 0;
            int lines = 0;
        } from, to;
        auto mark = [&](Mark& m) {
            m = {measure::ProcessSeconds(), std::chrono::steady_clock::now(), ticks,
                 measure::ContextSwitches(), log->Count()};
        };
        QTimer::singleShot(kSettleMs, Qt::PreciseTimer, [&] { mark(from); });
        QTimer::singleShot(kSettleMs + kMeasureMs, Qt::PreciseTimer, [&] {
            mark(to);
            Form1->Close();
        });
        Application->Run();
        const double wall = std::chrono::duration<double>(to.wall - from.wall).count();
        const int n = to.ticks - from.ticks;
        state.SetIterationTime(wall);
        state.counters["cpu_us_per_tick"] = n > 0 ? 1e6 * (to.cpu - from.cpu) / n : 0;
        state.counters["cpu_percent"] = 100 * (to.cpu - from.cpu) / wall;
        state.counters["ticks_per_s"] = n / wall;
        state.counters["wakeups_per_s"] = double(to.switches - from.switches) / wall;
        state.counters["lines_per_tick"] = n > 0 ? double(to.lines - from.lines) / n : 0;
    }
}
BENCHMARK(BM_ChangingRegisterAtTheRealTimer)->Apply([](benchmark::internal::Benchmark* b) {
    measure::Rounds(b->Arg(0)->Arg(200000));
});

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

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
