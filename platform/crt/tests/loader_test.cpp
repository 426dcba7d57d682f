#include <gtest/gtest.h>

#include "dos/kernel.h"
#include "dos/loader.h"
#include "dos/machine.h"

namespace {

using dos::FarPtr;
using dos::Machine;

class Loader : public testing::Test {
  protected:
    Loader() { dos::set_program_folder(KIT_BIN_DIR); }
    Machine m;
    dos::MachineScope scope{m};
};

TEST_F(Loader, FindsImagesByNameWithoutRegardToCaseOrExtension) {
    EXPECT_FALSE(dos::find_program("counter").empty());
    EXPECT_EQ(dos::find_program("COUNTER.COM"), dos::find_program("counter"));
    EXPECT_EQ(dos::find_program("Counter.exe"), dos::find_program("counter"));
    EXPECT_TRUE(dos::find_program("nothing").empty());
    EXPECT_TRUE(dos::find_program("../bin/counter").empty());
    EXPECT_THROW(dos::run_program(m, "nothing"), std::runtime_error);
}

TEST_F(Loader, EveryRunHasItsOwnStaticsAndItsHandlersGoWithItsMemory) {
    uint16_t psp = dos::first_free_segment(m);
    EXPECT_EQ(dos::run_program(m, "counter"), 1);
    EXPECT_EQ(dos::run_program(m, "counter"), 1);
    EXPECT_EQ(m.dos().output(), "run 1\r\nrun 1\r\n");
    EXPECT_EQ(m.dos().last_exit_code(), 1);
    EXPECT_EQ(dos::first_free_segment(m), psp);  // nothing kept
    EXPECT_EQ(m.vector(0x60), (FarPtr{0x0200, psp}));
    EXPECT_FALSE(m.has_handler(m.vector(0x60)));
    dos::Regs r;
    EXPECT_THROW(m.interrupt(0x60, r), dos::MachineFault);
}

TEST_F(Loader, TheProgramPrefixHasTheExitCallTheMemoryTopAndTheCommandTail) {
    uint16_t psp = dos::first_free_segment(m);
    dos::run_program(m, "counter", " /x y");
    EXPECT_EQ(m.read16(FarPtr{0, psp}), 0x20CD);
    EXPECT_EQ(m.read16(FarPtr{2, psp}), 0xA000);
    EXPECT_EQ(m.read8(FarPtr{0x80, psp}), 5);
    EXPECT_EQ(m.read_string(FarPtr{0x81, psp}, '\r'), " /x y");
}

TEST_F(Loader, AResidentProgramKeepsItsParagraphsAndTheNextLoadsAbove) {
    uint16_t psp = dos::first_free_segment(m);
    EXPECT_EQ(dos::run_program(m, "egafont"), 0);
    EXPECT_EQ(dos::first_free_segment(m), psp + 391);
    EXPECT_EQ(dos::run_program(m, "counter"), 1);
    EXPECT_EQ(m.vector(0x60), (FarPtr{0x0200, uint16_t(psp + 391)}));
    EXPECT_TRUE(m.has_handler(m.vector(0x10)));  // egafont's hook stays
}

}  // namespace
