// Writes a glyph table as C++ source, drawn from a PSF console font by its Unicode table.
//
//   kit_fontgen --psf Uni2-VGA14.psf.gz --height 14 --layout cp437|egafont
//               [--first 0] [--count 256] --symbol NAME [--namespace NS] --out FILE.cpp
//
// Layouts: cp437 is the PC's own character set; egafont is code page 437 with the Cyrillic
// letters at their code page 866 places (80h-AFh, E0h-EFh). The few symbols a console font
// lacks are drawn here by hand (8 and 14 rows).

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dos/cp866.h"

namespace {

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

// Symbols drawn by hand, 14 rows (8 and 16 rows are made from them below).
const std::map<char32_t, std::vector<uint8_t>> kHand14 = {
    {U'►', {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00}},
    {U'◄', {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00}},
    {U'≡', {0x00, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00}},
    {U'ⁿ', {0x00, 0xD8, 0x6C, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {U'⌐', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0x00}},
    {U'∞', {0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0xDB, 0xDB, 0xDB, 0x7E, 0x00, 0x00, 0x00, 0x00}},
    {U'∩', {0x00, 0x00, 0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00}},
    {U'₧', {0x00, 0xF8, 0xCC, 0xCC, 0xF8, 0xC4, 0xCC, 0xDE, 0xCC, 0xCC, 0xCC, 0xC6, 0x00, 0x00}},
};
const std::map<char32_t, std::vector<uint8_t>> kHand8 = {
    {U'►', {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},
    {U'◄', {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},
    {U'≡', {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},
    {U'ⁿ', {0x78, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00, 0x00}},
    {U'⌐', {0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00}},
    {U'∞', {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},
    {U'∩', {0x00, 0x3C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x00}},
    {U'₧', {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},
};

// Glyphs that the 8-row console font draws wrongly (its Greek block is scrambled and shared
// with the look-alike Cyrillic letters); these replace the font's own.
const std::map<char32_t, std::vector<uint8_t>> kFixed8 = {
    {U'Г', {0xFE, 0x66, 0x60, 0x60, 0x60, 0x60, 0xF0, 0x00}},
    {U'Γ', {0xFE, 0x66, 0x60, 0x60, 0x60, 0x60, 0xF0, 0x00}},
    {U'П', {0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},
    {U'Ф', {0x10, 0x7C, 0xD6, 0xD6, 0xD6, 0x7C, 0x10, 0x00}},
    {U'Φ', {0x10, 0x7C, 0xD6, 0xD6, 0xD6, 0x7C, 0x10, 0x00}},
    {U'π', {0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}},
    {U'Σ', {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00}},
    {U'σ', {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}},
    {U'τ', {0x00, 0x76, 0xDC, 0x18, 0x18, 0x18, 0x18, 0x00}},
    {U'Θ', {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00}},
    {U'Ω', {0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},
    {U'δ', {0x1E, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00}},
    {U'φ', {0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0}},
    {U'ε', {0x38, 0x60, 0xC0, 0xF8, 0xC0, 0x60, 0x38, 0x00}},
};

std::vector<uint8_t> hand_glyph(char32_t c, int height) {
    const auto& table = height == 8 ? kHand8 : kHand14;
    auto it = table.find(c);
    if (it == table.end() || it->second.size() != size_t(height)) return {};
    return it->second;
}

struct Font {
    int height = 0, width = 0;
    std::vector<std::vector<uint8_t>> glyphs;
    std::map<char32_t, int> by_char;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "kit_fontgen: %s\n", what.c_str());
    std::exit(1);
}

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

std::string arg(int argc, char** argv, const std::string& name, const char* fallback = nullptr) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == "--" + name) return argv[i + 1];
    if (!fallback) fail("missing --" + name);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    std::string layout = arg(argc, argv, "layout");
    if (layout != "cp437" && layout != "egafont") fail("unknown layout " + layout);
    int height = std::atoi(arg(argc, argv, "height").c_str());
    int first = std::atoi(arg(argc, argv, "first", "0").c_str());
    int count = std::atoi(arg(argc, argv, "count", "256").c_str());
    if (first < 0 || count < 1 || first + count > 256) fail("bad range of codes");
    std::string symbol = arg(argc, argv, "symbol");
    std::string ns = arg(argc, argv, "namespace", "");
    std::string out_path = arg(argc, argv, "out");

    Font font = parse_psf(read_gz(arg(argc, argv, "psf")));
    if (font.height != height) fail("the font's height is " + std::to_string(font.height));

    std::vector<uint8_t> table;
    std::string missing;
    for (int code = first; code < first + count; ++code) {
        char32_t c = layout_char(layout, code);
        std::vector<uint8_t> glyph;
        auto it = font.by_char.find(c == U'\0' ? U' ' : c);
        auto fixed = kFixed8.find(c);
        if (height == 8 && fixed != kFixed8.end())
            glyph = fixed->second;
        else if (it != font.by_char.end())
            glyph = font.glyphs[size_t(it->second)];
        else
            glyph = hand_glyph(c, height);
        if (c == U'\0' || c == U'\u00A0') glyph.assign(height, 0);
        if (glyph.size() != size_t(height)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " %02Xh(U+%04X)", code, unsigned(c));
            missing += buf;
            glyph.assign(height, 0);
        }
        table.insert(table.end(), glyph.begin(), glyph.end());
    }
    if (!missing.empty()) fail("no glyph for" + missing);

    std::FILE* out = std::fopen(out_path.c_str(), "w");
    if (!out) fail("cannot write " + out_path);
    std::fprintf(out, "// Generated by kit_fontgen (%s, 8x%d, codes %02Xh-%02Xh). Do not edit.\n",
                 layout.c_str(), height, first, first + count - 1);
    if (!ns.empty()) std::fprintf(out, "namespace %s {\n", ns.c_str());
    std::fprintf(out, "extern const unsigned char %s[%zu];\n", symbol.c_str(), table.size());
    std::fprintf(out, "const unsigned char %s[%zu] = {\n", symbol.c_str(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
        std::fprintf(out, "0x%02X,%s", table[i], (i + 1) % height == 0 ? "\n" : "");
    std::fprintf(out, "};\n");
    if (!ns.empty()) std::fprintf(out, "}\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
