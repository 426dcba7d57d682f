// VIBOR: the work-mode window, written straight into the colour text buffer.
#include <cstring>

#include "tutor386.h"

namespace tutor386 {

// Cell of column x (from 0) and row y (from 1) of the 80-column text page at B800h.
static unsigned yach(int x, int y) {
    return (unsigned)((y - 1) * 160 + 2 * x);
}

void write_(int x, int y, int kl, const char* mas, int att) {
    int i;
    for (i = 0; i < kl; i++) {
        pokeb(0xB800, (uint16_t)yach(x + i, y), (uint8_t)mas[i]);
        pokeb(0xB800, (uint16_t)(yach(x + i, y) + 1), (uint8_t)att);
    }
}

void w_fon(int x, int y, int kl, int att) {
    int i;
    for (i = 0; i < kl; i++) pokeb(0xB800, (uint16_t)(yach(x + i, y) + 1), (uint8_t)att);
}

// Cursor shape: start and end scan line (start 20h hides it).
static void kursor(int ch, int cl) {
    REGS r;
    r.h.ah = 1;
    r.h.ch = (uint8_t)ch;
    r.h.cl = (uint8_t)cl;
    int86(0x10, &r, &r);
}

void cur_del() {
    kursor(0x20, 0);
}

void cur_bk() {
    kursor(7, 8);
}

// Blanks the whole 80x25 text screen with attribute att (scroll window, AL = 0).
void clear_text(int att) {
    REGS r;
    r.h.ah = 7;
    r.h.al = 0;
    r.h.bh = (uint8_t)att;
    r.h.ch = 0;
    r.h.cl = 0;
    r.h.dh = 24;
    r.h.dl = 79;
    int86(0x10, &r, &r);
}

void vibor() {
    static char m[4][30];
    int key;

    strcpy(m[0], "Как вы желаете"_cp866);
    strcpy(m[1], "работать?"_cp866);
    strcpy(m[2], "С контролем"_cp866);
    strcpy(m[3], "Без контроля"_cp866);

    clear_text(0x0F);
    for (key = 7; key <= 19; key++) w_fon(25, key + 1, 23, 0x3F);
    for (key = 8; key <= 20; key++) w_fon(48, key + 1, 1, 0x1F);
    w_fon(26, 21, 23, 0x1F);
    write_(30, 10, (int)strlen(m[0]), m[0], 0x3E);
    write_(32, 11, (int)strlen(m[1]), m[1], 0x3E);
    write_(31, 15, (int)strlen(m[2]), m[2], 0x0F);
    write_(31, 17, (int)strlen(m[3]), m[3], 0x34);
    cur_del();

    for (;;) {
        key = bioskey(0);
        if (key == k_up) {
            w_fon(31, 15, (int)strlen(m[2]), 0x0F);
            w_fon(31, 17, (int)strlen(m[3]), 0x34);
            met = 0;
        }
        if (key == k_down) {
            w_fon(31, 15, (int)strlen(m[2]), 0x34);
            w_fon(31, 17, (int)strlen(m[3]), 0x0F);
            met = 1;
        }
        if (key == k_enter) {
            cur_bk();
            return;
        }
    }
}

}  // namespace tutor386
