// The font generator's checks of the letters' rows, on a small console font of its own.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr int kFirst = 'H', kLast = 'x';  // the range holds H and x, the rows' measures

// A PSF font of 8x8 glyphs for codes 00h-FFh, each glyph the Unicode character of its code:
// capitals and letters with ascenders start on row 0, the other small letters on row 2, every
// glyph unique by its bottom row. `moved` starts on `moved_row` instead.
void write_font(const fs::path& file, char moved, int moved_row) {
    constexpr std::string_view kXRow = "acegmnopqrsuvwxyz";
    std::string data = {0x36, 0x04, 0x02, 8};  // 256 glyphs with a Unicode table
    for (int c = 0; c < 256; ++c) {
        std::array<char, 8> g{};
        int top = kXRow.find(char(c)) != std::string_view::npos ? 2 : 0;
        if (c == moved) top = moved_row;
        g[size_t(top)] = char(0x81);
        g[7] = char(c ? c : 0xFF);
        data.append(g.data(), g.size());
    }
    for (int c = 0; c < 256; ++c) data += {char(c), 0, char(0xFF), char(0xFF)};
    std::ofstream(file, std::ios::binary) << data;
}

struct FontgenRun {
    int status;
    std::string output;
};

FontgenRun fontgen(const fs::path& font, const fs::path& out) {
    std::string command = std::string(KIT_FONTGEN) + " --psf " + font.string() +
                          " --height 8 --layout cp437 --first " + std::to_string(kFirst) +
                          " --count " + std::to_string(kLast - kFirst + 1) +
                          " --symbol table --out " + out.string() + " 2>&1";
    FontgenRun run{-1, {}};
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
    run.status = pclose(p);
    return run;
}

struct Case {
    const char* name;
    char moved;
    int row;
    const char* refusal;  // null: the table is taken
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FontgenRows : public testing::TestWithParam<Case> {};

TEST_P(FontgenRows, RefusesALetterOffItsRow) {
    const Case& c = GetParam();
    fs::path dir = fs::path(testing::TempDir()) / ("fontgen_" + std::string(c.name));
    fs::create_directories(dir);
    write_font(dir / "font.psf", c.moved, c.row);
    fs::remove(dir / "table.cpp");
    FontgenRun run = fontgen(dir / "font.psf", dir / "table.cpp");
    if (!c.refusal) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(dir / "table.cpp"));
    } else {
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.output, std::string("kit_fontgen: table refused:\n") + c.refusal + "\n\n");
        EXPECT_FALSE(fs::exists(dir / "table.cpp"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Letters, FontgenRows,
    testing::Values(Case{"every_letter_on_its_row", 0, 0, nullptr},
                    Case{"small_o_above_the_x_height", 'o', 1, "top row 1 of 6Fh(U+006F), not 2"},
                    Case{"small_w_below_it", 'w', 3, "top row 3 of 77h(U+0077), not 2"},
                    Case{"small_k_on_the_x_height", 'k', 2, "top row 2 of 6Bh(U+006B), not 0"},
                    Case{"capital_M_below_the_cap_row", 'M', 1, "top row 1 of 4Dh(U+004D), not 0"},
                    Case{"a_bracket_anywhere", '[', 5, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
