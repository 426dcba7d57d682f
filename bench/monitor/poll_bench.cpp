// quillet's register poll: the cost of one tick on steady registers; the processor time the
// idle program takes with its poll, against a bare Qt program with a timer of the same period;
// and the processor time during the splash, against the idle program.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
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

// What the process did between two moments of the loop (in ms from now, by precise timers):
// its processor time as a share of one core, and the ticks of a counter per second, both over
// the time that really passed.
struct Stretch {
    double share = 0;
    double ticksPerSecond = 0;
};

void Measure(int fromMs, int toMs, const int* ticks, Stretch& out) {
    struct Start {
        double cpu = 0;
        std::chrono::steady_clock::time_point wall;
        int ticks = 0;
    };
    auto start = std::make_shared<Start>();
    QTimer::singleShot(fromMs, Qt::PreciseTimer, [start, ticks] {
        *start = {ProcessSeconds(), std::chrono::steady_clock::now(), ticks ? *ticks : 0};
    });
    QTimer::singleShot(toMs, Qt::PreciseTimer, [start, ticks, &out] {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start->wall).count();
        out.share = (ProcessSeconds() - start->cpu) / wall;
        out.ticksPerSecond = ticks ? (*ticks - start->ticks) / wall : 0;
    });
}

constexpr int kSettleMs = 500;
constexpr int kMeasureMs = 5000;
constexpr int kEndMs = kSettleMs + kMeasureMs + 100;  // the run ends after the measurement

// The anchor: a bare Qt program, its loop and a timer of the same period with an empty slot
// (the period the poll's timer really ticks at: never below the window timer's minimum).
Stretch BareTimer(int periodMs) {
    periodMs = std::max(periodMs, int(TTimer::kMinimumInterval));
    Application->Initialize();  // the program's QApplication, as a bare program has its own
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(periodMs);
    QEventLoop loop;
    Stretch bare;
    Measure(kSettleMs, kSettleMs + kMeasureMs, &ticks, bare);
    QTimer::singleShot(kEndMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return bare;
}

// Idle quillet on COM1 with its poll at the given period, side by side with the anchor.
void BM_IdleProgramAgainstABareTimer(benchmark::State& state) {
    const int periodMs = int(state.range(0));
    for (auto _ : state) {
        const Stretch bare = BareTimer(periodMs);
        Session session(false);
        Form1->Timer1->SetInterval(unsigned(periodMs));
        int ticks = 0;
        Form1->Timer1->OnTimer = [&ticks](TObject* s) {
            ++ticks;
            Form1->Timer1Timer(s);
        };
        Stretch idle;
        Measure(kSettleMs, kSettleMs + kMeasureMs, &ticks, idle);
        QTimer::singleShot(kEndMs, Qt::PreciseTimer, [] { Form1->Close(); });
        Application->Run();
        state.SetIterationTime(2 * kEndMs / 1000.0);
        state.counters["bare_cpu_percent"] = 100 * bare.share;
        state.counters["idle_cpu_percent"] = 100 * idle.share;
        state.counters["idle_per_bare"] = bare.share > 0 ? idle.share / bare.share : 0;
        state.counters["bare_ticks_per_s"] = bare.ticksPerSecond;
        state.counters["idle_ticks_per_s"] = idle.ticksPerSecond;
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
        Stretch splash, idle;
        bool splashUp = false;
        QTimer::singleShot(0, [] { Form1->N22->SetChecked(false); });
        Measure(kSettleMs, 4500, nullptr, splash);
        QTimer::singleShot(4500, Qt::PreciseTimer,
                           [&] { splashUp = Form4 != nullptr && Form4->Visible(); });
        Measure(6000, 10000, nullptr, idle);
        QTimer::singleShot(10100, Qt::PreciseTimer, [] { Form1->Close(); });
        int argc = 1;
        char name[] = "quillet";
        char* argv[] = {name, nullptr};
        Project2(argc, argv);
        CloseQuillet();
        state.SetIterationTime(10);
        state.counters["splash_cpu_percent"] = 100 * splash.share;
        state.counters["idle_cpu_percent"] = 100 * idle.share;
        state.counters["splash_per_idle"] = idle.share > 0 ? splash.share / idle.share : 0;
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
