// MENUROOT: the main menu, three boxes side by side.
#include "tutor386.h"

namespace tutor386 {

// Paints the main menu and moves a highlight over three boxes with the left and right arrows,
// wrapping at both ends. Enter acts on the box index b: 0 and 1 call the part menus, and when one
// returns the outer loop paints everything again. Box 2 ends the program, which is the only way
// out of menuroot.
static const char* z[3] = {"БАЗОВАЯ АРХИТЕКТУРА"_cp866, "ЗАЩИЩЕННЫЙ РЕЖИМ"_cp866,
                           " ВЫХОД В СРЕДУ DOS"_cp866};

// Box b highlighted (on) or back to the background.
static void okno(int b, int on) {
    int s = 10 + 210 * b;
    if (on)
        setfillstyle(SOLID_FILL, 1);
    else
        setfillstyle(EMPTY_FILL, 0);
    // The fill stays inside the double frame: box 1 has s = 220, so the bar covers x 221 to 419
    // and leaves the frame lines at 220 and 420 whole. It also wipes the old title before the new
    // one is written.
    bar(s + 1, 241, s + 199, 258);
    setcolor(15);
    outtextxy(s + 25, 247, z[b]);
}

void menuroot() {
    int b, o, key;

    for (;;) {
        // setgraphmode clears the screen and resets the graphics settings, so a viewport, font or
        // palette entry left by a part menu does not carry over.
        setgraphmode(1);
        setcolor(15);
        outtextxy(250, 3, "ГЛАВНОЕ МЕНЮ"_cp866);
        rectangle(0, 0, 639, 349);
        line(1, 280, 639, 280);
        // Drawing in colour 0 cuts a gap in the line from x 270 to 335 for the word that follows.
        setcolor(0);
        line(270, 280, 335, 280);
        setcolor(15);
        outtextxy(276, 277, "СПРАВКА"_cp866);

        setcolor(14);
        outtextxy(40, 292, "Для выбора необходимого раздела подведите заштрихованное окно"_cp866);
        outtextxy(40, 302, "и нажмите клавишу "_cp866);
        setcolor(15);
        line(310, 317, 320, 317);
        line(310, 317, 315, 312);
        line(310, 317, 315, 322);
        line(17, 317, 27, 317);
        line(22, 312, 27, 317);
        line(22, 322, 27, 317);
        outtextxy(190, 302, "<ВВОД>"_cp866);
        setcolor(14);
        outtextxy(326, 314, "перемещение окна влево"_cp866);
        outtextxy(33, 314, "перемещение окна вправо"_cp866);

        setcolor(10);
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 4);
        outtextxy(100, 30, "МИКРОПРОЦЕССОР"_cp866);
        setcolor(13);
        outtextxy(200, 70, "НОВОГО"_cp866);
        outtextxy(160, 110, "ПОКОЛЕНИЯ"_cp866);
        setcolor(1);
        settextstyle(GOTHIC_FONT, HORIZ_DIR, 6);
        outtextxy(180, 150, "intel 80386");
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);

        for (b = 0; b < 3; b++) {
            o = 210 * b;
            setcolor(15);
            outtextxy(o + 35, 247, z[b]);
            setcolor(4);
            rectangle(o + 9, 239, o + 211, 259);
            rectangle(o + 10, 240, o + 210, 260);
        }
        b = 0;
        okno(b, 1);

        for (;;) {
            key = bioskey(0);
            if (key == k_left) {
                okno(b, 0);
                // Left from box 0 goes to box 2. The old box is cleared before b changes, as okno
                // finds it by index.
                b = b == 0 ? 2 : b - 1;
                okno(b, 1);
            }
            if (key == k_right) {
                okno(b, 0);
                b = b == 2 ? 0 : b + 1;
                okno(b, 1);
            }
            if (key == k_enter) break;
        }

        if (b == 0) menu1();
        if (b == 1) menu2();
        if (b == 2) {
            // Graphics mode is closed before inf runs and the process ends.
            closegraph();
            inf();
            exit(0);
        }
    }
}

}  // namespace tutor386
