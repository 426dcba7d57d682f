#pragma once
// Runs tutor86 in the headless machine in a fresh folder and collects what it showed.

#include <cstdint>
#include <string>
#include <vector>

namespace tutor86_test {

struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Screen&) const = default;
};

struct RunOptions {
    std::string keys;          // key script
    bool driver_file = true;   // EGAVGA.BGI beside the program
    std::string driver_bytes;  // when not empty: written as EGAVGA.BGI instead of the real one
    bool egafont = true;       // run egafont first
};

struct RunResult {
    int status = -1;
    std::string output;         // standard output of pcdos
    std::vector<Screen> shots;  // the visible screen at every key wait, from wait 1
};

// `keys`: the key script; `driver_file`: EGAVGA.BGI beside the program; `driver_bytes`: when not
// empty, written as EGAVGA.BGI in place of the real one; `egafont`: run egafont first.
RunResult run_tutor86(const std::string& keys, bool driver_file = true,
                      const std::string& driver_bytes = "", bool egafont = true);

// The number of pixels of colour `rgb` in the box (x1, y1)-(x2, y2), corners included.
int count_colour(const Screen& s, int x1, int y1, int x2, int y2, uint32_t rgb);

}  // namespace tutor86_test
