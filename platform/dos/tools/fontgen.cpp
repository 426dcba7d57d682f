// Writes a glyph table as C++ source, drawn from PSF console fonts by their Unicode tables.
//
//   kit_fontgen --height 8|14 --layout cp437|egafont --psf FONT.psf.gz[@RANGES] [--psf ...]
//               [--first 0] [--count 256] --symbol NAME [--namespace NS] --out FILE.cpp
//               [--sheet FILE.pgm]
//
// Layouts: cp437 is the PC's own character set; egafont is code page 437 with the Cyrillic
// letters at their code page 866 places (80h-AFh, E0h-EFh). A character comes from the first
// font that has it; RANGES (hex Unicode, "391-3C9,B5") limits a font to those characters.
// The line-drawing pieces are drawn here from one geometry, and so are the few glyphs the fonts
// lack or draw out of line with their neighbours.
//
// The table is refused when two cells that must differ share a bitmap (only 00h, 20h and FFh
// may be blank; Cyrillic and Latin look-alikes may share), or when a letter's top row is not
// its table's cap row or x-height row. --sheet writes the cells as a zoomed 16x16 grey map.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dos/cp866.h"

namespace {

using Glyph = std::vector<uint8_t>;

constexpr char16_t kCp437High[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç',      u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä',
    u'Å', u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û',      u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥',
    u'₧', u'ƒ', u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ',      u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼',
    u'¡', u'«', u'»', u'░', u'▒', u'▓', u'│', u'┤',      u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗',
    u'╝', u'╜', u'╛', u'┐', u'└', u'┴', u'┬', u'├',      u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩',
    u'╦', u'╠', u'═', u'╬', u'╧', u'╨', u'╤', u'╥',      u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘',
    u'┌', u'█', u'▄', u'▌', u'▐', u'▀', u'α', u'ß',      u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ',
    u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩', u'≡',      u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈',
    u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};

char32_t layout_char(const std::string& layout, int code) {
    if (code < 0x20) return code == 0 ? U'\0' : char32_t(dos::cp866::kLow[code]);
    if (code == 0x7F) return dos::cp866::kHouse;
    if (code < 0x80) return char32_t(code);
    bool cyrillic = (code >= 0x80 && code <= 0xAF) || (code >= 0xE0 && code <= 0xEF);
    if (layout == "egafont" && cyrillic) return dos::cp866::kHigh[code - 0x80];
    return kCp437High[code - 0x80];
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "kit_fontgen: %s\n", what.c_str());
    std::exit(1);
}

// A glyph from rows drawn as text: '#' is a set pixel, anything else clear.
Glyph art(std::initializer_list<std::string_view> rows) {
    Glyph g;
    for (std::string_view r : rows) {
        uint8_t b = 0;
        for (size_t i = 0; i < 8 && i < r.size(); ++i)
            if (r[i] == '#') b |= uint8_t(0x80 >> i);
        g.push_back(b);
    }
    return g;
}

// Glyphs drawn here, 14 rows: symbols the fonts lack, and letters the fonts draw off their
// table's cap or x-height row or too close to another letter.
const std::map<char32_t, Glyph> kDrawn14 = {
    {U'►', {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00}},
    {U'◄', {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00}},
    {U'≡', {0x00, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00}},
    {U'ⁿ', {0x00, 0xD8, 0x6C, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {U'⌐', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0x00}},
    {U'∞', {0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0xDB, 0xDB, 0xDB, 0x7E, 0x00, 0x00, 0x00, 0x00}},
    {U'∩', {0x00, 0x00, 0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00}},
    {U'₧', {0x00, 0xF8, 0xCC, 0xCC, 0xF8, 0xC4, 0xCC, 0xDE, 0xCC, 0xCC, 0xCC, 0xC6, 0x00, 0x00}},
    {U'Й',
     art({"........", ".#...#..", "..###...", "##...##.", "##...##.", "##...##.", "##..###.",
          "##.####.", "####.##.", "###..##.", "##...##.", "##...##.", "........", "........"})},
    {U'Ф',
     art({"........", "........", "........", "...#....", ".#####..", "##.#.##.", "##.#.##.",
          "##.#.##.", "##.#.##.", ".#####..", "...#....", "..###...", "........", "........"})},
    {U'ф',
     art({"........", "........", "........", "...#....", "...#....", "...#....", ".#####..",
          "##.#.##.", "##.#.##.", "##.#.##.", "##.#.##.", ".#####..", "...#....", "...#...."})},
    {U'Э',
     art({"........", "........", "........", ".####...", "##..##..", "#....##.", ".....##.",
          "..#####.", ".....##.", "#....##.", "##..##..", ".####...", "........", "........"})},
    {U'э',
     art({"........", "........", "........", "........", "........", "........", ".#####..",
          "#....##.", "..#####.", ".....##.", "#....##.", ".#####..", "........", "........"})},
    {U'б',
     art({"........", "........", "........", ".....##.", "...###..", ".##.....", "#####...",
          "##..##..", "##..##..", "##..##..", "##..##..", ".####...", "........", "........"})},
    {U'δ',
     art({"........", "........", "........", ".#####..", "..##....", "...##...", ".####...",
          "##..##..", "##..##..", "##..##..", "##..##..", ".####...", "........", "........"})},
    {U'ε',
     art({"........", "........", "........", "........", "........", "........", ".#####..",
          "##......", ".####...", "##......", "##...##.", ".#####..", "........", "........"})},
};

// The same, 8 rows. The 8-row console fonts share scrambled glyphs between their Greek letters
// and box-drawing shapes, so the Greek letters of code page 437 are all drawn here.
const std::map<char32_t, Glyph> kDrawn8 = {
    {U'►', {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},
    {U'◄', {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},
    {U'≡', {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},
    {U'⌐', {0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00}},
    {U'∞', {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},
    {U'∩', {0x00, 0x3C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x00}},
    {U'₧', {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},
    {U'Й', art({"..###...", "##...##.", "##..###.", "##.####.", "####.##.", "###..##.", "##...##.",
                "........"})},
    {U'Ф', art({"...#....", ".#####..", "##.#.##.", "##.#.##.", "##.#.##.", ".#####..", "...#....",
                "........"})},
    {U'ф', art({"...#....", "...#....", ".#####..", "##.#.##.", "##.#.##.", ".#####..", "...#....",
                "...#...."})},
    {U'Э', art({".####...", "##..##..", ".....##.", "..#####.", ".....##.", "##..##..", ".####...",
                "........"})},
    {U'э', art({"........", "........", ".#####..", "#....##.", "..#####.", "#....##.", ".#####..",
                "........"})},
    {U'α', art({"........", "........", ".###.##.", "##.###..", "##..#...", "##.###..", ".###.##.",
                "........"})},
    {U'Γ', {0xFE, 0x66, 0x60, 0x60, 0x60, 0x60, 0xF0, 0x00}},
    {U'π', art({"........", "........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..",
                "........"})},
    {U'Σ', {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00}},
    {U'σ', {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}},
    {U'τ', art({"........", "........", ".###.##.", "##.###..", "...##...", "...##...", "...##...",
                "........"})},
    {U'Φ', {0x10, 0x7C, 0xD6, 0xD6, 0xD6, 0x7C, 0x10, 0x00}},
    {U'Θ', {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00}},
    {U'Ω', {0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},
    {U'δ', {0x1E, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00}},
    {U'φ', art({"........", "........", ".#.###..", "##.#.##.", "##.#.##.", ".#####..", "...#....",
                "...#...."})},
    {U'ε', art({"........", "........", ".#####..", "##......", "####....", "##......", ".#####..",
                "........"})},
};

// The line-drawing pieces by their arms: up, down, left, right; 1 a single line, 2 a double.
struct Arms {
    char32_t c;
    int up, down, left, right;
};
constexpr Arms kLinePieces[] = {
    {U'│', 1, 1, 0, 0}, {U'┤', 1, 1, 1, 0}, {U'╡', 1, 1, 2, 0}, {U'╢', 2, 2, 1, 0},
    {U'╖', 0, 2, 1, 0}, {U'╕', 0, 1, 2, 0}, {U'╣', 2, 2, 2, 0}, {U'║', 2, 2, 0, 0},
    {U'╗', 0, 2, 2, 0}, {U'╝', 2, 0, 2, 0}, {U'╜', 2, 0, 1, 0}, {U'╛', 1, 0, 2, 0},
    {U'┐', 0, 1, 1, 0}, {U'└', 1, 0, 0, 1}, {U'┴', 1, 0, 1, 1}, {U'┬', 0, 1, 1, 1},
    {U'├', 1, 1, 0, 1}, {U'─', 0, 0, 1, 1}, {U'┼', 1, 1, 1, 1}, {U'╞', 1, 1, 0, 2},
    {U'╟', 2, 2, 0, 1}, {U'╚', 2, 0, 0, 2}, {U'╔', 0, 2, 0, 2}, {U'╩', 2, 0, 2, 2},
    {U'╦', 0, 2, 2, 2}, {U'╠', 2, 2, 0, 2}, {U'═', 0, 0, 2, 2}, {U'╬', 2, 2, 2, 2},
    {U'╧', 1, 0, 2, 2}, {U'╨', 2, 0, 1, 1}, {U'╤', 0, 1, 2, 2}, {U'╥', 0, 2, 1, 1},
    {U'╙', 2, 0, 0, 1}, {U'╘', 1, 0, 0, 2}, {U'╒', 0, 1, 0, 2}, {U'╓', 0, 2, 0, 1},
    {U'╫', 2, 2, 1, 1}, {U'╪', 1, 1, 2, 2}, {U'┘', 1, 0, 1, 0}, {U'┌', 0, 1, 0, 1},
};

// One geometry for every piece, so that single and double lines meet wherever they join: a
// single vertical line two pixels wide in columns 3-4, a double one in columns 2-3 and 5-6;
// horizontal lines one pixel high, the single one on row `mid`, a double one on rows `upper`
// and `lower`.
Glyph line_piece(const Arms& a, int height) {
    const int mid = height == 8 ? 4 : 7, upper = mid - 2, lower = mid, last = height - 1;
    constexpr int kSingleLeft = 3, kSingleRight = 4;
    constexpr int kOuterLeft = 2, kInnerLeft = 3, kInnerRight = 5, kOuterRight = 6;
    Glyph g(size_t(height), 0);
    auto column = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) g[size_t(y)] |= uint8_t(0x80 >> x);
    };
    auto row = [&](int y, int x0, int x1) { column(x0, x1, y, y); };
    const bool hdouble_both = a.left == 2 && a.right == 2, hdouble = a.left == 2 || a.right == 2;
    const bool vdouble_both = a.up == 2 && a.down == 2, vdouble = a.up == 2 || a.down == 2;
    if (a.up == 1)
        column(kSingleLeft, kSingleRight, 0,
               a.down         ? last
               : hdouble_both ? upper
               : hdouble      ? lower
                              : mid);
    if (a.down == 1)
        column(kSingleLeft, kSingleRight,
               a.up           ? 0
               : hdouble_both ? lower
               : hdouble      ? upper
                              : mid,
               last);
    if (a.up == 2) {
        column(kOuterLeft, kInnerLeft, 0,
               a.left == 2    ? upper
               : a.down == 2  ? last
               : a.right == 2 ? lower
                              : mid);
        column(kInnerRight, kOuterRight, 0,
               a.right == 2  ? upper
               : a.down == 2 ? last
               : a.left == 2 ? lower
                             : mid);
    }
    if (a.down == 2) {
        column(kOuterLeft, kInnerLeft,
               a.left == 2    ? lower
               : a.up == 2    ? 0
               : a.right == 2 ? upper
                              : mid,
               last);
        column(kInnerRight, kOuterRight,
               a.right == 2  ? lower
               : a.up == 2   ? 0
               : a.left == 2 ? upper
                             : mid,
               last);
    }
    if (a.left == 1)
        row(mid, 0, a.right ? 7 : vdouble_both ? kInnerLeft : vdouble ? kOuterRight : kSingleRight);
    if (a.right == 1)
        row(mid, a.left ? 0 : vdouble_both ? kInnerRight : vdouble ? kOuterLeft : kSingleLeft, 7);
    if (a.left == 2) {
        row(upper, 0,
            a.up == 2      ? kInnerLeft
            : a.right == 2 ? 7
            : a.down == 2  ? kOuterRight
                           : kSingleRight);
        row(lower, 0,
            a.down == 2    ? kInnerLeft
            : a.right == 2 ? 7
            : a.up == 2    ? kOuterRight
                           : kSingleRight);
    }
    if (a.right == 2) {
        row(upper,
            a.up == 2     ? kInnerRight
            : a.left == 2 ? 0
            : a.down == 2 ? kOuterLeft
                          : kSingleLeft,
            7);
        row(lower,
            a.down == 2   ? kInnerRight
            : a.left == 2 ? 0
            : a.up == 2   ? kOuterLeft
                          : kSingleLeft,
            7);
    }
    return g;
}

struct Font {
    int height = 0, width = 0;
    std::vector<Glyph> glyphs;
    std::map<char32_t, int> by_char;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // empty: every character
    bool offers(char32_t c) const {
        if (!by_char.count(c)) return false;
        if (ranges.empty()) return true;
        for (auto [lo, hi] : ranges)
            if (c >= lo && c <= hi) return true;
        return false;
    }
};

std::vector<uint8_t> read_gz(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) fail("cannot open " + path);
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    if (n < 0) fail("cannot read " + path);
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    if (at + 4 > d.size()) fail("font file too short");
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

Font parse_psf(const std::vector<uint8_t>& d) {
    Font font;
    size_t glyph_at = 0, table_at = 0;
    uint32_t count = 0, charsize = 0;
    bool psf2 = d.size() >= 32 && le32(d, 0) == 0x864AB572;
    bool has_table = false;
    if (psf2) {
        uint32_t header = le32(d, 8), flags = le32(d, 12);
        count = le32(d, 16);
        charsize = le32(d, 20);
        font.height = int(le32(d, 24));
        font.width = int(le32(d, 28));
        glyph_at = header;
        has_table = flags & 1;
    } else if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 1) ? 512 : 256;
        charsize = d[3];
        font.height = d[3];
        font.width = 8;
        glyph_at = 4;
        has_table = d[2] & 2;
    } else {
        fail("not a PSF font");
    }
    if (font.width != 8) fail("only 8-pixel wide fonts");
    table_at = glyph_at + size_t(count) * charsize;
    if (table_at > d.size()) fail("font file too short");
    for (uint32_t g = 0; g < count; ++g) {
        auto* p = d.data() + glyph_at + g * charsize;
        font.glyphs.emplace_back(p, p + charsize);
    }
    if (!has_table) fail("font has no Unicode table");
    size_t at = table_at;
    for (uint32_t g = 0; g < count && at < d.size(); ++g) {
        bool in_sequence = false;
        if (psf2) {
            while (at < d.size() && d[at] != 0xFF) {
                if (d[at] == 0xFE) {
                    in_sequence = true;
                    ++at;
                    continue;
                }
                size_t i = at;
                char32_t c =
                    dos::cp866::decode_utf8(reinterpret_cast<const char*>(d.data()), d.size(), i);
                at = i;
                if (!in_sequence && c != 0xFFFFFFFF) font.by_char.emplace(c, int(g));
            }
            ++at;
        } else {
            while (at + 1 < d.size()) {
                uint16_t v = uint16_t(d[at] | d[at + 1] << 8);
                at += 2;
                if (v == 0xFFFF) break;
                if (v == 0xFFFE)
                    in_sequence = true;
                else if (!in_sequence)
                    font.by_char.emplace(v, int(g));
            }
        }
    }
    return font;
}

// "path" or "path@391-3C9,B5".
Font load_source(const std::string& source) {
    size_t at = source.find('@');
    Font font = parse_psf(read_gz(source.substr(0, at)));
    if (at == std::string::npos) return font;
    std::string list = source.substr(at + 1);
    for (size_t i = 0; i < list.size();) {
        size_t end = list.find(',', i);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(i, end - i);
        size_t dash = item.find('-');
        char32_t lo = char32_t(std::strtoul(item.substr(0, dash).c_str(), nullptr, 16));
        char32_t hi = dash == std::string::npos
                          ? lo
                          : char32_t(std::strtoul(item.substr(dash + 1).c_str(), nullptr, 16));
        if (lo == 0 || hi < lo) fail("bad range " + item + " in " + source);
        font.ranges.emplace_back(lo, hi);
        i = end + 1;
    }
    return font;
}

std::string arg(int argc, char** argv, const std::string& name, const char* fallback = nullptr) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == "--" + name) return argv[i + 1];
    if (!fallback) fail("missing --" + name);
    return fallback;
}

std::vector<std::string> args(int argc, char** argv, const std::string& name) {
    std::vector<std::string> all;
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == "--" + name) all.push_back(argv[i + 1]);
    return all;
}

std::string cell_name(int code, char32_t c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02Xh(U+%04X)", code, unsigned(c));
    return buf;
}

// Cyrillic letters that are drawn as their Latin look-alikes.
bool look_alikes(char32_t a, char32_t b) {
    static const std::u32string_view kPairs[] = {U"AА", U"BВ", U"EЕ", U"KК", U"MМ", U"HН",
                                                 U"OО", U"PР", U"CС", U"TТ", U"XХ", U"aа",
                                                 U"eе", U"oо", U"pр", U"cс", U"yу", U"xх"};
    for (auto p : kPairs)
        if ((p[0] == a && p[1] == b) || (p[0] == b && p[1] == a)) return true;
    return false;
}

// Letters by the row their top must be on: capitals and letters with ascenders (or dots) on
// the cap row, the others on the x-height row. Letters with a breve or an accent are left out.
constexpr std::u32string_view kCapRowLetters =
    U"ABCDEFGHIJKLMNOPQRSTUVWXYZbdfhijklt"
    U"АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯбфΓΣΦΘΩδß";
constexpr std::u32string_view kXRowLetters =
    U"acegmnopqrsuvwxyzавгдежзиклмнопрстухцчшщъыьэюяαπστφεµ";

int top_row(const Glyph& g) {
    for (size_t r = 0; r < g.size(); ++r)
        if (g[r]) return int(r);
    return -1;
}

// Every failure of the checks, one a line.
std::string check_table(const std::vector<Glyph>& cells, const std::vector<char32_t>& chars,
                        int first) {
    std::string faults;
    auto is_blank = [](const Glyph& g) { return top_row(g) < 0; };
    auto may_be_blank = [](int code) { return code == 0x00 || code == 0x20 || code == 0xFF; };
    std::map<Glyph, std::vector<size_t>> by_bitmap;
    for (size_t i = 0; i < cells.size(); ++i) {
        int code = first + int(i);
        if (is_blank(cells[i])) {
            if (!may_be_blank(code)) faults += "blank " + cell_name(code, chars[i]) + "\n";
            continue;
        }
        by_bitmap[cells[i]].push_back(i);
    }
    for (const auto& [bitmap, same] : by_bitmap)
        for (size_t a = 0; a < same.size(); ++a)
            for (size_t b = a + 1; b < same.size(); ++b)
                if (!look_alikes(chars[same[a]], chars[same[b]]))
                    faults += "same bitmap " + cell_name(first + int(same[a]), chars[same[a]]) +
                              " " + cell_name(first + int(same[b]), chars[same[b]]) + "\n";

    auto top_of = [&](char32_t c) {
        for (size_t i = 0; i < chars.size(); ++i)
            if (chars[i] == c) return top_row(cells[i]);
        return -2;
    };
    const int cap_row = top_of(U'H'), x_row = top_of(U'x');
    for (size_t i = 0; i < cells.size(); ++i) {
        bool cap = kCapRowLetters.find(chars[i]) != std::u32string_view::npos;
        bool small = kXRowLetters.find(chars[i]) != std::u32string_view::npos;
        if (!cap && !small) continue;
        int want = cap ? cap_row : x_row;
        if (want < 0) fail("the range holds letters but not H and x to measure them by");
        int top = top_row(cells[i]);
        if (top != want)
            faults += "top row " + std::to_string(top) + " of " +
                      cell_name(first + int(i), chars[i]) + ", not " + std::to_string(want) + "\n";
    }
    return faults;
}

// The cells as a 16-column grid, each pixel four by four, cells parted by grey lines.
void write_sheet(const std::string& path, const std::vector<Glyph>& cells, int height) {
    constexpr int kZoom = 4, kColumns = 16;
    const int rows = int(cells.size() + kColumns - 1) / kColumns;
    const int cell_w = 8 * kZoom + 1, cell_h = height * kZoom + 1;
    const int w = kColumns * cell_w + 1, h = rows * cell_h + 1;
    std::vector<uint8_t> px(size_t(w) * size_t(h), 128);
    for (size_t i = 0; i < cells.size(); ++i) {
        int x0 = int(i % kColumns) * cell_w + 1, y0 = int(i / kColumns) * cell_h + 1;
        for (int y = 0; y < height * kZoom; ++y)
            for (int x = 0; x < 8 * kZoom; ++x) {
                bool on = (cells[i][size_t(y / kZoom)] >> (7 - x / kZoom)) & 1;
                px[size_t(y0 + y) * size_t(w) + size_t(x0 + x)] = on ? 0 : 255;
            }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path);
    std::fprintf(f, "P5\n%d %d\n255\n", w, h);
    std::fwrite(px.data(), 1, px.size(), f);
    if (std::fclose(f) != 0) fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string layout = arg(argc, argv, "layout");
    if (layout != "cp437" && layout != "egafont") fail("unknown layout " + layout);
    int height = std::atoi(arg(argc, argv, "height").c_str());
    if (height != 8 && height != 14) fail("only heights 8 and 14");
    int first = std::atoi(arg(argc, argv, "first", "0").c_str());
    int count = std::atoi(arg(argc, argv, "count", "256").c_str());
    if (first < 0 || count < 1 || first + count > 256) fail("bad range of codes");
    std::string symbol = arg(argc, argv, "symbol");
    std::string ns = arg(argc, argv, "namespace", "");
    std::string out_path = arg(argc, argv, "out");
    std::string sheet_path = arg(argc, argv, "sheet", "");

    std::vector<Font> fonts;
    for (const std::string& source : args(argc, argv, "psf")) {
        fonts.push_back(load_source(source));
        if (fonts.back().height != height)
            fail(source + ": the font's height is " + std::to_string(fonts.back().height));
    }
    if (fonts.empty()) fail("missing --psf");
    const auto& drawn = height == 8 ? kDrawn8 : kDrawn14;

    std::vector<Glyph> cells;
    std::vector<char32_t> chars;
    std::string missing;
    for (int code = first; code < first + count; ++code) {
        char32_t c = layout_char(layout, code);
        Glyph glyph;
        const Arms* piece = nullptr;
        for (const Arms& a : kLinePieces)
            if (a.c == c) piece = &a;
        if (c == U'\0' || c == U'\u00A0') {
            glyph.assign(size_t(height), 0);
        } else if (piece) {
            glyph = line_piece(*piece, height);
        } else if (auto it = drawn.find(c); it != drawn.end()) {
            glyph = it->second;
        } else {
            for (const Font& f : fonts)
                if (f.offers(c)) {
                    glyph = f.glyphs[size_t(f.by_char.at(c))];
                    break;
                }
        }
        if (glyph.size() != size_t(height)) {
            missing += " " + cell_name(code, c);
            glyph.assign(size_t(height), 0);
        }
        cells.push_back(glyph);
        chars.push_back(c);
    }
    if (!sheet_path.empty()) write_sheet(sheet_path, cells, height);
    if (!missing.empty()) fail("no glyph for" + missing);
    if (std::string faults = check_table(cells, chars, first); !faults.empty())
        fail(symbol + " refused:\n" + faults);

    std::FILE* out = std::fopen(out_path.c_str(), "w");
    if (!out) fail("cannot write " + out_path);
    std::fprintf(out, "// Generated by kit_fontgen (%s, 8x%d, codes %02Xh-%02Xh). Do not edit.\n",
                 layout.c_str(), height, first, first + count - 1);
    if (!ns.empty()) std::fprintf(out, "namespace %s {\n", ns.c_str());
    size_t size = cells.size() * size_t(height);
    std::fprintf(out, "extern const unsigned char %s[%zu];\n", symbol.c_str(), size);
    std::fprintf(out, "const unsigned char %s[%zu] = {\n", symbol.c_str(), size);
    for (const Glyph& g : cells) {
        for (uint8_t b : g) std::fprintf(out, "0x%02X,", b);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "};\n");
    if (!ns.empty()) std::fprintf(out, "}\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
