// Driver files from outside, made at random from a fixed seed: the shipped image cut, grown,
// with bytes flipped or replaced by noise. Each file is read as a driver with sound modes or
// refused with grInvalidDriver; a read never crashes and never takes a damaged image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bgi/graphics.h"
#include "driver_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> damaged(std::mt19937& rng) {
    std::vector<uint8_t> b = bgi::egavga_image();
    switch (rng() % 5) {
        case 0:  // cut short
            b.resize(rng() % b.size());
            break;
        case 1:  // bytes added at the end
            for (int i = int(rng() % 64) + 1; i > 0; --i) b.push_back(uint8_t(rng()));
            break;
        case 2:  // one bit flipped
            b[rng() % b.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case 3:  // noise of any length
            b.resize(rng() % 200);
            for (auto& x : b) x = uint8_t(rng());
            break;
        default: {  // a larger mode count with the checksum made good again
            size_t count = 1 + rng() % 6;
            b[16] = uint8_t(count);
            b.resize(18 + count * 12);
            for (size_t i = 18 + 2 * 12; i < b.size(); ++i) b[i] = uint8_t(rng() % 3);
            uint32_t crc = bgi::crc32(b.data(), b.size());
            for (int k = 0; k < 4; ++k) b.push_back(uint8_t(crc >> (8 * k)));
        }
    }
    return b;
}

TEST(DriverFileRandom, ADamagedFileIsRefusedAndASoundOneTaken) {
    fs::path dir = fs::temp_directory_path() / ("bgi-random-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::mt19937 rng(1987);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = damaged(rng);
        {
            std::ofstream out(dir / "EGAVGA.BGI", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        bgi::Driver d;
        int code = bgi::read_driver_file(dir.string(), "egavga.bgi", d);
        auto parsed = bgi::parse_driver(bytes);
        ASSERT_EQ(code, parsed ? grOk : grInvalidDriver) << "round " << round;
        if (bytes == bgi::egavga_image()) {
            EXPECT_EQ(code, grOk);
        }
        if (code != grOk) continue;
        EXPECT_FALSE(d.modes.empty());
        for (const auto& m : d.modes) {
            EXPECT_GE(m.pages, 1);
            EXPECT_GE(m.width, 1);
            EXPECT_GE(m.height, 1);
            EXPECT_GE(m.aspect, 1);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
