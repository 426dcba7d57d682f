#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "dos/fonts.h"
#include "dos/kernel.h"
#include "dos/loader.h"
#include "dos/machine.h"
#include "dos/video.h"
#include "layout.h"

namespace {

using dos::FarPtr;
using dos::Machine;
using dos::Regs;

constexpr FarPtr kBios{0xF065, 0xF000};
// Values put in the registers the hook has no business with, so that a change to one of them
// shows.
constexpr uint16_t kSentinelDs = 0x1357, kSentinelSi = 0x2468, kSentinelDi = 0x9ABC;

// A hook in front of the BIOS that records what reaches it (egafont's "previous handler").
struct Recorder {
    static constexpr FarPtr kAt{0x0010, 0x00E0};  // below the programs: DOS memory
    std::vector<Regs> calls;
    bool set_carry = false;
    void install(Machine& m) {
        // The registers are copied before the BIOS runs, so the list holds the requests and not
        // the answers. The handler keeps a pointer to this recorder, which must outlive the calls
        // made through it.
        m.set_handler(kAt, [this, &m](Regs& r) {
            calls.push_back(r);
            m.call_interrupt_style(kBios, r);
            // Carry is set after the BIOS has answered, so it reaches the caller of this hook
            // unless a hook further out puts other flags back.
            if (set_carry) r.set_carry(true);
        });
        m.set_vector(0x10, kAt);
    }
};

class Egafont : public testing::Test {
  protected:
    // The order matters: the recorder must hold vector 10h before egafont starts, because egafont
    // saves the vector it finds. The free segment is read before the start too, as that is where
    // the program's prefix will lie. The last line drops the calls made while installing.
    void SetUp() override {
        dos::set_program_folder(KIT_BIN_DIR);
        recorder.install(m);
        psp = dos::first_free_segment(m);
        ASSERT_EQ(dos::run_program(m, "egafont"), 0);
        recorder.calls.clear();
    }

    // Issues interrupt 10h and checks that DS, SI and DI come back unchanged and also reached the
    // previous handler unchanged. It looks at the whole list, so calls recorded from elsewhere
    // must be cleared first or their registers fail the check.
    Regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.ds = kSentinelDs;
        r.si = kSentinelSi;
        r.di = kSentinelDi;
        m.interrupt(0x10, r);
        EXPECT_EQ(r.ds, kSentinelDs);
        EXPECT_EQ(r.si, kSentinelSi);
        EXPECT_EQ(r.di, kSentinelDi);
        for (const Regs& seen : recorder.calls) {
            EXPECT_EQ(seen.ds, kSentinelDs);
            EXPECT_EQ(seen.si, kSentinelSi);
            EXPECT_EQ(seen.di, kSentinelDi);
        }
        return r;
    }

    FarPtr at(uint16_t off) const { return FarPtr{off, psp}; }
    uint8_t flag() const { return m.read8(at(egafont::kKeepMemoryFlag)); }

    Machine m;
    // Declared after the machine it refers to, so it is built after it and destroyed before it.
    dos::MachineScope scope{m};
    Recorder recorder;
    uint16_t psp = 0;
};

TEST_F(Egafont, InstallsItsResidentImageAndVectors) {
    EXPECT_EQ(m.vector(0x10), at(egafont::kHookEntry));
    EXPECT_EQ(m.vector(0x44), at(egafont::kFont8x14));
    EXPECT_EQ(m.vector(0x1F), at(egafont::kFont8x8 + 1024));
    EXPECT_EQ(m.read8(at(0x100)), 0x00);
    EXPECT_EQ(m.read8(at(0x101)), 0x90);
    EXPECT_EQ(m.read8(at(0x102)), 0x34);
    EXPECT_EQ(m.read8(at(0x103)), 0x12);
    // The same lookup install() makes to find a resident copy: the word two bytes before the
    // vector's target.
    EXPECT_EQ(m.read16(FarPtr{uint16_t(m.vector(0x10).off - 2), m.vector(0x10).seg}), 0x1234);
    EXPECT_EQ(m.read8(at(egafont::kChainJump)), 0xEA);
    EXPECT_EQ(m.read_far(at(egafont::kChainOperand)), Recorder::kAt);
    // The block kept is counted from the prefix, so the 391 paragraphs include its 16.
    EXPECT_EQ(dos::first_free_segment(m) - psp, 391);
    std::vector<uint8_t> table(3584);
    m.read_bytes(at(egafont::kFont8x14), table.data(), table.size());
    EXPECT_EQ(0, std::memcmp(table.data(), egafont::cyrillic_8x14, table.size()));
    EXPECT_EQ(m.dos().last_exit_code(), 0);
    EXPECT_NE(m.dos().output().find("VARNOLIS"), std::string::npos);
    EXPECT_NE(m.dos().output().find("1.0"), std::string::npos);
    // The $ that ends the message in the image must not reach the output.
    EXPECT_EQ(m.dos().output().substr(m.dos().output().size() - 2), "\n\r");
}

TEST_F(Egafont, InstallSetsMode3WithTheCyrillicFontLoaded) {
    EXPECT_EQ(m.video().mode(), 3);
    // A font block in video memory gives each character 32 bytes, while the table packs 14 per
    // glyph. Character 80h is therefore at 80h * 32 on one side and 80h * 14 on the other.
    EXPECT_EQ(0, std::memcmp(m.video().font_block(0) + 0x80 * 32,
                             egafont::cyrillic_8x14 + 0x80 * 14, 14));
}

// The first copy is still at the head of the chain, so its signature is found: exit code 1, with
// all 256 vectors and the first free segment as they were.
TEST_F(Egafont, SecondStartRefusesAndChangesNothing) {
    std::vector<FarPtr> before;
    for (int n = 0; n < 256; ++n) before.push_back(m.vector(uint8_t(n)));
    uint16_t free_before = dos::first_free_segment(m);
    size_t output_before = m.dos().output().size();
    EXPECT_EQ(dos::run_program(m, "egafont"), 1);
    EXPECT_EQ(m.dos().output().substr(output_before),
              "VARNOLIS  Driver  for  EGA  already   installed\n\r");
    for (int n = 0; n < 256; ++n) EXPECT_EQ(m.vector(uint8_t(n)), before[size_t(n)]) << n;
    EXPECT_EQ(dos::first_free_segment(m), free_before);
    for (const Regs& r : recorder.calls) EXPECT_EQ(r.ah(), 0x0E);  // the message's teletype only
}

// The hook put in between hides the first copy's signature, so the second start installs normally.
// A request then goes from the second copy to the later hook, to the first copy and to the
// recorder.
TEST_F(Egafont, SecondCopyInstallsInFrontOfALaterHook) {
    FarPtr later{0x0020, 0x00E0};
    FarPtr first_hook = m.vector(0x10);
    int later_calls = 0;
    m.set_handler(later, [&](Regs& r) {
        ++later_calls;
        m.pass_on(first_hook, r);
    });
    m.set_vector(0x10, later);
    uint16_t second_psp = dos::first_free_segment(m);
    EXPECT_EQ(dos::run_program(m, "egafont"), 0);
    EXPECT_EQ(m.vector(0x10), (FarPtr{egafont::kHookEntry, second_psp}));
    EXPECT_EQ(m.read_far(FarPtr{egafont::kChainOperand, second_psp}), later);
    EXPECT_EQ(m.vector(0x1F), (FarPtr{uint16_t(egafont::kFont8x8 + 1024), second_psp}));
    // Installing has already sent a mode set and its output through the later hook, so the count
    // starts again here.
    later_calls = 0;
    recorder.calls.clear();
    call(0x0003);
    // Both copies load their font after the mode set: the outer copy's load passes the inner one.
    EXPECT_GE(later_calls, 2);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.front().ax, 0x0003);
}

TEST_F(Egafont, Mode83KeepsMemoryAndLoadsThe8x14FontIntoBlock0) {
    // A mark in the first cell of text memory: it survives only if the mode set does not clear the
    // screen.
    m.write8(FarPtr{0, 0xB800}, 'Q');
    Regs r = call(0x0083);
    ASSERT_EQ(recorder.calls.size(), 2u);
    // The hook takes bit 7 off to recognise mode 3 and must put it back before the previous
    // handler sees the request.
    EXPECT_EQ(recorder.calls[0].ax, 0x0083);
    const Regs& load = recorder.calls[1];
    EXPECT_EQ(load.ax, 0x1100);
    EXPECT_EQ(load.es_bp(), at(egafont::kFont8x14));
    EXPECT_EQ(load.cx, 256);
    EXPECT_EQ(load.dx, 0);
    // BH holds the 14 bytes per glyph and BL the font block, 0.
    EXPECT_EQ(load.bx, 0x0E00);
    EXPECT_EQ(flag(), 0xFF);
    EXPECT_EQ(m.read8(FarPtr{0, 0xB800}), 'Q');
    EXPECT_EQ(0, std::memcmp(m.video().font_block(0) + 0xE0 * 32,
                             egafont::cyrillic_8x14 + 0xE0 * 14, 14));
    EXPECT_EQ(r.ax, 0x0083);  // the six registers as the mode set left them
    // A request without bit 7 must clear the flag the one before it set.
    call(0x0003);
    EXPECT_EQ(flag(), 0x00);
}

// One mode request: AX as the caller gives it, AL as the previous handler must see it with bit 7
// kept, and whether the 14-line font is due rather than the 8-line one.
struct GraphicsCase {
    uint16_t ax;
    uint8_t mode_asked;
    bool tall_font;
};

class EgafontGraphics : public Egafont, public testing::WithParamInterface<GraphicsCase> {};

// For AX=008Eh the hook takes mode 0Eh, one of the 200-line modes, so the second call must carry
// the 8x8 table and CX=8, and the flag must be FFh. For 0090h it is mode 10h with the 8x14 table
// and CX=14.
TEST_P(EgafontGraphics, SetsTheGraphicsFontAfterTheModeSet) {
    const GraphicsCase& c = GetParam();
    call(c.ax);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].al(), c.mode_asked);
    const Regs& font = recorder.calls[1];
    EXPECT_EQ(font.ax, 0x1121);
    EXPECT_EQ(font.es_bp(), at(c.tall_font ? egafont::kFont8x14 : egafont::kFont8x8));
    EXPECT_EQ(font.cx, c.tall_font ? 14 : 8);
    EXPECT_EQ(font.bl(), 2);
    // Function 1121h stores the table address in vector 43h, so this shows that the BIOS took the
    // request.
    EXPECT_EQ(m.vector(0x43), font.es_bp());
    EXPECT_EQ(m.video().char_height(), c.tall_font ? 14 : 8);
    // Both fonts give 25 rows: 350 / 14 and 200 / 8.
    EXPECT_EQ(m.video().rows(), 25);
    EXPECT_EQ(flag(), (c.mode_asked & 0x80) ? 0xFF : 0x00);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EgafontGraphics,
    testing::Values(GraphicsCase{0x0090, 0x90, true}, GraphicsCase{0x0010, 0x10, true},
                    GraphicsCase{0x000F, 0x0F, true}, GraphicsCase{0x000D, 0x0D, false},
                    GraphicsCase{0x008E, 0x8E, false}, GraphicsCase{0x0004, 0x04, false}));

TEST_F(Egafont, LaterModesArePassedOnUntouched) {
    // 93h has to come last: the flag check after the loop depends on it. The hook sets the flag
    // before it decides that the mode is not one of its own.
    for (uint16_t ax : {0x0012, 0x0013, 0x0093}) {
        recorder.calls.clear();
        call(ax);
        // A single call means that no font load followed the mode set.
        ASSERT_EQ(recorder.calls.size(), 1u) << ax;
        EXPECT_EQ(recorder.calls[0].ax, ax);
    }
    EXPECT_EQ(flag(), 0xFF);  // the flag follows bit 7 of the last request
}

TEST_F(Egafont, FontInformationAnswersWithItsOwnTables) {
    struct Case {
        uint8_t bh;
        uint16_t table;
    } cases[] = {{2, egafont::kFont8x14}, {3, egafont::kFont8x8}, {4, egafont::kFont8x8Upper}};
    for (const Case& c : cases) {
        // The table selector goes in BH, so 3 becomes BX=0300h.
        Regs r = call(0x1130, uint16_t(c.bh << 8));
        EXPECT_EQ(r.es_bp(), at(c.table)) << int(c.bh);
        EXPECT_EQ(r.cx, 14);  // as the BIOS returned them
        // The number of the last row: 25 rows less one.
        EXPECT_EQ(r.dl(), 24);
    }
    // Selector 6 is not among the three the hook answers.
    Regs r = call(0x1130, 0x0600);
    EXPECT_EQ(r.es_bp(), dos::rom::kAltFont9x14);  // passed on: the BIOS's own table
}

// 1112h names the BIOS's own 8x8 font; the hook turns it into 1110h, which takes the caller's
// table, so the Cyrillic glyphs are loaded and the row count still changes.
TEST_F(Egafont, Function1112LoadsThe8x8FontWithTheHeightReprogrammed) {
    call(0x1112);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const Regs& load = recorder.calls[0];
    EXPECT_EQ(load.ax, 0x1110);
    EXPECT_EQ(load.es_bp(), at(egafont::kFont8x8));
    EXPECT_EQ(load.cx, 256);
    EXPECT_EQ(load.dx, 0);
    EXPECT_EQ(load.bx, 0x0800);
    // 350 lines hold 43 whole rows of 8 lines, with 6 lines left over.
    EXPECT_EQ(m.video().rows(), 43);
    EXPECT_EQ(
        0, std::memcmp(m.video().font_block(0) + 0x80 * 32, egafont::cyrillic_8x8 + 0x80 * 8, 8));
}

TEST_F(Egafont, ROMFontRequestsAreRewrittenTo1121) {
    for (uint16_t bx : {0x0000, 0x0003}) {  // 1102h whatever BL, 1123h with BL=3
        recorder.calls.clear();
        call(bx == 0 ? 0x1102 : 0x1123, bx);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].ax, 0x1121);
        EXPECT_EQ(recorder.calls[0].es_bp(), at(egafont::kFont8x8));
        EXPECT_EQ(recorder.calls[0].cx, 8);
        EXPECT_EQ(recorder.calls[0].bx, 0x0003);
    }
    recorder.calls.clear();
    // Mode 10h makes the hook point vector 43h at egafont's 8x14 table. Without this step the last
    // check could pass on a vector that was never changed.
    call(0x0010);
    recorder.calls.clear();
    // With BL=2 the request is not the hook's, so it must arrive as 1123h and leave the BIOS's own
    // font in vector 43h.
    call(0x1123, 0x0002);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].ax, 0x1123);
    EXPECT_EQ(m.vector(0x43), dos::rom::kFont8x8);
}

TEST_F(Egafont, OtherFunctionsArePassedOn) {
    // 1100h and 1120h are AH=11h functions the hook does not handle, so they fall through its
    // checks to the final pass-on, as do the requests with other AH values.
    for (uint16_t ax : {0x0E41, 0x0F00, 0x1100, 0x1120, 0x1000}) {
        recorder.calls.clear();
        call(ax);
        ASSERT_EQ(recorder.calls.size(), 1u) << ax;
        EXPECT_EQ(recorder.calls[0].ax, ax);
    }
}

// 1102h in text mode becomes 1121h, which only sets the graphics font's vector and the BIOS's
// variables: the display keeps its 25 rows of 14-line cells.
TEST_F(Egafont, Function1102InTextModeLeavesThePictureAsItWas) {
    call(0x0003);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            // A text row is 80 cells of two bytes, character then attribute, hence 160 bytes a
            // row.
            uint32_t cell = 0xB8000 + uint32_t(row * 160 + col * 2);
            // Shifting the character by one on each row and column makes neighbouring cells
            // differ, so a changed font or cell height alters the picture.
            m.memory()[cell] = uint8_t(0x80 + (row + col) % 32);  // Cyrillic capitals
            // Runs from 1 to 15, so no row is drawn black on black.
            m.memory()[cell + 1] = uint8_t(1 + row % 15);
        }
    std::vector<uint32_t> before, after;
    m.video().render(before);
    call(0x1102);
    m.video().render(after);
    EXPECT_EQ(m.video().display_rows(), 25);
    EXPECT_EQ(m.video().display_char_height(), 14);
    EXPECT_EQ(m.video().rows(), 43);  // the BIOS's variable, as 1121h left it
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);
    EXPECT_EQ(m.video().text_row(24).size(), 80u);
    // The first cell of row 24 was filled with 80h + (24 + 0) % 32 = 98h.
    EXPECT_EQ(m.video().text_row(24)[0], 0x80 + 24);

    call(0x1112);  // the 8x8 font with the height reprogrammed: 43 rows of 8 lines
    EXPECT_EQ(m.video().display_rows(), 43);
    EXPECT_EQ(m.video().display_char_height(), 8);
    m.video().render(after);
    // Shows that the comparison can fail: a real change of font does alter the rendered picture.
    EXPECT_FALSE(after == before);
}

TEST_F(Egafont, AnsweredCallsReturnTheCallersFlags) {
    // The previous handler now returns carry on each call. The hook must hide it where it answers
    // itself, by putting back the flags the caller came with.
    recorder.set_carry = true;
    Regs r = call(0x0003);
    EXPECT_FALSE(r.carry());
    r = call(0x1130, 0x0300);
    EXPECT_FALSE(r.carry());
    r = call(0x0F00);  // passed on: the previous handler's answer stands
    EXPECT_TRUE(r.carry());
}

// Compares both 8x8 tables glyph by glyph. Codes in the first list, among them Latin letters and
// box-drawing shapes, must match the BIOS font byte for byte; those in the second, the ends of the
// Cyrillic ranges, must differ.
TEST(EgafontTables, CyrillicAtCodePage866PlacesAndCodePage437Elsewhere) {
    Machine m;
    const uint8_t* rom8 = m.memory() + dos::rom::kFont8x8.linear();
    auto glyph8 = [](const uint8_t* t, int c) {
        return std::vector<uint8_t>(t + c * 8, t + c * 8 + 8);
    };
    for (int c : {0x41, 0x10, 0xB0, 0xC4, 0xDB, 0xF0, 0xF1, 0xF6, 0xFC})
        EXPECT_EQ(glyph8(egafont::cyrillic_8x8, c), glyph8(rom8, c)) << c;
    for (int c : {0x80, 0x8F, 0xA0, 0xAF, 0xE0, 0xEF})
        EXPECT_NE(glyph8(egafont::cyrillic_8x8, c), glyph8(rom8, c)) << c;
    // Differing from the BIOS glyph is not enough: an empty cell would differ as well.
    EXPECT_NE(glyph8(egafont::cyrillic_8x8, 0x8F), std::vector<uint8_t>(8, 0));  // П
}

// Letters must be letters: the console fonts the tables are drawn from share some look-alike
// Cyrillic and Greek glyphs with box-drawing shapes.
TEST(EgafontTables, NoLetterIsDrawnAsABoxDrawingShape) {
    Machine m;
    struct Table {
        const uint8_t* glyphs;
        int height;
    };
    // The BIOS 8x8 font is held to the same rule, over the same code ranges.
    const Table tables[] = {{egafont::cyrillic_8x8, 8},
                            {egafont::cyrillic_8x14, 14},
                            {m.memory() + dos::rom::kFont8x8.linear(), 8}};
    for (const Table& t : tables) {
        auto glyph = [&](int c) {
            return std::vector<uint8_t>(t.glyphs + c * t.height, t.glyphs + (c + 1) * t.height);
        };
        for (int letter = 0x80; letter <= 0xEF; ++letter) {
            // B0h to DFh is the box-drawing range itself, so the letters are 80h to AFh and E0h to
            // EFh. Each is compared with all 48 box codes.
            if (letter >= 0xB0 && letter <= 0xDF) continue;
            for (int box = 0xB0; box <= 0xDF; ++box)
                EXPECT_NE(glyph(letter), glyph(box))
                    << std::hex << "letter " << letter << " box " << box << " height " << t.height;
        }
    }
}

}  // namespace

namespace {

// Every generated table: egafont's two and the BIOS's two.
struct GlyphTable {
    const char* name;
    bool cyrillic;  // egafont's layout; else code page 437
    int height;
    uint64_t digest;  // FNV-1a of the table as the kit ships it
    // For a BIOS font the pointer leads into the machine's memory, so it is good only while that
    // machine lives. A height other than 8 selects the 14-line table.
    const uint8_t* glyphs(const Machine& m) const {
        if (cyrillic) return height == 8 ? egafont::cyrillic_8x8 : egafont::cyrillic_8x14;
        return m.memory() + (height == 8 ? dos::rom::kFont8x8 : dos::rom::kFont8x14).linear();
    }
};

// GoogleTest finds this by the argument's type and prints the table's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const GlyphTable& t, std::ostream* os) {
    *os << t.name;
}

class EveryTable : public testing::TestWithParam<GlyphTable> {
  protected:
    Machine m;
    std::vector<uint8_t> glyph(int code) const {
        const uint8_t* g = GetParam().glyphs(m) + code * GetParam().height;
        return {g, g + GetParam().height};
    }
    int top_row(int code) const {
        auto g = glyph(code);
        for (size_t r = 0; r < g.size(); ++r)
            if (g[r]) return int(r);
        return -1;
    }
    int bottom_row(int code) const {
        auto g = glyph(code);
        for (size_t r = g.size(); r-- > 0;)
            if (g[r]) return int(r);
        return -1;
    }
    int pixels_apart(int a, int b) const {
        int n = 0;
        for (int r = 0; r < GetParam().height; ++r)
            n += std::popcount(unsigned(glyph(a)[size_t(r)] ^ glyph(b)[size_t(r)]));
        return n;
    }
};

TEST_P(EveryTable, IsTheTableTheKitShips) {
    // The tables are drawn at build time from the host's console fonts: another version of
    // them shows here. Look at the table's sheet (generated/NAME.pgm) before taking its digest.
    uint64_t digest = 0xCBF29CE484222325;
    const uint8_t* g = GetParam().glyphs(m);
    for (int i = 0; i < 256 * GetParam().height; ++i) digest = (digest ^ g[i]) * 0x100000001B3;
    EXPECT_EQ(digest, GetParam().digest) << std::hex << std::showbase << digest;
}

TEST_P(EveryTable, CellsThatMustDifferDiffer) {
    // Cyrillic letters drawn as their Latin look-alikes: А В Е К М Н О Р С Т Х а е о р с у х.
    const std::vector<std::pair<int, int>> look_alikes = {
        {0x80, 'A'}, {0x82, 'B'}, {0x85, 'E'}, {0x8A, 'K'}, {0x8C, 'M'}, {0x8D, 'H'},
        {0x8E, 'O'}, {0x90, 'P'}, {0x91, 'C'}, {0x92, 'T'}, {0x95, 'X'}, {0xA0, 'a'},
        {0xA5, 'e'}, {0xAE, 'o'}, {0xE0, 'p'}, {0xE1, 'c'}, {0xE3, 'y'}, {0xE5, 'x'}};
    // Accepts a pair in either order, and none at all in the BIOS tables, where each glyph must be
    // unique.
    auto may_share = [&](int a, int b) {
        if (!GetParam().cyrillic) return false;
        for (auto [c, l] : look_alikes)
            if ((a == c && b == l) || (a == l && b == c)) return true;
        return false;
    };
    const std::vector<uint8_t> blank(size_t(GetParam().height), 0);
    for (int a = 0; a < 256; ++a) {
        bool may_be_blank = a == 0x00 || a == 0x20 || a == 0xFF;
        // Works both ways: 00h, 20h and FFh must be blank, and no other code may be.
        EXPECT_EQ(glyph(a) == blank, may_be_blank) << std::hex << a;
        // Starting at a + 1 compares each pair once. Blank codes are skipped as a, since they
        // equal one another.
        for (int b = a + 1; b < 256 && !may_be_blank; ++b)
            if (!may_share(a, b)) {
                EXPECT_NE(glyph(a), glyph(b)) << std::hex << a << " " << b;
            }
    }
}

TEST_P(EveryTable, LinesAndSymbolsAreTheirOwn) {
    struct Pair {
        int a, b;
    };
    // ║ │, ═ ─, ╔ ┌, ▲ ↑, ▼ ↓, and α ß or И Й.
    std::vector<Pair> pairs = {
        {0xBA, 0xB3}, {0xCD, 0xC4}, {0xC9, 0xDA}, {0x1E, 0x18}, {0x1F, 0x19}};
    // The last pair depends on the layout: 88h and 89h are letters in egafont's tables, while E0h
    // and E1h are the pair to tell apart in code page 437.
    pairs.push_back(GetParam().cyrillic ? Pair{0x88, 0x89} : Pair{0xE0, 0xE1});
    for (Pair p : pairs) EXPECT_NE(glyph(p.a), glyph(p.b)) << std::hex << p.a << " " << p.b;
    EXPECT_GE(top_row(0x14), 0) << "¶ is drawn";
    // A double line is two strokes: ║ crosses each row twice, ═ each column twice.
    for (int r = 0; r < GetParam().height; ++r)
        EXPECT_EQ(std::popcount(unsigned(glyph(0xBA)[size_t(r)])), 4);
    int strokes = 0;
    // Counts the rows filled over all eight columns; a double horizontal line needs exactly two.
    for (uint8_t row : glyph(0xCD)) strokes += row == 0xFF;
    EXPECT_EQ(strokes, 2);
}

TEST_P(EveryTable, EveryLetterStandsOnTheTablesCapOrXHeightRow) {
    const int cap = top_row('H'), x = top_row('x');
    ASSERT_LT(cap, x);
    std::vector<int> caps, smalls;
    for (int c = 'A'; c <= 'Z'; ++c) caps.push_back(c);
    for (char c : std::string("acegmnopqrsuvwxyz")) smalls.push_back(c);
    for (char c : std::string("bdfhklt")) caps.push_back(c);
    if (GetParam().cyrillic) {
        for (int c = 0x80; c <= 0x9F; ++c) caps.push_back(c);
        for (int c : {0xA1, 0xE4}) caps.push_back(c);  // б ф reach the cap row
        for (int c = 0xA0; c <= 0xAF; ++c)
            if (c != 0xA1 && c != 0xA9) smalls.push_back(c);
        for (int c = 0xE0; c <= 0xEF; ++c)
            if (c != 0xE4) smalls.push_back(c);
    } else {
        for (int c : {0xE1, 0xE2, 0xE4, 0xE8, 0xE9, 0xEA, 0xEB}) caps.push_back(c);  // ßΓΣΦΘΩδ
        for (int c : {0xE0, 0xE3, 0xE5, 0xE6, 0xE7, 0xED, 0xEE}) smalls.push_back(c);  // απσµτφε
    }
    for (int c : caps) {
        if (GetParam().cyrillic && c == 0x89) {  // Й's breve may stand above the cap row
            EXPECT_LE(top_row(c), cap);
        } else {
            EXPECT_EQ(top_row(c), cap) << std::hex << c;
        }
    }
    for (int c : smalls) EXPECT_EQ(top_row(c), x) << std::hex << c;
    if (GetParam().cyrillic) {
        EXPECT_EQ(top_row(0x8F), top_row(0x90)) << "П and Р";
        EXPECT_EQ(top_row(0xAF), top_row(0xE0)) << "п and р";
        EXPECT_GE(pixels_apart(0x88, 0x89), 5) << "Й differs from И by more than a dot";
    }
}

// The Cyrillic letters of egafont's tables.
class CyrillicTable : public EveryTable {};

TEST_P(CyrillicTable, CapitalShortIStandsOnTheCapitalsRowsUnderItsBreve) {
    const int cap = top_row('H'), base = bottom_row('H');
    // И's body: the rows that hold both of its stems. Й has the same body, from the cap row
    // down, or from the row below it where the cell leaves no room above the cap row.
    const uint8_t stems = glyph(0x88)[size_t(base)];
    int body = -1;
    for (int r = 0; r < GetParam().height && body < 0; ++r)
        if ((glyph(0x89)[size_t(r)] & stems) == stems) body = r;
    EXPECT_LT(top_row(0x89), body) << "the breve is above the body";
    EXPECT_EQ(body, std::max(cap, top_row(0x89) + 1));
    EXPECT_EQ(bottom_row(0x89), base);
}

TEST_P(CyrillicTable, LettersThatLookAlikeStayApart) {
    const int base = bottom_row('H');
    EXPECT_EQ(bottom_row(0x94), base) << "Ф ends on the capitals' base line";
    EXPECT_GT(bottom_row(0xE4), base) << "ф reaches below it";
    EXPECT_GE(pixels_apart(0x94, 0xE4), 6) << "Ф ф";
    EXPECT_GE(pixels_apart(0xA7, 0xED), 4) << "з э";
    EXPECT_GE(pixels_apart(0x9D, '3'), 4) << "Э 3";
    // Э and э: the longest row between the top and the bottom is the middle stroke, which
    // reaches the right side and leaves the left side open.
    for (int c : {0x9D, 0xED}) {
        auto g = glyph(c);
        int longest = top_row(c) + 1;
        for (int r = longest; r < bottom_row(c); ++r)
            if (std::popcount(unsigned(g[size_t(r)])) > std::popcount(unsigned(g[size_t(longest)])))
                longest = r;
        uint8_t all = 0;
        for (uint8_t row : g) all |= row;
        const uint8_t row = g[size_t(longest)];
        EXPECT_EQ(std::countr_zero(unsigned(row)), std::countr_zero(unsigned(all)))
            << std::hex << c;
        EXPECT_EQ(row & 0xC0, 0) << std::hex << c;
        EXPECT_GE(std::popcount(unsigned(row)), 5) << std::hex << c;
    }
}

constexpr GlyphTable kEgafont8x8{"egafont_8x8", true, 8, 0xEC62109CB9679CA0};
constexpr GlyphTable kEgafont8x14{"egafont_8x14", true, 14, 0x310B3534AD009842};
constexpr GlyphTable kBios8x8{"bios_8x8", false, 8, 0x3A276D20AC11307D};
constexpr GlyphTable kBios8x14{"bios_8x14", false, 14, 0x11D22AD73042BB77};
auto table_name = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Tables, EveryTable,
                         testing::Values(kEgafont8x8, kEgafont8x14, kBios8x8, kBios8x14),
                         table_name);
INSTANTIATE_TEST_SUITE_P(Tables, CyrillicTable, testing::Values(kEgafont8x8, kEgafont8x14),
                         table_name);

}  // namespace
