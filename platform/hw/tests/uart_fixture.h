// A UART at 3F8h on its own bus with a virtual clock and a test endpoint on its line.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "hw/bus.h"
#include "hw/clock.h"
#include "hw/testing/test_line.h"
#include "hw/uart16550.h"

namespace hwtest {

class UartTest : public ::testing::Test {
  protected:
    static constexpr std::uint16_t kBase = 0x3F8;

    UartTest() : bus(clock), uart(bus, kBase), line(hw::TestLine::attach_to(uart)) {
        uart.set_interrupt_handler([this] { ++interrupts; });
    }

    std::uint8_t in(unsigned reg) { return bus.in(static_cast<std::uint16_t>(kBase + reg)); }
    void out(unsigned reg, std::uint8_t value) {
        bus.out(static_cast<std::uint16_t>(kBase + reg), value);
    }

    // 9600 baud, 8 data bits, no parity, one stop bit: 10 bits of 104.17 us.
    void program_9600_8n1() {
        out(hw::kLcr, 0x80);
        out(hw::kRbrThr, 12);
        out(hw::kIer, 0);
        out(hw::kLcr, 0x03);
    }
    void advance_frames(unsigned n) { clock.advance(uart.frame_time() * n); }
    void receive_now(std::uint8_t data) {
        hw::Frame frame;
        frame.data = data;
        uart.receive(frame);
    }

    hw::VirtualClock clock;
    hw::Bus bus;
    hw::Uart16550 uart;
    std::shared_ptr<hw::TestLine> line;
    int interrupts = 0;
};

}  // namespace hwtest
