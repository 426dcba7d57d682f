// ZAST: the title screen.
#include "tutor386.h"

namespace tutor386 {

// Paints the title, sweeps a striped band across the screen, wipes it away while the chip's name
// appears letter by letter, then adds frames and credits and hands over to muz3.
void zast() {
    int i;

    setbkcolor(1);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
    setcolor(12);
    outtextxy(90, 50, "ОБУЩАЮЩАЯ ПРОГРАММА"_cp866);
    outtextxy(90, 100, "по микропроцессору"_cp866);

    setcolor(11);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 5);
    setfillstyle(LINE_FILL, 15);
    for (i = 0; i <= 639; i++) bar(i, 170, i + 1, 230);
    setfillstyle(LINE_FILL, 0);
    // Each character is drawn once the wipe is 20 or 30 pixels past its left edge, as with "i" at
    // x 150 when i is 170; drawn earlier, it would be wiped too.
    for (i = 0; i <= 638; i++) {
        bar(i, 170, i + 1, 230);
        if (i == 170) outtextxy(150, 170, "i");
        if (i == 210) outtextxy(190, 170, "n");
        if (i == 250) outtextxy(230, 170, "t");
        if (i == 290) outtextxy(270, 170, "e");
        if (i == 330) outtextxy(310, 170, "l");
        if (i == 380) {
            setcolor(13);
            outtextxy(360, 170, "8");
        }
        if (i == 410) outtextxy(390, 170, "0");
        if (i == 440) outtextxy(420, 170, "3");
        if (i == 470) outtextxy(450, 170, "8");
        if (i == 500) outtextxy(480, 170, "6");
    }

    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    setcolor(15);
    rectangle(0, 0, 639, 349);
    setcolor(14);
    rectangle(3, 3, 636, 346);
    outtextxy(250, 310, "разработчики"_cp866);
    outtextxy(216, 330, "коллектив авторов комплекта"_cp866);
    muz3();
}

}  // namespace tutor386
