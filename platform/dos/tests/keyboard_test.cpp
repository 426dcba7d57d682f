#include <gtest/gtest.h>

#include <stdexcept>

#include "dos/front_end.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/speaker.h"

namespace {

using dos::Machine;
using dos::Regs;

TEST(Keyboard, RingBufferHoldsFifteenWordsAndDropsTheRest) {
    Machine m;
    // The words run from 0x1E61 to 0x1E6F, all different, so the pops below also prove the order.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.keyboard().push(uint16_t(0x1E61 + i)));
    EXPECT_FALSE(m.keyboard().push(0x1C0D));
    EXPECT_EQ(m.keyboard().count(), 15);
    ASSERT_FALSE(m.speaker().tones().empty());  // the full buffer beeps
    for (int i = 0; i < 15; ++i) EXPECT_EQ(m.keyboard().pop(), uint16_t(0x1E61 + i));
    EXPECT_FALSE(m.keyboard().pop());
    // 40 rounds are more than the buffer can hold, so both pointers must wrap to its start.
    for (int round = 0; round < 40; ++round) {  // head and tail go round the ring
        m.keyboard().push(uint16_t(round));
        EXPECT_EQ(m.keyboard().pop(), uint16_t(round));
    }
}

TEST(Keyboard, BufferLivesInTheBiosDataArea) {
    Machine m;
    m.keyboard().push(0x011B);
    uint16_t head = m.read16(dos::FarPtr{0x1A, 0x40});
    // The pointers are offsets in segment 40h. The first word goes to 0x1E, and the tail then
    // stands two bytes further, at 0x20.
    EXPECT_EQ(head, 0x1E);
    EXPECT_EQ(m.read16(dos::FarPtr{0x1E, 0x40}), 0x011B);
    EXPECT_EQ(m.read16(dos::FarPtr{0x1C, 0x40}), 0x20);
}

TEST(KeyboardBios, PeekLeavesTheKeyAndReadTakesIt) {
    Machine m;
    Regs r;
    r.ax = 0x0100;
    m.interrupt(0x16, r);
    EXPECT_TRUE(r.zero());
    m.keyboard().push(0x4800);
    r.ax = 0x0100;
    m.interrupt(0x16, r);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x4800);
    // AX now holds the key, so the function number in AH must be loaded again before the next
    // call.
    r.ax = 0x0000;
    m.interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x4800);
    EXPECT_TRUE(m.keyboard().empty());
}

// The first wait supplies a space; the second throws ScriptEnd, which leaves the interrupt through
// the waiting read.
class CountingFrontEnd : public dos::FrontEnd {
  public:
    int waits = 0, polls = 0, idle_polls = 0;
    void wait_key(Machine& m) override {
        ++waits;
        if (waits > 1) throw dos::ScriptEnd();
        m.keyboard().push(0x3920);
    }
    void poll_key(Machine&, bool idle) override {
        ++polls;
        idle_polls += idle;
    }
    void delay(Machine& m, uint32_t ms) override { m.advance_clock(ms); }
};

// int 16h AH=01h: true when a key is waiting.
bool look_for_key(Machine& m) {
    Regs r;
    r.ax = 0x0100;
    m.interrupt(0x16, r);
    return !r.zero();
}

TEST(KeyboardBios, ReadWaitsThroughTheFrontEnd) {
    Machine m;
    CountingFrontEnd f;
    m.set_front_end(&f);
    Regs r;
    m.interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x3920);
    r.ax = 0;
    EXPECT_THROW(m.interrupt(0x16, r), dos::ScriptEnd);
    // f is destroyed before m, so the machine has to let go of it first.
    m.set_front_end(nullptr);
}

TEST(KeyboardBios, PollsAreIdleOnlyWhenTimePassesBetweenEmptyLooks) {
    Machine m;
    CountingFrontEnd f;
    m.set_front_end(&f);
    auto peek = [&] { return look_for_key(m); };
    peek();
    peek();  // a flush loop: no time passes
    EXPECT_EQ(f.idle_polls, 0);
    m.advance_clock(30);
    peek();  // a waiting loop with a delay
    EXPECT_EQ(f.polls, 3);
    EXPECT_EQ(f.idle_polls, 1);
    m.set_front_end(nullptr);
}

TEST(KeyboardBios, ABusyLoopWithoutTimePassingBecomesIdleAndAKeyStartsTheCountAgain) {
    Machine m;
    CountingFrontEnd f;
    m.set_front_end(&f);
    auto peek = [&] { return look_for_key(m); };
    int looks = 0;
    // Finds by trial how many empty looks in a row count as idle; the limit of 10000 ends the loop
    // if none ever does.
    while (f.idle_polls == 0 && looks < 10000) {
        peek();
        ++looks;
    }
    ASSERT_EQ(f.idle_polls, 1);
    EXPECT_GT(looks, 2);  // not a flush
    // Stops short of the next idle poll. If looks were 100, these 98 and the 99 after the key
    // would pass 100 together; no idle poll comes, because the key starts the count from zero.
    for (int i = 0; i < looks - 2; ++i) peek();
    m.keyboard().push(0x1E61);
    EXPECT_TRUE(peek());
    m.keyboard().pop();
    for (int i = 0; i < looks - 1; ++i) peek();
    EXPECT_EQ(f.idle_polls, 1);  // the key found reset the run of empty looks
    peek();
    EXPECT_EQ(f.idle_polls, 2);
    m.set_front_end(nullptr);
}

struct ScriptCase {
    const char* script;
    std::vector<uint16_t> words;
};

class KeyScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScript, GivesBiosKeyWords) {
    EXPECT_EQ(dos::parse_key_script(GetParam().script), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScript,
    testing::Values(
        ScriptCase{"{Enter}{Esc}{Space}{Bksp}{Tab}", {0x1C0D, 0x011B, 0x3920, 0x0E08, 0x0F09}},
        ScriptCase{"{Up}{Down}{Left}{Right}", {0x4800, 0x5000, 0x4B00, 0x4D00}},
        ScriptCase{"{PgUp}{PgDn}{Home}{End}{Ins}{Del}",
                   {0x4900, 0x5100, 0x4700, 0x4F00, 0x5200, 0x5300}},
        ScriptCase{"{F1}{F9}{F10}{F11}{F12}", {0x3B00, 0x4300, 0x4400, 0x8500, 0x8600}},
        ScriptCase{"{Alt+X}{Alt+1}{Alt+0}{Ctrl+Q}", {0x2D00, 0x7800, 0x8100, 0x1011}},
        ScriptCase{"1q!Q ", {0x0231, 0x1071, 0x0221, 0x1051, 0x3920}},
        ScriptCase{"{{x", {0x1A7B, 0x2D78}},
        ScriptCase{"рРйЙя", {0x23E0, 0x2390, 0x10A9, 0x1089, 0x2CEF}},
        ScriptCase{"{#4F31}{#FFFF}{#D}{#0D}{#000}", {0x4F31, 0xFFFF, 0x000D, 0x000D, 0x0000}},
        ScriptCase{"{Ctrl+End}{Ctrl+Home}{Ctrl+PgUp}{Ctrl+PgDn}", {0x7500, 0x7700, 0x8400, 0x7600}},
        ScriptCase{"{Shift+Tab}{Ctrl+F1}{Alt+F1}{Shift+F1}{Alt+F12}",
                   {0x0F00, 0x5E00, 0x6800, 0x5400, 0x8C00}},
        ScriptCase{"{Ctrl+6}{Ctrl+-}{Ctrl+[}{Ctrl+]}{Ctrl+\\}{Ctrl+2}",
                   {0x071E, 0x0C1F, 0x1A1B, 0x1B1D, 0x2B1C, 0x0300}},
        ScriptCase{"{Ctrl+Enter}{Ctrl+Bksp}{Ctrl+Space}{Ctrl+Break}",
                   {0x1C0A, 0x0E7F, 0x3920, 0x0000}},
        ScriptCase{"{Kp/}{Kp7}{Shift+Kp7}{Ctrl+Kp7}{KpEnter}",
                   {0x352F, 0x4700, 0x4737, 0x7700, 0x1C0D}},
        ScriptCase{"a\nb\r\nc\rd", {0x1E61, 0x1C0D, 0x3062, 0x1C0D, 0x2E63, 0x1C0D, 0x2064}}));

TEST(KeyScript, RejectsUnknownNamesAndCharacters) {
    for (const char* bad : {"{Nope}", "{Enter", "€", "{Alt+}", "{#1000D}", "{#10000000D}",
                            "{#1000000000000000D}", "{#0000FFFF}", "{#}", "{Break}", "{Shift+x}"})
        EXPECT_THROW(dos::parse_key_script(bad), std::invalid_argument) << bad;
}

TEST(KeyScript, AFaultNamesItsLineAndColumn) {
    struct Case {
        const char* script;
        int line, column;
        const char* reason;
    };
    for (const Case& c : {Case{"{Return}", 1, 1, "unknown key {Return}"},
                          Case{"ab\nйц{Nope}", 2, 3, "unknown key {Nope}"},
                          Case{"a\r\nb\n\nxy€", 4, 3, "no key for \"€\""},
                          Case{"{Enter}\n  {Esc\n}", 2, 3, "unclosed {"}}) {
        try {
            dos::parse_key_script(c.script);
            ADD_FAILURE() << c.script;
        } catch (const dos::KeyScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.script;
            EXPECT_EQ(e.column(), c.column) << c.script;
            EXPECT_EQ(e.reason(), c.reason) << c.script;
        }
    }
}

// Ctrl+Break as the keyboard interrupt of a PC takes it: the keys typed ahead go, the break
// flag is set, the buffer holds 0000h and int 1Bh runs.
TEST(Keyboard, CtrlBreakEmptiesTheBufferAndCallsInt1Bh) {
    Machine m;
    int breaks = 0;
    dos::FarPtr hook{0x0000, 0x3000};
    m.set_handler(hook, [&breaks](Regs&) { ++breaks; });
    m.set_vector(0x1B, hook);
    m.keyboard().press(0x1E61);
    m.keyboard().press(0x3062);
    EXPECT_EQ(breaks, 0);
    EXPECT_TRUE(m.keyboard().press(0x0000));
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(m.read8(dos::FarPtr{0x71, 0x40}) & 0x80, 0x80);
    EXPECT_EQ(m.keyboard().count(), 1);
    EXPECT_EQ(m.keyboard().pop(), uint16_t(0x0000));
    m.set_vector(0x1B, m.vector(0x1C));  // the BIOS's own: nothing happens
    EXPECT_TRUE(m.keyboard().press(0x0000));
    EXPECT_EQ(breaks, 1);
}

}  // namespace

namespace {

TEST(Keyboard, TheBeepOfAFullBufferStopsOnTheClockWithoutWaiting) {
    dos::Machine m;
    // Fifteen pushes fill the buffer and the sixteenth starts the beep. The clock still reads 0
    // afterwards, so push() does not wait for the tone.
    for (int i = 0; i < 16; ++i) m.keyboard().push(0x1E61);
    EXPECT_EQ(m.now_ms(), 0u);
    EXPECT_EQ(m.speaker().sounding_hz(), 896u);
    m.advance_clock(200);
    auto tones = m.speaker().tones();
    ASSERT_EQ(tones.size(), 1u);
    // The tone ends at its own 125 ms although the clock moved 200 ms in one step.
    EXPECT_EQ(tones[0].length_ms, 125u);
    EXPECT_EQ(m.speaker().sounding_hz(), 0u);
}

}  // namespace
