// Modules called in a machine of the test's own: the title screen, caught as the tune starts (no
// key wait shows it), the text-mode clear and the keys dropped after a verdict.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <dos/front_end.h>
#include <dos/kernel.h>
#include <dos/keyboard.h>
#include <dos/loader.h>
#include <dos/machine.h>
#include <dos/video.h>

#include "tutor386.h"

namespace {

class Camera : public dos::FrontEnd {
  public:
    void wait_key(dos::Machine&) override { throw dos::ScriptEnd(); }
    void poll_key(dos::Machine&, bool) override {}
    void delay(dos::Machine& m, uint32_t ms) override {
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
    registerbgidriver(EGAVGA_driver);
    registerbgifont(gothic_font);
    initgraph(&gd, &gm, "");
    setgraphmode(1);
    tutor386::zast();
    closegraph();
    m.set_front_end(nullptr);

    const std::vector<uint32_t>& p = camera.first;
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
    for (uint32_t c : p) rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 640;
    image.height = 350;
    image.format = PNG_FORMAT_RGB;
    EXPECT_TRUE(
        png_image_write_to_file(&image, KIT_SCREENS_DIR "/title.png", 0, rgb.data(), 0, nullptr));
}

TEST(TextScreen, ClearStaysOnTheEightyByTwentyFiveScreen) {
    dos::Machine m;
    dos::MachineScope scope(m);
    // A hook in front of the video BIOS that notes the window of every scroll.
    const dos::FarPtr hook{0x0000, 0x9000}, bios = m.vector(0x10);
    int bottom = -1, right = -1;
    m.set_handler(hook, [&](dos::Regs& r) {
        if (r.ah() == 0x07) bottom = r.dx >> 8, right = r.dx & 0xFF;
        m.pass_on(bios, r);
    });
    m.set_vector(0x10, hook);
    for (uint16_t off = 0; off < 0x2000; off += 2) m.write16(dos::FarPtr{off, 0xB800}, 0x4E41);
    tutor386::clear_text(0x0F);
    EXPECT_EQ(bottom, 24);
    EXPECT_EQ(right, 79);
    for (uint16_t off = 0; off < 4000; off += 2)
        ASSERT_EQ(m.read16(dos::FarPtr{off, 0xB800}), 0x0F20) << off;
    for (uint16_t off = 4000; off < 0x2000; off += 2)
        ASSERT_EQ(m.read16(dos::FarPtr{off, 0xB800}), 0x4E41) << "beyond the screen at " << off;
}

// The verdict waits for one key and drops the keys typed after it, so they do not page on.
TEST(Verdict, FirstKeyGoesOnTheRestAreDropped) {
    dos::Machine m;
    dos::MachineScope scope(m);
    Camera camera;
    m.set_front_end(&camera);
    int gd = DETECT, gm;
    registerbgidriver(EGAVGA_driver);
    initgraph(&gd, &gm, "");
    setgraphmode(1);
    std::strcpy(tutor386::ot, "12");
    std::strcpy(tutor386::so, "125");
    int good = tutor386::good, vopr = tutor386::vopr;
    for (uint16_t key : {0x3920, 0x5100, 0x5100, 0x4400, 0x1E61}) m.keyboard().push(key);
    tutor386::analys(30, 180);
    EXPECT_TRUE(m.keyboard().empty());
    EXPECT_FALSE(m.dos().held_byte().has_value()) << "F10's scan code was taken too";
    EXPECT_EQ(tutor386::good, good + 1);
    EXPECT_EQ(tutor386::vopr, vopr + 1);
    closegraph();
    m.set_front_end(nullptr);
}

}  // namespace
