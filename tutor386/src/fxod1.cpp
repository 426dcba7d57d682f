// FXOD1: the greeting screen with the name fields.
#include "tutor386.h"

namespace tutor386 {

// One name field: at most 19 characters above "0", erased with Backspace or Left.
static void pole(char* s) {
    // s needs room for 20 bytes: 19 characters and the zero, which is stored only on Enter.
    int key, n = 0;
    unsigned char c;

    for (;;) {
        key = bioskey(0);
        if (key == k_enter) {
            s[n] = 0;
            return;
        }
        c = (unsigned char)(key & 0xFF);
        if (c > 0x30 && n < 19) {
            s[n] = (char)c;
            putch(c);
            n++;
        }
        if ((key == k_bksp || key == k_left) && n > 0) {
            // putch moves the cursor on, so it is stepped back both before and after the blank.
            gotoxy(wherex() - 1, wherey());
            putch(' ');
            gotoxy(wherex() - 1, wherey());
            n--;
        }
    }
}

void fxod() {
    char tmp[20];

    textbackground(9);
    clrscr();
    textcolor(12);
    gotoxy(20, 2);
    cputs("ВАС ПРИВЕТСТВУЕТ ОБУЧАЮЩАЯ ПРОГРАММА,"_cp866);
    gotoxy(20, 3);
    cputs("НАМ БУДЕТ ПРИЯТНО С ВАМИ ПОЗНАКОМИТЬСЯ."_cp866);
    gotoxy(20, 4);
    cputs("СООБЩИТЕ , ПОЖАЛУЙСТА , СВОЮ"_cp866);
    gotoxy(20, 5);
    cputs("ФАМИЛИЮ :  "_cp866);
    textcolor(14);
    pole(fio);

    gotoxy(24, 6);
    textcolor(12);
    cputs("ИМЯ :  "_cp866);
    textcolor(14);
    // The first name and the patronymic both go into tmp and are not kept; only the surname in fio
    // is used later, on the result screen.
    pole(tmp);

    gotoxy(19, 7);
    textcolor(12);
    cputs("ОТЧЕСТВО :  "_cp866);
    textcolor(14);
    pole(tmp);

    vibor();
    // main left graphics mode before calling this, and help1 draws with graphics calls, so the
    // mode must be back on return.
    setgraphmode(1);
}

}  // namespace tutor386
