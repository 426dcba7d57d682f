// The tests' helpers for pcdos runs, on small fixtures of their own: the picture helpers and the
// text log's reader.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/testing/pcdos_run.h"

namespace {

namespace fs = std::filesystem;
using dos::testing::count_colour;
using dos::testing::Screen;

constexpr uint32_t R = 0xAA0000, G = 0x00AA00, B = 0x0000AA;

// 4 columns, 3 rows; every edge holds a colour of its own somewhere.
Screen fixture() {
    return Screen{4,
                  3,
                  {
                      R, G, G, B,  //
                      G, R, R, G,  //
                      B, G, R, R,  //
                  }};
}

TEST(CountColour, CountsEveryPixelOfTheBoxCornersIncluded) {
    const Screen s = fixture();
    struct Case {
        int x1, y1, x2, y2;
        uint32_t rgb;
        int count;
    };
    for (const Case& c : {Case{0, 0, 3, 2, R, 5}, Case{0, 0, 3, 2, G, 5}, Case{0, 0, 3, 2, B, 2},
                          Case{0, 2, 3, 2, R, 2},  // the bottom row alone
                          Case{3, 0, 3, 2, B, 1},  // the right column alone
                          Case{0, 2, 0, 2, B, 1},  // the bottom left corner
                          Case{3, 2, 3, 2, R, 1},  // the bottom right corner
                          Case{1, 1, 2, 1, R, 2}, Case{1, 1, 2, 1, G, 0}})
        EXPECT_EQ(count_colour(s, c.x1, c.y1, c.x2, c.y2, c.rgb), c.count)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " " << std::hex << c.rgb;
}

bool write_png(const fs::path& file, const Screen& s) {
    std::vector<png_byte> bytes;
    for (uint32_t c : s.rgb)
        for (int shift : {16, 8, 0}) bytes.push_back(png_byte(c >> shift));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(s.width);
    image.height = png_uint_32(s.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), 0, nullptr);
}

TEST(ReadPng, GivesThePixelsRowByRow) {
    const Screen s = fixture();
    const fs::path file = fs::path(testing::TempDir()) / "pcdos_run_test.png";
    ASSERT_TRUE(write_png(file, s));
    EXPECT_EQ(dos::testing::read_png(file), s);
    EXPECT_EQ(dos::testing::read_png(file).at(3, 2), R);
    fs::remove(file);
    EXPECT_THROW(dos::testing::read_png(file), std::runtime_error);
}

TEST(ReadTextLog, TakesWaitsScreensPalettesTextsAndFills) {
    const fs::path file = fs::path(testing::TempDir()) / "pcdos_run_test.log";
    std::ofstream(file) << "text page=0 x=0 y=0 colour=7 font=dos size=1 dir=h \"A \"B\"\n"
                           "wait 1 mode=03 page=0 clock=0\n"
                           "row 0 \"first\"\n"
                           "row 24 \"last\"\n"
                           "row 25 \"beyond\"\n"
                           "wait 2 mode=03 page=0 clock=10\n"
                           "row 0 \"changed\"\n"
                           "fill page=1 x1=2 y1=3 x2=40 y2=50 colour=5 pattern=9\n"
                           "text page=1 x=30 y=20 colour=14 font=default size=2 dir=v \"Й\"\n"
                           "fill page=1 x1=2 y1=3 x2=40\n"
                           "wait 3 mode=10 page=1 clock=20\n"
                           "palette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63\n";
    const dos::testing::TextLog log = dos::testing::read_text_log(file);
    fs::remove(file);
    EXPECT_EQ(log.waits, 3);
    EXPECT_EQ(log.modes, (std::map<int, int>{{1, 3}, {2, 3}, {3, 0x10}}));
    ASSERT_EQ(log.screens.size(), 2u);
    ASSERT_EQ(log.screens.at(1).size(), 25u);
    EXPECT_EQ(log.screens.at(1)[0], "first");
    EXPECT_EQ(log.screens.at(1)[24], "last");
    EXPECT_EQ(log.screens.at(2)[0], "changed");
    EXPECT_EQ(log.screens.at(2)[24], "last");  // rows the log does not repeat stay
    ASSERT_EQ(log.palettes.count(3), 1u);
    EXPECT_EQ(log.palettes.at(3)[6], 20);
    EXPECT_EQ(log.palettes.at(3)[15], 63);

    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[0].wait, 1);
    EXPECT_EQ(log.texts[0].text, "A \"B");
    EXPECT_EQ(log.texts[0].font, "dos");
    const dos::testing::DrawnText& t = log.texts[1];
    EXPECT_EQ(t.wait, 3);
    EXPECT_EQ(t.page, 1);
    EXPECT_EQ(t.x, 30);
    EXPECT_EQ(t.y, 20);
    EXPECT_EQ(t.colour, 14);
    EXPECT_EQ(t.font, "default");
    EXPECT_EQ(t.size, 2);
    EXPECT_TRUE(t.vertical);
    EXPECT_EQ(t.text, "Й");
    EXPECT_EQ(t.order, 2);

    ASSERT_EQ(log.fills.size(), 1u);  // the line cut short is left out
    const dos::testing::FilledArea& f = log.fills[0];
    EXPECT_EQ(f.wait, 3);
    EXPECT_EQ(f.page, 1);
    EXPECT_EQ(f.left, 2);
    EXPECT_EQ(f.top, 3);
    EXPECT_EQ(f.right, 40);
    EXPECT_EQ(f.bottom, 50);
    EXPECT_EQ(f.colour, 5);
    EXPECT_EQ(f.pattern, 9);
    EXPECT_EQ(f.order, 1);

    EXPECT_TRUE(log.has(3, 30, 20, 14, "Й"));
    EXPECT_FALSE(log.has(2, 30, 20, 14, "Й"));
    EXPECT_FALSE(log.has(3, 30, 21, 14, "Й"));
    EXPECT_FALSE(log.has(3, 30, 20, 15, "Й"));
    EXPECT_TRUE(log.has(1, "A \"B"));
    EXPECT_FALSE(log.has(1, "A"));
    EXPECT_EQ(log.at(3).size(), 1u);
    EXPECT_TRUE(log.at(2).empty());
}

TEST(ReadTextLog, AMissingFileIsAnEmptyLog) {
    const dos::testing::TextLog log = dos::testing::read_text_log("/nonexistent/log");
    EXPECT_EQ(log.waits, 0);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_TRUE(log.screens.empty());
}

TEST(PcdosRunFolder, ShotsAndTonesAreReadFromTheRunsFolder) {
    fs::path folder;
    {
        dos::testing::PcdosRun run;
        folder = run.folder();
        fs::create_directories(folder / "shots");
        EXPECT_EQ(run.shot_file(12), folder / "shots" / "shot-0012.png");
        for (int wait : {1, 2, 4}) ASSERT_TRUE(write_png(run.shot_file(wait), fixture()));
        EXPECT_EQ(run.shots().size(), 2u);  // up to the first wait without a shot
        EXPECT_EQ(run.shot(4), fixture());
        run.write("tones", "896 0 125\n440 1000 50\n");
        EXPECT_EQ(run.tones(), (std::vector<dos::testing::Tone>{{896, 0, 125}, {440, 1000, 50}}));
        run.write("shots/shot-0001.png", "not a picture");
        EXPECT_THROW(run.shots(), std::runtime_error);
    }
    if (!std::getenv("KIT_KEEP_RUNS")) {
        EXPECT_FALSE(fs::exists(folder));
    }
}

}  // namespace
