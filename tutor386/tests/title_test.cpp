// The title screen, caught as the tune starts (no key wait shows it), drawn in a machine of the
// test's own with egafont resident.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <dos/front_end.h>
#include <dos/loader.h>
#include <dos/machine.h>
#include <dos/video.h>

#include "tutor386.h"

namespace {

// Stands in for the user and the clock: delay() takes the picture and moves the machine's time on
// without sleeping.
class Camera : public dos::FrontEnd {
  public:
    // A key wait leaves through an exception, so the test cannot hang on one.
    void wait_key(dos::Machine&) override { throw dos::ScriptEnd(); }
    void poll_key(dos::Machine&, bool) override {}
    void delay(dos::Machine& m, uint32_t ms) override {
        // An empty buffer means no picture yet, so later delays do not overwrite the first.
        if (first.empty()) m.video().render(first);
        m.advance_clock(ms);
    }
    std::vector<uint32_t> first;  // the screen at the first delay
};

TEST(Title, ScreenWhenTheTuneStarts) {
    dos::Machine m;
    dos::MachineScope scope(m);
    Camera camera;
    m.set_front_end(&camera);
    dos::set_program_folder(KIT_BIN_DIR);
    ASSERT_EQ(dos::run_program(m, "egafont"), 0);

    int gd = DETECT, gm;
    // The driver and font are registered before initgraph so that they are taken from memory.
    registerbgidriver(EGAVGA_driver);
    registerbgifont(gothic_font);
    initgraph(&gd, &gm, "");
    // Mode 1 of the EGAVGA driver is 640 by 350 on both EGA and VGA, the size checked below.
    setgraphmode(1);
    tutor386::zast();
    closegraph();
    // The camera is destroyed before the machine, so the machine must let go of it first.
    m.set_front_end(nullptr);

    const std::vector<uint32_t>& p = camera.first;
    // Stops the test before at() indexes the picture; a run without a delay leaves it empty and
    // fails here.
    ASSERT_EQ(p.size(), 640u * 350u);
    auto at = [&](int x, int y) { return p[size_t(y) * 640 + size_t(x)]; };
    auto count = [&](int x0, int y0, int x1, int y1, uint32_t c) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += at(x, y) == c;
        return n;
    };
    const uint32_t blue = 0x0000AA, white = 0xFFFFFF, yellow = 0xFFFF55, cyan = 0x55FFFF,
                   magenta = 0xFF55FF, red = 0xFF5555;
    EXPECT_EQ(at(320, 20), blue);
    EXPECT_EQ(at(0, 0), white);
    EXPECT_EQ(at(639, 349), white);
    EXPECT_EQ(at(3, 3), yellow);
    EXPECT_EQ(at(636, 200), yellow);
    // The two title lines in light red, the letters left in the wiped band, the authors.
    EXPECT_GT(count(90, 50, 550, 73, red), 500);
    EXPECT_GT(count(90, 100, 550, 123, red), 500);
    EXPECT_GT(count(150, 170, 340, 230, cyan), 100);
    EXPECT_GT(count(360, 170, 510, 230, magenta), 100);
    EXPECT_EQ(count(4, 170, 635, 230, white), 0) << "the wipe leaves no band";
    EXPECT_GT(count(216, 330, 440, 337, yellow), 100);

    std::filesystem::create_directories(KIT_SCREENS_DIR);
    std::vector<uint8_t> rgb;
    // The PNG wants bytes in the order red, green, blue: 0xFF5555 becomes 255, 85, 85.
    for (uint32_t c : p) rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 640;
    image.height = 350;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding.
    EXPECT_TRUE(
        png_image_write_to_file(&image, KIT_SCREENS_DIR "/title.png", 0, rgb.data(), 0, nullptr));
}

}  // namespace
