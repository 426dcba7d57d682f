#pragma once
// Small strokes the picture modules share: arrowheads, braces, double frames and the table of
// the descriptor cache registers.

namespace tutor386 {

// Arrowhead with its tip at (x, y), pointing along (dx, dy) (each -1, 0 or 1), strokes about
// `len` pixels long, in the current colour.
void strelka(int x, int y, int dx, int dy, int len = 7);

// Horizontal brace over x1..x2: its ends at y `ye`, its tip in the middle at y `yt`.
void skobka_g(int x1, int x2, int ye, int yt);
// Vertical brace over y1..y2: its ends at x `xe`, its tip in the middle at x `xt`.
void skobka_v(int y1, int y2, int xe, int xt);

// Box filled solid in `fon`, with a double frame in the current colour.
void blok2(int left, int top, int right, int bottom, int fon);

// The descriptor cache table of pic411, pic412 and pic413 without its attribute letters: title
// band with `title` at (tx,4), headings, attribute names and their leaders, grid, register
// names, bases, limits and the legend.
void kesh(const char* title, int tx);

}  // namespace tutor386
