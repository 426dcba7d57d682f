// quillet's register poll at idle, on the platform QT_QPA_PLATFORM names (offscreen unless
// set; run_idle_bench runs it offscreen and under Xvfb with a window manager):
// - one tick of the poll on steady registers, timed in a tight loop (101 requests through the
//   port driver, no repaint: nothing changes);
// - one tick of the same poll, and one of the minimal program's, with the caches evicted
//   before each (a buffer larger than the last level cache written), as a tick after a sleep
//   on a busy machine pays it;
// - the processor time of the main thread while idle quillet runs its loop, against the main
//   thread of a bare Qt timer of the same period and of a minimal Qt Widgets program doing the
//   same work plainly; in each of five rounds the three take turns (the order turning by one
//   every round), each started afresh and measured for 3 s while quillet's focused caret
//   blinks, then for 5 s once it has stopped blinking and stays shown, as it does ten blinks
//   after the last key, click or change of focus (the idle figures); with the events and
//   repaints per second of each. The three share one process, so threads a quillet session
//   leaves behind (Qt's pools, the simulated PC's) run in the anchors' runs too: the share of
//   the other threads is reported apart for each program, and the ratios of the whole process
//   beside the main thread's;
// - with IDLE_PROGRAM set to bare, minimal or quillet, the same benchmark runs that program
//   alone, once, and reports its own figures (`cpu_percent` is its main thread,
//   `process_cpu_percent` every thread); run_idle_bench starts the three at once, one
//   process each, so that each round every program meets the same machine at the same moment,
//   and divides quillet's figures by the anchors' of the same round;
// - the processor time of the whole process while the splash is up, against the same program
//   idle after it.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hw/pc.h"
#include "idle_anchors.h"
#include "monitor/Project2.h"
#include "monitor/Unit4.h"
#include "quillet_session.h"
#include "win/testing/emulated_windows.h"

namespace {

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

// Evicts the caches as a sleep of the loop between ticks does on a busy machine: writes a
// buffer larger than the last level cache.
void EvictCaches() {
    static std::vector<std::uint8_t> buffer(48 << 20);
    static std::uint8_t round = 0;
    ++round;
    for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = round;
    benchmark::ClobberMemory();
}

// One tick with cold caches, as idle pays it after each sleep: quillet's poll tick on steady
// registers against the minimal program's tick.
void BM_ColdTick(benchmark::State& state) {
    const bool quillet = state.range(0) == 1;
    std::unique_ptr<Session> session;
    std::unique_ptr<idle::MinimalRegisterView> view;
    if (quillet) {
        session = std::make_unique<Session>(true);
    } else {
        Application->Initialize();
        view = std::make_unique<idle::MinimalRegisterView>();
        view->Show();
    }
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        if (quillet)
            Form1->Timer1->Fire();
        else
            view->Tick();
    }
    state.SetLabel(quillet ? "quillet" : "minimal");
}
BENCHMARK(BM_ColdTick)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Each program runs once a round, started afresh: measured first from kSettleMs while the
// focused log's caret blinks, then from kStillFromMs, once it is still.
constexpr int kSettleMs = 500;
constexpr int kBlinkingMs = 3000;
constexpr int kStillFromMs = idle::kCaretStillFromMs;
constexpr int kStillMs = 5000;
constexpr int kRunEndMs = kStillFromMs + kStillMs + 100;  // a run ends after its measurement

using idle::Measure;
using idle::Stretch;
using idle::Totals;

// What one run of a program measured: while the caret blinks, and once it is still.
struct Run {
    Totals blinking;
    Totals still;
};

void MeasureRun(const int* ticks, Run& run) {
    Measure(kSettleMs, kSettleMs + kBlinkingMs, ticks, run.blinking);
    Measure(kStillFromMs, kStillFromMs + kStillMs, ticks, run.still);
}

// Runs the loop until the run is over.
void RunLoop() {
    QEventLoop loop;
    QTimer::singleShot(kRunEndMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A bare Qt program: its loop and a timer of the poll's real period (the window timer's
// minimum) with an empty slot.
void BareTimer(Run& bare) {
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(int(TTimer::kMinimumInterval));
    MeasureRun(&ticks, bare);
    RunLoop();
}

// The minimal program with the register view's work, its window shown.
void MinimalProgram(Run& minimal) {
    idle::MinimalRegisterView view;
    view.Show();
    MeasureRun(&view.ticks, minimal);
    RunLoop();
}

// Idle quillet on COM1 as it starts (its poll at 1 ms, ticking at the window timer's minimum;
// the viewer's hover timer; the focused log's caret).
void IdleQuillet(Run& idle) {
    Session session(false);
    int ticks = 0;
    Form1->Timer1->OnTimer = [&ticks](TObject* s) {
        ++ticks;
        Form1->Timer1Timer(s);
    };
    MeasureRun(&ticks, idle);
    QTimer::singleShot(kRunEndMs, Qt::PreciseTimer, [] { Form1->Close(); });
    Application->Run();
}

// Sets a program's own figures: of the still caret unprefixed, of the blinking one prefixed.
void SetOwnCounters(benchmark::State& state, const Stretch& s, const std::string& prefix) {
    state.counters[prefix + "cpu_percent"] = 100 * s.share;
    state.counters[prefix + "process_cpu_percent"] = 100 * s.processShare();
    state.counters[prefix + "other_threads_cpu_percent"] = 100 * s.otherShare;
    state.counters[prefix + "ticks_per_s"] = s.ticks;
    state.counters[prefix + "events_per_s"] = s.events;
    state.counters[prefix + "paints_per_s"] = s.paints;
    state.counters[prefix + "paints_beside_caret_per_s"] = s.paintsBesideTheCaret;
}

// Sets quillet's figures against the anchors' for one stretch, its name a prefix.
void SetCounters(benchmark::State& state, const Stretch& bare, const Stretch& minimal,
                 const Stretch& idle, const std::string& prefix) {
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    state.counters[prefix + "quillet_per_minimal"] = ratio(idle.share, minimal.share);
    state.counters[prefix + "quillet_per_bare"] = ratio(idle.share, bare.share);
    state.counters[prefix + "quillet_per_minimal_process"] =
        ratio(idle.processShare(), minimal.processShare());
    state.counters[prefix + "quillet_per_bare_process"] =
        ratio(idle.processShare(), bare.processShare());
    state.counters[prefix + "quillet_cpu_percent"] = 100 * idle.share;
    state.counters[prefix + "minimal_cpu_percent"] = 100 * minimal.share;
    state.counters[prefix + "bare_cpu_percent"] = 100 * bare.share;
    state.counters[prefix + "quillet_other_threads_cpu_percent"] = 100 * idle.otherShare;
    state.counters[prefix + "minimal_other_threads_cpu_percent"] = 100 * minimal.otherShare;
    state.counters[prefix + "bare_other_threads_cpu_percent"] = 100 * bare.otherShare;
    state.counters[prefix + "quillet_ticks_per_s"] = idle.ticks;
    state.counters[prefix + "minimal_ticks_per_s"] = minimal.ticks;
    state.counters[prefix + "quillet_events_per_s"] = idle.events;
    state.counters[prefix + "minimal_events_per_s"] = minimal.events;
    state.counters[prefix + "bare_events_per_s"] = bare.events;
    state.counters[prefix + "quillet_paints_per_s"] = idle.paints;
    state.counters[prefix + "quillet_paints_beside_caret_per_s"] = idle.paintsBesideTheCaret;
    state.counters[prefix + "minimal_paints_per_s"] = minimal.paints;
}

// Idle quillet against the two anchors, the three in turns, the order turning by one every
// round: the processor time of the main thread against each (`quillet_per_*`), of the whole
// process against each (`*_process`), the other threads' share in each program's run, and the
// events and repaints per second of each; once the caret is still, and (`blinking_*`) while it
// blinks. Repaints of a region one pixel wide (a caret's blink) are counted apart.
void BM_IdleAgainstMinimalAndBare(benchmark::State& state) {
    static constexpr const char* kNames[3] = {"bare", "minimal", "quillet"};
    void (*const programs[3])(Run&) = {BareTimer, MinimalProgram, IdleQuillet};
    const char* const alone = std::getenv("IDLE_PROGRAM");
    if (alone != nullptr) {
        const auto* name =
            std::find_if(std::begin(kNames), std::end(kNames),
                         [alone](const char* n) { return std::strcmp(n, alone) == 0; });
        if (name == std::end(kNames)) {
            state.SkipWithError("IDLE_PROGRAM is not bare, minimal or quillet");
            return;
        }
        for (auto _ : state) {
            Application->Initialize();
            Run run;
            programs[name - kNames](run);
            state.SetIterationTime(kRunEndMs / 1000.0);
            SetOwnCounters(state, run.still.PerSecond(), "");
            SetOwnCounters(state, run.blinking.PerSecond(), "blinking_");
        }
        return;
    }
    int round = 0;
    for (auto _ : state) {
        Application->Initialize();  // the program's QApplication serves the anchors too
        Run runs[3];
        for (int turn = 0; turn < 3; ++turn) {
            const int program = (round + turn) % 3;
            programs[program](runs[program]);
        }
        ++round;
        state.SetIterationTime(3 * kRunEndMs / 1000.0);
        SetCounters(state, runs[0].still.PerSecond(), runs[1].still.PerSecond(),
                    runs[2].still.PerSecond(), "");
        SetCounters(state, runs[0].blinking.PerSecond(), runs[1].blinking.PerSecond(),
                    runs[2].blinking.PerSecond(), "blinking_");
    }
}
BENCHMARK(BM_IdleAgainstMinimalAndBare)->Apply([](benchmark::internal::Benchmark* b) {
    measure::Rounds(b, std::getenv("IDLE_PROGRAM") != nullptr ? 1 : 5);  // alone: one round
});

// quillet started as its program block starts it: the share while the splash is up (its first
// five seconds) against the share of the same program idle after it.
void BM_SplashAgainstIdle(benchmark::State& state) {
    for (auto _ : state) {
        win::testing::EmulatedWindows windows;
        windows.put_driver("Dport.sys", "D:\\Dport.sys");
        hw::reset_default_pc({});
        BasePort = 0;
        Totals splashTotals, idleTotals;
        bool splashUp = false;
        QTimer::singleShot(0, [] { Form1->N22->SetChecked(false); });
        Measure(kSettleMs, 4500, nullptr, splashTotals);
        QTimer::singleShot(4500, Qt::PreciseTimer,
                           [&] { splashUp = Form4 != nullptr && Form4->Visible(); });
        Measure(6000, 10000, nullptr, idleTotals);
        QTimer::singleShot(10100, Qt::PreciseTimer, [] { Form1->Close(); });
        int argc = 1;
        char name[] = "quillet";
        char* argv[] = {name, nullptr};
        Project2(argc, argv);
        CloseQuillet();
        const Stretch splash = splashTotals.PerSecond();
        const Stretch idle = idleTotals.PerSecond();
        state.SetIterationTime(10);
        state.counters["splash_cpu_percent"] = 100 * splash.processShare();
        state.counters["idle_cpu_percent"] = 100 * idle.processShare();
        state.counters["splash_per_idle"] =
            idle.processShare() > 0 ? splash.processShare() / idle.processShare() : 0;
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
