// MENU02: the part-2 menu, a list of five sections.
#include "tutor386.h"

namespace tutor386 {

// Shows the five sections of part 2 and runs the lesson picked. An outer loop paints the whole
// screen and an inner loop reads keys until Enter or Esc. The three arrays are parallel, so one
// index i gives the title, the text file and the question file. Enter passes the choice on through
// razd, nf and rw1, then the menu is painted afresh; Esc is the only way back to the caller.
static const char* z[5] = {"Архитектура реального режима."_cp866, "    Механизм адресации."_cp866,
                           "      Сегментация."_cp866, "         Защита."_cp866,
                           "  Страничная организация."_cp866};
static const char* tx[5] = {"text21.txt", "text22.txt", "text23.txt", "text24.txt", "text25.txt"};
static const char* vp[5] = {"vopr21.txt", "vopr22.txt", "vopr23.txt", "vopr24.txt", "vopr25.txt"};
static const char* f;

// Item i highlighted (on) or back to black; either way its text moves to y 178 + 20i.
static void okno(int i, int on) {
    setfillstyle(SOLID_FILL, on ? 4 : 0);
    // The bar must come before the text, because outtextxy leaves the background between its
    // strokes and old letters would show through.
    bar(169, 174 + 20 * i, 469, 189 + 20 * i);
    setcolor(9);
    outtextxy(199, 178 + 20 * i, z[i]);
}

void menu2() {
    int i, c, key;

    for (;;) {
        cleardevice();
        setcolor(15);
        setbkcolor(0);
        rectangle(0, 0, 639, 348);
        rectangle(50, 50, 589, 159);
        line(0, 319, 284, 319);
        line(349, 319, 639, 319);
        outtextxy(289, 316, "СПРАВКА"_cp866);

        settextstyle(DEFAULT_FONT, HORIZ_DIR, 4);
        setcolor(13);
        outtextxy(99, 10, "микропроцессор"_cp866);

        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        setcolor(14);
        outtextxy(20, 329, "   -Выход в гл. меню."_cp866);
        outtextxy(185, 329, "  -Перемещение вверх."_cp866);
        outtextxy(410, 329, "  -Перемещение вниз."_cp866);
        line(190, 325, 190, 335);
        line(185, 330, 190, 325);
        line(195, 330, 190, 325);
        line(415, 325, 415, 335);
        line(410, 330, 415, 335);
        line(420, 330, 415, 335);
        setcolor(15);
        outtextxy(18, 329, "Esc");
        outtextxy(275, 3, "часть 2"_cp866);

        settextstyle(GOTHIC_FONT, HORIZ_DIR, USER_CHAR_SIZE);
        // Pairs of multiplier and divisor: 30/10 makes the letters three times as wide, 20/5 four
        // times as high.
        setusercharsize(30, 10, 20, 5);
        for (c = 10; c <= 14; c++) {
            if (c > 10) delay(50);
            setcolor(c);
            outtextxy(90, 30, "intel 80386");
        }

        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        setcolor(9);
        // These titles start 3 pixels lower than okno writes them. Its bar, y 174 to 189 for item
        // 0, covers the old text at 181 to 188 completely.
        for (i = 0; i < 5; i++) outtextxy(199, 181 + 20 * i, z[i]);
        i = 0;
        okno(i, 1);

        for (;;) {
            key = bioskey(0);
            if (key == k_esc) return;
            if (key == k_enter) break;
            if (key == k_up || key == k_down) {
                okno(i, 0);
                if (key == k_up) i = i == 0 ? 4 : i - 1;
                if (key == k_down) i = i == 4 ? 0 : i + 1;
                okno(i, 1);
            }
        }

        f = tx[i];
        // Sections are numbered from 21, in step with the file names: i = 2 gives razd 25 - 2 = 23
        // and text23.txt.
        razd = 21 + i;
        nf = fopen(vp[i], "r");
        rw1(f);
        // The menu uses screen coordinates, so the full viewport is set before the next pass.
        setviewport(0, 0, 639, 349, 1);
    }
}

}  // namespace tutor386
