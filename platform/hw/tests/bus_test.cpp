#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hw/bus.h"
#include "hw/clock.h"
#include "hw/pc.h"
#include "hw/testing/register_file.h"

namespace {

// Odd ports read the stored byte plus one, so a test can tell which port of a pair reached the
// device: after 0x40 is written, 0x300 gives 0x40 and 0x301 gives 0x41.
class Latch final : public hw::Device {
  public:
    std::uint8_t read(std::uint16_t port) override {
        return static_cast<std::uint8_t>(value + (port & 1));
    }
    void write(std::uint16_t, std::uint8_t v) override { value = v; }
    std::uint8_t value = 0;
};

TEST(Bus, UnclaimedPortsReadFFAndIgnoreWrites) {
    hw::VirtualClock clock;
    hw::Bus bus(clock);
    for (unsigned port : {0x0000u, 0x0080u, 0x3F8u, 0xFFFFu}) {
        bus.out(static_cast<std::uint16_t>(port), 0x12);
        EXPECT_EQ(bus.in(static_cast<std::uint16_t>(port)), 0xFF) << port;
    }
}

TEST(Bus, DeviceSeesItsRangeOnly) {
    hw::VirtualClock clock;
    hw::Bus bus(clock);
    Latch latch;
    bus.attach(0x300, 2, latch);
    bus.out(0x300, 0x40);
    EXPECT_EQ(bus.in(0x300), 0x40);
    EXPECT_EQ(bus.in(0x301), 0x41);
    EXPECT_EQ(bus.in(0x302), 0xFF);
    EXPECT_THROW(bus.attach(0x301, 1, latch), std::invalid_argument);
    // Two ports from 0xFFFF would need 0x10000, past the 16-bit range.
    EXPECT_THROW(bus.attach(0xFFFF, 2, latch), std::invalid_argument);
    bus.detach(latch);
    EXPECT_EQ(bus.in(0x300), 0xFF);
}

TEST(Bus, HookSeesEveryAccessInOrder) {
    hw::VirtualClock clock;
    hw::Bus bus(clock);
    Latch latch;
    bus.attach(0x10, 1, latch);
    std::vector<hw::Access> seen;
    bus.set_access_hook([&](const hw::Access& a) { seen.push_back(a); });
    bus.out(0x10, 7);
    clock.advance(std::chrono::microseconds(5));
    bus.in(0x10);
    // Nothing claims 0x11, yet the hook still reports the access, with the 0xFF that was read.
    bus.in(0x11);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, hw::Access::Kind::out);
    EXPECT_EQ(seen[0].value, 7);
    EXPECT_EQ(seen[1].kind, hw::Access::Kind::in);
    EXPECT_EQ(seen[1].value, 7);
    EXPECT_EQ(seen[1].time, std::chrono::microseconds(5));
    EXPECT_EQ(seen[2].port, 0x11);
    EXPECT_EQ(seen[2].value, 0xFF);
}

TEST(RegisterFile, StandsInForADevice) {
    hw::VirtualClock clock;
    hw::Bus bus(clock);
    hw::RegisterFile regs(bus, 0x3F8, 8, 0x00);
    regs.set(0x3FD, 0x60);
    EXPECT_EQ(bus.in(0x3FD), 0x60);
    bus.out(0x3FF, 0x81);
    EXPECT_EQ(regs.get(0x3FF), 0x81);
    EXPECT_EQ(bus.in(0x400), 0xFF);
    // 0x400 - 0x3F8 is 8, one past the last of the eight values.
    EXPECT_THROW(regs.set(0x400, 1), std::out_of_range);
    EXPECT_THROW(hw::RegisterFile(bus, 0x3FF, 1), std::invalid_argument);
}

TEST(Pc, DeviceReplacedByAStandIn) {
    hw::PcOptions options;
    options.virtual_clock = true;
    hw::Pc pc(options);
    // COM1 has to give up its ports first, or the register file's claim on 0x3F8 to 0x3FF would
    // throw.
    pc.bus().detach(pc.com(1));
    hw::RegisterFile regs(pc.bus(), 0x3F8, 8);
    regs.set(0x3FD, 0x5A);
    EXPECT_EQ(pc.bus().in(0x3FD), 0x5A);
}

TEST(Pc, DefaultMachineHasItsDevices) {
    hw::PcOptions options;
    options.virtual_clock = true;
    hw::Pc pc(options);
    EXPECT_EQ(pc.bus().in(0x3FD), 0x60);  // COM1 LSR: transmitter empty
    EXPECT_EQ(pc.bus().in(0x379), 0xDF);  // LPT1 status
    EXPECT_EQ(pc.bus().in(0x3FF + 1), 0xFF);
}

// One thread at a time holds the lock, and a sequence made through the Lock sees no other
// thread's access in between; work deferred inside runs once the lock is free (another thread
// can take it from there) and may defer more.
TEST(Bus, LockExcludesTheOthersAndRunsDeferredWorkOnceFree) {
    hw::VirtualClock clock;
    hw::Bus bus(clock);
    Latch latch;
    bus.attach(0x300, 2, latch);
    int counted = 0;  // changed only under the lock
    auto count = [&] {
        for (int i = 0; i < 20000; ++i) {
            hw::Bus::Lock lock(bus);
            lock.out(0x300, static_cast<std::uint8_t>(lock.in(0x300) + 1));
            ++counted;
        }
    };
    std::thread other(count);
    count();
    other.join();
    EXPECT_EQ(counted, 40000);
    EXPECT_EQ(latch.value, 40000 % 256);

    std::vector<int> order;
    {
        hw::Bus::Lock lock(bus);
        bus.defer([&] {
            std::thread([&] { EXPECT_EQ(bus.in(0x301), latch.value + 1); }).join();
            order.push_back(2);
            hw::Bus::Lock again(bus);
            bus.defer([&] { order.push_back(3); });
        });
        order.push_back(1);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
