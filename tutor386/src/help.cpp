// HELP: the instructions screen.
#include "tutor386.h"

namespace tutor386 {

// Needs graphics mode, which fxod sets just before. The text stays on the screen afterwards; main
// clears it before drawing its own page.
void help1() {
    setbkcolor(1);
    rectangle(1, 1, 639, 349);
    setcolor(15);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(95, 30, "ИНСТРУКЦИЯ ПО ПОЛЬЗОВАНИЮ."_cp866);
    // The text size stays in force until changed. At size 2 the 8-pixel font is 16 pixels high and
    // would overlap the lines below, which are as little as 10 pixels apart.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(100, 70, "Для дальнейшей работы вам нужно знать:"_cp866);
    outtextxy(100, 100, "1) При необходимости пользуйтесь``CПРАВКОЙ``!"_cp866);
    outtextxy(100, 120, "2) Не забудте,если нужно,перейти на русский алфавит!"_cp866);
    outtextxy(100, 140, "3) Будьте внимательны при ответах на вопросы,"_cp866);
    // Lines that continue an item follow after 10 pixels, and a new item starts after 20.
    outtextxy(100, 150, "   которые будут контролировать Вас."_cp866);
    outtextxy(100, 170, "4) Мы рекомендуем Вам изучать материал в следу-"_cp866);
    outtextxy(100, 180, "   щей последовательности:"_cp866);
    outtextxy(100, 190, "   1-й урок - разделы 1,2   <1>"_cp866);
    outtextxy(100, 200, "   2-й урок - разделы 3,4,5 <1>"_cp866);
    outtextxy(100, 210, "   3-й урок - разделы 6,7,8 <1>"_cp866);
    outtextxy(100, 220, "   4-й урок - разделы 1,2,3 <2>"_cp866);
    outtextxy(100, 230, "   5-й урок - разделы 4,5   <2>"_cp866);
    outtextxy(100, 240, "5) Успешной Вам работы!!!"_cp866);
    outtextxy(90, 300, "----- Для продолжения нажмите любую клавишу-----"_cp866);
    // Any key goes on; which one it was is not kept.
    getch();
}

}  // namespace tutor386
