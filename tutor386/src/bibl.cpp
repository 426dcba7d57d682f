// BIBL: the lesson reader. A lesson file is loaded whole and shown 24 lines a page beside the
// side picture of its section; in the mode with questions PgDn asks at the section's checkpoints.
#include <cstring>

#include "tutor386.h"

namespace tutor386 {

enum { stroki = 745, dlina = 76 };

static char mas1[stroki][dlina + 1];

void gwrite(int* x1, int* y1, const char* f) {
    outtextxy(*x1, *y1, f);
    *y1 += textheight("H") + 4;
}

// Last reading position at which PgDn still asks a question; -1: the section asks none.
static int predel() {
    switch (razd) {
        case 13:
            return 48;
        case 14:
            return 144;
        case 15:
            return 24;
        case 16:
            return 288;
        case 17:
            return 24;
        case 18:
            return 48;
        case 21:
            return 120;
        case 22:
            return 48;
        case 23:
            return 504;
        case 24:
            return 216;
        case 25:
            return 144;
    }
    return -1;
}

// The side picture of the section, for page di and key vv.
static void risunok(int di, int vv) {
    switch (razd) {
        case 11:
            picture1(di, vv);
            break;
        case 12:
            picture3();
            break;
        case 13:
        case 14:
        case 15:
        case 23:
        case 24:
        case 25:
            zas();
            break;
        case 16:
            picture6();
            break;
        case 17:
            picture7();
            break;
        case 18:
            picture8(di, vv);
            break;
        case 21:
            pic21();
            break;
        case 22:
            pic401();
            break;
    }
}

// The full-screen picture of F10 at reading position p, if one belongs there.
static void kadr10(int p) {
    if (razd == 11 && p >= 671) pictur1a();
    if (razd == 12 && p > 96) picture2();
    if (razd == 14) picture4(p / 27);
    if (razd == 16 || razd == 21) picture5();
    if (razd == 22 && p > 48 && p <= 72) pic220();
    if (razd == 23) {
        if (p > 72 && p <= 96) pic43();
        if (p > 144 && p <= 168) pic45();
        if (p > 168 && p <= 192) pic46();
        if (p > 192 && p <= 216) pic47();
        if (p > 360 && p <= 384) pic48();
        if (p > 422 && p <= 456) pic410();
        if (p > 480 && p <= 504) pic411();
        if (p > 504 && p <= 528) pic413();
    }
    if (razd == 24 && p > 312 && p < 365) pic415();
    if (razd == 25) {
        if (p >= 30 && p < 80) pic419();
        if (p > 280 && p <= 312) pic424();
    }
}

static void kadr9(int p) {
    if (razd == 23 && p > 504 && p <= 528) pic412();
}

// Page 1 for a full-screen picture, then back to the lesson on page 0.
static void kadr(void (*pic)(int), int p) {
    setviewport(2, 2, 639, 349, 1);
    setvisualpage(1);
    setactivepage(1);
    pic(p);
    cleardevice();
    setvisualpage(0);
    setactivepage(0);
    if (razd == 12)
        setviewport(2, 180, 638, 300, 1);
    else
        setviewport(2, 2, 320, 300, 1);
    setbkcolor(1);
    setcolor(15);
}

void rw1(const char* f) {
    FILE* ft;
    int i, n, j, c, col, com, x, y, first, last;

    i = 0;
    com = 0;
    vz = 0;
    x = 10;
    y = 10;

    cleardevice();
    setcolor(4);
    setbkcolor(1);
    setviewport(0, 0, 639, 349, 1);
    rectangle(0, 0, 639, 349);
    rectangle(1, 1, 321, 301);
    rectangle(1, 302, 638, 348);
    setcolor(13);
    line(272, 318, 330, 318);
    outtextxy(8, 320, "Esc-Выход в меню."_cp866);
    if (met == 0)
        outtextxy(8, 330, "PgDown-передвижение по программе."_cp866);
    else
        outtextxy(8, 330, "PgDown(PgUp)-передвижение по программе вперед(назад)."_cp866);
    outtextxy(273, 310, "СПРАВКА"_cp866);
    setpalette(6, 0);
    setfillstyle(SOLID_FILL, 6);
    bar(322, 1, 638, 300);
    setviewport(2, 2, 320, 300, 1);
    clearviewport();

    ft = fopen(f, "r");
    if (ft == NULL) {
        closegraph();
        printf("%s", "На диске отсутсвует информационный файл(TEXT??.TXT)."_cp866);
        exit(0);
    }

    // Lines longer than the store's row are cut; the rest of such a line is skipped.
    setcolor(15);
    memset(mas1, 0, sizeof mas1);
    n = 0;
    col = 0;
    while ((c = getc(ft)) != EOF) {
        if (c == '\n') {
            mas1[n][col] = 0;
            col = 0;
            if (++n == stroki) break;
        } else if (col < dlina) {
            mas1[n][col++] = (char)c;
        }
    }

    risunok(0, 0);
    clearviewport();
    if (met == 0) {
        for (; i < 24; i++) gwrite(&x, &y, mas1[i]);
    }
    com = 11;

    for (;;) {
        if (com != 0) risunok(i / 24, com);
        if (met == 1 && i == 0) {
            clearviewport();
            y = 10;
            for (; i < 24; i++) gwrite(&x, &y, mas1[i]);
        }

        if (com == k_pgdn && met == 0) {
            clearviewport();
            if (i <= predel() && nf != NULL) {
                vopros();
                input(5, 30, 150, 180, 170);
                analys(30, 180);
            }
            y = 10;
            for (j = 0; j < 24 && i <= n && i < stroki; j++, i++) gwrite(&x, &y, mas1[i]);
            // j == 0: the whole store has been shown (a lesson of 745 lines or more).
            if (i > n || j == 0) {
                clearviewport();
                setcolor(15);
                outtextxy(10, 30, "ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ"_cp866);
                outtextxy(10, 40, "ВЫЙДИТЕ В ОСНОВНОЕ МЕНЮ"_cp866);
                outtextxy(10, 50, "для этого нажмите <Esc>"_cp866);
            }
        }
        if (com == k_pgdn && met == 1 && i < n) {
            clearviewport();
            y = 10;
            for (j = 0; j < 24 && i < n; j++, i++) gwrite(&x, &y, mas1[i]);
        }
        if (com == k_pgup && met == 1 && i > 23) {
            clearviewport();
            first = i - 48;
            last = i - 25;
            if (first < 0) {
                first = 0;
                last = 23;
            }
            y = 10;
            for (j = first; j <= last; j++) gwrite(&x, &y, mas1[j]);
            i = last + 1;
        }
        if (com == k_f10 && !((razd == 11 || razd == 18) && i < 671) && !(razd == 12 && i < 96))
            kadr(kadr10, i);
        if (com == k_f9 && !((razd == 11 || razd == 18) && i < 671)) kadr(kadr9, i);

        com = bioskey(0);
        if (com == k_esc) break;
    }

    fclose(ft);
    if (razd >= 13 && nf != NULL) {
        fclose(nf);
        nf = NULL;
    }
    vz = 0;
}

}  // namespace tutor386
