// Strokes shared by the picture modules.
#include "risunok.h"

#include "tutor386.h"

namespace tutor386 {

// Builds each shape from plain lines in the current colour; all positions are integers, so halves
// and fifths round towards zero.
void strelka(int x, int y, int dx, int dy, int len) {
    // With len 7, b is 5 and s is 4: a downward tip at (219, 139) gets strokes from (215, 134) and
    // (223, 134).
    int b = len * 4 / 5, s = len * 3 / 5;
    line(x, y, x - b * dx - s * dy, y - b * dy + s * dx);
    line(x, y, x - b * dx + s * dy, y - b * dy - s * dx);
}

void skobka_g(int x1, int x2, int ye, int yt) {
    // The 3-pixel bends need a span of at least 12, or the arms would double back.
    int xm = (x1 + x2) / 2, ym = (ye + yt) / 2;
    line(x1, ye, x1 + 3, ym);
    line(x1 + 3, ym, xm - 3, ym);
    line(xm - 3, ym, xm, yt);
    line(xm, yt, xm + 3, ym);
    line(xm + 3, ym, x2 - 3, ym);
    line(x2 - 3, ym, x2, ye);
}

void skobka_v(int y1, int y2, int xe, int xt) {
    int ym = (y1 + y2) / 2, xm = (xe + xt) / 2;
    line(xe, y1, xm, y1 + 3);
    line(xm, y1 + 3, xm, ym - 3);
    line(xm, ym - 3, xt, ym);
    line(xt, ym, xm, ym + 3);
    line(xm, ym + 3, xm, y2 - 3);
    line(xm, y2 - 3, xe, y2);
}

void blok2(int left, int top, int right, int bottom, int fon) {
    setfillstyle(SOLID_FILL, fon);
    bar(left, top, right, bottom);
    rectangle(left, top, right, bottom);
    rectangle(left + 2, top + 2, right - 2, bottom - 2);
}

}  // namespace tutor386
