/*
 * Programs an 8253 timer through its ports and checks the counts it reads back, the counter 2
 * output seen at port 61h and the tones the speaker records. A control word goes to 43h first,
 * then the count goes to the counter's own port, low byte before high when both are used. The low
 * two bits of port 61h gate counter 2 and pass its output to the speaker. Time comes from a
 * virtual clock, so counts and tone lengths are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hw/bus.h"
#include "hw/clock.h"
#include "hw/speaker.h"
#include "hw/timer8253.h"

namespace {

using namespace std::chrono_literals;

class TimerTest : public ::testing::Test {
  protected:
    TimerTest() : bus(clock), speaker(clock), timer(bus, speaker), port61(bus, timer) {}

    // The time n input clocks take, rounded up.
    static hw::Duration clocks(std::uint64_t n) {
        // Rounding up makes sure the nth tick has happened by the returned time; truncating would
        // stop just short of it. At 1193182 Hz one clock is 838.1 ns, which gives 839.
        return hw::Duration{static_cast<long long>(
            (n * 1'000'000'000ULL + hw::Timer8253::kInputHz - 1) / hw::Timer8253::kInputHz)};
    }
    std::uint16_t read_word(std::uint16_t port) {
        // The first read gives the low byte and the second the high byte. The reads are separate
        // statements because C++ leaves the evaluation order of the operands of | open.
        const std::uint8_t low = bus.in(port);
        return static_cast<std::uint16_t>(low | bus.in(port) << 8);
    }
    // The speaker routine of the port component, byte for byte.
    void speaker_on(unsigned divisor) {
        // Sets the gate and data bits and keeps the others. 0xB6 selects counter 2, low then high
        // byte, mode 3 (square wave).
        bus.out(0x61, bus.in(0x61) | 3);
        bus.out(0x43, 0xB6);
        bus.out(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
        bus.out(0x42, static_cast<std::uint8_t>(divisor >> 8));
    }
    void speaker_off() { bus.out(0x61, bus.in(0x61) & 0xFC); }

    // The order matters: the bus and speaker take the clock, the timer takes both of those, and
    // port 61h takes the timer.
    hw::VirtualClock clock;
    hw::Bus bus;
    hw::Speaker speaker;
    hw::Timer8253 timer;
    hw::SystemControlPort port61;
};

struct Beep {
    unsigned hz;
    unsigned divisor;  // 1193180 / hz, rounded
    std::uint8_t low, high;
};

class SpeakerBeep : public TimerTest, public ::testing::WithParamInterface<Beep> {};

TEST_P(SpeakerBeep, RecordsTheTone) {
    const Beep& b = GetParam();
    std::vector<std::uint8_t> counter2_bytes;
    // Keeps only writes to port 42h, in order, so the divisor's bytes can be compared: 1193 is
    // 0x04A9, sent as 0xA9 then 0x04.
    bus.set_access_hook([&](const hw::Access& a) {
        if (a.kind == hw::Access::Kind::out && a.port == 0x42) counter2_bytes.push_back(a.value);
    });
    clock.advance(5ms);
    speaker_on(b.divisor);
    EXPECT_TRUE(speaker.sounding());
    clock.advance(150ms);
    speaker_off();
    EXPECT_FALSE(speaker.sounding());
    EXPECT_EQ(counter2_bytes, (std::vector<std::uint8_t>{b.low, b.high}));
    const auto tones = speaker.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].divisor, b.divisor);
    EXPECT_DOUBLE_EQ(tones[0].frequency_hz, 1193182.0 / b.divisor);
    // The divisor is a whole number, so the tone misses the request slightly: 1193182 / 1193 is
    // 1000.15 Hz.
    EXPECT_NEAR(tones[0].frequency_hz, b.hz, 1.0);
    EXPECT_EQ(tones[0].start, 5ms);
    EXPECT_EQ(tones[0].length, 150ms);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, SpeakerBeep,
                         ::testing::Values(Beep{1000, 1193, 0xA9, 0x04},
                                           Beep{100, 11932, 0x9C, 0x2E},
                                           Beep{300, 3977, 0x89, 0x0F},
                                           Beep{1300, 918, 0x96, 0x03}));

TEST_F(TimerTest, BeepsInARowGiveOneToneEach) {
    for (unsigned divisor : {1193u, 1193u, 3977u}) {
        speaker_on(divisor);
        clock.advance(50ms);
        speaker_off();
        clock.advance(1ms);
    }
    const auto tones = speaker.tones();
    ASSERT_EQ(tones.size(), 3u);
    // The second beep uses the same divisor but must stay a separate tone. It starts after 50 ms
    // of sound and 1 ms of silence.
    EXPECT_EQ(tones[1].start, 51ms);
    EXPECT_EQ(tones[2].divisor, 3977u);
    for (const auto& t : tones) EXPECT_EQ(t.length, 50ms);
}

TEST_F(TimerTest, SpeakerNeedsGateAndData) {
    bus.out(0x43, 0xB6);
    bus.out(0x42, 0xA9);
    bus.out(0x42, 0x04);
    struct Step {
        std::uint8_t port61;
        bool sounding;
    };
    for (const Step s :
         {Step{0x01, false}, Step{0x02, false}, Step{0x03, true}, Step{0x00, false}}) {
        bus.out(0x61, s.port61);
        EXPECT_EQ(speaker.sounding(), s.sounding) << int(s.port61);
        clock.advance(1ms);
    }
}

TEST_F(TimerTest, ReprogrammingWhileOnStartsANewTone) {
    speaker_on(1193);
    clock.advance(10ms);
    // No control word is needed, as mode 3 with two-byte loading is still in force. 0x0F89 is
    // 3977, and loading it closes the first tone at 10 ms.
    bus.out(0x42, 0x89);
    bus.out(0x42, 0x0F);
    clock.advance(10ms);
    speaker_off();
    const auto tones = speaker.tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].length, 10ms);
    EXPECT_EQ(tones[1].divisor, 3977u);
}

TEST_F(TimerTest, LatchHoldsTheCount) {
    bus.out(0x43, 0x34);  // counter 0, low then high, mode 2
    bus.out(0x40, 0xE8);
    bus.out(0x40, 0x03);  // 1000
    clock.advance(clocks(100));
    // A control word of 0x00 latches counter 0 at 1000 - 100 = 900 while counting goes on. Once
    // both latched bytes are read, the next pair shows the live 1000 - 400 = 600.
    bus.out(0x43, 0x00);
    clock.advance(clocks(300));
    EXPECT_EQ(read_word(0x40), 900);
    EXPECT_EQ(read_word(0x40), 600);  // the latch is used up
}

struct Counting {
    const char* what;
    std::uint8_t control;
    // Zero stands for 65536, the largest count.
    unsigned initial;
    std::uint64_t elapsed;
    std::uint16_t expected;
};

class TimerCounting : public TimerTest, public ::testing::WithParamInterface<Counting> {};

TEST_P(TimerCounting, CountAfterTicks) {
    const auto& p = GetParam();
    bus.out(0x43, p.control);
    bus.out(0x40, static_cast<std::uint8_t>(p.initial & 0xFF));
    bus.out(0x40, static_cast<std::uint8_t>(p.initial >> 8));
    clock.advance(clocks(p.elapsed));
    bus.out(0x43, 0x00);
    EXPECT_EQ(read_word(0x40), p.expected) << p.what;
}

// Mode 0 wraps: 10 - 12 gives 0xFFFE. Mode 2 reloads every 100 clocks, so 250 clocks leave 50.
// Mode 3 drops by two and runs through the count twice per period: for 1000, clocks 10 and 510
// both read 980. For 999 the first half lasts 500 clocks, reading 999 - 998 = 1 at clock 499, and
// the second starts at 998.
INSTANTIATE_TEST_SUITE_P(
    Modes, TimerCounting,
    ::testing::Values(Counting{"mode 0 counts down", 0x30, 500, 120, 380},
                      Counting{"mode 0 runs on through zero", 0x30, 10, 12, 0xFFFE},
                      Counting{"mode 2 reloads", 0x34, 100, 250, 50},
                      Counting{"mode 3 counts by two", 0x36, 1000, 10, 980},
                      Counting{"mode 3 second half", 0x36, 1000, 510, 980},
                      Counting{"mode 3 odd count, first half", 0x36, 999, 499, 1},
                      Counting{"mode 3 odd count, second half", 0x36, 999, 500, 998},
                      Counting{"mode 3 from 65536", 0x36, 0, 1, 0xFFFE},
                      Counting{"mode 2 from 65536", 0x34, 0, 65535, 1}));

TEST_F(TimerTest, LowByteOnlyCounter) {
    bus.out(0x43, 0x54);  // counter 1, low byte only, mode 2
    bus.out(0x41, 18);
    clock.advance(clocks(5));
    // 18 - 5 is 13. Both reads give it, since a low-byte-only counter does not alternate with a
    // high byte.
    EXPECT_EQ(bus.in(0x41), 13);
    EXPECT_EQ(bus.in(0x41), 13);
    EXPECT_EQ(timer.mode(1), 2u);
}

TEST_F(TimerTest, Mode0OutputShowsAtPort61) {
    bus.out(0x43, 0xB0);  // counter 2, mode 0
    bus.out(0x42, 100);
    bus.out(0x42, 0);
    bus.out(0x61, 0x01);
    clock.advance(clocks(99));
    EXPECT_EQ(bus.in(0x61) & 0x20, 0x00);
    // Advancing by the difference lands exactly on clocks(100); adding clocks(1) would round up
    // twice. The output, bit 5, rises when the count of 100 runs out.
    clock.advance(clocks(100) - clocks(99));
    EXPECT_EQ(bus.in(0x61) & 0x20, 0x20);
}

TEST_F(TimerTest, GateLowPausesMode0) {
    bus.out(0x61, 0x01);
    bus.out(0x43, 0xB0);
    bus.out(0x42, 0xE8);
    bus.out(0x42, 0x03);
    clock.advance(clocks(100));
    bus.out(0x61, 0x00);
    clock.advance(clocks(5000));
    bus.out(0x61, 0x01);
    clock.advance(clocks(100));
    // The 5000 clocks with the gate low do not count: 1000 - 100 - 100 = 800.
    EXPECT_EQ(timer.count(2), 800);
}

TEST_F(TimerTest, SquareWaveOutputAtPort61) {
    bus.out(0x61, 0x01);
    bus.out(0x43, 0xB6);
    bus.out(0x42, 100);
    bus.out(0x42, 0);
    EXPECT_EQ(bus.in(0x61) & 0x20, 0x20);
    // A count of 100 gives 50 clocks high and 50 low, so the output is high again at clock 100.
    clock.advance(clocks(50));
    EXPECT_EQ(bus.in(0x61) & 0x20, 0x00);
    clock.advance(clocks(100) - clocks(50));
    EXPECT_EQ(bus.in(0x61) & 0x20, 0x20);
}

TEST_F(TimerTest, ControlPortCannotBeRead) {
    EXPECT_EQ(bus.in(0x43), 0xFF);
}

TEST_F(TimerTest, Port61KeepsItsLowBitsAndTogglesRefresh) {
    bus.out(0x61, 0xFC);
    const std::uint8_t first = bus.in(0x61);
    // Only the low four bits read back as written. Bit 4 changes with time, so it is compared with
    // its earlier value and not with a fixed level.
    EXPECT_EQ(first & 0x0F, 0x0C);
    clock.advance(std::chrono::nanoseconds(15085));
    EXPECT_NE(bus.in(0x61) & 0x10, first & 0x10);
}

TEST_F(TimerTest, PlaybackIsOffUnlessAsked) {
    EXPECT_FALSE(speaker.playback());
}

}  // namespace
