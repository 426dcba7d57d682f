#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "hw/dev_port.h"
#include "hw/loopback_plug.h"
#include "hw/null_modem_link.h"
#include "hw/pc.h"
#include "hw/testing/test_line.h"

namespace {

using namespace std::chrono_literals;

hw::PcOptions virtual_pc() {
    hw::PcOptions options;
    options.virtual_clock = true;
    return options;
}

// Register block reads of every named base of the monitor: (base, register, expected).
struct NamedPort {
    std::uint16_t port;
    std::uint8_t expected;
};

class PcPorts : public ::testing::TestWithParam<NamedPort> {};

TEST_P(PcPorts, ReadAsAnIdleMachine) {
    hw::Pc pc(virtual_pc());
    EXPECT_EQ(pc.bus().in(GetParam().port), GetParam().expected) << std::hex << GetParam().port;
}

// 0x60 is an idle UART's line status, and 0x01 at 0x3FA means no interrupt is pending. The entries
// expecting 0xFF read just as an unclaimed port does.
INSTANTIATE_TEST_SUITE_P(
    Bases, PcPorts,
    ::testing::Values(NamedPort{0x3FD, 0x60}, NamedPort{0x2FD, 0x60}, NamedPort{0x3ED, 0x60},
                      NamedPort{0x2ED, 0x60}, NamedPort{0x3FA, 0x01}, NamedPort{0x379, 0xDF},
                      NamedPort{0x3BD, 0xDF}, NamedPort{0x279, 0xDF}, NamedPort{0x201, 0xF0},
                      NamedPort{0x388, 0x06}, NamedPort{0x64, 0x14}, NamedPort{0x43, 0xFF},
                      NamedPort{0x3BF, 0xFF}, NamedPort{0x80, 0xFF}, NamedPort{0x3F0, 0xFF}));

TEST(Pc, TimerAsTheBiosLeftIt) {
    hw::Pc pc(virtual_pc());
    EXPECT_EQ(pc.timer().mode(0), 3u);
    EXPECT_EQ(pc.timer().mode(1), 2u);
    EXPECT_EQ(pc.bus().in(0x41), 18);
    // About six ticks at the timer's 1.193 MHz, fewer than the 18 of a full period, so the count
    // is lower and has not wrapped.
    pc.virtual_clock()->advance(std::chrono::microseconds(5));
    EXPECT_LT(pc.bus().in(0x41), 18);
}

TEST(Pc, LinesFromOptions) {
    hw::PcOptions options = virtual_pc();
    // Index 0 is COM1. Naming COM4 from COM2 plugs in both ends, even though COM4's own entry says
    // none.
    options.com_lines = {"loopback", "null-modem:4", "none", "none"};
    hw::Pc pc(options);
    EXPECT_NE(dynamic_cast<hw::LoopbackPlug*>(pc.com(1).line().get()), nullptr);
    EXPECT_NE(dynamic_cast<hw::NullModemLink*>(pc.com(2).line().get()), nullptr);
    EXPECT_NE(dynamic_cast<hw::NullModemLink*>(pc.com(4).line().get()), nullptr);
    EXPECT_EQ(pc.com(3).line(), nullptr);
    pc.bus().out(0x2FC, 0x01);  // DTR on COM2 shows as DSR and DCD on COM4
    // 0xA0 is DCD (0x80) plus DSR (0x20); CTS stays clear because RTS was not raised.
    EXPECT_EQ(pc.bus().in(0x2EE) & 0xF0, 0xA0);
}

TEST(Pc, BadLinesAreRefused) {
    for (const char* bad : {"modem", "null-modem:1", "null-modem:9", "pty-"}) {
        hw::PcOptions options = virtual_pc();
        // This is COM1's entry, so null-modem:1 would join the port to itself, and 9 names no
        // port.
        options.com_lines[0] = bad;
        EXPECT_THROW(hw::Pc pc(options), std::invalid_argument) << bad;
    }
    EXPECT_THROW(hw::Pc(virtual_pc()).com(5), std::out_of_range);
    EXPECT_THROW(hw::Pc(virtual_pc()).lpt(0), std::out_of_range);
}

TEST(Pc, BadLinesFromTheUserAreSaidAndLeftOut) {
    for (const char* bad : {"modem", "null-modem:1", "pty-"}) {
        hw::PcOptions options = virtual_pc();
        options.lines_from_user = true;
        options.com_lines = {bad, "loopback", "none", "none"};
        testing::internal::CaptureStderr();
        hw::Pc pc(options);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("KIT_HW_COM1=") + bad), std::string::npos) << said;
        EXPECT_NE(said.find("COM1 has no line in this run"), std::string::npos) << said;
        EXPECT_EQ(pc.com(1).line(), nullptr) << bad;
        EXPECT_NE(pc.com(2).line(), nullptr) << bad;
        EXPECT_EQ(pc.bus().in(0x3FF), 0x00) << bad;  // the UART still answers
    }
}

class Environment : public ::testing::Test {
  protected:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copied before setenv, which may overwrite the text getenv points to. An empty optional
        // records that the name was unset, so the destructor removes it rather than leaving an
        // empty string.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }
    ~Environment() override {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Environment, OptionsFromTheEnvironment) {
    set("KIT_HW_CLOCK", "virtual");
    set("KIT_HW_AUDIO", "0");
    set("KIT_HW_COM3", "loopback");
    const auto options = hw::PcOptions::from_environment();
    EXPECT_TRUE(options.virtual_clock);
    EXPECT_FALSE(options.audio);
    EXPECT_EQ(options.com_lines[2], "loopback");
    EXPECT_EQ(options.com_lines[0], "none");
    EXPECT_TRUE(options.lines_from_user);
}

TEST(DefaultPc, PortsReachTheSimulatedBus) {
    hw::Pc& pc = hw::reset_default_pc(virtual_pc());
    EXPECT_EQ(&hw::default_pc(), &pc);
    EXPECT_FALSE(hw::real_ports_selected());
    hw::default_ports().out(0x3FF, 0x42);
    EXPECT_EQ(pc.bus().in(0x3FF), 0x42);
    EXPECT_EQ(hw::default_ports().in(0x3FD), 0x60);
    hw::Pc& fresh = hw::reset_default_pc(virtual_pc());
    // The old machine's scratch register held 0x42; reading 0 shows that default_ports() now
    // reaches the new one.
    EXPECT_EQ(hw::default_ports().in(0x3FF), 0x00);
    EXPECT_EQ(&hw::default_pc(), &fresh);
}

// The real-port backend against an ordinary file standing in for the device.
TEST(DevPort, ReadsAndWritesAtThePortOffset) {
    const auto path =
        std::filesystem::temp_directory_path() / ("kit-hw-ports-" + std::to_string(getpid()));
    {
        std::ofstream file(path, std::ios::binary);
        // A port number is the byte offset in the file, so 0x400 bytes cover ports up to 0x3FF.
        std::string bytes(0x400, '\0');
        bytes[0x3FD] = '\x60';
        file << bytes;
    }
    {
        hw::DevPortIo ports(path.string());
        EXPECT_EQ(ports.in(0x3FD), 0x60);
        ports.out(0x3F8, 0x5A);
        EXPECT_EQ(ports.in(0x3F8), 0x5A);
        EXPECT_EQ(ports.last_error(), 0);
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes[0x3F8], '\x5A');
    std::filesystem::remove(path);
    EXPECT_THROW(hw::DevPortIo("/nonexistent/kit-ports"), std::system_error);
}

// KIT_HW_PORTS naming a device that does not open: said once with the reason, never opened
// again, reads FFh, writes go nowhere, nothing raised.
TEST(DevPort, ADeviceThatDoesNotOpenIsSaidOnceAndLeftAlone) {
    struct Case {
        std::string device;
        int error;
    };
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const Case& c : {Case{"/nonexistent/kit-ports", ENOENT}, Case{folder, EISDIR}}) {
        ::setenv("KIT_HW_PORTS", c.device.c_str(), 1);
        hw::reset_default_ports();
        testing::internal::CaptureStderr();
        for (int tick = 0; tick < 100; ++tick) {
            EXPECT_EQ(hw::default_ports().in(0x3FD), 0xFF);
            hw::default_ports().out(0x3F8, 0x41);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(hw::real_ports_error(), c.error) << c.device;
        EXPECT_FALSE(hw::real_ports_selected());
        const std::string line = c.device + ": " + std::strerror(c.error);
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find(line), said.rfind(line)) << said;
    }
    ::unsetenv("KIT_HW_PORTS");
    hw::reset_default_ports();
    EXPECT_EQ(hw::real_ports_error(), 0);
}

// The monitor's poll on one thread, a serial driver's interrupt work on another, bytes
// arriving from a third, all on real time.
TEST(PcThreads, PollDriverAndLineTogether) {
    hw::Pc pc;
    hw::Bus& bus = pc.bus();
    auto line = hw::TestLine::attach_to(pc.com(1));
    // Opens the divisor latch so the next two writes set divisor 1, 115200 baud; 0x03 then closes
    // it and picks 8N1, about 87 us a byte. 0x07 enables and clears the FIFOs with a one-byte
    // trigger level, and 0x0B raises DTR, RTS and OUT2.
    bus.out(0x3FB, 0x80);
    bus.out(0x3F8, 1);
    bus.out(0x3F9, 0);
    bus.out(0x3FB, 0x03);
    bus.out(0x3FA, 0x07);
    bus.out(0x3FC, 0x0B);
    std::atomic<int> received{0};
    pc.com(1).set_interrupt_handler([&] {
        // Works until bit 0 of the IIR says nothing is pending. Received data (0x04) and character
        // timeout (0x0C) are drained through the data register; line status, the other enabled
        // cause, is cleared by reading the LSR.
        for (;;) {
            const std::uint8_t iir = bus.in(0x3FA);
            if (iir & 1) break;
            if ((iir & 0x0E) == 0x04 || (iir & 0x0E) == 0x0C)
                while (bus.in(0x3FD) & 1) {
                    bus.in(0x3F8);
                    ++received;
                }
            else
                bus.in(0x3FD);
        }
    });
    // Interrupts are enabled only once the handler is in place.
    bus.out(0x3F9, 0x05);
    std::atomic<bool> stop{false};
    std::thread poll([&] {
        // Leaves out 0x3F8, 0x3FA and 0x3FD, whose reads would take a byte or clear interrupt or
        // error state that the handler relies on.
        while (!stop)
            for (std::uint16_t p = 0x3F9; p <= 0x3FF; ++p)
                if (p != 0x3FA && p != 0x3FD) bus.in(p);
    });
    std::thread sender([&] {
        for (int i = 0; i < 50; ++i) line->inject("0123456789");
    });
    sender.join();
    // The sender's end means the frames are handed over, not that they have arrived: 500 of them
    // need about 43 ms on the line. The wait gives up after roughly 5 s.
    for (int i = 0; i < 500 && received < 500; ++i) std::this_thread::sleep_for(10ms);
    stop = true;
    poll.join();
    EXPECT_EQ(received, 500);
}

}  // namespace
