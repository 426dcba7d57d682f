// quillet's serial test terminal receiving on the simulated COM1 line at 115200 baud while the
// register view polls LPT1 every millisecond (the real 1 ms window timer, the lamps, the logs).
//
// Offscreen (QT_QPA_PLATFORM defaults to offscreen here), so repaints are drawn into the
// window's backing store but shown nowhere; under a real display they cost more.
//
// BM_SixtyFourKilobytesAsLinesWhilePollingLpt1: 64 KB injected at once on a test line, received
//   as lines; the wall time from the injection to the last line in Memo2, everything on every
//   thread included, against the line time of those bytes (1.0 is the line's own pace; the
//   goal is to keep it). Also the number of OnRxChar deliveries and the poll ticks per second.
// BM_CpuWhileReceivingAt115200: a terminal program at the far end of a pseudo-terminal line sends
//   lines as fast as the line takes them. Each round is a fresh program; after one second to
//   settle, CPU time is taken over five seconds, per thread, from /proc/self/task: the main
//   thread (message loop, poll ticks, event deliveries, OnRxChar, repaints), "hw clock" (the
//   simulated hardware's timer thread: frame arrivals, the UART's interrupt service and the
//   driver's queue), "TThread" (the serial event thread: its waits and hand-offs), "pty line"
//   (the line's reader) and any other thread of the process; the far end's writer thread is the
//   other program and is left out. Figures are shares of one core; cpu_total is compared with
//   the goal of at most 0.10. Also: wake-ups of the clock thread per second (its voluntary and
//   involuntary context switches), the context switches of the main thread, the event thread and
//   the clock thread per OnRxChar delivery (counts that the machine's load moves less than
//   times; the main thread's include its poll ticks and repaints), OnRxChar events per second,
//   the line pace reached (bytes that arrived in Memo2 against the line rate, the goal at least
//   0.999) and whether every line arrived whole and in order.
// BM_MemoryWhileReceivingAt115200: the heap the whole program (every thread) takes while it
//   receives, against the bytes its two memos came to hold (code page 1251, one byte per
//   character and per line break, as the edit controls keep them); the goal is at most 2.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "hw/pc.h"
#include "hw/pty_line.h"
#include "hw/testing/test_line.h"
#include "quillet_session.h"
#include "win/testing/emulated_windows.h"

namespace {

constexpr int kLines = 1024;
constexpr int kLineBytes = 64;  // 62 characters, CR, LF

std::string LineText(int i) {
    std::string text = "line " + std::to_string(10000 + i) + " ";
    text += std::string(62 - text.size(), char('a' + i % 26));
    return text;
}

// The program's windows on a fresh emulated Windows and simulated PC, a modem (a test line) or a
// pseudo-terminal on COM1's line, the base on LPT1 and the terminal open on Com1 at 115200 baud.
class Session {
  public:
    explicit Session(bool pty = false) {
        windows_.put_driver("Dport.sys", "D:\\Dport.sys");
        hw::Pc& pc = hw::reset_default_pc({});
        if (pty) {
            pty_ = hw::PtyLine::attach_to(pc.com(1));
        } else {
            line_ = hw::TestLine::attach_to(pc.com(1));
            line_->set_modem({.cts = true, .dsr = true, .ri = false, .dcd = true});
        }
        ShowQuillet(false);
        Form1->ComboBox1->SetText("LPT1");
        Form1->GCP();
        Form1->ComboBaudrate->UserChoose(br115200);
        Form1->SpeedButton1->Click();
    }
    ~Session() {
        CloseQuillet();
        if (pty_) hw::default_pc().com(1).attach_line(nullptr);
        line_.reset();
        pty_.reset();
    }
    hw::TestLine& line() { return *line_; }
    const std::string& ptyPath() const { return pty_->path(); }

  private:
    win::testing::EmulatedWindows windows_;
    std::shared_ptr<hw::TestLine> line_;
    std::shared_ptr<hw::PtyLine> pty_;
};

void BM_SixtyFourKilobytesAsLinesWhilePollingLpt1(benchmark::State& state) {
    std::string bytes;
    for (int i = 0; i < kLines; ++i) bytes += LineText(i) + "\r\n";
    const double lineSeconds = double(bytes.size()) * 10 / 115200;
    for (auto _ : state) {
        Session session;
        if (!Form1->Comm1->PortOpened() || BasePort != 0x378) {
            state.SkipWithError("the terminal did not open on Com1 with the base on LPT1");
            break;
        }
        int ticks = 0;
        Form1->Timer1->OnTimer = [&ticks](TObject* s) {
            ++ticks;
            Form1->Timer1Timer(s);
        };
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        bool closing = false;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (closing) return;
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (Form1->Memo2->Lines()->Count() >= kLines || elapsed > 3 * lineSeconds) {
                closing = true;
                Form1->Close();
            }
        });
        check.start(2);
        session.line().inject(bytes);
        Application->Run();

        int complete = 0;
        for (int i = 0; i < Form1->Memo2->Lines()->Count() && i < kLines; ++i)
            complete += Form1->Memo2->Lines()->Get(i) == LineText(i);
        int deliveries = 0;
        for (int i = 0; i < Form1->Memo1->Lines()->Count(); ++i)
            deliveries += Form1->Memo1->Lines()->Get(i).rfind("Чтение ", 0) == 0;
        state.SetIterationTime(elapsed);
        state.counters["lines_complete"] = complete;
        state.counters["lines_expected"] = kLines;
        state.counters["line_time_s"] = lineSeconds;
        state.counters["elapsed_per_line_time"] = elapsed / lineSeconds;
        state.counters["deliveries"] = deliveries;
        state.counters["poll_ticks_per_s"] = double(ticks) / elapsed;
        if (complete != kLines) state.SkipWithError("lines were lost or garbled");
    }
}
BENCHMARK(BM_SixtyFourKilobytesAsLinesWhilePollingLpt1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// CPU time and context switches of each thread of the process, by thread name ("main" for the
// process's first thread), summed over threads of the same name.
struct ThreadUse {
    double seconds = 0;
    double switches = 0;
};
std::map<std::string, ThreadUse> ThreadUses() {
    std::map<std::string, ThreadUse> uses;
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return uses;
    const std::string self = std::to_string(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == "..") continue;
        const std::string at = "/proc/self/task/" + tid + "/";
        std::string name;
        std::getline(std::ifstream(at + "comm"), name);
        if (tid == self) name = "main";
        ThreadUse& use = uses[name];
        double ns = 0;
        std::ifstream(at + "schedstat") >> ns;
        use.seconds += ns / 1e9;
        std::ifstream status(at + "status");
        for (std::string line; std::getline(status, line);) {
            std::istringstream fields(line);
            std::string key;
            double n = 0;
            if (fields >> key >> n && key.find("ctxt_switches:") != std::string::npos)
                use.switches += n;
        }
    }
    ::closedir(dir);
    return uses;
}

constexpr const char* kFarEnd = "far end";

// The bytes of the numbered lines that have come so far: the finished lines and the one begun.
double ReceivedBytes() {
    return double(Form1->Memo2->Lines()->Count()) * kLineBytes + double(Form1->RxLine.size());
}

// The terminal program at the far end of the pty: sends the numbered lines from `next` on, as
// fast as the line takes them, until stop is set.
void SendLines(const std::string& path, std::atomic<bool>& stop, int& next) {
    pthread_setname_np(pthread_self(), kFarEnd);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    std::string out;
    while (!stop.load()) {
        if (out.empty()) out = LineText(next++) + "\r\n";
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::write(fd, out.data(), out.size());
        if (n > 0) out.erase(0, static_cast<std::size_t>(n));
    }
    ::close(fd);
}

void BM_CpuWhileReceivingAt115200(benchmark::State& state) {
    constexpr double kSettle = 1, kMeasured = 5;
    constexpr double kBytesPerSecond = 115200.0 / 10;
    for (auto _ : state) {
        Session session(true);
        if (!Form1->Comm1->PortOpened() || BasePort != 0x378) {
            state.SkipWithError("the terminal did not open on Com1 with the base on LPT1");
            break;
        }
        std::atomic<bool> stop{false};
        int sent = 0;
        std::thread farEnd([&] { SendLines(session.ptyPath(), stop, sent); });
        std::map<std::string, ThreadUse> before, after;
        double bytesBefore = 0, bytesAfter = 0;
        int logBefore = 0, logAfter = 0;
        std::chrono::steady_clock::time_point from, to;
        QTimer::singleShot(int(kSettle * 1000), [&] {
            before = ThreadUses();
            bytesBefore = ReceivedBytes();
            logBefore = Form1->Memo1->Lines()->Count();
            from = std::chrono::steady_clock::now();
        });
        QTimer::singleShot(int((kSettle + kMeasured) * 1000), [&] {
            after = ThreadUses();
            bytesAfter = ReceivedBytes();
            logAfter = Form1->Memo1->Lines()->Count();
            to = std::chrono::steady_clock::now();
            Form1->Close();
        });
        Application->Run();
        stop.store(true);
        farEnd.join();

        int inOrder = 0;
        const int lines = Form1->Memo2->Lines()->Count();
        while (inOrder < lines && Form1->Memo2->Lines()->Get(inOrder) == LineText(inOrder))
            ++inOrder;
        const double seconds = std::chrono::duration<double>(to - from).count();
        auto share = [&](const std::string& name) {
            return (after[name].seconds - before[name].seconds) / seconds;
        };
        double total = 0, others = 0;
        for (const auto& [name, use] : after) {
            if (name == kFarEnd) continue;
            const double s = share(name);
            total += s;
            if (name != "main" && name != "hw clock" && name != "TThread" && name != "pty line")
                others += s;
        }
        state.SetIterationTime(seconds);
        state.counters["cpu_total"] = total;
        state.counters["cpu_main"] = share("main");
        state.counters["cpu_hw_clock"] = share("hw clock");
        state.counters["cpu_event_thread"] = share("TThread");
        state.counters["cpu_pty_line"] = share("pty line");
        state.counters["cpu_other"] = others;
        state.counters["hw_clock_switches_per_s"] =
            (after["hw clock"].switches - before["hw clock"].switches) / seconds;
        // OnRxChar logs two lines to Memo1.
        const double deliveries = double(logAfter - logBefore) / 2;
        state.counters["onrxchar_per_s"] = deliveries / seconds;
        auto perDelivery = [&](const std::string& name) {
            return deliveries > 0 ? (after[name].switches - before[name].switches) / deliveries : 0;
        };
        state.counters["switches_per_delivery_main"] = perDelivery("main");
        state.counters["switches_per_delivery_event_thread"] = perDelivery("TThread");
        state.counters["switches_per_delivery_hw_clock"] = perDelivery("hw clock");
        state.counters["line_pace"] = (bytesAfter - bytesBefore) / (kBytesPerSecond * seconds);
        // Every line shown, up to the last one (which may have come only in part), is the one sent.
        if (lines < 2 || inOrder < lines - 1)
            state.SkipWithError("lines were lost, reordered or garbled");
    }
}
BENCHMARK(BM_CpuWhileReceivingAt115200)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) {
                            return *std::max_element(v.begin(), v.end());
                        })
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The bytes a memo holds: one per character (code page 1251) and one per line break.
double HeldBytes(TCustomMemo* memo) {
    double bytes = 0;
    TStrings* lines = memo->Lines();
    for (int i = 0; i < lines->Count(); ++i) {
        for (unsigned char c : lines->Get(i)) bytes += (c & 0xC0) != 0x80;
        bytes += 1;
    }
    return bytes;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Lines arrive back to back at 115200 baud for `seconds`, fed to the line a tenth of a second at
// a time. Memory is measured as the heap in use (all threads), from the end of the first of
// those seconds (the windows and the line settled) to the end; 20 s instead of a minute, since
// the growth per byte is steady once the first second has passed. heap_growth_per_text_byte
// divides the growth by the bytes the two memos came to hold meanwhile (HeldBytes), the figure
// kept at most 2; heap_growth_per_received_byte by the bytes that arrived on the line.
void BM_MemoryWhileReceivingAt115200(benchmark::State& state) {
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        Session session;
        if (!Form1->Comm1->PortOpened()) {
            state.SkipWithError("the terminal did not open on Com1");
            break;
        }
        const std::size_t perTenth = 11520 / 10;
        std::string feed;
        int fed = 0;
        auto text = [] { return HeldBytes(Form1->Memo1) + HeldBytes(Form1->Memo2); };
        std::size_t heapAtStart = 0, receivedAtStart = 0, received = 0;
        double textAtStart = 0;
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            while (feed.size() < perTenth) feed += LineText(fed++) + "\r\n";
            session.line().inject(feed.substr(0, perTenth));
            feed.erase(0, perTenth);
            received += perTenth;
        });
        pace.start(100);
        QTimer::singleShot(1000, [&] {
            heapAtStart = HeapInUse();
            textAtStart = text();
            receivedAtStart = received;
        });
        QTimer::singleShot(seconds * 1000, [] { Form1->Close(); });
        Application->Run();
        const double grown = double(HeapInUse()) - double(heapAtStart);
        const double held = text() - textAtStart;
        const double got = double(received - receivedAtStart);
        state.SetIterationTime(seconds);
        state.counters["heap_growth_per_text_byte"] = held > 0 ? grown / held : 0;
        state.counters["heap_growth_per_received_byte"] = got > 0 ? grown / got : 0;
        state.counters["text_bytes_per_received_byte"] = got > 0 ? held / got : 0;
        state.counters["received_bytes"] = got;
    }
}
BENCHMARK(BM_MemoryWhileReceivingAt115200)
    ->Arg(20)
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
