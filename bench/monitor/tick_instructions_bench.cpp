// Instructions per idle tick, counted by callgrind, not timed: quillet's poll tick as its timer
// runs it (the application's guard, the 97 requests of an idle COM1 base through the port
// driver to the simulated UART, the 24 texts built and compared, the 17 lamps), against the
// minimal program's tick (101 reads from an in-memory array, 32 texts built and compared). No
// text changes in either, so neither repaints. Also quillet's tick with register +6 changing
// before every tick, its repaints included, counted after the register has shown each of its
// 256 values once. Also the instructions per tick of each program's loop left to run idle
// with its real timers for three seconds, once the focused log's caret has stopped blinking
// and again while it blinks: quillet's every event (its poll, the viewer's hover timer, the
// caret and its repaints) against the minimal program's. Run directly, it runs itself under
// valgrind and prints the counts, the idle ratios and quillet's count per port request.
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "hw/pc.h"
#include "hw/testing/register_file.h"
#include "idle_anchors.h"
#include "quillet_session.h"
#include "win/testing/emulated_windows.h"

namespace {

constexpr int kTicks = 2000;
constexpr int kWarmUp = 50;
constexpr int kChangingTicks = 200;
// One round of the register's 256 values before the count, so pictures kept of values shown
// before are there, as they are for a register that keeps changing.
constexpr int kChangingWarmUp = 256;
constexpr double kQuilletRequests = 80 + 17;
constexpr int kLoopSettleMs = 1000;
constexpr int kLoopMs = 3000;
constexpr int kStillFromMs = idle::kCaretStillFromMs;

[[gnu::noinline]] void QuilletTicks(int n) {
    for (int i = 0; i < n; ++i) Form1->Timer1->Fire();
}

[[gnu::noinline]] void MinimalTicks(idle::MinimalRegisterView& view, int n) {
    for (int i = 0; i < n; ++i) view.Tick();
}

// Counts the loop for kLoopMs of real time from fromMs, and dumps the count under
// "<kind>-<name>-<ticks>" with the ticks it took in.
void CountStretch(int fromMs, const std::string& kind, const std::string& name, const int& ticks) {
    auto ticksBefore = std::make_shared<int>(0);
    QTimer::singleShot(fromMs, Qt::PreciseTimer, [ticksBefore, &ticks] {
        *ticksBefore = ticks;
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
    });
    QTimer::singleShot(fromMs + kLoopMs, Qt::PreciseTimer, [ticksBefore, &ticks, kind, name] {
        CALLGRIND_TOGGLE_COLLECT;
        const std::string dump = kind + "-" + name + "-" + std::to_string(ticks - *ticksBefore);
        CALLGRIND_DUMP_STATS_AT(dump.c_str());
    });
}

// Runs the loop as it runs idle: counted after a settling time while the caret blinks, and
// again once it is still.
void CountLoop(const std::string& name, const int& ticks) {
    QEventLoop loop;
    CountStretch(kLoopSettleMs, "blinking", name, ticks);
    CountStretch(kStillFromMs, "loop", name, ticks);
    QTimer::singleShot(kStillFromMs + kLoopMs + 10, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Under valgrind: the two counts, each dumped under its name.
int Count() {
    win::testing::EmulatedWindows windows;
    windows.put_driver("Dport.sys", "D:\\Dport.sys");
    hw::reset_default_pc({});
    ShowQuillet(true);
    QuilletTicks(kWarmUp);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    QuilletTicks(kTicks);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("quillet");
    CloseQuillet();

    idle::MinimalRegisterView view;
    view.Show();
    MinimalTicks(view, kWarmUp);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    MinimalTicks(view, kTicks);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("minimal");
    view.Hide();

    // The changing tick: COM1's UART gives way to plain registers, +6 changes before every
    // tick, and the loop runs after three ticks of five, as a 60 Hz screen repaints 100 ticks:
    // the block, the texts, the lamps and three repaints in five ticks.
    hw::Pc& pc = hw::reset_default_pc({});
    pc.bus().detach(pc.com(1));
    hw::RegisterFile registers(pc.bus(), 0x3F8, 8);
    ShowQuillet(true);
    auto changingTicks = [&registers](int n) {
        static std::uint8_t value = 0;
        for (int i = 0; i < n; ++i) {
            registers.set(0x3FE, ++value);
            Form1->Timer1->Fire();
            if (i % 5 == 1 || i % 5 == 3 || i % 5 == 4) {
                // A frame's time passes, so the loop's paced calls are due: counts repeat.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                Application->ProcessMessages();
            }
        }
    };
    changingTicks(kChangingWarmUp);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    changingTicks(kChangingTicks);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("changing");
    CloseQuillet();

    // Idle in the loop with the real timers: quillet on COM1 with its hover timer and the
    // focused log's caret, and the minimal program.
    hw::reset_default_pc({});
    ShowQuillet(false);
    int quilletTicks = 0;
    Form1->Timer1->OnTimer = [&quilletTicks](TObject* s) {
        ++quilletTicks;
        Form1->Timer1Timer(s);
    };
    CountLoop("quillet", quilletTicks);
    CloseQuillet();
    view.Show();
    CountLoop("minimal", view.ticks);
    view.Hide();
    return 0;
}

// The instructions of each dump in folder, by the name it was dumped under.
std::map<std::string, double> ReadDumps(const std::filesystem::path& folder) {
    std::map<std::string, double> counts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::string line, name;
        double total = -1;
        while (std::getline(in, line)) {
            if (line.rfind("desc: Trigger: Client Request: ", 0) == 0)
                name = line.substr(line.rfind(' ') + 1);
            else if (line.rfind("summary: ", 0) == 0 || line.rfind("totals: ", 0) == 0)
                total = std::atof(line.c_str() + line.find(' ') + 1);
        }
        if (!name.empty() && total >= 0) counts[name] = total;
    }
    return counts;
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (RUNNING_ON_VALGRIND) return Count();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tick_instructions_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string command =
        "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" +
        (folder / "callgrind.%p").string() + " /proc/" + std::to_string(getpid()) + "/exe > " +
        (folder / "log").string() + " 2>&1";
    const int status = std::system(command.c_str());
    const auto counts = ReadDumps(folder);
    std::filesystem::remove_all(folder);
    if (status != 0 || !counts.contains("quillet") || !counts.contains("minimal")) {
        std::fprintf(stderr, "callgrind did not count both ticks (status %d)\n", status);
        return 1;
    }
    const double quillet = counts.at("quillet") / kTicks;
    const double minimal = counts.at("minimal") / kTicks;
    std::printf("instructions per idle tick: quillet %.0f, minimal %.0f, ratio %.2f\n", quillet,
                minimal, quillet / minimal);
    if (counts.contains("changing"))
        std::printf("instructions per changing tick, repaints included: quillet %.0f\n",
                    counts.at("changing") / kChangingTicks);
    std::printf("quillet per port request: %.0f (%.0f requests a tick)\n",
                quillet / kQuilletRequests, kQuilletRequests);
    const auto loop = [&counts](const std::string& kind, const std::string& name) {
        for (const auto& [dump, count] : counts)
            if (dump.rfind(kind + "-" + name + "-", 0) == 0)
                return std::pair{count, std::atof(dump.c_str() + dump.rfind('-') + 1)};
        return std::pair{0.0, 0.0};
    };
    for (const auto& [kind, caret] :
         {std::pair{"loop", "still"}, std::pair{"blinking", "blinking"}}) {
        const auto [quilletLoop, quilletLoopTicks] = loop(kind, "quillet");
        const auto [minimalLoop, minimalLoopTicks] = loop(kind, "minimal");
        if (quilletLoopTicks > 0 && minimalLoopTicks > 0)
            std::printf(
                "instructions per tick of the idle loop, all its events included, the caret "
                "%s: quillet %.0f (%.0f ticks), minimal %.0f (%.0f ticks), ratio %.2f\n",
                caret, quilletLoop / quilletLoopTicks, quilletLoopTicks,
                minimalLoop / minimalLoopTicks, minimalLoopTicks,
                (quilletLoop / quilletLoopTicks) / (minimalLoop / minimalLoopTicks));
    }
    return 0;
}
