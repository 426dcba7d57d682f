// The public functions: one graphics state over the DOS machine.

#include "bgi/graphics.h"
#include "graph.h"
#include "machine_device.h"

namespace {

// The single Graph is built on the first call, not at program start, so machine_device() is not
// asked for until a program uses the library. Every forwarding function but grapherrormsg goes
// through it, which is why a driver or font registered before initgraph is still known when
// initgraph runs.
bgi::Graph& graph() {
    static bgi::Graph g(bgi::machine_device());
    return g;
}

}  // namespace

// The bodies stay empty because only the addresses matter: registerbgidriver and registerbgifont
// compare them with the pointer they are given and never call it.
void EGAVGA_driver(void) {}
void gothic_font(void) {}

// A foreign pointer is reported twice, as the return value and through graphresult. Success
// returns EGA (3) and leaves the stored result as it was, so an earlier error can still be
// pending.
int registerbgidriver(void (*driver)(void)) {
    if (driver != &EGAVGA_driver) {
        graph().fail(grInvalidDriver);
        return grInvalidDriver;
    }
    graph().register_linked_driver();
    return EGA;
}

// Registering only makes the font available. The text style stays as it is until
// settextstyle(GOTHIC_FONT, ...) selects it.
int registerbgifont(void (*font)(void)) {
    if (font != &gothic_font) {
        graph().fail(grInvalidFont);
        return grInvalidFont;
    }
    graph().register_linked_gothic();
    return GOTHIC_FONT;
}

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) {
    graph().initgraph(graphdriver, graphmode, pathtodriver);
}
int graphresult(void) {
    return graph().graphresult();
}
// Needs no Graph and leaves the stored result alone. The pointer leads to one shared buffer that
// the next call overwrites, so copy the text to keep it.
char* grapherrormsg(int errorcode) {
    return bgi::error_message(errorcode);
}
void closegraph(void) {
    graph().closegraph();
}
void restorecrtmode(void) {
    graph().restorecrtmode();
}
void setgraphmode(int mode) {
    graph().setgraphmode(mode);
}

void cleardevice(void) {
    graph().cleardevice();
}
void clearviewport(void) {
    graph().clearviewport();
}
void setviewport(int left, int top, int right, int bottom, int clip) {
    graph().setviewport(left, top, right, bottom, clip);
}
void setactivepage(int page) {
    graph().setactivepage(page);
}
void setvisualpage(int page) {
    graph().setvisualpage(page);
}

void setcolor(int color) {
    graph().setcolor(color);
}
int getcolor(void) {
    return graph().getcolor();
}
void setbkcolor(int color) {
    graph().setbkcolor(color);
}
void setpalette(int colornum, int color) {
    graph().setpalette(colornum, color);
}
void setfillstyle(int pattern, int color) {
    graph().setfillstyle(pattern, color);
}

void line(int x1, int y1, int x2, int y2) {
    graph().line(x1, y1, x2, y2);
}
void rectangle(int left, int top, int right, int bottom) {
    graph().rectangle(left, top, right, bottom);
}
void bar(int left, int top, int right, int bottom) {
    graph().bar(left, top, right, bottom);
}
void circle(int x, int y, int radius) {
    graph().circle(x, y, radius);
}
void floodfill(int x, int y, int border) {
    graph().floodfill(x, y, border);
}

void outtextxy(int x, int y, const char* textstring) {
    graph().outtextxy(x, y, textstring);
}
int textheight(const char* textstring) {
    return graph().textheight(textstring);
}
int textwidth(const char* textstring) {
    return graph().textwidth(textstring);
}
void settextstyle(int font, int direction, int charsize) {
    graph().settextstyle(font, direction, charsize);
}
void setusercharsize(int multx, int divx, int multy, int divy) {
    graph().setusercharsize(multx, divx, multy, divy);
}
