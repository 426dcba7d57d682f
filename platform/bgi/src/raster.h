#pragma once
// Rasterising on one page. Every pixel goes through the clip rectangle, which never reaches
// outside the page, so no primitive writes outside its page whatever its coordinates.

#include <cstdint>
#include <vector>

#include "patterns.h"
#include "surface.h"

namespace bgi {

// Working memory of flood fills, kept between calls so that a fill allocates nothing.
struct FloodScratch {
    std::vector<uint8_t> region;  // 1 for every pixel of the region found
    struct Span {
        int y, left, right;
    };
    std::vector<Span> spans;  // the region, row runs in the order found
    std::vector<Span> pending;
};

class Painter {
  public:
    // `clip` is cut to the page.
    Painter(Surface page, Rect clip);

    const Rect& clip() const { return clip_; }

    void pixel(Coord x, Coord y, uint8_t colour);
    // Both end points drawn; the pixels do not depend on the order of the end points, and
    // clipping never moves a pixel of the whole segment.
    void line(Coord x1, Coord y1, Coord x2, Coord y2, uint8_t colour);
    // The rectangle's four sides (corners in any order).
    void frame(const Rect& r, uint8_t colour);
    // Inclusive rectangle (normalised) filled with a pattern in `colour` over index 0.
    void fill(const Rect& r, const Pattern& pattern, uint8_t colour);
    // Outline of the ellipse with half-axes rx and ry around (cx, cy).
    void ellipse(Coord cx, Coord cy, Coord rx, Coord ry, uint8_t colour);
    // Boundary fill: the 4-connected region of pixels not of colour `border` that holds the
    // seed, within the clip rectangle, is found first and then painted with the pattern. A seed
    // outside the clip rectangle or on a border pixel does nothing. Returns the pixels painted.
    long flood_fill(Coord x, Coord y, uint8_t border, const Pattern& pattern, uint8_t colour,
                    FloodScratch& scratch);

  private:
    uint8_t& at(Coord x, Coord y) { return page_.pixels[y * page_.width + x]; }

    Surface page_;
    Rect clip_;
};

}  // namespace bgi
