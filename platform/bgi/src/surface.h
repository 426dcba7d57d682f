#pragma once
// One graphics page as the drawing code sees it, and the rectangle drawing is clipped to.

#include <cstdint>

namespace bgi {

// Device coordinates may lie far outside the page; they are 64-bit so that no sum overflows.
using Coord = long long;

struct Rect {
    Coord left = 0, top = 0, right = -1, bottom = -1;  // inclusive

    bool contains(Coord x, Coord y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    bool empty() const { return left > right || top > bottom; }
    Rect intersect(const Rect& o) const {
        return {left > o.left ? left : o.left, top > o.top ? top : o.top,
                right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
    }
    static Rect normalised(Coord x1, Coord y1, Coord x2, Coord y2) {
        return {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
    }
};

// Pixels of colour indexes, row after row; null when the page does not exist.
struct Surface {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    Rect bounds() const { return {0, 0, width - 1, height - 1}; }
};

}  // namespace bgi
