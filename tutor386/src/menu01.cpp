// MENU01: the part-1 menu, a 3x3 grid of eight sections and the exit.
#include "tutor386.h"

namespace tutor386 {

// Indexed by 3 * row + column. Entry 8, the exit, has no lesson file, so the next two tables stop
// at 8 entries.
static const char* z[9] = {
    "ОПИСАНИЕ РЕГИСТРОВ"_cp866, " РЕЖИМЫ АДРЕСАЦИИ"_cp866, " ТИПЫ ДАННЫХ"_cp866,
    "ОРГАНИЗАЦИЯ ПАМЯТИ"_cp866, "  РЕЖИМЫ ВВ/ВЫВ"_cp866,   "   ПРЕРЫВАНИЯ"_cp866,
    "  ИНИЦИЛИЗАЦИЯ"_cp866,     "  ТЕСТЫ И ОТЛАДКА"_cp866, "ВЫХОД В DOS"_cp866};
static const char* tx[8] = {"text11.txt", "text12.txt", "text13.txt", "text14.txt",
                            "text15.txt", "text16.txt", "text17.txt", "text18.txt"};
// A null entry marks a section without questions: the first two, for which predel in the reader
// returns -1 as well.
static const char* vp[8] = {nullptr,      nullptr,      "vopr13.txt", "vopr14.txt",
                            "vopr15.txt", "vopr16.txt", "vopr17.txt", "vopr18.txt"};
static const char* f;

// Item k highlighted (on) or back to the background.
static void okno(int k, int on) {
    // Item 5 is column 2, row 1, so its corner is at s = 10 + 420 = 430, t = 150 + 30 = 180.
    int s = 10 + 210 * (k % 3), t = 150 + 30 * (k / 3);
    if (on)
        setfillstyle(SOLID_FILL, 1);
    else
        setfillstyle(EMPTY_FILL, 0);
    // One pixel inside the frame on every side, so the red border survives. The bar covers the
    // label, which is therefore drawn again at the same place as in the grid.
    bar(s + 1, t + 1, s + 199, t + 19);
    setcolor(15);
    outtextxy(s + 25, t + 7, z[k]);
}

// The outer loop builds the whole screen anew after each lesson, since rw1 leaves its own picture
// behind. Esc goes back to the caller; the exit item ends the program from here.
void menu1() {
    int r, c, k, key;

    for (;;) {
        setgraphmode(1);
        setcolor(15);
        outtextxy(275, 3, "часть 1"_cp866);
        rectangle(0, 0, 639, 349);
        line(1, 250, 639, 250);
        // Colour 0 wipes a gap in the separator line, and the caption is then written into it.
        setcolor(0);
        line(260, 250, 330, 250);
        setcolor(15);
        outtextxy(266, 247, "СПРАВКА"_cp866);

        setcolor(14);
        outtextxy(40, 262, "Для выбора необходимого раздела подведите заштрихованное окно"_cp866);
        outtextxy(40, 275, "и нажмите клавишу "_cp866);
        setcolor(15);
        // The strokes from here form four arrows, in the order down, left, up, right, next to the
        // key descriptions.
        line(17, 285, 17, 295);
        line(12, 290, 17, 295);
        line(22, 290, 17, 295);
        line(310, 292, 320, 292);
        line(315, 287, 310, 292);
        line(315, 297, 310, 292);
        line(17, 300, 17, 310);
        line(12, 305, 17, 300);
        line(22, 305, 17, 300);
        line(310, 305, 320, 305);
        line(315, 300, 320, 305);
        line(315, 310, 320, 305);
        outtextxy(190, 275, "<ВВОД>"_cp866);
        outtextxy(307, 315, "Esc");
        setcolor(14);
        outtextxy(29, 288, "перемещение окна вниз"_cp866);
        outtextxy(325, 288, "перемещение окна влево"_cp866);
        outtextxy(29, 298, "перемещение окна вверх"_cp866);
        outtextxy(325, 300, "перемещение окна вправо"_cp866);
        outtextxy(335, 315, "возврат в главное меню"_cp866);

        setcolor(10);
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
        outtextxy(230, 25, "БАЗОВАЯ"_cp866);
        setcolor(13);
        outtextxy(180, 60, "АРХИТЕКТУРА"_cp866);
        setcolor(1);
        settextstyle(GOTHIC_FONT, HORIZ_DIR, 5);
        outtextxy(215, 85, "intel 80386");
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);

        for (r = 0; r < 3; r++)
            for (c = 0; c < 3; c++) {
                setcolor(15);
                outtextxy(210 * c + 35, 30 * r + 157, z[3 * r + c]);
                setcolor(4);
                rectangle(210 * c + 9, 30 * r + 149, 210 * c + 211, 30 * r + 171);
                rectangle(210 * c + 10, 30 * r + 150, 210 * c + 210, 30 * r + 170);
            }
        k = 0;
        okno(k, 1);

        for (;;) {
            key = bioskey(0);
            if (key == k_esc) return;
            if (key == k_enter) break;
            if (key == k_up || key == k_down || key == k_left || key == k_right) {
                // The old item has to be cleared while k still points to it.
                okno(k, 0);
                // Movement wraps within the same column or row: Up from item 1 goes to 7, Down
                // from 7 back to 1, Left from 3 to 5.
                if (key == k_up) k = k / 3 == 0 ? k + 6 : k - 3;
                if (key == k_down) k = k / 3 == 2 ? k - 6 : k + 3;
                if (key == k_left) k = k % 3 == 0 ? k + 2 : k - 1;
                if (key == k_right) k = k % 3 == 2 ? k - 2 : k + 1;
                okno(k, 1);
            }
        }

        if (k == 8) {
            // inf writes with text-mode calls, so graphics is shut down first.
            closegraph();
            inf();
            exit(0);
        }
        f = tx[k];
        // rw1 and its helpers choose pictures and question limits by razd, so it must be set
        // before the call. Item 2 gives 13, matching text13.txt.
        razd = 11 + k;
        // If the question file cannot be opened, nf is NULL and the reader shows the lesson
        // without questions. An opened file is closed by rw1 when the lesson is left.
        if (vp[k]) nf = fopen(vp[k], "r");
        rw1(f);
    }
}

}  // namespace tutor386
