/*
 * Runs the run-time library against an emulated machine and checks what its calls leave there:
 * text cells, cursor, DOS output, speaker tones and the clock. A fixture makes a fresh machine
 * current for each test and feeds it scripted keys, so nothing waits for a person. Keys pushed
 * straight into the keyboard are found first; the script is asked only when a read has to wait.
 * The stream tests add a temporary working directory, since names are looked up in the current
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "crt/crt.h"
#include "dos/front_end.h"
#include "dos/kernel.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/program.h"
#include "dos/speaker.h"
#include "dos/video.h"

namespace crt_test {
KIT_CRT_NAMES

using dos::FarPtr;

// Keys from a list; a wait with none left ends the test's program.
class ScriptedKeys : public dos::FrontEnd {
  public:
    std::vector<uint16_t> keys;
    size_t next = 0;
    // Throwing when the list is used up turns a read that would wait forever into an exception the
    // test can expect.
    void wait_key(dos::Machine& m) override {
        if (next >= keys.size()) throw dos::ScriptEnd();
        m.keyboard().push(keys[next++]);
    }
    void poll_key(dos::Machine&, bool) override {}
    void delay(dos::Machine& m, uint32_t ms) override { m.advance_clock(ms); }
};

class Crt : public testing::Test {
  protected:
    Crt() { m.set_front_end(&keys); }
    // `keys` is declared after `m` and so is destroyed before it; detaching here keeps the machine
    // from holding a dead pointer.
    ~Crt() override { m.set_front_end(nullptr); }
    uint16_t cell(int col, int row) {
        // Column and row count from 0 here, unlike gotoxy. The character is the low byte and the
        // attribute the high byte, so a blank in 1Eh reads 1E20h.
        return m.read16(FarPtr{uint16_t((row * 80 + col) * 2), 0xB800});
    }

    dos::Machine m;
    dos::MachineScope scope{m};
    ScriptedKeys keys;
};

TEST_F(Crt, ClrscrFillsTheWindowInTheTextAttributeAndHomesTheCursor) {
    textcolor(14);
    textbackground(9);  // background keeps its low 3 bits
    gotoxy(10, 10);
    clrscr();
    EXPECT_EQ(cell(0, 0), 0x1E20);
    EXPECT_EQ(cell(79, 24), 0x1E20);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(Crt, AttributeComposition) {
    struct Case {
        int fg, bg;
        // The fourth case carries blink: 137 gives 89h, and background 4 adds 40h, making C9h. In
        // the last, background 12 is cut to 4.
        uint8_t attr;
    } cases[] = {{7, 0, 0x07}, {12, 1, 0x1C}, {14, 3, 0x3E}, {9 + 128, 4, 0xC9}, {3, 12, 0x43}};
    for (const Case& c : cases) {
        textattr(0);
        textcolor(c.fg);
        textbackground(c.bg);
        gotoxy(1, 1);
        putch('x');
        EXPECT_EQ(cell(0, 0), 0x0078 | (c.attr << 8)) << c.fg << "/" << c.bg;
    }
}

TEST_F(Crt, CputsWritesAtTheCursorWrapsAndScrolls) {
    textattr(0x1F);
    // Two columns remain on the row, so "a" and "b" fill it and "c" wraps to column 1 of row 4,
    // leaving the cursor at column 2.
    gotoxy(79, 3);
    cputs("abc");
    EXPECT_EQ(cell(78, 2), 0x1F61);
    EXPECT_EQ(cell(79, 2), 0x1F62);
    EXPECT_EQ(cell(0, 3), 0x1F63);
    EXPECT_EQ(wherex(), 2);
    EXPECT_EQ(wherey(), 4);
    gotoxy(1, 25);
    cputs("last\r\nnext");
    // Row index 23 is screen row 24: "last" was written on row 25 and moved up by the line feed.
    EXPECT_EQ(cell(0, 23), 0x1F6C);  // scrolled up by one line
    EXPECT_EQ(cell(0, 24), 0x1F6E);
    EXPECT_EQ(wherey(), 25);
}

TEST_F(Crt, GotoxyOutsideTheWindowIsIgnored) {
    gotoxy(5, 6);
    // Each pair breaks one limit: x too small, x too large, y too large, y too small.
    for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 26}, {1, 0}}) {
        gotoxy(x, y);
        EXPECT_EQ(wherex(), 5);
        EXPECT_EQ(wherey(), 6);
    }
}

TEST_F(Crt, CprintfFormatsIntoTheScreen) {
    gotoxy(1, 1);
    EXPECT_EQ(cprintf("%d%%", 66), 3);
    EXPECT_EQ(cell(0, 0) & 0xFF, '6');
    EXPECT_EQ(cell(2, 0) & 0xFF, '%');
}

TEST_F(Crt, GetchGivesAnExtendedKeyInTwoPartsTheBiosCannotSee) {
    // A zero low byte marks an extended key, so getch gives 0 first and the scan code 44h on its
    // next call.
    m.keyboard().push(0x4400);
    m.keyboard().push(0x1E61);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(bioskey(1), 0x1E61);  // the held scan code is DOS's, not the BIOS buffer's
    EXPECT_TRUE(kbhit());
    EXPECT_EQ(bioskey(0), 0x1E61);
    EXPECT_TRUE(kbhit());  // still held
    EXPECT_EQ(getch(), 0x44);
    EXPECT_FALSE(kbhit());
    // Both pushed keys are used up and the script is empty, so the wait throws.
    EXPECT_THROW(getch(), dos::ScriptEnd);
}

TEST_F(Crt, BioskeyPeekOfANullWordIsNotZero) {
    EXPECT_EQ(bioskey(1), 0);
    m.keyboard().push(0x0000);
    // A waiting word of 0000h must differ from "no key", which the line above the push showed as
    // 0.
    EXPECT_EQ(bioskey(1), -1);
    EXPECT_EQ(bioskey(0), 0);
    m.keyboard().set_shift_flags(0x08);
    EXPECT_EQ(bioskey(2), 0x08);
}

TEST_F(Crt, PrintfAndPutsWriteThroughDosWithCrLf) {
    printf("a\nb%d", 5);
    puts("!");
    EXPECT_EQ(m.dos().output(), "a\r\nb5!\r\n");
    EXPECT_EQ(cell(0, 0) & 0xFF, 'a');
    EXPECT_EQ(cell(0, 1) & 0xFF, 'b');
    std::string big(2000, 'x');
    printf("%s", big.c_str());
    // The first two calls left 8 bytes, counting both CR LF pairs. The 2000 that follow exceed the
    // 512-byte transfer buffer, so they also test the splitting into four writes.
    EXPECT_EQ(m.dos().output().size(), 8 + 2000u);
}

TEST_F(Crt, ExitEndsTheProgramWithItsCode) {
    try {
        exit(3);
        FAIL();
    } catch (const dos::ProgramEnd& e) {
        EXPECT_EQ(e.code, 3);
        EXPECT_FALSE(e.resident);
    }
}

TEST_F(Crt, SoundAndDelayMakeTonesOnTheMachineClock) {
    delay(50);
    sound(440);
    delay(100);
    nosound();
    delay(20);
    sound(1000);
    delay(5);
    nosound();
    auto tones = m.speaker().tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].hz, 440u);
    EXPECT_EQ(tones[0].start_ms, 50u);
    EXPECT_EQ(tones[0].length_ms, 100u);
    EXPECT_EQ(tones[1].hz, 1000u);
    // The second tone starts after 50 + 100 + 20 ms; its own 5 ms bring the clock to 175.
    EXPECT_EQ(tones[1].start_ms, 170u);
    EXPECT_EQ(m.now_ms(), 175u);
}

TEST_F(Crt, Int86CallsTheVideoBios) {
    REGS r{};
    // AH = 0 sets the video mode in AL; function 0Fh below reads back the mode in AL and the
    // column count in AH.
    r.x.ax = 0x0010;
    int86(0x10, &r, &r);
    EXPECT_EQ(m.video().mode(), 0x10);
    r.h.ah = 0x0F;
    EXPECT_EQ(int86(0x10, &r, &r) & 0xFF, 0x10);
    EXPECT_EQ(r.h.al, 0x10);
    EXPECT_EQ(r.h.ah, 80);
}

TEST_F(Crt, PeekAndPokeReachMachineMemory) {
    pokeb(0xB800, 0, 'Z');
    // Words are stored low byte first, so 41h becomes the character and 4Eh the attribute of the
    // second cell.
    poke(0xB800, 2, 0x4E41);
    EXPECT_EQ(peekb(0xB800, 0), 'Z');
    EXPECT_EQ(peek(0xB800, 2), 0x4E41);
    EXPECT_EQ(cell(1, 0), 0x4E41);
}

class Streams : public Crt {
  protected:
    Streams() {
        dir =
            std::filesystem::temp_directory_path() / ("crt-streams-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~Streams() override {
        // Leave the directory before deleting it, so that the process is not left in one that no
        // longer exists.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::string read_all(FILE* f) {
        std::string s;
        // `c` stays an int until after the comparison; as a char, byte FFh could be taken for EOF.
        for (int c; (c = getc(f)) != EOF;) s.push_back(char(c));
        return s;
    }
    std::filesystem::path dir, old;
};

TEST_F(Streams, TextModeDropsCrBeforeLfAndEndsAtCtrlZ) {
    // The literal is split after \x1a because the "a" of "after" would otherwise be read as
    // another hex digit. The lone CR before "three" has to survive.
    write("text11.txt",
          "one\r\ntwo\rthree\r\n\x1a"
          "after");
    FILE* f = fopen("TEXT11.TXT", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "one\ntwo\rthree\n");
    // Bytes remain after Ctrl-Z, so this checks that the end of file is remembered.
    EXPECT_EQ(getc(f), EOF);
    EXPECT_EQ(fclose(f), 0);
}

TEST_F(Streams, BinaryModeKeepsTheBytes) {
    write("Data.Bin", "a\r\n\x1a\xE0");
    FILE* f = fopen("data.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "a\r\n\x1a\xE0");
    fclose(f);
}

TEST_F(Streams, BytesAboveSevenFComeBackUnsigned) {
    write("v.txt", "\xE0\xFF");
    FILE* f = fopen("v.txt", "r");
    EXPECT_EQ(getc(f), 0xE0);
    EXPECT_EQ(getc(f), 0xFF);
    fclose(f);
}

TEST_F(Streams, MissingFilesAndNullStreams) {
    EXPECT_EQ(fopen("vopr11.txt", "r"), nullptr);
    EXPECT_EQ(fopen(nullptr, "r"), nullptr);
    write("w.txt", "x");
    EXPECT_EQ(fopen("w.txt", "w"), nullptr);  // reading only
    EXPECT_EQ(getc(nullptr), EOF);
    EXPECT_EQ(fclose(nullptr), EOF);
}

}  // namespace crt_test
