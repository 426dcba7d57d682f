/*
 * Runs Graph against a FakeDevice and checks what arrives there: pixels on both pages, palette
 * registers, the video mode and the result codes. Most tests use the GraphTest fixture, which
 * writes a good driver file to a temporary folder and calls start() to enter graphics. Tests that
 * need other conditions build their own device and Graph, often with the linked driver so that no
 * file is involved. Pixel counts are worked out from the geometry, so they catch both missing and
 * surplus pixels.
 */
#include "graph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bgi/graphics.h"
#include "fake_device.h"

namespace bgi {
namespace {

namespace fs = std::filesystem;
using testing::FakeDevice;

// A folder of its own for driver files.
class DriverFolder {
  public:
    // The process id keeps parallel test runs apart, and the counter keeps folders within one run
    // apart.
    DriverFolder() {
        path_ = fs::temp_directory_path() /
                ("bgi-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~DriverFolder() { fs::remove_all(path_); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before initgraph can read it.
        std::ofstream(path_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string str() const { return path_.string(); }

  private:
    static inline int counter_ = 0;
    fs::path path_;
};

class GraphTest : public ::testing::Test {
  protected:
    // Runs before each test and leaves the device in text mode; a test enters graphics through
    // start() or its own initgraph call.
    void SetUp() override {
        folder.write("EGAVGA.BGI", egavga_image());
        // Garbage on both pages, as left by an earlier program.
        for (int p = 0; p < 2; ++p)
            std::fill(dev.pixels(p), dev.pixels(p) + FakeDevice::kPageSize, uint8_t(13));
    }
    void start() {
        int gd = EGA, gm = EGAHI;
        g.initgraph(&gd, &gm, folder.str().c_str());
        // A failed ASSERT leaves only start(), not the test that called it. Reading the result
        // also resets it, so the test begins with grOk.
        ASSERT_EQ(g.graphresult(), grOk);
    }

    // Members are built in this order, so dev must stand before g, which is constructed on it.
    FakeDevice dev;
    Graph g{dev};
    DriverFolder folder;
};

TEST_F(GraphTest, InitgraphSetsTheModeClearsBothPagesAndResetsThePalette) {
    int gd = EGA, gm = EGAHI;
    g.initgraph(&gd, &gm, folder.str().c_str());
    EXPECT_EQ(g.graphresult(), grOk);
    EXPECT_EQ(gd, EGA);
    EXPECT_EQ(gm, EGAHI);
    EXPECT_EQ(dev.mode, 0x10);
    // Both pages were filled with 13, so a full count of zeros shows that each was really cleared.
    EXPECT_EQ(dev.count(0, 0), long(FakeDevice::kPageSize));
    EXPECT_EQ(dev.count(1, 0), long(FakeDevice::kPageSize));
    EXPECT_EQ(dev.palette, kDefaultPalette);
    EXPECT_EQ(g.getcolor(), 15);
}

TEST_F(GraphTest, DetectFindsTheEgaAndItsHighMode) {
    // DETECT asks initgraph to choose; both variables must come back holding the choice.
    int gd = DETECT, gm = 0;
    g.initgraph(&gd, &gm, folder.str().c_str());
    EXPECT_EQ(g.graphresult(), grOk);
    EXPECT_EQ(gd, EGA);
    EXPECT_EQ(gm, EGAHI);
}

// One start attempt: the adapter, the driver and mode asked for, the file in the folder and the
// code expected.
struct StartCase {
    const char* what;
    bool ega;
    int driver, mode;
    std::vector<uint8_t> file;  // empty: no file
    const char* file_name;
    int result;
};

std::vector<uint8_t> corrupted(size_t at) {
    auto b = egavga_image();
    // Flips one bit and keeps the length, so the file can be refused only for its contents.
    b[at] ^= 0x40;
    return b;
}
std::vector<uint8_t> truncated() {
    auto b = egavga_image();
    b.resize(b.size() - 5);
    return b;
}

class StartTest : public ::testing::TestWithParam<StartCase> {};

// Each case gets a fresh device, Graph and folder, so no mode or result code carries over from
// another case.
TEST_P(StartTest, ResultCodeAndTextModeKept) {
    const StartCase& c = GetParam();
    FakeDevice dev;
    dev.ega = c.ega;
    Graph g(dev);
    DriverFolder folder;
    if (!c.file.empty()) folder.write(c.file_name, c.file);
    int gd = c.driver, gm = c.mode;
    g.initgraph(&gd, &gm, folder.str().c_str());
    EXPECT_EQ(g.graphresult(), c.result) << c.what;
    EXPECT_EQ(g.graphresult(), grOk) << "graphresult resets the code";
    if (c.result == grOk) {
        EXPECT_EQ(dev.mode, 0x10);
    } else {
        EXPECT_EQ(gd, c.result) << "the driver variable receives the code";
        EXPECT_EQ(dev.mode, 3) << "stays in text mode";
        // The mode alone would also read 3 after a switch to graphics and back; the counter shows
        // that no switch took place.
        EXPECT_EQ(dev.mode_sets, 0);
        EXPECT_FALSE(g.active());
    }
}

// The test framework finds this function through the type's namespace and shows the case name
// instead of the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.what;
}

// Each failing case spoils one thing and keeps the rest good, so the code can be traced to one
// cause. The cases without an EGA have a valid file, for example, and still expect grNotDetected.
// A known driver for another adapter (CGA) gives grNotDetected, while the unknown number 77 gives
// grInvalidDriver.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartTest,
    ::testing::Values(
        StartCase{"good file", true, EGA, EGAHI, egavga_image(), "EGAVGA.BGI", grOk},
        StartCase{"name in other case", true, EGA, EGAHI, egavga_image(), "egavga.bgi", grOk},
        StartCase{"no file", true, EGA, EGAHI, {}, "", grFileNotFound},
        StartCase{"other file only", true, EGA, EGAHI, egavga_image(), "CGA.BGI", grFileNotFound},
        StartCase{"bad signature", true, EGA, EGAHI, corrupted(2), "EGAVGA.BGI", grInvalidDriver},
        StartCase{"bad checksum", true, EGA, EGAHI, corrupted(20), "EGAVGA.BGI", grInvalidDriver},
        StartCase{"truncated", true, EGA, EGAHI, truncated(), "EGAVGA.BGI", grInvalidDriver},
        StartCase{"text file",
                  true,
                  EGA,
                  EGAHI,
                  {'h', 'e', 'l', 'l', 'o', '\n'},
                  "EGAVGA.BGI",
                  grInvalidDriver},
        StartCase{"no EGA", false, EGA, EGAHI, egavga_image(), "EGAVGA.BGI", grNotDetected},
        StartCase{"no EGA to detect", false, DETECT, 0, egavga_image(), "EGAVGA.BGI",
                  grNotDetected},
        StartCase{"CGA driver", true, CGA, 0, egavga_image(), "EGAVGA.BGI", grNotDetected},
        StartCase{"unknown driver", true, 77, 0, egavga_image(), "EGAVGA.BGI", grInvalidDriver},
        StartCase{"unknown mode", true, EGA, 5, egavga_image(), "EGAVGA.BGI", grInvalidMode}));

TEST(Messages, EveryCodeHasItsOwnText) {
    const int codes[] = {
        grOk,        grNoInitGraph, grNotDetected,    grFileNotFound,  grInvalidDriver, grNoLoadMem,
        grNoScanMem, grNoFloodMem,  grFontNotFound,   grNoFontMem,     grInvalidMode,   grError,
        grIOerror,   grInvalidFont, grInvalidFontNum, grInvalidVersion};
    std::vector<std::string> seen;
    for (int c : codes) {
        std::string m = grapherrormsg(c);
        EXPECT_FALSE(m.empty());
        // Compares with all earlier texts, so by the end each pair of codes has been compared
        // once.
        for (const auto& s : seen) EXPECT_NE(m, s);
        seen.push_back(m);
    }
    EXPECT_EQ(std::string(grapherrormsg(grFileNotFound)), "Driver file EGAVGA.BGI not found");
    // A code without a text of its own is reported with its number.
    EXPECT_EQ(std::string(grapherrormsg(-99)), "Graphics error (-99)");
}

TEST(LinkedDriver, NeedsNoFile) {
    FakeDevice dev;
    Graph g(dev);
    g.register_linked_driver();
    int gd = DETECT, gm = 0;
    // The folder does not exist, so grOk is possible only if the registered driver is used without
    // a file.
    g.initgraph(&gd, &gm, "/nonexistent/folder");
    EXPECT_EQ(g.graphresult(), grOk);
    EXPECT_EQ(dev.mode, 0x10);
}

// Palette: each step is setpalette(entry, value) or setbkcolor(index) (entry -1).
struct PaletteStep {
    int entry, value;
};
struct PaletteCase {
    const char* what;
    std::vector<PaletteStep> steps;
    int entry0;  // the value register 0 holds afterwards
};

class PaletteRecord : public ::testing::TestWithParam<PaletteCase> {};

// Setting the background copies the value that the chosen entry holds at that moment into register
// 0. With entry 1 set to 57, setbkcolor(1) puts 57 there, and a later change of entry 1 does not
// follow. The device register and the library's own record must agree.
TEST_P(PaletteRecord, BackgroundTakesTheValueTheEntryHoldsThen) {
    FakeDevice dev;
    Graph g(dev);
    g.register_linked_driver();
    int gd = EGA, gm = EGAHI;
    g.initgraph(&gd, &gm, "");
    for (const auto& s : GetParam().steps)
        s.entry < 0 ? g.setbkcolor(s.value) : g.setpalette(s.entry, s.value);
    EXPECT_EQ(dev.palette[0], GetParam().entry0) << GetParam().what;
    EXPECT_EQ(g.palette_record()[0], GetParam().entry0);
}

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.what;
}

// Index 0 is a special case: after the background was set to 57, setbkcolor(0) gives 0 and does
// not keep the 57 that entry 0 holds. The refused values 127, -1 and 64 leave entry 3 at its
// default 3, which the background then takes. Entries 9 and 6 show defaults that differ from their
// index, 57 and 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteRecord,
    ::testing::Values(
        PaletteCase{"default entry 1", {{-1, 1}}, 1},
        PaletteCase{"menu palette", {{9, 43}, {1, 57}, {5, 9}, {2, 1}, {-1, 1}}, 57},
        PaletteCase{"credits take entry 9", {{-1, 9}}, 57},
        PaletteCase{"copy, not a link", {{-1, 1}, {1, 41}}, 1},
        PaletteCase{"setbkcolor before the entry is set", {{-1, 1}, {1, 25}}, 1},
        PaletteCase{"setpalette 0 overridden", {{1, 17}, {0, 25}, {-1, 1}}, 17},
        PaletteCase{"0 gives black", {{1, 57}, {-1, 1}, {-1, 0}}, 0},
        PaletteCase{"brown entry 6", {{-1, 6}}, 20},
        PaletteCase{"colours outside 0-63 refused", {{3, 0x7F}, {3, -1}, {3, 64}, {-1, 3}}, 3},
        PaletteCase{"bad entries ignored", {{16, 9}, {-1, 16}, {-1, -1}}, 0}));

TEST_F(GraphTest, BadPaletteArgumentsReportAnError) {
    start();
    g.setpalette(16, 3);
    EXPECT_EQ(g.graphresult(), grError);
    g.setpalette(4, -1);
    EXPECT_EQ(g.graphresult(), grError);
    g.setpalette(4, 64);
    EXPECT_EQ(g.graphresult(), grError);
    // 63 is the highest value accepted. Entry 4 is then put back to its default, so the comparison
    // of the whole palette shows that none of the refused calls changed a register.
    g.setpalette(4, 63);
    EXPECT_EQ(g.graphresult(), grOk);
    g.setpalette(4, 4);
    g.setbkcolor(20);
    EXPECT_EQ(g.graphresult(), grError);
    EXPECT_EQ(dev.palette, kDefaultPalette);
}

TEST_F(GraphTest, ColoursAboveFifteenDrawTheirLowFourBits) {
    start();
    // 27 is 1Bh, so pixels get 11, and 57 is 39h, so they get 9. getcolor still returns the full
    // number that was set.
    g.setcolor(27);
    EXPECT_EQ(g.getcolor(), 27);
    g.line(10, 10, 20, 10);
    EXPECT_EQ(dev.at(0, 15, 10), 11);
    g.setcolor(57);
    g.rectangle(30, 30, 40, 40);
    EXPECT_EQ(dev.at(0, 30, 35), 9);
}

TEST_F(GraphTest, OffDeviceCoordinatesTouchNeitherTheOtherPageNorMemoryAround) {
    start();
    // Page 1 has page 0 before it and the guard bytes after it, so a write above the page spoils
    // page 0 and one below it spoils the guard.
    g.setactivepage(1);
    g.setcolor(15);
    g.setfillstyle(SOLID_FILL, 9);
    // Without clipping, x = -1 on row 293 would fall on the last pixel of row 292, and x = 640 on
    // the first pixel of the next row.
    g.line(-1, 293, 639, 293);
    g.line(0, 291, 640, 291);
    g.line(-1, 289, 700, 400);
    EXPECT_EQ(dev.at(1, 0, 293), 15);
    EXPECT_EQ(dev.at(1, 639, 291), 15);
    g.bar(-1, -2, 644, 113);
    g.bar(-1, 270, 644, 350);
    g.rectangle(-10, -10, 700, 400);
    g.circle(0, 349, 60);
    g.circle(639, 0, 30000);
    g.outtextxy(600, 345, "OVERFLOW");
    g.outtextxy(-20, -3, "edge");
    g.floodfill(320, 200, 15);
    EXPECT_EQ(dev.count(0, 0), long(FakeDevice::kPageSize)) << "page 0 untouched";
    EXPECT_TRUE(dev.guards_intact());
    // These two corners lie inside the two bars, which cover rows 0 to 113 and 270 to 349 after
    // clipping.
    EXPECT_EQ(dev.at(1, 639, 0), 9);
    EXPECT_EQ(dev.at(1, 0, 349), 9);
}

TEST_F(GraphTest, BarAndRectangleCornersInAnyOrder) {
    start();
    g.setfillstyle(SOLID_FILL, 2);
    g.bar(549, 257, 541, 193);
    EXPECT_EQ(dev.at(0, 541, 193), 2);
    EXPECT_EQ(dev.at(0, 549, 257), 2);
    // Both corners are included: columns 541 to 549 are 9, rows 193 to 257 are 65.
    EXPECT_EQ(dev.count(0, 2), 9L * 65);
    g.setcolor(4);
    g.rectangle(120, 90, 100, 80);
    EXPECT_EQ(dev.at(0, 100, 80), 4);
    EXPECT_EQ(dev.at(0, 120, 90), 4);
    // Two sides of 21 pixels, and two of 11 that share their ends with them and so add 9 each.
    EXPECT_EQ(dev.count(0, 4), 2L * 21 + 2L * 9);
}

TEST_F(GraphTest, BadFillStyleIsRefusedAndTheOldOneKept) {
    start();
    g.setfillstyle(INTERLEAVE_FILL, 3);
    g.setfillstyle(USER_FILL, 5);
    EXPECT_EQ(g.graphresult(), grError);
    g.setfillstyle(-1, 5);
    EXPECT_EQ(g.graphresult(), grError);
    g.bar(0, 0, 7, 7);
    // The bar covers the 8x8 pattern exactly once, and 32 of its 64 pixels are set. Had a refused
    // call changed the colour to 5, no pixel would hold 3.
    EXPECT_EQ(dev.count(0, 3), 32);
}

// The radius passed to circle and the vertical radius expected on the screen.
struct CircleCase {
    int r, ry;
};

class CircleAspect : public ::testing::TestWithParam<CircleCase> {};

// Finds the bounding box of all pixels in the starting colour 15 and compares it with the radii.
// The expected ry is about 0.78 times r, rounded to the nearest: 11 gives 9, 3 gives 2 and 100
// gives 78. Radius 0 must leave a single pixel, with all four limits at the centre.
TEST_P(CircleAspect, VerticalRadiusCorrectedFor350Lines) {
    FakeDevice dev;
    Graph g(dev);
    g.register_linked_driver();
    int gd = EGA, gm = EGAHI;
    g.initgraph(&gd, &gm, "");
    auto [r, ry] = GetParam();
    g.circle(300, 170, r);
    // The starting limits lie outside the values they are compared with, so the first pixel found
    // replaces all four.
    int top = 999, bottom = -1, left = 999, right = -1;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (dev.at(0, x, y) == 15)
                top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                right = std::max(right, x);
    EXPECT_EQ(left, 300 - r);
    EXPECT_EQ(right, 300 + r);
    EXPECT_EQ(top, 170 - ry);
    EXPECT_EQ(bottom, 170 + ry);
}

// The adder of radius 8 is met by arrows ending 6 lines above and below its centre.
INSTANTIATE_TEST_SUITE_P(Radii, CircleAspect,
                         ::testing::Values(CircleCase{8, 6}, CircleCase{11, 9}, CircleCase{2, 2},
                                           CircleCase{3, 2}, CircleCase{100, 78},
                                           CircleCase{0, 0}));

TEST_F(GraphTest, ViewportMovesTheOriginAndClipsWhenAsked) {
    start();
    g.setviewport(100, 50, 199, 99, 1);
    g.setcolor(6);
    // Runs from device x = 100 to 600 on row 50; clipping must end it at 199, the last column of
    // the viewport.
    g.line(0, 0, 500, 0);
    EXPECT_EQ(dev.at(0, 100, 50), 6);
    EXPECT_EQ(dev.at(0, 199, 50), 6);
    EXPECT_EQ(dev.at(0, 200, 50), 0);
    g.setviewport(1, 1, 637, 347, 0);  // without clipping: still bounded by the device
    // The origin still moves by (1, 1), so the line falls on row 11 and spans x = -4 to 701, past
    // both edges of the page.
    g.line(-5, 10, 700, 10);
    EXPECT_EQ(dev.at(0, 0, 11), 6);
    EXPECT_EQ(dev.at(0, 639, 11), 6);
    EXPECT_TRUE(dev.guards_intact());
}

TEST_F(GraphTest, BadViewportIsRefused) {
    start();
    g.setviewport(10, 10, 700, 20, 1);
    EXPECT_EQ(g.graphresult(), grError);
    g.setviewport(50, 10, 40, 20, 1);
    EXPECT_EQ(g.graphresult(), grError);
    // Column 700 lies beyond the page and 50 to 40 runs backwards; after both refusals the
    // full-page viewport is still in force.
    EXPECT_EQ(g.viewport().right, 639);
}

TEST_F(GraphTest, ClearDeviceTakesThePageClearViewportOnlyTheViewport) {
    start();
    g.setfillstyle(SOLID_FILL, 7);
    g.bar(0, 0, 639, 349);
    g.setviewport(10, 10, 19, 19, 1);
    g.clearviewport();
    // The viewport spans 10 to 19 both ways, so 100 pixels turn to 0 while the rest keep 7.
    EXPECT_EQ(dev.count(0, 0), 100);
    g.setcolor(5);
    g.cleardevice();
    EXPECT_EQ(dev.count(0, 0), long(FakeDevice::kPageSize));
    EXPECT_EQ(g.getcolor(), 5) << "cleardevice keeps the settings";
    EXPECT_EQ(g.viewport().left, 10);
}

TEST_F(GraphTest, PagesAreIndependent) {
    start();
    g.setactivepage(1);
    g.setvisualpage(0);
    EXPECT_EQ(dev.active, 1);
    EXPECT_EQ(dev.visible, 0);
    g.setfillstyle(SOLID_FILL, 3);
    g.bar(0, 0, 9, 9);
    // The first bar is wiped from page 1 and drawn again, so the count of 100 comes from drawing
    // after the clear, still on page 1.
    g.cleardevice();
    g.bar(0, 0, 9, 9);
    EXPECT_EQ(dev.count(1, 3), 100);
    EXPECT_EQ(dev.count(0, 3), 0);
    g.setactivepage(2);  // the mode has two pages
    // Valid pages are 0 and 1, so the refused call must leave page 1 active.
    EXPECT_EQ(dev.active, 1);
}

// Every setting is first moved away from its default, so a value that setgraphmode failed to reset
// would show.
TEST_F(GraphTest, SetgraphmodeResetsTheWholeState) {
    start();
    g.setpalette(6, 0);
    g.setbkcolor(1);
    g.setcolor(4);
    g.setfillstyle(SLASH_FILL, 2);
    g.setviewport(1, 1, 637, 347, 0);
    g.setactivepage(1);
    g.settextstyle(DEFAULT_FONT, VERT_DIR, 3);
    g.bar(0, 0, 9, 9);
    g.setgraphmode(EGAHI);
    EXPECT_EQ(dev.palette, kDefaultPalette);
    EXPECT_EQ(g.getcolor(), 15);
    EXPECT_EQ(g.viewport().left, 0);
    EXPECT_EQ(g.viewport().right, 639);
    EXPECT_EQ(g.active_page(), 0);
    // The bar in colour 2 was drawn on page 1, so this shows that the clearing covers more than
    // page 0, which is active afterwards.
    EXPECT_EQ(dev.count(1, 2), 0) << "pages cleared";
    EXPECT_FALSE(g.text_style().vertical);
    EXPECT_EQ(g.text_style().size, 1);
    g.bar(0, 0, 9, 9);
    EXPECT_EQ(dev.count(0, 15), 100) << "solid fill in 15";
}

TEST_F(GraphTest, RestoreCrtModeAndBackAndClose) {
    start();
    // Returns to text mode but keeps the library started, so setgraphmode can go back. After
    // closegraph the same call reports grNoInitGraph.
    g.restorecrtmode();
    EXPECT_EQ(dev.mode, 3);
    g.line(0, 0, 10, 0);  // no graphics page now: nothing drawn, nothing broken
    g.setgraphmode(EGAHI);
    EXPECT_EQ(dev.mode, 0x10);
    g.closegraph();
    EXPECT_EQ(dev.mode, 3);
    EXPECT_FALSE(g.active());
    g.setgraphmode(EGAHI);
    EXPECT_EQ(g.graphresult(), grNoInitGraph);
}

// The fake device starts in text mode, where it offers no page, so each call has to cope with an
// empty surface.
TEST(Drawing, BeforeInitgraphDoesNothing) {
    FakeDevice dev;
    Graph g(dev);
    g.line(0, 0, 100, 100);
    g.bar(0, 0, 10, 10);
    g.floodfill(5, 5, 15);
    g.outtextxy(0, 0, "x");
    g.cleardevice();
    EXPECT_TRUE(dev.guards_intact());
    EXPECT_EQ(dev.mode, 3);
}

TEST_F(GraphTest, FloodFillUsesTheFillStyleAndIsBoundedByTheViewport) {
    start();
    g.setcolor(15);
    g.rectangle(10, 10, 50, 40);
    g.setfillstyle(SOLID_FILL, 12);
    g.floodfill(30, 20, 15);
    // The frame covers 10 to 50 by 10 to 40 and keeps its colour, so the inside is 39 by 29
    // pixels.
    EXPECT_EQ(dev.count(0, 12), 39L * 29);
    g.setviewport(100, 100, 199, 149, 1);
    g.setfillstyle(SOLID_FILL, 3);
    // The seed is relative to the viewport, device pixel (105, 105). No border lies within the
    // viewport, so its edges alone limit the fill to 100 by 50 pixels.
    g.floodfill(5, 5, 15);
    EXPECT_EQ(dev.count(0, 3), 100L * 50);
    g.floodfill(150, 5, 15);  // seed outside the viewport
    EXPECT_EQ(dev.count(0, 3), 100L * 50);
}

}  // namespace
}  // namespace bgi
