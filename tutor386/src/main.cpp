// MAIN: the shared state and the start-up sequence.
#include <dos/program.h>

#include "tutor386.h"

namespace tutor386 {

FILE* nf;
// so and ot have the same size, 14 characters and a zero; input and vopros stop at that length.
char so[15];
int good;
char ot[15];
int razd;
char fio[20];
int met;
int vz;
int vopr;

void main() {
    int gd = DETECT, gm;

    // Driver and font are registered from memory before initgraph, so the empty path need not lead
    // to any driver file.
    registerbgidriver(EGAVGA_driver);
    registerbgifont(gothic_font);
    initgraph(&gd, &gm, "");
    setgraphmode(1);
    zast();
    // Back to text mode, because fxod builds its screen with the console calls.
    restorecrtmode();
    fxod();
    help1();

    setbkcolor(1);
    setcolor(15);
    rectangle(0, 0, 639, 349);
    // Text positions below count from the corner of this viewport, just inside the frame. Its last
    // argument, 0, turns clipping off.
    setviewport(1, 1, 637, 347, 0);
    clearviewport();
    setcolor(14);
    outtextxy(30, 20, "НАСТУПАЕТ ОЧЕНЬ ЗНАЧИТЕЛЬНЫЙ МОМЕНТ! "_cp866);
    outtextxy(30, 35, "ВЫ ЧИТАЕТЕ ПЕРВЫЕ СТРОЧКИ О НЕИЗВЕСТНОМ И УДИВИТЕЛЬНОМ,"_cp866);
    outtextxy(30, 50, "O 32-х РАЗРЯДНОМ МИКРОПРОЦЕССОРЕ `INTEL 80386', РАЗРАБОТАННОМ"_cp866);
    outtextxy(30, 65, "АМЕРИКАНСКОЙ ФИРМОЙ `INTEL`. ЭТО ОДИН ИЗ САМЫХ СОВРЕМЕННЫХ"_cp866);
    outtextxy(30, 80, "МИКРОПРОЦЕССОР В МИРЕ. ЕСЛИ СРАВНИТЬ ЕГО С ПЕРВЫМ МИКРОПРОЦЕССОРОМ,"_cp866);
    outtextxy(30, 95, "ЭТО ВСЕ РАВНО,ЧТО ПОСТАВИТЬ РЯДОМ СОВРЕМЕННУЮ ЭВМ И СЧЕТЫ."_cp866);
    outtextxy(30, 110, "И ТАК - НАЧНЕМ..."_cp866);
    setcolor(2);
    outtextxy(200, 320, "--НАЖМИТЕ ЛЮБУЮ КЛАВИШУ--"_cp866);
    getch();
    clearviewport();

    menuroot();
}

}  // namespace tutor386

DOS_PROGRAM_MAIN(tutor386::main)
