#include <gtest/gtest.h>

#include <vector>

#include "raster.h"

namespace bgi {
namespace {

constexpr int W = 640, H = 350;

struct Page {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(W) * H, 0);
    Surface surface() { return {px.data(), W, H}; }
    uint8_t at(int x, int y) const { return px[size_t(y) * W + size_t(x)]; }
    long count(uint8_t c) const {
        long n = 0;
        for (uint8_t v : px) n += v == c;
        return n;
    }
};

// A closed outline of colour 15: rectangle (100,50)-(300,200) holding a diagonal wall that
// splits it into two triangles, and a circle of its own elsewhere.
Page fixture() {
    Page p;
    Painter d(p.surface(), {0, 0, W - 1, H - 1});
    d.frame({100, 50, 300, 200}, 15);
    d.line(100, 50, 300, 200, 15);
    d.ellipse(450, 120, 40, 31, 15);
    return p;
}

struct Seed {
    int x, y;
    long painted;  // pixels of the region
    const char* what;
};

void PrintTo(const Seed& s, std::ostream* os) {
    *os << s.what;
}

class FloodSeeds : public ::testing::TestWithParam<Seed> {};

TEST_P(FloodSeeds, FindsTheRegionAndPaintsOnlyIt) {
    Seed s = GetParam();
    Page p = fixture();
    Page before = p;
    Painter d(p.surface(), {0, 0, W - 1, H - 1});
    FloodScratch scratch;
    long painted = d.flood_fill(s.x, s.y, 15, kFillPatterns[1], 4, scratch);
    EXPECT_EQ(painted, s.painted) << s.what;
    EXPECT_EQ(p.count(4), s.painted) << s.what;
    // Nothing else changed: the outline stays, the other regions stay.
    for (size_t i = 0; i < p.px.size(); ++i)
        if (p.px[i] != 4) {
            ASSERT_EQ(p.px[i], before.px[i]) << s.what;
        }
}

// The lower-left triangle of the rectangle: for the rows y 51..199 the pixels right of the
// frame's left side and left of the wall.
long lower_triangle() {
    Page p = fixture();
    long n = 0;
    for (int y = 51; y < 200; ++y)
        for (int x = 101; x < 300 && p.at(x, y) != 15; ++x) ++n;
    return n;
}

INSTANTIATE_TEST_SUITE_P(Seeds, FloodSeeds,
                         ::testing::Values(Seed{100, 120, 0, "seed on the frame"},
                                           Seed{200, 125, 0, "seed on the wall"},
                                           Seed{450, 89, 0, "seed on the circle"},
                                           Seed{-1, 10, 0, "seed left of the page"},
                                           Seed{10, 350, 0, "seed below the page"},
                                           Seed{110, 190, lower_triangle(), "lower triangle"}));

TEST(FloodFill, WholePageWhenNothingBoundsIt) {
    Page p;
    Painter d(p.surface(), {0, 0, W - 1, H - 1});
    FloodScratch s;
    EXPECT_EQ(d.flood_fill(320, 175, 15, kFillPatterns[1], 2, s), long(W) * H);
    EXPECT_EQ(p.count(2), long(W) * H);
}

TEST(FloodFill, RefillsARegionThatAlreadyHoldsTheFillOrAPattern) {
    Page p = fixture();
    Painter d(p.surface(), {0, 0, W - 1, H - 1});
    FloodScratch s;
    long first = d.flood_fill(450, 120, 15, kFillPatterns[9], 1, s);
    ASSERT_GT(first, 0);
    // Pattern 9 left pixels of index 0 and 1 inside: a fill from either kind of pixel takes
    // the whole circle again.
    EXPECT_EQ(d.flood_fill(450, 120, 15, kFillPatterns[1], 1, s), first);
    EXPECT_EQ(d.flood_fill(451, 120, 15, kFillPatterns[1], 1, s), first);
}

TEST(FloodFill, BorderOfIndexZeroWithAPatternThatPaintsZero) {
    // The region is found before it is painted: the zero pixels a pattern writes are not
    // taken for border while the fill runs.
    Page p;
    std::fill(p.px.begin(), p.px.end(), uint8_t(7));
    Painter d(p.surface(), {0, 0, W - 1, H - 1});
    d.frame({20, 20, 120, 90}, 0);
    FloodScratch s;
    long n = d.flood_fill(60, 50, 0, kFillPatterns[11], 12, s);
    EXPECT_EQ(n, 99L * 69);
    EXPECT_EQ(p.at(10, 10), 7);
    for (int y = 21; y < 90; ++y)
        for (int x = 21; x < 120; ++x)
            ASSERT_EQ(p.at(x, y), pattern_bit(kFillPatterns[11], x, y) ? 12 : 0);
}

TEST(FloodFill, FourConnectedLeaksNotThroughADiagonalOutline) {
    Page p;
    Painter d(p.surface(), {0, 0, W - 1, H - 1});
    // A diamond of 8-connected diagonal lines.
    d.line(200, 50, 260, 110, 14);
    d.line(260, 110, 200, 170, 14);
    d.line(200, 170, 140, 110, 14);
    d.line(140, 110, 200, 50, 14);
    FloodScratch s;
    d.flood_fill(200, 110, 14, kFillPatterns[1], 3, s);
    EXPECT_EQ(p.at(0, 0), 0);
    EXPECT_EQ(p.at(200, 49), 0);
    EXPECT_EQ(p.at(200, 110), 3);
}

TEST(FloodFill, StaysInsideTheClipRectangle) {
    Page p;
    Painter d(p.surface(), {50, 40, 149, 99});
    FloodScratch s;
    EXPECT_EQ(d.flood_fill(60, 50, 15, kFillPatterns[1], 6, s), 100L * 60);
    EXPECT_EQ(p.count(6), 100L * 60);
    EXPECT_EQ(d.flood_fill(10, 10, 15, kFillPatterns[1], 6, s), 0);
}

}  // namespace
}  // namespace bgi
