// quillet's register poll: the cost of one tick on steady registers, and the processor time
// the idle program takes with its 1 ms poll.
#include <benchmark/benchmark.h>

#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "hw/pc.h"
#include "quillet_session.h"
#include "win/testing/emulated_windows.h"

namespace {

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The program's windows on a fresh emulated Windows and simulated PC, the main window shown on
// COM1 and the settings key in place.
class Session {
  public:
    explicit Session(bool manualTicks) {
        windows_.put_driver("Dport.sys", "D:\\Dport.sys");
        hw::reset_default_pc({});
        ShowQuillet(manualTicks);
        Form1->Timer1->Fire();  // the design texts give way to the registers' values
    }
    ~Session() { CloseQuillet(); }

    // Counts every text replacement of the view's displays and bits edits.
    void CountChanges(int& changes) {
        for (int k = 0; k < 8; ++k)
            for (TEdit* edit : {Form1->Register(k).DecDisplay, Form1->Register(k).HexDisplay,
                                Form1->Register(k).Bits})
                edit->OnChange = [&changes](TObject*) { ++changes; };
    }

  private:
    win::testing::EmulatedWindows windows_;
};

void BM_PollTickOnSteadyRegisters(benchmark::State& state) {
    Session session(true);
    int changes = 0;
    session.CountChanges(changes);
    for (auto _ : state) Form1->Timer1Timer(Form1->Timer1);
    state.counters["text_changes"] = changes;
}
BENCHMARK(BM_PollTickOnSteadyRegisters)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_IdleProgramProcessorShare(benchmark::State& state) {
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        Session session(false);
        int ticks = 0;
        Form1->Timer1->OnTimer = [&ticks](TObject* s) {
            ++ticks;
            Form1->Timer1Timer(s);
        };
        double used = 0;
        const double start = ProcessSeconds();
        QTimer::singleShot(seconds * 1000, [&] {
            used = ProcessSeconds() - start;
            Form1->Close();
        });
        Application->Run();
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_one_core"] = 100.0 * used / seconds;
        state.counters["ticks_per_second"] = double(ticks) / seconds;
    }
}
BENCHMARK(BM_IdleProgramProcessorShare)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
