/*
 * Checks how lines, bars, ellipses and boundary fills land on a page, pixel by pixel. A test makes
 * a Canvas, gives its Surface and a clip rectangle with inclusive corners to a Painter, draws, and
 * then reads the Canvas back. The Surface points into the Canvas's memory, so the Canvas has to
 * outlive the Painter. Expected pixels come from a plain loop, from a second drawing that must
 * agree, or from geometry such as extremes and symmetry. The parameterised tests take their cases
 * from the lists that follow them.
 */
#include "raster.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace bgi {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// A page of its own and the pixels of one colour on it.
struct Canvas {
    int w, h;
    std::vector<uint8_t> page;
    Canvas(int width, int height) : w(width), h(height), page(size_t(width) * size_t(height), 0) {}
    // The raw pointer stays good only while page is not resized.
    Surface surface() { return {page.data(), w, h}; }
    // Scans the whole page, not just the clip rectangle, so stray pixels of the colour also end up
    // in the set and spoil an exact comparison.
    Pixels set_pixels(uint8_t c) const {
        Pixels p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (page[size_t(y) * size_t(w) + size_t(x)] == c) p.insert({x, y});
        return p;
    }
    uint8_t at(int x, int y) const { return page[size_t(y) * size_t(w) + size_t(x)]; }
};

// Both ends are inclusive, and equal ends mean a single pixel.
struct Segment {
    int x1, y1, x2, y2;
};

void PrintTo(const Segment& s, std::ostream* os) {
    *os << s.x1 << ',' << s.y1 << '-' << s.x2 << ',' << s.y2;
}

class LineTest : public ::testing::TestWithParam<Segment> {};

// The segment is drawn from each end on a separate page. A stepping rule that rounds ties by
// direction would give two different sets.
TEST_P(LineTest, BothEndsDrawnAndOrderDoesNotMatter) {
    Segment s = GetParam();
    Canvas a(64, 48), b(64, 48);
    Painter pa(a.surface(), {0, 0, 63, 47}), pb(b.surface(), {0, 0, 63, 47});
    pa.line(s.x1, s.y1, s.x2, s.y2, 7);
    pb.line(s.x2, s.y2, s.x1, s.y1, 7);
    Pixels got = a.set_pixels(7);
    EXPECT_EQ(got, b.set_pixels(7));
    EXPECT_TRUE(got.count({s.x1, s.y1}));
    EXPECT_TRUE(got.count({s.x2, s.y2}));
    // For 2,40-50,7 the larger distance is 48, so 49 pixels are wanted; for 7,7-7,7 it is 0, which
    // leaves one.
    size_t expected = size_t(std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1))) + 1;
    EXPECT_EQ(got.size(), expected);  // one pixel per step of the major axis: 8-connected
}

INSTANTIATE_TEST_SUITE_P(Segments, LineTest,
                         ::testing::Values(Segment{3, 3, 40, 3}, Segment{5, 2, 5, 40},
                                           Segment{1, 1, 30, 30}, Segment{2, 40, 50, 7},
                                           Segment{10, 5, 13, 44}, Segment{60, 1, 0, 46},
                                           Segment{7, 7, 7, 7}, Segment{0, 10, 63, 11}));

TEST(Line, ClippingNeverMovesAPixel) {
    // The same segments drawn on a large page and on a small one: the small page holds exactly
    // the part of the large picture that falls on it.
    const Segment cases[] = {{-1, 293, 639, 293},    {0, 291, 640, 291},   {-1, 289, 100, 330},
                             {-500, -200, 700, 400}, {320, -40, 300, 400}, {-9, 5, 15, -30}};
    for (const auto& s : cases) {
        Canvas big(1600, 1200), small(640, 350);
        Painter pb(big.surface(), {0, 0, 1599, 1199}), ps(small.surface(), {0, 0, 639, 349});
        // The shift by 600 puts every case wholly on the large page, so this reference picture is
        // drawn without clipping: -500,-200 becomes 100,400 and 700,400 becomes 1300,1000.
        pb.line(s.x1 + 600, s.y1 + 600, s.x2 + 600, s.y2 + 600, 9);
        ps.line(s.x1, s.y1, s.x2, s.y2, 9);
        Pixels want;
        // Shifts the reference back and keeps what falls on 640x350. The last case passes outside
        // the top left corner, so its wanted set is empty.
        for (auto [x, y] : big.set_pixels(9))
            if (x - 600 >= 0 && x - 600 < 640 && y - 600 >= 0 && y - 600 < 350)
                want.insert({x - 600, y - 600});
        EXPECT_EQ(small.set_pixels(9), want) << s.x1 << "," << s.y1 << "-" << s.x2 << "," << s.y2;
    }
}

TEST(Line, FarOutsideCoordinatesDrawNothingAndStayCheap) {
    Canvas c(640, 350);
    Painter p(c.surface(), {0, 0, 639, 349});
    // Wholly left of the page; the next line lies wholly below it.
    p.line(-2000000000LL, 5, -1000000000LL, 300, 4);
    p.line(5, 3000000000LL, 600, 3000000001LL, 4);
    EXPECT_TRUE(c.set_pixels(4).empty());
    // There is no time limit here: stepping through all four billion columns would only show as a
    // very slow run.
    p.line(-2000000000LL, 100, 2000000000LL, 100, 4);  // crosses the whole page
    EXPECT_EQ(c.set_pixels(4).size(), 640u);
    // A diagonal from far away through the page: the products of its lengths overflow 64 bits.
    Canvas d(640, 350);
    Painter q(d.surface(), {0, 0, 639, 349});
    // Each side is 8,000,000,000 long, and its square, 6.4e19, is beyond a signed 64-bit integer.
    // On the page the line is x = y, so it ends at row 349 after 350 pixels.
    q.line(-4000000000LL, -4000000000LL, 4000000000LL, 4000000000LL, 4);
    EXPECT_EQ(d.set_pixels(4).size(), 350u);
    EXPECT_TRUE(d.set_pixels(4).count({349, 349}));
}

// The first four values go in as given, in any corner order. An expected area of 1, 1, 0, 0 means
// that nothing is drawn, because its loops run zero times.
struct BarCase {
    int l, t, r, b;
    int left, top, right, bottom;  // expected area on a 640x350 page
};

void PrintTo(const BarCase& k, std::ostream* os) {
    *os << k.l << ',' << k.t << '-' << k.r << ',' << k.b;
}

class BarClip : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarClip, NormalisedAndClippedToThePage) {
    BarCase k = GetParam();
    Canvas c(640, 350);
    Painter p(c.surface(), {0, 0, 639, 349});
    // The solid pattern sets every pixel of the area, so the comparison catches both a missing and
    // an extra pixel.
    p.fill({k.l, k.t, k.r, k.b}, kFillPatterns[1], 5);
    Pixels want;
    for (int y = k.top; y <= k.bottom; ++y)
        for (int x = k.left; x <= k.right; ++x) want.insert({x, y});
    EXPECT_EQ(c.set_pixels(5), want);
}

// The cases cover overhang on each side, swapped corners, a single pixel and bars wholly outside.
// The one at x 640 starts just one column past the last.
INSTANTIATE_TEST_SUITE_P(Bars, BarClip,
                         ::testing::Values(BarCase{-1, -2, 644, 113, 0, 0, 639, 113},
                                           BarCase{-1, 270, 644, 350, 0, 270, 639, 349},
                                           BarCase{541, 257, 549, 193, 541, 193, 549, 257},
                                           BarCase{30, 20, 10, 5, 10, 5, 30, 20},
                                           BarCase{100, 100, 100, 100, 100, 100, 100, 100},
                                           BarCase{-50, -50, -1, -1, 1, 1, 0, 0},
                                           BarCase{640, 0, 700, 349, 1, 1, 0, 0}));

class PatternTest : public ::testing::TestWithParam<int> {};

// The page behind a starts as 9 and the one behind b as 0, yet both must end with the same pixels
// inside the bar: unset pattern bits write 0 and do not let the old colour through.
TEST_P(PatternTest, AnchoredToTheScreenAndOpaque) {
    const int n = GetParam();
    const Pattern& pat = kFillPatterns[size_t(n)];
    Canvas a(64, 32), b(64, 32);
    Surface sa = a.surface(), sb = b.surface();
    std::fill(a.page.begin(), a.page.end(), uint8_t(9));  // old contents must go
    Painter pa(sa, {0, 0, 63, 31}), pb(sb, {0, 0, 63, 31});
    pa.fill({3, 5, 40, 29}, pat, 14);
    // Two bars that make up the same area give the same pixels: the pattern does not follow
    // the bar's corner.
    pb.fill({3, 5, 20, 29}, pat, 14);
    // The second bar starts at column 21, which is not a multiple of 8, so a pattern restarted at
    // the corner would be out of step here.
    pb.fill({21, 5, 40, 29}, pat, 14);
    for (int y = 5; y <= 29; ++y)
        for (int x = 3; x <= 40; ++x) {
            // The low three bits of the screen position choose row and bit: (3, 5) reads row 5,
            // bit 4.
            uint8_t want = ((pat[size_t(y & 7)] >> (7 - (x & 7))) & 1) ? 14 : 0;
            ASSERT_EQ(a.at(x, y), want) << "pattern " << n << " at " << x << "," << y;
            ASSERT_EQ(b.at(x, y), want);
        }
    // The neighbours just outside two opposite corners keep the old 9.
    EXPECT_EQ(a.at(2, 5), 9);
    EXPECT_EQ(a.at(41, 29), 9);
}

// Range leaves out its upper end, so the numbers run from 0 to kPatternCount - 1 and follow the
// constant when it grows.
INSTANTIATE_TEST_SUITE_P(Patterns, PatternTest, ::testing::Range(0, kPatternCount));

TEST(Patterns, EveryPatternIsDistinctAndEmptyAndSolidAreWhatTheySay) {
    // Starting j at i + 1 compares each pair once and no pattern with itself.
    for (int i = 0; i < kPatternCount; ++i)
        for (int j = i + 1; j < kPatternCount; ++j)
            EXPECT_NE(kFillPatterns[size_t(i)], kFillPatterns[size_t(j)]);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(kFillPatterns[0][size_t(r)], 0x00);
        EXPECT_EQ(kFillPatterns[1][size_t(r)], 0xFF);
    }
}

struct EllipseCase {
    int rx, ry;
};

void PrintTo(const EllipseCase& e, std::ostream* os) {
    *os << e.rx << 'x' << e.ry;
}

class EllipseTest : public ::testing::TestWithParam<EllipseCase> {};

// The centre (100, 100) leaves room for the largest radius, 90, so nothing is clipped and the full
// outline can be checked.
TEST_P(EllipseTest, ExtremesSymmetryAndClosedOutline) {
    auto [rx, ry] = GetParam();
    Canvas c(200, 200);
    Painter p(c.surface(), {0, 0, 199, 199});
    const int cx = 100, cy = 100;
    p.ellipse(cx, cy, rx, ry, 15);
    Pixels got = c.set_pixels(15);
    EXPECT_TRUE(got.count({cx + rx, cy}) && got.count({cx - rx, cy}));
    EXPECT_TRUE(got.count({cx, cy + ry}) && got.count({cx, cy - ry}));
    int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
    for (auto [x, y] : got) {
        // Each pixel needs its mirror image about both axes: with the centre at 100, x = 108 must
        // be matched by x = 92.
        EXPECT_TRUE(got.count({2 * cx - x, y}) && got.count({x, 2 * cy - y}));
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
    EXPECT_EQ(maxx - minx, 2 * rx);
    EXPECT_EQ(maxy - miny, 2 * ry);
    // A boundary fill from the centre stays inside.
    FloodScratch s;
    // With a radius of 0 the centre lies on the outline itself, so there is no inside to fill.
    if (rx > 1 && ry > 1) {
        // The fill in colour 3 stops at the outline's colour 15. If the outline had a gap, the
        // fill would run out into the black around it, which the three points below would show.
        p.flood_fill(cx, cy, 15, kFillPatterns[1], 3, s);
        EXPECT_EQ(c.at(0, 0), 0);
        EXPECT_EQ(c.at(cx + rx + 1, cy), 0);
        EXPECT_EQ(c.at(cx, cy - ry - 1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ellipses, EllipseTest,
                         ::testing::Values(EllipseCase{8, 6}, EllipseCase{11, 9}, EllipseCase{2, 2},
                                           EllipseCase{3, 2}, EllipseCase{60, 47},
                                           EllipseCase{90, 20}, EllipseCase{5, 40},
                                           EllipseCase{0, 0}, EllipseCase{7, 0}));

TEST(Ellipse, ClippedAtThePageEdge) {
    Canvas c(100, 80);
    Painter p(c.surface(), {0, 0, 99, 79});
    p.ellipse(0, 0, 30, 23, 2);
    // The page lies deep inside this ellipse, so its outline stays off the page on every side.
    p.ellipse(99, 79, 1000, 775, 2);
    for (auto [x, y] : c.set_pixels(2)) EXPECT_TRUE(x >= 0 && x < 100 && y >= 0 && y < 80);
    // The first ellipse is centred on the corner pixel, and its right extreme, 0 + 30, must
    // survive the clipping.
    EXPECT_TRUE(c.set_pixels(2).count({30, 0}));
}

}  // namespace
}  // namespace bgi
