/*
 * Gives every public function a body that draws nothing and keeps no state. initgraph reports
 * grNotDetected through its first argument, while graphresult returns grOk, so only *graphdriver
 * tells a program that graphics did not start. These are the same names api.cpp defines, so a
 * program can link one of the two, not both.
 */
#include "bgi/graphics.h"

// Bodies that keep the programs linking while the library is being built.

void EGAVGA_driver(void) {}
void gothic_font(void) {}

void initgraph(int* graphdriver, int*, const char*) {
    if (graphdriver) *graphdriver = grNotDetected;
}
int graphresult(void) {
    return grOk;
}
char* grapherrormsg(int) {
    static char none[] = "No error";
    return none;
}
void closegraph(void) {}
void restorecrtmode(void) {}
void setgraphmode(int) {}
int registerbgidriver(void (*)(void)) {
    return EGA;
}
int registerbgifont(void (*)(void)) {
    return GOTHIC_FONT;
}
void cleardevice(void) {}
void clearviewport(void) {}
void setviewport(int, int, int, int, int) {}
void setactivepage(int) {}
void setvisualpage(int) {}
void setcolor(int) {}
int getcolor(void) {
    return WHITE;
}
void setbkcolor(int) {}
void setpalette(int, int) {}
void setfillstyle(int, int) {}
void line(int, int, int, int) {}
void rectangle(int, int, int, int) {}
void bar(int, int, int, int) {}
void circle(int, int, int) {}
void floodfill(int, int, int) {}
void outtextxy(int, int, const char*) {}
int textheight(const char*) {
    return 8;
}
// Counts 8 pixels for each byte, so "abc" gives 24; null gives 0.
int textwidth(const char* s) {
    int n = 0;
    while (s && s[n]) ++n;
    return 8 * n;
}
void settextstyle(int, int, int) {}
void setusercharsize(int, int, int, int) {}
