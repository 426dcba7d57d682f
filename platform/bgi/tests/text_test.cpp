/*
 * Checks text drawing by comparing the pixels left on a fake device with the font tables. The
 * fixture joins a Graph to a FakeDevice and starts graphics; tests then set style and colour, call
 * outtextxy and read page 0 back. Codes below 80h are compared with the library's own table, and
 * those from 80h with the table that dev.upper points to, which a test may set or leave null. The
 * stroked gothic font has to be registered before it is selected, and its tests measure the extent
 * of the ink instead of single bits.
 */
#include <gtest/gtest.h>

#include <string>

#include "bgi/graphics.h"
#include "fake_device.h"
#include "graph.h"

namespace bgi {
namespace {

using testing::FakeDevice;

// An upper-half table whose glyph for code c has row r = c ^ r, so every glyph differs.
struct UpperTable {
    // Row 0 is the code itself, which is what makes the glyphs differ; later rows mix in the row
    // number, so shifted rows show too. Code 80h has 80h in row 0 and 80h ^ 25h = A5h in row 1.
    // Only the low eight bits are kept.
    uint8_t bytes[128 * 8];
    UpperTable() {
        for (int c = 0; c < 128; ++c)
            for (int r = 0; r < 8; ++r) bytes[c * 8 + r] = uint8_t((c + 0x80) ^ (r * 37));
    }
};

class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The linked driver is registered first, so it is there when initgraph looks for one.
        g.register_linked_driver();
        int gd = EGA, gm = EGAHI;
        g.initgraph(&gd, &gm, "");
        ASSERT_EQ(g.graphresult(), grOk);
    }
    // The glyph rows of code c as drawn at (x, y), one pixel per bit, size 1.
    bool glyph_matches(int x, int y, const uint8_t* rows, uint8_t colour, uint8_t ground = 0) {
        // The 64 pixels of the cell are compared, unset bits included, so a stray pixel fails as
        // surely as a missing one.
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b) {
                uint8_t want = (rows[r] >> (7 - b)) & 1 ? colour : ground;
                if (dev.at(0, x + b, y + r) != want) return false;
            }
        return true;
    }

    // The device comes before the Graph that refers to it, so it is built first and destroyed
    // last.
    FakeDevice dev;
    Graph g{dev};
    UpperTable upper;
};

TEST_F(TextTest, LowHalfFromTheLibrarysOwnTable) {
    g.setcolor(14);
    g.outtextxy(100, 50, "Hi");
    EXPECT_TRUE(glyph_matches(100, 50, &kDefaultFontLow['H' * 8], 14));
    EXPECT_TRUE(glyph_matches(108, 50, &kDefaultFontLow['i' * 8], 14));
    // A blank table would match a blank page above, so some ink is demanded as well.
    EXPECT_GT(dev.count(0, 14), 10) << "the table holds real glyphs";
}

// When table is false the device offers no upper half, and the glyph must come out blank.
struct UpperCase {
    const char* what;
    bool table;
    uint8_t code;
};

class UpperHalf : public TextTest, public ::testing::WithParamInterface<UpperCase> {};

TEST_P(UpperHalf, FromTheTableOfVector1FhOrBlank) {
    const UpperCase& c = GetParam();
    dev.upper = c.table ? upper.bytes : nullptr;
    // The code may turn negative where char is signed, so the lookup has to treat it as a byte:
    // E0h must reach glyph 60h, at offset 768.
    char text[2] = {char(c.code), 0};
    g.setcolor(11);
    g.outtextxy(200, 100, text);
    if (c.table)
        EXPECT_TRUE(glyph_matches(200, 100, &upper.bytes[(c.code - 0x80) * 8], 11)) << c.what;
    else
        EXPECT_EQ(dev.count(0, 11), 0) << c.what;
}

void PrintTo(const UpperCase& c, std::ostream* os) {
    *os << c.what;
}

INSTANTIATE_TEST_SUITE_P(Codes, UpperHalf,
                         ::testing::Values(UpperCase{"first", true, 0x80},
                                           UpperCase{"Cyrillic p", true, 0xE0},
                                           UpperCase{"last", true, 0xFF},
                                           UpperCase{"no table: blank", false, 0x80},
                                           UpperCase{"no table: blank too", false, 0xEF}));

TEST_F(TextTest, TheVectorIsReadAtDrawTime) {
    const char text[] = {char(0x8F), 0};
    g.outtextxy(10, 10, text);
    // No colour has been set, so text would appear in the default 15.
    EXPECT_EQ(dev.count(0, 15), 0);
    dev.upper = upper.bytes;  // a font driver put its table in afterwards
    g.outtextxy(10, 10, text);
    // Code 8Fh is glyph 0Fh, at offset 120. The same call now draws it, so the earlier null was
    // not remembered.
    EXPECT_TRUE(glyph_matches(10, 10, &upper.bytes[0x0F * 8], 15));
}

TEST_F(TextTest, TransparentOverWhatIsThere) {
    g.setfillstyle(SOLID_FILL, 5);
    g.bar(0, 0, 639, 349);
    g.setcolor(1);
    g.outtextxy(40, 40, "A   ");  // the blanks draw nothing
    EXPECT_TRUE(glyph_matches(40, 40, &kDefaultFontLow['A' * 8], 1, 5));
    // Counts the whole page: ink in 1 and bar in 5 must add up to every pixel, which fails if the
    // text painted a background of its own.
    EXPECT_EQ(dev.count(0, 1) + dev.count(0, 5), long(FakeDevice::kPageSize));
    // Text drawn over text: the pixels combine.
    g.setcolor(2);
    g.outtextxy(40, 40, "_");
    // The underscore goes over the same cell, and some of the "A" in colour 1 must remain, so the
    // second text did not clear the cell.
    EXPECT_GT(dev.count(0, 1), 0);
}

// The size asked for and the scale that must be used.
struct SizeCase {
    int size, drawn;
};

class TextSize : public TextTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextSize, EachBitBecomesABlock) {
    auto [size, s] = GetParam();
    g.settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
    EXPECT_EQ(g.textheight("H"), 8 * s);
    EXPECT_EQ(g.textwidth("HHH"), 24 * s);
    g.outtextxy(10, 20, "H");
    const uint8_t* rows = &kDefaultFontLow['H' * 8];
    // Dividing by the scale maps a screen pixel back to its font bit: at scale 3, columns 3 to 5
    // all read bit 6.
    for (int r = 0; r < 8 * s; ++r)
        for (int b = 0; b < 8 * s; ++b)
            ASSERT_EQ(dev.at(0, 10 + b, 20 + r), (rows[r / s] >> (7 - b / s)) & 1 ? 15 : 0)
                << "size " << size;
}

// Size 0 draws like 1, and 11 is held at 10.
INSTANTIATE_TEST_SUITE_P(Sizes, TextSize,
                         ::testing::Values(SizeCase{0, 1}, SizeCase{1, 1}, SizeCase{2, 2},
                                           SizeCase{3, 3}, SizeCase{4, 4}, SizeCase{10, 10},
                                           SizeCase{11, 10}));

TEST_F(TextTest, VerticalTextReadsUpwardsFromTheBottomOfItsBox) {
    g.settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    g.outtextxy(370, 180, "AB");
    // The box is 8 wide and 16 high from (370,180); "A" is the lower cell, turned a quarter
    // left: its top row is the box's left column, its left column the cell's bottom row.
    const uint8_t* a = &kDefaultFontLow['A' * 8];
    const uint8_t* b = &kDefaultFontLow['B' * 8];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // The box ends at row 180 + 16 - 1 = 195, so column 0 of "A" lands there and later
            // columns climb. "B" continues 8 rows higher, from 187.
            ASSERT_EQ(dev.at(0, 370 + r, 195 - c), (a[r] >> (7 - c)) & 1 ? 15 : 0);
            ASSERT_EQ(dev.at(0, 370 + r, 187 - c), (b[r] >> (7 - c)) & 1 ? 15 : 0);
        }
    // Width is measured along the reading direction, so it stays 2 * 8 although the text now
    // stands upright.
    EXPECT_EQ(g.textwidth("AB"), 16);
}

TEST_F(TextTest, ClippedPerPixelAtTheRightEdge) {
    // 23 characters from x 456: the last starts at 632 and is cut, none is dropped.
    g.outtextxy(456, 105, "HHHHHHHHHHHHHHHHHHHHHHH");
    const uint8_t* h = &kDefaultFontLow['H' * 8];
    // 456 + 22 * 8 = 632, so the 23rd character fills columns 632 to 639, up to the page edge.
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
            ASSERT_EQ(dev.at(0, 632 + b, 105 + r), (h[r] >> (7 - b)) & 1 ? 15 : 0);
    // A 24th character would start at 640: wholly off the page, and harmless.
    g.outtextxy(456, 200, "HHHHHHHHHHHHHHHHHHHHHHHH");
    // Crosses the left and the bottom edge at once: the first character loses four columns, and
    // only rows 346 to 349 are on the page.
    g.outtextxy(-4, 346, "HH");
    EXPECT_TRUE(dev.guards_intact());
    // Ink running past the end of page 0 could turn up on page 1, so that page must stay clear.
    EXPECT_EQ(dev.count(1, 15), 0);
}

TEST_F(TextTest, EveryTextGoesToTheTextLogAtItsScreenPlace) {
    // The log must hold screen positions, so the viewport origin is added: (10, 20) becomes (12,
    // 22).
    g.setviewport(2, 2, 639, 349, 1);
    g.setactivepage(1);
    // Logged as 11, the low four bits of 27.
    g.setcolor(27);
    g.settextstyle(DEFAULT_FONT, VERT_DIR, 2);
    g.outtextxy(10, 20, "Ab");
    g.register_linked_gothic();
    g.setusercharsize(3, 1, 4, 1);
    g.settextstyle(GOTHIC_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    g.outtextxy(0, 0, "i");
    ASSERT_EQ(dev.texts.size(), 2u);
    const auto& a = dev.texts[0];
    EXPECT_EQ(a.page, 1);
    EXPECT_EQ(a.x, 12);
    EXPECT_EQ(a.y, 22);
    EXPECT_EQ(a.colour, 11);
    EXPECT_STREQ(a.font, "default");
    EXPECT_EQ(a.size, 2);
    EXPECT_TRUE(a.vertical);
    EXPECT_EQ(a.bytes, "Ab");
    EXPECT_STREQ(dev.texts[1].font, "gothic");
    // A user-sized text is logged with size 0, since no single number describes separate width and
    // height factors.
    EXPECT_EQ(dev.texts[1].size, 0);
}

TEST_F(TextTest, NullTextIsHarmless) {
    g.outtextxy(0, 0, nullptr);
    EXPECT_EQ(g.textwidth(nullptr), 0);
    EXPECT_EQ(g.textheight(nullptr), 0);
}

TEST_F(TextTest, GothicNeedsRegistering) {
    // The gothic font is not registered in this test, so the request is refused and the default
    // font stays selected.
    g.settextstyle(GOTHIC_FONT, HORIZ_DIR, 5);
    EXPECT_EQ(g.graphresult(), grFontNotFound);
    EXPECT_EQ(g.text_style().font, DEFAULT_FONT);
    // An unknown font number and a bad direction give different codes. Each is read straight after
    // its call, before another call can replace it.
    g.settextstyle(42, HORIZ_DIR, 1);
    EXPECT_EQ(g.graphresult(), grInvalidFontNum);
    g.settextstyle(DEFAULT_FONT, 7, 1);
    EXPECT_EQ(g.graphresult(), grError);
}

// Ink extents of text drawn in colour 15 on a clear page.
struct Extent {
    // The limits start inside out, so the first inked pixel sets all four. A right edge still at
    // -1 means that nothing was drawn.
    int left = 9999, top = 9999, right = -1, bottom = -1;
};
Extent ink(FakeDevice& dev) {
    Extent e;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (dev.at(0, x, y) != 0)
                e.left = std::min(e.left, x), e.right = std::max(e.right, x),
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
    return e;
}

// max_width limits the ink itself, while max_bottom and max_right are screen positions.
struct GothicCase {
    const char* text;
    int size;  // 0: user size 30/10 by 20/5
    int x, y;
    int max_width, max_bottom, max_right;
};

class Gothic : public TextTest, public ::testing::WithParamInterface<GothicCase> {};

TEST_P(Gothic, FitsThePlacesTheTutorialsGiveIt) {
    const GothicCase& c = GetParam();
    g.register_linked_gothic();
    // The factors are 30/10 = 3 across and 20/5 = 4 down, set before the style that asks for the
    // user size.
    if (c.size == 0) g.setusercharsize(30, 10, 20, 5);
    g.settextstyle(GOTHIC_FONT, HORIZ_DIR, c.size);
    ASSERT_EQ(g.graphresult(), grOk);
    g.outtextxy(c.x, c.y, c.text);
    Extent e = ink(dev);
    // An empty extent would pass the upper limits below, so ink is required first.
    ASSERT_GE(e.right, 0) << c.text << " drew nothing";
    EXPECT_GE(e.left, c.x);
    EXPECT_GE(e.top, c.y);
    EXPECT_LE(e.right - e.left + 1, c.max_width) << c.text;
    EXPECT_LE(e.bottom, c.max_bottom) << c.text;
    EXPECT_LE(e.right, c.max_right) << c.text;
    // The measured size must cover the ink, or callers that place text by textwidth and textheight
    // would see it stick out.
    EXPECT_LE(e.right - c.x, g.textwidth(c.text));
    EXPECT_LE(e.bottom - c.y, g.textheight(c.text));
}

void PrintTo(const GothicCase& c, std::ostream* os) {
    *os << c.text << " size " << c.size;
}

// A width limit of 640 is no real limit; those cases are held by the bottom and right edges. The
// limits stop one pixel short of what is next to the text: 238 above boxes at 239, and 588 inside
// a frame ending at 589.
INSTANTIATE_TEST_SUITE_P(
    Places, Gothic,
    ::testing::Values(
        // The title's letters at size 5, each at most 21 wide inside the band 170-230.
        GothicCase{"i", 5, 150, 170, 21, 230, 639}, GothicCase{"n", 5, 190, 170, 21, 230, 639},
        GothicCase{"t", 5, 230, 170, 21, 230, 639}, GothicCase{"e", 5, 270, 170, 21, 230, 639},
        GothicCase{"l", 5, 310, 170, 21, 230, 639}, GothicCase{"8", 5, 360, 170, 21, 230, 639},
        GothicCase{"0", 5, 390, 170, 21, 230, 639}, GothicCase{"3", 5, 420, 170, 21, 230, 639},
        GothicCase{"6", 5, 480, 170, 21, 230, 639},
        // Main menu above the boxes at y 239; part 1 above the grid at y 149.
        GothicCase{"intel 80386", 6, 180, 150, 640, 238, 639},
        GothicCase{"intel 80386", 5, 215, 85, 640, 148, 639},
        // Part 2: three times wide, four times high, inside the frame (50,50)-(589,159).
        GothicCase{"intel 80386", 0, 90, 30, 640, 158, 588}));

TEST_F(TextTest, UserSizeNeedsPositiveFactors) {
    // Only the horizontal divisor is zero; one bad factor is enough to refuse the call.
    g.setusercharsize(1, 0, 1, 1);
    EXPECT_EQ(g.graphresult(), grError);
}

TEST_F(TextTest, VerticalGothicStaysInItsBox) {
    g.register_linked_gothic();
    g.settextstyle(GOTHIC_FONT, VERT_DIR, 4);
    g.outtextxy(100, 40, "intel");
    Extent e = ink(dev);
    EXPECT_GE(e.top, 40);
    // Turned text swaps its measures: textwidth bounds the rows and textheight the columns.
    EXPECT_LE(e.bottom, 40 + g.textwidth("intel"));
    EXPECT_GE(e.left, 100);
    EXPECT_LE(e.right, 100 + g.textheight("intel"));
    // The word is longer than it is high, so ink taller than wide shows that it really was turned.
    EXPECT_GT(e.bottom - e.top, e.right - e.left) << "runs upwards";
}

}  // namespace
}  // namespace bgi
