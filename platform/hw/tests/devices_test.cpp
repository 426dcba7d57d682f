/*
 * Drives four device models through their I/O ports and checks the exact bytes a driver would
 * read. One fixture puts them all on a bus with a virtual clock, so one-shots and timers can be
 * tested just before and at their deadlines. Scan codes and joystick state come in through the
 * device objects rather than the bus.
 */
#include <gtest/gtest.h>

#include "hw/bus.h"
#include "hw/clock.h"
#include "hw/game_port.h"
#include "hw/keyboard_controller.h"
#include "hw/parallel_port.h"
#include "hw/sound_chip.h"

namespace {

using namespace std::chrono_literals;

class Devices : public ::testing::Test {
  protected:
    Devices() : bus(clock), lpt(bus, 0x378), keyboard(bus), game(bus), opl(bus) {}

    // Declared in order of need: the bus takes the clock and the devices take the bus, and
    // destruction runs the other way.
    hw::VirtualClock clock;
    hw::Bus bus;
    hw::ParallelPort lpt;
    hw::KeyboardController keyboard;
    hw::GamePort game;
    hw::SoundChip opl;
};

TEST_F(Devices, ParallelPortWithAnIdleReadyPrinter) {
    EXPECT_EQ(bus.in(0x379), 0xDF);
    EXPECT_EQ(bus.in(0x37A), 0xEC);
    bus.out(0x378, 0xA5);
    bus.out(0x379, 0x00);
    bus.out(0x37A, 0xFF);
    EXPECT_EQ(bus.in(0x378), 0xA5);
    EXPECT_EQ(bus.in(0x379), 0xDF);
    EXPECT_EQ(bus.in(0x37A), 0xFF);
    // The three top bits read as ones, so 0x04 comes back as 0xE4.
    bus.out(0x37A, 0x04);
    EXPECT_EQ(bus.in(0x37A), 0xE4);
    EXPECT_EQ(bus.in(0x37B), 0xFF);
}

TEST_F(Devices, KeyboardOutputBuffer) {
    EXPECT_EQ(bus.in(0x64), 0x14);
    keyboard.put_output(0x1E);
    keyboard.put_output(0x9E);
    EXPECT_EQ(bus.in(0x64), 0x15);
    EXPECT_EQ(bus.in(0x60), 0x1E);
    EXPECT_EQ(bus.in(0x60), 0x9E);
    EXPECT_EQ(bus.in(0x64), 0x14);
    EXPECT_EQ(bus.in(0x60), 0x9E);  // an empty buffer repeats its last byte
}

struct KbcCommand {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
    std::vector<std::uint8_t> answers;
};

class KeyboardCommands : public Devices, public ::testing::WithParamInterface<KbcCommand> {};

TEST_P(KeyboardCommands, Answers) {
    for (auto [port, value] : GetParam().writes) bus.out(port, value);
    // Bit 0 of port 0x64 says a byte is waiting, so the loop below collects the whole answer and
    // then stops.
    std::vector<std::uint8_t> got;
    while (bus.in(0x64) & 0x01) got.push_back(bus.in(0x60));
    EXPECT_EQ(got, GetParam().answers) << GetParam().what;
}

// Each case gets a new fixture, whose command byte starts as 0x45. Disabling the keyboard sets bit
// 4, 0x45 | 0x10 = 0x55, which merely happens to equal the self-test's answer.
INSTANTIATE_TEST_SUITE_P(
    Commands, KeyboardCommands,
    ::testing::Values(
        KbcCommand{"self-test", {{0x64, 0xAA}}, {0x55}},
        KbcCommand{"interface test", {{0x64, 0xAB}}, {0x00}},
        KbcCommand{"read command byte", {{0x64, 0x20}}, {0x45}},
        KbcCommand{"write then read it", {{0x64, 0x60}, {0x60, 0x61}, {0x64, 0x20}}, {0x61}},
        KbcCommand{"disable keyboard", {{0x64, 0xAD}, {0x64, 0x20}}, {0x55}},
        KbcCommand{"keyboard acknowledges", {{0x60, 0xED}, {0x60, 0x02}}, {0xFA, 0xFA}}));

TEST_F(Devices, KeyboardStatusShowsACommandWrite) {
    bus.out(0x64, 0xAE);
    // Bit 3 tells where the last write went: set for 0x64, clear for 0x60.
    EXPECT_EQ(bus.in(0x64) & 0x08, 0x08);
    bus.out(0x60, 0xF4);
    EXPECT_EQ(bus.in(0x64) & 0x08, 0x00);
}

TEST_F(Devices, GamePortOneShotsTimeOut) {
    EXPECT_EQ(bus.in(0x201), 0xF0);
    game.set_axis(0, 0);
    game.set_axis(1, hw::GamePort::kMaxOhms);
    bus.out(0x201, 0x00);
    // The write starts all four one-shots, and each low bit stays set while its own is running.
    EXPECT_EQ(bus.in(0x201), 0xFF);
    clock.advance(hw::GamePort::one_shot_time(0));
    EXPECT_EQ(bus.in(0x201), 0xFE);
    // Subtracts the time already spent, so the total is that of half the resistance. Axes 2 and 3,
    // left at their defaults, have ended by then and of the low bits just bit 1 remains: 0xF2.
    clock.advance(hw::GamePort::one_shot_time(hw::GamePort::kMaxOhms / 2) -
                  hw::GamePort::one_shot_time(0));
    EXPECT_EQ(bus.in(0x201), 0xF2);
    clock.advance(hw::GamePort::one_shot_time(hw::GamePort::kMaxOhms));
    EXPECT_EQ(bus.in(0x201), 0xF0);
    EXPECT_EQ(hw::GamePort::one_shot_time(hw::GamePort::kMaxOhms), 1124200ns);
}

TEST_F(Devices, GamePortButtonsAndAMissingStick) {
    game.set_button(0, true);
    game.set_button(3, true);
    // Pressed buttons 0 and 3 pull bits 4 and 7 low: 0xF0 - 0x90 = 0x60.
    EXPECT_EQ(bus.in(0x201), 0x60);
    game.set_button(0, false);
    EXPECT_EQ(bus.in(0x201), 0x70);
    game.set_connected(2, false);
    bus.out(0x201, 0);
    clock.advance(10ms);
    // Unconnected axis 2 does not time out, so bit 2 stays set long after the slowest one-shot of
    // about 1.12 ms.
    EXPECT_EQ(bus.in(0x201), 0x74);
    EXPECT_THROW(game.set_button(4, true), std::out_of_range);
}

void opl_write(hw::Bus& bus, std::uint8_t reg, std::uint8_t value) {
    bus.out(0x388, reg);
    bus.out(0x389, value);
}

// The usual detection: both timers reset, then timer 1 started for one 80 us step.
TEST_F(Devices, SoundChipTimersAsDetectionSeesThem) {
    opl_write(bus, 4, 0x60);
    opl_write(bus, 4, 0x80);
    EXPECT_EQ(bus.in(0x388) & 0xE0, 0x00);
    // The timer counts up to 256, so 0xFF leaves one step.
    opl_write(bus, 2, 0xFF);
    opl_write(bus, 4, 0x21);
    clock.advance(79us);
    EXPECT_EQ(bus.in(0x388) & 0xE0, 0x00);
    clock.advance(1us);
    EXPECT_EQ(bus.in(0x388), 0xC6);
    opl_write(bus, 4, 0x60);
    opl_write(bus, 4, 0x80);
    EXPECT_EQ(bus.in(0x388), 0x06);
    EXPECT_EQ(bus.in(0x389), 0xFF);
}

TEST_F(Devices, SoundChipTimer2AndFlagReset) {
    opl_write(bus, 3, 0xFE);  // two steps of 320 us
    opl_write(bus, 4, 0x02);
    clock.advance(639us);
    EXPECT_EQ(bus.in(0x388), 0x06);
    clock.advance(1us);
    EXPECT_EQ(bus.in(0x388), 0xA6);
    opl_write(bus, 4, 0x80);
    EXPECT_EQ(bus.in(0x388), 0x06);  // the next overflow is a period away
    clock.advance(640us);
    EXPECT_EQ(bus.in(0x388), 0xA6);
}

}  // namespace
