/*
 * Calls the DOS services as a program would, by loading registers and raising int 21h, then checks
 * the returned registers, the collected output and video memory. Each test boots its own Machine,
 * so no output, vector or key passes between tests. Services that end a program do not return:
 * they throw ProgramEnd, which carries the exit code.
 */
#include <gtest/gtest.h>

#include "dos/front_end.h"
#include "dos/kernel.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/program.h"

namespace {

using dos::FarPtr;
using dos::Machine;
using dos::Regs;

Regs int21(Machine& m, uint16_t ax, uint16_t dx = 0, uint16_t ds = 0, uint16_t bx = 0,
           uint16_t cx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = ds;
    m.interrupt(0x21, r);
    return r;
}

TEST(DosServices, PrintStringStopsAtTheDollarAndGoesThroughTheScreen) {
    Machine m;
    const char text[] = "Hi\n\rthere$ignored";
    m.write_bytes(FarPtr{0x10, 0x3000}, text, sizeof text);
    int21(m, 0x0900, 0x10, 0x3000);
    EXPECT_EQ(m.dos().output(), "Hi\n\rthere");
    EXPECT_EQ(m.read8(FarPtr{0, 0xB800}), 'H');
    // Video memory holds a character and an attribute for each cell, so row 1 starts at 80 * 2 =
    // 160. The \n\r before "there" moves down a row and back to column 0.
    EXPECT_EQ(m.read8(FarPtr{160, 0xB800}), 't');
}

TEST(DosServices, CharacterAndHandleOutput) {
    Machine m;
    int21(m, 0x0200, 'x');
    m.write_bytes(FarPtr{0, 0x3000}, "abc", 3);
    Regs r = int21(m, 0x4000, 0, 0x3000, 1, 3);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 3);
    EXPECT_EQ(m.dos().output(), "xabc");
    // Handle 5 has not been opened, so the call sets carry and returns error 6, invalid handle.
    r = int21(m, 0x4000, 0, 0x3000, 5, 3);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 6);
}

TEST(DosServices, SetAndGetVector) {
    Machine m;
    int21(m, 0x2560, 0x1234, 0x5678);
    Regs r = int21(m, 0x3560);
    EXPECT_EQ(r.es, 0x5678);
    EXPECT_EQ(r.bx, 0x1234);
}

TEST(DosServices, ExitAndStayResidentUnwindWithTheirCodes) {
    Machine m;
    try {
        int21(m, 0x4C07);
        FAIL();
    } catch (const dos::ProgramEnd& e) {
        EXPECT_EQ(e.code, 7);
        EXPECT_FALSE(e.resident);
    }
    try {
        // AH=31h takes the exit code from AL, here 0, and the memory to keep from DX, in
        // paragraphs of 16 bytes: 391 is 6256 bytes.
        int21(m, 0x3100, 391);
        FAIL();
    } catch (const dos::ProgramEnd& e) {
        EXPECT_EQ(e.code, 0);
        EXPECT_TRUE(e.resident);
        EXPECT_EQ(e.paragraphs, 391);
    }
}

TEST(DosServices, ConsoleInputHoldsTheScanCodeOfAnExtendedKey) {
    Machine m;
    m.keyboard().push(0x4400);  // F10
    m.keyboard().push(0x23E0);  // р: a letter, not an extended key
    // An extended key takes two reads: first 0, then its scan code, which DOS holds in between.
    EXPECT_EQ(int21(m, 0x0700).al(), 0);
    EXPECT_EQ(m.dos().held_byte(), 0x44);
    Regs peek;
    peek.ax = 0x0100;
    m.interrupt(0x16, peek);
    EXPECT_EQ(peek.ax, 0x23E0);  // the BIOS does not see the held byte
    EXPECT_EQ(int21(m, 0x0B00).al(), 0xFF);
    EXPECT_EQ(int21(m, 0x0800).al(), 0x44);
    EXPECT_EQ(int21(m, 0x0700).al(), 0xE0);
    EXPECT_EQ(int21(m, 0x0B00).al(), 0x00);
}

TEST(DosServices, UnknownFunctionsFailWithCarry) {
    Machine m;
    Regs r = int21(m, 0x5700);
    EXPECT_TRUE(r.carry());
}

}  // namespace
