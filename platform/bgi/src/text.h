#pragma once
// The two fonts: the default 8x8 bitmap font and the stroked Gothic font.

#include <cstdint>
#include <string_view>

#include "device.h"
#include "raster.h"

namespace bgi {

// Codes 00h-7Fh of the default font, 8 rows each (generated at build time).
extern const unsigned char kDefaultFontLow[128 * 8];

// A stroked font: strokes in design units, y growing downwards, baseline at `baseline`.
struct StrokePoint {
    int8_t x, y;
};
struct StrokedGlyph {
    int8_t left, right;     // pen position before and after the glyph
    uint16_t first, count;  // points; a pen-up marker between strokes
};
struct StrokedFont {
    int8_t top, baseline, bottom;
    uint8_t first_code;
    uint16_t glyph_count;
    const StrokedGlyph* glyphs;
    const StrokePoint* points;

    static constexpr int8_t kPenUp = -128;

    const StrokedGlyph* glyph(uint8_t code) const {
        if (code < first_code || code - first_code >= glyph_count) return nullptr;
        return &glyphs[code - first_code];
    }
};

// The Gothic font (generated at build time).
extern const StrokedFont kGothicFont;

// A scale as a fraction: pixels per design unit (stroked) or the size factor (bitmap).
struct Scale {
    long num = 1, den = 1;
    Coord of(Coord v) const;  // v * num / den, rounded to nearest
};

struct TextStyle {
    int font = 0;  // DEFAULT_FONT or GOTHIC_FONT
    bool vertical = false;
    int size = 1;  // bitmap font: 1..10
    Scale sx, sy;  // stroked font
};

// Draws `text` with its box's top-left corner at (x, y). Vertical text is turned a quarter
// left: it reads upwards, its first character at the bottom of the box. Only set pixels are
// drawn, in `colour`.
void draw_text(Painter& p, Device& d, const TextStyle& style, Coord x, Coord y,
               std::string_view text, uint8_t colour);
int text_width(const TextStyle& style, std::string_view text);
int text_height(const TextStyle& style);

}  // namespace bgi
