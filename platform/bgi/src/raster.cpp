/*
 * Draws lines, frames, pattern fills, ellipses and flood fills into a page of one byte a pixel.
 * The constructor fixes the clip rectangle, and each primitive tests or cuts its coordinates
 * against it before it uses at(), which checks nothing itself. Frames are built from lines,
 * ellipses from single pixels, and a flood fill paints its finished region through fill().
 */
#include "raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace bgi {

namespace {

// Products of two device coordinates need more than 64 bits.
__extension__ typedef __int128 Wide;

// The offset along the minor axis at step i of a segment of major length d and minor length m
// (0 <= i <= d, 0 <= m <= d): floor((2 i m + d) / 2d), the pixel nearest the true line.
Coord minor_offset(Coord i, Coord m, Coord d) {
    // Halves round up: i = 1, m = 1, d = 2 gives (2 + 2) / 4 = 1. d must not be 0; line() handles
    // a single point before it gets here.
    return Coord((2 * Wide(i) * m + d) / (2 * Wide(d)));
}

}  // namespace

Painter::Painter(Surface page, Rect clip) : page_(page) {
    // A null page gets the default empty rectangle, so no later call reaches at() with a null
    // pointer.
    clip_ = page_.pixels ? clip.intersect(page_.bounds()) : Rect{};
}

void Painter::pixel(Coord x, Coord y, uint8_t colour) {
    if (clip_.contains(x, y)) at(x, y) = colour;
}

void Painter::line(Coord x1, Coord y1, Coord x2, Coord y2, uint8_t colour) {
    if (clip_.empty()) return;
    Coord dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    if (dx >= dy) {
        // Halves round away from the starting end, so the start must be fixed. From (0,0) to (2,1)
        // the middle pixel is (1,1); walked from the other end it would be (1,0).
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        if (dx == 0) return pixel(x1, y1, colour);
        Coord step = y2 >= y1 ? 1 : -1;
        // Only the range of steps is cut, while i still counts from the true end point, so the
        // slope and rounding are those of the whole segment. With x1 = -1 and a clip at 0 the loop
        // starts at i = 1. It also keeps far-off end points from costing time.
        Coord first = std::max<Coord>(0, clip_.left - x1);
        Coord last = std::min<Coord>(dx, clip_.right - x1);
        for (Coord i = first; i <= last; ++i) {
            Coord y = y1 + step * minor_offset(i, dy, dx);
            if (y >= clip_.top && y <= clip_.bottom) at(x1 + i, y) = colour;
        }
    } else {
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        Coord step = x2 >= x1 ? 1 : -1;
        Coord first = std::max<Coord>(0, clip_.top - y1);
        Coord last = std::min<Coord>(dy, clip_.bottom - y1);
        for (Coord i = first; i <= last; ++i) {
            Coord x = x1 + step * minor_offset(i, dx, dy);
            if (x >= clip_.left && x <= clip_.right) at(x, y1 + i) = colour;
        }
    }
}

void Painter::frame(const Rect& r, uint8_t colour) {
    Rect n = Rect::normalised(r.left, r.top, r.right, r.bottom);
    line(n.left, n.top, n.right, n.top, colour);
    line(n.right, n.top, n.right, n.bottom, colour);
    line(n.left, n.bottom, n.right, n.bottom, colour);
    line(n.left, n.top, n.left, n.bottom, colour);
}

void Painter::fill(const Rect& r, const Pattern& pattern, uint8_t colour) {
    Rect area = Rect::normalised(r.left, r.top, r.right, r.bottom).intersect(clip_);
    if (area.empty()) return;
    for (Coord y = area.top; y <= area.bottom; ++y) {
        uint8_t bits = pattern[std::size_t(y & 7)];
        // The row pointer stands at x = 0, not at area.left, so that x is the page column and the
        // pattern stays anchored to the screen.
        uint8_t* row = &at(0, y);
        if (bits == 0xFF || bits == 0) {
            std::fill(row + area.left, row + area.right + 1, bits ? colour : uint8_t(0));
            continue;
        }
        for (Coord x = area.left; x <= area.right; ++x)
            row[x] = (bits >> (7 - (x & 7))) & 1 ? colour : 0;
    }
}

void Painter::ellipse(Coord cx, Coord cy, Coord rx, Coord ry, uint8_t colour) {
    if (rx < 0 || ry < 0 || clip_.empty()) return;
    if (!Rect{cx - rx, cy - ry, cx + rx, cy + ry}.intersect(clip_).empty()) {
        auto plot4 = [&](Coord x, Coord y) {
            pixel(cx + x, cy + y, colour);
            pixel(cx - x, cy + y, colour);
            pixel(cx + x, cy - y, colour);
            pixel(cx - x, cy - y, colour);
        };
        // With one half-axis 0 the ellipse is a straight line, and with both 0 a single pixel.
        if (rx == 0 || ry == 0) {
            line(cx - rx, cy - ry, cx + rx, cy + ry, colour);
            return;
        }
        // Midpoint algorithm with the decision values scaled by 4.
        const Coord a2 = rx * rx, b2 = ry * ry;
        Coord x = 0, y = ry;
        // Four times the ellipse equation at the midpoint (1, ry - 1/2), which keeps the quarter
        // whole. For rx = 8, ry = 6 it is 144 - 1536 + 64 = -1328; d turns positive at x = 3, so
        // the top row runs from x = 0 to 3.
        Coord d = 4 * b2 - 4 * a2 * ry + a2;
        while (b2 * x <= a2 * y) {
            plot4(x, y);
            if (d >= 0) {
                // Both increments are worked out from x and y before their step, so d must be
                // updated before the coordinate moves.
                d += 4 * a2 * (2 - 2 * y);
                --y;
            }
            d += 4 * b2 * (2 * x + 3);
            ++x;
        }
        // The steep part steps y instead of x, so d is set up anew for the midpoint (x + 1/2, y -
        // 1).
        d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
        while (y >= 0) {
            plot4(x, y);
            if (d <= 0) {
                d += 4 * b2 * (2 * x + 2);
                ++x;
            }
            d += 4 * a2 * (3 - 2 * y);
            --y;
        }
    }
}

long Painter::flood_fill(Coord sx, Coord sy, uint8_t border, const Pattern& pattern, uint8_t colour,
                         FloodScratch& s) {
    // The clip test must come first, because at() would read outside the page for a seed beyond
    // it.
    if (!clip_.contains(sx, sy) || at(sx, sy) == border) return 0;
    const int w = page_.width;
    const int left = int(clip_.left), right = int(clip_.right);
    const int top = int(clip_.top), bottom = int(clip_.bottom);
    // The marks are cleared after every fill, so only a new page size needs a fresh buffer.
    if (s.region.size() != std::size_t(w) * std::size_t(page_.height))
        s.region.assign(std::size_t(w) * std::size_t(page_.height), 0);
    s.spans.clear();
    s.pending.clear();

    auto open = [&](int x, int y) {
        size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
        return !s.region[i] && page_.pixels[i] != border;
    };
    // Queues every run of open pixels of row y that meets [l, r].
    auto scan_row = [&](int y, int l, int r) {
        if (y < top || y > bottom) return;
        for (int x = l; x <= r; ++x) {
            if (!open(x, y)) continue;
            // Only the start of the run is queued. Its full extent, which may reach past l or r,
            // is found when it is taken off the stack.
            s.pending.push_back({y, x, x});
            while (x <= r && open(x, y)) ++x;
        }
    };

    s.pending.push_back({int(sy), int(sx), int(sx)});
    long painted = 0;
    while (!s.pending.empty()) {
        auto seed = s.pending.back();
        s.pending.pop_back();
        int y = seed.y, l = seed.left, r = seed.left;
        // A run can be queued from the row above and from the row below. The first visit marks it
        // and later ones stop here, so no pixel is counted twice.
        if (!open(l, y)) continue;
        while (l > left && open(l - 1, y)) --l;
        while (r < right && open(r + 1, y)) ++r;
        std::fill(
            s.region.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(w) + std::size_t(l)),
            s.region.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(w) + std::size_t(r) + 1),
            1);
        s.spans.push_back({y, l, r});
        painted += r - l + 1;
        scan_row(y - 1, l, r);
        scan_row(y + 1, l, r);
    }
    // Painting waits until the search is over because a pattern may write index 0, which can be
    // the border colour. Unmarking span by span leaves the buffer all zero at a cost that follows
    // the region, not the page.
    for (const auto& span : s.spans) {
        fill({span.left, span.y, span.right, span.y}, pattern, colour);
        auto row = s.region.begin() + std::ptrdiff_t(std::size_t(span.y) * std::size_t(w));
        std::fill(row + span.left, row + span.right + 1, 0);
    }
    return painted;
}

}  // namespace bgi
