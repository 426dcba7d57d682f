/*
 * Checks the machine beneath DOS: memory addressing, the interrupt table and the handlers bound to
 * addresses. An interrupt looks up its vector in memory and runs the handler registered at that
 * address, so a test needs both set_handler() and set_vector(). Control that reaches no code, or
 * never ends, comes out as MachineFault.
 */
#include <gtest/gtest.h>

#include "dos/machine.h"

namespace {

using dos::FarPtr;
using dos::Machine;
using dos::Regs;

TEST(Machine, AddressesWrapAtOneMegabyte) {
    Machine m;
    m.write16(FarPtr{0xFFFF, 0xFFFF}, 0xBEEF);  // FFFF:FFFF is 10FFEFh: wraps to 0FFEFh
    EXPECT_EQ(m.read8(FarPtr{0xFFEF, 0x0000}), 0xEF);
    EXPECT_EQ(m.read8(FarPtr{0x0000, 0xFFFF}), 0xBE);  // the offset wraps inside the segment
    // F000:FFFE is FFFFEh, so a and b fill the last two bytes of the megabyte and c and d land at
    // 0 and 1.
    m.write_bytes(FarPtr{0xFFFE, 0xF000}, "abcd", 4);  // FFFFEh..100001h
    EXPECT_EQ(m.read8(FarPtr{0, 0}), 'c');
    EXPECT_EQ(m.read_string(FarPtr{0xFFFE, 0xF000}, 'c'), "ab");
}

TEST(Machine, VectorsLiveInTheTableAtZero) {
    Machine m;
    m.set_vector(0x60, FarPtr{0x1234, 0x5678});
    // Each vector takes four bytes, offset first, so vector 60h is at 0x60 * 4 = 0x180.
    EXPECT_EQ(m.read16(FarPtr{0x180, 0}), 0x1234);
    EXPECT_EQ(m.read16(FarPtr{0x182, 0}), 0x5678);
    EXPECT_EQ(m.vector(0x60), (FarPtr{0x1234, 0x5678}));
}

TEST(Machine, InterruptRunsTheHandlerTheVectorPointsTo) {
    Machine m;
    FarPtr first{0x10, 0x2000}, second{0x20, 0x2000};
    m.set_handler(first, [](Regs& r) { r.ax = 1; });
    m.set_handler(second, [&](Regs& r) {
        // Control comes back here after the first handler, so both results are in the registers at
        // the end.
        m.call_interrupt_style(first, r);
        r.bx = 2;
    });
    m.set_vector(0x60, second);
    Regs r;
    m.interrupt(0x60, r);
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(r.bx, 2);
}

TEST(Machine, JumpToAnAddressWithoutCodeIsAFault) {
    Machine m;
    m.set_vector(0x60, FarPtr{0x1234, 0x3000});
    Regs r;
    EXPECT_THROW(m.interrupt(0x60, r), dos::MachineFault);
}

TEST(Machine, AChainThatLoopsIsAFaultNotACrash) {
    Machine m;
    FarPtr self{0x10, 0x2000};
    m.set_handler(self, [&](Regs& r) { m.pass_on(self, r); });
    m.set_vector(0x60, self);
    Regs r;
    EXPECT_THROW(m.interrupt(0x60, r), dos::MachineFault);
    // The range is in linear addresses: 2000:0010 is 20010h, inside it.
    m.remove_handlers(0x20000, 0x30000);
    EXPECT_FALSE(m.has_handler(self));
}

TEST(Machine, BootsWithBiosAndDosVectors) {
    Machine m;
    for (uint8_t n : {0x10, 0x16, 0x20, 0x21}) EXPECT_TRUE(m.has_handler(m.vector(n))) << int(n);
    EXPECT_TRUE(m.vector(0x1F).is_null());
    Regs r;
    m.interrupt(0x60, r);  // unused vectors hold an interrupt return
}

TEST(Machine, CurrentMachineFollowsTheScope) {
    Machine a;
    {
        dos::MachineScope scope(a);
        EXPECT_EQ(&dos::machine(), &a);
    }
    EXPECT_NE(&dos::machine(), &a);
}

}  // namespace
