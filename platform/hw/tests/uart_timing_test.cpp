// The receiver's timing as a program sees it: every frame arrives at its own line time, the
// FIFO's trigger level and the character timeout show at their moments, whatever the times at
// which the program looks and however late the clock's own wakes come.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hw/bus.h"
#include "hw/clock.h"
#include "hw/testing/test_line.h"
#include "hw/uart16550.h"

namespace hwtest {
namespace {

constexpr std::uint16_t kBase = 0x3F8;

std::uint8_t In(hw::Bus& bus, unsigned reg) {
    return bus.in(static_cast<std::uint16_t>(kBase + reg));
}
void Out(hw::Bus& bus, unsigned reg, std::uint8_t value) {
    bus.out(static_cast<std::uint16_t>(kBase + reg), value);
}

void Program(hw::Bus& bus, unsigned divisor, std::uint8_t lcr, std::uint8_t fcr) {
    Out(bus, hw::kLcr, 0x80);
    Out(bus, hw::kRbrThr, static_cast<std::uint8_t>(divisor & 0xFF));
    Out(bus, hw::kIer, static_cast<std::uint8_t>(divisor >> 8));
    Out(bus, hw::kLcr, lcr);
    Out(bus, hw::kIirFcr, static_cast<std::uint8_t>(fcr | (fcr & 1 ? 0x06 : 0)));
}

std::string Pattern(std::size_t n, unsigned wordLength) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<char>((i * 37 + 11) & ((1u << wordLength) - 1)));
    return bytes;
}

struct Format {
    const char* what;
    unsigned divisor;
    std::uint8_t lcr;
    std::uint8_t fcr;  // 0: no FIFO; else enable bit and trigger bits
    friend void PrintTo(const Format& f, std::ostream* os) { *os << f.what; }
};

class UartLineTimes : public ::testing::TestWithParam<Format> {};

// Bursts of frames come with idle gaps between them; the program looks at seeded random moments
// (some exactly on an arrival or a timeout, or just before one) and checks each look against the
// line's own arithmetic: a frame sent onto an idle line arrives one frame time later, the next
// one frame time after it; IIR shows received data at the trigger level and the timeout four
// frame times after the last arrival or read; the bytes come in order.
TEST_P(UartLineTimes, WhatTheProgramReadsIsTheLineAtThatMoment) {
    const Format& f = GetParam();
    hw::VirtualClock clock;
    hw::Bus bus(clock);
    hw::Uart16550 uart(bus, kBase);
    auto line = hw::TestLine::attach_to(uart);
    Program(bus, f.divisor, f.lcr, f.fcr);
    Out(bus, hw::kIer, 0x05);
    const bool fifo = (f.fcr & 1) != 0;
    const unsigned trigger = fifo ? std::vector<unsigned>{1, 4, 8, 14}[f.fcr >> 6] : 1;
    const hw::Duration ft = uart.frame_time();
    const std::size_t n = 200;
    const std::string bytes = Pattern(n, uart.word_length());

    std::mt19937 random(f.divisor * 131 + f.lcr * 7 + f.fcr);
    std::vector<hw::Time> arrivals;  // of every frame sent so far
    auto send = [&](std::size_t count) {
        hw::Time at = std::max(clock.now(), arrivals.empty() ? hw::Time{0} : arrivals.back());
        for (std::size_t i = 0; i < count; ++i) arrivals.push_back(at += ft);
        line->inject(bytes.substr(arrivals.size() - count, count));
    };
    auto arrived = [&](hw::Time t) {
        return static_cast<std::size_t>(std::upper_bound(arrivals.begin(), arrivals.end(), t) -
                                        arrivals.begin());
    };
    std::string got;
    hw::Time lastRead{-1};
    auto lastActivity = [&](hw::Time t) {
        const std::size_t a = arrived(t);
        return std::max(a > 0 ? arrivals[a - 1] : hw::Time{-1}, lastRead);
    };
    auto expectedIir = [&](hw::Time t) -> unsigned {
        const std::size_t waiting = arrived(t) - got.size();
        if (waiting >= trigger) return 0x04;
        if (fifo && waiting > 0 && t >= lastActivity(t) + 4 * ft) return 0x0C;
        return 0x01;
    };
    // Gaps the reader keeps up with, reading one byte at a time only while fewer than eight
    // wait: the FIFO never fills, the holding register never overruns.
    const auto longest = fifo ? ft * 7 : ft * 9 / 10;
    for (int look = 0; got.size() < n && look < 20000; ++look) {
        if (arrivals.size() < n && random() % 4 == 0)
            send(std::min<std::size_t>(n - arrivals.size(), 1 + random() % 20));
        const hw::Time now = clock.now();
        hw::Time t = now + hw::Duration{static_cast<long>(random() % longest.count())};
        switch (random() % 8) {
            case 0:  // exactly when the next frame arrives
                if (arrived(now) < arrivals.size()) t = arrivals[arrived(now)];
                break;
            case 1:  // exactly when the timeout falls due, or just before
            case 2:
                if (fifo)
                    t = std::max(now, lastActivity(now) + 4 * ft - hw::Duration{random() % 2});
                break;
        }
        clock.advance_to(t);
        const std::string at = std::string(f.what) + " look " + std::to_string(look);
        ASSERT_EQ(In(bus, hw::kIirFcr) & 0x0F, expectedIir(t)) << at;
        const std::size_t waiting = arrived(t) - got.size();
        const std::uint8_t lsr = In(bus, hw::kLsr);
        ASSERT_EQ(lsr & 0x1F, waiting > 0 ? 0x01 : 0x00) << at;  // no overrun, no errors
        const std::size_t take =
            random() % 2 || waiting >= 8 ? waiting : std::min<std::size_t>(waiting, 1);
        for (std::size_t i = 0; i < take; ++i) got.push_back(static_cast<char>(In(bus, 0)));
        if (take > 0) lastRead = t;
        ASSERT_EQ(got, bytes.substr(0, got.size())) << at;
        ASSERT_EQ(In(bus, hw::kIirFcr) & 0x0F, expectedIir(t)) << at << " after reading";
    }
    EXPECT_EQ(got, bytes);
}

INSTANTIATE_TEST_SUITE_P(Rates, UartLineTimes,
                         ::testing::Values(Format{"110 8N1 trigger 1", 1047, 0x03, 0x01},
                                           Format{"1200 8E1 trigger 4", 96, 0x1B, 0x41},
                                           Format{"9600 8N1 trigger 8", 12, 0x03, 0x81},
                                           Format{"19200 8N2 trigger 14", 6, 0x07, 0xC1},
                                           Format{"38400 7N1 trigger 8", 3, 0x02, 0x81},
                                           Format{"57600 8O1 trigger 14", 2, 0x0B, 0xC1},
                                           Format{"115200 8N1 trigger 8", 1, 0x03, 0x81},
                                           Format{"115200 8N1 no FIFO", 1, 0x03, 0x00},
                                           Format{"9600 5N1 no FIFO", 12, 0x00, 0x00}));

// A clock whose wakes come only when the test lets them: a clock thread far behind.
class LateClock final : public hw::Clock {
  public:
    hw::Time now() const override { return now_; }
    void schedule(hw::Time at, Callback fn) override { pending_.emplace(at, std::move(fn)); }
    void sleep_for(hw::Duration d) override { now_ += d; }
    void set_now(hw::Time t) { now_ = t; }
    void run_due() {
        while (!pending_.empty() && pending_.begin()->first <= now_) {
            Callback fn = std::move(pending_.begin()->second);
            pending_.erase(pending_.begin());
            fn();
        }
    }

  private:
    hw::Time now_{0};
    std::multimap<hw::Time, Callback> pending_;
};

// What a serial driver's interrupt routine does: read IIR until nothing is pending, emptying
// the receiver on a received-data, timeout or line-status interrupt.
struct Driver {
    explicit Driver(hw::Bus& b) : bus(b) {}
    hw::Bus& bus;
    std::mutex mutex;
    std::string got;
    bool overrun = false;

    void service() {
        for (int guard = 0; guard < 64; ++guard) {
            const std::uint8_t iir = In(bus, hw::kIirFcr);
            if (iir & 0x01) return;
            for (;;) {
                const std::uint8_t lsr = In(bus, hw::kLsr);
                std::lock_guard lock(mutex);
                overrun = overrun || (lsr & 0x02);
                if (!(lsr & 0x01)) break;
                got.push_back(static_cast<char>(In(bus, hw::kRbrThr)));
            }
        }
    }
    std::string received() {
        std::lock_guard lock(mutex);
        return got;
    }
};

void StartDriver(hw::Bus& bus, hw::Uart16550& uart, Driver& driver) {
    Program(bus, 1, 0x03, 0x81);  // 115200 8N1, trigger 8
    uart.set_interrupt_handler([&driver] { driver.service(); });
    Out(bus, hw::kIer, 0x05);
    Out(bus, hw::kMcr, 0x08);
}

// A driver on a UART whose clock wakes only when the test lets it, 1003 bytes on the way.
class UartLateClock : public ::testing::Test {
  protected:
    UartLateClock() : bus(clock), uart(bus, kBase), line(hw::TestLine::attach_to(uart)) {
        StartDriver(bus, uart, driver);
        line->inject(sent);
    }

    LateClock clock;
    hw::Bus bus;
    hw::Uart16550 uart;
    std::shared_ptr<hw::TestLine> line;
    Driver driver{bus};
    const std::string sent = Pattern(1003, 8);
};

// When the clock's wakes are late, whoever touches the chip first brings it up to date; the
// driver still serves every trigger level at its moment, so nothing overruns.
TEST_F(UartLateClock, AnAccessServesEveryInterruptOnTheWay) {
    clock.set_now(uart.frame_time() * 576);  // 50 ms at 115200, no wake has come
    In(bus, hw::kLsr);                       // as the register view reads it
    EXPECT_EQ(driver.received(), sent.substr(0, 576));

    clock.set_now(std::chrono::seconds(1));
    clock.run_due();    // the late wakes come at last and find nothing left to do
    In(bus, hw::kLsr);  // as the register view reads it
    EXPECT_EQ(driver.received(), sent);
    EXPECT_FALSE(driver.overrun);
}

// A handler that has to put its service off holds the chip's time until the service has run.
TEST_F(UartLateClock, AServicePutOffFindsTheChipAsAtTheRise) {
    std::vector<std::function<void()>> later;
    uart.set_interrupt_handler([&] {
        uart.hold_time();
        later.push_back([&] {
            driver.service();
            uart.release_time();
        });
    });
    clock.set_now(uart.frame_time() * 576);
    In(bus, hw::kLsr);  // as the register view reads it
    EXPECT_EQ(driver.received(), "") << "nothing served yet";
    while (!later.empty()) {
        auto service = std::move(later.front());
        later.erase(later.begin());
        service();
    }
    EXPECT_EQ(driver.received(), sent.substr(0, 576));
    EXPECT_FALSE(driver.overrun);
}

// A clock that has moved on a millisecond each time it is read again, and whose wakes never
// come: a sender that is slow, or loses the processor, while it hands its frames over.
class CrawlingClock final : public hw::Clock {
  public:
    hw::Time now() const override { return now_ += std::chrono::milliseconds(1); }
    void schedule(hw::Time, Callback) override {}
    void sleep_for(hw::Duration d) override { now_ += d; }

  private:
    mutable hw::Time now_{0};
};

// Bytes handed over together go back to back however slow the sender is, so they reach the
// trigger level together and one interrupt serves them all; no character timeout splits them.
TEST(UartSlowSender, BytesHandedOverTogetherComeInOneInterrupt) {
    CrawlingClock clock;
    hw::Bus bus(clock);
    hw::Uart16550 uart(bus, kBase);
    auto line = hw::TestLine::attach_to(uart);
    Driver driver(bus);
    StartDriver(bus, uart, driver);
    std::vector<std::string> services;  // what each interrupt's service took
    uart.set_interrupt_handler([&] {
        const std::size_t before = driver.received().size();
        driver.service();
        services.push_back(driver.received().substr(before));
    });
    line->inject("12345678");
    In(bus, hw::kLsr);  // as the register view reads it, after the last frame
    EXPECT_EQ(services, std::vector<std::string>{"12345678"});
}

// Real time and real threads: the register view reads status registers from two threads while
// the driver, on whichever thread meets the interrupt, empties the receiver.
TEST(UartUnderLoad, NothingLostOrReorderedWhileOthersRead) {
    hw::RealClock clock;
    hw::Bus bus(clock);
    hw::Uart16550 uart(bus, kBase);
    auto line = hw::TestLine::attach_to(uart);
    Driver driver(bus);
    StartDriver(bus, uart, driver);
    std::atomic<bool> stop{false};
    std::vector<std::thread> viewers;
    for (int v = 0; v < 2; ++v)
        viewers.emplace_back([&] {
            while (!stop.load())
                for (unsigned reg : {hw::kLsr, hw::kMsr, hw::kLcr, hw::kScr}) In(bus, reg);
        });
    const std::string sent = Pattern(4003, 8);
    line->inject(sent);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (driver.received().size() < sent.size() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.store(true);
    for (auto& t : viewers) t.join();
    EXPECT_EQ(driver.received(), sent);
    EXPECT_FALSE(driver.overrun);
    // A service still running on the clock's thread ends before the next callback there.
    uart.set_interrupt_handler(nullptr);
    std::atomic<bool> passed{false};
    clock.schedule(clock.now(), [&passed] { passed.store(true); });
    while (!passed.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace hwtest
