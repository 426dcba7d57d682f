// The public functions on the DOS machine.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bgi/graphics.h"
#include "dos/front_end.h"
#include "dos/machine.h"
#include "dos/video.h"
#include "text.h"

namespace {

// Each test gets a machine of its own. The scope is declared after the machine it is built on, so
// it is destroyed first, and TearDown runs closegraph while both still exist.
class OnMachine : public ::testing::Test {
  protected:
    void TearDown() override { closegraph(); }

    // Starts graphics with the driver file the build ships.
    void start() {
        // Call this before drawing. ASSERT_EQ needs a void function, and when it fails it leaves
        // only start(), not the test that called it.
        int gd = EGA, gm = EGAHI;
        initgraph(&gd, &gm, BGI_BIN_DIR);
        ASSERT_EQ(graphresult(), grOk);
    }
    uint8_t pixel(int page, int x, int y) {
        // One byte per pixel, rows 640 bytes apart: pixel(1, 5, 5) reads offset 5 * 640 + 5 = 3205
        // of page 1.
        return m.video().page_pixels(page)[size_t(y) * 640 + size_t(x)];
    }

    dos::Machine m;
    dos::MachineScope scope{m};
    std::vector<uint16_t> calls;  // AX of every int 10h a hook saw
};

TEST_F(OnMachine, StartsMode10hThroughTheVideoBiosWithBothPagesClear) {
    // A resident hook on int 10h, as the font driver has, sees the mode set.
    dos::FarPtr old = m.vector(0x10);
    dos::FarPtr hook{0x0010, 0x3000};
    // By value: the hook still runs in TearDown's closegraph, after this body's locals are gone.
    m.set_handler(hook, [this, old](dos::Regs& r) {
        calls.push_back(r.ax);
        m.pass_on(old, r);
    });
    m.set_vector(0x10, hook);
    m.video().set_mode(0x10);
    std::memset(m.video().page_pixels(0), 9, 640 * 350);
    std::memset(m.video().page_pixels(1), 9, 640 * 350);
    m.video().set_mode(0x03);

    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, BGI_BIN_DIR);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(gd, EGA);
    EXPECT_EQ(gm, EGAHI);
    EXPECT_EQ(m.video().mode(), 0x10);
    EXPECT_NE(std::find(calls.begin(), calls.end(), 0x0010), calls.end());
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 640 * 350; i += 997) ASSERT_EQ(m.video().page_pixels(p)[i], 0);

    restorecrtmode();
    EXPECT_EQ(m.video().mode(), 0x03);
    EXPECT_NE(std::find(calls.begin(), calls.end(), 0x0003), calls.end());
    setgraphmode(EGAHI);
    EXPECT_EQ(m.video().mode(), 0x10);
}

TEST_F(OnMachine, MissingDriverFileLeavesTextMode) {
    int gd = EGA, gm = EGAHI;
    initgraph(&gd, &gm, "/nonexistent");
    // The code is read once and kept, because graphresult resets the stored error when it is read.
    int code = graphresult();
    EXPECT_EQ(code, grFileNotFound);
    // A failed initgraph also reports through the driver variable, which now holds the error code
    // instead of EGA.
    EXPECT_EQ(gd, grFileNotFound);
    EXPECT_EQ(std::string(grapherrormsg(code)), "Driver file EGAVGA.BGI not found");
    EXPECT_EQ(m.video().mode(), 0x03);
}

// A front end that keeps what the library tells it.
struct Watching : dos::FrontEnd {
    // Throwing here ends a test that unexpectedly waits for a key, where returning could let it
    // loop.
    void wait_key(dos::Machine&) override { throw dos::ScriptEnd(); }
    void poll_key(dos::Machine&, bool) override {}
    void delay(dos::Machine&, uint32_t) override {}
    void refresh(dos::Machine&) override { ++refreshes; }
    void text_drawn(dos::Machine&, const dos::TextRecord& t) override { texts.push_back(t); }
    void area_filled(dos::Machine&, const dos::FillRecord& f) override { fills.push_back(f); }
    int refreshes = 0;
    std::vector<dos::TextRecord> texts;
    std::vector<dos::FillRecord> fills;
};

TEST_F(OnMachine, TheFrontEndSeesDrawingAndTexts) {
    start();
    Watching w;
    // The watcher is attached after start(), so nothing from the start-up gets into its records.
    // It is a local object, so it is detached before the first ASSERT can leave the test;
    // closegraph in TearDown then no longer finds a pointer to it.
    m.set_front_end(&w);
    setactivepage(1);
    setcolor(7);
    outtextxy(33, 311, "Help");
    line(0, 0, 5, 5);
    m.set_front_end(nullptr);
    ASSERT_EQ(w.texts.size(), 1u);
    EXPECT_EQ(w.texts[0].page, 1);
    EXPECT_EQ(w.texts[0].x, 33);
    EXPECT_EQ(w.texts[0].y, 311);
    EXPECT_EQ(w.texts[0].colour, 7);
    EXPECT_EQ(w.texts[0].font, "default");
    EXPECT_EQ(w.texts[0].bytes, "Help");
    // The text and the line must each cause at least one refresh. Other calls may add more, hence
    // a lower bound.
    EXPECT_GE(w.refreshes, 2);
}

// Bars as drawn (corners in order, clipped to the viewport, in device pixels) and whole pages
// cleared; a bar wholly outside the viewport fills nothing and is not told.
TEST_F(OnMachine, TheFrontEndSeesFilledAreas) {
    start();
    Watching w;
    m.set_front_end(&w);
    setactivepage(1);
    setfillstyle(INTERLEAVE_FILL, 5);
    // Both corner pairs are given backwards; the record must have 541 before 549 and 193 before
    // 257.
    bar(549, 257, 541, 193);
    setviewport(100, 50, 199, 149, 1);
    // Colour 18 is reported as 2, its low four bits.
    setfillstyle(SOLID_FILL, 18);
    // With the viewport origin at (100, 50) this is 80..130 by 60..450 on the device, and clipping
    // to the viewport leaves 100..130 by 60..149.
    bar(-20, 10, 30, 400);
    // This starts at device column 300, right of the viewport's last column 199, so it must leave
    // no record.
    bar(200, 0, 300, 10);
    // The clear covers the whole page although a clipping viewport is set, and is told as a solid
    // fill in colour 0.
    cleardevice();
    m.set_front_end(nullptr);
    struct Expected {
        int page, left, top, right, bottom, colour, pattern;
    } expected[] = {
        {1, 541, 193, 549, 257, 5, INTERLEAVE_FILL},
        {1, 100, 60, 130, 149, 2, SOLID_FILL},
        {1, 0, 0, 639, 349, 0, SOLID_FILL},
    };
    // Four calls give three records. The count is asserted first because the loop indexes expected
    // by the record number.
    ASSERT_EQ(w.fills.size(), std::size(expected));
    for (size_t i = 0; i < w.fills.size(); ++i) {
        const dos::FillRecord& f = w.fills[i];
        const Expected& e = expected[i];
        EXPECT_EQ(f.page, e.page) << i;
        EXPECT_EQ(f.left, e.left) << i;
        EXPECT_EQ(f.top, e.top) << i;
        EXPECT_EQ(f.right, e.right) << i;
        EXPECT_EQ(f.bottom, e.bottom) << i;
        EXPECT_EQ(f.colour, e.colour) << i;
        EXPECT_EQ(f.pattern, e.pattern) << i;
    }
}

TEST_F(OnMachine, OnlyTheLinkedDriverAndFontRegister) {
    // Null is not the linked driver. The error comes back as the return value and is also kept for
    // graphresult; fonts behave the same way.
    EXPECT_EQ(registerbgidriver(nullptr), grInvalidDriver);
    EXPECT_EQ(graphresult(), grInvalidDriver);
    EXPECT_EQ(registerbgifont(nullptr), grInvalidFont);
    EXPECT_EQ(graphresult(), grInvalidFont);
}

// The classic library's fill patterns, read back from the shown picture: one bar each,
// white on black, eight rows of eight pixels (bit 7 leftmost).
TEST_F(OnMachine, FillPatternsAreTheClassicBitmaps) {
    struct Row {
        int pattern;
        uint8_t bits[8];
    };
    const Row table[] = {
        {EMPTY_FILL, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {SOLID_FILL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {LINE_FILL, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
        {LTSLASH_FILL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {SLASH_FILL, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
        {BKSLASH_FILL, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},
        {LTBKSLASH_FILL, {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B}},
        {HATCH_FILL, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
        {XHATCH_FILL, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        {INTERLEAVE_FILL, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},
        {WIDE_DOT_FILL, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
        {CLOSE_DOT_FILL, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    };
    start();
    for (const Row& row : table) {
        // Each pattern gets a slot 24 pixels wide, so the bars, 21 wide, do not touch: pattern 2
        // covers columns 48 to 68.
        setfillstyle(row.pattern, WHITE);
        bar(row.pattern * 24, 40, row.pattern * 24 + 20, 60);
    }
    std::vector<uint32_t> rgb;
    m.video().render(rgb);
    for (const Row& row : table)
        for (int y = 0; y < 8; ++y) {
            uint8_t seen = 0;
            // The window read starts 8 right of the bar's edge and at row 48, both multiples of 8,
            // so it is in step with a pattern anchored to the screen. The leftmost pixel gives
            // 0x80; a row of 0x01 lights only x = 7.
            for (int x = 0; x < 8; ++x)
                if (rgb[size_t(48 + y) * 640 + size_t(row.pattern * 24 + 8 + x)] == 0xFFFFFF)
                    seen |= uint8_t(0x80 >> x);
            EXPECT_EQ(seen, row.bits[y]) << "pattern " << row.pattern << " row " << y;
        }
}

TEST_F(OnMachine, PaletteRegistersAndPages) {
    start();
    setpalette(1, 57);
    // The background takes what entry 1 holds at this moment, so register 0 becomes 57, not 1. The
    // setpalette call must come first.
    setbkcolor(1);
    EXPECT_EQ(m.video().palette()[0], 57);
    EXPECT_EQ(m.video().palette()[1], 57);
    setactivepage(1);
    setvisualpage(0);
    EXPECT_EQ(m.video().active_page(), 1);
    EXPECT_EQ(m.video().visible_page(), 0);
    setfillstyle(SOLID_FILL, 4);
    bar(0, 0, 9, 9);
    EXPECT_EQ(pixel(1, 5, 5), 4);
    EXPECT_EQ(pixel(0, 5, 5), 0);
    // The counter is read after the bar so that only the line can raise it. The line goes to page
    // 1, which is not the one shown.
    uint64_t before = m.video().changes();
    line(0, 20, 30, 20);
    EXPECT_GT(m.video().changes(), before) << "the front end hears of drawing";
}

TEST_F(OnMachine, UpperHalfGlyphsFromTheTableVector1FhPointsTo) {
    start();
    // A table of 128 glyphs at 2000:0100, glyph c all rows c.
    std::vector<uint8_t> table(1024);
    // Glyph 1 belongs to code 81h and has eight rows of 81h, so any row of a drawn glyph tells
    // which code was looked up.
    for (int c = 0; c < 128; ++c) std::memset(&table[size_t(c) * 8], 0x80 + c, 8);
    // The offset comes first, then the segment.
    dos::FarPtr at{0x0100, 0x2000};
    m.write_bytes(at, table.data(), table.size());
    const char text[] = {char(0x81), char(0xE0), 'A', 0};

    setcolor(14);
    outtextxy(100, 50, text);  // the vector is still null: blank upper glyphs
    for (int x = 100; x < 116; ++x) EXPECT_EQ(pixel(0, x, 50), 0);

    m.set_vector(0x1F, at);
    // Text leaves its blank pixels untouched, so the first drawing has to be wiped before the
    // second is checked.
    cleardevice();
    outtextxy(100, 50, text);
    // Row 53 is glyph row 3. 81h lights the first and last pixel of its cell and E0h the first
    // three, while "A" still comes from the library's own table.
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(pixel(0, 100 + b, 53), (0x81 >> (7 - b)) & 1 ? 14 : 0);
        EXPECT_EQ(pixel(0, 108 + b, 53), (0xE0 >> (7 - b)) & 1 ? 14 : 0);
        EXPECT_EQ(pixel(0, 116 + b, 53),
                  (bgi::kDefaultFontLow['A' * 8 + 3] >> (7 - b)) & 1 ? 14 : 0);
    }
}

}  // namespace
