/*
 * Draws and measures text in the two fonts, chosen by style.font: 0 takes the bitmap font, any
 * other value the Gothic strokes. Bitmap pixels become filled squares and strokes become lines, so
 * clipping is left to the Painter. Vertical text needs the whole length first, since it starts at
 * the bottom of its box.
 */
#include "text.h"

namespace bgi {

Coord Scale::of(Coord v) const {
    Coord n = v * num, d = den;
    // Division truncates towards zero, so negative values are negated first and halves round away
    // from zero: at 1/2, 3 gives 2 and -3 gives -2. den must be positive.
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

namespace {

constexpr Pattern kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

void draw_bitmap(Painter& p, Device& d, const TextStyle& style, Coord x, Coord y,
                 std::string_view text, uint8_t colour) {
    const Coord s = style.size, cell = 8 * s, length = cell * Coord(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t code = uint8_t(text[i]);
        uint8_t rows[8] = {};
        if (code < 0x80) {
            for (int r = 0; r < 8; ++r) rows[r] = kDefaultFontLow[code * 8 + r];
        } else if (!d.upper_glyph(code, rows)) {
            // The position comes from the index i, so a code without a glyph leaves an empty cell.
            continue;
        }
        const Coord along = cell * Coord(i);
        for (int gy = 0; gy < 8; ++gy) {
            for (int gx = 0; gx < 8; ++gx) {
                if (!((rows[gy] >> (7 - gx)) & 1)) continue;
                Rect block;
                if (style.vertical) {
                    // Turned left, glyph columns run upwards and glyph rows run to the right. For
                    // one character at size 1, column 0 lands on y + 7 and column 7 on y.
                    Coord bx = x + gy * s, by = y + length - along - (gx + 1) * s;
                    block = {bx, by, bx + s - 1, by + s - 1};
                } else {
                    Coord bx = x + along + gx * s, by = y + gy * s;
                    block = {bx, by, bx + s - 1, by + s - 1};
                }
                p.fill(block, kSolid, colour);
            }
        }
    }
}

void draw_stroked(Painter& p, const StrokedFont& f, const TextStyle& style, Coord x, Coord y,
                  std::string_view text, uint8_t colour) {
    const Coord length = text_width(style, text);
    Coord pen = 0;  // design units along the text
    for (char ch : text) {
        const StrokedGlyph* g = f.glyph(uint8_t(ch));
        if (!g) continue;
        auto place = [&](const StrokePoint& pt, Coord& px, Coord& py) {
            // The sum is scaled as a whole, not letter by letter, so rounding errors do not add up
            // along the text.
            Coord along = style.sx.of(pen + pt.x - g->left);
            Coord down = style.sy.of(pt.y - f.top);
            if (style.vertical) {
                px = x + down;
                py = y + length - 1 - along;
            } else {
                px = x + along;
                py = y + down;
            }
        };
        const StrokePoint* pts = f.points + g->first;
        for (uint16_t k = 1; k < g->count; ++k) {
            // A marker at either end of the pair means that no stroke joins the two points.
            if (pts[k].x == StrokedFont::kPenUp || pts[k - 1].x == StrokedFont::kPenUp) continue;
            Coord x1, y1, x2, y2;
            place(pts[k - 1], x1, y1);
            place(pts[k], x2, y2);
            p.line(x1, y1, x2, y2, colour);
        }
        pen += g->right - g->left;
    }
}

}  // namespace

void draw_text(Painter& p, Device& d, const TextStyle& style, Coord x, Coord y,
               std::string_view text, uint8_t colour) {
    if (style.font == 0)
        draw_bitmap(p, d, style, x, y, text, colour);
    else
        draw_stroked(p, kGothicFont, style, x, y, text, colour);
}

int text_width(const TextStyle& style, std::string_view text) {
    if (style.font == 0) return int(8 * style.size * Coord(text.size()));
    Coord units = 0;
    for (char ch : text)
        if (const StrokedGlyph* g = kGothicFont.glyph(uint8_t(ch))) units += g->right - g->left;
    // Skips the same codes as draw_stroked and scales once, so the width matches where the pen
    // ends.
    return int(style.sx.of(units));
}

int text_height(const TextStyle& style) {
    if (style.font == 0) return 8 * style.size;
    // Measured down to the baseline only; strokes below it fall outside this height.
    return int(style.sy.of(kGothicFont.baseline - kGothicFont.top));
}

}  // namespace bgi
