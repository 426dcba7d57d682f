/*
 * Checks a 16550 UART register by register: reset values, start-up probes, FIFOs, line errors,
 * modem inputs, interrupts and frame timing. The tests write registers through the bus, feed the
 * receiver and read back status bits and the bytes the test line recorded. Bytes injected on the
 * line need the virtual clock to advance a frame each, while receive_now delivers at once and
 * leaves the clock alone. Many status reads clear what they report, so the order of reads within a
 * test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uart_fixture.h"

namespace hwtest {
namespace {

using hw::kIer;
using hw::kIirFcr;
using hw::kLcr;
using hw::kLsr;
using hw::kMcr;
using hw::kMsr;
using hw::kRbrThr;
using hw::kScr;

TEST_F(UartTest, ResetValues) {
    EXPECT_EQ(in(kIer), 0x00);
    // 0x01 means no interrupt is pending, because bit 0 is active low. 0x60 in the line status
    // means the transmitter is empty.
    EXPECT_EQ(in(kIirFcr), 0x01);
    EXPECT_EQ(in(kLcr), 0x00);
    EXPECT_EQ(in(kMcr), 0x00);
    EXPECT_EQ(in(kLsr), 0x60);
    EXPECT_EQ(in(kMsr), 0x00);
}

// What a serial driver probes at start: (writes, register read, mask, expected).
struct Probe {
    const char* what;
    // Applied in order, because an earlier write can change where a later one goes: with bit 7 of
    // LCR set, offsets 0 and 1 are the divisor latch.
    std::vector<std::pair<unsigned, std::uint8_t>> writes;
    unsigned reg;
    std::uint8_t mask;
    std::uint8_t expected;
};

class UartProbe : public UartTest, public ::testing::WithParamInterface<Probe> {};

TEST_P(UartProbe, ReadsAsTheChip) {
    for (auto [reg, value] : GetParam().writes) out(reg, value);
    EXPECT_EQ(in(GetParam().reg) & GetParam().mask, GetParam().expected) << GetParam().what;
}

// Loopback feeds DTR to DSR, RTS to CTS, OUT1 to RI and OUT2 to DCD. So 0x1A, which is loopback
// with OUT2 and RTS, reads as DCD 0x80 plus CTS 0x10, or 0x90. In the last probe 0x12 lands in the
// divisor, so IER still holds 0x05 once the latch is closed.
INSTANTIATE_TEST_SUITE_P(
    StartProbes, UartProbe,
    ::testing::Values(
        Probe{"IER 0Fh reads back", {{kIer, 0x0F}}, kIer, 0xFF, 0x0F},
        Probe{"IER keeps its low four bits", {{kIer, 0xFF}}, kIer, 0xFF, 0x0F},
        Probe{"scratch register", {{kScr, 0x5A}}, kScr, 0xFF, 0x5A},
        Probe{"MCR keeps five bits", {{kMcr, 0xFF}}, kMcr, 0xFF, 0x1F},
        Probe{"loopback 1Ah: CTS and DCD", {{kMcr, 0x1A}}, kMsr, 0xF0, 0x90},
        Probe{"loopback 1Fh: all inputs", {{kMcr, 0x1F}}, kMsr, 0xF0, 0xF0},
        Probe{"loopback 10h: none", {{kMcr, 0x10}}, kMsr, 0xF0, 0x00},
        Probe{"loopback 11h: DSR", {{kMcr, 0x11}}, kMsr, 0xF0, 0x20},
        Probe{"loopback 14h: RI", {{kMcr, 0x14}}, kMsr, 0xF0, 0x40},
        Probe{"FIFO enabled: IIR bits 7-6", {{kIirFcr, 0x01}}, kIirFcr, 0xC0, 0xC0},
        Probe{"FIFO with trigger 14", {{kIirFcr, 0xC7}}, kIirFcr, 0xC0, 0xC0},
        Probe{"FIFO off again", {{kIirFcr, 0x01}, {kIirFcr, 0x00}}, kIirFcr, 0xC0, 0x00},
        Probe{"bits 6-1 of FCR alone do not enable", {{kIirFcr, 0xC6}}, kIirFcr, 0xC0, 0x00},
        Probe{"divisor latch low", {{kLcr, 0x80}, {kRbrThr, 0x34}}, kRbrThr, 0xFF, 0x34},
        Probe{"divisor latch high", {{kLcr, 0x80}, {kIer, 0x12}}, kIer, 0xFF, 0x12},
        Probe{"divisor latch leaves IER",
              {{kIer, 0x05}, {kLcr, 0x80}, {kIer, 0x12}, {kLcr, 0x03}},
              kIer,
              0xFF,
              0x05}));

TEST_F(UartTest, FifoHoldsSixteenBytes) {
    program_9600_8n1();
    out(kIirFcr, 0x07);
    out(kMcr, 0x10);
    // 'a' moves straight to the shift register and 'b' to 'q' fill the FIFO, so the last three
    // writes are lost. Seventeen frames go out, and 25 frame times are more than enough.
    for (int i = 0; i < 20; ++i) out(kRbrThr, static_cast<std::uint8_t>('a' + i));
    advance_frames(25);
    EXPECT_EQ(in(kLsr)&0x63, 0x63);  // all sent, data ready, overrun
    std::string got;
    while (in(kLsr)&0x01) got.push_back(static_cast<char>(in(kRbrThr)));
    // One byte in the shift register and sixteen in the FIFO were sent; the seventeenth received
    // byte found the receive FIFO full.
    EXPECT_EQ(got, "abcdefghijklmnop");
}

TEST_F(UartTest, LoopbackKeepsTheLineQuiet) {
    program_9600_8n1();
    // Loopback with DTR and RTS set: the pins on the line must stay inactive although both bits
    // are on, and 'x' returns to the UART's own receiver.
    out(kMcr, 0x13);
    out(kRbrThr, 'x');
    advance_frames(2);
    EXPECT_TRUE(line->sent().empty());
    EXPECT_FALSE(line->outputs().dtr);
    EXPECT_FALSE(line->outputs().rts);
    EXPECT_EQ(in(kRbrThr), 'x');
    line->inject("y");
    advance_frames(2);
    EXPECT_EQ(in(kLsr)&0x01, 0);  // the receive line is disconnected
}

// Every condition at once: the identification walks down the priorities as each is cleared.
TEST_F(UartTest, InterruptPriorityAndClearing) {
    program_9600_8n1();
    out(kMcr, 0x08);
    line->inject_parity_error('p');
    advance_frames(1);
    line->set_cts(true);
    // Enabled last, so all four conditions are already pending when the walk begins.
    out(kIer, 0x0F);
    struct Step {
        std::uint8_t iir;
        unsigned clear_by_reading;
    };
    // Each row gives the expected identification and the register whose read clears it. Reading
    // IIR itself clears the THR-empty condition. 0x00 is a pending modem status change; 0x01 would
    // mean none.
    const Step steps[] = {{0x06, kLsr}, {0x04, kRbrThr}, {0x02, kIirFcr}, {0x00, kMsr}};
    for (const Step& s : steps) {
        EXPECT_EQ(in(kIirFcr), s.iir);
        in(s.clear_by_reading);
    }
    EXPECT_EQ(in(kIirFcr), 0x01);
    EXPECT_FALSE(uart.interrupt_output());
}

struct SideEffect {
    const char* what;
    unsigned reg;
    std::uint8_t first, second;  // two reads in a row
};

// Runs each case from the same state: an overrun without the FIFO, a DCD change and the THR-empty
// interrupt enabled.
class UartReadSideEffect : public UartTest, public ::testing::WithParamInterface<SideEffect> {};

TEST_P(UartReadSideEffect, SecondReadShowsTheClearedState) {
    program_9600_8n1();
    receive_now('A');
    receive_now('B');  // overrun
    line->set_dcd(true);
    out(kIer, 0x02);
    const auto& p = GetParam();
    EXPECT_EQ(in(p.reg), p.first) << p.what;
    EXPECT_EQ(in(p.reg), p.second) << p.what;
}

// 0x63 is an empty transmitter (0x60), data ready (0x01) and overrun (0x02); the read drops only
// the overrun. 0x88 is DCD and its change bit. The receive buffer goes on returning 'B' after the
// byte is taken, so its value alone does not show new data.
INSTANTIATE_TEST_SUITE_P(
    Reads, UartReadSideEffect,
    ::testing::Values(SideEffect{"LSR clears OE", kLsr, 0x63, 0x61},
                      SideEffect{"MSR clears the deltas", kMsr, 0x88, 0x80},
                      SideEffect{"IIR reporting THR empty clears it", kIirFcr, 0x02, 0x01},
                      SideEffect{"RBR takes the byte; the last stays", kRbrThr, 'B', 'B'}));

TEST_F(UartTest, RbrReadClearsDataReady) {
    program_9600_8n1();
    receive_now('Q');
    EXPECT_EQ(in(kLsr)&0x01, 0x01);
    EXPECT_EQ(in(kRbrThr), 'Q');
    EXPECT_EQ(in(kLsr)&0x01, 0x00);
}

TEST_F(UartTest, OverrunWithoutFifoKeepsTheNewByte) {
    program_9600_8n1();
    line->inject("12");
    advance_frames(2);
    // The LSR read clears the overrun and the RBR read clears data ready, so the last check finds
    // both gone.
    EXPECT_EQ(in(kLsr)&0x03, 0x03);
    EXPECT_EQ(in(kRbrThr), '2');
    EXPECT_EQ(in(kLsr)&0x03, 0x00);
}

TEST_F(UartTest, OverrunWithFifoKeepsTheFirstSixteen) {
    program_9600_8n1();
    out(kIirFcr, 0x01);
    // Seventeen bytes for sixteen places. With the FIFO on, the newest byte, 'G', is dropped, the
    // reverse of the case without it.
    line->inject("0123456789ABCDEFG");
    advance_frames(17);
    EXPECT_EQ(in(kLsr)&0x03, 0x03);
    std::string got;
    while (in(kLsr)&0x01) got.push_back(static_cast<char>(in(kRbrThr)));
    EXPECT_EQ(got, "0123456789ABCDEF");
}

TEST_F(UartTest, OverrunRaisesTheLineStatusInterrupt) {
    program_9600_8n1();
    out(kMcr, 0x08);
    // Only the line status interrupt is enabled, so the first byte raises nothing and the overrun
    // raises exactly one.
    out(kIer, 0x04);
    receive_now('a');
    EXPECT_EQ(interrupts, 0);
    receive_now('b');
    EXPECT_EQ(interrupts, 1);
    EXPECT_EQ(in(kIirFcr), 0x06);
    EXPECT_EQ(in(kLsr)&0x02, 0x02);
    EXPECT_EQ(in(kIirFcr), 0x01);
}

TEST_F(UartTest, ReceivedBreak) {
    program_9600_8n1();
    line->inject_break();
    advance_frames(1);
    // A break arrives as a zero byte with the break bit set: 0x10 plus data ready, 0x01.
    EXPECT_EQ(in(kLsr)&0x1F, 0x11);
    EXPECT_EQ(in(kRbrThr), 0x00);
    EXPECT_EQ(in(kLsr)&0x1F, 0x00);
}

TEST_F(UartTest, SentBreakHoldsTheLineAndLosesTheFrame) {
    program_9600_8n1();
    // 0x43 is 8N1 with the break bit. A byte written while the break lasts uses up its frame time
    // but is not recorded on the line.
    out(kLcr, 0x43);
    EXPECT_TRUE(line->outputs().brk);
    out(kRbrThr, 'z');
    advance_frames(2);
    EXPECT_TRUE(line->sent().empty());
    out(kLcr, 0x03);
    EXPECT_FALSE(line->outputs().brk);
    const auto changes = line->output_changes();
    ASSERT_GE(changes.size(), 2u);
    // The last change is the end of the break, so the one before it must show the break on.
    EXPECT_TRUE(changes[changes.size() - 2].outputs.brk);
}

TEST_F(UartTest, BreakInLoopbackIsReceived) {
    program_9600_8n1();
    out(kMcr, 0x10);
    out(kLcr, 0x43);
    advance_frames(1);
    EXPECT_EQ(in(kLsr)&0x11, 0x11);
    EXPECT_FALSE(line->outputs().brk);
}

TEST_F(UartTest, ErrorsShowWhenTheirByteIsAtTheTopOfTheFifo) {
    program_9600_8n1();
    out(kIirFcr, 0x01);
    // Each error is kept with its byte and shown when that byte reaches the front: 0x08 for
    // framing, 0x04 for parity. Bit 7 (0x80) says that an error is still waiting in the FIFO.
    line->inject("a");
    line->inject_framing_error('b');
    line->inject_parity_error('c');
    advance_frames(3);
    EXPECT_EQ(in(kLsr), 0xE1);  // FIFO error, no error on 'a' yet
    EXPECT_EQ(in(kRbrThr), 'a');
    EXPECT_EQ(in(kLsr), 0xE9);  // framing error of 'b'; 'c' still has one
    EXPECT_EQ(in(kRbrThr), 'b');
    EXPECT_EQ(in(kLsr), 0xE5);  // parity error of 'c', still in the FIFO
    EXPECT_EQ(in(kLsr), 0x61);  // reported: no error after it
    EXPECT_EQ(in(kRbrThr), 'c');
    EXPECT_EQ(in(kLsr), 0x60);
}

TEST_F(UartTest, LoopbackDeltas) {
    out(kMcr, 0x10);
    // Throws away any change bits set by entering loopback, so the first step starts from none.
    in(kMsr);
    struct Step {
        std::uint8_t mcr;
        std::uint8_t msr;
    };
    // Each step builds on the one before, and its read clears the change bits. The high nibble is
    // the inputs and the low nibble what changed: 0xB8 is DCD, DSR and CTS on, with only DCD new.
    // RI is already off before the last step, so 0x0B lacks its bit.
    const Step steps[] = {
        {0x11, 0x22},  // DTR -> DSR
        {0x13, 0x31},  // RTS -> CTS
        {0x17, 0x70},  // OUT1 -> RI: the leading edge sets no delta
        {0x13, 0x34},  // RI's trailing edge
        {0x1B, 0xB8},  // OUT2 -> DCD
        {0x10, 0x0B},  // all off
    };
    for (const Step& s : steps) {
        out(kMcr, s.mcr);
        EXPECT_EQ(in(kMsr), s.msr) << "MCR " << int(s.mcr);
    }
    EXPECT_EQ(in(kMsr), 0x00);
}

TEST_F(UartTest, RingIndicatorDeltaOnTheTrailingEdge) {
    line->set_ri(true);
    EXPECT_EQ(in(kMsr), 0x40);
    line->set_ri(false);
    EXPECT_EQ(in(kMsr), 0x04);
    EXPECT_EQ(in(kMsr), 0x00);
}

TEST_F(UartTest, ModemLineDeltas) {
    line->set_modem({.cts = true, .dsr = true, .ri = false, .dcd = true});
    // 0xB0 for CTS, DSR and DCD plus 0x0B for their changes. Dropping DSR then leaves 0x90 and
    // sets only its change bit, 0x02.
    EXPECT_EQ(in(kMsr), 0xBB);
    line->set_dsr(false);
    EXPECT_EQ(in(kMsr), 0x92);
}

TEST_F(UartTest, IerWriteRaisesAPendingConditionAtOnce) {
    program_9600_8n1();
    out(kMcr, 0x08);
    receive_now('d');
    EXPECT_EQ(interrupts, 0);
    // The byte is waiting, but a disabled source does not show in the identification. Enabling it
    // raises the interrupt without another byte.
    EXPECT_EQ(in(kIirFcr), 0x01);
    out(kIer, 0x01);
    EXPECT_EQ(interrupts, 1);
    EXPECT_TRUE(uart.interrupt_output());
    EXPECT_EQ(in(kIirFcr), 0x04);
}

TEST_F(UartTest, ThrEmptyInterruptAfterAnIerToggle) {
    program_9600_8n1();
    out(kMcr, 0x08);
    out(kIer, 0x02);
    EXPECT_EQ(interrupts, 1);
    EXPECT_EQ(in(kIirFcr), 0x02);
    EXPECT_EQ(in(kIirFcr), 0x01);
    // The interrupt comes from the enable bit going from 0 to 1 while THR is empty. Writing the
    // same value again has no such edge, but off and on does.
    out(kIer, 0x02);  // no toggle: nothing new
    EXPECT_EQ(in(kIirFcr), 0x01);
    out(kIer, 0x00);
    out(kIer, 0x02);
    EXPECT_EQ(interrupts, 2);
    EXPECT_EQ(in(kIirFcr), 0x02);
}

TEST_F(UartTest, ThrEmptyAgainWhenTheByteMovesOn) {
    program_9600_8n1();
    out(kMcr, 0x08);
    out(kIer, 0x02);
    // Clears the interrupt raised by enabling, so the next one can only come from the byte moving
    // on.
    in(kIirFcr);
    out(kRbrThr, 'a');  // straight into the shift register: THR empty again
    EXPECT_EQ(in(kIirFcr), 0x02);
    out(kRbrThr, 'b');  // waits in THR
    EXPECT_EQ(in(kIirFcr), 0x01);
    // 0x20 is THR empty and 0x40 the whole transmitter empty. With 'a' shifting and 'b' waiting
    // neither is set; after one frame THR is empty, after two both are.
    EXPECT_EQ(in(kLsr)&0x60, 0x00);
    advance_frames(1);
    EXPECT_EQ(in(kLsr)&0x60, 0x20);
    EXPECT_EQ(in(kIirFcr), 0x02);
    advance_frames(1);
    EXPECT_EQ(in(kLsr)&0x60, 0x60);
    EXPECT_EQ(line->sent(), "ab");
}

TEST_F(UartTest, Out2GatesTheInterruptOutput) {
    program_9600_8n1();
    out(kIer, 0x02);
    EXPECT_EQ(interrupts, 0);
    EXPECT_FALSE(uart.interrupt_output());
    out(kMcr, 0x08);
    EXPECT_EQ(interrupts, 1);
    out(kMcr, 0x18);  // loopback holds the OUT2 pin inactive
    EXPECT_FALSE(uart.interrupt_output());
    // The THR-empty condition was never cleared, so opening the gate again gives a second rising
    // edge and a second handler call.
    out(kMcr, 0x08);
    EXPECT_EQ(interrupts, 2);
}

TEST_F(UartTest, InterruptHandlerMayUseTheBus) {
    program_9600_8n1();
    out(kMcr, 0x08);
    std::string got;
    // The handler reads ports while the UART is still reporting the interrupt, so the bus and UART
    // must accept nested access. It replaces the counting handler of the fixture.
    uart.set_interrupt_handler([&] {
        while ((in(kIirFcr)&0x0F) == 0x04) got.push_back(static_cast<char>(in(kRbrThr)));
    });
    out(kIer, 0x01);
    line->inject("ok");
    advance_frames(2);
    EXPECT_EQ(got, "ok");
}

struct Trigger {
    std::uint8_t fcr;
    unsigned level;
};

class UartTrigger : public UartTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(UartTrigger, ReceivedDataInterruptAtTheLevel) {
    program_9600_8n1();
    out(kIirFcr, GetParam().fcr);
    out(kIer, 0x01);
    for (unsigned i = 1; i <= GetParam().level; ++i) {
        receive_now(static_cast<std::uint8_t>(i));
        // 0xC0 shows the FIFO is on. Below the level nothing is pending (0xC1); at the level
        // received data is (0xC4). The clock does not move, so the character timeout cannot
        // interfere.
        EXPECT_EQ(in(kIirFcr), i < GetParam().level ? 0xC1 : 0xC4) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, UartTrigger,
                         ::testing::Values(Trigger{0x01, 1}, Trigger{0x41, 4}, Trigger{0x81, 8},
                                           Trigger{0xC1, 14}));

TEST_F(UartTest, CharacterTimeoutAfterFourFrames) {
    program_9600_8n1();
    // Trigger level 8, so three bytes alone never reach it and only the timeout can report them.
    out(kIirFcr, 0x81);
    out(kIer, 0x01);
    line->inject("abc");
    advance_frames(3);
    EXPECT_EQ(in(kIirFcr), 0xC1);
    // The wait runs from the last byte received: one clock unit short of four frames nothing is
    // pending, and at four frames it reads 0xCC.
    clock.advance(uart.frame_time() * 4 - hw::Duration{1});
    EXPECT_EQ(in(kIirFcr), 0xC1);
    clock.advance(hw::Duration{1});
    EXPECT_EQ(in(kIirFcr), 0xCC);
    EXPECT_EQ(in(kRbrThr), 'a');
    EXPECT_EQ(in(kIirFcr), 0xC1);  // a read restarts the wait
    advance_frames(4);
    EXPECT_EQ(in(kIirFcr), 0xCC);
}

TEST_F(UartTest, FcrClearsTheFifos) {
    program_9600_8n1();
    out(kIirFcr, 0x01);
    receive_now('a');
    // '1' goes to the shift register and '2' waits in the FIFO. Clearing the FIFOs drops '2' and
    // the received 'a', but the frame being sent finishes.
    out(kRbrThr, '1');
    out(kRbrThr, '2');
    EXPECT_EQ(in(kLsr)&0x61, 0x01);
    out(kIirFcr, 0x07);
    EXPECT_EQ(in(kLsr)&0x61, 0x20);  // the shift register still sends '1'
    advance_frames(2);
    EXPECT_EQ(line->sent(), "1");
}

struct FrameTime {
    unsigned divisor;
    std::uint8_t lcr;
    // Start, data, parity and stop bits together: 0x1B is 1 + 8 + 1 + 1 = 11.
    double bits;
};

class UartFrameTime : public UartTest, public ::testing::WithParamInterface<FrameTime> {};

TEST_P(UartFrameTime, ByteTakesItsFrame) {
    const auto& p = GetParam();
    out(kLcr, 0x80);
    out(kRbrThr, static_cast<std::uint8_t>(p.divisor & 0xFF));
    out(kIer, static_cast<std::uint8_t>(p.divisor >> 8));
    out(kLcr, p.lcr);
    // Divisor 12 with 10 bits gives 10 * 12 / 115200 s, about 1041667 ns. The comparison allows 1
    // ns for rounding.
    const auto expected = hw::Duration{static_cast<long long>(p.bits * p.divisor * 1e9 / 115200)};
    EXPECT_NEAR(static_cast<double>(uart.frame_time().count()),
                static_cast<double>(expected.count()), 1.0);
    out(kRbrThr, 0x55);
    clock.advance(uart.frame_time() - hw::Duration{1});
    EXPECT_TRUE(line->sent().empty());
    clock.advance(hw::Duration{1});
    ASSERT_EQ(line->sent_frames().size(), 1u);
    EXPECT_EQ(line->sent_frames()[0].time, uart.frame_time());
}

INSTANTIATE_TEST_SUITE_P(Formats, UartFrameTime,
                         ::testing::Values(FrameTime{12, 0x03, 10},   // 9600 8N1
                                           FrameTime{1, 0x03, 10},    // 115200 8N1
                                           FrameTime{12, 0x00, 7},    // 5N1
                                           FrameTime{12, 0x04, 7.5},  // 5 bits, 1.5 stop
                                           FrameTime{12, 0x07, 11},   // 8N2
                                           FrameTime{12, 0x1B, 11},   // 8E1
                                           FrameTime{384, 0x3A, 10},  // 300 7S1
                                           FrameTime{0x417, 0x03, 10}));

TEST_F(UartTest, WordLengthMasksTheData) {
    out(kLcr, 0x80);
    out(kRbrThr, 1);
    // Seven bits apply both ways: 0xFF goes out as 0x7F, and 0xC1 is received as 0x41.
    out(kLcr, 0x02);  // 7 bits
    out(kRbrThr, 0xFF);
    line->inject({0xC1});
    advance_frames(2);
    EXPECT_EQ(line->sent(), "\x7F");
    EXPECT_EQ(in(kRbrThr), 0x41);
}

TEST_F(UartTest, ReceiveTakesAFrameTimePerByte) {
    program_9600_8n1();
    // Both bytes are queued at once but arrive one frame apart, so 'y' is not there when 'x' is
    // read.
    line->inject("xy");
    clock.advance(uart.frame_time() - hw::Duration{1});
    EXPECT_EQ(in(kLsr)&0x01, 0);
    clock.advance(hw::Duration{1});
    EXPECT_EQ(in(kRbrThr), 'x');
    EXPECT_EQ(in(kLsr)&0x01, 0);
    advance_frames(1);
    EXPECT_EQ(in(kRbrThr), 'y');
}

TEST_F(UartTest, LineSeesDtrAndRts) {
    out(kMcr, 0x01);
    out(kMcr, 0x03);
    // Clearing both bits in one write is one change on the line, not two.
    out(kMcr, 0x00);
    const auto changes = line->output_changes();
    ASSERT_EQ(changes.size(), 4u);  // the state at attach, then three changes
    EXPECT_TRUE(changes[1].outputs.dtr && !changes[1].outputs.rts);
    EXPECT_TRUE(changes[2].outputs.dtr && changes[2].outputs.rts);
    EXPECT_FALSE(changes[3].outputs.dtr || changes[3].outputs.rts);
}

TEST_F(UartTest, FramesOnTheOldWireAreLostWithTheLine) {
    program_9600_8n1();
    line->inject("abc");
    advance_frames(1);
    // 'a' has arrived and stays in the receiver; 'b' and 'c' are still on the wire and go with the
    // old line.
    auto next = hw::TestLine::attach_to(uart);
    EXPECT_EQ(uart.frames_on_the_way(), 0u);
    next->inject("z");
    advance_frames(3);
    EXPECT_EQ(in(kRbrThr), 'z');
    EXPECT_EQ(in(kLsr)&0x03, 0x02);  // 'a' arrived before and was overrun by 'z'
}

TEST_F(UartTest, InjectingWithoutALineFails) {
    uart.attach_line(nullptr);
    // The fixture still owns the endpoint, but it no longer has a UART to send to.
    EXPECT_THROW(line->inject("x"), std::logic_error);
}

TEST_F(UartTest, DestroyedUartDropsItsPendingFrames) {
    auto other = std::make_unique<hw::Uart16550>(bus, 0x2F8);
    auto far = hw::TestLine::attach_to(*other);
    bus.out(0x2F8, 'a');
    far->inject("b");
    // A frame is pending in each direction here. Advancing the shared clock afterwards must not
    // touch the destroyed UART, and its line status port, 2FDh, reads 0xFF once it is gone.
    other.reset();
    advance_frames(4);
    EXPECT_TRUE(far->sent().empty());
    EXPECT_EQ(bus.in(0x2FD), 0xFF);
}

}  // namespace
}  // namespace hwtest
