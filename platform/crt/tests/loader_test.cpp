/*
 * Runs small program images by name on a machine of the test's own and checks what each run
 * returns, prints and leaves behind. Most tests take first_free_segment before a run, because the
 * next program's prefix goes there, and use that segment afterwards to look at the prefix, the
 * vectors and the handlers. The last suite ends one program in three ways and compares the
 * process's open descriptors before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "dos/kernel.h"
#include "dos/loader.h"
#include "dos/machine.h"

namespace {

using dos::FarPtr;
using dos::Machine;

class Loader : public testing::Test {
  protected:
    // The members are built before this body runs, so m is already the current machine. scope is
    // declared after m and so is destroyed first, which puts the previous machine back while m
    // still exists.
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
    // counter returns its static after adding one, so a second 1 shows that the image was loaded
    // afresh; a shared static would give 2.
    EXPECT_EQ(dos::run_program(m, "counter"), 1);
    EXPECT_EQ(m.dos().output(), "run 1\r\nrun 1\r\n");
    EXPECT_EQ(m.dos().last_exit_code(), 1);
    EXPECT_EQ(dos::first_free_segment(m), psp);  // nothing kept
    // Unloading leaves the vector as counter set it, at offset 0200h in its freed segment. Only
    // the handler at that address is dropped, which is why INT 60h below faults.
    EXPECT_EQ(m.vector(0x60), (FarPtr{0x0200, psp}));
    EXPECT_FALSE(m.has_handler(m.vector(0x60)));
    dos::Regs r;
    EXPECT_THROW(m.interrupt(0x60, r), dos::MachineFault);
}

TEST_F(Loader, TheProgramPrefixHasTheExitCallTheMemoryTopAndTheCommandTail) {
    uint16_t psp = dos::first_free_segment(m);
    dos::run_program(m, "counter", " /x y");
    // Words are stored low byte first, so 20CDh is the bytes CD 20, the instruction INT 20h that
    // ends a program.
    EXPECT_EQ(m.read16(FarPtr{0, psp}), 0x20CD);
    EXPECT_EQ(m.read16(FarPtr{2, psp}), 0xA000);
    // The count covers the leading blank but not the closing carriage return: blank, slash, x,
    // blank, y make 5.
    EXPECT_EQ(m.read8(FarPtr{0x80, psp}), 5);
    EXPECT_EQ(m.read_string(FarPtr{0x81, psp}, '\r'), " /x y");
}

TEST_F(Loader, AResidentProgramKeepsItsParagraphsAndTheNextLoadsAbove) {
    uint16_t psp = dos::first_free_segment(m);
    EXPECT_EQ(dos::run_program(m, "egafont"), 0);
    // The unit is a paragraph of 16 bytes, so 391 of them keep 6256 bytes from the prefix up.
    EXPECT_EQ(dos::first_free_segment(m), psp + 391);
    EXPECT_EQ(dos::run_program(m, "counter"), 1);
    EXPECT_EQ(m.vector(0x60), (FarPtr{0x0200, uint16_t(psp + 391)}));
    EXPECT_TRUE(m.has_handler(m.vector(0x10)));  // egafont's hook stays
}

size_t open_descriptors() {
    // The iterator holds a descriptor on the folder while it counts, but it does so in both calls,
    // so the comparison is not disturbed.
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                std::filesystem::directory_iterator()));
}

class StreamsAtTheEnd : public Loader, public testing::WithParamInterface<const char*> {};

// However a program ends, the streams it left open are closed with it.
TEST_P(StreamsAtTheEnd, AreClosedWithTheProgram) {
    auto file = std::filesystem::temp_directory_path() / ("openfile-" + std::to_string(getpid()));
    std::ofstream(file) << "text\n";
    // openfile splits its tail at blanks, so the path must not contain one.
    std::string tail = " " + file.string() + " " + GetParam();
    size_t before = open_descriptors();
    for (int run = 0; run < 3; ++run) {
        // The machine has no front end here, so the key wait throws MachineFault and unwinds the
        // program. An exit code of 1 would mean that openfile could not open the file.
        if (std::string(GetParam()) == "key")
            EXPECT_THROW(dos::run_program(m, "openfile", tail), dos::MachineFault);
        else
            EXPECT_EQ(dos::run_program(m, "openfile", tail),
                      std::string(GetParam()) == "exit" ? 2 : 0);
    }
    EXPECT_EQ(open_descriptors(), before);
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Ends, StreamsAtTheEnd, testing::Values("return", "exit", "key"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
