// quillet's serial test terminal: 64 KB arriving at 115200 baud on the simulated COM1 line,
// received as lines in the terminal while the register view polls LPT1 every millisecond; and
// the memory the program takes while it receives at that rate, against the text it holds.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "hw/pc.h"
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

// The program's windows on a fresh emulated Windows and simulated PC, a modem on COM1's line,
// the base on LPT1 and the terminal open on Com1 at 115200 baud.
class Session {
  public:
    Session() {
        windows_.put_driver("Dport.sys", "D:\\Dport.sys");
        hw::Pc& pc = hw::reset_default_pc({});
        line_ = hw::TestLine::attach_to(pc.com(1));
        line_->set_modem({.cts = true, .dsr = true, .ri = false, .dcd = true});
        ShowQuillet(false);
        Form1->ComboBox1->SetText("LPT1");
        Form1->GCP();
        Form1->ComboBaudrate->UserChoose(br115200);
        Form1->SpeedButton1->Click();
    }
    ~Session() {
        CloseQuillet();
        line_.reset();
    }
    hw::TestLine& line() { return *line_; }

  private:
    win::testing::EmulatedWindows windows_;
    std::shared_ptr<hw::TestLine> line_;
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

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Lines arrive back to back at 115200 baud for `seconds`, fed to the line a tenth of a second at
// a time. Memory is measured as the heap in use, from the end of the first of those seconds (the
// windows and the line settled) to the end; 20 s instead of a minute, since the growth per byte
// is steady once the first second has passed.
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
        auto text = [] { return Form1->Memo1->Text().size() + Form1->Memo2->Text().size(); };
        std::size_t heapAtStart = 0, textAtStart = 0, receivedAtStart = 0, received = 0;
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
        const double held = double(text()) - double(textAtStart);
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
