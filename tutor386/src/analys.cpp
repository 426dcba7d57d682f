// ANALYS: questions at the checkpoints, the answer box, the check and the result screen.
#include <cstring>

#include "tutor386.h"

namespace tutor386 {

// Kept zeroed between lines, so a line of up to 39 characters is terminated without storing a
// zero.
static char buf[40];
// 1 while the question is being read, 0 inside the answer.
static int p;

// Reads the next block of the question file: question lines up to the first "$", then the
// answer up to the next "$". An answer longer than ot holds is cut; one that the file ends in
// keeps what was read of it.
void vopros() {
    int c, k = 0, n = 0, x = 10, y = 10;

    // nf has to be open already; rw1 checks that before calling. The file position carries over,
    // so each call goes on where the last one stopped.
    p = 1;
    clearviewport();
    while ((c = getc(nf)) != EOF) {
        if (p == 1) {
            if (c == '\n') {
                gwrite(&x, &y, buf);
                memset(buf, 0, sizeof buf);
                k = 0;
                continue;
            }
            buf[k++] = (char)c;
            if (k == (int)sizeof buf) break;
            if (c == '$') {
                p = 0;
                n = 0;
            }
        } else {
            if (c == '$') {
                ot[n] = 0;
                p = 1;
                break;
            }
            // Codes below "0" are dropped, which takes out line breaks and spaces. Letters in code
            // page 866 pass, since getc returns them as 128 to 255.
            if (c >= 0x30 && n < (int)sizeof ot - 1) ot[n++] = (char)c;
        }
    }
    if (p == 0) ot[n] = 0;
    memset(buf, 0, sizeof buf);
}

// Waits three steps of 30 ms; true as soon as a key is waiting.
static int migat() {
    int t;
    for (t = 0; t < 3; t++) {
        delay(30);
        // bioskey(1) only looks at the key, so the caller can still fetch it with bioskey(0).
        if (bioskey(1)) return 1;
    }
    return 0;
}

// Collects the typed answer in so, which is terminated only when Enter is pressed. It returns with
// the full-screen viewport set, and analys places its messages by those coordinates.
void input(int bcol, int upx, int upy, int downx, int downy) {
    int x = 5, y = 5, n = 0, key;
    unsigned char c;
    char s[2] = {0, 0};

    setfillstyle(SOLID_FILL, bcol);
    setviewport(upx, upy, downx, downy, 1);
    bar(0, 0, downx - upx, downy - upy);

    for (;;) {
        while (!bioskey(1)) {
            // The cursor blinks by being drawn in the box colour and then in white.
            setcolor(bcol);
            line(x + 8, y + 10, x + 16, y + 10);
            if (migat()) break;
            setcolor(15);
            line(x + 8, y + 10, x + 16, y + 10);
            if (migat()) break;
        }
        key = bioskey(0);
        c = (unsigned char)(key & 0xFF);
        if (key == k_enter) {
            so[n] = 0;
            setviewport(0, 0, 639, 349, 1);
            setcolor(15);
            return;
        }
        if ((key == k_bksp || key == k_left) && n > 0) {
            setcolor(bcol);
            // x is the place of the last character drawn, because typing advances x before
            // drawing. Repainting the same character in the box colour erases it.
            s[0] = so[n - 1];
            outtextxy(x, y, s);
            line(x + 8, y + 10, x + 16, y + 10);
            x -= 12;
            // Two limits apply: the box width and the size of so. With downx = 180, x starts at 5
            // and grows by 12, so the ninth character, typed at x = 101, is the last accepted.
            // Arrow and function keys have a low byte of 0 and fall out here.
            n--;
        } else if (c > 0x20 && x + 8 < downx - 60 && n < (int)sizeof so - 1) {
            so[n++] = (char)c;
            setcolor(bcol);
            line(x + 8, y + 10, x + 16, y + 10);
            x += 12;
            setcolor(15);
            s[0] = (char)c;
            outtextxy(x, y, s);
        }
    }
}

void analys(int x, int y) {
    // Only the length of the expected answer is compared: for "32", a typed "32bit" also counts as
    // right. Case matters.
    if (strncmp(so, ot, strlen(ot)) == 0) {
        good++;
        vopr++;
        outtextxy(x, y, "МОЛОДЕЦ,ОТВЕТ ПРАВИЛЬНЫЙ!"_cp866);
    } else {
        vopr++;
        outtextxy(x, y, "Не отчаивайтесь ,но вы ошиблись."_cp866);
    }
    outtextxy(x - 12, y + 20, "Для продолжения нажмите любую клавишу."_cp866);
    getch();
    while (kbhit()) getch();
    // Puts back the reader's text window, in which rw1 draws the next page.
    setviewport(2, 2, 320, 300, 1);
    clearviewport();
}

void inf() {
    int pr;

    textbackground(3);
    clrscr();
    textcolor(4);
    gotoxy(30, 5);
    cputs("РЕЗУЛЬТАТ РАБОТЫ."_cp866);
    if (vopr == 0) {
        gotoxy(5, 15);
        cprintf("Товарищ %s,нам очень жаль,что вы "_cp866, fio);
        gotoxy(5, 16);
        cputs("не отвечали на наши вопросы."_cp866);
    } else {
        gotoxy(5, 15);
        cprintf("Товарищ %s,в процессе работы с программой "_cp866, fio);
        gotoxy(5, 16);
        cprintf("вам было предложено ответить на %d вопросов."_cp866, vopr);
        gotoxy(5, 17);
        cprintf("Вы ответили правильно на %d вопросов,что составляет"_cp866, good);
        // The long constant keeps the product from overflowing a 16-bit int. The division cuts: 2
        // right of 3 gives 66. vopr is not zero in this branch.
        pr = (int)(100L * good / vopr);
        gotoxy(5, 18);
        cprintf("%d%% от общего их числа."_cp866, pr);
        gotoxy(35, 22);
        cputs("Вы получили оценку:"_cp866);
        gotoxy(55, 22);
        if (pr >= 80)
            puts("ОТЛИЧНО."_cp866);
        else if (pr >= 60)
            puts("ХОРОШО."_cp866);
        else if (pr >= 40)
            puts("УДОЛЕТВОРИТЕЛЬНО."_cp866);
        else
            puts("НЕУДОЛЕТВОРИТЕЛЬНО."_cp866);
    }
    // Only Alt-X leaves the result screen; other keys are read and dropped.
    while (bioskey(0) != k_altx) {
    }
    clear_text(0x07);
}

}  // namespace tutor386
