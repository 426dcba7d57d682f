// quillet's register poll: the cost of one tick on steady registers; the processor time the
// idle program takes with its poll, against a bare Qt program with a timer of the same period;
// and the processor time during the splash, against the idle program.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include "hw/pc.h"
#include "monitor/Project2.h"
#include "monitor/Unit4.h"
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

// The process's processor time between two moments of the loop (in ms from now), as a share of
// one core.
void MeasureShare(int fromMs, int toMs, double& share) {
    auto start = std::make_shared<double>();
    QTimer::singleShot(fromMs, [start] { *start = ProcessSeconds(); });
    QTimer::singleShot(toMs, [start, &share, fromMs, toMs] {
        share = (ProcessSeconds() - *start) / ((toMs - fromMs) / 1000.0);
    });
}

constexpr int kSettleMs = 500;
constexpr int kMeasureMs = 5000;

// The anchor: a bare Qt program, its loop and a timer of the same period with an empty slot
// (the period the poll's timer really ticks at: never below the window timer's minimum).
double BareTimerShare(int periodMs, int& ticks) {
    periodMs = std::max(periodMs, int(TTimer::kMinimumInterval));
    Application->Initialize();  // the program's QApplication, as a bare program has its own
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(periodMs);
    QEventLoop loop;
    double share = 0;
    MeasureShare(kSettleMs, kSettleMs + kMeasureMs, share);
    QTimer::singleShot(kSettleMs + kMeasureMs, &loop, &QEventLoop::quit);
    loop.exec();
    return share;
}

// Idle quillet on COM1 with its poll at the given period, side by side with the anchor.
void BM_IdleProgramAgainstABareTimer(benchmark::State& state) {
    const int periodMs = int(state.range(0));
    const double seconds = (kSettleMs + kMeasureMs) / 1000.0;
    for (auto _ : state) {
        int bareTicks = 0;
        const double bare = BareTimerShare(periodMs, bareTicks);
        Session session(false);
        Form1->Timer1->SetInterval(unsigned(periodMs));
        int ticks = 0;
        Form1->Timer1->OnTimer = [&ticks](TObject* s) {
            ++ticks;
            Form1->Timer1Timer(s);
        };
        double idle = 0;
        MeasureShare(kSettleMs, kSettleMs + kMeasureMs, idle);
        QTimer::singleShot(kSettleMs + kMeasureMs, [] { Form1->Close(); });
        Application->Run();
        state.SetIterationTime(2 * seconds);
        state.counters["bare_cpu_percent"] = 100 * bare;
        state.counters["idle_cpu_percent"] = 100 * idle;
        state.counters["idle_per_bare"] = bare > 0 ? idle / bare : 0;
        state.counters["bare_ticks_per_s"] = bareTicks / seconds;
        state.counters["idle_ticks_per_s"] = ticks / seconds;
    }
}
BENCHMARK(BM_IdleProgramAgainstABareTimer)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// quillet started as its program block starts it: the share while the splash is up (its first
// five seconds) against the share of the same program idle after it.
void BM_SplashAgainstIdle(benchmark::State& state) {
    for (auto _ : state) {
        win::testing::EmulatedWindows windows;
        windows.put_driver("Dport.sys", "D:\\Dport.sys");
        hw::reset_default_pc({});
        BasePort = 0;
        double splash = 0, idle = 0;
        bool splashUp = false;
        QTimer::singleShot(0, [] { Form1->N22->SetChecked(false); });
        MeasureShare(kSettleMs, 4500, splash);
        QTimer::singleShot(4500, [&] { splashUp = Form4 != nullptr && Form4->Visible(); });
        MeasureShare(6000, 10000, idle);
        QTimer::singleShot(10000, [] { Form1->Close(); });
        int argc = 1;
        char name[] = "quillet";
        char* argv[] = {name, nullptr};
        Project2(argc, argv);
        CloseQuillet();
        state.SetIterationTime(10);
        state.counters["splash_cpu_percent"] = 100 * splash;
        state.counters["idle_cpu_percent"] = 100 * idle;
        state.counters["splash_per_idle"] = idle > 0 ? splash / idle : 0;
        if (!splashUp) state.SkipWithError("the splash was not up while measured");
    }
}
BENCHMARK(BM_SplashAgainstIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
