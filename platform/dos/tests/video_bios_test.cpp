/*
 * Drives the video BIOS of an emulated DOS machine through interrupt 10h and checks what it leaves
 * in display memory, registers, interrupt vectors and rendered pixels. Tests that need a machine
 * build a fresh one, so no state passes between them, but many rely on its starting state: mode 3,
 * page 0, blank cells of 0720h. Requests go in as register values, mostly through one helper;
 * results are read back from returned registers, from memory or from the video object. Rendering
 * comes last, after the mode, palette, font and contents are set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dos/fonts.h"
#include "dos/machine.h"
#include "dos/video.h"

namespace {

using dos::FarPtr;
using dos::Machine;
using dos::Regs;

// AH selects the function and AL often carries its argument, so 0x0F00 is function 0Fh. The
// returned registers are those the handler left. ES and BP keep their Regs defaults, so calls that
// pass a pointer fill a Regs themselves.
Regs int10(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    m.interrupt(0x10, r);
    return r;
}

// palette6 is the value register 6 must hold after the mode set: 20 in the 350-line colour modes,
// 6 in the 200-line ones and 8 in mode 7.
struct ModeCase {
    uint8_t mode;
    bool text;
    int width, height, pages;
    uint8_t palette6;
};

class ModeSet : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeSet, GivesTheModesPictureAndDefaults) {
    const ModeCase& c = GetParam();
    Machine m;
    // Starting from another mode with register 6 zeroed proves that the mode set reloads the
    // palette: no case expects 0, so a stale value would fail.
    int10(m, 0x0010);
    m.video().set_palette(6, 0);
    int10(m, c.mode);
    const dos::Video& v = m.video();
    EXPECT_EQ(v.mode(), c.mode);
    EXPECT_EQ(v.is_text(), c.text);
    EXPECT_EQ(v.width(), c.width);
    EXPECT_EQ(v.height(), c.height);
    EXPECT_EQ(v.pages(), c.pages);
    EXPECT_EQ(v.palette()[6], c.palette6);
    EXPECT_EQ(v.visible_page(), 0);
    EXPECT_EQ(int10(m, 0x0F00).al(), c.mode);
    if (!c.text) {
        for (int p = 0; p < c.pages; ++p) ASSERT_NE(m.video().page_pixels(p), nullptr);
        EXPECT_EQ(m.video().page_pixels(c.pages), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeSet,
    testing::Values(ModeCase{0x00, true, 320, 350, 8, 20}, ModeCase{0x03, true, 640, 350, 8, 20},
                    ModeCase{0x07, true, 640, 350, 8, 8}, ModeCase{0x0D, false, 320, 200, 8, 6},
                    ModeCase{0x0E, false, 640, 200, 4, 6}, ModeCase{0x10, false, 640, 350, 2, 20}));

TEST(VideoBios, UnknownModesChangeNothing) {
    Machine m;
    // The machine starts in mode 3, so a refused request must leave 3 in place.
    for (uint8_t mode : {0x04, 0x12, 0x13}) {
        int10(m, mode);
        EXPECT_EQ(m.video().mode(), 3) << int(mode);
    }
}

TEST(VideoBios, Bit7KeepsTheDisplayMemory) {
    Machine m;
    m.write8(FarPtr{0, 0xB800}, 'A');
    // 83h is mode 3 with bit 7 set. Function 0Fh hands the bit back with the mode number, while a
    // plain 03h fills the screen with spaces again.
    int10(m, 0x0083);
    EXPECT_EQ(m.read8(FarPtr{0, 0xB800}), 'A');
    EXPECT_EQ(int10(m, 0x0F00).al(), 0x83);
    int10(m, 0x0003);
    EXPECT_EQ(m.read8(FarPtr{0, 0xB800}), ' ');

    int10(m, 0x0010);
    m.video().page_pixels(1)[5] = 9;
    int10(m, 0x0090);
    EXPECT_EQ(m.video().page_pixels(1)[5], 9);
    int10(m, 0x0010);
    EXPECT_EQ(m.video().page_pixels(1)[5], 0);
}

TEST(VideoBios, ScrollPastTheScreenStaysOnThePage) {
    Machine m;
    // An 80-column page takes 1000h bytes, so this fills page 1, directly behind the visible page.
    for (uint16_t off = 0x1000; off < 0x2000; off += 2) m.write16(FarPtr{off, 0xB800}, 0x4E41);
    // AL=0 blanks the whole window, with BH as the attribute. Unclipped, row 25 would start at
    // 25*160 = 4000, and its column 48 would already be at 4096, the first cell of page 1.
    int10(m, 0x0700, 0x0F00, 0x0000, 0x1950);  // rows 0-25, columns 0-80: one beyond the screen
    EXPECT_EQ(m.read16(FarPtr{0, 0xB800}), 0x0F20);
    // 3998 = 24*160 + 79*2, the last cell on the screen.
    EXPECT_EQ(m.read16(FarPtr{3998, 0xB800}), 0x0F20);
    for (uint16_t off = 0x1000; off < 0x2000; off += 2)
        ASSERT_EQ(m.read16(FarPtr{off, 0xB800}), 0x4E41) << off;
}

TEST(VideoBios, ScrollUpMovesLinesAndBlanksTheRest) {
    Machine m;
    m.write16(FarPtr{160 * 2 + 2, 0xB800}, 0x1E58);  // 'X' at row 2, column 1
    // AL=1 moves rows 1-5, columns 1-5 up by one line, so the 'X' goes from row 2 to row 1, and
    // row 5 is refilled with spaces in attribute 70h from BH.
    int10(m, 0x0601, 0x7000, 0x0101, 0x0505);
    EXPECT_EQ(m.read16(FarPtr{160 * 1 + 2, 0xB800}), 0x1E58);
    EXPECT_EQ(m.read16(FarPtr{160 * 5 + 2, 0xB800}), 0x7020);
    EXPECT_EQ(m.read16(FarPtr{160 * 0 + 2, 0xB800}), 0x0720);  // outside the window
}

TEST(VideoBios, CursorPositionTypeAndPage) {
    Machine m;
    // BH=1 addresses page 1 while page 0 is still shown: the cursor position is kept by page. DH
    // is the row and DL the column.
    int10(m, 0x0200, 0x0100, 0, 0x0C22);
    Regs r = int10(m, 0x0300, 0x0100);
    EXPECT_EQ(r.dh(), 0x0C);
    EXPECT_EQ(r.dl(), 0x22);
    int10(m, 0x0100, 0, 0x2000);
    EXPECT_EQ(int10(m, 0x0300).cx, 0x2000);
    int10(m, 0x0501);
    EXPECT_EQ(m.video().visible_page(), 1);
    EXPECT_EQ(int10(m, 0x0F00).bh(), 1);
}

TEST(VideoBios, TeletypeKeepsAttributesAndScrollsAtTheBottom) {
    Machine m;
    m.write8(FarPtr{1, 0xB800}, 0x1F);
    // 'a' and 'b' fill columns 0 and 1, the carriage return goes back to column 0, 'c' replaces
    // 'a', and the line feed moves down to row 1.
    for (char c : std::string("ab\rc\n")) int10(m, uint16_t(0x0E00 | uint8_t(c)));
    EXPECT_EQ(m.read16(FarPtr{0, 0xB800}), 0x1F63);  // 'c' over 'a', attribute kept
    EXPECT_EQ(m.read8(FarPtr{2, 0xB800}), 'b');
    EXPECT_EQ(m.video().cursor_row(0), 1);
    // With the cursor on row 24, the line feed after 'Z' has no row to move to. The page scrolls
    // instead, taking 'Z' to row 23, and the cursor stays on 24.
    int10(m, 0x0200, 0, 0, 0x1800);  // last row
    int10(m, 0x0E5A);
    int10(m, 0x0E0A);
    EXPECT_EQ(m.read8(FarPtr{23 * 160, 0xB800}), 'Z');
    EXPECT_EQ(m.video().cursor_row(0), 24);
}

TEST(VideoBios, PaletteRegistersOneAndAll) {
    Machine m;
    int10(m, 0x0010);
    int10(m, 0x1000, 0x3902);  // register 2 := 57
    EXPECT_EQ(m.video().palette()[2], 57);
    // Sixteen palette registers are followed by the overscan colour as the 17th byte. Entry i
    // holds 63 - i, so register 15 gets 48 and the overscan 47. ES:DX points at the table.
    std::vector<uint8_t> table(17);
    for (int i = 0; i < 17; ++i) table[size_t(i)] = uint8_t(63 - i);
    m.write_bytes(FarPtr{0x100, 0x3000}, table.data(), table.size());
    Regs r;
    r.ax = 0x1002;
    r.es = 0x3000;
    r.dx = 0x100;
    m.interrupt(0x10, r);
    EXPECT_EQ(m.video().palette()[0], 63);
    EXPECT_EQ(m.video().palette()[15], 48);
    EXPECT_EQ(m.video().overscan(), 47);
}

TEST(VideoBios, RendersThroughThePaletteWhenShown) {
    Machine m;
    int10(m, 0x0010);
    // Page pixels hold colour numbers, not RGB. The palette is applied in render, so changing
    // register 6 recolours this pixel without redrawing it.
    m.video().page_pixels(0)[0] = 6;
    std::vector<uint32_t> rgb;
    m.video().render(rgb);
    EXPECT_EQ(rgb[0], 0xAA5500u);  // 20: brown
    m.video().set_palette(6, 0x3F);
    m.video().render(rgb);
    EXPECT_EQ(rgb[0], 0xFFFFFFu);
}

// Bits 0-2 add AAh to blue, green and red, and bits 3-5 add 55h in the same order. 57 = 32+16+8+1
// gives red 55h, green 55h and blue AAh+55h = FFh.
TEST(VideoBios, EgaColoursExpandToFourLevels) {
    EXPECT_EQ(dos::ega_rgb(0), 0x000000u);
    EXPECT_EQ(dos::ega_rgb(1), 0x0000AAu);
    EXPECT_EQ(dos::ega_rgb(57), 0x5555FFu);
    EXPECT_EQ(dos::ega_rgb(20), 0xAA5500u);
    EXPECT_EQ(dos::ega_rgb(63), 0xFFFFFFu);
}

// The default palette's 16 colours as each mode's monitor shows them.
constexpr uint32_t kIrgbColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Register 6 holds 6 here, not 20, yet must still show brown AA5500h. The two-bit reading used in
// 350-line modes would give AAAA00h, so render has to decode by mode.
TEST(VideoBios, TwoHundredLineModesShowTheDefaultPaletteAsIrgb) {
    for (uint16_t mode : {0x0D, 0x0E}) {
        Machine m;
        int10(m, mode);
        uint8_t* px = m.video().page_pixels(0);
        for (int i = 0; i < 16; ++i) px[i] = uint8_t(i);
        std::vector<uint32_t> rgb;
        m.video().render(rgb);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(rgb[size_t(i)], kIrgbColours[i]) << "mode " << mode << " colour " << i;
    }
}

TEST(VideoBios, ThreeHundredFiftyLineModesShowTheDefaultPaletteAsRgbRgb) {
    Machine m;
    int10(m, 0x10);
    uint8_t* px = m.video().page_pixels(0);
    for (int i = 0; i < 16; ++i) px[i] = uint8_t(i);
    std::vector<uint32_t> rgb;
    m.video().render(rgb);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb[size_t(i)], kIrgbColours[i]) << "colour " << i;
    // The value is 2Fh: red and blue keep both their bits and reach FFh, green keeps only its AAh
    // bit.
    m.video().set_palette(1, 0x3F & ~0x10);  // bit 4 is low-intensity green here, not intensity
    m.video().render(rgb);
    EXPECT_EQ(rgb[1], 0xFFAAFFu);
}

TEST(VideoBios, ModeSevenShowsGreysOnly) {
    Machine m;
    int10(m, 0x07);
    for (int attr = 0; attr < 16; ++attr) {
        // The bytes go in by linear address, since mode 7 keeps its text at B0000h and not at
        // B8000h. A cell is a character byte, then its attribute.
        m.memory()[0xB0000 + attr * 2] = 0xDB;  // full block in the foreground colour
        m.memory()[0xB0000 + attr * 2 + 1] = uint8_t(attr);
    }
    std::vector<uint32_t> rgb;
    m.video().render(rgb);
    for (int attr = 0; attr < 16; ++attr) {
        uint32_t want = attr == 0   ? 0x000000
                        : attr < 8  ? 0xAAAAAA
                        : attr == 8 ? 0x555555
                                    : 0xFFFFFF;
        EXPECT_EQ(rgb[size_t(attr * 8 + 2 * 640)], want) << "attribute " << attr;
    }
    // Bit 3 lights the pixel and bit 4 brightens it, so 18h has both and is white.
    EXPECT_EQ(dos::mono_rgb(0x18), 0xFFFFFFu);
    EXPECT_EQ(dos::mono_rgb(0x07), 0x000000u);  // no video bit: dark
}

TEST(VideoBios, UserFontLoadsIntoTheCharacterGenerator) {
    Machine m;
    std::vector<uint8_t> glyphs(2 * 14, 0);
    glyphs[0] = 0xAA;
    glyphs[14 + 13] = 0x55;
    m.write_bytes(FarPtr{0, 0x3000}, glyphs.data(), glyphs.size());
    Regs r;
    r.ax = 0x1100;
    r.es = 0x3000;
    r.bp = 0;
    r.cx = 2;
    r.dx = 0x41;
    // BH is the bytes per glyph and BL the block; CX=2 glyphs start at character DX=41h, read from
    // ES:BP.
    r.bx = 0x0E00;
    m.interrupt(0x10, r);
    const uint8_t* block = m.video().font_block(0);
    // Blocks give each character 32 bytes whatever its height, so the second glyph's last row is
    // at 42h*32 + 13, though the source packs glyphs 14 bytes apart.
    EXPECT_EQ(block[0x41 * 32], 0xAA);
    EXPECT_EQ(block[0x42 * 32 + 13], 0x55);
    EXPECT_EQ(m.video().char_height(), 14);  // 1100h keeps the height
    // Unlike 1100h, 1110h also resets the character height, and the row count follows: 350 / 8 =
    // 43 whole rows.
    r.ax = 0x1110;
    r.bx = 0x0800;
    m.interrupt(0x10, r);
    EXPECT_EQ(m.video().char_height(), 8);
    EXPECT_EQ(m.video().rows(), 43);
}

TEST(VideoBios, RomFontsIntoBlocksAndGraphicsFontVectors) {
    Machine m;
    // The ROM table is packed at 8 bytes a glyph, so 'A' is at 'A'*8 here but at 'A'*32 in the
    // block.
    const uint8_t* rom8 = m.memory() + dos::rom::kFont8x8.linear();
    int10(m, 0x1112);
    EXPECT_EQ(std::vector<uint8_t>(m.video().font_block(0) + 'A' * 32,
                                   m.video().font_block(0) + 'A' * 32 + 8),
              std::vector<uint8_t>(rom8 + 'A' * 8, rom8 + 'A' * 8 + 8));
    EXPECT_EQ(m.video().rows(), 43);
    int10(m, 0x1111);
    EXPECT_EQ(m.video().char_height(), 14);

    int10(m, 0x0010);
    EXPECT_EQ(m.vector(0x43), dos::rom::kFont8x14);
    // In graphics modes the font is found through vector 43h instead of a block. BL codes the row
    // count: 3 for 43 rows, 2 for 25.
    int10(m, 0x1123, 0x0003);
    EXPECT_EQ(m.vector(0x43), dos::rom::kFont8x8);
    EXPECT_EQ(m.video().rows(), 43);
    int10(m, 0x1122, 0x0002);
    EXPECT_EQ(m.vector(0x43), dos::rom::kFont8x14);
    EXPECT_EQ(m.video().rows(), 25);
    Regs r;
    r.ax = 0x1121;
    r.es = 0x3000;
    r.bp = 0x10;
    r.cx = 8;
    r.bx = 0x0000;
    r.dx = 0x0011;  // BL=0: rows from DL
    m.interrupt(0x10, r);
    EXPECT_EQ(m.vector(0x43), (FarPtr{0x10, 0x3000}));
    EXPECT_EQ(m.video().char_height(), 8);
    EXPECT_EQ(m.video().rows(), 17);
    r = Regs{};
    // 1120h sets vector 1Fh, the separate pointer to the upper 128 characters of the 8x8 font, and
    // not vector 43h.
    r.ax = 0x1120;
    r.es = 0x3000;
    r.bp = 0x20;
    m.interrupt(0x10, r);
    EXPECT_EQ(m.vector(0x1F), (FarPtr{0x20, 0x3000}));
}

TEST(VideoBios, FontInformationByTable) {
    Machine m;
    struct Case {
        uint8_t bh;
        FarPtr expected;
    } cases[] = {{2, dos::rom::kFont8x14}, {3, dos::rom::kFont8x8}, {4, dos::rom::kFont8x8Upper},
                 {1, dos::rom::kFont8x8},  {0, FarPtr{}},           {6, dos::rom::kAltFont9x14}};
    // BH picks only the pointer returned in ES:BP. CX and DL describe the current mode, 14-line
    // characters and 25 rows less one, so they are the same for every case.
    for (const Case& c : cases) {
        Regs r = int10(m, 0x1130, uint16_t(c.bh << 8));
        EXPECT_EQ(r.es_bp(), c.expected) << int(c.bh);
        EXPECT_EQ(r.cx, 14);
        EXPECT_EQ(r.dl(), 24);
    }
}

TEST(VideoBios, ReportsAnEgaWith256K) {
    Machine m;
    // BL=10h asks for adapter information: BH=0 means a colour mode, and BL=3 means 256K of
    // memory.
    Regs r = int10(m, 0x1200, 0x0010);
    EXPECT_EQ(r.bh(), 0);
    EXPECT_EQ(r.bl(), 3);
}

TEST(VideoBios, TextModeIsDrawnFromTheCharacterGenerator) {
    Machine m;
    m.write16(FarPtr{0, 0xB800}, 0x1F41);  // 'A' white on blue
    int10(m, 0x0100, 0, 0x2000);           // no cursor
    // A solid glyph shows the foreground at both the first and the last pixel of the 8x14 cell;
    // the empty one loaded later shows the blue background, with the cell itself unchanged.
    std::vector<uint8_t> glyph(14, 0xFF);
    m.video().load_font(0, glyph.data(), 'A', 1, 14);
    std::vector<uint32_t> rgb;
    m.video().render(rgb);
    EXPECT_EQ(rgb[0], 0xFFFFFFu);
    EXPECT_EQ(rgb[640 * 13 + 7], 0xFFFFFFu);
    glyph.assign(14, 0);
    m.video().load_font(0, glyph.data(), 'A', 1, 14);
    m.video().render(rgb);
    EXPECT_EQ(rgb[0], 0x0000AAu);
}

}  // namespace

namespace {

TEST(VideoBios, TeletypeInGraphicsDrawsFromTheGraphicsFont) {
    dos::Machine m;
    Regs r;
    r.ax = 0x0010;
    m.interrupt(0x10, r);
    r.ax = 0x0E00 | 0xDB;  // full block
    // In graphics modes BL gives the colour, 12 here. Pixel 8 belongs to the next cell and must
    // stay 0.
    r.bx = 0x000C;
    m.interrupt(0x10, r);
    const uint8_t* px = m.video().page_pixels(0);
    EXPECT_EQ(px[0], 12);
    EXPECT_EQ(px[640 * 13 + 7], 12);
    EXPECT_EQ(px[8], 0);
    EXPECT_EQ(m.video().cursor_column(0), 1);
}

TEST(VideoBios, TextRowsOfTheVisiblePage) {
    dos::Machine m;
    // The length 4 leaves out the string's closing null. Row 2 starts at 320, and text_row returns
    // only the characters, without the attributes; row 25 is past the screen and gives an empty
    // row.
    m.write_bytes(dos::FarPtr{160 * 2, 0xB800}, "H\x07i\x07", 4);
    std::vector<uint8_t> row = m.video().text_row(2);
    ASSERT_EQ(row.size(), 80u);
    EXPECT_EQ(row[0], 'H');
    EXPECT_EQ(row[1], 'i');
    EXPECT_TRUE(m.video().text_row(25).empty());
}

}  // namespace
