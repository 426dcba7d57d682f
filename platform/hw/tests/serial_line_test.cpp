#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hw/bus.h"
#include "hw/clock.h"
#include "hw/loopback_plug.h"
#include "hw/null_modem_link.h"
#include "hw/pty_line.h"
#include "hw/testing/test_line.h"
#include "hw/uart16550.h"

namespace {

using hw::kLsr;
using hw::kMcr;
using hw::kMsr;
using hw::kRbrThr;

class Lines : public ::testing::Test {
  protected:
    Lines() : bus(clock), a(bus, 0x3F8), b(bus, 0x2F8) {}

    // Sets divisor 1 and 8N1, then turns the FIFO on. Offsets 0 and 1 reach the divisor only while
    // bit 7 of offset 3 is set, so 0x03 must come after them, or later data writes would change
    // the baud rate. Without the FIFO, a second byte arriving before a drain would overrun the
    // first.
    static void program(hw::Bus& bus, std::uint16_t base) {
        bus.out(base + 3, 0x80);
        bus.out(base + 0, 1);
        bus.out(base + 1, 0);
        bus.out(base + 3, 0x03);
        bus.out(base + 2, 0x01);
    }
    // Takes bytes while the data-ready bit is set and returns an empty string when there are none.
    // It does not advance the clock, so it sees only frames that have already completed.
    std::string drain(std::uint16_t base) {
        std::string got;
        while (bus.in(base + kLsr) & 0x01) got.push_back(static_cast<char>(bus.in(base + kRbrThr)));
        return got;
    }

    // Declaration order is construction order: the bus needs the clock and both UARTs need the
    // bus. Destruction runs the other way.
    hw::VirtualClock clock;
    hw::Bus bus;
    hw::Uart16550 a, b;
};

TEST_F(Lines, NothingAttachedLeavesInputsInactive) {
    a.attach_line(nullptr);
    program(bus, 0x3F8);
    bus.out(0x3F8 + kMcr, 0x03);
    bus.out(0x3F8, 'x');
    // A frame at 115200 baud lasts about 87 us, so 1 ms is ample for 'x' to leave. 0x60 then means
    // an idle transmitter and nothing received.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(bus.in(0x3F8 + kMsr), 0x00);
    EXPECT_EQ(bus.in(0x3F8 + kLsr), 0x60);
}

TEST_F(Lines, LoopbackPlug) {
    hw::LoopbackPlug::plug_into(a);
    program(bus, 0x3F8);
    bus.out(0x3F8 + kMcr, 0x01);
    // 0xAA is DSR and DCD (0xA0) plus their change bits (0x0A). This read clears the changes, so
    // the next value, 0xB1, carries only the new CTS change.
    EXPECT_EQ(bus.in(0x3F8 + kMsr), 0xAA);  // DTR -> DSR and DCD
    bus.out(0x3F8 + kMcr, 0x03);
    EXPECT_EQ(bus.in(0x3F8 + kMsr), 0xB1);  // RTS -> CTS
    bus.out(0x3F8, 'h');
    bus.out(0x3F8, 'i');
    clock.advance(a.frame_time() * 2);
    EXPECT_EQ(drain(0x3F8), "hi");
    // Bit 6 of the line control register sends a break, which comes back as the break bit, 0x10,
    // one frame later.
    bus.out(0x3F8 + 3, 0x43);
    clock.advance(a.frame_time());
    EXPECT_EQ(bus.in(0x3F8 + kLsr) & 0x10, 0x10);
}

TEST_F(Lines, NullModemBothWays) {
    hw::NullModemLink::connect(a, b);
    program(bus, 0x3F8);
    program(bus, 0x2F8);
    bus.out(0x3F8 + kMcr, 0x01);
    EXPECT_EQ(bus.in(0x2F8 + kMsr), 0xAA);
    bus.out(0x2F8 + kMcr, 0x02);
    EXPECT_EQ(bus.in(0x3F8 + kMsr), 0x11);
    bus.out(0x3F8, 'p');
    bus.out(0x2F8, 'q');
    // Stops one clock unit before the frame ends to show that a byte arrives at the end of its
    // frame and not earlier.
    clock.advance(a.frame_time() - hw::Duration{1});
    EXPECT_EQ(drain(0x2F8), "");
    clock.advance(hw::Duration{1});
    EXPECT_EQ(drain(0x2F8), "p");
    EXPECT_EQ(drain(0x3F8), "q");
    bus.out(0x3F8 + 3, 0x43);
    clock.advance(a.frame_time());
    EXPECT_EQ(bus.in(0x2F8 + kLsr) & 0x10, 0x10);
}

TEST_F(Lines, NullModemCutWhenOneEndTakesAnotherLine) {
    hw::NullModemLink::connect(a, b);
    program(bus, 0x3F8);
    bus.out(0x2F8 + kMcr, 0x03);
    EXPECT_EQ(bus.in(0x3F8 + kMsr) & 0xF0, 0xB0);
    // Giving b another line cuts the link at both ends: a's inputs drop, and its 'x' reaches
    // neither b nor the new line.
    auto test = hw::TestLine::attach_to(b);
    EXPECT_EQ(bus.in(0x3F8 + kMsr) & 0xF0, 0x00);
    bus.out(0x3F8, 'x');
    clock.advance(a.frame_time() * 2);
    EXPECT_EQ(drain(0x2F8), "");
    EXPECT_EQ(test->sent(), "");
}

TEST_F(Lines, NullModemAcrossBusesIsRefused) {
    hw::VirtualClock other_clock;
    hw::Bus other_bus(other_clock);
    hw::Uart16550 c(other_bus, 0x3F8);
    EXPECT_THROW(hw::NullModemLink::connect(a, c), std::invalid_argument);
}

// Opens the terminal without making it the controlling one and without blocking. Raw mode stops
// echo, line buffering and newline translation, which would alter the bytes under test. Returns a
// negative value on failure; the caller closes the descriptor.
int open_terminal(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios raw{};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
    }
    return fd;
}

TEST_F(Lines, PseudoTerminalBothWays) {
    const auto link =
        std::filesystem::temp_directory_path() / ("kit-hw-com-" + std::to_string(getpid()));
    auto pty = hw::PtyLine::attach_to(a, link.string());
    ASSERT_FALSE(pty->path().empty());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), pty->path());
    program(bus, 0x3F8);
    EXPECT_EQ(bus.in(0x3F8 + kMsr) & 0xF0, 0xB0);

    const int fd = open_terminal(link.string());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "hey", 3), 3);
    // The bytes cross from the descriptor in real time, so this polls for up to about a second.
    // The virtual clock stays still until all three are queued, which makes the "he" then "y"
    // split exact.
    for (int i = 0; i < 200 && a.frames_on_the_way() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(a.frames_on_the_way(), 3u);
    clock.advance(a.frame_time() * 2);
    EXPECT_EQ(drain(0x3F8), "he");  // at the line's pace
    clock.advance(a.frame_time());
    EXPECT_EQ(drain(0x3F8), "y");

    bus.out(0x3F8, 'o');
    bus.out(0x3F8, 'k');
    clock.advance(a.frame_time() * 2);
    std::string got;
    pollfd p{fd, POLLIN, 0};
    while (got.size() < 2 && poll(&p, 1, 1000) > 0) {
        char c[8];
        const ssize_t n = read(fd, c, sizeof c);
        if (n > 0) got.append(c, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, "ok");
    close(fd);
    a.attach_line(nullptr);
    pty.reset();
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}

// What stands where the link should go: only nothing or an earlier link to a pseudo-terminal
// gives way; anything else is left as it was and stderr names it and the reason.
TEST_F(Lines, PseudoTerminalLinkReplacesOnlyAnEarlierLink) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("kit-hw-links-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "a folder");
    std::ofstream(folder / "notes.txt") << "data\n";
    fs::create_symlink(folder / "notes.txt", folder / "other link");
    fs::create_symlink("/dev/pts/987654", folder / "earlier link");
    struct Case {
        const char* name;
        const char* reason;  // nullptr: the link is made
    };
    const Case cases[] = {
        {"fresh", nullptr},
        {"earlier link", nullptr},
        {"notes.txt", "it exists and is no earlier link to a pseudo-terminal"},
        {"a folder", "it exists and is no earlier link to a pseudo-terminal"},
        {"other link", "it exists and is no earlier link to a pseudo-terminal"},
        {"missing/link", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const fs::path link = folder / c.name;
        testing::internal::CaptureStderr();
        auto pty = hw::PtyLine::attach_to(a, link.string());
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(pty->path().empty());
        if (c.reason == nullptr) {
            EXPECT_EQ(fs::read_symlink(link).string(), pty->path()) << c.name;
            EXPECT_EQ(said, "") << c.name;
        } else {
            EXPECT_NE(said.find(link.string() + " not made: " + c.reason), std::string::npos)
                << said;
            EXPECT_NE(said.find("the line's terminal is " + pty->path()), std::string::npos)
                << said;
        }
        a.attach_line(nullptr);
        pty.reset();
        if (c.reason == nullptr) {
            EXPECT_FALSE(fs::is_symlink(link)) << c.name;
        }
    }
    std::ifstream notes(folder / "notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "data\n");
    EXPECT_TRUE(fs::is_directory(folder / "a folder"));
    EXPECT_EQ(fs::read_symlink(folder / "other link"), folder / "notes.txt");
    fs::remove_all(folder);
}

// A line that lives to the end of the process, as the kit's PC does: its link goes at exit and
// on SIGTERM and SIGINT.
TEST_F(Lines, PseudoTerminalLinkGoesWhenTheProcessEnds) {
    const std::string link =
        (std::filesystem::temp_directory_path() / ("kit-hw-end-" + std::to_string(getpid())))
            .string();
    for (int signal : {0, SIGTERM, SIGINT}) {
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        if (child == 0) {
            static hw::VirtualClock* clock = new hw::VirtualClock;
            static hw::Bus* bus = new hw::Bus(*clock);
            static hw::Uart16550* uart = new hw::Uart16550(*bus, 0x3F8);  // never destroyed
            hw::PtyLine::attach_to(*uart, link);
            char byte = 'x';
            [[maybe_unused]] auto n = write(ready[1], &byte, 1);
            if (signal == 0 && read(go[0], &byte, 1) == 1) std::exit(0);
            for (;;) pause();
        }
        close(ready[1]);
        close(go[0]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << signal;
        if (signal != 0) {
            kill(child, signal);
        } else {
            EXPECT_EQ(write(go[1], &byte, 1), 1);
        }
        close(go[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        }
        EXPECT_FALSE(std::filesystem::is_symlink(link)) << signal;
        std::filesystem::remove(link);
    }
}

// A far end that writes far more than the line carries at once: every byte arrives, in order.
TEST_F(Lines, PseudoTerminalCarriesALongBurstWholeAndInOrder) {
    auto pty = hw::PtyLine::attach_to(a);
    program(bus, 0x3F8);  // 115200 baud, FIFO on
    const int fd = open_terminal(pty->path());
    ASSERT_GE(fd, 0);
    std::string sent;
    // Since 7 is odd, each run of 256 covers every byte value, control characters included. The i
    // / 256 term shifts the next run by one, so losing a whole block of 256 would show.
    for (int i = 0; i < 20000; ++i) sent.push_back(static_cast<char>(i * 7 + i / 256));
    std::size_t written = 0;
    std::string got;
    // Only rounds with no frame on the way count as idle, so a stalled transfer ends after 5000
    // sleeps of 1 ms. The write may accept part of the data or none, hence the running offset.
    for (int idle = 0; got.size() < sent.size() && idle < 5000;) {
        if (written < sent.size()) {
            const ssize_t n = write(fd, sent.data() + written, sent.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
        }
        if (a.frames_on_the_way() == 0) {
            ++idle;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        clock.advance(a.frame_time() * 8);  // half the FIFO, drained at once
        got += drain(0x3F8);
    }
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "bytes changed or out of order";
    close(fd);
    a.attach_line(nullptr);
}

// A thread sanitizer starts a thread of its own with the process's first new thread: one made
// and ended first keeps that one out of what a comparison of two sets sees.
std::set<std::string> threads_of_this_process() {
    [[maybe_unused]] static const bool sanitizer_thread_started = [] {
        std::thread([] {}).join();
        return true;
    }();
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename().string());
    return ids;
}

// Matching at position 0 skips the similar "nonvoluntary" line, and 24 is the length of the label.
// Returns -1 if the line is not found.
long voluntary_switches(const std::string& thread) {
    std::ifstream status("/proc/self/task/" + thread + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1;
}

TEST_F(Lines, PseudoTerminalReaderSleepsWhileNothingArrives) {
    const std::set<std::string> before = threads_of_this_process();
    auto pty = hw::PtyLine::attach_to(a);
    std::vector<std::string> started;
    for (const std::string& id : threads_of_this_process())
        if (before.count(id) == 0) started.push_back(id);
    ASSERT_EQ(started.size(), 1u);
    program(bus, 0x3F8);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A thread that blocks adds a voluntary switch each time, so a reader that polled would push
    // the count up during the 200 ms. The 20 ms before this lets it settle into its first wait.
    const long first = voluntary_switches(started[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(voluntary_switches(started[0]) - first, 1) << "the reader woke while idle";
    a.attach_line(nullptr);
}

TEST_F(Lines, TestLineRecordsWithTimes) {
    auto line = hw::TestLine::attach_to(a);
    program(bus, 0x3F8);
    bus.out(0x3F8, '1');
    bus.out(0x3F8, '2');
    // Both bytes are written at time zero, so they finish at one and two frame times; the third
    // frame is slack.
    clock.advance(a.frame_time() * 3);
    const auto sent = line->sent_frames();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].time, a.frame_time());
    EXPECT_EQ(sent[1].time, a.frame_time() * 2);
    line->clear_record();
    EXPECT_TRUE(line->sent().empty());
    EXPECT_TRUE(line->output_changes().empty());
}

}  // namespace
